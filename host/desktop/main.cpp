// `zolt`: the desktop host. Reads the command line, sets up the engine and the host methods, then
// runs the game in a window or, with --headless, under the automation driver.
#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "DesktopHost.h"
#include "Options.h"
#include "PubFunc/PUB_Function.h"
#include "VEZClient.h"
#include "platform/Application.h"
#include "platform/Language.h"
#include "platform/Log.h"
#include "platform/Settings.h"

#ifndef ZOLT_VERSION
#define ZOLT_VERSION "0.0.0"
#endif

namespace {

std::string exeFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, (size_t)n);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

bool makeFolders(const std::string& dir) {
    std::string part;
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (i < dir.size()) part += dir[i];
    }
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One game per data folder: two would each write their own copy of the store and the last to quit
// would undo what the other saved. The lock lives as long as the process (the descriptor is never
// closed, and not inherited by the programs the game starts). False when another process holds it;
// nothing else in the folder is touched then.
bool lockDataFolder(const std::string& dataDir, bool hasWindow) {
    std::string path = dataDir + "/zolt.lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A folder we cannot even make a lock file in: the game's own writes will say so.
        std::fprintf(stderr, "zolt: warning: cannot lock %s: %s\n", path.c_str(), strerror(errno));
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    int err = errno;
    close(fd);
    if (err != EWOULDBLOCK) {
        std::fprintf(stderr, "zolt: warning: cannot lock %s: %s\n", path.c_str(), strerror(err));
        return true;
    }
    std::string text = "Zolt is already running with the data folder " + dataDir + ".";
    std::fprintf(stderr, "zolt: %s\n", text.c_str());
    if (hasWindow) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Zolt", text.c_str(), nullptr);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zolt::desktop;
    std::vector<std::string> args(argv + 1, argv + argc);
    Options opt;
    std::string error;
    if (!parseOptions(args, &opt, &error)) {
        std::fprintf(stderr, "zolt: %s\nTry 'zolt --help' for the options.\n", error.c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("zolt %s\n", ZOLT_VERSION);
        return 0;
    }
    bool resGiven = !opt.resDir.empty();
    applyDefaults(&opt, exeFolder());
    if (!makeFolders(opt.dataDir)) {
        std::fprintf(stderr, "zolt: cannot create the data folder %s\n", opt.dataDir.c_str());
        return 2;
    }
    if (!resolveResourceDir(&opt.resDir, &error)) {
        std::fprintf(stderr, "zolt: %s%s\n", error.c_str(), resGiven ? "" : " (see --res-dir)");
        return 2;
    }
    if (opt.lang >= 0) ze::Language::setOverride(opt.lang);

    if (!lockDataFolder(opt.dataDir, !opt.headless)) return 1;

    ze::EngineConfig cfg;
    cfg.title = "Zolt";
    cfg.resourceRoot = opt.resDir;
    cfg.dataDir = opt.dataDir;
    cfg.seed = opt.seed;
    cfg.hasSeed = opt.hasSeed;
    cfg.headless = opt.headless;
    ze::Engine* engine = ze::Engine::getInstance();
    if (!engine->setup(cfg)) {
        std::fprintf(stderr, "zolt: the engine could not start (see the log above)\n");
        return 1;
    }

    // The game's random draws follow --seed (the engine seeded the C library's generator).
    if (opt.hasSeed) PUB_SeedRand(opt.seed);

    // Network settings: kept in the store so that the game's network code finds them there.
    ze::Settings* settings = ze::Settings::getInstance();
    if (!opt.netKey.empty()) {
        settings->setStringForKey("NetScrambleKey", opt.netKey);
        VEZ_SetScrambleKeyHex(opt.netKey.c_str());
    }
    if (!opt.fallbackServer.empty()) {
        settings->setStringForKey("NetFallbackServer", opt.fallbackServer);
        VEZ_SetFallbackServer(opt.fallbackServer.c_str());
    }
    if (!opt.rankingServer.empty()) settings->setStringForKey("RankServerHost", opt.rankingServer);
    if (!opt.recommendServer.empty()) settings->setStringForKey("RecommendServerHost", opt.recommendServer);

    HostConfig host;
    host.dataDir = opt.dataDir;
    host.params = opt.params;
    host.edition = opt.edition;
    host.demoOfferWall = opt.demoOfferWall;
    host.version = ZOLT_VERSION;
    registerDesktopHost(host);

    AppDelegate app;
    int code = opt.headless ? engine->runHeadless(app, opt.script) : engine->runWindowed(app);
    std::fflush(stdout);
    return code;
}
