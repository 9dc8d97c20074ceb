// The keyboard on the slide boards, through the driver's key path: every arrow and W/A/S/D key
// leaves the same saved board as the swipe in its direction, a held key makes one move, and Enter
// or Escape answer the restart question.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "BoardSceneFixture.h"
#include "Board/Rules/BoardSave.h"
#include "FileRD/CFileRD.h"
#include "PubFunc/PUB_Function.h"
#include "driver/Driver.h"
#include "ze.h"

namespace {

class BoardKeysTest : public BoardSceneTest {
protected:
    void SetUp() override {
        BoardSceneTest::SetUp();
        m_driver = new ze::Driver(m_in, m_out);
    }
    void TearDown() override {
        delete m_driver;
        BoardSceneTest::TearDown();
    }
    void send(const std::string& line) { m_driver->execute(line); }

    // The board text of the mode's saved game on disk.
    std::string savedBoard(const GAME_SET& mode) {
        NZoltUI::flushActiveSave();
        CFileRD file((std::string(mode.gameKey) + ".data").c_str());
        char* buf = nullptr;
        unsigned n = 0;
        if (!file.Read(&buf, &n)) return "<none>";
        BoardSaveData d;
        if (n > 0) BoardSave_Read(mode, buf, d);
        file.ReleaseBuff(buf);
        return d.position;
    }

    // The saved board after one input on the crafted game, from the same random draws.
    std::string afterInput(const GAME_SET& mode, const std::string& board, const std::string& input) {
        zt::resetScenes(s_dir);
        ze::Settings::getInstance()->setIntegerForKey(GAME_SET_MODE_55.keyBestScore, 1);
        writeSave(mode, board, 20);
        PUB_SeedRand(5);
        if (!open(mode)) return "<no board>";
        send(input);
        seconds(0.5f);
        std::string saved = savedBoard(mode);
        ze::Director::reset();
        return saved;
    }

    std::istringstream m_in;
    std::ostringstream m_out;
    ze::Driver* m_driver = nullptr;
};

TEST_F(BoardKeysTest, ArrowsAndWasdSlideAsTheSwipeInTheirDirection) {
    struct Board {
        const GAME_SET* mode;
        std::string text;
    } boards[] = {
        {&GAME_SET_MODE_44, "1,-1,1,-1,2,2,-1,-1,-1,3,-1,3,1,-1,-1,2"},
        {&GAME_SET_MODE_44S, "0,0,-1,1,-1,2,2,-1,1,-1,-1,1,3,-1,3,-1"},
        {&GAME_SET_MODE_55, "1,1,-1,-1,2,-1,3,3,-1,-1,2,-1,-1,2,-1,-1,-1,4,-1,4,1,-1,-1,-1,1"},
    };
    // Swipes from the board's middle, 200 units long.
    struct Key {
        const char* name;
        const char* swipe;
    } keys[] = {
        {"left", "swipe 460 500 260 500"}, {"a", "swipe 460 500 260 500"},
        {"right", "swipe 260 500 460 500"}, {"d", "swipe 260 500 460 500"},
        {"up", "swipe 360 400 360 600"},   {"w", "swipe 360 400 360 600"},
        {"down", "swipe 360 600 360 400"}, {"s", "swipe 360 600 360 400"},
    };
    for (const Board& b : boards) {
        for (const Key& k : keys) {
            SCOPED_TRACE(std::string(b.mode->gameKey) + " " + k.name);
            std::string bySwipe = afterInput(*b.mode, b.text, k.swipe);
            std::string byKey = afterInput(*b.mode, b.text, std::string("press ") + k.name);
            EXPECT_NE(bySwipe, b.text) << "the move changes the board";
            EXPECT_EQ(byKey, bySwipe);
        }
    }
}

TEST_F(BoardKeysTest, AHeldKeyMakesOneMove) {
    writeSave(GAME_SET_MODE_44, "1,-1,-1,-1,1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1", 0);
    ASSERT_NE(open(GAME_SET_MODE_44), nullptr);
    ze::EventDispatcher* ev = ze::Director::getInstance()->getEventDispatcher();
    ev->dispatchKeyPressed(ze::KEY_RIGHT);
    seconds(1.0f);  // held: the window sends no repeats, and the board waits for the next press
    EXPECT_EQ(m_board->getScore(), 4);
    int steps = m_board->getStepCount();
    ev->dispatchKeyReleased(ze::KEY_RIGHT);
    seconds(0.5f);
    EXPECT_EQ(m_board->getStepCount(), steps) << "the release is no second move";
    EXPECT_EQ(tileCount(), 2);
}

TEST_F(BoardKeysTest, EnterRestartsAndEscapeKeepsTheGameAtTheRestartQuestion) {
    const std::string board = "1,-1,-1,-1,1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
    writeSave(GAME_SET_MODE_44, board, 8);
    ASSERT_NE(open(GAME_SET_MODE_44), nullptr);
    ASSERT_TRUE(tapWidget("btn_restart"));
    ASSERT_TRUE(m_board->getRestartDialog()->isVisible());
    send("press left");
    EXPECT_EQ(m_board->getPositionText(), board) << "no move under the question";
    send("press escape");
    EXPECT_FALSE(m_board->getRestartDialog()->isVisible());
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_PLAYING);
    EXPECT_EQ(m_board->getScore(), 8);
    for (const char* key : {"enter", "space"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(tapWidget("btn_restart"));
        send(std::string("press ") + key);
        EXPECT_FALSE(m_board->getRestartDialog()->isVisible());
        EXPECT_EQ(m_board->getScore(), 0) << "a new game";
        EXPECT_EQ(tileCount(), 1);
        EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_PLAYING);
    }
}

}  // namespace
