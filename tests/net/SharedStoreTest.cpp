// zolt-server processes over their stores: acknowledged posts survive a server killed in the
// middle of a posting flood (group commit), and two servers on one Redis answer as one.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/wait.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "CmdManager.h"
#include "RedisProcess.h"
#include "Refusals.h"
#include "ServerProcess.h"
#include "TestFiles.h"

namespace {

// The limits of an honest population are far below a test's pace: off here.
const std::vector<std::string> kNoLimits = {"--rate-posts", "0", "--rate-renames", "0", "--rate-new-players", "0",
                                            "--rate-requests", "0", "--max-conns-per-addr", "0", "--quiet"};
const char* kBoard = "9_3_0_rank";

// `store` names the store; `extra` comes after the limits and so may set one of them again.
bool StartServer(zt::ServerProcess& s, const std::vector<std::string>& store, const std::string& log,
                 const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args = {"--port", "0", "--apps-port", "0"};
    args.insert(args.end(), store.begin(), store.end());
    args.insert(args.end(), kNoLimits.begin(), kNoLimits.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return s.start(ZOLT_SERVER_BIN, args, log);
}

// One player's requests through the real protocol client, to one server.
struct Client {
    CCmdManager mgr;
    explicit Client(unsigned short port) { mgr.init("127.0.0.1", port); }

    int32_t Create(const std::string& dev)
    {
        SUserCreateParam p{};
        p.gameId = 9;
        strncpy(p.devId, dev.c_str(), sizeof(p.devId) - 1);
        return mgr.CreateUser(p);
    }
    // The record's code, or 1000 + the client's failure.
    int Post(const std::string& dev, int32_t flag, int32_t value)
    {
        SPointSetParam p{9, "", flag, {SPointPerTab{value, "", '1'}}};
        strncpy(p.devId, dev.c_str(), sizeof(p.devId) - 1);
        strcpy(p.points[0].rankKey, kBoard);
        std::vector<eErrCode> codes;
        int r = mgr.SetMissionPoints(p, codes);
        return r != 0 ? 1000 + r : (codes.empty() ? 999 : codes[0]);
    }
    int Top(const std::string& dev, int32_t flag, int first, int last, std::vector<SRankEntry>& out)
    {
        SPointSearchNtoMParam p{};
        p.gameId = 9;
        strncpy(p.devId, dev.c_str(), sizeof(p.devId) - 1);
        p.gameFlag = flag;
        p.first = first;
        p.last = last;
        strcpy(p.rankKey, kBoard);
        return mgr.SearchMultiPoints(p, out);
    }
    int Own(const std::string& dev, int32_t flag, int32_t* value)
    {
        SPointSearchNearByParam p{};
        p.gameId = 9;
        strncpy(p.devId, dev.c_str(), sizeof(p.devId) - 1);
        p.gameFlag = flag;
        p.count = 1;
        strcpy(p.rankKey, kBoard);
        std::vector<SRankEntry> e;
        int r = mgr.SearchUserNearByPoints(p, e);
        if (r == 0 && e.size() == 1)
            *value = e[0].value;
        return r;
    }
    int Rename(const std::string& dev, int32_t flag, const char* name)
    {
        SUserInfo u{};
        u.gameId = 9;
        strncpy(u.devId, dev.c_str(), sizeof(u.devId) - 1);
        u.gameFlag = flag;
        strncpy(u.userName, name, sizeof(u.userName) - 1);
        return mgr.ModifyUserName(u);
    }
    int Place(const std::string& dev, int32_t flag, int32_t score, SRankResult& out)
    {
        SRankParam p{};
        p.gameId = 9;
        strncpy(p.devId, dev.c_str(), sizeof(p.devId) - 1);
        p.gameFlag = flag;
        p.score = score;
        strcpy(p.rankKey, kBoard);
        return mgr.SearchRankOnce(p, out);
    }
};

TEST(SharedStore, AcknowledgedPostsSurviveAServerKilledMidFlood)
{
    std::string dir = zt::makeTempDir("zolt-flood-test");
    std::string db = dir + "/rank.db";
    const int kThreads = 4, kPlayers = 6;
    struct Player {
        std::string dev;
        int32_t flag = 0;
        int32_t acked = -1;  // last value answered as stored
        int32_t tried = -1;  // last value sent
    };
    std::vector<Player> players(kThreads * kPlayers);
    {
        zt::ServerProcess s;
        ASSERT_TRUE(StartServer(s, {"--db", db, "--sync", "full"}, dir + "/log1"));
        Client setup(s.port());
        for (size_t i = 0; i < players.size(); ++i) {
            players[i].dev = "flood-" + std::to_string(i);
            players[i].flag = setup.Create(players[i].dev);
            ASSERT_GT(players[i].flag, 0);
        }
        std::atomic<int> acks{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                Client c(s.port());
                for (int32_t v = 1;; ++v) {
                    Player& p = players[static_cast<size_t>(t * kPlayers + v % kPlayers)];
                    p.tried = v;
                    int code = c.Post(p.dev, p.flag, v);
                    if (code >= 1000)
                        return;  // the server is gone
                    ASSERT_EQ(0, code) << v;
                    p.acked = v;
                    ++acks;
                }
            });
        }
        // Killed while every thread has posts in flight, after a good number were answered.
        for (int64_t end = zt::nowMs() + 20000; acks.load() < 400 && zt::nowMs() < end;)
            zt::sleepMs(5);
        int status = s.stop(SIGKILL);
        for (std::thread& t : threads)
            t.join();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ASSERT_GE(acks.load(), 400);
    }
    zt::ServerProcess s;
    ASSERT_TRUE(StartServer(s, {"--db", db}, dir + "/log2"));
    Client c(s.port());
    for (const Player& p : players) {
        int32_t stored = -1;
        if (p.acked < 0) {
            continue;
        }
        ASSERT_EQ(0, c.Own(p.dev, p.flag, &stored)) << p.dev;
        // Every answered post is there; a post cut off by the kill may be there too.
        EXPECT_GE(stored, p.acked) << p.dev;
        EXPECT_LE(stored, p.tried) << p.dev;
    }
    s.stop(SIGTERM);
    for (const char* log : {"/log1", "/log2"})
        EXPECT_EQ("", zt::sanitizerReport(dir + log));
}

class TwoServersOnOneRedis : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (zt::RedisProcess::binary().empty())
            GTEST_SKIP() << "redis-server is not installed";
        m_dir = zt::makeTempDir("zolt-shared-redis-test");
        ASSERT_TRUE(m_redis.start(m_dir)) << "see " << m_dir << "/redis.log";
    }
    void StartBoth(const std::vector<std::string>& extra = {})
    {
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(StartServer(m_servers[i], {"--store", m_redis.url(), "--threads", "1"},
                                    m_dir + "/server" + std::to_string(i) + ".log", extra));
    }
    // A sanitizer build of the server reports into its log; any report fails the test.
    void TearDown() override
    {
        for (int i = 0; i < 2; ++i) {
            m_servers[i].stop(SIGTERM);
            EXPECT_EQ("", zt::sanitizerReport(m_dir + "/server" + std::to_string(i) + ".log"));
        }
    }
    unsigned short Port(int i) const { return m_servers[i].port(); }

    std::string m_dir;
    zt::RedisProcess m_redis;
    zt::ServerProcess m_servers[2];
};

TEST_F(TwoServersOnOneRedis, APostThroughOneIsRankedByTheOther)
{
    StartBoth();
    Client a(Port(0)), b(Port(1));
    int32_t first = a.Create("first");
    ASSERT_GT(first, 0);
    EXPECT_EQ(first, b.Create("first"));  // the same device gets the same flag from either
    ASSERT_EQ(0, a.Post("first", first, 500));
    EXPECT_EQ(SRV_CODE_NOT_BETTER, b.Post("first", first, 400));
    // A flag made through one is refused to another device through the other.
    EXPECT_EQ(SRV_CODE_FOREIGN_FLAG, b.Post("thief", first, 900));

    // Ties share their rank on both servers, the earlier-reached value listed first.
    int32_t second = b.Create("second");
    ASSERT_EQ(0, b.Post("second", second, 500));
    int32_t third = a.Create("third");
    ASSERT_EQ(0, a.Post("third", third, 300));
    for (Client* c : {&a, &b}) {
        std::vector<SRankEntry> e;
        ASSERT_EQ(0, c->Top("third", third, 1, 10, e));
        ASSERT_EQ(3u, e.size());
        EXPECT_EQ(1, e[0].rank);
        EXPECT_EQ(1, e[1].rank);
        EXPECT_EQ(3, e[2].rank);
        EXPECT_EQ('0', e[0].own);
        EXPECT_EQ('1', e[2].own);
        SRankResult r{-1, -1, -1};
        ASSERT_EQ(0, c->Place("first", first, 500, r));
        EXPECT_EQ(0, r.better);
        EXPECT_EQ(2, r.equal);
        EXPECT_EQ(1, r.worse);
    }
    std::vector<SRankEntry> e;
    ASSERT_EQ(0, b.Top("first", first, 1, 1, e));
    EXPECT_EQ('1', e[0].own);  // "first" reached 500 before "second"
}

TEST_F(TwoServersOnOneRedis, ADeviceRacingThroughBothGetsOneFlag)
{
    StartBoth();
    const int kDevices = 12, kThreads = 6;
    std::mutex lock;
    std::map<int, std::vector<int32_t>> flags;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Client c(Port(t % 2));
            for (int d = 0; d < kDevices; ++d) {
                int32_t f = c.Create("racer-" + std::to_string(d));
                std::lock_guard<std::mutex> g(lock);
                flags[d].push_back(f);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const auto& d : flags) {
        ASSERT_EQ(static_cast<size_t>(kThreads), d.second.size());
        EXPECT_GT(d.second[0], 0);
        for (int32_t f : d.second)
            EXPECT_EQ(d.second[0], f) << "device " << d.first;
    }
}

TEST_F(TwoServersOnOneRedis, ARedisAwayIsAStoreFailureUntilItIsBack)
{
    StartBoth();
    Client a(Port(0)), b(Port(1));
    int32_t p = a.Create("patient");
    ASSERT_EQ(0, a.Post("patient", p, 10));
    unsigned short port = m_redis.port();
    m_redis.stop();
    // Answered with the store's code, not left hanging; nothing is stored by halves.
    EXPECT_EQ(SRV_CODE_STORE_FAILED, a.Post("patient", p, 20));
    std::vector<SRankEntry> e;
    EXPECT_EQ(SRV_CODE_STORE_FAILED, b.Top("patient", p, 1, 5, e));
    ASSERT_TRUE(m_redis.start(m_dir, port));  // its append-only file brings the data back
    // Each server tries Redis again after a short pause.
    int32_t value = -1;
    for (int64_t end = zt::nowMs() + 10000; zt::nowMs() < end && b.Own("patient", p, &value) != 0;)
        zt::sleepMs(100);
    EXPECT_EQ(10, value);
    int code = -1;
    for (int64_t end = zt::nowMs() + 10000; zt::nowMs() < end && (code = a.Post("patient", p, 30)) == SRV_CODE_STORE_FAILED;)
        zt::sleepMs(100);
    EXPECT_EQ(0, code);
    ASSERT_EQ(0, b.Own("patient", p, &value));
    EXPECT_EQ(30, value);
}

TEST_F(TwoServersOnOneRedis, PostLimitsCountAcrossBothServers)
{
    StartBoth({"--rate-posts", "4"});
    Client a(Port(0)), b(Port(1));
    int32_t fast = a.Create("fast"), calm = a.Create("calm");
    std::vector<int> codes;
    for (int i = 0; i < 6; ++i)
        codes.push_back((i % 2 ? b : a).Post("fast", fast, 100 + i));
    // Four posts a minute in all, wherever they arrive; another device is not held back.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, SRV_CODE_RATE_LIMITED, SRV_CODE_RATE_LIMITED}), codes);
    EXPECT_EQ(0, b.Post("calm", calm, 50));
}

TEST_F(TwoServersOnOneRedis, AnSqliteLeaderboardMovesIntoRedisUnchanged)
{
    std::string db = m_dir + "/rank.db";
    std::vector<std::pair<std::string, int32_t>> players;
    std::vector<SRankEntry> before;
    {
        zt::ServerProcess s;
        ASSERT_TRUE(StartServer(s, {"--db", db}, m_dir + "/sqlite.log"));
        Client c(s.port());
        const int values[] = {70, 90, 70, 10, 90};
        for (int i = 0; i < 5; ++i) {
            std::string dev = "mover-" + std::to_string(i);
            players.emplace_back(dev, c.Create(dev));
            ASSERT_EQ(0, c.Post(dev, players.back().second, values[i]));
        }
        ASSERT_EQ(0, c.Rename("mover-2", players[2].second, "Ann"));
        ASSERT_EQ(0, c.Top("mover-0", players[0].second, 1, 10, before));
        s.stop(SIGTERM);
    }
    std::vector<std::string> copy = {ZOLT_SERVER_BIN, "--db", db, "--migrate-to", m_redis.url()};
    EXPECT_EQ(0, zt::runToFiles(copy, m_dir + "/copy.out", m_dir + "/copy.err").code) << zt::readFile(m_dir + "/copy.err");
    // A second copy would mix two leaderboards: refused.
    EXPECT_EQ(1, zt::runToFiles(copy, m_dir + "/copy.out", m_dir + "/copy2.err").code);
    EXPECT_NE(std::string::npos, zt::readFile(m_dir + "/copy2.err").find("already holds a leaderboard"));

    StartBoth();
    Client r(Port(1));
    std::vector<SRankEntry> after;
    ASSERT_EQ(0, r.Top("mover-0", players[0].second, 1, 10, after));
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].rank, after[i].rank) << i;
        EXPECT_EQ(before[i].value, after[i].value) << i;
        EXPECT_STREQ(before[i].userName, after[i].userName) << i;
        EXPECT_EQ(before[i].own, after[i].own) << i;
    }
    // The copied players keep their flags and devices, and new values rank after the old ties.
    EXPECT_EQ(players[3].second, r.Create("mover-3"));
    ASSERT_EQ(0, r.Post("mover-3", players[3].second, 90));
    after.clear();
    ASSERT_EQ(0, r.Top("mover-3", players[3].second, 1, 3, after));
    ASSERT_EQ(3u, after.size());
    EXPECT_EQ(1, after[2].rank);
    EXPECT_EQ('1', after[2].own);
}

}  // namespace
