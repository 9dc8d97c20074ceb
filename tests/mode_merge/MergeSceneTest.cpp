// The merge board in the headless engine: a new game, a touch with its chain and close-up, touches
// that do nothing, game over leading to the game-over screen, save and resume, and undo.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Board/BoardHooks.h"
#include "Board/Rules/BoardSave.h"
#include "FileRD/CFileRD.h"
#include "GuideUI/CGuideUI.h"
#include "Gold/MyUserHelper.h"
#include "HeadlessSceneTest.h"
#include "Modes/MergeScene.h"
#include "Modes/Rules/MergeRules.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "Screens/OverScene.h"
#include "TestFiles.h"
#include "ze.h"

namespace {

// Rows top first as the player sees them; '.' is empty, '1'..'9' value indexes. Board text order.
std::vector<int> cellsOf(const std::vector<std::string>& rowsTopFirst) {
    std::vector<int> cells;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            char ch = rowsTopFirst[size_t(4 - y)][size_t(x)];
            cells.push_back(ch == '.' ? -1 : ch - '0');
        }
    return cells;
}

std::string textOf(const std::vector<int>& cells) {
    std::string s;
    for (size_t i = 0; i < cells.size(); ++i) s += (i ? "," : "") + std::to_string(cells[i]);
    return s;
}

class MergeSceneTest : public zt::HeadlessSceneTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(zt::openGameWorld(s_dir, "zolt-merge"));
    }

    void SetUp() override {
        zt::resetScenes(s_dir);
        unlink((s_dir + "/merge.data").c_str());
        BoardHooks::resetDefaults();
        BoardHooks::overScene = []() { return OverScene::createScene(); };
        BoardHooks::showGuide = [](ze::Node* parent, std::function<void()> onClose) -> ze::Node* {
            return showGuidUI(parent, onClose);
        };
        CurGameSet = GAME_SET_MODE_MERGE;
        ze::Settings* st = ze::Settings::getInstance();
        // A player who has scored before (no guide) and knows the item buttons (no pulsing).
        st->setIntegerForKey(GAME_SET_MODE_MERGE.keyBestScore, 1);
        st->setIntegerForKey("BuyItemCount", 1);
        MyUserHelper::ResetForTests();
        MyUserHelper::getInstance()->setTotalUserGold(300);
        Is_OpenSound = true;
        PUB_SeedRand(5);
        startLog();
        audio()->calls.clear();
    }

    void TearDown() override {
        ze::Director::reset();
        stopLog();
        BoardHooks::resetDefaults();
    }

    static ze::RecordingAudio* audio() { return dynamic_cast<ze::RecordingAudio*>(ze::AudioEngine::getInstance()); }
    bool played(const std::string& file) const {
        const auto& c = audio()->calls;
        return std::any_of(c.begin(), c.end(), [&](const std::string& s) { return s.find("play " + file) == 0; });
    }

    void writeSave(const std::vector<std::string>& rows, int score = 0) {
        BoardSaveData d;
        d.position = textOf(cellsOf(rows));
        d.curScore = score;
        std::string text = BoardSave_Write(GAME_SET_MODE_MERGE, d);
        CFileRD file("merge.data");
        ASSERT_TRUE(file.Write(text.data(), unsigned(text.size())));
    }

    BoardSaveData readSave() {
        BoardSaveData d;
        CFileRD file("merge.data");
        char* buf = nullptr;
        unsigned n = 0;
        if (file.Read(&buf, &n)) {
            if (n > 0) BoardSave_Read(GAME_SET_MODE_MERGE, buf, d);
            file.ReleaseBuff(buf);
        }
        return d;
    }

    MergeScene* open() {
        ze::Scene* scene = MergeScene::createScene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        run(scene);
        m_board = MergeScene::getInstance();
        return m_board;
    }

    void tapCell(int c, int r) {
        ze::Vec2 p = NZoltUI::getCellPosition(c, r);
        tapAt(p.x, p.y);
    }

    std::vector<int> cells() const {
        std::vector<int> v;
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) {
                BlockSprite* t = m_board->getCell(c, r);
                v.push_back(t ? t->getMyIdx() : -1);
            }
        return v;
    }

    // Number tiles on the board layer (the background cells and the flown-in tiles excluded).
    int tilesShown() const {
        int n = 0;
        for (ze::Node* node : m_board->getBoardLayer()->getChildren()) {
            BlockSprite* t = dynamic_cast<BlockSprite*>(node);
            n += t && t->getMyCanMove();
        }
        return n;
    }

    // Every tile of the array knows its cell, rests on it and has finished scaling.
    void expectSettled() {
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) {
                BlockSprite* t = m_board->getCell(c, r);
                if (!t) continue;
                EXPECT_EQ(t->getMyPoint().col, c);
                EXPECT_EQ(t->getMyPoint().row, r);
                ze::Vec2 at = NZoltUI::getCellPosition(c, r);
                EXPECT_NEAR(t->getPosition().x, at.x, 0.01) << c << "," << r;
                EXPECT_NEAR(t->getPosition().y, at.y, 0.01) << c << "," << r;
                // Fully scaled in: dealt tiles are drawn 3 units inside the block, new ones at its size.
                float w = t->getScale() * t->getContentSize().width, block = NZoltUI::getBlockSize().width;
                EXPECT_TRUE(w > block - 3.01f && w < block + 0.01f) << c << "," << r << " width " << w;
            }
    }

    // The board after the rules' touch plus exactly one new tile in a cell the touch left empty.
    void expectRulesPlusSpawn(const std::vector<int>& before, int x, int y, MergeOutcome* out) {
        BoardGrid g(5, 5);
        g.cells = before;
        ASSERT_TRUE(MergeRules_Apply(g, x, y, *out));
        std::vector<int> now = cells();
        int spawned = 0;
        for (size_t i = 0; i < now.size(); ++i) {
            if (now[i] == g.cells[i]) continue;
            EXPECT_EQ(g.cells[i], -1) << "cell " << i;
            EXPECT_GE(now[i], 1);
            EXPECT_LE(now[i], 4);
            ++spawned;
        }
        EXPECT_EQ(spawned, 1);
    }

    static std::string s_dir;
    MergeScene* m_board = nullptr;
};

std::string MergeSceneTest::s_dir;

}  // namespace

TEST_F(MergeSceneTest, NewGameDealsFiveTilesShowsTheTargetAndTheGuideOnTheFirstVisit) {
    ze::Settings::getInstance()->deleteValueForKey(GAME_SET_MODE_MERGE.keyBestScore);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), MergeScene::kSceneTag);
    EXPECT_EQ(m_board->getTag(), MergeScene::kSceneTag);
    EXPECT_NE(m_board->getGuideOverlay(), nullptr);
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_PLAYING);
    std::vector<int> v = cells();
    int tiles = 0, twos = 0;
    for (int i : v) {
        if (i < 0) continue;
        ++tiles;
        twos += i == 1;
        EXPECT_LE(i, 4);
    }
    EXPECT_EQ(tiles, 5);
    EXPECT_GE(twos, 2);
    EXPECT_EQ(m_board->getHintText()->getString(), "Target block 1024");
    EXPECT_EQ(m_board->getScore(), 0);
    EXPECT_EQ(m_board->getPositionText(), textOf(v));
    ze::Node* undo = ze::ui::seekWidgetByName(m_board, "btn_undo");
    ze::Node* half = ze::ui::seekWidgetByName(m_board, "btn_half");
    ASSERT_TRUE(undo && half);
    EXPECT_TRUE(undo->isVisible());
    EXPECT_TRUE(half->isVisible());
    // The back key closes the guide and leaves the board open.
    m_board->onKeyReleased(ze::KEY_BACK, nullptr);
    frames(2);
    EXPECT_FALSE(m_board->getGuideOverlay()->isVisible());
    EXPECT_EQ(MergeScene::getInstance(), m_board);
    m_board->saveGame();  // flush through the writer
    m_board = nullptr;
    ze::Director::reset();
    EXPECT_EQ(readSave().position, textOf(v));
}

TEST_F(MergeSceneTest, TouchChainsTwoWavesScoresAndSpawnsAfterTheWaves) {
    const std::vector<std::string> board{"..2..", ".....", ".....", "52.31", "....."};
    writeSave(board, 100);
    ASSERT_NE(open(), nullptr);
    tapCell(2, 1);
    EXPECT_TRUE(m_board->isBusy());
    EXPECT_EQ(m_board->getCenterPos().col, 2);
    EXPECT_EQ(m_board->getCenterPos().row, 1);
    EXPECT_TRUE(m_log->contains("m_centerPos=2,1"));
    // The array changes at once; only the sprites lag behind.
    MergeOutcome out;
    expectRulesPlusSpawn(cellsOf(board), 2, 1, &out);
    EXPECT_EQ(out.waveCount(), 2);
    EXPECT_EQ(m_board->getScore(), 124);
    EXPECT_EQ(Cur_TotalScore, 124);
    EXPECT_FLOAT_EQ(m_board->getLastSpawnDelay(), 0.55f);
    EXPECT_TRUE(played(SOUND_MERGE));
    EXPECT_FALSE(played(SOUND_MOVE));
    EXPECT_EQ(m_board->getStepCount(), 1);
    EXPECT_EQ(m_board->getPrePositionText(), textOf(cellsOf(board)));
    EXPECT_EQ(m_board->getPositionText(), textOf(cells()));

    // A second touch while tiles fly is ignored.
    std::vector<int> during = cells();
    tapCell(0, 0);
    EXPECT_EQ(cells(), during);

    seconds(0.6f);  // the spawn waits 0.55 s and scales in for 0.1 s
    EXPECT_TRUE(m_board->isBusy());
    seconds(0.1f);
    EXPECT_FALSE(m_board->isBusy());
    expectSettled();
    EXPECT_EQ(tilesShown(), 4);  // 32, 16, 2 and the new tile; the three that flew in are gone
    BlockSprite* centre = m_board->getCell(2, 1);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->getMyIdx(), 4);
    EXPECT_EQ(centre->getNumberLabel()->getString(), "16");
    EXPECT_EQ(m_board->getHintText()->getString(), "Target block 1024");
}

TEST_F(MergeSceneTest, NoPairMovesTheNearestLowerTileWithTheMoveSound) {
    const std::vector<std::string> board{".....", "..2..", "1....", "..3..", "....."};
    writeSave(board);
    ASSERT_NE(open(), nullptr);
    tapCell(2, 2);
    MergeOutcome out;
    expectRulesPlusSpawn(cellsOf(board), 2, 2, &out);
    EXPECT_EQ(out.waveCount(), 0);
    EXPECT_EQ(m_board->getCell(2, 2)->getMyIdx(), 2);
    EXPECT_EQ(m_board->getScore(), 0);
    EXPECT_FLOAT_EQ(m_board->getLastSpawnDelay(), 0.15f);
    EXPECT_TRUE(played(SOUND_MOVE));
    EXPECT_FALSE(played(SOUND_MERGE));
    seconds(0.3f);
    EXPECT_FALSE(m_board->isBusy());
    expectSettled();
    EXPECT_EQ(tilesShown(), 4);
}

TEST_F(MergeSceneTest, TouchOnATileALonelyCellOrOffTheBoardDoesNothing) {
    const std::vector<std::string> board{"1....", ".....", ".....", ".....", "....2"};
    writeSave(board);
    ASSERT_NE(open(), nullptr);
    ze::Vec2 farBelow = NZoltUI::getCellPosition(2, 0) - ze::Vec2(0, 200);
    for (ze::Vec2 p : {NZoltUI::getCellPosition(0, 4), NZoltUI::getCellPosition(2, 2), farBelow}) {
        tapAt(p.x, p.y);
        EXPECT_FALSE(m_board->isBusy());
    }
    EXPECT_EQ(cells(), cellsOf(board));
    EXPECT_EQ(m_board->getStepCount(), 0);
    EXPECT_TRUE(audio()->calls.empty());
}

TEST_F(MergeSceneTest, SpawnIntoTheLastEmptyCellEndsTheGame) {
    // The four nearest tiles differ: the 2 on the left moves in, its 32 closes up, the spawn fills
    // the left edge and the board is full.
    writeSave({"56565", "65256", "51.35", "56465", "65656"}, 40);
    ASSERT_NE(open(), nullptr);
    tapCell(2, 2);
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_OVER);
    EXPECT_EQ(m_board->getCell(2, 2)->getMyIdx(), 1);
    EXPECT_EQ(m_board->getCell(1, 2)->getMyIdx(), 5);
    EXPECT_NE(m_board->getCell(0, 2), nullptr);
    EXPECT_EQ(m_board->getPositionText(), "");  // the next visit starts a fresh game
    EXPECT_TRUE(played(SOUND_FAIL));
    float played0 = m_board->getPlayTime();
    seconds(1.0f);
    EXPECT_FLOAT_EQ(m_board->getPlayTime(), played0);
    seconds(2.2f);
    ze::Scene* running = ze::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->getTag(), 9);
    EXPECT_EQ(Cur_TotalScore, 40);
    EXPECT_EQ(readSave().position, "");
}

TEST_F(MergeSceneTest, HomeSavesAndTheNextVisitResumes) {
    writeSave({".....", "..1..", ".1.1.", "..2..", "....."}, 10);
    ASSERT_NE(open(), nullptr);
    tapCell(2, 2);
    seconds(0.6f);
    std::vector<int> after = cells();
    EXPECT_EQ(m_board->getScore(), 18);
    ze::Scene* first = MergeScene::createScene();
    ASSERT_TRUE(tapName("btn_gohome"));
    seconds(1.5f);
    EXPECT_NE(ze::Director::getInstance()->getRunningScene(), first);
    EXPECT_EQ(MergeScene::getInstance(), nullptr);

    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(cells(), after);
    EXPECT_EQ(m_board->getScore(), 18);
    EXPECT_EQ(m_board->getStepCount(), 1);
    EXPECT_EQ(m_board->getBestScore(), 18);
    // A fresh visit after a restart starts from five tiles again.
    m_board->pauseCallback(nullptr, NZoltUI::TouchType::ENDED);
    m_board->restartCallback(nullptr, NZoltUI::TouchType::ENDED);
    int tiles = 0;
    for (int i : cells()) tiles += i >= 0;
    EXPECT_EQ(tiles, 5);
    EXPECT_EQ(m_board->getScore(), 0);
}

TEST_F(MergeSceneTest, UndoPutsTheBoardBeforeTheTouchBack) {
    const std::vector<std::string> board{".....", "..1..", ".1.1.", "..2..", "....."};
    writeSave(board);
    ASSERT_NE(open(), nullptr);
    tapCell(2, 2);
    seconds(0.6f);
    ASSERT_FALSE(m_board->isBusy());
    m_board->doUndoStep();
    seconds(1.2f);
    EXPECT_EQ(cells(), cellsOf(board));
    EXPECT_EQ(MyUserHelper::getInstance()->getTotalUserGold(), 280);
    EXPECT_EQ(m_board->getStepCount(), 0);
    // The score is not rolled back, and the restored board plays on.
    EXPECT_EQ(m_board->getScore(), 8);
    tapCell(2, 2);
    EXPECT_EQ(m_board->getCell(2, 2)->getMyIdx(), 3);
}
