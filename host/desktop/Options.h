// The command line of `zolt`: options, their defaults and their checks.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace zolt {
namespace desktop {

struct Options {
    bool headless = false;
    std::string dataDir;  // "" until defaulted
    int lang = -1;        // -1 from the locale, 0 English, 1 Chinese
    unsigned long seed = 0;
    bool hasSeed = false;
    std::string script;   // "" standard input (headless only)
    std::string resDir;   // "" until defaulted
    std::map<std::string, std::string> params;
    std::string edition;
    bool demoOfferWall = false;
    std::string netKey;          // 8 hex digits
    std::string fallbackServer;  // dotted quad
    std::string rankingServer;   // host name or address
    std::string recommendServer; // host name or address
    bool help = false;
    bool version = false;
};

// Parses argv; false with a message naming the faulty option.
bool parseOptions(const std::vector<std::string>& args, Options* out, std::string* error);
// Fills the data folder ($XDG_DATA_HOME/zolt, else ~/.local/share/zolt) and the resource root
// where the command line left them out: <folder of the executable>/res in a build folder, else
// <folder of the executable>/../share/zolt in an installed tree.
void applyDefaults(Options* opt, const std::string& exeDir);
// Makes the resource root an absolute path without "." or ".." (lookups below it refuse such
// names) and checks that it holds the game's resources; false with a message otherwise.
bool resolveResourceDir(std::string* resDir, std::string* error);
std::string usageText();

}  // namespace desktop
}  // namespace zolt
