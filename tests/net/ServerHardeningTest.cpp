// zolt-server against an attacker: known games and boards only, plausible values, rate limits,
// connection caps per address, growth caps, names, the operator's metrics and log, and seeding.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <thread>
#include <string>
#include <vector>

#include "BoardsConfig.h"
#include "ChildProcess.h"
#include "NetTestPeer.h"
#include "SqliteRows.h"
#include "RankProto.h"
#include "RankWire.h"
#include "RankService.h"
#include "RateLimiter.h"
#include "Refusals.h"
#include "RequestGuard.h"
#include "ServerProcess.h"
#include "TestFiles.h"
#include "VEZClient.h"

namespace {

typedef std::vector<unsigned char> Bytes;
using rw::ConnectFrom;

// A plain HTTP GET on loopback: status line and body.
bool HttpGet(unsigned short port, const std::string& path, std::string* status, std::string* body)
{
    int fd = ConnectFrom("127.0.0.1", "127.0.0.1", port);
    if (fd < 0)
        return false;
    std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    WriteAll(fd, req.data(), req.size());
    std::string all;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0)
            break;
        ssize_t r = recv(fd, buf, sizeof(buf), 0);
        if (r <= 0)
            break;
        all.append(buf, static_cast<size_t>(r));
    }
    close(fd);
    size_t head = all.find("\r\n\r\n");
    if (head == std::string::npos)
        return false;
    *status = all.substr(0, all.find("\r\n"));
    *body = all.substr(head + 4);
    return true;
}

// The value of one sample line of a metrics text ("name{labels} value"); -1 when absent.
double Metric(const std::string& text, const std::string& sample)
{
    size_t at = text.find("\n" + sample + " ");
    if (at == std::string::npos)
        return -1;
    return atof(text.c_str() + at + 1 + sample.size() + 1);
}

// Exchanges with the server on 127.0.0.1, from 127.0.0.1 unless said otherwise.
int32_t Create(unsigned short port, int32_t game, const std::string& dev, const char* from = "127.0.0.1")
{
    return rw::CWire("127.0.0.1", port, from).Create(game, dev);
}

Bytes Post(unsigned short port, int32_t game, const std::string& dev, int32_t flag, const std::vector<rw::Point>& points)
{
    return rw::CWire("127.0.0.1", port).Post(game, dev, flag, points);
}

int Rename(unsigned short port, int32_t game, const std::string& dev, int32_t flag, const std::string& name)
{
    return rw::CWire("127.0.0.1", port).Rename(game, dev, flag, name);
}

int Top(unsigned short port, int32_t game, const std::string& dev, int32_t flag, const char* key)
{
    return rw::CWire("127.0.0.1", port).Top(game, dev, flag, key);
}

// Row counts of the server's SQLite file, read beside the running server (or after it).
std::string StoreRows(const std::string& db)
{
    std::string out;
    for (const char* t : {"users", "boards", "scores"}) {
        int64_t n = zt::countRows(db, t);
        if (n >= 0)
            out += std::string(t) + "=" + std::to_string(n) + " ";
    }
    return out;
}

class HardeningServer {
public:
    explicit HardeningServer(const std::vector<std::string>& extra)
    {
        m_dir = zt::makeTempDir("zolt-hardening");
        m_db = m_dir + "/rank.db";
        m_log = m_dir + "/server.log";
        std::vector<std::string> args = {"--port", "0", "--apps-port", "0", "--db", m_db, "--threads", "2",
                                         "--metrics", "127.0.0.1:0"};
        args.insert(args.end(), extra.begin(), extra.end());
        m_ok = m_server.start(ZOLT_SERVER_BIN, args, m_log);
        std::smatch m;
        std::string log = zt::readFile(m_log);
        if (std::regex_search(log, m, std::regex("metrics on 127\\.0\\.0\\.1:([0-9]+)")))
            m_metricsPort = static_cast<unsigned short>(std::stoi(m[1]));
    }
    bool ok() const { return m_ok && m_metricsPort != 0; }
    unsigned short port() const { return m_server.port(); }
    unsigned short metricsPort() const { return m_metricsPort; }
    const std::string& db() const { return m_db; }
    const std::string& dir() const { return m_dir; }
    const std::string& log() const { return m_log; }
    zt::ServerProcess& process() { return m_server; }
    std::string metrics()
    {
        std::string status, body;
        HttpGet(m_metricsPort, "/metrics", &status, &body);
        return body;
    }
    // The file's rows once every answered write has reached it (the server applies them from
    // its redo log a moment after answering).
    std::string rows()
    {
        for (int64_t end = zt::nowMs() + 10000; zt::nowMs() < end;) {
            double backlog = Metric(metrics(), "zolt_store_unapplied_batches");
            EXPECT_GE(backlog, 0) << "no backlog gauge";
            if (backlog <= 0)
                break;
            usleep(20 * 1000);
        }
        return StoreRows(m_db);
    }

private:
    std::string m_dir, m_db, m_log;
    zt::ServerProcess m_server;
    bool m_ok = false;
    unsigned short m_metricsPort = 0;
};

}  // namespace

// Every board key the game posts to ("<game>_<mode>_0_rank" for its eight modes, game 9, larger is
// better) must be served by the built-in boards, or a fresh server would refuse real scores. The
// documented example must parse, so that an operator can start from it.
TEST(BoardsFile, BuiltInBoardsServeEveryModeOfTheGameAndTheExampleParses)
{
    SBoardsConfig builtIn;
    std::string err;
    ASSERT_TRUE(BC_Parse(BC_DefaultText(), strlen(BC_DefaultText()), &builtIn, &err)) << err;
    for (int mode = 1; mode <= 8; ++mode) {
        std::string key = "9_" + std::to_string(mode) + "_0_rank";
        const SBoardRule* r = builtIn.Find(9, key);
        ASSERT_NE(nullptr, r) << key;
        EXPECT_EQ('1', r->order) << key;
        EXPECT_EQ(0, r->min) << key;
        EXPECT_GE(r->max, 15 * 65536 * 16) << key;  // a 4x4 board of 65536 tiles built from 2s
    }
    SBoardsConfig example;
    EXPECT_TRUE(BC_LoadFile(ZOLT_DOCS_DIR "/boards.example.json", &example, &err)) << err;
}

TEST(BoardsFile, RefusesWhatItCannotServeWithTheReason)
{
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"{\"games\": [{\"id\": 9, \"boards\": [{\"key\": \"../../etc\", \"order\": \"1\", \"min\": 0}]}]}",
         "needs key, order, min and max"},
        {"{\"games\": [{\"id\": 9, \"boards\": [{\"key\": \"a b\", \"order\": \"1\", \"min\": 0, \"max\": 1}]}]}",
         "printable ASCII"},
        {"{\"games\": [{\"id\": 9, \"boards\": [{\"key\": \"9_1_0_rank_too_long\", \"order\": \"1\", \"min\": 0, "
         "\"max\": 1}]}]}",
         "1 to 15"},
        {"{\"games\": [{\"id\": 9, \"boards\": [{\"key\": \"k\", \"order\": \"2\", \"min\": 0, \"max\": 1}]}]}",
         "order"},
        {"{\"games\": [{\"id\": 9, \"boards\": [{\"key\": \"k\", \"order\": \"1\", \"min\": 5, \"max\": 1}]}]}",
         "min is above max"},
        {"{\"games\": [{\"id\": 9, \"boards\": [{\"key\": \"k\", \"order\": \"1\", \"min\": 0, \"max\": 4294967296}]}]}",
         "whole number"},
        {"{\"games\": [{\"id\": 9, \"boards\": [{\"key\": \"k\", \"order\": \"1\", \"min\": 0, \"max\": 1, "
         "\"maxx\": 2}]}]}",
         "unknown member"},
        {"{\"games\": [{\"id\": 9, \"boards\": [{\"key\": \"k\", \"order\": \"1\", \"min\": 0, \"max\": 1},"
         " {\"key\": \"k\", \"order\": \"0\", \"min\": 0, \"max\": 1}]}]}",
         "listed twice"},
        {"{\"games\": [{\"id\": 9, \"boards\": []}, {\"id\": 9, \"boards\": []}]}", "listed twice"},
        {"{\"games\": {}}", "not an array"},
        {"{\"games\": [], ", "not JSON"},
    };
    for (const Case& c : cases) {
        SBoardsConfig cfg;
        cfg.games[1]["kept"] = SBoardRule{'1', 0, 1};
        std::string err;
        EXPECT_FALSE(BC_Parse(c.text, strlen(c.text), &cfg, &err)) << c.text;
        EXPECT_NE(std::string::npos, err.find(c.reason)) << c.text << " -> " << err;
        EXPECT_NE(nullptr, cfg.Find(1, "kept")) << "a refused file must leave the old boards";
    }
}

// A bucket gives its burst, then one token per 1/rate seconds; a second key is untouched, and a
// bucket left alone long enough is full again (and may be forgotten).
TEST(RateLimits, TokenBucketsRefillAtTheirRateAndAreKeptApart)
{
    CMemoryRateState state;
    const int64_t t0 = 1000000000;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(state.Take("a", 1.0, 3, t0)) << i;
    EXPECT_FALSE(state.Take("a", 1.0, 3, t0));
    EXPECT_TRUE(state.Take("b", 1.0, 3, t0));
    EXPECT_FALSE(state.Take("a", 1.0, 3, t0 + 900000));
    EXPECT_TRUE(state.Take("a", 1.0, 3, t0 + 1000000));
    EXPECT_FALSE(state.Take("a", 1.0, 3, t0 + 1000001));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(state.Take("a", 1.0, 3, t0 + 3600000000LL)) << "refilled to the burst, not beyond: " << i;
    EXPECT_FALSE(state.Take("a", 1.0, 3, t0 + 3600000000LL));
}

TEST(RateLimits, BucketsOfIdleSourcesDoNotPileUp)
{
    CMemoryRateState state;
    int64_t t = 1000000000;
    for (int i = 0; i < 200000; ++i) {
        state.Take("src" + std::to_string(i), 1000.0, 5, t);
        t += 100;  // 10,000 new sources a second, each idle after one request
    }
    EXPECT_LT(state.Size(), 20000u);
}

TEST(Names, FormatAndBidirectionalControlsAreRefused)
{
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"Zo\xC3\xAB", true},                     // Zoë
        {"\xE7\x8E\xA9\xE5\xAE\xB6", true},       // 玩家
        {"abc\xE2\x80\xAE" "cba", false},         // U+202E right-to-left override
        {"\xE2\x81\xA6x\xE2\x81\xA9", false},     // U+2066, U+2069 isolates
        {"a\xE2\x80\x8B" "b", false},             // U+200B zero width space
        {"\xEF\xBB\xBF" "bom", false},            // U+FEFF
        {"soft\xC2\xAD" "hyphen", false},         // U+00AD
        {"tag\xF3\xA0\x80\x81", false},           // U+E0001 language tag
        {"bell\x07", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ok, CRankService::IsValidName(c.name, strlen(c.name))) << c.name;
}

// Refused requests create nothing and write nothing: the SQLite file's rows stay as they were, and
// each refusal is counted under its reason.
TEST(HardenedServer, UnknownGamesBoardsAndImplausibleValuesLeaveTheStoreAsItWas)
{
    HardeningServer s({});
    ASSERT_TRUE(s.ok());
    unsigned short port = s.port();
    int32_t flag = Create(port, 9, "honest");
    ASSERT_GT(flag, 0);
    EXPECT_EQ(Bytes{0}, Post(port, 9, "honest", flag, {{"9_1_0_rank", 5000, '1'}}));
    std::string before = s.rows();
    ASSERT_EQ("users=1 boards=1 scores=1 ", before);

    for (int32_t game : {-1, 0, 10, 2147483647})
        EXPECT_EQ(-SRV_CODE_UNKNOWN_GAME, Create(port, game, "cheat")) << game;
    Bytes refused = Post(port, 9, "honest", flag,
                         {{"9_1_0_rank", 2147483647, '1'},
                          {"9_1_0_rank", -1, '1'},
                          {"../../etc", 10, '1'},
                          {"9_9_0_rank", 10, '1'},
                          {"9_2_0_rank", 10, '0'}});
    EXPECT_EQ((Bytes{SRV_CODE_OUT_OF_RANGE, SRV_CODE_OUT_OF_RANGE, SRV_CODE_UNKNOWN_BOARD, SRV_CODE_UNKNOWN_BOARD,
                     SRV_CODE_ORDER_MISMATCH}),
              refused);
    EXPECT_EQ(-SRV_CODE_UNKNOWN_BOARD, Top(port, 9, "honest", flag, "../../etc"));
    EXPECT_EQ(-SRV_CODE_UNKNOWN_GAME, Top(port, 10, "honest", flag, "9_1_0_rank"));
    EXPECT_EQ(1, Top(port, 9, "honest", flag, "9_1_0_rank"));
    EXPECT_EQ(0, Top(port, 9, "honest", flag, "9_2_0_rank"));  // served, nobody posted yet

    EXPECT_EQ(SRV_CODE_BAD_NAME, Rename(port, 9, "honest", flag, "evil\xE2\x80\xAE" "gnp.exe"));
    EXPECT_EQ(SRV_CODE_OK, Rename(port, 9, "honest", flag, "Honest"));

    EXPECT_EQ("users=1 boards=1 scores=1 ", s.rows());
    std::string m = s.metrics();
    EXPECT_EQ(5, Metric(m, "zolt_refusals_total{reason=\"unknown_game\"}")) << m;  // 4 creations, 1 query
    EXPECT_EQ(2, Metric(m, "zolt_refusals_total{reason=\"out_of_range\"}")) << m;
    EXPECT_EQ(3, Metric(m, "zolt_refusals_total{reason=\"unknown_board\"}")) << m;
    EXPECT_EQ(1, Metric(m, "zolt_refusals_total{reason=\"bad_name\"}")) << m;
    EXPECT_EQ(1, Metric(m, "zolt_players{game=\"9\"}")) << m;
    EXPECT_EQ(1, Metric(m, "zolt_boards{game=\"9\"}")) << m;
}

// One device posting as fast as it can meets its limit; another device posting in the same second
// is served at once. A limited post is answered with a code after a hold-back, writes nothing and
// is logged per burst.
TEST(HardenedServer, ADeviceFloodingPostsIsLimitedWhileAnotherPostsNormally)
{
    HardeningServer s({"--rate-posts", "5"});
    ASSERT_TRUE(s.ok());
    unsigned short port = s.port();
    int32_t flooder = Create(port, 9, "flooder");
    int32_t player = Create(port, 9, "player");
    ASSERT_GT(flooder, 0);
    ASSERT_GT(player, 0);
    // 40 posts at once, from four addresses (the limit is the device's, wherever it posts from).
    std::vector<int> codes(40, -1);
    std::vector<int64_t> took(40, 0);
    std::vector<std::thread> flood;
    for (int i = 0; i < 40; ++i)
        flood.emplace_back([&, i] {
            std::string from = "127.0.0." + std::to_string(10 + i % 4);
            int64_t a = zt::nowMs();
            Bytes r = rw::CWire("127.0.0.1", port, from).Post(9, "flooder", flooder, {{"9_1_0_rank", 100 * (i + 1), '1'}});
            codes[static_cast<size_t>(i)] = r.size() == 1 ? r[0] : -1;
            took[static_cast<size_t>(i)] = zt::nowMs() - a;
        });
    zt::sleepMs(100);
    int64_t t0 = zt::nowMs();
    EXPECT_EQ(Bytes{0}, Post(port, 9, "player", player, {{"9_1_0_rank", 777, '1'}}));
    EXPECT_LT(zt::nowMs() - t0, static_cast<int64_t>(CRequestGuard::kLimitedReplyDelayMs)) << "not held back";
    for (std::thread& t : flood)
        t.join();
    int kept = 0, limited = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        kept += codes[i] == SRV_CODE_OK || codes[i] == SRV_CODE_NOT_BETTER;  // a post that spent a token
        limited += codes[i] == SRV_CODE_RATE_LIMITED;
        if (codes[i] == SRV_CODE_RATE_LIMITED) {
            EXPECT_GE(took[i], CRequestGuard::kLimitedReplyDelayMs - 50) << "a limited reply is held back";
        }
    }
    EXPECT_EQ(5, kept);  // the burst; the refill (one every 12 s) cannot add one meanwhile
    EXPECT_EQ(35, limited);
    EXPECT_EQ("users=2 boards=1 scores=2 ", s.rows());
    EXPECT_EQ(35, Metric(s.metrics(), "zolt_refusals_total{reason=\"rate_limited\"}"));
    // Burst lines, never one line per limited request: per source, the first refusal at once,
    // then the rest of the burst in one line.
    s.process().stop(SIGTERM);
    std::string log = zt::readFile(s.log());
    size_t lines = 0;
    long counted = 0;
    std::regex line("reason=rate_limited from=127\\.0\\.0\\.1[0-3]( count=([0-9]+))?");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        ++lines;
        counted += (*it)[2].matched ? std::stol((*it)[2]) : 1;
    }
    EXPECT_LE(lines, 8u) << log;
    EXPECT_EQ(35, counted) << log;
}

// New players per address: a CreateUser for a device that has its flag already is not a new
// player; players and boards stop at the caps of their game.
TEST(HardenedServer, NewPlayersAndBoardsStopAtTheirLimitsAndCaps)
{
    std::string dir = zt::makeTempDir("zolt-hardening-boards");
    zt::writeFile(dir + "/boards.json",
                  "{\"games\": [{\"id\": 9, \"boards\": ["
                  "{\"key\": \"a\", \"order\": \"1\", \"min\": 0, \"max\": 100},"
                  "{\"key\": \"b\", \"order\": \"1\", \"min\": 0, \"max\": 100},"
                  "{\"key\": \"c\", \"order\": \"0\", \"min\": 0, \"max\": 100}]}]}");
    HardeningServer s({"--boards", dir + "/boards.json", "--max-players-per-game", "3", "--max-boards-per-game", "2",
                       "--rate-new-players", "2"});
    ASSERT_TRUE(s.ok());
    unsigned short port = s.port();
    int32_t p1 = Create(port, 9, "d1");
    ASSERT_GT(p1, 0);
    EXPECT_GT(Create(port, 9, "d2"), 0);
    EXPECT_EQ(-SRV_CODE_RATE_LIMITED, Create(port, 9, "d3"));  // third new player from one address
    EXPECT_EQ(p1, Create(port, 9, "d1"));                      // a returning device is no new player
    EXPECT_GT(Create(port, 9, "d3", "127.0.0.2"), 0);
    EXPECT_EQ(-SRV_CODE_GAME_FULL, Create(port, 9, "d4", "127.0.0.3"));
    EXPECT_EQ(p1, Create(port, 9, "d1", "127.0.0.3"));

    EXPECT_EQ((Bytes{0, 0, SRV_CODE_GAME_FULL}), Post(port, 9, "d1", p1, {{"a", 1, '1'}, {"b", 1, '1'}, {"c", 1, '0'}}));
    EXPECT_EQ((Bytes{0, SRV_CODE_GAME_FULL}), Post(port, 9, "d1", p1, {{"a", 2, '1'}, {"c", 1, '0'}}));
    EXPECT_EQ("users=3 boards=2 scores=2 ", s.rows());
    EXPECT_EQ(3, Metric(s.metrics(), "zolt_players{game=\"9\"}"));
    zt::removeTree(dir);
}

// One address holding its cap of connections has the next one closed at once, while a client
// from another loopback address is served at the same moment.
TEST(HardenedServer, AnAddressOverItsConnectionCapIsCutWhileAnotherIsServed)
{
    HardeningServer s({"--max-conns-per-addr", "3", "--timeout", "6000"});
    ASSERT_TRUE(s.ok());
    unsigned short port = s.port();
    // A slow client: one byte of a length, then nothing (the server takes a connection once
    // bytes come).
    auto slow = [&]() {
        int fd = ConnectFrom("127.0.0.2", "127.0.0.1", port);
        const unsigned char one = 0x40;
        if (fd >= 0)
            send(fd, &one, 1, MSG_NOSIGNAL);
        return fd;
    };
    std::vector<int> held;
    for (int i = 0; i < 3; ++i) {
        int fd = slow();
        ASSERT_GE(fd, 0);
        held.push_back(fd);
    }
    zt::sleepMs(200);  // the server has taken them
    int extra = slow();
    ASSERT_GE(extra, 0);
    int64_t t0 = zt::nowMs();
    EXPECT_TRUE(WaitPeerClose(extra, 3000));
    EXPECT_LT(zt::nowMs() - t0, 2500) << "closed at once, not at the 6 s deadline";
    close(extra);
    EXPECT_GT(Create(port, 9, "other-address", "127.0.0.3"), 0);
    for (int fd : held) {
        pollfd p{fd, POLLIN, 0};
        EXPECT_EQ(0, poll(&p, 1, 0)) << "the held connections are still open";
        close(fd);
    }
    std::string m = s.metrics();
    EXPECT_EQ(1, Metric(m, "zolt_refusals_total{reason=\"addr_cap\"}")) << m;
}

// Connections that say nothing are held by the kernel for their first second: a crowd of them
// from one address takes none of its places, and its honest request is served beside them. Once
// handed over they meet the deadline like any other.
TEST(HardenedServer, ConnectionsThatSayNothingHoldNoPlaceAtFirst)
{
    HardeningServer s({"--max-conns-per-addr", "1", "--timeout", "1000"});
    ASSERT_TRUE(s.ok());
    unsigned short port = s.port();
    std::vector<int> quiet;
    for (int i = 0; i < 5; ++i) {
        int fd = ConnectFrom("127.0.0.2", "127.0.0.1", port);
        ASSERT_GE(fd, 0);
        quiet.push_back(fd);
    }
    zt::sleepMs(100);
    EXPECT_GT(Create(port, 9, "beside-the-quiet", "127.0.0.2"), 0);
    int64_t t0 = zt::nowMs();
    for (int fd : quiet) {
        EXPECT_TRUE(WaitPeerClose(fd, 8000));
        close(fd);
    }
    EXPECT_LT(zt::nowMs() - t0, 7000) << "cut at the cap or the deadline once handed over";
}

// The operator's view: /healthz answers ok, /metrics moves with the requests made, other paths
// are 404.
TEST(HardenedServer, MetricsAndHealthAnswerAndCountersMove)
{
    HardeningServer s({});
    ASSERT_TRUE(s.ok());
    std::string status, body;
    ASSERT_TRUE(HttpGet(s.metricsPort(), "/healthz", &status, &body));
    EXPECT_EQ("HTTP/1.1 200 OK", status);
    EXPECT_EQ("ok\n", body);
    ASSERT_TRUE(HttpGet(s.metricsPort(), "/nothing", &status, &body));
    EXPECT_EQ("HTTP/1.1 404 Not Found", status);

    std::string m0 = s.metrics();
    EXPECT_EQ(-1, Metric(m0, "zolt_requests_total{command=\"CreateUser\",code=\"0\"}"));
    EXPECT_EQ(0, Metric(m0, "zolt_players{game=\"9\"}"));
    int32_t f = Create(s.port(), 9, "metered");
    ASSERT_GT(f, 0);
    EXPECT_EQ(Bytes{0}, Post(s.port(), 9, "metered", f, {{"9_3_0_rank", 42, '1'}}));
    Create(s.port(), 9, "metered");
    std::string m1 = s.metrics();
    EXPECT_EQ(2, Metric(m1, "zolt_requests_total{command=\"CreateUser\",code=\"0\"}")) << m1;
    EXPECT_EQ(1, Metric(m1, "zolt_requests_total{command=\"SetMissionPoints\",code=\"0\"}")) << m1;
    EXPECT_EQ(1, Metric(m1, "zolt_players{game=\"9\"}")) << m1;
    EXPECT_EQ(2, Metric(m1, "zolt_request_seconds_count{command=\"CreateUser\"}")) << m1;
    EXPECT_EQ(2, Metric(m1, "zolt_request_seconds_bucket{command=\"CreateUser\",le=\"+Inf\"}")) << m1;
    EXPECT_GE(Metric(m1, "zolt_store_write_seconds_count"), 2) << m1;
    // Every exchange is over; the server closes its side a moment after the client has its reply.
    for (int i = 0; i < 100 && Metric(m1, "zolt_connections_open") != 0; ++i) {
        zt::sleepMs(20);
        m1 = s.metrics();
    }
    EXPECT_EQ(0, Metric(m1, "zolt_connections_open")) << m1;
}

// SIGHUP rereads the boards file and reopens the log file, so that logrotate can move it away.
TEST(HardenedServer, HangUpRereadsTheBoardsFileAndReopensTheLog)
{
    std::string dir = zt::makeTempDir("zolt-hardening-hup");
    std::string boards = dir + "/boards.json";
    std::string logFile = dir + "/zolt.log";
    zt::writeFile(boards, "{\"games\": [{\"id\": 9, \"boards\": [{\"key\": \"a\", \"order\": \"1\", \"min\": 0, "
                          "\"max\": 100}]}]}");
    HardeningServer s({"--boards", boards, "--log", logFile});
    ASSERT_TRUE(s.ok());
    unsigned short port = s.port();
    int32_t f = Create(port, 9, "hup");
    ASSERT_GT(f, 0);
    EXPECT_EQ(Bytes{SRV_CODE_UNKNOWN_BOARD}, Post(port, 9, "hup", f, {{"b", 1, '1'}}));
    // The line is written just after the reply: the client may have its reply first.
    EXPECT_NE(std::string::npos, zt::waitForText(logFile, {"request cmd=1 code=0"}, 5000).find("request cmd=1 code=0"));

    ASSERT_EQ(0, rename(logFile.c_str(), (logFile + ".1").c_str()));
    zt::writeFile(boards, "{\"games\": [{\"id\": 9, \"boards\": [{\"key\": \"b\", \"order\": \"1\", \"min\": 0, "
                          "\"max\": 100}]}]}");
    ASSERT_TRUE(s.process().alive());
    s.process().signal(SIGHUP);
    // The signal only marks the file for rereading; a loaded machine may take a moment to deliver it.
    Bytes first;
    for (int i = 0; i < 100 && (first = Post(port, 9, "hup", f, {{"b", 1, '1'}})) != Bytes{0}; ++i)
        zt::sleepMs(20);
    EXPECT_EQ(Bytes{0}, first) << zt::readFile(s.log()) << zt::readFile(logFile);
    EXPECT_EQ(Bytes{SRV_CODE_UNKNOWN_BOARD}, Post(port, 9, "hup", f, {{"a", 1, '1'}}));
    std::string fresh = zt::waitForText(logFile, {"boards file reloaded"}, 5000);
    EXPECT_NE(std::string::npos, fresh.find("boards file reloaded")) << fresh;
    EXPECT_EQ(std::string::npos, zt::readFile(logFile + ".1").find("cmd=3 code=0 ")) << "old file left alone";

    // A file that no longer parses keeps the boards in force.
    zt::writeFile(boards, "{\"games\": [");
    s.process().signal(SIGHUP);
    bool noted = false;
    for (int i = 0; i < 100 && !noted; ++i) {
        EXPECT_EQ(Bytes{SRV_CODE_NOT_BETTER}, Post(port, 9, "hup", f, {{"b", 1, '1'}}));
        noted = zt::readFile(logFile).find("not reloaded") != std::string::npos;
        if (!noted)
            zt::sleepMs(20);
    }
    EXPECT_TRUE(noted) << zt::readFile(logFile);
    zt::removeTree(dir);
}

// Seeding twice adds players instead of failing on the first run's rows; an unknown board is
// refused before anything is written.
TEST(HardenedServer, SeedingTwiceAddsPlayers)
{
    std::string dir = zt::makeTempDir("zolt-hardening-seed");
    std::string db = dir + "/rank.db";
    auto seed = [&](const char* board) {
        int err = zt::openOutput(dir + "/seed.log", true);
        pid_t pid = zt::spawn({ZOLT_SERVER_BIN, "--db", db, "--seed-players", "500", "--seed-board", board,
                               "--seed-only"},
                              -1, -1, err);
        close(err);
        return zt::exitCode(zt::waitStatus(pid));
    };
    EXPECT_EQ(0, seed("9_3_0_rank"));
    EXPECT_EQ(0, seed("9_3_0_rank"));
    EXPECT_EQ(2, seed("9_9_9_none"));
    EXPECT_EQ("users=1000 boards=1 scores=1000 ", StoreRows(db));
    EXPECT_NE(std::string::npos, zt::readFile(dir + "/seed.log").find("game 9 serves no such board"));
    zt::ServerProcess server;
    ASSERT_TRUE(server.start(ZOLT_SERVER_BIN, {"--port", "0", "--apps-port", "0", "--db", db}, dir + "/server.log"));
    EXPECT_NE(std::string::npos, zt::readFile(dir + "/server.log").find("index rebuilt: 1000 users, 1000 best values"));
    // Seeded values stay inside the board's range, in its lowest million.
    sqlite3* h = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(h, "SELECT min(value), max(value) FROM scores", -1, &st, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(st));
    EXPECT_GE(sqlite3_column_int64(st, 0), 0);
    EXPECT_LT(sqlite3_column_int64(st, 1), 1000000);
    sqlite3_finalize(st);
    sqlite3_close(h);
    server.stop(SIGKILL);
    zt::removeTree(dir);
}
