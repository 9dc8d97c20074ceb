// Each classic board played by `zolt --headless` from the start menu to game over and back, with
// seeded random swipes sent through a pipe; the printed answers, the settings, the analytics
// lines and the saved-game file are checked along the way.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <random>
#include <sstream>
#include <string>

#include "TestFiles.h"
#include "ZoltProcess.h"

namespace {

using zt::found;
using zt::readFile;
using zt::text;

struct Mode {
    const char* button;
    const char* key;
    const char* bestKey;
    const char* positionKey;
    int cells;
};

class E2eBoardTest : public ::testing::TestWithParam<Mode> {};

TEST_P(E2eBoardTest, PlayToGameOverAndBack) {
    const Mode& mode = GetParam();
    std::string dir = zt::makeTempDir("zolt-e2eb");
    zt::ZoltProcess z;
    z.start(ZOLT_BIN, zt::headlessArgs(dir, "en", 11), dir + "/stderr.txt");
    ASSERT_TRUE(z.ok());
    std::string save = dir + "/" + mode.key + ".data";

    ASSERT_TRUE(found(z.ask("tap-name btn_mclassic")));
    z.send("wait 0.5");
    ASSERT_TRUE(found(z.ask(std::string("tap-name ") + mode.button)));
    z.send("wait 1.5");
    // A first visit opens the guide over the board; back closes it and leaves the board open.
    z.send("key 6");
    z.send("wait 0.3");
    rapidjson::Document hint = z.ask("get txt_hint");
    ASSERT_TRUE(found(hint)) << "the board is on screen";
    EXPECT_EQ(text(hint), "Target block 1024");
    EXPECT_EQ(text(z.ask("get txt_score_num")), "0");

    // Seeded random swipes until the game-over screen shows; the driver has no loops, so the test
    // sends the moves and looks at the analytics lines after each batch.
    std::mt19937 rng(1234);
    const char* swipes[] = {"swipe 360 400 360 600", "swipe 360 600 360 400", "swipe 200 450 500 450",
                            "swipe 500 450 200 450"};
    int lastScore = 0, moves = 0;
    bool over = false;
    for (int batch = 0; batch < 600 && !over; ++batch) {
        for (int i = 0; i < 8; ++i) {
            z.send(swipes[rng() % 4]);
            z.send("wait 0.05");
            ++moves;
        }
        rapidjson::Document score = z.ask("get txt_score_num");
        ASSERT_TRUE(found(score));
        std::string analytics = readFile(dir + "/analytics.jsonl");
        over = analytics.find("\"event\":\"overtimes\",\"label\":\"" + std::string(mode.key) + "\"") != std::string::npos;
        if (!over) lastScore = std::stoi(text(score));
    }
    ASSERT_TRUE(over) << "no game over after " << moves << " swipes";
    RecordProperty("swipes", moves);
    EXPECT_GT(lastScore, 0);

    // Right after the end the board still shows the final score; the save says "no game".
    z.send("wait 0.2");
    int finalScore = std::stoi(text(z.ask("get txt_score_num")));
    EXPECT_GE(finalScore, lastScore);
    RecordProperty("score", finalScore);
    z.send("wait 0.1");
    rapidjson::Document settings = z.ask("settings");
    ASSERT_TRUE(settings.IsObject() && settings.HasMember(mode.bestKey)) << mode.bestKey;
    EXPECT_EQ(settings[mode.bestKey].GetInt(), finalScore) << "the best score was stored during the game";
    // The writer thread runs on wall-clock time: a loaded machine may take a while.
    for (int64_t end = zt::nowMs() + 20000; zt::nowMs() < end;) {
        std::string payload = zt::savedGamePayload(save);
        if (payload.find(std::string("\"") + mode.positionKey + "\":\"\"") != std::string::npos) break;
        zt::sleepMs(20);
    }
    std::string payload = zt::savedGamePayload(save);
    rapidjson::Document doc;
    doc.Parse(payload.c_str());
    ASSERT_TRUE(doc.IsObject()) << payload;
    EXPECT_STREQ(doc[mode.positionKey].GetString(), "");

    // Two seconds later the game-over screen; home from there, and the mode starts afresh.
    z.send("wait 3");
    EXPECT_TRUE(found(z.ask("get img_over_title")));
    EXPECT_EQ(text(z.ask("get txt_score_num")), std::to_string(finalScore));
    z.send("key 6");
    z.send("wait 1.5");
    ASSERT_TRUE(found(z.ask("tap-name btn_mclassic")));
    z.send("wait 0.5");
    ASSERT_TRUE(found(z.ask(std::string("tap-name ") + mode.button)));
    z.send("wait 1.5");
    EXPECT_EQ(text(z.ask("get txt_score_num")), "0");
    EXPECT_EQ(text(z.ask("get txt_bestscore_num")), std::to_string(finalScore));
    z.send("swipe 360 400 360 600");
    z.send("swipe 200 450 500 450");
    z.send("wait 0.3");
    ASSERT_EQ(z.quit(), 0);

    // quit writes the pending save: a game of one or more tiles in the mode's file.
    doc.Parse(zt::savedGamePayload(save).c_str());
    ASSERT_TRUE(doc.IsObject());
    std::string position = doc[mode.positionKey].GetString();
    int cells = 0, tiles = 0;
    std::stringstream parts(position);
    for (std::string part; std::getline(parts, part, ',');) {
        ++cells;
        tiles += std::stoi(part) >= 0;
    }
    EXPECT_EQ(cells, mode.cells);
    EXPECT_GE(tiles, 1) << position;
    zt::removeTree(dir);
}

INSTANTIATE_TEST_SUITE_P(Classic, E2eBoardTest,
                         ::testing::Values(Mode{"btn_m44", "model4", "highScoreLabel4", "position4", 16},
                                           Mode{"btn_m44s", "model4plus", "highScoreLabel44", "position44", 16},
                                           Mode{"btn_m55", "model5", "highScoreLabel5", "position5", 25}),
                         [](const ::testing::TestParamInfo<Mode>& i) { return std::string(i.param.key); });

}  // namespace
