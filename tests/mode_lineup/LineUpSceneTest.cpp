// The line-up board in the headless engine: a new game, paths drawn with the finger and their
// release, the tutorial game, game over, a restart while a move travels, save and resume.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Board/BoardHooks.h"
#include "Board/Rules/BoardSave.h"
#include "FileRD/CFileRD.h"
#include "GuideUI/CPromptUI.h"
#include "HeadlessSceneTest.h"
#include "Modes/LineUpScene.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/LangDict.h"
#include "TestFiles.h"
#include "driver/Driver.h"
#include "ze.h"

namespace {

// idx is the position in NUMBER_VALS: 1 is a 2, 4 is a 16. Empty cells are -1.
struct Tile {
    int col, row, idx;
};

// Gives a board in the text form that a save stores as its position, ready for writeSave.
std::string boardOf(std::initializer_list<Tile> tiles) {
    BoardGrid g(5, 5);
    for (const Tile& t : tiles) g.at(t.col, t.row) = t.idx;
    return BoardRules_ToText(g);
}

// A full board without a move: 32s and 128s in a checkerboard, with one cell left empty.
std::string deadButOne(int emptyCol, int emptyRow) {
    // Indices 5 and 7 are two apart, so no pair doubles. New tiles have index 1 to 3, so one
    // landing beside a 32 or 128 cannot open a move either.
    BoardGrid g(5, 5);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) g.at(c, r) = (c + r) % 2 ? 5 : 7;
    g.at(emptyCol, emptyRow) = -1;
    return BoardRules_ToText(g);
}

}  // namespace

// Runs the real scene without a display. A test usually writes a save, opens the scene, drags over
// cells and lets time run, then compares the recorded cells, the sprites on the layer and the
// saved text. Board state changes on release, while the picture needs time to catch up.
class LineUpSceneTest : public zt::HeadlessSceneTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(zt::openGameWorld(s_dir, "zolt-lineup"));
    }
    void SetUp() override {
        zt::resetScenes(s_dir);
        // Without this file open() starts a new game, so a save from an earlier test must not
        // remain.
        unlink((s_dir + "/lineup.data").c_str());
        // A player who has scored before: no tutorial unless a test wants it.
        ze::Settings::getInstance()->setIntegerForKey(GAME_SET_MODE_LINEUP.keyBestScore, 1);
        BoardHooks::resetDefaults();
        Is_OpenSound = true;
        // Fixes the tiles and cells that are drawn, so each test starts from the same random
        // sequence.
        PUB_SeedRand(3);
        startLog();
    }
    void TearDown() override {
        // The running scene goes away here, so m_board must not be used afterwards.
        ze::Director::reset();
        stopLog();
        BoardHooks::resetDefaults();
    }

    // Call this before open(), which reads the save while setting up the board. The step count is
    // fixed at 3, so one move after loading brings it to 4.
    void writeSave(const std::string& position, int score = 0) {
        BoardSaveData d;
        d.position = position;
        d.curScore = score;
        d.stepCount = 3;
        std::string text = BoardSave_Write(GAME_SET_MODE_LINEUP, d);
        CFileRD file("lineup.data");
        ASSERT_TRUE(file.Write(text.data(), unsigned(text.size())));
    }
    // Selects the mode, creates the scene and runs it. It returns null on failure instead of
    // asserting, because ASSERT needs a void function; callers wrap the call in ASSERT_TRUE.
    LineUpScene* open() {
        CurGameSet = GAME_SET_MODE_LINEUP;
        ze::Scene* scene = LineUpScene::createScene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        EXPECT_EQ(scene->getTag(), LineUpScene::kSceneTag);
        run(scene);
        m_board = LineUpScene::getInstance();
        return m_board;
    }
    // Finger down on the first cell, through the others, up on the last; one frame.
    void drag(std::initializer_list<MatrixPt> cells, bool lift = true) {
        // Needs at least one cell. All touches use the same finger id and are sent before the
        // frame runs. With lift false the path stays open for inspection until lift() ends it.
        ze::EventDispatcher* ev = ze::Director::getInstance()->getEventDispatcher();
        const MatrixPt* c = cells.begin();
        ev->dispatchTouchBegan(1, NZoltUI::getCellPosition(c->col, c->row));
        for (++c; c != cells.end(); ++c) ev->dispatchTouchMoved(1, NZoltUI::getCellPosition(c->col, c->row));
        if (lift) ev->dispatchTouchEnded(1, NZoltUI::getCellPosition((cells.end() - 1)->col, (cells.end() - 1)->row));
        frames(1);
    }
    void lift() {
        // The finger goes up at a point unrelated to the path. The release uses the cells
        // collected so far, not the place where the touch ends.
        ze::Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(1, ze::Vec2(0, 0));
        frames(1);
    }
    // Gives -1 for an empty cell, as BoardGrid does, so the two can be compared directly.
    int idxAt(int c, int r) const {
        BlockSprite* t = m_board->getCell(c, r);
        return t ? t->getMyIdx() : -1;
    }
    // Counts what the board records. Compare it with tilesOnLayer to find sprites that are shown
    // but belong to no cell.
    int tileCount() const {
        int n = 0;
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) n += m_board->getCell(c, r) != nullptr;
        return n;
    }
    // Number tiles on the board layer, whether recorded in a cell or not.
    int tilesOnLayer() const {
        int n = 0;
        for (ze::Node* child : m_board->getBoardLayer()->getChildren()) {
            auto* t = dynamic_cast<BlockSprite*>(child);
            // Children of other types give a null cast, and board sprites that cannot move are
            // left out as well. The condition adds 0 or 1.
            n += t && t->getMyCanMove();
        }
        return n;
    }
    std::vector<std::string> sounds() const {
        // The cast holds because the headless setup installs the recording audio engine. The calls
        // are returned as a copy.
        return static_cast<ze::RecordingAudio*>(ze::AudioEngine::getInstance())->calls;
    }
    void clearSounds() { static_cast<ze::RecordingAudio*>(ze::AudioEngine::getInstance())->calls.clear(); }
    // Looks for the file name anywhere in a recorded call. Call clearSounds() after open(), or
    // sounds from the opening may count.
    bool played(const char* file) const {
        for (const std::string& c : sounds())
            if (c.find(file) != std::string::npos) return true;
        return false;
    }

    // Static because SetUpTestSuite fills it once, before any test object exists.
    static std::string s_dir;
    // Not owned: it points at the running scene and is replaced by each open().
    LineUpScene* m_board = nullptr;
};

std::string LineUpSceneTest::s_dir;

TEST_F(LineUpSceneTest, NewGameHasSixTilesOfTheBagAndIsSaved) {
    ASSERT_TRUE(open());
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_PLAYING);
    EXPECT_FALSE(m_board->isGuideGame());
    EXPECT_EQ(tileCount(), 6);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r)
            if (m_board->getCell(c, r)) {
                // Indices 1 to 3, that is a 2, a 4 or an 8.
                EXPECT_TRUE(idxAt(c, r) >= 1 && idxAt(c, r) <= 3);
            }
    // The bag was emptied at the start: six of its ten draws are gone.
    EXPECT_EQ(BlockSprite::randNumberList.size(), 4u);
    EXPECT_NE(m_board->getPositionText(), "");
    EXPECT_FALSE(m_board->getBgCell(0, 0)->isVisible() == false);
    ze::ui::Text* hint = dynamic_cast<ze::ui::Text*>(ze::Driver::findFrontMost("txt_hint", true));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->getString(), Ln_LineUp_StartHint);
    ASSERT_TRUE(m_board->getPreviewTile());
    // In the place of the hidden halve button, clear of the restart button.
    ze::Node* half = ze::Driver::findFrontMost("btn_half", false);
    ASSERT_TRUE(half);
    // The button's position is relative to its parent, so it is converted to world space before
    // the comparison.
    EXPECT_EQ(m_board->getPreviewTile()->getPosition(), half->getParent()->convertToWorldSpace(half->getPosition()));
    EXPECT_FALSE(m_board->getPreviewTile()->isVisible()) << "shown only while a path is drawn";
    // Undo and halve are not offered.
    EXPECT_FALSE(ze::Driver::findFrontMost("btn_undo", true));
    EXPECT_FALSE(ze::Driver::findFrontMost("btn_half", true));
}

TEST_F(LineUpSceneTest, PathTwoFourEightMakesSixteen) {
    // The 2 at (4, 4) is off the path and must survive the move. The score starts at 10 to show
    // that the gain is added to it.
    writeSave(boardOf({{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {4, 4, 1}}), 10);
    ASSERT_TRUE(open());
    EXPECT_EQ(m_board->getScore(), 10);
    clearSounds();
    drag({{0, 0}, {1, 0}, {2, 0}}, false);
    ASSERT_EQ(m_board->getSelectedPath().size(), 3u);
    EXPECT_TRUE(m_board->getCell(2, 0)->isSelected());
    EXPECT_EQ(m_board->getPreviewTile()->getNumberLabel()->getString(), "16");
    EXPECT_TRUE(m_board->getPreviewTile()->isVisible());
    // An open path already counts as busy, before anything moves.
    EXPECT_TRUE(m_board->isBusy());
    lift();
    EXPECT_FALSE(m_board->getPreviewTile()->isVisible());
    EXPECT_EQ(m_board->getSelectedPath().size(), 0u);
    // The board holds the result at once; the picture follows the hops.
    EXPECT_EQ(idxAt(2, 0), 4);
    EXPECT_EQ(idxAt(0, 0), -1);
    EXPECT_EQ(idxAt(1, 0), -1);
    // The 16 and the untouched 2, plus two new tiles. The new ones are recorded at release,
    // although their delay has not run yet.
    EXPECT_EQ(tileCount(), 2 + 2);
    // 10 from the save plus 2 + 4 + 8.
    EXPECT_EQ(m_board->getScore(), 24);
    BlockSprite* f = m_board->getCell(2, 0);
    EXPECT_NE(f->getNumberLabel()->getString(), "16");
    // 0.38 s lies before the 0.45 s spawn delay ends. The further 0.15 s below brings it to 0.53
    // s, past the delay.
    seconds(0.38f);
    EXPECT_TRUE(m_board->isBusy()) << "busy until the spawn delay of 3 x 0.15 s has run";
    EXPECT_EQ(f->getNumberLabel()->getString(), "4") << "the 2 has swallowed the 4 and not yet the 8";
    EXPECT_EQ(f->getMyIdx(), 4) << "the tile keeps the final value for the save and the game-over test";
    seconds(0.15f);
    EXPECT_FALSE(m_board->isBusy());
    EXPECT_EQ(f->getNumberLabel()->getString(), "16");
    EXPECT_EQ(f->getPosition(), NZoltUI::getCellPosition(2, 0));
    EXPECT_FALSE(f->isSelected());
    EXPECT_EQ(tilesOnLayer(), 4) << "the swallowed tiles are gone";
    EXPECT_TRUE(played(SOUND_MERGE));
    EXPECT_FALSE(played(SOUND_MOVE));
    EXPECT_EQ(m_board->getStepCount(), 4);
    // Saved after the move, with the 16 where the path ended.
    BoardGrid saved(5, 5);
    // Parsing the saved text into a fresh grid checks what a resumed game would get: four tiles,
    // so 21 of 25 cells empty.
    BoardRules_FromText(m_board->getPositionText(), saved);
    EXPECT_EQ(saved.at(2, 0), 4);
    EXPECT_EQ(saved.emptyCount(), 21);
}

TEST_F(LineUpSceneTest, EmptyCellsAreCrossed) {
    // The first case merges across empty cells and the second only moves a tile. They differ in
    // score and in the sound that must be heard.
    struct Case {
        const char* what;
        std::initializer_list<Tile> tiles;
        std::initializer_list<MatrixPt> path;
        MatrixPt end;
        int endIdx, gain;
        const char* sound;
    } cases[] = {
        {"2, empty, 4, empty", {{0, 0, 1}, {2, 0, 2}, {4, 4, 3}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {3, 0}, 3, 6,
         SOUND_MERGE},
        {"4, empty, empty", {{0, 0, 2}, {4, 4, 3}}, {{0, 0}, {0, 1}, {0, 2}}, {0, 2}, 2, 4, SOUND_MOVE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case opens its own scene, so the one from the previous case is taken down before
        // the next save is written and loaded.
        ze::Director::reset();
        writeSave(boardOf(k.tiles));
        ASSERT_TRUE(open());
        clearSounds();
        drag(k.path);
        // Long enough for the longest path here, four cells, to finish, so the labels and sprites
        // below are final.
        seconds(0.8f);
        EXPECT_EQ(idxAt(k.end.col, k.end.row), k.endIdx);
        EXPECT_EQ(idxAt(0, 0), -1);
        EXPECT_EQ(m_board->getScore(), k.gain);
        // The travelled tile, the bystander at (4, 4) and two new tiles. The layer must hold the
        // same four, with no swallowed tile left on it.
        EXPECT_EQ(tileCount(), 2 + 2);
        EXPECT_EQ(tilesOnLayer(), 4);
        EXPECT_TRUE(played(k.sound));
        // The highlight on crossed background cells must go with the path, including the cell
        // where the tile came to rest.
        for (MatrixPt p : k.path) EXPECT_FALSE(m_board->getBgCell(p.col, p.row)->isSelected());
        BlockSprite* f = m_board->getCell(k.end.col, k.end.row);
        EXPECT_EQ(f->getNumberLabel()->getString(), std::to_string(NUMBER_VALS[k.endIdx]));
    }
}

TEST_F(LineUpSceneTest, SteppingBackAndSingleTiles) {
    writeSave(boardOf({{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {1, 1, 4}}));
    ASSERT_TRUE(open());
    // 2, 4, then 16 is refused, then back onto the 2.
    drag({{0, 0}, {1, 0}, {1, 1}}, false);
    // The 16 is two steps above the 4, so it does not join, and the preview stays at 8.
    EXPECT_EQ(m_board->getSelectedPath().size(), 2u);
    EXPECT_EQ(m_board->getPreviewTile()->getNumberLabel()->getString(), "8");
    drag({{0, 0}}, false);  // the finger moves back onto the 2 (a fresh began is refused while busy)
    ze::EventDispatcher* ev = ze::Director::getInstance()->getEventDispatcher();
    // Sent as a move of the same finger. The 2 is the second-to-last entry, so touching it takes
    // the 4 off the path.
    ev->dispatchTouchMoved(1, NZoltUI::getCellPosition(0, 0));
    frames(1);
    EXPECT_EQ(m_board->getSelectedPath().size(), 1u);
    EXPECT_FALSE(m_board->getCell(1, 0)->isSelected());
    // With one tile on the path the preview shows that tile's own value.
    EXPECT_EQ(m_board->getPreviewTile()->getNumberLabel()->getString(), "2");
    lift();
    // A single tile released: no move at all.
    EXPECT_FALSE(m_board->isBusy());
    EXPECT_FALSE(m_board->getCell(0, 0)->isSelected());
    // No new tiles come and nothing is scored, unlike a move over an empty cell, which scores the
    // tile's value.
    EXPECT_EQ(tileCount(), 4);
    EXPECT_EQ(m_board->getScore(), 0);
    // A touch on an empty cell starts nothing.
    drag({{3, 3}, {2, 0}});
    EXPECT_FALSE(m_board->isBusy());
    EXPECT_EQ(m_board->getSelectedPath().size(), 0u);
}

TEST_F(LineUpSceneTest, TutorialGameForAPlayerWithoutBestScore) {
    // SetUp stored a best score to suppress the tutorial. Removing the key makes the player count
    // as new.
    ze::Settings::getInstance()->deleteValueForKey(GAME_SET_MODE_LINEUP.keyBestScore);
    ASSERT_TRUE(open());
    ASSERT_TRUE(m_board->isGuideGame());
    EXPECT_EQ(tileCount(), 2);
    EXPECT_EQ(idxAt(1, 2), 1);
    EXPECT_EQ(idxAt(3, 2), 2);
    CPromptUI* prompt = m_board->getPromptOverlay();
    ASSERT_TRUE(prompt);
    // The prompt is centred on the middle of the wanted path, from (1, 2) to (3, 2).
    EXPECT_EQ(prompt->getSpriteBox()->getPosition(), NZoltUI::getCellPosition(2, 2));
    // Only the 2 at (1, 2) starts the first move.
    drag({{3, 2}, {3, 3}});
    EXPECT_FALSE(m_board->isBusy());
    // Cells off the tutorial's row do not join the path.
    drag({{1, 2}, {1, 3}}, false);
    EXPECT_EQ(m_board->getSelectedPath().size(), 1u);
    lift();

    // 2, empty, 4 gives an 8 at (3, 2), the start of the second tutorial move. The prompt goes
    // away as soon as the move is made.
    drag({{1, 2}, {2, 2}, {3, 2}});
    EXPECT_EQ(m_board->getPromptOverlay(), nullptr);
    seconds(0.5f);
    EXPECT_FALSE(m_board->isBusy());
    EXPECT_EQ(idxAt(3, 2), 3);
    EXPECT_EQ(tileCount(), 1) << "no new tiles after the first tutorial move";
    ASSERT_TRUE(m_board->getPromptOverlay());
    // The second path runs from (3, 2) to (3, 4), so the prompt moves to its middle cell.
    EXPECT_EQ(m_board->getPromptOverlay()->getSpriteBox()->getPosition(), NZoltUI::getCellPosition(3, 3));

    drag({{3, 2}, {3, 3}, {3, 4}});
    EXPECT_EQ(m_board->getPromptOverlay(), nullptr);
    seconds(0.5f);
    // The 8 only crosses empty cells and stays an 8.
    EXPECT_EQ(idxAt(3, 4), 3);
    EXPECT_EQ(tileCount(), 3) << "normal play: two new tiles";
    EXPECT_NE(m_board->getPositionText(), "");
    // Both tutorial moves count as steps.
    EXPECT_EQ(m_board->getStepCount(), 2);
}

TEST_F(LineUpSceneTest, LastFreeCellFilledEndsTheGame) {
    // The 128 at (1, 0) moves into the free corner; exactly one tile comes, into (1, 0).
    writeSave(deadButOne(0, 0), 500);
    ASSERT_TRUE(open());
    clearSounds();
    drag({{1, 0}, {0, 0}});
    seconds(0.35f);
    // Two tiles are normally added, but only one fits, which fills all 25 cells and leaves no pair
    // that doubles.
    EXPECT_EQ(tileCount(), 25);
    EXPECT_GE(idxAt(1, 0), 1);
    EXPECT_LE(idxAt(1, 0), 3);
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_OVER);
    EXPECT_EQ(m_board->getPositionText(), "") << "the save of a finished game is empty";
    EXPECT_TRUE(played(SOUND_FAIL));
    ze::ui::Text* hint = dynamic_cast<ze::ui::Text*>(ze::Driver::findFrontMost("txt_hint", true));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->getString(), Ln_LineUp_OverHint);
    EXPECT_EQ(hint->getVirtualRenderer()->getTextColor(), ze::Color4B(255, 0, 0, 255));
    // The finished board stays up for a while so that the player can read the hint. It is still
    // there about 2.25 s after the move and gone by 3.75 s.
    seconds(1.9f);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), LineUpScene::kSceneTag);
    seconds(1.5f);
    EXPECT_NE(ze::Director::getInstance()->getRunningScene()->getTag(), LineUpScene::kSceneTag);
}

TEST_F(LineUpSceneTest, RestartWhileATileTravelsStartsCleanly) {
    writeSave(boardOf({{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}}));
    ASSERT_TRUE(open());
    // A six-cell path, 2, 4, two empty cells, 8 and 16, so the tile is still on its way when the
    // restart comes two frames later.
    drag({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 0}, {3, 0}});
    frames(2);
    ASSERT_TRUE(tapName("btn_restart"));
    // The restart asks for confirmation first, and the new game begins only after this tap.
    ASSERT_TRUE(tapName("btn_ok"));
    // Gives any step left over from the old move time to run, so that it would show up in the
    // checks below.
    seconds(1.0f);
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_PLAYING);
    EXPECT_FALSE(m_board->isBusy());
    EXPECT_EQ(m_board->getStepCount(), 0);
    EXPECT_EQ(m_board->getScore(), 0);
    EXPECT_EQ(tileCount(), 6);
    // Six recorded tiles alone would not prove this, since an old sprite can stay on the layer
    // without belonging to a cell.
    EXPECT_EQ(tilesOnLayer(), 6) << "no tile of the old move is left behind";
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) EXPECT_FALSE(m_board->getBgCell(c, r)->isSelected());
}

TEST_F(LineUpSceneTest, SavedGameResumesAfterLeaving) {
    ASSERT_TRUE(open());
    // Kept before leaving, to compare with the position after the second open(), which finds the
    // save of this game.
    std::string position = m_board->getPositionText();
    ASSERT_TRUE(tapName("btn_gohome"));
    seconds(1.5f);
    EXPECT_NE(ze::Director::getInstance()->getRunningScene()->getTag(), LineUpScene::kSceneTag);
    frames(2);
    ASSERT_TRUE(open());
    EXPECT_EQ(m_board->getPositionText(), position);
    // Equal text alone does not show that the sprites were built from it, so each cell is compared
    // as well.
    BoardGrid g(5, 5);
    BoardRules_FromText(position, g);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) EXPECT_EQ(idxAt(c, r), g.at(c, r));
}
