// The best-value cache "NetBestValue.db": what a game over sends, and what is recorded once the
// server has answered.
#include <sqlite3.h>
#include <string.h>
#include <unistd.h>

#include <fstream>

#include "NetOper/CGameBaseInfo.h"
#include "NetOper/CNetBestValueDB.h"
#include "NetOper/CNetOper.h"
#include "RankTestSupport.h"
#include "TestFiles.h"

namespace {

class BestValueCacheTest : public RankWorld {
protected:
    void SetUp() override {
        RankWorld::SetUp();
        StartServer();
        RestartService(m_port);
        ASSERT_TRUE(WaitIdle());
        ASSERT_NE(CGameBaseInfo::GetGameFlag(), 0);
    }
    void StartServer() { ASSERT_TRUE(m_server.Start(m_port, m_dir + "/server.db", m_dir + "/server.log")); }
    // One game over's post; returns the number of best-value exchanges it made.
    int GameOver(int mode, int value, char order = '1', const char* board = "rank") {
        _best_value b;
        memset(&b, 0, sizeof b);
        b.mode = mode;
        b.value = value;
        snprintf(b.board, sizeof b.board, "%s", board);
        b.order = order;
        int before = m_server.Running() ? m_server.RequestCount(3) : 0;
        EXPECT_EQ(CGameBaseInfo::SendCmdForSetBestValue(&b, 1), 0);
        EXPECT_TRUE(WaitIdle());
        return m_server.Running() ? m_server.RequestCount(3) - before : 0;
    }
    void Exec(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(CachePath().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }
    // Held for the test: no other test's server or peer can take it while this one's is down.
    zt::HeldPort m_held{zt::HeldPort::ForServer};
    unsigned short m_port = m_held.port();
    CRankServer m_server;
};

std::string TableSql(const std::string& path) {
    sqlite3* db = nullptr;
    std::string sql;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "select sql from sqlite_master where type='table' and name='NetBestValue'", -1,
                               &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            sql = (const char*)sqlite3_column_text(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return sql;
}

TEST_F(BestValueCacheTest, SendsAndRecordsOnlyImprovements) {
    ASSERT_EQ(CacheRows(CachePath()), std::vector<std::string>{"<no file>"});
    struct Step {
        int value;
        int exchanges;
        const char* row;
        int onServer;
    };
    const Step steps[] = {
        {500, 1, "1_0_rank|1|500", 500},  // fresh install: file, table and row after the answer
        {300, 0, "1_0_rank|1|500", 500},  // lower: nothing sent, no exchange at all
        {500, 0, "1_0_rank|1|500", 500},  // equal: not an improvement
        {800, 1, "1_0_rank|1|800", 800},  // better: sent and updated
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(GameOver(1, s.value), s.exchanges);
        EXPECT_EQ(CacheRows(CachePath()), std::vector<std::string>{s.row});
        EXPECT_EQ(CServerView(m_port).BestOf("----", 1), s.onServer);
    }
    std::string create = CNetBestValueDB::kCreateSql;
    create.pop_back();  // the store keeps the statement without its semicolon
    EXPECT_EQ(TableSql(CachePath()), create);
}

TEST_F(BestValueCacheTest, ServerDownWritesNothingAndTheNextGameOverSendsAgain) {
    m_server.Stop();
    GameOver(1, 400);
    EXPECT_EQ(CacheRows(CachePath()), std::vector<std::string>{});  // file and table, no row

    StartServer();
    EXPECT_EQ(GameOver(1, 400), 1);
    EXPECT_EQ(CacheRows(CachePath()), std::vector<std::string>{"1_0_rank|1|400"});
    EXPECT_EQ(CServerView(m_port).BestOf("----", 1), 400);
}

TEST_F(BestValueCacheTest, RowWithSmallerIsBetterIsReplacedOnlyBySmallerValues) {
    Exec(CNetBestValueDB::kCreateSql);
    Exec("insert into NetBestValue (HurdleKey,Prop, BestValue) values ('2_0_rank', 0, 100)");
    EXPECT_EQ(GameOver(2, 150, '0'), 0);
    EXPECT_EQ(CacheRows(CachePath()), std::vector<std::string>{"2_0_rank|0|100"});
    EXPECT_EQ(GameOver(2, 80, '0'), 1);
    EXPECT_EQ(CacheRows(CachePath()), std::vector<std::string>{"2_0_rank|0|80"});
    // The stored order character decides, whatever the new record says.
    EXPECT_EQ(GameOver(2, 90, '1'), 0);
    // Any other stored character is never replaced.
    Exec("insert into NetBestValue (HurdleKey,Prop, BestValue) values ('6_0_rank', 'x', 5)");
    EXPECT_EQ(GameOver(6, 50), 0);
    EXPECT_EQ(CacheRows(CachePath()), (std::vector<std::string>{"2_0_rank|0|80", "6_0_rank|x|5"}));
}

TEST_F(BestValueCacheTest, EachBoardHasItsOwnRowAndNamesAreStoredAsGiven) {
    // An existing empty file gets its table on first use.
    { std::ofstream touch(CachePath()); }
    EXPECT_EQ(GameOver(1, 64), 1);
    EXPECT_EQ(GameOver(3, 128), 1);
    // A quote in a board name is data, not statement text: one new row, the others untouched.
    EXPECT_EQ(GameOver(5, 7, '1', "r' OR '1'='1"), 1);
    EXPECT_EQ(GameOver(1, 32), 0);
    EXPECT_EQ(CacheRows(CachePath()),
              (std::vector<std::string>{"1_0_rank|1|64", "3_0_rank|1|128", "5_0_r' OR '1'='1|1|7"}));
}

}  // namespace
