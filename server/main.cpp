// zolt-server: the leaderboard server of the game's ranking protocol and the
// recommendation server of its more-apps wall, on two ports.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unordered_set>

#include "AppService.h"
#include "ConfigFile.h"
#include "NetServer.h"
#include "RankService.h"
#include "LocalRankBackend.h"
#include "Metrics.h"
#include "MetricsServer.h"
#include "RequestGuard.h"
#include "ServerLog.h"
#include "RedisRankBackend.h"
#include "SqliteRankStore.h"
#include "VEZClient.h"

namespace {

// Turns one set of options into a running server process with two listeners. The options select an
// SQLite file or a Redis, which may first be seeded or copied; then the service, its guard, the
// metrics and the listeners are built on top, and main blocks in the ranking server until a signal
// stops it. The order matters: seeding precedes loading the index, the guard is attached before
// requests are served, and signal handlers go in after the pointers they use are set. Handlers and
// callbacks reach main's locals directly, so those must outlive both event loops.
const char* kUsage =
    "usage: zolt-server [options]\n"
    "  --bind ADDR          IPv4 address to listen on (default 127.0.0.1)\n"
    "  --port N             TCP port of the ranking service (default 6600; 0 picks a free port)\n"
    "  --apps-port N        TCP port of the recommendation service (default 6505; 0 picks a free port)\n"
    "  --apps FILE          JSON file of recommended apps and open flags per package; reread on SIGHUP\n"
    "                       (default: none, every list empty and the wall closed)\n"
    "  --db PATH            SQLite file (default zolt-rank.db)\n"
    "  --store URL          where the leaderboard lives: sqlite:PATH (the default, as --db) or\n"
    "                       redis://HOST:PORT[/DB], one Redis shared by every server pointed at it\n"
    "  --migrate-to URL     copy the SQLite leaderboard of --db into an empty Redis (redis://...), then exit\n"
    "  --key HEX            scrambler key, 8 hex digits (default " VEZ_DEFAULT_SCRAMBLE_KEY_HEX ")\n"
    "  --threads N          event loop threads (default: processors, 2 to 8)\n"
    "  --timeout MS         per-connection deadline to read the request and write the reply (default 3000)\n"
    "  --max-conns N        open connections at most; more are closed at once (default 1024)\n"
    "  --sync full|normal   full syncs every write to the redo log before answering (default); normal\n"
    "                       still survives a killed server\n"
    "  --quiet              no log line per request\n"
    "  --seed-players N     before serving, add N generated players with random best values\n"
    "  --seed-board KEY     board of the generated players (default 9_3_0_rank, game 9, larger is better)\n"
    "  --seed-only          exit after seeding\n"
    "  --boards FILE        JSON file of the games and boards served, with each board's order and value\n"
    "                       range; reread on SIGHUP (default: the built-in boards of game 9)\n"
    "  --rate-posts N       score posts per device flag per minute (default 30; 0: no limit)\n"
    "  --rate-renames N     renames per device per hour (default 20; 0: no limit)\n"
    "  --rate-new-players N\n"
    "                       new players per source address per hour (default 200; 0: no limit)\n"
    "  --rate-requests N    requests per source address per second (default 200; 0: no limit)\n"
    "  --max-conns-per-addr N  open connections per source address at most (default 32; 0: no cap)\n"
    "  --max-players-per-game N  players per game at most (default 10000000; 0: no cap)\n"
    "  --max-boards-per-game N   boards holding values per game at most (default 64; 0: no cap)\n"
    "  --metrics ADDR:PORT  serve GET /metrics and GET /healthz over HTTP there (default: off)\n"
    "  --log FILE           write the log to FILE instead of standard error; SIGHUP reopens it\n"
    "  --log-level LEVEL    error, warn, info (default: one line per request) or debug\n"
    "  --config FILE        options from FILE: `key = value` lines, keys without the dashes, # comments;\n"
    "                       the command line wins over the file\n"
    "  --help               this text\n";

// A signal handler receives nothing but the signal number, so the handlers find their objects
// through these pointers. They stay null until main has built everything, and they point at locals
// of main.
CNetServer* s_server = nullptr;
CNetServer* s_appsServer = nullptr;
CAppService* s_apps = nullptr;
CBoards* s_boards = nullptr;

// Runs in signal context, so what it calls must stay async-signal-safe. Stopping the ranking
// server makes its Run return in main, and the orderly shutdown happens there, not here.
// s_appsServer is null when the apps port could not be had.
void OnSignal(int)
{
    if (s_server)
        s_server->Stop();
    if (s_appsServer)
        s_appsServer->Stop();
}

// One SIGHUP covers the log file, the boards file and the apps file. This too runs in signal
// context: it only places requests, and heavier work such as parsing a file does not belong here.
void OnHangUp(int)
{
    SL_RequestReopen();
    if (s_boards)
        s_boards->RequestReload();
    if (s_apps)
        s_apps->RequestReload();
}

// Monotonic, so an adjustment of the wall clock does not distort a measured duration. Only the
// difference of two results means anything.
double NowMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Accepts a decimal number that fills the whole text and lies in lo..hi, both included. "12x"
// fails because end stops at the x. A number too large for long is clamped by strtol to LONG_MAX,
// which is above every hi passed here, so it fails as well. On failure *out keeps its value, which
// leaves an option's default untouched.
bool ParseInt(const char* text, long lo, long hi, long* out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (*end || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// A text option's value: present and not empty.
bool TakeText(const char* v, std::string* out)
{
    if (!v || !*v)
        return false;
    *out = v;
    return true;
}

// Generated players for load tests: device ids "seed-<i>", names "Player<i>", values drawn in
// the lowest million of the board's range (so that a load test can post improvements above
// them). A second run adds more: the numbering goes on after the highest seeded device, flags
// avoid every stored one and the board is reused.
bool Seed(IRankStore& store, long count, const std::string& board, const SBoardRule& rule, std::string* why)
{
    std::unordered_set<int32_t> used;
    int64_t boardId = 0;
    char storedOrder = 0;
    long nextIndex = 0;
    int64_t nextSeq = 1;
    // One pass over the store collects all that a further run needs: the flags in use, the board's
    // id and order, the next free sequence number and the next free device number.
    bool read = store.Load(
        [&](const StoredBoard& b) {
            if (b.gameId == 9 && b.key == board) {
                boardId = b.id;
                storedOrder = b.order;
            }
        },
        [&](const StoredScore& sc) { nextSeq = std::max(nextSeq, sc.seq + 1); },
        [&](const StoredUser& u) {
            used.insert(u.flag);
            if (u.gameId == 9 && u.devId.compare(0, 5, "seed-") == 0) {
                char* end = nullptr;
                long n = strtol(u.devId.c_str() + 5, &end, 10);
                // "seed-41" moves nextIndex to 42. An id such as "seed-4x" is passed over because
                // the number does not reach its end.
                if (*end == 0 && n >= nextIndex)
                    nextIndex = n + 1;
            }
        });
    if (!read) {
        *why = "the store could not be read";
        return false;
    }
    // Checked before the first write, so a mismatch leaves the store as it was.
    if (boardId != 0 && storedOrder != rule.order) {
        *why = "the stored board " + board + " has the order character " + std::string(1, storedOrder) +
               ", the boards file says " + std::string(1, rule.order);
        return false;
    }
    // The id goes in as 0 and InsertBoard fills it in through the reference; the score rows below
    // need it.
    if (boardId == 0) {
        StoredBoard b{0, 9, board, rule.order};
        if (!store.InsertBoard(b)) {
            *why = "the board could not be stored";
            return false;
        }
        boardId = b.id;
    }
    // Seeding with nextIndex gives a repeatable sequence for the same store contents, yet a
    // different one for the next run, which would otherwise draw the flags of the first run again
    // and reject them one by one.
    std::mt19937_64 rng(12345 + static_cast<uint64_t>(nextIndex));
    // Flags in ascending order make every insertion an append to the store's B-trees.
    std::vector<int32_t> flags;
    flags.reserve(static_cast<size_t>(count));
    used.reserve(used.size() + static_cast<size_t>(count));
    while (static_cast<long>(flags.size()) < count) {
        // The mask keeps 31 bits, so a flag is never negative. 0 is skipped because
        // CUserTable::FindDevice returns it for "no such player". The insert into `used` rejects
        // stored flags and those drawn earlier in this loop alike.
        int32_t flag = static_cast<int32_t>(rng() & 0x7FFFFFFF);
        if (flag != 0 && used.insert(flag).second)
            flags.push_back(flag);
    }
    std::sort(flags.begin(), flags.end());
    // The number of different values to draw from, computed in 64 bits because max - min can
    // exceed an int32_t. A board of 0..99 gives 100; one of 0..2147483647 is held to 1000000, so
    // its values run from 0 to 999999.
    uint64_t span = std::min<uint64_t>(static_cast<uint64_t>(static_cast<int64_t>(rule.max) - rule.min) + 1, 1000000);
    const long chunk = 200000;
    // Building the rows in pieces bounds the memory they take: 450000 players go in as 200000,
    // 200000 and 50000. When a piece is refused, the function returns at once and does not take
    // back the pieces before it.
    for (long at = 0; at < count; at += chunk) {
        std::vector<StoredUser> users;
        std::vector<StoredScore> scores;
        long end = at + chunk < count ? at + chunk : count;
        for (long i = at; i < end; ++i) {
            int32_t flag = flags[static_cast<size_t>(i)];
            long index = nextIndex + i;
            users.push_back(StoredUser{flag, 9, "seed-" + std::to_string(index), "Player" + std::to_string(index)});
            int32_t value = static_cast<int32_t>(rule.min + static_cast<int64_t>(rng() % span));
            // nextSeq began one above the highest stored sequence number, so each generated score
            // gets a number that no stored score has.
            scores.push_back(StoredScore{boardId, flag, value, nextSeq++});
        }
        if (!store.BulkInsert(users, scores)) {
            *why = "the store refused the rows";
            return false;
        }
    }
    return true;
}

}  // namespace

// Exit status 2 means that the options or the config file ask for something that cannot be done, 1
// that a step failed while starting or copying, and 0 a normal end, including --help, --seed-only
// and a finished copy.
int main(int argc, char** argv)
{
    SConfigArgs configArgs;
    std::string configError;
    // Has to come before the option loop: it gets argc and argv by pointer, and the loop then
    // reads whatever they hold.
    if (!CF_ApplyConfigFile(&argc, &argv, kUsage, &configArgs, &configError)) {
        fprintf(stderr, "zolt-server: %s\n", configError.c_str());
        return 2;
    }
    std::string bind = "127.0.0.1";
    long port = 6600;
    long appsPort = AP_DEFAULT_PORT;
    bool appsPortGiven = false;
    std::string appsFile;
    std::string db = "zolt-rank.db";
    std::string storeUrl;
    std::string migrateTo;
    uint32_t key = VEZ_GetScrambleKey();
    unsigned hw = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, which gives 2 threads here. 6
    // processors give 6, and 32 give 8.
    long threads = hw < 2 ? 2 : (hw > 8 ? 8 : hw);
    long timeoutMs = 3000;
    long maxConns = 1024;
    bool fullSync = true;
    bool quiet = false;
    long seedPlayers = 0;
    std::string seedBoard = "9_3_0_rank";
    bool seedOnly = false;
    std::string boardsFile;
    SGuardLimits limits;
    long maxPerAddr = 32;
    std::string metricsAddr;
    std::string logFile;
    ELogLevel logLevel = LOG_INFO;

    std::string err;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // v is null when the option is the last argument. A branch that takes no value clears
        // `used`, so that the next argument is read as an option of its own; otherwise it is
        // skipped at the end of the loop. A branch reports a bad value through `ok`, and the one
        // message below serves them all.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool used = true;
        bool ok = true;
        if (a == "--help" || a == "-h") {
            fputs(kUsage, stdout);
            return 0;
        } else if (a == "--quiet") {
            quiet = true;
            used = false;
        } else if (a == "--seed-only") {
            seedOnly = true;
            used = false;
        } else if (a == "--bind") {
            ok = v != nullptr;
            if (ok)
                bind = v;
        } else if (a == "--port") {
            ok = ParseInt(v, 0, 65535, &port);
        } else if (a == "--apps-port") {
            ok = ParseInt(v, 0, 65535, &appsPort);
            appsPortGiven = true;
        } else if (a == "--apps") {
            ok = TakeText(v, &appsFile);
        } else if (a == "--db") {
            ok = TakeText(v, &db);
        } else if (a == "--store") {
            ok = TakeText(v, &storeUrl);
        } else if (a == "--migrate-to") {
            ok = TakeText(v, &migrateTo);
        } else if (a == "--key") {
            ok = VEZ_ParseScrambleKeyHex(v, &key) == 0;
        } else if (a == "--threads") {
            ok = ParseInt(v, 1, 64, &threads);
        } else if (a == "--timeout") {
            ok = ParseInt(v, 10, 600000, &timeoutMs);
        } else if (a == "--max-conns") {
            ok = ParseInt(v, 1, 1000000, &maxConns);
        } else if (a == "--sync") {
            ok = v && (strcmp(v, "full") == 0 || strcmp(v, "normal") == 0);
            if (ok)
                fullSync = strcmp(v, "full") == 0;
        } else if (a == "--seed-players") {
            ok = ParseInt(v, 1, 100000000, &seedPlayers);
        } else if (a == "--boards") {
            ok = TakeText(v, &boardsFile);
        } else if (a == "--rate-posts") {
            ok = ParseInt(v, 0, 1000000, &limits.rates.postsPerMinute);
        } else if (a == "--rate-renames") {
            ok = ParseInt(v, 0, 1000000, &limits.rates.renamesPerHour);
        } else if (a == "--rate-new-players") {
            ok = ParseInt(v, 0, 100000000, &limits.rates.newPlayersPerHour);
        } else if (a == "--rate-requests") {
            ok = ParseInt(v, 0, 100000000, &limits.rates.requestsPerSecond);
        } else if (a == "--max-conns-per-addr") {
            ok = ParseInt(v, 0, 1000000, &maxPerAddr);
        } else if (a == "--max-players-per-game" || a == "--max-boards-per-game") {
            // The conditional picks which limit is assigned. A refused number would store 0,
            // meaning no cap, but the !ok check below ends the program before the limits are used.
            long n = 0;
            ok = ParseInt(v, 0, 2000000000, &n);
            (a == "--max-players-per-game" ? limits.maxPlayersPerGame : limits.maxBoardsPerGame) = n;
        } else if (a == "--metrics") {
            // Only the presence of a colon is checked here. The rest of the address is left to
            // metrics.Listen, much later in the start.
            ok = v != nullptr && strchr(v, ':') != nullptr;
            if (ok)
                metricsAddr = v;
        } else if (a == "--log") {
            ok = TakeText(v, &logFile);
        } else if (a == "--log-level") {
            ok = SL_ParseLevel(v, &logLevel);
        } else if (a == "--seed-board") {
            ok = v && *v && strlen(v) < 16;
            if (ok)
                seedBoard = v;
        } else {
            fprintf(stderr, "zolt-server: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
        if (!ok) {
            fprintf(stderr, "zolt-server: bad or missing value for %s\n", a.c_str());
            return 2;
        }
        if (used)
            ++i;
    }

    // Without this, writing to a connection that the peer has closed could kill the whole process;
    // ignored, the write fails with EPIPE instead.
    signal(SIGPIPE, SIG_IGN);
    SL_SetLevel(logLevel);
    // This comes after the whole option loop, so --log and --log-level work in any order. The
    // start-up messages of main itself go to standard error even when a log file is set.
    if (!SL_OpenFile(logFile, &err)) {
        fprintf(stderr, "zolt-server: cannot open the log file %s\n", err.c_str());
        return 1;
    }
    // Loaded ahead of the store because seeding needs the board's rule. The guard and the metrics
    // callback keep pointing at this object, so it is declared before them and outlives them.
    CBoards boards;
    if (!boards.Load(boardsFile, &err)) {
        fprintf(stderr, "zolt-server: cannot load the boards file: %s\n", err.c_str());
        return 1;
    }
    // Each connection holds a descriptor: make room for the cap, or lower the cap, so
    // that accept never runs out of descriptors while the listener keeps signalling.
    struct rlimit lim;
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        if (lim.rlim_cur < lim.rlim_max) {
            lim.rlim_cur = lim.rlim_max;
            setrlimit(RLIMIT_NOFILE, &lim);
            // Read again rather than assumed, since setrlimit can fail; the room is then worked
            // out from the limit really in force.
            getrlimit(RLIMIT_NOFILE, &lim);
        }
        // 64 descriptors are kept out of the connection cap. With a hard limit of 1024 the room is
        // 960, so the default cap of 1024 is lowered to 960. Clamping to 1000000 first also deals
        // with an unlimited value, which would not fit the arithmetic on long.
        long room = static_cast<long>(lim.rlim_cur > 1000000 ? 1000000 : lim.rlim_cur) - 64;
        if (maxConns > room) {
            fprintf(stderr, "zolt-server: --max-conns lowered to %ld to fit the descriptor limit\n", room);
            maxConns = room < 1 ? 1 : room;
        }
    }
    // The store: an SQLite file (the default), or a Redis shared with other servers.
    SRedisAddress redisAddr;
    // An empty or shorter storeUrl simply compares unequal, which selects SQLite.
    bool useRedis = storeUrl.compare(0, 8, "redis://") == 0;
    if (useRedis && !SRV_ParseRedisUrl(storeUrl, &redisAddr, &err)) {
        fprintf(stderr, "zolt-server: bad --store: %s\n", err.c_str());
        return 2;
    }
    if (!storeUrl.empty() && !useRedis) {
        // A bare "sqlite:" has size 7 and is refused, so the path is never empty. A valid one
        // replaces --db, whichever came first on the command line.
        if (storeUrl.compare(0, 7, "sqlite:") != 0 || storeUrl.size() == 7) {
            fprintf(stderr, "zolt-server: bad --store %s: want sqlite:PATH or redis://HOST:PORT[/DB]\n", storeUrl.c_str());
            return 2;
        }
        db = storeUrl.substr(7);
    }
    // Refused here, before any store is opened, because both operations below work on the
    // CSqliteRankStore.
    if (useRedis && (seedPlayers > 0 || !migrateTo.empty())) {
        fprintf(stderr, "zolt-server: seeding and --migrate-to work on an SQLite file: seed one, then copy it with "
                        "--db FILE --migrate-to %s\n",
                storeUrl.c_str());
        return 2;
    }
    // With Redis this object exists but is never opened. It is declared before the service, which
    // holds a pointer to it, so it is destroyed after the service.
    CSqliteRankStore store;
    if (!useRedis && !store.Open(db, fullSync, &err)) {
        fprintf(stderr, "zolt-server: cannot open %s: %s\n", db.c_str(), err.c_str());
        return 1;
    }
    // The copy reads a store that Open has already brought up to date from its redo log. This
    // branch always ends the program, so neither seeding nor serving follows it.
    if (!migrateTo.empty()) {
        SRedisAddress to;
        if (!SRV_ParseRedisUrl(migrateTo, &to, &err)) {
            fprintf(stderr, "zolt-server: bad --migrate-to: %s\n", err.c_str());
            return 2;
        }
        CRedisLink link(to);
        size_t players = 0, scores = 0;
        double t0 = NowMs();
        if (!SRV_MigrateToRedis(store, link, &err, &players, &scores)) {
            fprintf(stderr, "zolt-server: copy to %s failed: %s\n", migrateTo.c_str(), err.c_str());
            return 1;
        }
        fprintf(stderr, "zolt-server: copied %zu players and %zu best values from %s to %s in %.0f ms\n", players,
                scores, db.c_str(), migrateTo.c_str(), NowMs() - t0);
        return 0;
    }
    if (seedPlayers > 0) {
        double t0 = NowMs();
        // The rule supplies the order and the value range for the generated scores, so a board
        // that the current boards file does not list for game 9 cannot be seeded.
        const SBoardRule* rule = boards.Current()->Find(9, seedBoard);
        if (!rule) {
            fprintf(stderr, "zolt-server: cannot seed %s: game 9 serves no such board\n", seedBoard.c_str());
            return 2;
        }
        // Must run before service.Load: the rows go straight into the store, and the index learns
        // of them only by being built from it afterwards.
        if (!Seed(store, seedPlayers, seedBoard, *rule, &err)) {
            fprintf(stderr, "zolt-server: seeding failed: %s\n", err.c_str());
            return 1;
        }
        fprintf(stderr, "zolt-server: seeded %ld players on %s in %.0f ms\n", seedPlayers, seedBoard.c_str(),
                NowMs() - t0);
        if (seedOnly)
            return 0;
    }

    // With Redis the servers keep no index: every answer comes from Redis itself.
    std::unique_ptr<CRedisRankBackend> redis(useRedis ? new CRedisRankBackend(redisAddr) : nullptr);
    // The service gets a plain pointer to either backend. Locals are destroyed in reverse order,
    // so `redis`, declared first, is still there while the service goes away.
    std::unique_ptr<CRankService> serviceOwner(redis ? new CRankService(redis.get()) : new CRankService(&store));
    CRankService& service = *serviceOwner;
    double t0 = NowMs();
    if (!service.Load(&err)) {
        fprintf(stderr, "zolt-server: cannot load %s: %s\n", useRedis ? storeUrl.c_str() : db.c_str(), err.c_str());
        return 1;
    }
    if (useRedis)
        fprintf(stderr, "zolt-server: store %s: %zu users, %zu best values\n", storeUrl.c_str(), service.UserCount(),
                service.ScoreCount());
    else
        fprintf(stderr, "zolt-server: index rebuilt: %zu users, %zu best values in %.0f ms\n", service.UserCount(),
                service.ScoreCount(), NowMs() - t0);

    // Every check that refuses before anything is created or written; the caps count what the
    // backend holds.
    // With Redis the rate buckets live there too, so that every server counts against one budget.
    std::shared_ptr<IRateState> rateState;
    if (redis)
        rateState = std::make_shared<CRedisRateState>(redis->Link());
    CRequestGuard guard(&boards, limits, rateState);
    // Attached before any listener is opened, so that no request reaches the service without its
    // checks.
    service.SetGuard(&guard);
    IRankBackend* backend = service.Backend();
    std::atomic<bool> storeUsable{true};
    // The cast succeeds only for the local backend. Its observer records how long each commit took
    // and whether the last one worked, so a later success makes storeUsable true again. With Redis
    // the flag is not consulted.
    if (CLocalRankBackend* local = dynamic_cast<CLocalRankBackend*>(backend)) {
        local->SetCommitObserver([&storeUsable](double seconds, size_t, bool ok) {
            CServerMetrics::Get().ObserveStoreWrite(seconds);
            storeUsable.store(ok);
        });
    }
    if (!useRedis)
        CServerMetrics::Get().SetStoreBacklog([&store] { return store.Unapplied(); });
    // The callback looks up the current boards each time it is called, so games added by a reload
    // appear in the next result. Negative counts become 0; cast directly to unsigned, -1 would
    // show as 18446744073709551615.
    CServerMetrics::Get().SetGameCounts([&boards, backend] {
        std::vector<SGameCounts> out;
        for (const auto& g : boards.Current()->games) {
            int64_t players = backend->PlayerCount(g.first), held = backend->BoardCount(g.first);
            out.push_back(SGameCounts{g.first, static_cast<uint64_t>(players < 0 ? 0 : players),
                                      static_cast<uint64_t>(held < 0 ? 0 : held)});
        }
        return out;
    });

    // Declared before the apps listener, which keeps using it, and loaded before that listener
    // opens, so a bad file stops the start early.
    CAppService apps;
    if (!apps.Load(appsFile, &err)) {
        fprintf(stderr, "zolt-server: cannot load the apps file: %s\n", err.c_str());
        return 1;
    }

    CNetServer server(service, key, static_cast<int>(timeoutMs), static_cast<int>(maxConns), !quiet);
    if (!server.Listen(bind, static_cast<int>(port), &err)) {
        fprintf(stderr, "zolt-server: cannot listen on %s:%ld: %s\n", bind.c_str(), port, err.c_str());
        return 1;
    }
    // The recommendation service has its own listener, deadline and connection cap of the
    // same size. A port asked for must be had; the default one may be taken (by another
    // server on this address), which leaves the ranking service running alone.
    CNetServer appsServer(apps, key, static_cast<int>(timeoutMs), static_cast<int>(maxConns), !quiet, "apps ");
    bool appsOn = appsServer.Listen(bind, static_cast<int>(appsPort), &err);
    if (!appsOn) {
        fprintf(stderr, "zolt-server: cannot listen on %s:%ld for the apps service: %s\n", bind.c_str(), appsPort,
                err.c_str());
        if (appsPortGiven)
            return 1;
    }
    server.SetPerAddressCap(static_cast<int>(maxPerAddr));
    // Turned on for the ranking server alone; the apps server gets the address cap but no request
    // metrics.
    server.SetRequestMetrics(true);
    appsServer.SetPerAddressCap(static_cast<int>(maxPerAddr));
    CRedisRankBackend* shared = redis.get();
    // The health answer. With Redis it checks the link at that moment; with SQLite it repeats the
    // outcome of the last commit, and is true until there has been one.
    CMetricsServer metrics([&storeUsable, shared] {
        std::string why;
        return shared ? shared->Link().Check(&why) : storeUsable.load();
    });
    if (!metricsAddr.empty()) {
        if (!metrics.Listen(metricsAddr, &err)) {
            fprintf(stderr, "zolt-server: cannot serve metrics on %s: %s\n", metricsAddr.c_str(), err.c_str());
            return 1;
        }
        fprintf(stderr, "zolt-server: metrics on %s:%d\n", metricsAddr.substr(0, metricsAddr.rfind(':')).c_str(),
                metrics.Port());
        metrics.Start();
    }
    CRefusalLog::Get().Start();
    // Set before the handlers are installed below, so that a signal arriving right after sigaction
    // already finds the servers.
    s_server = &server;
    s_appsServer = appsOn ? &appsServer : nullptr;
    s_apps = &apps;
    s_boards = &boards;
    struct sigaction sa;
    memset(&sa, 0, sizeof(sa));
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    struct sigaction hup;
    memset(&hup, 0, sizeof(hup));
    hup.sa_handler = OnHangUp;
    // Lets restartable system calls carry on after a SIGHUP, so that a reload does not surface in
    // them as EINTR.
    hup.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &hup, nullptr);
    // One line: the ranking address comes last so that "the port after the last colon" is
    // still the ranking port for tools that read only that.
    if (appsOn)
        printf("zolt-server apps port %d, listening on %s:%d\n", appsServer.Port(), bind.c_str(), server.Port());
    else
        printf("zolt-server apps off, listening on %s:%d\n", bind.c_str(), server.Port());
    // Standard output is buffered in full when it is a pipe, and Run does not return for a long
    // time; without the flush, a tool waiting for this line to learn the ports would hang.
    fflush(stdout);
    std::thread appsThread;
    // The apps service runs beside the ranking service on a thread of its own, with 1 event loop
    // thread when --threads is 1 and 2 otherwise: the default of 8 still gives it 2.
    if (appsOn)
        appsThread = std::thread([&appsServer, threads] { appsServer.Run(threads < 2 ? 1 : 2); });
    // Blocks the main thread until the ranking server stops; all that follows is shutdown.
    server.Run(static_cast<int>(threads));
    if (appsOn) {
        // OnSignal may have stopped it already; this call covers a ranking server that returned
        // for another reason, where join would otherwise wait forever. The join itself is
        // required, since destroying a joinable std::thread terminates the process.
        appsServer.Stop();
        appsThread.join();
    }
    // Ends the metrics service while the store, the boards and the backend that its callbacks
    // refer to still exist.
    metrics.Stop();
    CRefusalLog::Get().Stop();
    s_server = nullptr;
    s_appsServer = nullptr;
    s_boards = nullptr;
    fprintf(stderr, "zolt-server: stopped\n");
    return 0;
}
