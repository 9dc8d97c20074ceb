// The pop board in the headless engine: a new game, the tutorial board, a merge with its fall and
// refill, a touch on a lone tile, game over leading to the game-over screen, save and resume.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "Board/BoardHooks.h"
#include "Board/Rules/BoardSave.h"
#include "FileRD/CFileRD.h"
#include "GuideUI/CGuideUI.h"
#include "GuideUI/CPromptUI.h"
#include "HeadlessSceneTest.h"
#include "Modes/PopScene.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "Screens/OverScene.h"
#include "TestFiles.h"
#include "driver/Driver.h"
#include "platform/Audio.h"
#include "ze.h"

namespace {

// Cells top row first as the player sees them, one char per cell ('1'..'9' value indexes).
std::string boardOf(const std::vector<std::string>& rowsTopFirst) {
    std::string s;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            if (!s.empty()) s += ",";
            s += std::to_string(rowsTopFirst[size_t(4 - y)][size_t(x)] - '0');
        }
    return s;
}

const std::vector<std::string> kCheckerboard{"12121", "21212", "12121", "21212", "12121"};

class PopSceneTest : public zt::HeadlessSceneTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(zt::openGameWorld(s_dir, "zolt-pop"));
    }

    void SetUp() override {
        zt::resetScenes(s_dir);
        unlink((s_dir + "/pop.data").c_str());
        BoardHooks::resetDefaults();
        BoardHooks::overScene = []() { return OverScene::createScene(); };
        BoardHooks::showGuide = [](ze::Node* parent, std::function<void()> onClose) -> ze::Node* {
            return showGuidUI(parent, onClose);
        };
        CurGameSet = GAME_SET_MODE_POP;
        // A player who has scored before: no tutorial unless a test wants it.
        ze::Settings::getInstance()->setIntegerForKey(GAME_SET_MODE_POP.keyBestScore, 1);
        Is_OpenSound = true;
        PUB_SeedRand(11);
        startLog();
    }

    void TearDown() override {
        ze::Director::reset();
        stopLog();
        BoardHooks::resetDefaults();
    }

    void writeSave(const std::string& position, int score = 0, int steps = 0) {
        BoardSaveData d;
        d.position = position;
        d.curScore = score;
        d.stepCount = steps;
        std::string text = BoardSave_Write(GAME_SET_MODE_POP, d);
        CFileRD file("pop.data");
        ASSERT_TRUE(file.Write(text.data(), unsigned(text.size())));
    }

    PopScene* open() {
        ze::Scene* scene = PopScene::createScene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        run(scene);
        m_pop = PopScene::getInstance();
        return m_pop;
    }

    void tapCell(int c, int r) {
        ze::Vec2 p = NZoltUI::getCellPosition(c, r);
        tapAt(p.x, p.y);
    }

    std::string tilesText() const {
        std::string s;
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) {
                BlockSprite* t = m_pop->getCell(c, r);
                if (!s.empty()) s += ",";
                s += std::to_string(t ? t->getMyIdx() : -1);
            }
        return s;
    }

    // Every cell holds a tile that knows its cell, rests on it and is the only tile shown there.
    void expectSettledFullBoard() {
        int onLayer = 0;
        for (ze::Node* n : m_pop->getBoardLayer()->getChildren()) {
            BlockSprite* t = dynamic_cast<BlockSprite*>(n);
            if (t && t->getMyCanMove()) ++onLayer;
        }
        EXPECT_EQ(onLayer, 25);
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) {
                BlockSprite* t = m_pop->getCell(c, r);
                ASSERT_NE(t, nullptr) << c << "," << r;
                EXPECT_EQ(t->getMyPoint().col, c);
                EXPECT_EQ(t->getMyPoint().row, r);
                ze::Vec2 want = NZoltUI::getCellPosition(c, r);
                EXPECT_NEAR(t->getPositionX(), want.x, 0.01) << c << "," << r;
                EXPECT_NEAR(t->getPositionY(), want.y, 0.01) << c << "," << r;
            }
    }

    // The board text of the saved game on disk, once the board's pending write has gone out.
    std::string savedPosition() {
        NZoltUI::flushActiveSave();
        CFileRD file("pop.data");
        char* buf = nullptr;
        unsigned n = 0;
        if (!file.Read(&buf, &n)) return "<none>";
        BoardSaveData d;
        // A save without a game to resume reads as "".
        if (n > 0) BoardSave_Read(GAME_SET_MODE_POP, buf, d);
        file.ReleaseBuff(buf);
        return d.position;
    }

    static std::string s_dir;
    PopScene* m_pop = nullptr;
};

std::string PopSceneTest::s_dir;

TEST_F(PopSceneTest, NewGameFillsTheBoardFromAboveWithTwosFoursAndEights) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(m_pop->getTag(), 7);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), 7);
    EXPECT_EQ(m_pop->getGameState(), ZOLT_STATE_PLAYING);
    EXPECT_FALSE(m_pop->isGuideGame());
    EXPECT_EQ(m_pop->getGuideOverlay(), nullptr);
    EXPECT_EQ(m_pop->getGuidePrompt(), nullptr);
    // Tiles start one row above the board and slide down to their cells.
    BlockSprite* low = m_pop->getCell(0, 0);
    ASSERT_NE(low, nullptr);
    EXPECT_GT(low->getPositionY(), NZoltUI::getCellPosition(0, 0).y);
    seconds(0.6f);
    expectSettledFullBoard();
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) {
            int i = m_pop->getCell(c, r)->getMyIdx();
            EXPECT_TRUE(i >= 1 && i <= 3) << i;
        }
    EXPECT_EQ(m_pop->getHintText()->getString(), "Select same number merge");
    EXPECT_TRUE(m_pop->getHintText()->isVisible());
    // No items in this mode.
    EXPECT_EQ(ze::Driver::findFrontMost("btn_undo", true), nullptr);
    EXPECT_EQ(ze::Driver::findFrontMost("btn_half", true), nullptr);
    EXPECT_EQ(savedPosition(), tilesText());
}

TEST_F(PopSceneTest, TutorialMergesTheNineMiddleTwosIntoTheTouchedTile) {
    ze::Settings::getInstance()->deleteValueForKey(GAME_SET_MODE_POP.keyBestScore);
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(m_pop->isGuideGame());
    ASSERT_NE(m_pop->getGuideOverlay(), nullptr);
    EXPECT_EQ(tilesText(), Guide_Map1);
    CPromptUI* prompt = m_pop->getGuidePrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getParent(), m_pop);
    EXPECT_EQ(prompt->getLocalZOrder(), 999);
    // The back key closes the paged guide and leaves the tutorial board and its highlight.
    m_pop->onKeyReleased(ze::KEY_BACK, nullptr);
    EXPECT_FALSE(m_pop->getGuideOverlay()->isVisible());
    seconds(0.6f);

    // Outside the highlight the prompt keeps the touch from the board.
    tapCell(0, 0);
    EXPECT_FALSE(m_pop->isBusy());
    EXPECT_EQ(m_pop->getScore(), 0);
    EXPECT_EQ(m_pop->getGuidePrompt(), prompt);

    BlockSprite* touched = m_pop->getCell(2, 2);
    float scale = touched->getScale();
    tapCell(2, 2);
    EXPECT_EQ(m_pop->getGuidePrompt(), nullptr);
    EXPECT_TRUE(m_pop->isBusy());
    EXPECT_EQ(m_pop->getScore(), 18);
    EXPECT_EQ(ze::Settings::getInstance()->getIntegerForKey(GAME_SET_MODE_POP.keyBestScore, 0), 18);
    EXPECT_EQ(m_pop->getHintText()->getString(), "9 Numbers Merge, Score 9X2");
    EXPECT_EQ(touched->getMyIdx(), 2);
    // The board array is final at once: column 2 (8, 2, 2, 2, 8) became (8, 4, 8) from the bottom.
    EXPECT_EQ(m_pop->getCell(2, 1), touched);
    EXPECT_EQ(m_pop->getCell(2, 2)->getMyIdx(), 3);
    EXPECT_EQ(m_pop->getStepCount(), 1);

    seconds(0.35f);
    EXPECT_TRUE(m_pop->isBusy());
    seconds(0.1f);
    EXPECT_FALSE(m_pop->isBusy());
    seconds(0.3f);
    expectSettledFullBoard();
    EXPECT_NEAR(touched->getScale(), scale, 1e-4);
    EXPECT_EQ(touched->getNumberLabel()->getString(), "4");
    EXPECT_EQ(savedPosition(), tilesText());
}

TEST_F(PopSceneTest, RestartDuringTheTutorialStartsItAgainWithOneHighlight) {
    ze::Settings::getInstance()->deleteValueForKey(GAME_SET_MODE_POP.keyBestScore);
    ASSERT_NE(open(), nullptr);
    m_pop->onKeyReleased(ze::KEY_BACK, nullptr);
    m_pop->pauseGame();
    ASSERT_TRUE(tapName("btn_ok"));
    seconds(0.6f);
    EXPECT_EQ(tilesText(), Guide_Map1);
    int prompts = 0;
    for (ze::Node* n : m_pop->getChildren()) prompts += dynamic_cast<CPromptUI*>(n) != nullptr;
    EXPECT_EQ(prompts, 1);
    expectSettledFullBoard();
}

TEST_F(PopSceneTest, MergesScoreGroupSizeTimesValueAndDoubleOnce) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int c, r;
        int score, newIndex;
        int toC, toR;  // where the touched tile ends after the fall
    } cases[] = {
        // Bottom row pair: the touched tile stays, the tile above the emptied cell falls.
        {"two 16s", {"12121", "21212", "12121", "21212", "44121"}, 0, 0, 32, 5, 0, 0},
        // Touched at the top of a vertical pair: it falls into the cell the other one left.
        {"two 8s stacked, top touched", {"12121", "21212", "12121", "31212", "32121"}, 0, 1, 16, 4, 0, 0},
        {"five 4s", {"12121", "21212", "12121", "13131", "22222"}, 2, 0, 20, 3, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ze::Director::reset();
        zt::resetScenes(s_dir);
        ze::Settings::getInstance()->setIntegerForKey(GAME_SET_MODE_POP.keyBestScore, 1);
        writeSave(boardOf(k.board), 100, 3);
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(m_pop->getScore(), 100);
        EXPECT_EQ(tilesText(), boardOf(k.board));
        seconds(0.6f);
        BlockSprite* touched = m_pop->getCell(k.c, k.r);
        ze::RecordingAudio* audio = dynamic_cast<ze::RecordingAudio*>(ze::AudioEngine::getInstance());
        ASSERT_NE(audio, nullptr);
        audio->calls.clear();
        tapCell(k.c, k.r);
        EXPECT_EQ(m_pop->getScore(), 100 + k.score);
        EXPECT_EQ(touched->getMyIdx(), k.newIndex);
        EXPECT_EQ(m_pop->getCell(k.toC, k.toR), touched);
        EXPECT_EQ(m_pop->getStepCount(), 4);
        seconds(0.8f);
        EXPECT_FALSE(m_pop->isBusy());
        expectSettledFullBoard();
        EXPECT_EQ(savedPosition(), tilesText());
        // The refill is heard once.
        int merges = 0;
        for (const std::string& call : audio->calls) merges += call.find(SOUND_MERGE) != std::string::npos;
        EXPECT_EQ(merges, 1);
    }
}

TEST_F(PopSceneTest, GroupStillSlidingInGathersOnItsCells) {
    writeSave(boardOf({"12121", "21212", "12121", "21212", "33121"}));
    ASSERT_NE(open(), nullptr);
    // The bottom row's slide from above the board takes half a second: the pair is still on its way.
    BlockSprite* other = m_pop->getCell(1, 0);
    ASSERT_GT(other->getPositionY(), NZoltUI::getCellPosition(1, 0).y + 1);
    tapCell(0, 0);
    EXPECT_EQ(m_pop->getScore(), 16);
    // The touched tile rests on its cell and the other one flies from its own cell towards it.
    EXPECT_NEAR(m_pop->getCell(0, 0)->getPositionY(), NZoltUI::getCellPosition(0, 0).y, 0.01);
    EXPECT_LT(other->getPositionY(), NZoltUI::getCellPosition(1, 0).y + 1);
    seconds(0.8f);
    expectSettledFullBoard();
}

TEST_F(PopSceneTest, TouchOnALoneTileDoesNothingAndFreesTheBoard) {
    std::string board = boardOf({"12121", "21212", "12121", "21212", "33121"});
    writeSave(board, 7);
    ASSERT_NE(open(), nullptr);
    seconds(0.6f);
    tapCell(3, 3);
    EXPECT_FALSE(m_pop->isBusy());
    EXPECT_TRUE(m_pop->getGroup().size() <= 1);
    EXPECT_EQ(m_pop->getScore(), 7);
    EXPECT_EQ(m_pop->getStepCount(), 0);
    EXPECT_EQ(tilesText(), board);
    EXPECT_EQ(m_pop->getHintText()->getString(), "Select same number merge");
    // A touch below the board changes nothing either, and the board still takes the next touch.
    tapAt(360, 60);
    tapCell(0, 0);
    EXPECT_EQ(m_pop->getScore(), 7 + 16);
}

TEST_F(PopSceneTest, LastMergeLeavesADeadBoardAndTheGameOverScreenFollows) {
    // Values of 16 and up everywhere but one pair of 64s at the top right: after that pair the
    // refill (2, 4 or 8) can match nothing, and the new 128 matches nothing either.
    writeSave(boardOf({"45466", "54545", "45454", "54545", "45454"}), 40);
    ASSERT_NE(open(), nullptr);
    seconds(0.6f);
    tapCell(4, 4);
    EXPECT_EQ(m_pop->getScore(), 40 + 128);
    EXPECT_EQ(m_pop->getGameState(), ZOLT_STATE_PLAYING);
    seconds(0.45f);
    EXPECT_EQ(m_pop->getGameState(), ZOLT_STATE_OVER);
    EXPECT_EQ(m_pop->getHintText()->getString(), "No same number merge");
    ze::Label* label = m_pop->getHintText()->getVirtualRenderer();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTextColor().r, 255);
    EXPECT_EQ(label->getTextColor().g, 0);
    EXPECT_EQ(label->getTextColor().b, 0);
    EXPECT_TRUE(m_pop->getHintText()->isVisible());
    EXPECT_EQ(Cur_TotalScore, 168);
    // The game is over: the next visit starts afresh.
    EXPECT_EQ(savedPosition(), "");
    // No touch is taken any more.
    tapCell(0, 0);
    EXPECT_EQ(m_pop->getScore(), 168);
    seconds(3.2f);
    ze::Scene* running = ze::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->getTag(), 9);
    EXPECT_EQ(PopScene::getInstance(), nullptr);
}

TEST_F(PopSceneTest, FullBoardWithoutEqualNeighboursIsOver) {
    writeSave(boardOf(kCheckerboard), 40);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(m_pop->checkGameOverResult(), 1);
    EXPECT_EQ(m_pop->getGameState(), ZOLT_STATE_OVER);
    EXPECT_EQ(m_pop->getHintText()->getString(), "No same number merge");
}

TEST_F(PopSceneTest, LiveBoardIsNotOver) {
    writeSave(boardOf({"12121", "21212", "12121", "21211", "12121"}));
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(m_pop->checkGameOverResult(), 0);
    EXPECT_EQ(m_pop->getGameState(), ZOLT_STATE_PLAYING);
}

TEST_F(PopSceneTest, HomeSavesAndTheNextVisitResumes) {
    std::string board = boardOf({"12121", "21212", "12121", "21212", "44121"});
    writeSave(board, 10, 2);
    ASSERT_NE(open(), nullptr);
    seconds(0.6f);
    tapCell(1, 0);
    seconds(0.8f);
    std::string after = tilesText();
    EXPECT_NE(after, board);
    int score = m_pop->getScore();
    EXPECT_EQ(score, 42);
    ze::Scene* first = PopScene::createScene();
    ASSERT_TRUE(tapName("btn_gohome"));
    seconds(1.5f);
    EXPECT_NE(ze::Director::getInstance()->getRunningScene(), first);
    EXPECT_EQ(PopScene::getInstance(), nullptr);

    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(tilesText(), after);
    EXPECT_EQ(m_pop->getScore(), 42);
    EXPECT_EQ(m_pop->getStepCount(), 3);
    EXPECT_EQ(m_pop->getBestScore(), 42);
}

}  // namespace
