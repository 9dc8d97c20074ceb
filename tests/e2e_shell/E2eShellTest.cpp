// End to end: a fresh data folder, the start menu with 300 gold, a 4x4 game swiped to its end by
// the test, the game-over screen with score and reward, and the new balance back home. The test
// talks to `zolt --headless` through pipes, one command at a time.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "TestFiles.h"
#include "ZoltProcess.h"

TEST(E2eShell, FreshPlayerPlaysA4x4GameToItsEndAndBanksTheReward) {
    std::string dir = zt::makeTempDir("zolt-e2e-shell");
    ASSERT_FALSE(dir.empty());
    std::string data = dir + "/data";

    zt::ZoltProcess z;
    ASSERT_TRUE(z.start(ZOLT_BIN, zt::headlessArgs(data, "en", 11, ZOLT_RES_DIR), data + ".log", false));
    z.send("wait 0.5");
    EXPECT_EQ(z.text("txt_gold_num"), "300") << "a new player starts with 300 gold";

    ASSERT_TRUE(z.tap("btn_mclassic"));
    ASSERT_TRUE(z.visible("pl_menu2"));
    ASSERT_TRUE(z.tap("btn_m44"));
    z.send("wait 1.5");
    // A first visit opens the guide: tap through its pages.
    zt::tapThroughGuide(z);
    ASSERT_FALSE(z.visible("guide_ui"));

    // Swipe until the board is dead and the game-over screen has come. Mostly down and left keeps
    // the big tiles in a corner, so a game usually passes 1000 points; a game that pays nothing is
    // followed by another through the restart button, so the reward path is always taken.
    std::mt19937 rng(5);
    int banked = 0, score = 0, reward = 0;
    for (int game = 0; game < 6 && reward == 0; ++game) {
        if (game > 0) {
            ASSERT_TRUE(z.tap("btn_restart"));
            z.send("wait 1.5");
        }
        bool over = zt::swipeUntilGameOver(z, rng);
        ASSERT_TRUE(over) << "the board never died";
        z.send("wait 3.5");

        std::string scoreText = z.text("txt_score_num");
        ASSERT_FALSE(scoreText.empty());
        score = std::atoi(scoreText.c_str());
        EXPECT_GT(score, 0);
        reward = score / 1000;
        std::printf("game %d: final score %d, reward %d gold\n", game + 1, score, reward);
        EXPECT_EQ(z.text("txt_reward_gold"), "Reward " + std::to_string(reward) + " Gold");
        EXPECT_TRUE(z.visible("txt_reward_gold"));
        EXPECT_EQ(z.text("txt_score"), "Score  ");
        banked += reward;
    }
    EXPECT_GT(reward, 0) << "no game in six paid gold";
    z.send("screenshot " + dir + "/over.png");

    ASSERT_TRUE(z.tap("btn_gohome"));
    z.send("wait 1.5");
    EXPECT_EQ(z.text("txt_gold_num"), std::to_string(300 + banked));

    rapidjson::Document settings = z.ask("settings");
    ASSERT_TRUE(settings.IsObject());
    ASSERT_TRUE(settings.HasMember("User_Gold"));
    EXPECT_EQ(settings["User_Gold"].GetInt(), 300 + banked);
    ASSERT_TRUE(settings.HasMember("highScoreLabel4"));
    EXPECT_GE(settings["highScoreLabel4"].GetInt(), score) << "the best score is at least the last one";
    EXPECT_EQ(settings["model4"].GetInt(), 1) << "the classic boards were the first mode opened";
    EXPECT_EQ(z.quit(), 0);

    std::string analytics = zt::readFile(data + "/analytics.jsonl");
    EXPECT_NE(analytics.find("\"event\":\"model4\""), std::string::npos) << analytics;
    EXPECT_NE(analytics.find("\"event\":\"overtimes\""), std::string::npos);
    if (!::testing::Test::HasFailure()) zt::removeTree(dir);
    else std::fprintf(stderr, "kept %s\n", dir.c_str());
}
