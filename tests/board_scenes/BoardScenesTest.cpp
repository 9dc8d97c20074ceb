// The classic board screens: geometry, swipes, merges, the restart dialog, play time, best score,
// undo and halve, save and resume, the back key and game over.
#include <cmath>

#include "BoardSceneFixture.h"
#include "Board/BoardHooks.h"
#include "Gold/GameItem.h"
#include "Gold/GameItemUI.h"
#include "Gold/MyUserHelper.h"
#include "Shell/LangDict.h"
#include "platform/HostMethods.h"
#include "ze.h"

namespace {

// A 4x4 board with one 2 at (c, r).
std::string single(int c, int r, int index = 1) {
    std::vector<int> cells(16, -1);
    // Cells run column by column from the bottom left, so (c, r) is index c * 4 + r: (1, 1) is
    // cell 5 and (0, 3) is cell 3, the top of the first column.
    cells[size_t(c * 4 + r)] = index;
    return boardText(cells);
}

// Full and no equal neighbours: 2 and 4 in a checkerboard.
std::string deadBoard(int n) {
    std::vector<int> cells;
    // A step to any neighbour changes c + r by one, so the indices alternate between 1 and 2 and
    // no two equal tiles touch. With every cell filled as well, no swipe can slide or merge
    // anything, for any n.
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) cells.push_back((c + r) % 2 + 1);
    return boardText(cells);
}

// The balance is read from the helper on every call, so a check made after a purchase sees the new
// amount.
float gold() { return float(MyUserHelper::getInstance()->getTotalUserGold()); }

}  // namespace

// A tile's drawn size is its content width times its scale, so a tile whose appearing animation
// stops at the wrong scale shows up here. Both board sizes are tried because the block size
// depends on the mode.
TEST_F(BoardSceneTest, TileThatAppearsInPlayEndsAtTheSizeOfTheOthers) {
    for (const GAME_SET* mode : {&GAME_SET_MODE_44, &GAME_SET_MODE_55}) {
        SCOPED_TRACE(mode->gameKey);
        // One tile in the corner: a swipe right moves it, and one new tile appears.
        std::vector<int> cells(size_t(mode->cols * mode->rows), -1);
        cells[0] = 1;
        writeSave(*mode, boardText(cells));
        ASSERT_TRUE(open(*mode));
        swipe(200, 0);
        // The scale is read only after the slide and the appearing animation have had time to
        // finish; before that it would be a value in between.
        seconds(0.5f);
        ASSERT_EQ(tileCount(), 2);
        for (int c = 0; c < mode->cols; ++c)
            for (int r = 0; r < mode->rows; ++r)
                if (BlockSprite* t = m_board->getCell(c, r)) {
                    // The block size is asked for after the board is open, because it belongs to
                    // the mode that is running. The moved tile and the new one are held to the
                    // same width, 3 units under the block.
                    EXPECT_FLOAT_EQ(t->getContentSize().width * t->getScale(), NZoltUI::getBlockSize().width - 3)
                        << c << "," << r;
                }
        // The running board goes before the next mode is opened, so the second pass does not start
        // on the scene left by the first.
        ze::Director::reset();
        zt::resetScenes(s_dir);
    }
}

// Four cells of 165 make a board 660 wide. The centre of column 0 is half a cell, 82.5, plus a
// left margin of 30, which gives 112.5; row 0 is centred half a cell above 120, at 202.5. Rows
// count upwards.
TEST_F(BoardSceneTest, FourByFourGeometry) {
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    EXPECT_EQ(NZoltUI::getCellSize().width, 165);
    EXPECT_EQ(NZoltUI::getBlockSize().width, 155);
    ze::Vec2 p = NZoltUI::getCellPosition(0, 0);
    EXPECT_FLOAT_EQ(p.x, 112.5f);
    EXPECT_FLOAT_EQ(p.y, 120 + 82.5f);
    // A column outside the board gives the marker (-1, -1) instead of a position worked out from
    // the index.
    EXPECT_EQ(NZoltUI::getCellPosition(-1, 0), ze::Vec2(-1, -1));
    BlockSprite* bg = m_board->getBgCell(0, 0);
    ASSERT_TRUE(bg);
    EXPECT_FLOAT_EQ(bg->getContentSize().width * bg->getScale(), 155);
    EXPECT_EQ(bg->getPosition(), p);
    // The one tile of a new game is a number tile drawn 3 units smaller.
    ASSERT_EQ(tileCount(), 1);
    // The test does not assume where a new game puts its tile, so it looks through all the cells
    // and checks the one that is filled.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (BlockSprite* t = m_board->getCell(c, r)) {
                EXPECT_FLOAT_EQ(t->getContentSize().width * t->getScale(), 152);
                EXPECT_EQ(t->getPosition(), NZoltUI::getCellPosition(c, r));
            }
    // Half a block is 77.5, so a point 77 to the right of the centre still hits column 0. The
    // block ends at 190 and the next begins at 200; the second point, at 192.5, lies in that gap
    // and hits nothing.
    MatrixPt hit = m_board->getPosPtByPoint(ze::Vec2(112.5f + 77, 202.5f));
    EXPECT_EQ(hit.col, 0);
    MatrixPt gap = m_board->getPosPtByPoint(ze::Vec2(112.5f + 80, 202.5f));  // between two blocks
    EXPECT_EQ(gap.col, -1);
}

TEST_F(BoardSceneTest, BannerOffsetRaisesTheBoard) {
    // The offset has to be on offer before the board opens. The stub answers only the key
    // "AdOffset" and returns null for any other parameter the game asks for.
    ze::HostMethods::getInstance()->registerMethod(
        "com/velmora/common/BaseActivityHelper", "getOnlineConfigParams", "(Ljava/lang/String;)Ljava/lang/String;",
        [](const std::vector<ze::HostValue>& a) {
            return a.size() == 1 && a[0].s == "AdOffset" ? ze::HostValue::text("50") : ze::HostValue::null();
        });
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    // The stub can go as soon as the board is open: the raised position below, 252.5 for the
    // centre of row 0, holds without it.
    ze::HostMethods::getInstance()->clear();
    EXPECT_FLOAT_EQ(NZoltUI::getCellPosition(0, 0).y, 50 + 120 + 82.5f);
}

// A swipe counts from 60 units along one axis, 60 included. The axes are measured separately:
// (-59, -59) is about 83 units long and still does nothing. The longer axis gives the direction,
// so (130, 50) goes right, and a tie such as (70, 70) is taken as vertical.
TEST_F(BoardSceneTest, SwipeThresholdsAndDirections) {
    struct Case {
        float dx, dy;
        int toC, toR;  // where the 2 from (1, 1) ends; -1: it stays
    } cases[] = {
        {59, 0, -1, -1}, {0, 59, -1, -1}, {-59, -59, -1, -1}, {60, 0, 3, 1}, {-60, 0, 0, 1},
        {0, 60, 1, 3},   {0, -60, 1, 0},  {70, 70, 1, 3},     {-70, -70, 1, 0}, {130, 50, 3, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "swipe " << k.dx << "," << k.dy);
        writeSave(GAME_SET_MODE_44, single(1, 1));
        ASSERT_TRUE(open(GAME_SET_MODE_44));
        swipe(k.dx, k.dy);
        // A swipe that is too short must leave no trace: no new tile and no step counted. A real
        // move adds 2 to the step count and leaves the old tile plus a new one.
        if (k.toC < 0) {
            EXPECT_EQ(tilesText(), single(1, 1));
            EXPECT_EQ(m_board->getStepCount(), 0);
        } else {
            ASSERT_TRUE(m_board->getCell(k.toC, k.toR));
            EXPECT_EQ(m_board->getCell(k.toC, k.toR)->getMyIdx(), 1);
            EXPECT_EQ(tileCount(), 2) << "a tile appears after a move";
            EXPECT_EQ(m_board->getStepCount(), 2);
        }
        // Each case needs its own board, resumed from the save written at the top of the loop.
        ze::Director::reset();
    }
}

// The events are sent by hand because the swipe helper would end the touch. The first move event
// is 70 up and makes the move; the second is 100 to the right of the start, enough for a swipe of
// its own, and must be ignored until the finger is lifted.
TEST_F(BoardSceneTest, OneMovePerTouch) {
    writeSave(GAME_SET_MODE_44, single(0, 0));
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    ze::EventDispatcher* ev = ze::Director::getInstance()->getEventDispatcher();
    ev->dispatchTouchBegan(1, ze::Vec2(300, 400));
    ev->dispatchTouchMoved(1, ze::Vec2(300, 470));
    ev->dispatchTouchMoved(1, ze::Vec2(400, 470));  // still the same touch: no second move
    ev->dispatchTouchEnded(1, ze::Vec2(400, 470));
    EXPECT_EQ(m_board->getStepCount(), 2);
    ASSERT_TRUE(m_board->getCell(0, 3));
    // The board is free again once the new tile is placed: the next touch, one frame later while
    // the tile is still sliding (0.035 s), makes its move and the tile is snapped on its way.
    BlockSprite* moved = m_board->getCell(0, 3);
    // This proves that the slide is still running; without it the second touch would not test a
    // move that interrupts an animation.
    ASSERT_NE(moved->getPosition(), NZoltUI::getCellPosition(0, 3));
    ev->dispatchTouchBegan(1, ze::Vec2(300, 400));
    ev->dispatchTouchMoved(1, ze::Vec2(300, 330));
    ev->dispatchTouchEnded(1, ze::Vec2(300, 330));
    // Two accepted moves at 2 steps each give 4. A count still at 2 would mean that the second
    // touch was refused.
    EXPECT_EQ(m_board->getStepCount(), 4);
    EXPECT_EQ(moved->getMyPoint().row, 0);
    seconds(0.2f);
    // The tile's own cell is asked for, so this compares what is drawn with what the board has
    // stored after the interrupted slide.
    EXPECT_EQ(moved->getPosition(), NZoltUI::getCellPosition(moved->getMyPoint().col, 0));
}

// The target moves only when a merge reaches or passes it, and then to the index after the merged
// tile. Two tiles of index 9 (512) make index 10 (1024), so target 10 becomes 11 (2048). Two of
// index 11 make 12, so the target jumps to 13 (8192). Index 16 is the last one with a number; past
// it the hint congratulates.
TEST_F(BoardSceneTest, HintFollowsTheTarget) {
    struct Case {
        int mergeIdx;    // two tiles of this index merge in the bottom row
        int target;      // saved target index
        int newTarget;
        const char* hint;
    } cases[] = {
        {3, 10, 10, "Target block 1024"},   // 16 below the target: nothing changes
        {9, 10, 11, "Target block 2048"},   // 1024 reached
        {11, 10, 13, "Target block 8192"},  // a tile beyond the target moves it past that tile
        {15, 16, 17, "Congratulations, Completed the Highest Score"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "merge of index " << k.mergeIdx);
        std::vector<int> cells(16, -1);
        // Cells 0 and 4 are (0, 0) and (1, 0), side by side in the bottom row, so a swipe left
        // merges them into one tile of the next index.
        cells[0] = cells[4] = k.mergeIdx;
        writeSave(GAME_SET_MODE_44, boardText(cells), 0, "", k.target);
        ASSERT_TRUE(open(GAME_SET_MODE_44));
        swipe(-100, 0);
        EXPECT_EQ(m_board->getTargetIdx(), k.newTarget);
        auto* hint = dynamic_cast<ze::ui::Text*>(ze::Driver::findFrontMost("txt_hint", true));
        // The cast gives null both when the widget is missing and when it is of another type, so
        // this guards the read below against either.
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->getString(), k.hint);
        ze::Director::reset();
    }
}

// The pair nearest the edge the tiles move towards merges first: rows 2 and 1 join at the top, and
// the tile from row 0 follows into row 2. If the lower pair merged first, the 4 and the 2 would
// change places.
TEST_F(BoardSceneTest, MergesAnimateAndScore) {
    // Column 0 bottom to top: 2, 2, 2, empty; swiped up: 4 on top, 2 below it, score 4.
    std::vector<int> cells(16, -1);
    cells[0] = cells[1] = cells[2] = 1;
    writeSave(GAME_SET_MODE_44, boardText(cells));
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    ze::Node* layer = m_board->getBoardLayer();
    // Counted while the three starting tiles are on the layer. The merge takes one away and the
    // move adds one, so the count must return to this value; a higher one would mean that a merged
    // tile was left behind.
    size_t before = layer->getChildrenCount();
    swipe(0, 80);
    ASSERT_TRUE(m_board->getCell(0, 3));
    ASSERT_TRUE(m_board->getCell(0, 2));
    // The cells, labels and score hold their final values right after the swipe, while the tiles
    // are still moving. Only positions, scales and the score text have to wait for the animation.
    EXPECT_EQ(m_board->getCell(0, 3)->getMyIdx(), 2);
    EXPECT_EQ(m_board->getCell(0, 3)->getNumberLabel()->getString(), "4");
    EXPECT_EQ(m_board->getCell(0, 3)->getColor(), BLOCK_COLORS[2]);
    EXPECT_EQ(m_board->getCell(0, 2)->getMyIdx(), 1);
    EXPECT_EQ(m_board->getScore(), 4);
    EXPECT_EQ(tileCount(), 3);  // two left from the slide, one new
    seconds(0.5f);
    // The merged-away tile has left the board; the new one has joined it.
    EXPECT_EQ(layer->getChildrenCount(), before);
    EXPECT_EQ(m_board->getCell(0, 2)->getPosition(), NZoltUI::getCellPosition(0, 2));
    // The merged tile ends at the full block size, the slid one keeps its own.
    EXPECT_FLOAT_EQ(m_board->getCell(0, 3)->getScale() * 160, 155);
    EXPECT_FLOAT_EQ(m_board->getCell(0, 2)->getScale() * 160, 152);
    // The score texts follow once the "+4" has risen.
    auto* score = dynamic_cast<ze::ui::Text*>(ze::Driver::findFrontMost("txt_score_num", true));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->getString(), "4");
}

// The saved best score is 2 and merging two 4s scores 8, so the move must raise it. The touch is
// sent in parts so that the settings can be read between the move event and the end of the touch.
TEST_F(BoardSceneTest, BestScoreIsStoredAtOnce) {
    ze::Settings::getInstance()->setIntegerForKey(GAME_SET_MODE_44.keyBestScore, 2);
    std::vector<int> cells(16, -1);
    cells[0] = cells[4] = 2;  // two 4s side by side in the bottom row
    writeSave(GAME_SET_MODE_44, boardText(cells));
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    EXPECT_EQ(m_board->getBestScore(), 2);
    ze::EventDispatcher* ev = ze::Director::getInstance()->getEventDispatcher();
    ev->dispatchTouchBegan(1, ze::Vec2(500, 500));
    ev->dispatchTouchMoved(1, ze::Vec2(400, 500));
    // Before the touch even ends, and long before any game over.
    EXPECT_EQ(ze::Settings::getInstance()->getIntegerForKey(GAME_SET_MODE_44.keyBestScore, 0), 8);
    EXPECT_EQ(m_board->getBestScore(), 8);
    ev->dispatchTouchEnded(1, ze::Vec2(400, 500));
}

// The saved score of 120 stays under the best score of 500, so the restart has a score to clear
// and a best score that must survive it. The two tiles, an 8 at (0, 0) and a 16 at (1, 1), make an
// unwanted restart visible in the board text.
TEST_F(BoardSceneTest, RestartOnlyThroughTheDialogWhilePlaying) {
    std::vector<int> cells(16, -1);
    cells[0] = 3;
    cells[5] = 4;
    writeSave(GAME_SET_MODE_44, boardText(cells), 120);
    ze::Settings::getInstance()->setIntegerForKey(GAME_SET_MODE_44.keyBestScore, 500);
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    std::string start = tilesText();

    ASSERT_TRUE(tapWidget("btn_restart"));
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_PAUSED);
    EXPECT_TRUE(m_board->getRestartDialog()->isVisible());
    EXPECT_EQ(tilesText(), start) << "the button alone never restarts";
    swipe(0, 100, 360, 300);  // the dialog covers the screen
    EXPECT_EQ(tilesText(), start);

    ASSERT_TRUE(tapWidget("btn_cancel"));
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_PLAYING);
    EXPECT_FALSE(m_board->getRestartDialog()->isVisible());
    EXPECT_EQ(tilesText(), start);

    ASSERT_TRUE(tapWidget("btn_restart"));
    ASSERT_TRUE(tapWidget("btn_ok"));
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_PLAYING);
    // A restart leaves one new tile and no previous position, so there is nothing to undo, and the
    // stored position already matches the screen.
    EXPECT_EQ(tileCount(), 1);
    EXPECT_EQ(m_board->getScore(), 0);
    EXPECT_EQ(m_board->getBestScore(), 500);
    EXPECT_EQ(m_board->getPrePositionText(), "");
    EXPECT_EQ(m_board->getPositionText(), tilesText());

    // Not while the game is over.
    ze::Director::reset();
    writeSave(GAME_SET_MODE_44, deadBoard(4));
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    // The swipe moves nothing, but it is what brings the full board to the game-over state that
    // the rest of the test needs.
    swipe(0, 100);
    ASSERT_EQ(m_board->getGameState(), ZOLT_STATE_OVER);
    // The button can still be tapped, so the tap itself succeeds; it is the game state that keeps
    // the dialog closed.
    ASSERT_TRUE(tapWidget("btn_restart"));
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_OVER);
    EXPECT_FALSE(m_board->getRestartDialog()->isVisible());
}

// Play time is compared with a tolerance of 0.05 s while it runs, because it grows frame by frame,
// but exactly while it should stand still: two paused seconds must add nothing at all.
TEST_F(BoardSceneTest, PlayTimeStopsWhilePausedAndAfterGameOver) {
    writeSave(GAME_SET_MODE_44, single(2, 2));
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    seconds(1);
    float t1 = m_board->getPlayTime();
    EXPECT_NEAR(t1, 1.0f, 0.05f);
    m_board->pauseGame();
    seconds(2);
    EXPECT_FLOAT_EQ(m_board->getPlayTime(), t1);
    // The callback is called directly, with no sender and the ENDED event that a finished tap
    // gives.
    m_board->continueCallback(nullptr, ze::ui::TouchEventType::ENDED);
    seconds(1);
    EXPECT_NEAR(m_board->getPlayTime(), t1 + 1, 0.05f);

    ze::Director::reset();
    writeSave(GAME_SET_MODE_44, deadBoard(4));
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    seconds(0.5f);
    swipe(-100, 0);
    float t2 = m_board->getPlayTime();
    // The wait is shorter than the two seconds a dead board stays on screen, so the board still
    // exists when its time is read again.
    seconds(1.5f);
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_OVER);
    EXPECT_FLOAT_EQ(m_board->getPlayTime(), t2);
}

TEST_F(BoardSceneTest, DeadBoardEndsTheGameAndEmptiesTheSave) {
    for (const GAME_SET* mode : {&GAME_SET_MODE_44, &GAME_SET_MODE_55}) {
        SCOPED_TRACE(mode->gameKey);
        // The score of 64 tells a resumed game from a fresh one: the visit at the end of the loop
        // must show 0.
        writeSave(*mode, deadBoard(mode->cols), 64);
        ASSERT_TRUE(open(*mode));
        auto* audio = static_cast<ze::RecordingAudio*>(ze::AudioEngine::getInstance());
        // The calls recorded while the board opened are dropped, so the fail sound found below can
        // only come from the swipe.
        audio->calls.clear();
        swipe(0, 100);  // nothing can move, and the board is dead
        EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_OVER);
        EXPECT_EQ(m_board->getPositionText(), "");
        EXPECT_EQ(m_board->getStepCount(), 0) << "a swipe that moves nothing is no move";
        bool failSound = false;
        for (const std::string& c : audio->calls) failSound |= c.find(SOUND_FAIL) != std::string::npos;
        EXPECT_TRUE(failSound);
        // Two seconds on the dead board, then (with no game-over screen yet) the title scene.
        seconds(1.9f);
        EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), NZoltScene::kSceneTag);
        seconds(1.5f);
        ze::Scene* now = ze::Director::getInstance()->getRunningScene();
        ASSERT_TRUE(now);
        EXPECT_EQ(now->getName(), "title_scene");
        // The old scene needs a few more frames after the change before it is gone. From here
        // m_board points at a board that no longer exists, until open() sets it again.
        frames(2);
        EXPECT_EQ(NZoltScene::getInstance(), nullptr) << "the board went with its scene";
        // The file now says: no game in progress; the next visit starts afresh.
        ASSERT_TRUE(open(*mode));
        EXPECT_EQ(tileCount(), 1);
        EXPECT_EQ(m_board->getScore(), 0);
        ze::Director::reset();
    }
}

// An undo costs 20 gold and doubles with each one bought in the same game. It is refused, at no
// cost, when there is no previous position or when the board already stands on it. The gold goes
// 300, 280, 280 after a refusal, then 240 after the second undo at 40.
TEST_F(BoardSceneTest, UndoPricesAndRefusals) {
    std::vector<int> cells(16, -1);
    cells[0] = cells[4] = 1;
    writeSave(GAME_SET_MODE_44, boardText(cells));
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    // The board keeps one dialog for all its offers, so this pointer and the price text found
    // below stay good for the whole test.
    GameItemUI* dialog = m_board->getItemUI();

    // Right after resuming, the previous position is the saved one ("" here): refused.
    ASSERT_TRUE(tapWidget("btn_undo"));
    EXPECT_TRUE(dialog->isVisible());
    auto* price = dynamic_cast<ze::ui::Text*>(ze::Driver::findFrontMost("txt_item_price", true));
    ASSERT_TRUE(price);
    EXPECT_EQ(price->getString(), "Price 20 Gold");
    ASSERT_TRUE(tapWidget("btn_ok"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(toasted(Ln_CantUseOnStart));
    EXPECT_EQ(gold(), 300);

    std::string beforeMove = tilesText();
    swipe(-100, 0);
    EXPECT_EQ(m_board->getScore(), 4);
    // Kept for the check after the undo, which takes one step off the count although a move adds
    // two.
    int steps = m_board->getStepCount();
    ASSERT_TRUE(tapWidget("btn_undo"));
    ASSERT_TRUE(tapWidget("btn_ok"));
    EXPECT_EQ(gold(), 280);
    EXPECT_FALSE(m_board->isTouchEnabledForGame()) << "the board turns before it goes back";
    // The turn has to finish before the board is read: the old position is back and touches are
    // accepted only after it.
    seconds(1.1f);
    EXPECT_TRUE(m_board->isTouchEnabledForGame());
    EXPECT_EQ(tilesText(), beforeMove);
    EXPECT_EQ(m_board->getStepCount(), steps - 1);
    EXPECT_EQ(m_board->getScore(), 4) << "the score is not rolled back";
    EXPECT_EQ(m_board->getUndoBought(), 1);
    // The purchase is also in the settings at once, which is what lets a resumed game keep its
    // doubled price.
    EXPECT_EQ(ze::Settings::getInstance()->getIntegerForKey(GAME_SET_MODE_44.keyBuyUndo, 0), 1);

    // Toasts from earlier in the test are cleared, so the next check can only be met by a new one.
    m_log->clear();
    ASSERT_TRUE(tapWidget("btn_undo"));
    EXPECT_EQ(price->getString(), "Price 40 Gold");
    ASSERT_TRUE(tapWidget("btn_ok"));
    EXPECT_TRUE(toasted(Ln_CantUseRepeat));
    EXPECT_EQ(gold(), 280);

    // A move makes the position differ from the previous one again, which is what allows the next
    // undo to be sold.
    swipe(100, 0);
    ASSERT_TRUE(tapWidget("btn_undo"));
    ASSERT_TRUE(tapWidget("btn_ok"));
    EXPECT_EQ(gold(), 240);
    seconds(1.1f);

    // A new game starts at the base price again.
    m_board->pauseGame();
    // Restarting sets the purchase counter back to 0, so the next offer is 20 again and not 80.
    m_board->restartCallback(nullptr, ze::ui::TouchEventType::ENDED);
    ASSERT_TRUE(tapWidget("btn_undo"));
    EXPECT_EQ(price->getString(), "Price 20 Gold");
    ASSERT_TRUE(tapWidget("btn_cancel"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(gold(), 240);
}

// The board holds a 4, which could be halved, so the only reason left for a refusal is the
// balance: 30 gold against a price of 50. A refused purchase must change neither the gold nor the
// counter, in memory or in the settings, or the next price would double for nothing.
TEST_F(BoardSceneTest, NotEnoughGoldKeepsTheCounter) {
    MyUserHelper::getInstance()->setTotalUserGold(30);
    std::vector<int> cells(16, -1);
    cells[0] = 2;
    cells[15] = 1;
    writeSave(GAME_SET_MODE_44, boardText(cells));
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    ASSERT_TRUE(tapWidget("btn_half"));
    ASSERT_TRUE(tapWidget("btn_ok"));
    EXPECT_TRUE(toasted(Ln_NoGold));
    EXPECT_EQ(m_board->getHalfBought(), 0);
    EXPECT_EQ(gold(), 30);
    EXPECT_FALSE(m_board->getHalfOverlay()->isVisible());
    EXPECT_EQ(ze::Settings::getInstance()->getIntegerForKey(GAME_SET_MODE_44.keyBuyHalf, 0), 0);
}

// Halving lowers a tile's index by one, and a 2 cannot go lower. A board of nothing but 2s is
// therefore refused before any gold is taken, and on a mixed board a tap on a 2 is ignored.
TEST_F(BoardSceneTest, HalveRefusalsAndChoice) {
    std::vector<int> twos(16, -1);
    twos[0] = twos[15] = 1;
    writeSave(GAME_SET_MODE_44, boardText(twos));
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    ASSERT_TRUE(tapWidget("btn_half"));
    auto* price = dynamic_cast<ze::ui::Text*>(ze::Driver::findFrontMost("txt_item_price", true));
    ASSERT_TRUE(price);
    EXPECT_EQ(price->getString(), "Price 50 Gold");
    ASSERT_TRUE(tapWidget("btn_ok"));
    EXPECT_TRUE(toasted(Ln_CantUseHalf));
    EXPECT_EQ(gold(), 300);

    // A board that has just died keeps its buttons for two seconds; halving there sells nothing.
    ze::Director::reset();
    writeSave(GAME_SET_MODE_44, deadBoard(4));
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    swipe(0, 100);
    ASSERT_EQ(m_board->getGameState(), ZOLT_STATE_OVER);
    ASSERT_TRUE(tapWidget("btn_half"));
    ASSERT_TRUE(tapWidget("btn_ok"));
    EXPECT_EQ(gold(), 300);
    EXPECT_FALSE(m_board->getHalfOverlay()->isVisible());

    ze::Director::reset();
    std::vector<int> cells(16, -1);
    cells[0] = 1;   // a 2 at (0, 0)
    cells[5] = 2;   // a 4 at (1, 1)
    cells[10] = 5;  // a 32 at (2, 2)
    writeSave(GAME_SET_MODE_44, boardText(cells));
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    ASSERT_TRUE(tapWidget("btn_half"));
    ASSERT_TRUE(tapWidget("btn_ok"));
    // The 50 gold are paid on OK, before a tile is chosen. That is why the overlay must stay up
    // through taps that hit nothing useful.
    EXPECT_EQ(gold(), 250);
    EXPECT_TRUE(m_board->getHalfOverlay()->isVisible());
    // Swipes do not reach the board while a tile is chosen.
    swipe(0, 100);
    EXPECT_EQ(tilesText(), boardText(cells));
    ze::Vec2 p00 = NZoltUI::getCellPosition(0, 0), p11 = NZoltUI::getCellPosition(1, 1);
    tapAt(p00.x, p00.y);  // a 2: nothing, the overlay stays
    // The top of the board is at 120 + 4 * 165 = 780, so a tap at 1200 is well above it.
    tapAt(360, 1200);     // off the board: nothing
    EXPECT_TRUE(m_board->getHalfOverlay()->isVisible());
    EXPECT_EQ(m_board->getCell(0, 0)->getMyIdx(), 1);
    tapAt(p11.x, p11.y);
    EXPECT_FALSE(m_board->getHalfOverlay()->isVisible());
    // The 4 has become a 2 in place; the 32 beside it and the score are untouched.
    EXPECT_EQ(m_board->getCell(1, 1)->getMyIdx(), 1);
    EXPECT_EQ(m_board->getCell(1, 1)->getNumberLabel()->getString(), "2");
    EXPECT_EQ(m_board->getCell(2, 2)->getMyIdx(), 5);
    EXPECT_EQ(m_board->getScore(), 0);
    EXPECT_EQ(m_board->getStepCount(), 0) << "halving is no move";
    // The overlay's listener has gone: a later tap on a tile does nothing more.
    tapAt(NZoltUI::getCellPosition(2, 2).x, NZoltUI::getCellPosition(2, 2).y);
    EXPECT_EQ(m_board->getCell(2, 2)->getMyIdx(), 5);
    // One halving has been bought, so the next costs 50 doubled once.
    EXPECT_EQ(GetItemPrice(GAME_ITEM_HALF, m_board->getHalfBought()), 100);
    frames(5);
    // The halved tile ends at the full block size.
    EXPECT_FLOAT_EQ(m_board->getCell(1, 1)->getScale() * 160, 155);
}

TEST_F(BoardSceneTest, SaveAndResumeEveryClassicModeWithItsPurchases) {
    for (const GAME_SET* mode : {&GAME_SET_MODE_44, &GAME_SET_MODE_44S, &GAME_SET_MODE_55}) {
        SCOPED_TRACE(mode->gameKey);
        ze::Director::reset();
        // Each pass spends gold on undos, 20 and perhaps 40 more, so the balance is filled up
        // again to keep the later modes from being refused.
        MyUserHelper::getInstance()->setTotalUserGold(300);
        ASSERT_TRUE(open(*mode));
        EXPECT_EQ(NZoltUI::m_col, mode->cols);
        // A few moves, an undo bought, another move.
        swipe(0, 100);
        swipe(100, 0);
        swipe(0, -100);
        swipe(-100, 0);
        int guard = 0;
        while (m_board->getPositionText() == m_board->getPrePositionText() && guard++ < 8) swipe(0, 100);
        ASSERT_TRUE(tapWidget("btn_undo"));
        ASSERT_TRUE(tapWidget("btn_ok"));
        seconds(1.1f);
        ASSERT_EQ(m_board->getUndoBought(), 1);
        swipe(100, 0);
        swipe(0, 100);
        // Everything the save must bring back is noted before leaving, because this board and its
        // values are gone once the title scene has taken over.
        std::string position = m_board->getPositionText();
        std::string pre = m_board->getPrePositionText();
        int score = m_board->getScore(), steps = m_board->getStepCount(), target = m_board->getTargetIdx();
        float played = m_board->getPlayTime();

        // Home, through the fade, then back to the same mode.
        ASSERT_TRUE(tapWidget("btn_gohome"));
        seconds(1.5f);
        ASSERT_EQ(ze::Director::getInstance()->getRunningScene()->getName(), "title_scene");
        frames(2);
        ASSERT_TRUE(open(*mode));
        EXPECT_EQ(m_board->getPositionText(), position);
        EXPECT_EQ(tilesText(), position);
        EXPECT_EQ(m_board->getScore(), score);
        EXPECT_EQ(m_board->getStepCount(), steps);
        EXPECT_EQ(m_board->getTargetIdx(), target);
        EXPECT_NEAR(m_board->getPlayTime(), played, 0.05f);
        EXPECT_EQ(m_board->getUndoBought(), 1);
        // The price stays doubled in the resumed game.
        ASSERT_TRUE(tapWidget("btn_undo"));
        auto* price = dynamic_cast<ze::ui::Text*>(ze::Driver::findFrontMost("txt_item_price", true));
        ASSERT_TRUE(price);
        EXPECT_EQ(price->getString(), "Price 40 Gold");
        // The previous position came back too: one undo is possible right away.
        ASSERT_TRUE(tapWidget("btn_ok"));
        // Both outcomes are covered by one comparison. With no usable previous position the undo
        // is refused and touches stay on; otherwise it is sold and the turning board has them off.
        // The two sides must therefore agree.
        EXPECT_EQ(pre.empty() || pre == position, m_board->isTouchEnabledForGame());
        seconds(1.1f);
        if (!pre.empty() && pre != position) {
            EXPECT_EQ(tilesText(), pre);
        }
    }
}

// The best score removed here is that of the 5x5 mode, yet the guide is expected on the 4x4 board
// opened below.
TEST_F(BoardSceneTest, FirstVisitShowsTheGuideAndBackClosesIt) {
    ze::Settings::getInstance()->deleteValueForKey(GAME_SET_MODE_55.keyBestScore);
    ze::Node* guide = nullptr;
    int closed = 0;
    BoardHooks::showGuide = [&](ze::Node* parent, std::function<void()> onClose) {
        // A bare layer stands in for the guide. It never calls onClose, so the board itself has to
        // hide it and bring the banner back when the back key is released.
        guide = ze::Layer::create();
        parent->addChild(guide, 5000);
        (void)onClose;
        return guide;
    };
    ze::HostMethods::getInstance()->registerMethod("com/velmora/ad/AdsManager", "showBannerStatic", "(I)V",
                                                   [&](const std::vector<ze::HostValue>&) {
                                                       ++closed;
                                                       return ze::HostValue::none();
                                                   });
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->isVisible());
    // Opening the board may already have asked for the banner, so only the calls after this point
    // are counted.
    int bannersBefore = closed;
    ze::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(ze::KEY_BACK);
    frames(1);
    EXPECT_FALSE(guide->isVisible());
    EXPECT_EQ(closed, bannersBefore + 1) << "the banner comes back when the guide goes";
    EXPECT_EQ(NZoltScene::getInstance(), m_board) << "the board stays open";
    // Long enough for a fade to the title to finish, so a back key that both closed the guide and
    // left the board would be caught here.
    seconds(1.5f);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), NZoltScene::kSceneTag);

    // Without a guide on screen the back key goes home.
    ze::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(ze::KEY_BACKSPACE);
    seconds(1.5f);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getName(), "title_scene");
    // The banner stub counts into a local variable, so it is taken out before that variable goes.
    ze::HostMethods::getInstance()->clear();
}

TEST_F(BoardSceneTest, NoGuideForAPlayerWhoScored) {
    int shown = 0;
    BoardHooks::showGuide = [&](ze::Node*, std::function<void()>) {
        // The hook counts its calls and returns no guide; with a best score left in the settings
        // the board must not call it at all.
        ++shown;
        return nullptr;
    };
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    EXPECT_EQ(shown, 0);
}

TEST_F(BoardSceneTest, SoundButtonFlipsAndStoresTheSwitch) {
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    auto* sound = dynamic_cast<ze::ui::Button*>(ze::Driver::findFrontMost("btn_sound", true));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->getNormalFile(), "sound_on.png");
    ASSERT_TRUE(tapWidget("btn_sound"));
    EXPECT_FALSE(Is_OpenSound);
    EXPECT_EQ(sound->getNormalFile(), "sound_off.png");
    // The default is true, so this also fails if the switch was flipped in memory but not written.
    EXPECT_FALSE(ze::Settings::getInstance()->getBoolForKey("OpenSound", true));
    auto* audio = static_cast<ze::RecordingAudio*>(ze::AudioEngine::getInstance());
    audio->calls.clear();
    swipe(0, 100);
    // Other calls to the audio engine are allowed; only one that plays something breaks the rule
    // that a muted board is silent.
    for (const std::string& c : audio->calls) EXPECT_EQ(c.find("play"), std::string::npos) << c;
}

// The buttons pulse as long as no item has been used, which the missing counter stands for here.
TEST_F(BoardSceneTest, ItemButtonsPulseUntilFirstUse) {
    ze::Settings::getInstance()->deleteValueForKey("BuyItemCount");
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    auto* undo = dynamic_cast<ze::ui::Button*>(ze::Driver::findFrontMost("btn_undo", true));
    ASSERT_TRUE(undo);
    seconds(0.9f);
    EXPECT_GT(undo->getScale(), 1.05f);
    ASSERT_TRUE(tapWidget("btn_undo"));
    // The tap must stop the pulse and put the scale back to exactly 1, or the button would stay at
    // whatever size it had. Opening the dialog is enough to count as a use; nothing is bought.
    EXPECT_EQ(undo->getScale(), 1.0f);
    EXPECT_EQ(undo->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(getUseGameItemCount(), 1);
}

// The back key deals with one thing at a time: an open dialog is closed first, a paid halving
// blocks the key, and only a board with nothing open is left.
TEST_F(BoardSceneTest, BackKeyClosesAnOpenDialogBeforeLeaving) {
    std::vector<int> cells(16, -1);
    cells[0] = 3;
    cells[5] = 2;
    writeSave(GAME_SET_MODE_44, boardText(cells), 40);
    ASSERT_TRUE(open(GAME_SET_MODE_44));
    ze::EventDispatcher* keys = ze::Director::getInstance()->getEventDispatcher();
    auto onBoard = [&]() {
        // The wait comes before the look, so that a fade to the title started by the key would
        // have finished and be seen.
        seconds(1.5f);
        return ze::Director::getInstance()->getRunningScene()->getTag() == NZoltScene::kSceneTag;
    };

    // The item dialog: cancelled, nothing bought.
    ASSERT_TRUE(tapWidget("btn_undo"));
    ASSERT_TRUE(m_board->getItemUI()->isVisible());
    keys->dispatchKeyReleased(ze::KEY_BACK);
    EXPECT_FALSE(m_board->getItemUI()->isVisible());
    EXPECT_TRUE(onBoard());
    EXPECT_EQ(gold(), 300);

    // The restart question: closed, the game goes on.
    ASSERT_TRUE(tapWidget("btn_restart"));
    ASSERT_EQ(m_board->getGameState(), ZOLT_STATE_PAUSED);
    keys->dispatchKeyReleased(ze::KEY_BACKSPACE);
    EXPECT_FALSE(m_board->getRestartDialog()->isVisible());
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_PLAYING);
    EXPECT_TRUE(onBoard());

    // A halve paid for keeps the board until its tile is chosen.
    ASSERT_TRUE(tapWidget("btn_half"));
    ASSERT_TRUE(tapWidget("btn_ok"));
    ASSERT_EQ(gold(), 250);
    ASSERT_TRUE(m_board->getHalfOverlay()->isVisible());
    keys->dispatchKeyReleased(ze::KEY_BACK);
    EXPECT_TRUE(m_board->getHalfOverlay()->isVisible());
    EXPECT_TRUE(onBoard());

    // With nothing open it goes home.
    m_board->getHalfOverlay()->setVisible(false);
    keys->dispatchKeyReleased(ze::KEY_BACK);
    seconds(1.5f);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getName(), "title_scene");
}
