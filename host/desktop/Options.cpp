// The command line of `zolt`.
#include "Options.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zolt {
namespace desktop {

namespace {

// Turns the command line into an Options value in three steps that build on each other.
// parseOptions reads and checks the arguments, applyDefaults fills the folders left empty, and
// resolveResourceDir makes the resource folder absolute and probes it. An empty string means "not
// given" throughout, which is why empty folder and script values are refused during parsing. The
// small checks at the top look only at the form of a value and contact no server.
bool isHex8(const std::string& s) {
    if (s.size() != 8) return false;
    for (char c : s) {
        if (!std::isxdigit((unsigned char)c)) return false;
    }
    return true;
}

// inet_pton wants all four decimal parts, so short forms such as 127.1 fail. The parsed address is
// dropped; only the verdict counts.
bool isDottedQuad(const std::string& s) {
    in_addr a;
    return inet_pton(AF_INET, s.c_str(), &a) == 1;
}

// Checks length and characters only, so a name that does not exist still passes. The colon lets
// IPv6 addresses such as ::1 through; the cast keeps isalnum defined for bytes above 127.
bool isHostName(const std::string& s) {
    if (s.empty() || s.size() > 253) return false;
    for (char c : s) {
        if (!std::isalnum((unsigned char)c) && c != '.' && c != '-' && c != ':') return false;
    }
    return true;
}

}  // namespace

// This text is not generated from the parser: a new option or a changed default has to be edited
// here as well.
std::string usageText() {
    return "Usage: zolt [options]\n"
           "  --headless              no window: run driver commands (see --script)\n"
           "  --script FILE           driver commands from FILE (default: standard input)\n"
           "  --data-dir DIR          writable folder (default $XDG_DATA_HOME/zolt or ~/.local/share/zolt)\n"
           "  --res-dir DIR           generated resources (default <folder of zolt>/res, else ../share/zolt)\n"
           "  --lang en|zh            language (default from the locale)\n"
           "  --seed N                fixed seed for the random generator\n"
           "  --param NAME=VALUE      remote parameter (repeatable; wins over params.json)\n"
           "  --edition FLAGS         edition flags text (e.g. NO_MORE_APP,NO_COMMENT_REWARD)\n"
           "  --demo-offer-wall       show a demo offer wall that grants gold\n"
           "  --net-key HEX           transport scrambler key, 8 hex digits\n"
           "  --fallback-server ADDR  address used when the server name does not resolve (dotted quad)\n"
           "  --ranking-server HOST   ranking server (default 127.0.0.1)\n"
           "  --recommend-server HOST recommended-apps server (default 127.0.0.1)\n"
           "  --help                  this text\n"
           "  --version               the version\n";
}

bool parseOptions(const std::vector<std::string>& args, Options* out, std::string* error) {
    // Results gather in a local copy, so *out stays untouched when any argument is refused.
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string opt = args[i];
        std::string value;
        bool inlineValue = false;
        // Only the first '=' splits, so --param=A=b becomes the option --param with the value A=b.
        size_t eq = opt.find('=');
        if (opt.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            value = opt.substr(eq + 1);
            opt = opt.substr(0, eq);
            inlineValue = true;
        }
        // Gives the value after '=' or else consumes the next argument. It advances the loop's own
        // i, so the loop does not read that value as an option. The next argument is taken
        // whatever it looks like, even with leading dashes.
        auto need = [&](std::string* v) -> bool {
            if (inlineValue) {
                *v = value;
                return true;
            }
            if (i + 1 >= args.size()) {
                *error = opt + " needs a value";
                return false;
            }
            *v = args[++i];
            return true;
        };
        // Switches refuse a value, so --headless=0 is an error instead of quietly turning the mode
        // on.
        auto flag = [&]() -> bool {
            if (inlineValue) {
                *error = opt + " takes no value";
                return false;
            }
            return true;
        };

        if (opt == "--headless") {
            if (!flag()) return false;
            o.headless = true;
        } else if (opt == "--help" || opt == "-h") {
            if (!flag()) return false;
            o.help = true;
        } else if (opt == "--version") {
            if (!flag()) return false;
            o.version = true;
        } else if (opt == "--demo-offer-wall") {
            if (!flag()) return false;
            o.demoOfferWall = true;
        } else if (opt == "--data-dir") {
            if (!need(&o.dataDir)) return false;
            // An empty folder, as from --data-dir=, would look like "not given" and be replaced by
            // the default.
            if (o.dataDir.empty()) { *error = "--data-dir needs a folder"; return false; }
        } else if (opt == "--res-dir") {
            if (!need(&o.resDir)) return false;
            if (o.resDir.empty()) { *error = "--res-dir needs a folder"; return false; }
        } else if (opt == "--script") {
            if (!need(&o.script)) return false;
            // An empty name would later read as standard input.
            if (o.script.empty()) { *error = "--script needs a file"; return false; }
        } else if (opt == "--lang") {
            std::string v;
            if (!need(&v)) return false;
            if (v == "en") o.lang = 0;
            else if (v == "zh") o.lang = 1;
            else { *error = "--lang must be en or zh, not '" + v + "'"; return false; }
        } else if (opt == "--seed") {
            std::string v;
            if (!need(&v)) return false;
            // strtoull sets errno on overflow but does not clear it on success, so an old error
            // would spoil a good number.
            errno = 0;
            char* end = nullptr;
            unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            // Each test catches something strtoull lets pass: empty text reads as 0, "-1" wraps to
            // the largest value, and "12x" stops at the x. errno reports numbers that are too
            // large.
            if (v.empty() || v[0] == '-' || errno != 0 || *end != '\0') {
                *error = "--seed must be a whole number, not '" + v + "'";
                return false;
            }
            o.seed = (unsigned long)n;
            // Kept apart from the value because 0 is a valid seed.
            o.hasSeed = true;
        } else if (opt == "--param") {
            std::string v;
            if (!need(&v)) return false;
            size_t e = v.find('=');
            // The name must not be empty but the value may be: "A=" stores an empty text, "A=b=c"
            // stores "b=c" under A, and "=x" is refused.
            if (e == std::string::npos || e == 0) {
                *error = "--param must be NAME=VALUE, not '" + v + "'";
                return false;
            }
            // When a name is repeated, the last value wins.
            o.params[v.substr(0, e)] = v.substr(e + 1);
        } else if (opt == "--edition") {
            if (!need(&o.edition)) return false;
        } else if (opt == "--net-key") {
            if (!need(&o.netKey)) return false;
            if (!isHex8(o.netKey)) {
                *error = "--net-key must be 8 hex digits, not '" + o.netKey + "'";
                return false;
            }
        } else if (opt == "--fallback-server") {
            if (!need(&o.fallbackServer)) return false;
            if (!isDottedQuad(o.fallbackServer)) {
                *error = "--fallback-server must be a dotted quad such as 127.0.0.1, not '" + o.fallbackServer + "'";
                return false;
            }
        } else if (opt == "--ranking-server") {
            if (!need(&o.rankingServer)) return false;
            if (!isHostName(o.rankingServer)) {
                *error = "--ranking-server must be a host name or address, not '" + o.rankingServer + "'";
                return false;
            }
        } else if (opt == "--recommend-server") {
            if (!need(&o.recommendServer)) return false;
            if (!isHostName(o.recommendServer)) {
                *error = "--recommend-server must be a host name or address, not '" + o.recommendServer + "'";
                return false;
            }
        } else {
            *error = "unknown option '" + args[i] + "'";
            return false;
        }
    }
    // Checked after the loop so that --script may stand before --headless.
    if (!o.script.empty() && !o.headless) {
        *error = "--script needs --headless";
        return false;
    }
    *out = o;
    return true;
}

void applyDefaults(Options* opt, const std::string& exeDir) {
    if (opt->dataDir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        // A relative XDG_DATA_HOME is ignored, as the XDG rules ask. With /d the folder is
        // /d/zolt; without a usable HOME either, it lies below the current directory.
        if (xdg && *xdg == '/') opt->dataDir = std::string(xdg) + "/zolt";
        else if (home && *home) opt->dataDir = std::string(home) + "/.local/share/zolt";
        else opt->dataDir = "./zolt-data";
    }
    if (opt->resDir.empty()) {
        struct stat st;
        std::string beside = exeDir + "/res";
        std::string installed = exeDir + "/../share/zolt";
        bool hasBeside = stat(beside.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        bool hasInstalled = stat(installed.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        // The installed folder is taken only when it exists and the one beside the program does
        // not. If neither exists, the latter is kept and resolveResourceDir reports it.
        opt->resDir = !hasBeside && hasInstalled ? installed : beside;
    }
}

bool resolveResourceDir(std::string* resDir, std::string* error) {
    // With a null buffer realpath allocates the result, which is copied and freed below. It also
    // follows symbolic links and fails if the folder does not exist.
    char* real = realpath(resDir->c_str(), nullptr);
    if (!real) {
        *error = "the resource folder " + *resDir + " cannot be opened: " + std::strerror(errno);
        return false;
    }
    std::string dir = real;
    std::free(real);
    // The start menu's layout is the first file the game reads; without it every screen is blank.
    struct stat st;
    std::string probe = dir + "/res-zolt/pub/NZoltStartLayer.json";
    // A folder of that name does not count. On failure *resDir keeps the path as given, so the
    // message shows what the user typed.
    if (stat(probe.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = "the folder " + *resDir + " does not hold the game's resources (no res-zolt/pub/NZoltStartLayer.json)";
        return false;
    }
    *resDir = dir;
    return true;
}

}  // namespace desktop
}  // namespace zolt
