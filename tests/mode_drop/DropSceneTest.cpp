// The drop screen in the headless engine: the first block's entry and fall, drags, taps and the
// downward swipe, landing and combining, pause and the background handler, the pause-time item,
// restart, save and resume, and game over.
#include <unistd.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Board/BoardHooks.h"
#include "Drop/TetrisScene.h"
#include "FileRD/CFileRD.h"
#include "Gold/GameItem.h"
#include "Gold/GameItemUI.h"
#include "Gold/MyUserHelper.h"
#include "HeadlessSceneTest.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/LangDict.h"
#include "Shell/ShellHooks.h"
#include "TestFiles.h"
#include "driver/Driver.h"
#include "ze.h"

namespace {

// `v` is the value index, 1 for a 2, 2 for a 4 and so on, going up by one with each doubling.
struct Cell {
    int c, r, v;
};

// A 6x8 board text with the given cells.
std::string boardText(std::initializer_list<Cell> cells) {
    // The text lists the cells column by column, eight rows to a column, with -1 for an empty one:
    // (3, 0) is entry 24 and (4, 1) is entry 33.
    std::vector<int> v(48, -1);
    for (const Cell& k : cells) v[size_t(k.c * 8 + k.r)] = k.v;
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

// Distance between the centres of neighbouring cells. The drags below are given as multiples of
// it, since the scene measures them in cells.
const float kCell = 110;

}  // namespace

// Starts each test from the same state: no saved game, 300 gold and a fixed random seed. A test
// usually writes a save, calls open(), waits with waitEntered() until the block can be steered,
// and then plays by touches or keys while frames(), seconds() and the taps drive the engine.
class DropSceneTest : public zt::HeadlessSceneTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(zt::openGameWorld(s_dir, "zolt-drop"));
    }
    void SetUp() override {
        zt::resetScenes(s_dir);
        // The folder is shared by the whole suite, and a save left by an earlier test would be
        // resumed by open().
        unlink((s_dir + "/tetris.data").c_str());
        ze::Settings* st = ze::Settings::getInstance();
        st->setIntegerForKey("bestScore", 1);  // played before: no guide
        st->setIntegerForKey("BuyItemCount", 1);
        MyUserHelper::ResetForTests();
        MyUserHelper::getInstance()->setTotalUserGold(300);
        // The launch's wiring (the background handler's pause among it), the screens left default.
        AppDelegate::installHooks();
        BoardHooks::resetDefaults();
        Is_OpenSound = true;
        // With a fixed seed the same blocks are dealt in each run. Tests that need a certain value
        // still set it themselves with modifyNumber().
        PUB_SeedRand(11);
        startLog();
    }
    void TearDown() override {
        // The scenes go first, while the hooks a test has set are still in place.
        ze::Director::reset();
        stopLog();
        BoardHooks::resetDefaults();
    }

    // `dealt` is the number of blocks dealt before the save. Opening the scene deals one more, so
    // a save with 61 shows 62 afterwards.
    void writeSave(const std::string& position, int score = 0, double clock = 0, double dealt = 0) {
        char buf[512];
        // The text of an empty board takes 143 characters (48 times "-1" and 47 commas), so the
        // save fits the buffer easily.
        snprintf(buf, sizeof buf, "{\"positionPreT\":\"\",\"positionT\":\"%s\",\"\":%d,\"costtimeT\":%g,\"stepcountT\":%g}",
                 position.c_str(), score, clock, dealt);
        CFileRD file("tetris.data");
        ASSERT_TRUE(file.Write(buf, unsigned(strlen(buf))));
    }
    // createScene gives back the cached scene as long as there is one, so a test that wants to
    // load from the file again resets the director before it calls this.
    TetrisScene* open() {
        CurGameSet = GAME_SET_MODE_TETRIS;
        ze::Scene* scene = TetrisScene::createScene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        run(scene);
        m_drop = TetrisScene::getInstance();
        return m_drop;
    }
    // Frames until the falling block is on the board (at most two seconds).
    bool waitEntered() {
        for (int i = 0; i < 120; ++i) {
            BlockSprite* b = m_drop->getCurBlock();
            // The column stays -1 while the block waits above the board. Being on the board is not
            // enough for the tests: the block must also be free to move.
            if (b && b->getMyPoint().col >= 0 && m_drop->getCurBlock()->getMyCanMove()) return true;
            frames(1);
        }
        return false;
    }
    MatrixPt cur() const { return m_drop->getCurBlock()->getMyPoint(); }
    ze::EventDispatcher* ev() const { return ze::Director::getInstance()->getEventDispatcher(); }
    // Goes 60 down and just 2 sideways, which the scene takes for a downward swipe and neither a
    // tap nor a drag.
    void swipeDown() {
        ev()->dispatchTouchBegan(1, ze::Vec2(360, 700));
        ev()->dispatchTouchMoved(1, ze::Vec2(362, 640));
        ev()->dispatchTouchEnded(1, ze::Vec2(362, 640));
    }
    std::string saveFile() const { return zt::readFile(s_dir + "/tetris.data"); }
    bool played(const char* sound) const {
        // The cast relies on the headless engine running with the recording audio, which keeps its
        // calls as text; a sound is found by a part of that text.
        auto* audio = static_cast<ze::RecordingAudio*>(ze::AudioEngine::getInstance());
        for (const std::string& c : audio->calls)
            if (c.find(sound) != std::string::npos) return true;
        return false;
    }
    void clearSounds() { static_cast<ze::RecordingAudio*>(ze::AudioEngine::getInstance())->calls.clear(); }

    static std::string s_dir;
    TetrisScene* m_drop = nullptr;
};

std::string DropSceneTest::s_dir;

TEST_F(DropSceneTest, FirstBlockEntersAfterOneIntervalAndFallsARowPerTick) {
    ASSERT_TRUE(open());
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PLAYING);
    EXPECT_FLOAT_EQ(m_drop->getFallInterval(), 0.72f);
    EXPECT_FLOAT_EQ(m_drop->getDealtCount(), 1);
    ASSERT_TRUE(m_drop->getCurBlock() && m_drop->getNextBlock());
    EXPECT_EQ(cur().col, -1);
    // Geometry: cells of 110, blocks of 108 (number tiles 3 smaller), origin (30, 120).
    EXPECT_FLOAT_EQ(TetrisScene::getBlockSize().width, 108);
    // The centre of the lowest left cell is half a cell in from the origin: 30 + 55 = 85 and 120 +
    // 55 = 175.
    EXPECT_EQ(TetrisScene::getCellPosition(0, 0), ze::Vec2(85, 175));
    EXPECT_FLOAT_EQ(m_drop->getCurBlock()->getContentSize().width * m_drop->getCurBlock()->getScale(), 105);
    // The waiting block is centred over the board, 30 + 6 * 110 / 2 = 360, and stands 50 higher
    // than the centre of a ninth row would be.
    EXPECT_EQ(m_drop->getNextBlock()->getPosition(), ze::Vec2(360, 120 + 55 + 8 * kCell + 50));

    frames(42);  // with the scene's first frame: 0.717 s
    EXPECT_EQ(cur().col, -1);
    frames(1);  // 0.733 s: the first tick
    EXPECT_EQ(cur().col, 3);
    EXPECT_EQ(cur().row, 7);
    EXPECT_EQ(m_drop->getCurBlock()->getPosition(), TetrisScene::getCellPosition(3, 7));
    // 44 frames are 0.733 s, just over the interval of 0.72 s, so this batch and the next hold one
    // tick each.
    frames(44);
    EXPECT_EQ(cur().row, 6);
    frames(44);
    EXPECT_EQ(cur().row, 5);
    // The slide to the new row takes half an interval, 0.36 s, so after 0.4 s the block must stand
    // exactly on its cell.
    seconds(0.4f);
    EXPECT_EQ(m_drop->getCurBlock()->getPosition(), TetrisScene::getCellPosition(3, 5)) << "moved in half an interval";
}

TEST_F(DropSceneTest, DragLockUntilTheFirstLandingTestThenDragsByHalfAndWholeCells) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitEntered());
    EXPECT_TRUE(m_drop->isDragLocked());
    ev()->dispatchTouchBegan(1, ze::Vec2(300, 600));
    // The finger ends at x = 520, which lies in column 4: (520 - 30) / 110 is 4.45. The release
    // further down uses the same point as a tap.
    ev()->dispatchTouchMoved(1, ze::Vec2(300 + 2 * kCell, 600));
    EXPECT_EQ(cur().col, 3) << "no drag during the half interval after entry";
    // Released on a board cell, the locked drag counts as a tap on that column (4).
    ev()->dispatchTouchEnded(1, ze::Vec2(300 + 2 * kCell, 600));
    EXPECT_EQ(cur().col, 4);
    // Row 2 of the tapped cell does not matter, because a tap chooses a column and leaves the
    // block at its own height.
    tapAt(TetrisScene::getCellPosition(5, 2).x, TetrisScene::getCellPosition(5, 2).y);
    EXPECT_EQ(cur().col, 5);
    // The taps stopped the block's step, so the lock holds until the landing test after the next tick.
    seconds(0.4f);
    EXPECT_TRUE(m_drop->isDragLocked());
    seconds(0.8f);  // the tick at 1.47 s moves the block a row, its landing test follows at 1.83 s
    EXPECT_FALSE(m_drop->isDragLocked());

    // The block starts in column 5, where the second tap put it. Each row goes on from where the
    // last one left the finger, all within a single touch, so the remembered direction and the
    // unused distance carry over from row to row.
    struct Step {
        float dx;
        int col;
    } steps[] = {
        {-0.6f * kCell, 4},  // new direction: more than half a cell
        {-0.6f * kCell, 4},  // the same direction needs a whole cell
        {-0.5f * kCell, 3},  // 1.1 cells since the last step
        {0.6f * kCell, 4},   // turning: half a cell again
        {5 * kCell, 5},      // the edge stops it
    };
    float x = 300;
    ev()->dispatchTouchBegan(1, ze::Vec2(x, 600));
    for (const Step& s : steps) {
        x += s.dx;
        ev()->dispatchTouchMoved(1, ze::Vec2(x, 600));
        EXPECT_EQ(cur().col, s.col) << "after a move by " << s.dx;
    }
    ev()->dispatchTouchEnded(1, ze::Vec2(x, 600));
    // Only x is compared: the row has changed since the block entered, and the edge concerns the
    // column alone.
    EXPECT_EQ(m_drop->getCurBlock()->getPosition().x, TetrisScene::getCellPosition(5, 0).x);
}

TEST_F(DropSceneTest, DragsAndTapsStopAtNeighbours) {
    // Column 1 filled up to row 6 with unequal values.
    writeSave(boardText({{1, 0, 1}, {1, 1, 2}, {1, 2, 1}, {1, 3, 2}, {1, 4, 1}, {1, 5, 2}, {1, 6, 1}}));
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitEntered());
    seconds(0.74f);  // past the first landing test; the block is on its way to row 6
    ASSERT_EQ(cur().row, 6);
    ze::Vec2 left = TetrisScene::getCellPosition(0, 3);
    // The tapped cell is in row 3, but the way is checked in the block's own row 6, where (1, 6)
    // is filled.
    tapAt(left.x, left.y);
    EXPECT_EQ(cur().col, 3) << "a tap across an occupied cell does nothing";
    ev()->dispatchTouchBegan(1, ze::Vec2(400, 600));
    // Four cells to the left of column 3 would be outside the board; column 1 is filled in row 6,
    // so the block gets as far as column 2.
    ev()->dispatchTouchMoved(1, ze::Vec2(400 - 4 * kCell, 600));
    ev()->dispatchTouchEnded(1, ze::Vec2(400 - 4 * kCell, 600));
    EXPECT_EQ(cur().col, 2) << "a drag stops next to the neighbour";

    // A press held a second does not move the block.
    ze::Vec2 right = TetrisScene::getCellPosition(5, 3);
    ev()->dispatchTouchBegan(1, right);
    // 61 frames are just over a second, which is too long for a tap. The short tap on the same
    // spot afterwards does move the block, so the length of the press made the difference.
    frames(61);
    ev()->dispatchTouchEnded(1, right);
    EXPECT_EQ(cur().col, 2);
    tapAt(right.x, right.y);
    EXPECT_EQ(cur().col, 5);
}

TEST_F(DropSceneTest, LandingCombinesWithBothEqualNeighbours) {
    // A 4 on (3, 0), a 4 resting on a 2 in column 4.
    writeSave(boardText({{3, 0, 2}, {4, 0, 1}, {4, 1, 2}}));
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitEntered());
    // Makes the dealt block a 4, whatever the seed gave, so that it equals both the block it will
    // land on and the one beside that place.
    m_drop->getCurBlock()->modifyNumber(2);
    clearSounds();
    swipeDown();
    frames(1);
    EXPECT_TRUE(played(SOUND_MOVE));
    EXPECT_FALSE(m_drop->isTouchEnabledForGame()) << "controls are off while the board settles";
    seconds(0.5f);
    EXPECT_TRUE(played(SOUND_MERGE));
    // Three 4s go into one block: each neighbour that joins raises the index by one, from 2 to 4,
    // and the 16 it makes is the score.
    EXPECT_EQ(m_drop->getScore(), 16);
    ASSERT_TRUE(m_drop->getCell(3, 0));
    EXPECT_EQ(m_drop->getCell(3, 0)->getMyIdx(), 4);
    EXPECT_EQ(m_drop->getCell(3, 0)->getPosition(), TetrisScene::getCellPosition(3, 0));
    ASSERT_TRUE(m_drop->getCell(4, 0));
    // The 2 that carried the right-hand 4 is left alone in its column.
    EXPECT_EQ(m_drop->getCell(4, 0)->getMyIdx(), 1);
    EXPECT_EQ(m_drop->getCell(4, 1), nullptr);
    EXPECT_EQ(m_drop->getCell(3, 1), nullptr);
    EXPECT_TRUE(m_drop->isTouchEnabledForGame());
    EXPECT_FLOAT_EQ(m_drop->getDealtCount(), 2) << "the next block was dealt";
    EXPECT_EQ(m_drop->getBestScore(), 16);
    EXPECT_EQ(ze::Settings::getInstance()->getIntegerForKey("bestScore", 0), 16);
    seconds(0.6f);
    auto* score = dynamic_cast<ze::ui::Text*>(ze::Driver::findFrontMost("txt_score_num", true));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->getString(), "16");
}

TEST_F(DropSceneTest, ChainTwoThenFour) {
    // The dropped 2 lands at (3, 0) between a 2 and a 4. With the left block it makes a 4, which
    // then equals the right one and makes an 8, so the score goes 0, 4, 12.
    writeSave(boardText({{2, 0, 1}, {4, 0, 2}}));
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitEntered());
    m_drop->getCurBlock()->modifyNumber(1);
    swipeDown();
    // Short enough to fall between the two combinations, so the score of the first can be seen by
    // itself.
    seconds(0.15f);
    EXPECT_EQ(m_drop->getScore(), 4) << "the left 2 joined first";
    seconds(0.5f);
    EXPECT_EQ(m_drop->getScore(), 12);
    ASSERT_TRUE(m_drop->getCell(3, 0));
    EXPECT_EQ(m_drop->getCell(3, 0)->getMyIdx(), 3);
    EXPECT_EQ(m_drop->getBoardLayer()->getChildrenCount(), 1u + 48u + 1u + 2u) << "panel, cells, the 8, two new blocks";
}

TEST_F(DropSceneTest, DownwardSwipeOnARestingBlockLandsAtOnceWithoutSound) {
    writeSave(boardText({{3, 0, 1}, {3, 1, 2}, {3, 2, 1}, {3, 3, 2}, {3, 4, 1}, {3, 5, 2}}));
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitEntered());
    // A 32 differs from the 4 below it, so the landing combines nothing and the block itself stays
    // to be checked.
    m_drop->getCurBlock()->modifyNumber(5);
    seconds(0.74f);  // on (3, 6), resting on the 4
    ASSERT_EQ(cur().row, 6);
    clearSounds();
    // Kept because getCurBlock() changes with the landing. No frame runs between the swipe and the
    // checks, so the block must have landed, and the next one been dealt, within the touch events
    // themselves.
    BlockSprite* block = m_drop->getCurBlock();
    swipeDown();
    EXPECT_EQ(m_drop->getCell(3, 6), block);
    EXPECT_NE(m_drop->getCurBlock(), block) << "the next block was dealt";
    EXPECT_FALSE(played(SOUND_MOVE));
}

TEST_F(DropSceneTest, PauseSavesAndBackKeyContinues) {
    writeSave(boardText({{0, 0, 3}}), 40, 12.5, 61);
    ASSERT_TRUE(open());
    EXPECT_EQ(m_drop->getScore(), 40);
    // The save said 61, and opening dealt one more. 62 lies between 60 and 119, hence the interval
    // of 0.66 s below.
    EXPECT_FLOAT_EQ(m_drop->getDealtCount(), 62);
    EXPECT_FLOAT_EQ(m_drop->getFallInterval(), 0.66f) << "the interval goes on where it was";
    seconds(0.5f);
    // The background handler pauses a game in play.
    ASSERT_TRUE(g_shellPauseDropGame);
    g_shellPauseDropGame();
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PAUSED);
    EXPECT_TRUE(m_drop->getPausePanel()->isVisible());
    // The clock is read right after the pause and must stand still through the following second.
    float clock = m_drop->getGameClock();
    seconds(1);
    EXPECT_FLOAT_EQ(m_drop->getGameClock(), clock);
    g_shellPauseDropGame();  // already paused: nothing
    EXPECT_TRUE(m_drop->getPausePanel()->isVisible());

    ze::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(ze::KEY_BACK);
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PLAYING);
    EXPECT_FALSE(m_drop->getPausePanel()->isVisible());
    // The same key action does the opposite in play: the first release above closed the panel,
    // this one opens it. KEY_BACK and KEY_BACKSPACE both work for it.
    ze::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(ze::KEY_BACKSPACE);
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PAUSED);

    // The written save: members in order, the score under the empty name.
    frames(3);
    ze::Director::reset();  // the screen goes; its file writes what is pending
    std::string file = saveFile();
    ASSERT_GT(file.size(), 8u);
    // The file is a four-byte length, the JSON text and the tail "over", so the text runs from
    // offset 4 to the tail.
    std::string json = file.substr(4, file.find("over") - 4);
    char want[512];
    snprintf(want, sizeof want, "{\"positionPreT\":\"%s\",\"positionT\":\"%s\",\"\":40,\"costtimeT\":",
             boardText({{0, 0, 3}}).c_str(), boardText({{0, 0, 3}}).c_str());
    // The comparison ends right after "costtimeT": because the clock's digits depend on the frames
    // played so far.
    EXPECT_EQ(json.substr(0, strlen(want)), want);
    EXPECT_NE(json.find(",\"stepcountT\":62"), std::string::npos) << json;

    // A new scene resumes the score, clock and dealt count.
    ASSERT_TRUE(open());
    EXPECT_EQ(m_drop->getScore(), 40);
    // A small tolerance, because open() has already run the new scene's first frame.
    EXPECT_NEAR(m_drop->getGameClock(), clock, 0.05f);
    // The save holds 62, the count after the first opening, and this second opening has dealt one
    // more.
    EXPECT_FLOAT_EQ(m_drop->getDealtCount(), 63);
    ASSERT_TRUE(m_drop->getCell(0, 0));
    EXPECT_EQ(m_drop->getCell(0, 0)->getMyIdx(), 3);
}

TEST_F(DropSceneTest, PauseTimeItem) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitEntered());
    // With false the search also finds a node that is hidden, as this label is until pause time
    // has been bought.
    auto* label = dynamic_cast<ze::ui::Text*>(ze::Driver::findFrontMost("lb_pausetime", false));
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isVisible());

    // The first purchase costs 20 gold, as the step from 300 to 280 below shows, so 10 are not
    // enough.
    MyUserHelper::getInstance()->setTotalUserGold(10);
    ASSERT_TRUE(tapName("btn_pausetime"));
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PAUSED);
    ASSERT_TRUE(m_drop->getItemUI()->isVisible());
    ASSERT_TRUE(tapName("btn_ok"));
    EXPECT_TRUE(toasted("Not Gold Enough"));
    EXPECT_EQ(m_drop->getPauseSeconds(), 0);
    // A refused purchase also closes the item window and lets the game go on; it does not leave
    // the player paused.
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PLAYING);

    MyUserHelper::getInstance()->setTotalUserGold(300);
    ASSERT_TRUE(tapName("btn_pausetime"));
    ASSERT_TRUE(tapName("btn_ok"));
    EXPECT_EQ(MyUserHelper::getInstance()->getTotalUserGold(), 280);
    EXPECT_EQ(m_drop->getPauseSeconds(), 10);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "10");
    // The number of purchases in this game is stored, and the price rises with it: 20 for the
    // first, 40 for the second.
    EXPECT_EQ(ze::Settings::getInstance()->getIntegerForKey("buypausetimeT", 0), 1);
    int row = cur().row;
    seconds(1.1f);
    EXPECT_EQ(label->getString(), "09");
    // Together with the 1.1 s before, this is 4.1 s, time enough for five rows at 0.72 s each, so
    // an unchanged row shows that the block is really being held.
    seconds(3);
    EXPECT_EQ(cur().row, row) << "the block stands while pause time is left";
    // Second purchase costs 40; cancel leaves everything as it was.
    ASSERT_TRUE(tapName("btn_pausetime"));
    auto* price = dynamic_cast<ze::ui::Text*>(ze::Driver::findFrontMost("txt_item_price", true));
    ASSERT_TRUE(price);
    EXPECT_EQ(price->getString(), "Price 40 Gold");
    ASSERT_TRUE(tapName("btn_cancel"));
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PLAYING);
    // With the 4.1 s from before the item window this makes 11.6 s of play, more than the 10 that
    // were bought.
    seconds(7.5f);
    EXPECT_EQ(m_drop->getPauseSeconds(), 0);
    EXPECT_FALSE(label->isVisible());
    // Two intervals of 0.72 s fit into 1.5 s, so at least one tick is certain to move the block.
    seconds(1.5f);
    EXPECT_LT(cur().row, row) << "falling again";
}

TEST_F(DropSceneTest, RestartFromThePausePanelStartsAfresh) {
    // Score, clock and dealt count all differ from a new game's values, so whatever the restart
    // failed to clear would show in the checks below.
    writeSave(boardText({{0, 0, 3}, {5, 0, 2}}), 90, 30, 5);
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitEntered());
    seconds(0.5f);
    ASSERT_TRUE(tapName("btn_pause"));
    ASSERT_TRUE(m_drop->getPausePanel()->isVisible());
    ASSERT_TRUE(tapName("btn_restart"));
    EXPECT_FALSE(m_drop->getPausePanel()->isVisible());
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PLAYING);
    EXPECT_EQ(m_drop->getScore(), 0);
    EXPECT_FLOAT_EQ(m_drop->getDealtCount(), 1);
    EXPECT_EQ(m_drop->getCell(0, 0), nullptr);
    // The panel, the 48 cells and the two newly dealt blocks: the sprites of the old game must be
    // gone from the layer as well as from the grid.
    EXPECT_EQ(m_drop->getBoardLayer()->getChildrenCount(), 1u + 48u + 2u);
    // The drag lock does not come back with a new game.
    ASSERT_TRUE(waitEntered());
    EXPECT_FALSE(m_drop->isDragLocked());
    ev()->dispatchTouchBegan(1, ze::Vec2(300, 600));
    ev()->dispatchTouchMoved(1, ze::Vec2(300 + 0.6f * kCell, 600));
    ev()->dispatchTouchEnded(1, ze::Vec2(300 + 0.6f * kCell, 600));
    // 0.6 of a cell is enough for the first step of a drag, and it works straight after the entry,
    // when a first game would still hold the lock.
    EXPECT_EQ(cur().col, 4);
}

TEST_F(DropSceneTest, FilledEntryCellEndsTheGame) {
    // Column 3 full to row 6, no equal neighbours: the next block settles in (3, 7).
    writeSave(boardText({{3, 0, 1}, {3, 1, 2}, {3, 2, 3}, {3, 3, 1}, {3, 4, 2}, {3, 5, 3}, {3, 6, 1}}), 20);
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitEntered());
    // A 64 has no equal in the column, so it can't combine with the 2 under it and stays in the
    // entry cell.
    m_drop->getCurBlock()->modifyNumber(6);
    clearSounds();
    // Long enough for the landing test, which comes half an interval (0.36 s) after the entry.
    seconds(0.5f);
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_OVER);
    EXPECT_TRUE(played(SOUND_FAIL));
    EXPECT_EQ(m_drop->getPositionText(), "");
    EXPECT_EQ(Cur_TotalScore, 20);
    // The finished board stays on the screen for a while: the drop scene still runs about 2 s
    // after the entry and has been replaced at about 3.5 s.
    seconds(1.5f);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), TetrisScene::kSceneTag);
    seconds(1.5f);
    ze::Scene* now = ze::Director::getInstance()->getRunningScene();
    ASSERT_TRUE(now);
    EXPECT_NE(now->getTag(), TetrisScene::kSceneTag);
    // The replaced scene is let go within the next frames, and getInstance() gives null once it
    // has been destroyed.
    frames(2);
    EXPECT_EQ(TetrisScene::getInstance(), nullptr) << "the screen went with its scene";
    // The save says: no game in progress.
    ASSERT_TRUE(open());
    EXPECT_EQ(m_drop->getScore(), 0);
    EXPECT_EQ(m_drop->getCell(3, 0), nullptr);
}

TEST_F(DropSceneTest, ResumedWithTheEntryCellFilledEndsAtTheFirstTick) {
    // The column is filled up to the entry cell with alternating 2s and 4s, so nothing in it is
    // equal to its neighbour.
    writeSave(boardText({{3, 7, 1}, {3, 6, 2}, {3, 5, 1}, {3, 4, 2}, {3, 3, 1}, {3, 2, 2}, {3, 1, 1}, {3, 0, 2}}));
    ASSERT_TRUE(open());
    // Just past the first tick at 0.72 s, where the block would have entered.
    seconds(0.8f);
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_OVER);
    EXPECT_EQ(m_drop->getCurBlock()->getMyPoint().col, -1) << "not recorded outside the board";
}

TEST_F(DropSceneTest, FirstVisitShowsTheGuideAndPauses) {
    // A missing bestScore is what makes this a first visit; SetUp stores one so that the other
    // tests open without the guide.
    ze::Settings::getInstance()->deleteValueForKey("bestScore");
    bool shown = false;
    // Stands in for the real guide: it notes the call and gives the scene an empty node as
    // overlay. The close callback is ignored, since the test closes the guide with the back key.
    // The lambda refers to a local variable, so it must not outlive the test; TearDown puts the
    // default hook back.
    BoardHooks::showGuide = [&shown](ze::Node* parent, std::function<void()>) -> ze::Node* {
        shown = true;
        ze::Node* n = ze::Node::create();
        parent->addChild(n);
        return n;
    };
    ASSERT_TRUE(open());
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PAUSED);
    ze::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(ze::KEY_BACK);
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PLAYING);
    // The overlay is hidden and not destroyed, so it can still be asked for after the guide was
    // closed.
    EXPECT_FALSE(m_drop->getGuideOverlay()->isVisible());
}

TEST_F(DropSceneTest, LeaderboardAndHomeFromThePausePanel) {
    // The stub scenes carry names of their own, by which the checks below tell which hook was
    // followed.
    BoardHooks::rankScene = []() {
        ze::Scene* s = ze::Scene::create();
        s->setName("rank_stub");
        return s;
    };
    BoardHooks::startScene = []() {
        ze::Scene* s = ze::Scene::create();
        s->setName("start_stub");
        return s;
    };
    ASSERT_TRUE(open());
    ze::Scene* own = ze::Director::getInstance()->getRunningScene();
    ASSERT_TRUE(tapName("btn_pause"));
    ASSERT_TRUE(tapName("btn_ranking"));
    seconds(1.2f);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getName(), "rank_stub");
    // The leaderboard was laid on top of the drop scene, so popping it brings back the very same
    // scene object, still paused.
    ze::Director::getInstance()->popScene();
    frames(2);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene(), own);
    EXPECT_EQ(TetrisScene::createScene(), own) << "the cached scene comes back as it was";
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PAUSED);

    ASSERT_TRUE(tapName("btn_gohome"));
    // This call creates a new scene and is made for the comparison alone; the transition to the
    // start screen is already under way.
    EXPECT_NE(TetrisScene::createScene(), own) << "going home clears the cache";
    seconds(1.2f);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getName(), "start_stub");
}

TEST_F(DropSceneTest, ExitSavesAGameThatWasNeverPaused) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitEntered());
    swipeDown();
    seconds(0.5f);
    ASSERT_TRUE(m_drop->getCell(3, 0));
    // The value depends on the seed, so it is read from the board and then looked for in the file
    // and in the resumed game.
    int landed = m_drop->getCell(3, 0)->getMyIdx();
    ASSERT_EQ(m_drop->getGameState(), ZOLT_STATE_PLAYING);

    // What the engine's shutdown does when the window is closed in the middle of play.
    BoardCore::flushActiveSave();
    std::string file = saveFile();
    // The length header and the tail take 8 bytes, so a longer file has a payload.
    ASSERT_GT(file.size(), 8u) << "the game in play reached the disk";
    EXPECT_NE(file.find("\"positionT\":\"" + boardText({{3, 0, landed}}) + "\""), std::string::npos) << file;

    ze::Director::reset();
    ASSERT_TRUE(open());
    ASSERT_TRUE(m_drop->getCell(3, 0));
    EXPECT_EQ(m_drop->getCell(3, 0)->getMyIdx(), landed);
}

// Holds the animated landing of the scene against the pure rules: DropRules_Resolve works out
// score and board for the same drop beforehand, and the scene has to arrive at both.
TEST_F(DropSceneTest, LandingPlaysTheChainTheRulesResolve) {
    struct Case {
        const char* what;
        std::string board;
        int block;  // value index of the dropped block (column 3)
    } cases[] = {
        {"two equal neighbours at once", boardText({{3, 0, 2}, {4, 0, 1}, {4, 1, 2}}), 2},
        {"a chain of two combinations", boardText({{2, 0, 1}, {4, 0, 2}}), 1},
        {"a combination lets a block fall onto its equal",
         boardText({{3, 0, 3}, {3, 1, 1}, {2, 0, 5}, {2, 1, 2}, {2, 2, 2}}), 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        writeSave(k.board, 30);
        ASSERT_TRUE(open());
        ASSERT_TRUE(waitEntered());
        m_drop->getCurBlock()->modifyNumber(k.block);
        // The rule's answer for the block landing where the drop takes it.
        BoardGrid want = m_drop->getGrid();
        // `want` is a copy, so working out the answer leaves the scene's grid alone. The landing
        // row comes from the same rule that is used for a drop.
        MatrixPt at{cur().col, DropRules_DropRow(want, cur().col, cur().row)};
        want.at(at.col, at.row) = k.block;
        DropChain chain = DropRules_Resolve(want, {at});
        // A case in which nothing combined would compare two unchanged boards and prove nothing
        // about chains.
        ASSERT_FALSE(chain.combines.empty());
        swipeDown();
        // Time for the fall and for every combination of the longest case to play out.
        seconds(1.5f);
        EXPECT_EQ(m_drop->getScore(), 30 + chain.gain);
        const BoardGrid& got = m_drop->getGrid();
        for (int c = 0; c < got.cols; ++c)
            for (int r = 0; r < got.rows; ++r) {
                BlockSprite* t = m_drop->getCell(c, r);
                // Blocks dealt since sit outside the board until they land.
                EXPECT_EQ(got.at(c, r), want.at(c, r)) << c << "," << r;
                // The scene keeps the board twice, as numbers and as sprites; this checks that the
                // two still agree after the chain.
                EXPECT_EQ(t ? t->getMyIdx() : -1, got.at(c, r)) << c << "," << r;
            }
        // Does by hand what happens between two tests, so that the next case loads its own save in
        // a new scene. bestScore is stored again to keep the guide away.
        ze::Director::reset();
        zt::resetScenes(s_dir);
        ze::Settings::getInstance()->setIntegerForKey("bestScore", 1);
    }
}

TEST_F(DropSceneTest, KeysMoveDropAndPause) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitEntered());
    // The driver wants streams, but the commands are handed straight to execute(), so the input
    // stays empty.
    std::istringstream in;
    std::ostringstream out;
    ze::Driver driver(in, out);
    struct Step {
        const char* key;
        int col;
    } steps[] = {{"left", 2}, {"a", 1}, {"right", 2}, {"d", 3}, {"d", 4}, {"d", 5}, {"right", 5}};
    // The block starts in the entry column 3. The last "right" is pressed at column 5 and must
    // leave it at the edge.
    for (const Step& s : steps) {
        driver.execute(std::string("press ") + s.key);
        EXPECT_EQ(cur().col, s.col) << s.key;
    }
    // P pauses and continues: the block waits meanwhile.
    driver.execute("press p");
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PAUSED);
    EXPECT_TRUE(m_drop->getPausePanel()->isVisible());
    MatrixPt held = cur();
    // More than two intervals, so a block that was not held would be at least two rows lower.
    seconds(2.0f);
    EXPECT_EQ(cur().row, held.row);
    driver.execute("press p");
    EXPECT_EQ(m_drop->getGameState(), ZOLT_STATE_PLAYING);
    EXPECT_FALSE(m_drop->getPausePanel()->isVisible());

    // Down, S and Space drop the block to the bottom of its column, as the downward swipe does;
    // each in a column of its own, so that nothing combines.
    struct Drop {
        const char* key;
        int lefts;
    } drops[] = {{"down", 0}, {"s", 3}, {"space", 0}};
    // The first block still stands in column 5, where the steps above took it. The second enters
    // in column 3 and goes three to the left, to column 0; the third falls in column 3.
    for (const Drop& d : drops) {
        const char* key = d.key;
        SCOPED_TRACE(key);
        ASSERT_TRUE(waitEntered());
        for (int i = 0; i < d.lefts; ++i) driver.execute("press a");
        BlockSprite* block = m_drop->getCurBlock();
        int col = cur().col;
        // Worked out before the key is pressed, because afterwards the block itself fills that
        // cell and the rule would give another row.
        int row = DropRules_DropRow(m_drop->getGrid(), col, cur().row);
        driver.execute(std::string("press ") + key);
        seconds(0.3f);
        EXPECT_EQ(m_drop->getCell(col, row), block);
        EXPECT_FALSE(block->getMyCanMove());
    }
}

TEST_F(DropSceneTest, NothingFallsDuringTheFadeIn) {
    for (bool resumed : {false, true}) {
        SCOPED_TRACE(resumed ? "resumed game" : "new game");
        if (resumed) writeSave(boardText({{0, 0, 1}, {1, 0, 2}}), 10, 30.0, 40);
        // An empty scene has to be running first, so that the drop scene has something to replace
        // with a fade.
        run(ze::Scene::create());
        CurGameSet = GAME_SET_MODE_TETRIS;
        ze::Director::getInstance()->replaceScene(TetrisScene::createScene(), 1.0f);
        frames(1);
        m_drop = TetrisScene::getInstance();
        ASSERT_NE(m_drop, nullptr);
        float clock = m_drop->getGameClock();
        // With the frame before, 59 frames of the one-second fade have passed, and neither the
        // clock nor the first block may have moved.
        frames(58);  // the fade-in's second ends on the next frame
        EXPECT_EQ(m_drop->getGameClock(), clock) << "the clock waits for the fade-in";
        ASSERT_TRUE(m_drop->getCurBlock());
        EXPECT_EQ(cur().col, -1) << "the first block still waits above the board";
        EXPECT_EQ(m_drop->getPositionText(), resumed ? boardText({{0, 0, 1}, {1, 0, 2}}) : "");
        seconds(1.0f);
        // Of the second that follows, one frame may still belong to the fade, so the clock must
        // have gained more than 0.9 and not a full 1.0. That is also past the 0.72 s interval
        // after which the first block enters.
        EXPECT_GT(m_drop->getGameClock(), clock + 0.9f);
        EXPECT_EQ(cur().col, DROP_ENTRY_COL) << "and enters once the scene is in";
        ze::Director::reset();
        zt::resetScenes(s_dir);
        ze::Settings::getInstance()->setIntegerForKey("bestScore", 1);
    }
}
