// The leaderboard end to end: a player plays a 4x4 game to its end with `zolt --headless`, sees the
// share of players beaten, opens the leaderboard from a board, renames and finds the new name on
// the next visit; then the same without a server. The game always calls port 6600, so each run
// puts its own zolt-server on a loopback address of its own (127.0.0.N). Screenshots go to
// $ZOLT_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <string.h>
#include <time.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CmdManager.h"
#include "RankRequests.h"
#include "ServerProcess.h"
#include "TestFiles.h"
#include "ZoltProcess.h"

namespace {

using zt::ZoltProcess;

std::string MakeTempDir() {
    std::string d = zt::makeTempDir("zolt-e2e-rank");
    return d.empty() ? "/tmp" : d;
}

std::string ShotPath(const std::string& tmp, const std::string& name) {
    const char* dir = getenv("ZOLT_SCREENSHOT_DIR");
    return (dir && *dir ? std::string(dir) : tmp) + "/" + name;
}

// zolt-server on 127.0.0.N:6600.
class Server {
public:
    bool start(const std::string& db, const std::string& log) {
        std::mt19937 rng(static_cast<unsigned>(getpid()) * 2654435761u + static_cast<unsigned>(time(nullptr)));
        for (int attempt = 0; attempt < 12; ++attempt) {
            std::string addr = "127.0.0." + std::to_string(2 + rng() % 250);
            // A taken address, or a server that failed, and the next one is tried.
            if (m_server.start(ZOLT_SERVER_BIN, {"--bind", addr, "--port", "6600", "--apps-port", "0", "--db", db}, log,
                               false, 10000)) {
                m_addr = addr;
                return true;
            }
        }
        return false;
    }
    void stop() { m_server.stop(SIGKILL); }
    const std::string& addr() const { return m_addr; }

private:
    zt::ServerProcess m_server;
    std::string m_addr;
};

// Other players on the 4x4 board (ranking mode 1), and a viewer that asks for placings.
class Players {
public:
    explicit Players(const std::string& addr) { m_mgr.init(addr.c_str(), 6600); }
    int32_t add(const std::string& dev, const std::string& name, int value) {
        int32_t flag = zt::createPlayer(m_mgr, dev);
        if (!name.empty()) zt::renamePlayer(m_mgr, dev, flag, name);
        if (value > 0) zt::postValue(m_mgr, dev, flag, 1, value);
        return flag;
    }
    // Share of players the score beats, as the game-over screen computes it; -1 on failure.
    int beatPercent(int score) {
        if (!m_viewer) m_viewer = add("e2e-viewer", "", 0);
        SRankParam p;
        memset(&p, 0, sizeof p);
        p.gameId = 9;
        snprintf(p.devId, sizeof p.devId, "e2e-viewer");
        p.gameFlag = m_viewer;
        p.score = score;
        snprintf(p.rankKey, sizeof p.rankKey, "9_1_0_rank");
        SRankResult r{0, 0, 0};
        if (m_mgr.SearchRankOnce(p, r) != 0) return -1;
        double sum = double(r.better) + r.worse + r.equal;
        return sum == 0 ? 0 : int(r.worse / sum * 100);
    }

private:
    CCmdManager m_mgr;
    int32_t m_viewer = 0;
};

// A running `zolt --headless` against a ranking server, one command at a time through pipes.
bool StartZolt(ZoltProcess& z, const std::string& dataDir, const std::string& lang, const std::string& server) {
    return z.start(ZOLT_BIN, zt::headlessArgs(dataDir, lang, 11, ZOLT_RES_DIR, {"--ranking-server", server}),
                   dataDir + ".log");
}

struct Row {
    std::string name;  // "rank_item" or "rank_myItem"
    float y;           // above the bottom of the list panel
    std::string player;
};

const rapidjson::Value* FindNode(const rapidjson::Value& node, const char* name) {
    if (node.HasMember("name") && node["name"].IsString() && strcmp(node["name"].GetString(), name) == 0)
        return &node;
    if (node.HasMember("children"))
        for (const rapidjson::Value& c : node["children"].GetArray())
            if (const rapidjson::Value* f = FindNode(c, name)) return f;
    return nullptr;
}

std::vector<Row> ListRows(ZoltProcess& z) {
    std::vector<Row> rows;
    rapidjson::Document t = z.ask("tree");
    if (!t.IsObject()) return rows;
    const rapidjson::Value* list = FindNode(t, "ListPanel");
    if (!list) return rows;
    float bottom = list->operator[]("y").GetFloat() - list->operator[]("h").GetFloat() / 2;
    for (const rapidjson::Value& c : (*list)["children"].GetArray()) {
        std::string n = c["name"].GetString();
        if (n != "rank_item" && n != "rank_myItem") continue;
        Row r{n, c["y"].GetFloat() - bottom, ""};
        if (const rapidjson::Value* label = FindNode(c, "rank_name"))
            if ((*label)["text"].IsString()) r.player = (*label)["text"].GetString();
        rows.push_back(r);
    }
    return rows;
}

// From the start menu into a 4x4 board, through the guide on a first visit.
void OpenClassic44(ZoltProcess& z) {
    z.send("wait 0.5");
    ASSERT_TRUE(z.tap("btn_mclassic"));
    ASSERT_TRUE(z.tap("btn_m44"));
    z.send("wait 1.5");
    zt::tapThroughGuide(z);
    ASSERT_FALSE(z.visible("guide_ui"));
}

// Swipes until the board is dead and the game-over screen is there; returns the final score.
int PlayToGameOver(ZoltProcess& z) {
    std::mt19937 rng(5);
    bool over = zt::swipeUntilGameOver(z, rng);
    EXPECT_TRUE(over) << "the board never died";
    z.send("wait 3.5");
    return std::atoi(z.text("txt_score_num").c_str());
}

// The leaderboard pushed over a fresh board, its my-rank list loaded.
std::vector<Row> OpenLeaderboard(ZoltProcess& z) {
    EXPECT_TRUE(z.tap("btn_ranking"));
    z.send("wait 1.5");
    std::vector<Row> rows;
    z.waitFor([&]() { return (rows = ListRows(z)).size() >= 7; });
    return rows;
}

void CheckRows(const std::vector<Row>& rows, const std::string& me) {
    ASSERT_EQ(rows.size(), 7u);
    int mine = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NEAR(rows[i].y, 505 - 75 * float(i), 0.5f) << "row " << i;
        if (rows[i].name == "rank_myItem") {
            ++mine;
            EXPECT_EQ(rows[i].player, me);
        }
    }
    EXPECT_EQ(mine, 1) << "exactly one highlighted row";
}

TEST(E2eRank, GameOverShareLeaderboardAndRenameWithAServer) {
    std::string dir = MakeTempDir();
    Server server;
    ASSERT_TRUE(server.start(dir + "/rank-server.db", dir + "/server.log"));
    Players others(server.addr());
    for (int i = 0; i < 12; ++i) others.add("e2e-other-" + std::to_string(i), "Player" + std::to_string(i + 1),
                                             250 * (i + 1));  // 250 .. 3000
    std::string data = dir + "/data";
    {
        ZoltProcess z;
        ASSERT_TRUE(StartZolt(z, data, "en", server.addr()));
        OpenClassic44(z);
        int score = PlayToGameOver(z);
        ASSERT_GT(score, 0);
        ASSERT_TRUE(z.waitFor([&]() { return z.visible("txt_beat"); })) << "no share of players beaten";
        int p = others.beatPercent(score);
        EXPECT_EQ(z.text("txt_beat"), std::to_string(p) + "% players be defeated");
        EXPECT_NE(z.setting("GameFlag"), "");
        z.send("screenshot " + ShotPath(dir, "over_beat_en.png"));

        // A new game, then the leaderboard from its ranking button.
        ASSERT_TRUE(z.tap("btn_restart"));
        z.send("wait 1.5");
        std::vector<Row> rows = OpenLeaderboard(z);
        CheckRows(rows, "----");
        EXPECT_EQ(z.text("lab_myName"), "----");
        EXPECT_EQ(z.text("lab_myScore"), z.setting("highScoreLabel4"));

        ASSERT_TRUE(z.tap("btn_modifyName"));
        z.send("wait 0.5");
        z.send("type Zara");
        ASSERT_TRUE(z.tap("btn_sure"));
        z.send("wait 0.5");
        EXPECT_EQ(z.text("lab_myName"), "Zara");
        EXPECT_FALSE(z.visible("ModifyNamePanel"));
        ASSERT_TRUE(z.waitFor([&]() { return z.setting("GameUserName") == "Zara"; })) << "rename not stored";

        // The next visit shows the stored name in the list and no rename button.
        ASSERT_TRUE(z.tap("btn_back"));
        z.send("wait 0.5");
        rows = OpenLeaderboard(z);
        CheckRows(rows, "Zara");
        EXPECT_FALSE(z.found("btn_modifyName"));
        z.send("screenshot " + ShotPath(dir, "rank_en.png"));
        EXPECT_EQ(z.quit(), 0);
    }
    {
        // The same player in Chinese.
        ZoltProcess z;
        ASSERT_TRUE(StartZolt(z, data, "zh", server.addr()));
        z.send("wait 0.5");
        ASSERT_TRUE(z.tap("btn_mclassic"));
        ASSERT_TRUE(z.tap("btn_m44"));
        z.send("wait 1.5");
        std::vector<Row> rows = OpenLeaderboard(z);
        CheckRows(rows, "Zara");
        EXPECT_EQ(z.text("lab_myNameStr"), "我的名字");
        z.send("screenshot " + ShotPath(dir, "rank_zh.png"));
        EXPECT_EQ(z.quit(), 0);
    }
    if (!::testing::Test::HasFailure()) zt::removeTree(dir);
    else std::fprintf(stderr, "kept %s\n", dir.c_str());
}

TEST(E2eRank, WithoutAServerTheGameGoesOnAndTheLeaderboardSaysSo) {
    std::string dir = MakeTempDir();
    // An address of its own with nothing listening on the ranking port: the port is held there
    // (bound, never listening) so that no other run's server can start on it during the test.
    std::mt19937 rng(static_cast<unsigned>(getpid()) * 2654435761u + static_cast<unsigned>(time(nullptr)));
    std::unique_ptr<zt::HeldPort> nobody;
    std::string addr;
    for (int attempt = 0; attempt < 50 && !nobody; ++attempt) {
        std::string a = "127.0.0." + std::to_string(2 + rng() % 250);
        std::unique_ptr<zt::HeldPort> h(new zt::HeldPort(zt::HeldPort::Exclusive, a, 6600));
        if (h->ok()) {
            nobody = std::move(h);
            addr = a;
        }
    }
    ASSERT_TRUE(nobody) << "no loopback address with a free port 6600";

    ZoltProcess z;
    ASSERT_TRUE(StartZolt(z, dir + "/data", "en", addr));
    OpenClassic44(z);
    int score = PlayToGameOver(z);
    EXPECT_GT(score, 0);
    EXPECT_TRUE(z.visible("txt_reward_gold"));
    z.waitFor([]() { return false; }, 1500);
    EXPECT_FALSE(z.visible("txt_beat"));
    EXPECT_EQ(z.setting("GameFlag"), "");

    ASSERT_TRUE(z.tap("btn_restart"));
    z.send("wait 1.5");
    ASSERT_TRUE(z.tap("btn_ranking"));
    z.send("wait 1.5");
    const std::string message = "Network unavailable, tap a tab to retry";
    // Within 6 s of the request the loading text gives way to the message.
    z.send("wait 5");
    EXPECT_TRUE(z.waitFor([&]() { return z.text("lab_rankMessage") == message; }));
    EXPECT_FALSE(z.found("lab_loading"));
    EXPECT_TRUE(ListRows(z).empty());
    // The tabs ask again; back always works and the board is there again.
    ASSERT_TRUE(z.tap("btn_totalRank"));
    EXPECT_EQ(z.text("lab_loading"), "Loading...");
    z.send("wait 6");
    EXPECT_TRUE(z.waitFor([&]() { return z.text("lab_rankMessage") == message; }));
    ASSERT_TRUE(z.tap("btn_back"));
    z.send("wait 0.5");
    EXPECT_FALSE(z.found("RankPanel"));
    EXPECT_TRUE(z.found("btn_ranking"));
    EXPECT_EQ(z.quit(), 0);
    if (!::testing::Test::HasFailure()) zt::removeTree(dir);
    else std::fprintf(stderr, "kept %s\n", dir.c_str());
}

}  // namespace
