// The desktop host: every host method the game looks up, registered with the engine's host-method
// table, with their desktop behaviour (analytics file, remote parameters, URL opener, app info).
#pragma once
#include <map>
#include <string>

namespace zolt {
namespace desktop {

// Class path of the game's activity (the "activity" rows of the host-method table).
extern const char* const kActivityClass;
// The share menu of our own share layer (see README.md in this folder).
extern const char* const kShareMenuClass;

struct HostConfig {
    std::string dataDir;                        // writable folder, where the host keeps its files
    std::map<std::string, std::string> params;  // --param NAME=VALUE (wins over params.json)
    std::string edition;                        // --edition FLAGS
    bool demoOfferWall = false;                 // --demo-offer-wall
    std::string version;                        // from the build
};

// Registers every host method; replaces earlier registrations of the same methods.
void registerDesktopHost(const HostConfig& cfg);

// The pieces behind the methods, usable on their own.

// Appends one analytics line to "analytics.jsonl" in the data folder; false on a write error.
// A null label or duration leaves that member out.
bool writeAnalytics(const std::string& dataDir, const std::string& event, const std::string* label,
                    const long* durationMs);
// A remote parameter: --param first, then "params.json" in the data folder; false when unset.
bool lookupParam(const HostConfig& cfg, const std::string& name, std::string* value);
// The device id kept in "device_id" in the data folder, made once from 16 random bytes (32 hex
// digits). "" when it can neither be read nor written.
std::string deviceId(const std::string& dataDir);
// Only http:// and https:// URLs without spaces or control characters are accepted.
bool isOpenableUrl(const std::string& url);
// Starts the system URL opener ($ZOLT_URL_OPENER, else xdg-open) on the URL without a shell and
// without waiting for it. Refused URLs are logged and give false, as does a failed fork.
bool openUrl(const std::string& url);

}  // namespace desktop
}  // namespace zolt
