// The ranking service against the real zolt-server: identity, deferral behind a user creation,
// placings, renames and lists.
#include <string.h>

#include "NetOper/CGameBaseInfo.h"
#include "NetOper/CNetOper.h"
#include "RankTestSupport.h"
#include "TestFiles.h"
#include "platform/Settings.h"

namespace {

_best_value Best(int mode, int value, char order = '1') {
    _best_value b;
    memset(&b, 0, sizeof b);
    b.mode = mode;
    b.sub = 0;
    b.value = value;
    strcpy(b.board, "rank");
    b.order = order;
    return b;
}

class RankServiceTest : public RankWorld {
protected:
    void StartServer() {
        ASSERT_TRUE(m_server.Start(m_port, m_dir + "/server.db", m_dir + "/server.log"));
    }
    // Launch with a server, then wait for the first worker turn.
    void LaunchOnline() {
        StartServer();
        RestartService(m_port);
        ASSERT_TRUE(WaitIdle());
        ASSERT_NE(CGameBaseInfo::GetGameFlag(), 0);
    }
    // Held for the test: no other test's server or peer can take it while this one's is down.
    zt::HeldPort m_held{zt::HeldPort::ForServer};
    unsigned short m_port = m_held.port();
    CRankServer m_server;
};

TEST_F(RankServiceTest, FirstLaunchWithoutServerWritesNothingAndDefersBehindANewCreation) {
    ze::Settings* st = ze::Settings::getInstance();
    RestartService(m_port);  // nothing listens there yet
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CGameBaseInfo::GetGameFlag(), 0);
    EXPECT_FALSE(st->hasKey("GameFlag"));
    EXPECT_EQ(CGameBaseInfo::GetGameUserName(), "----");

    // Without a flag a placing is refused at once; a best value waits behind a new creation,
    // which fails too and drops it: nothing is written anywhere.
    EXPECT_EQ(CGameBaseInfo::SendCmdForGetScoreRank(1, 0, 100, '1', "rank"), -1);
    EXPECT_EQ(CNetOper::GetInstance()->PendingCount(), 0);
    _best_value b = Best(1, 640);
    EXPECT_EQ(CGameBaseInfo::SendCmdForSetBestValue(&b, 1), -1);
    EXPECT_EQ(CNetOper::GetInstance()->PendingCount(), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(st->hasKey("GameFlag"));
    EXPECT_EQ(CacheRows(CachePath()), std::vector<std::string>{"<no file>"});

    // Once the server is there, the next game over's creation succeeds and carries the value.
    StartServer();
    b.value = 720;
    EXPECT_EQ(CGameBaseInfo::SendCmdForSetBestValue(&b, 1), -1);
    ASSERT_TRUE(WaitIdle());
    int flag = CGameBaseInfo::GetGameFlag();
    EXPECT_NE(flag, 0);
    EXPECT_EQ(st->getIntegerForKey("GameFlag", 0), flag);
    EXPECT_EQ(CacheRows(CachePath()), std::vector<std::string>{"1_0_rank|1|720"});
    EXPECT_EQ(m_server.RequestCount(), 2);  // one creation, one post
    EXPECT_EQ(CServerView(m_port).BestOf("----", 1), 720);
}

TEST_F(RankServiceTest, FirstLaunchWithServerStoresTheFlagAndStillRunsAnEarlyRequest) {
    StartServer();
    RestartService(m_port);
    // Made before the worker's first turn: deferred behind its own creation, still carried out.
    _best_value b = Best(3, 1024);
    EXPECT_EQ(CGameBaseInfo::SendCmdForSetBestValue(&b, 1), -1);
    ASSERT_TRUE(WaitIdle());
    int flag = CGameBaseInfo::GetGameFlag();
    ASSERT_NE(flag, 0);
    EXPECT_EQ(ze::Settings::getInstance()->getIntegerForKey("GameFlag", 0), flag);
    EXPECT_EQ(CacheRows(CachePath()), std::vector<std::string>{"3_0_rank|1|1024"});
    EXPECT_EQ(CServerView(m_port).BestOf("----", 3), 1024);

    // With a flag a request is queued directly, and the next launch reads the stored flag.
    EXPECT_EQ(CGameBaseInfo::SendCmdForGetTotalRank(3, 0, 7, "rank"), 0);
    ASSERT_TRUE(WaitIdle());
    int before = m_server.RequestCount();
    RestartService(m_port);
    EXPECT_EQ(CGameBaseInfo::GetGameFlag(), flag);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(m_server.RequestCount(), before);  // no second creation
}

TEST_F(RankServiceTest, TwoPlacementsLeaveOnlyTheSecondAnswer) {
    LaunchOnline();
    CServerView view(m_port);
    for (int i = 0; i < 3; ++i) {
        std::string dev = "other-" + std::to_string(i);
        ASSERT_EQ(view.Post(dev, view.NewPlayer(dev), 1, 100 * (i + 1)), 0);  // 100, 200, 300
    }
    EXPECT_EQ(CGameBaseInfo::SendCmdForGetScoreRank(1, 0, 50, '1', "rank"), 0);
    EXPECT_EQ(CGameBaseInfo::SendCmdForGetScoreRank(1, 0, 250, '1', "rank"), 0);
    ASSERT_TRUE(WaitIdle());
    CNetOper* op = CNetOper::GetInstance();
    std::lock_guard<std::mutex> lock(op->m_resultsLock);
    ASSERT_EQ(op->m_scoreRankList.size(), 1u);
    EXPECT_EQ(op->m_scoreRankList.front().better, 1);
    EXPECT_EQ(op->m_scoreRankList.front().worse, 2);
    EXPECT_EQ(op->m_scoreRankList.front().equal, 0);
}

TEST_F(RankServiceTest, RenameChangesTheStoredNameOnlyWhenTheServerAccepts) {
    LaunchOnline();
    ze::Settings* st = ze::Settings::getInstance();
    // Invalid UTF-8 is refused by the server: nothing changes.
    EXPECT_EQ(CGameBaseInfo::SendCmdForModifyName("\xff\xfe bad"), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(st->hasKey("GameUserName"));
    EXPECT_EQ(CGameBaseInfo::GetMemoryUserName(), "----");
    EXPECT_EQ(CGameBaseInfo::GetGameUserName(), "----");

    EXPECT_EQ(CGameBaseInfo::SendCmdForModifyName("Ada"), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(st->getStringForKey("GameUserName", ""), "Ada");
    EXPECT_EQ(CGameBaseInfo::GetMemoryUserName(), "Ada");
}

TEST_F(RankServiceTest, ListsAroundThePlayerAndAtTheTop) {
    LaunchOnline();
    CServerView view(m_port);
    // An empty board answers an empty top list: nothing is appended.
    EXPECT_EQ(CGameBaseInfo::SendCmdForGetTotalRank(4, 0, 7, "rank"), 0);
    EXPECT_EQ(CGameBaseInfo::SendCmdForGetMyRank(4, 0, 7, "rank"), 0);
    ASSERT_TRUE(WaitIdle());
    CNetOper* op = CNetOper::GetInstance();
    {
        std::lock_guard<std::mutex> lock(op->m_resultsLock);
        EXPECT_TRUE(op->m_totalRankList.empty());
        EXPECT_TRUE(op->m_myRankList.empty());  // not ranked on that board
    }

    for (int i = 0; i < 10; ++i) {
        std::string dev = "pl-" + std::to_string(i);
        ASSERT_EQ(view.Post(dev, view.NewPlayer(dev), 4, 1000 - 50 * i), 0);  // 1000 .. 550
    }
    _best_value b = Best(4, 725);  // between 750 (rank 6) and 700 (rank 7)
    EXPECT_EQ(CGameBaseInfo::SendCmdForSetBestValue(&b, 1), 0);
    EXPECT_EQ(CGameBaseInfo::SendCmdForGetMyRank(4, 0, 7, "rank"), 0);
    EXPECT_EQ(CGameBaseInfo::SendCmdForGetTotalRank(4, 0, 7, "rank"), 0);
    ASSERT_TRUE(WaitIdle());
    std::lock_guard<std::mutex> lock(op->m_resultsLock);
    ASSERT_EQ(op->m_myRankList.size(), 7u);
    int rank = 4, own = 0;
    for (const _cmd_res_rank& r : op->m_myRankList) {
        EXPECT_EQ(r.kind, 5);
        EXPECT_EQ(r.rank, rank++);
        if (r.own == '1') {
            ++own;
            EXPECT_EQ(r.rank, 7);
            EXPECT_EQ(r.value, 725);
            EXPECT_STREQ(r.userName, "----");
        }
    }
    EXPECT_EQ(own, 1);
    ASSERT_EQ(op->m_totalRankList.size(), 7u);
    EXPECT_EQ(op->m_totalRankList.front().kind, 6);
    EXPECT_EQ(op->m_totalRankList.front().rank, 1);
    EXPECT_EQ(op->m_totalRankList.front().value, 1000);
    EXPECT_EQ(op->m_totalRankList.back().rank, 7);
}

}  // namespace
