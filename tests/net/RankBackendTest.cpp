// The ranking backends side by side: the same cases against the local index over an SQLite
// file and against a real redis-server of the test's own (skipped only when redis-server is
// not installed).
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "LocalRankBackend.h"
#include "RankProto.h"
#include "RedisProcess.h"
#include "RedisRankBackend.h"
#include "SqliteRankStore.h"
#include "TestFiles.h"

namespace {

// One backend of the kind under test over a store that outlives it, so that a test can
// open a second backend on the same data (a restart, or another server).
class Stores {
public:
    explicit Stores(const std::string& kind) : m_kind(kind) {}
    ~Stores() { m_redis.stop(); }

    bool Start(std::string* why)
    {
        m_dir = zt::makeTempDir("zolt-backend-test");
        if (m_kind == "sqlite")
            return true;
        if (zt::RedisProcess::binary().empty()) {
            *why = "redis-server is not installed";
            return false;
        }
        if (!m_redis.start(m_dir)) {
            *why = "redis-server did not start (see " + m_dir + "/redis.log)";
            return false;
        }
        return true;
    }

    // A fresh backend on the kind's store; the previous one of this object is closed first.
    IRankBackend* Open()
    {
        m_backend.reset();
        std::string err;
        if (m_kind == "sqlite") {
            m_store.reset(new CSqliteRankStore());
            if (!m_store->Open(m_dir + "/rank.db", true, &err))
                return nullptr;
            m_backend.reset(new CLocalRankBackend(m_store.get()));
        } else {
            SRedisAddress a;
            if (!SRV_ParseRedisUrl(m_redis.url(), &a, &err))
                return nullptr;
            m_backend.reset(new CRedisRankBackend(a));
        }
        return m_backend->Load(&err) ? m_backend.get() : nullptr;
    }
    // A plain command to the test's Redis (false for the SQLite kind).
    bool RedisCommand(const std::vector<std::string>& argv)
    {
        CRedisRankBackend* r = dynamic_cast<CRedisRankBackend*>(m_backend.get());
        if (!r)
            return false;
        redisReply* reply = r->Link().Command(argv);
        if (reply)
            freeReplyObject(reply);
        return reply != nullptr;
    }

private:
    std::string m_kind;
    std::string m_dir;
    zt::RedisProcess m_redis;
    std::unique_ptr<CSqliteRankStore> m_store;
    std::unique_ptr<IRankBackend> m_backend;
};

class RankBackendTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        m_stores.reset(new Stores(GetParam()));
        std::string why;
        if (!m_stores->Start(&why)) {
            if (why == "redis-server is not installed")
                GTEST_SKIP() << why;
            FAIL() << why;
        }
        b = m_stores->Open();
        ASSERT_NE(nullptr, b);
    }

    int32_t Create(const std::string& dev, int32_t game = 9)
    {
        std::promise<int32_t> p;
        b->CreateUser(game, dev, [&p](int code, int32_t flag) { p.set_value(code == SRV_CODE_OK ? flag : -code); });
        return p.get_future().get();
    }
    int Rename(int32_t flag, const std::string& name)
    {
        std::promise<int> p;
        b->Rename(flag, name, [&p](int code) { p.set_value(code); });
        return p.get_future().get();
    }
    std::vector<int> Post(int32_t flag, const std::vector<SPostItem>& items, int32_t game = 9)
    {
        std::promise<std::vector<unsigned char>> p;
        b->Post(game, flag, items, [&p](std::vector<unsigned char> codes) { p.set_value(codes); });
        std::vector<unsigned char> c = p.get_future().get();
        return std::vector<int>(c.begin(), c.end());
    }
    int Post1(int32_t flag, const char* key, int32_t value, char order = '1')
    {
        std::vector<int> c = Post(flag, {SPostItem{key, order, value}});
        return c.size() == 1 ? c[0] : -1;
    }
    // "value/rank" of each row, and the flags in list order.
    std::vector<std::string> Shown(const std::vector<SRankRow>& rows, std::vector<int32_t>* flags = nullptr)
    {
        std::vector<std::string> out;
        for (const SRankRow& r : rows) {
            out.push_back(std::to_string(r.value) + "/" + std::to_string(r.rank));
            if (flags)
                flags->push_back(r.flag);
        }
        return out;
    }

    std::unique_ptr<Stores> m_stores;
    IRankBackend* b = nullptr;
};

typedef std::vector<std::string> Texts;

TEST_P(RankBackendTest, PlayersAreBoundToTheirDevice)
{
    int32_t a = Create("dev-a");
    ASSERT_GT(a, 0);
    EXPECT_EQ(a, Create("dev-a"));
    int32_t other = Create("dev-b");
    int32_t otherGame = Create("dev-a", 10);
    EXPECT_GT(other, 0);
    EXPECT_GT(otherGame, 0);
    EXPECT_NE(a, other);
    EXPECT_NE(a, otherGame);
    struct Case {
        int32_t game;
        const char* dev;
        int32_t flag;
        int want;
    } cases[] = {
        {9, "dev-a", a, SRV_CODE_OK},
        {9, "dev-b", a, SRV_CODE_FOREIGN_FLAG},   // the flag of another device
        {10, "dev-a", a, SRV_CODE_FOREIGN_FLAG},  // the flag of another game
        {9, "dev-a", a ^ 1, SRV_CODE_FOREIGN_FLAG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, b->CheckOwner(c.game, c.dev, c.flag)) << c.dev << " " << c.flag;
    EXPECT_EQ(3, b->TotalPlayers());
    EXPECT_EQ(2, b->PlayerCount(9));
    EXPECT_EQ(1, b->PlayerCount(10));
}

TEST_P(RankBackendTest, BestValuesAreReplacedOnlyWhenBetter)
{
    int32_t p = Create("best");
    EXPECT_EQ(0, Post1(p, "up", 100));
    EXPECT_EQ(SRV_CODE_NOT_BETTER, Post1(p, "up", 50));
    EXPECT_EQ(SRV_CODE_NOT_BETTER, Post1(p, "up", 100));
    EXPECT_EQ(SRV_CODE_ORDER_MISMATCH, Post1(p, "up", 500, '0'));
    EXPECT_EQ(0, Post1(p, "down", 30, '0'));
    EXPECT_EQ(SRV_CODE_NOT_BETTER, Post1(p, "down", 40, '0'));
    // In one post, a later item on the same board is measured against the earlier one.
    EXPECT_EQ((std::vector<int>{0, SRV_CODE_NOT_BETTER, 0, 0}),
              Post(p, {SPostItem{"up", '1', 150}, SPostItem{"up", '1', 120}, SPostItem{"down", '0', 20},
                       SPostItem{"new", '0', 7}}));
    std::vector<SRankRow> rows;
    ASSERT_TRUE(b->Top(9, "up", 0, 10, &rows));
    EXPECT_EQ((Texts{"150/1"}), Shown(rows));
    rows.clear();
    ASSERT_TRUE(b->Top(9, "down", 0, 10, &rows));
    EXPECT_EQ((Texts{"20/1"}), Shown(rows));
    EXPECT_EQ(3, b->BoardCount(9));
    EXPECT_EQ(3, b->TotalScores());
    // The extremes of the value range keep their order.
    int32_t lo = Create("lo"), hi = Create("hi");
    EXPECT_EQ(0, Post1(lo, "wide", -2147483647 - 1));
    EXPECT_EQ(0, Post1(hi, "wide", 2147483647));
    rows.clear();
    ASSERT_TRUE(b->Top(9, "wide", 0, 10, &rows));
    EXPECT_EQ((Texts{"2147483647/1", "-2147483648/2"}), Shown(rows));
}

TEST_P(RankBackendTest, CompetitionRanksTiesWindowsAndCounts)
{
    const int values[] = {90, 80, 80, 70, 60, 60, 60, 50, 40, 30};
    std::vector<int32_t> players;
    for (int i = 0; i < 10; ++i) {
        players.push_back(Create("ranker-" + std::to_string(i)));
        ASSERT_EQ(0, Post1(players.back(), "r", values[i]));
    }
    // A latecomer reaching 80 is listed after the two who reached it first, whatever the flags.
    int32_t late = Create("late");
    ASSERT_EQ(0, Post1(late, "r", 10));
    ASSERT_EQ(0, Post1(late, "r", 80));
    std::vector<SRankRow> rows;
    std::vector<int32_t> flags;
    ASSERT_TRUE(b->Top(9, "r", 0, 7, &rows));
    EXPECT_EQ((Texts{"90/1", "80/2", "80/2", "80/2", "70/5", "60/6", "60/6"}), Shown(rows, &flags));
    EXPECT_EQ((std::vector<int32_t>{players[0], players[1], players[2], late, players[3], players[4], players[5]}), flags);
    rows.clear();
    ASSERT_TRUE(b->Top(9, "r", 9, 30, &rows));  // past the end: what there is
    EXPECT_EQ((Texts{"40/10", "30/11"}), Shown(rows));

    // Windows of 5: centred, clamped at both ends.
    struct W {
        int player;
        Texts want;
    } windows[] = {
        {0, {"90/1", "80/2", "80/2", "80/2", "70/5"}},
        {5, {"70/5", "60/6", "60/6", "60/6", "50/9"}},
        {9, {"60/6", "60/6", "50/9", "40/10", "30/11"}},
    };
    for (const W& w : windows) {
        rows.clear();
        ASSERT_EQ(SRV_CODE_OK, b->Near(9, "r", players[w.player], 5, &rows)) << w.player;
        EXPECT_EQ(w.want, Shown(rows)) << w.player;
    }
    rows.clear();
    EXPECT_EQ(SRV_CODE_OK, b->Near(9, "r", players[0], 99, &rows));
    EXPECT_EQ(11u, rows.size());
    EXPECT_EQ(SRV_CODE_NOT_RANKED, b->Near(9, "r", Create("newcomer"), 5, &rows));
    EXPECT_EQ(SRV_CODE_NOT_RANKED, b->Near(9, "nobody", players[0], 5, &rows));

    struct P {
        int32_t score;
        int64_t better, equal, worse;
    } places[] = {{80, 1, 3, 7}, {100, 0, 0, 11}, {10, 11, 0, 0}, {60, 5, 3, 3}, {65, 5, 0, 6}};
    for (const P& p : places) {
        SRankCounts c{-1, -1, -1};
        ASSERT_TRUE(b->Counts(9, "r", p.score, &c)) << p.score;
        EXPECT_EQ(p.better, c.better) << p.score;
        EXPECT_EQ(p.equal, c.equal) << p.score;
        EXPECT_EQ(p.worse, c.worse) << p.score;
    }
    SRankCounts none{-1, -1, -1};
    ASSERT_TRUE(b->Counts(9, "nobody", 5, &none));
    EXPECT_EQ(0, none.better + none.equal + none.worse);
}

TEST_P(RankBackendTest, NamesAndValuesSurviveAReopen)
{
    int32_t a = Create("keeper"), c = Create("other");
    ASSERT_EQ(0, Post1(a, "k", 300));
    ASSERT_EQ(0, Post1(c, "k", 300));
    ASSERT_EQ(SRV_CODE_OK, Rename(a, "Keeper"));
    ASSERT_EQ(SRV_CODE_OK, Rename(a, "Kee"));  // shorter: the old room is reused
    b = m_stores->Open();
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(a, Create("keeper"));
    std::vector<SRankRow> rows;
    std::vector<int32_t> flags;
    ASSERT_TRUE(b->Top(9, "k", 0, 5, &rows));
    EXPECT_EQ((Texts{"300/1", "300/1"}), Shown(rows, &flags));
    EXPECT_EQ((std::vector<int32_t>{a, c}), flags);  // the tie's order survives too
    EXPECT_EQ("Kee", rows[0].name);
    EXPECT_EQ("", rows[1].name);
    // Posts after the reopen still come after the ones before it in a tie.
    int32_t d = Create("after");
    ASSERT_EQ(0, Post1(d, "k", 300));
    rows.clear();
    ASSERT_TRUE(b->Top(9, "k", 0, 5, &rows));
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(d, rows[2].flag);
}

// Cases of the Redis store alone.
class RedisBackendTest : public RankBackendTest {
};

TEST_P(RedisBackendTest, ARedisThatForgotItsScriptsLoadsThemAgain)
{
    int32_t p = Create("forgotten");
    ASSERT_EQ(0, Post1(p, "f", 10));
    // As after a restart or a failover to a replica that never saw them.
    ASSERT_TRUE(m_stores->RedisCommand({"SCRIPT", "FLUSH"}));
    EXPECT_EQ(0, Post1(p, "f", 20));  // a write, through the writer's pipeline
    ASSERT_TRUE(m_stores->RedisCommand({"SCRIPT", "FLUSH"}));
    std::vector<SRankRow> rows;
    ASSERT_TRUE(b->Top(9, "f", 0, 5, &rows));  // a query
    EXPECT_EQ((Texts{"20/1"}), Shown(rows));
}

INSTANTIATE_TEST_SUITE_P(Stores, RankBackendTest, ::testing::Values("sqlite", "redis"),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });
INSTANTIATE_TEST_SUITE_P(Stores, RedisBackendTest, ::testing::Values("redis"),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
