// The line board in the headless engine: a new game, drawing and releasing paths, the hops and
// the refill, game over, save and resume, and a restart in the middle of a release.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "Board/BoardHooks.h"
#include "Board/Rules/BoardSave.h"
#include "FileRD/CFileRD.h"
#include "Gold/MyUserHelper.h"
#include "HeadlessSceneTest.h"
#include "Modes/LineScene.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "TestFiles.h"
#include "driver/Driver.h"
#include "ze.h"

namespace {

// Value index of cell (c, r) on a board without any equal neighbours: 5..9, (c + 2r) mod 5
// differs by 1 sideways and by 2 upwards.
int deadAt(int c, int r) { return 5 + (c + 2 * r) % 5; }

std::string boardText(const std::vector<int>& cells) {
    std::string s;
    for (size_t i = 0; i < cells.size(); ++i) s += (i ? "," : "") + std::to_string(cells[i]);
    return s;
}

// A dead board with the listed cells overwritten (column, row, index).
std::string boardWith(std::initializer_list<std::array<int, 3>> set) {
    std::vector<int> cells;
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) cells.push_back(deadAt(c, r));
    for (auto& s : set) cells[size_t(s[0] * 5 + s[1])] = s[2];
    return boardText(cells);
}

class LineSceneTest : public zt::HeadlessSceneTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(zt::openGameWorld(s_dir, "zolt-line"));
    }

    void SetUp() override {
        zt::resetScenes(s_dir);
        unlink((s_dir + "/line.data").c_str());
        // A player who has scored before: no guide unless a test wants it.
        ze::Settings::getInstance()->setIntegerForKey(GAME_SET_MODE_LINE.keyBestScore, 1);
        MyUserHelper::ResetForTests();
        BoardHooks::resetDefaults();
        Is_OpenSound = true;
        PUB_SeedRand(11);
        startLog();
    }

    void TearDown() override {
        ze::Director::reset();
        stopLog();
        BoardHooks::resetDefaults();
    }

    void writeSave(const std::string& position, int score = 0) {
        BoardSaveData d;
        d.position = position;
        d.curScore = score;
        std::string text = BoardSave_Write(GAME_SET_MODE_LINE, d);
        CFileRD file("line.data");
        ASSERT_TRUE(file.Write(text.data(), unsigned(text.size())));
    }

    LineScene* open() {
        CurGameSet = GAME_SET_MODE_LINE;
        ze::Scene* scene = LineScene::createScene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        run(scene);
        m_board = LineScene::getInstance();
        return m_board;
    }

    // A finger put down on the first cell, dragged through the others (one frame per step).
    void press(int c, int r) {
        ev()->dispatchTouchBegan(1, NZoltUI::getCellPosition(c, r));
        frames(1);
    }
    void drag(int c, int r) {
        ev()->dispatchTouchMoved(1, NZoltUI::getCellPosition(c, r));
        frames(1);
    }
    void lift() {
        ev()->dispatchTouchEnded(1, ze::Vec2(0, 0));
        frames(1);
    }
    void draw(std::initializer_list<std::pair<int, int>> path) {
        auto it = path.begin();
        press(it->first, it->second);
        for (++it; it != path.end(); ++it) drag(it->first, it->second);
    }
    static ze::EventDispatcher* ev() { return ze::Director::getInstance()->getEventDispatcher(); }

    int idx(int c, int r) const {
        BlockSprite* t = m_board->getCell(c, r);
        return t ? t->getMyIdx() : -1;
    }
    int tileCount() const {
        int n = 0;
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) n += m_board->getCell(c, r) != nullptr;
        return n;
    }
    std::string hint() const {
        ze::ui::Text* t = m_board->getHintText();
        return t && t->isVisible() ? t->getString() : "(hidden)";
    }
    std::string preview() const { return m_board->getPreviewBlock()->getNumberLabel()->getString(); }
    static std::vector<std::string>& sounds() {
        return static_cast<ze::RecordingAudio*>(ze::AudioEngine::getInstance())->calls;
    }
    static bool played(const char* file) {
        const auto& c = sounds();
        return std::find(c.begin(), c.end(), std::string("play ") + file + " loop=0") != c.end();
    }

    static std::string s_dir;
    LineScene* m_board = nullptr;
};

std::string LineSceneTest::s_dir;

}  // namespace

TEST_F(LineSceneTest, NewGameFillsTheBoard) {
    ASSERT_TRUE(open());
    EXPECT_EQ(m_board->getTag(), 4);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), 4);
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_PLAYING);
    EXPECT_EQ(NZoltUI::m_col, 5);
    ASSERT_EQ(tileCount(), 25);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) {
            EXPECT_GE(idx(c, r), 1);
            EXPECT_LE(idx(c, r), 3);
        }
    EXPECT_EQ(hint(), "Select same number into a line");
    EXPECT_EQ(preview(), "0");
    EXPECT_EQ(m_board->getPreviewBlock()->getColor(), BLOCK_COLORS[1]);
    EXPECT_EQ(m_board->getPreviewBlock()->getParent(), m_board);
    // Above the board, inside the window, clear of every button on screen.
    BlockSprite* pv = m_board->getPreviewBlock();
    float half = pv->getContentSize().width * pv->getScale() / 2;
    ze::Rect box(pv->getPosition().x - half, pv->getPosition().y - half, 2 * half, 2 * half);
    EXPECT_GT(box.getMinY(), NZoltUI::getCellPosition(0, 4).y + NZoltUI::getBlockSize().height / 2);
    EXPECT_GE(box.getMinX(), 0);
    EXPECT_LE(box.getMaxX(), 720);
    EXPECT_LE(box.getMaxY(), 1280);
    for (const char* name : {"btn_help", "btn_sound", "btn_ranking", "btn_restart", "btn_gohome", "pl_score",
                             "pl_bestscore"}) {
        ze::Node* n = ze::Driver::findFrontMost(name, true);
        ASSERT_TRUE(n) << name;
        ze::Vec2 lo = n->convertToWorldSpace(ze::Vec2(0, 0));
        ze::Vec2 hi = n->convertToWorldSpace(ze::Vec2(n->getContentSize().width, n->getContentSize().height));
        ze::Rect nb(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
        EXPECT_FALSE(box.intersectsRect(nb)) << name;
    }
    // No items on this board.
    EXPECT_FALSE(ze::Driver::findFrontMost("btn_undo", true));
    EXPECT_FALSE(ze::Driver::findFrontMost("btn_half", true));
    // The new game is saved at once.
    EXPECT_FALSE(m_board->getPositionText().empty());
}

TEST_F(LineSceneTest, GuideUntilTheFirstScore) {
    struct Case {
        int best;  // -1: never stored
        bool guide;
    } cases[] = {{-1, true}, {0, true}, {1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "best " << k.best);
        int shown = 0;
        BoardHooks::showGuide = [&shown](ze::Node*, std::function<void()>) -> ze::Node* {
            ++shown;
            return nullptr;
        };
        ze::Settings* st = ze::Settings::getInstance();
        if (k.best < 0)
            st->deleteValueForKey(GAME_SET_MODE_LINE.keyBestScore);
        else
            st->setIntegerForKey(GAME_SET_MODE_LINE.keyBestScore, k.best);
        ASSERT_TRUE(open());
        EXPECT_EQ(shown, k.guide ? 1 : 0);
        ze::Director::reset();
        BoardHooks::resetDefaults();
    }
}

TEST_F(LineSceneTest, ThreeTwosMergeIntoAFour) {
    // Column 0: three 2s from the bottom.
    // A spare pair of 32s keeps the board alive whatever the refill brings.
    writeSave(boardWith({{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {4, 0, 4}, {4, 1, 4}}));
    ASSERT_TRUE(open());
    size_t children = m_board->getBoardLayer()->getChildrenCount();
    draw({{0, 0}, {0, 1}});
    EXPECT_EQ(preview(), "4");
    EXPECT_EQ(hint(), "2 Numbers Merge, Score 4X2");
    drag(0, 2);
    EXPECT_EQ(preview(), "4");
    EXPECT_EQ(hint(), "3 Numbers Merge, Score 4X3");
    EXPECT_TRUE(m_board->getCell(0, 2)->isSelected());
    EXPECT_TRUE(m_board->isBusy());

    BlockSprite* first = m_board->getCell(0, 0);
    sounds().clear();
    ev()->dispatchTouchEnded(1, NZoltUI::getCellPosition(0, 2));
    // The array holds the final layout at once: the travelling tile on the last cell, two new
    // tiles still at scale 0.
    EXPECT_EQ(m_board->getCell(0, 2), first);
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(first->getMyPoint().row, 2);
    ASSERT_EQ(tileCount(), 25);
    EXPECT_EQ(m_board->getCell(0, 0)->getScale(), 0);
    EXPECT_EQ(m_board->getScore(), 12);
    EXPECT_EQ(m_board->getStepCount(), 1);
    EXPECT_TRUE(m_board->getPath().empty());

    // Nothing moves for 0.15 s.
    seconds(0.12f);
    EXPECT_EQ(first->getPosition(), NZoltUI::getCellPosition(0, 0));
    // First hop from 0.15 to 0.30 s: the tile has reached (0, 1), shows 4 and is on its way on.
    seconds(0.2f);
    EXPECT_EQ(first->getMyIdx(), 2);
    EXPECT_EQ(first->getPosition().x, NZoltUI::getCellPosition(0, 1).x);
    EXPECT_GT(first->getPosition().y, NZoltUI::getCellPosition(0, 1).y);
    EXPECT_LT(first->getPosition().y, NZoltUI::getCellPosition(0, 2).y);
    EXPECT_EQ(hint(), "3 Numbers Merge, Score 4X3");
    EXPECT_TRUE(m_board->isBusy());
    EXPECT_FALSE(played(SOUND_MERGE));
    // Second hop ends at 0.45 s: on the last cell, hint hidden, merge sound, board free.
    seconds(0.15f);
    EXPECT_EQ(first->getPosition(), NZoltUI::getCellPosition(0, 2));
    EXPECT_EQ(first->getMyIdx(), 2);
    EXPECT_EQ(first->getNumberLabel()->getString(), "4");
    EXPECT_EQ(hint(), "(hidden)");
    EXPECT_FALSE(m_board->isBusy());
    EXPECT_TRUE(played(SOUND_MERGE));
    seconds(0.2f);
    // The new tiles end at the size of the tiles resting beside them, 3 units inside the block.
    float resting = (NZoltUI::getBlockSize().width - 3) / m_board->getCell(0, 0)->getContentSize().width;
    EXPECT_FLOAT_EQ(m_board->getCell(0, 0)->getScale(), resting);
    EXPECT_FLOAT_EQ(m_board->getCell(0, 1)->getScale(), resting);
    // The swallowed tiles have left the board layer; two new ones have joined it.
    EXPECT_EQ(m_board->getBoardLayer()->getChildrenCount(), children);
}

TEST_F(LineSceneTest, LongPathsScoreByThePowerOfTwo) {
    struct Case {
        int length;
        int value, points;
    } cases[] = {{7, 8, 56}, {8, 16, 128}};
    // A snake over columns 0 and 1: up column 0, then down column 1.
    const std::pair<int, int> snake[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}, {1, 3}, {1, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.length << " tiles");
        std::vector<int> cells;
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) cells.push_back(c < 2 ? 1 : deadAt(c, r));
        writeSave(boardText(cells));
        ASSERT_TRUE(open());
        press(snake[0].first, snake[0].second);
        for (int i = 1; i < k.length; ++i) drag(snake[i].first, snake[i].second);
        ASSERT_EQ(int(m_board->getPath().size()), k.length);
        EXPECT_EQ(preview(), std::to_string(k.value));
        lift();
        EXPECT_EQ(m_board->getScore(), k.points);
        seconds(k.length * LineScene::kHopTime + 0.1f);
        const auto& end = snake[k.length - 1];
        EXPECT_EQ(NUMBER_VALS[idx(end.first, end.second)], k.value);
        EXPECT_FALSE(m_board->isBusy());
        ze::Director::reset();
        unlink((s_dir + "/line.data").c_str());
    }
}

TEST_F(LineSceneTest, MovesThatDoNotExtendAndCutsBack) {
    // A 2x2 square of 2s at the bottom left, a 2 two cells right of it, a 4 next to the square.
    writeSave(boardWith({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {3, 0, 1}, {2, 0, 2}}));
    ASSERT_TRUE(open());
    press(1, 0);
    drag(3, 0);  // two cells away
    drag(2, 1);  // diagonal neighbour
    drag(2, 0);  // a 4
    EXPECT_EQ(m_board->getPath().size(), 1u);
    EXPECT_EQ(hint(), "(hidden)");
    EXPECT_EQ(preview(), "2");

    drag(1, 1);
    drag(0, 1);
    drag(0, 0);
    EXPECT_EQ(m_board->getPath().size(), 4u);
    EXPECT_EQ(preview(), "8");
    EXPECT_EQ(hint(), "4 Numbers Merge, Score 8X4");
    // Back onto the previous tile: one shorter, the dropped tile loses its highlight.
    drag(0, 1);
    EXPECT_EQ(m_board->getPath().size(), 3u);
    EXPECT_FALSE(m_board->getCell(0, 0)->isSelected());
    EXPECT_EQ(preview(), "4");
    EXPECT_EQ(hint(), "3 Numbers Merge, Score 4X3");
    // Round the square onto its start, which is next to the last tile: cut back to it.
    drag(0, 0);
    drag(1, 0);
    EXPECT_EQ(m_board->getPath().size(), 1u);
    EXPECT_EQ(m_board->getPath().front(), m_board->getCell(1, 0));
    for (auto p : {std::make_pair(0, 0), std::make_pair(0, 1), std::make_pair(1, 1)})
        EXPECT_FALSE(m_board->getCell(p.first, p.second)->isSelected());
    EXPECT_EQ(preview(), "2");
    EXPECT_EQ(hint(), "(hidden)");

    // Releasing a single tile only takes its highlight off.
    lift();
    EXPECT_FALSE(m_board->getCell(1, 0)->isSelected());
    EXPECT_FALSE(m_board->isBusy());
    EXPECT_EQ(m_board->getScore(), 0);
    EXPECT_EQ(m_board->getStepCount(), 0);
    EXPECT_EQ(tileCount(), 25);

    // A touch that begins off the board is not claimed: dragging onto tiles selects nothing.
    ev()->dispatchTouchBegan(1, ze::Vec2(360, 20));
    drag(0, 0);
    drag(0, 1);
    lift();
    EXPECT_TRUE(m_board->getPath().empty());
    EXPECT_FALSE(m_board->getCell(0, 0)->isSelected());
}

TEST_F(LineSceneTest, LastPairEndsTheGame) {
    // Two 16s at the bottom left of a dead board: after their merge into 32 whatever spawns at
    // (0, 0) (2, 4 or 8) has no equal neighbour.
    writeSave(boardWith({{0, 0, 4}, {1, 0, 4}}), 40);
    ASSERT_TRUE(open());
    sounds().clear();
    draw({{0, 0}, {1, 0}});
    lift();
    EXPECT_EQ(m_board->getScore(), 40 + 64);
    seconds(0.35f);
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_OVER);
    EXPECT_EQ(hint(), "No same number in a line");
    // The last save holds no board: the next visit starts afresh.
    EXPECT_TRUE(m_board->getPositionText().empty());
    EXPECT_TRUE(played(SOUND_FAIL));
    ze::Scene* own = ze::Director::getInstance()->getRunningScene();
    seconds(3.2f);
    EXPECT_NE(ze::Director::getInstance()->getRunningScene(), own);
    EXPECT_EQ(LineScene::getInstance(), nullptr);
    CurGameSet = GAME_SET_MODE_LINE;
    ASSERT_TRUE(open());
    EXPECT_EQ(m_board->getScore(), 0);
}

TEST_F(LineSceneTest, SavedAfterEveryReleaseAndResumed) {
    writeSave(boardWith({{2, 2, 2}, {2, 3, 2}, {4, 0, 4}, {4, 1, 4}}), 30);
    ASSERT_TRUE(open());
    EXPECT_EQ(m_board->getScore(), 30);
    draw({{2, 2}, {2, 3}});
    lift();
    // Saved when the refill's wait runs out, not before.
    std::string before = m_board->getPositionText();
    seconds(0.32f);
    std::string saved = m_board->getPositionText();
    EXPECT_NE(saved, before);
    std::vector<int> cells;
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) cells.push_back(idx(c, r));
    EXPECT_EQ(saved, boardText(cells));
    EXPECT_EQ(idx(2, 3), 3);

    ze::Director::reset();  // the scene and its cache go
    EXPECT_EQ(LineScene::getInstance(), nullptr);
    ASSERT_TRUE(open());
    EXPECT_EQ(m_board->getScore(), 30 + 16);
    EXPECT_EQ(m_board->getStepCount(), 1);
    EXPECT_EQ(m_board->getPositionText(), saved);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) EXPECT_EQ(idx(c, r), cells[size_t(c * 5 + r)]);
}

TEST_F(LineSceneTest, DamagedSavesAreMended) {
    // Holes left by a damaged save are filled; a saved board with no pair ends at once.
    writeSave(boardWith({{1, 1, -1}, {3, 4, -1}, {0, 0, 1}, {0, 1, 1}}));
    ASSERT_TRUE(open());
    EXPECT_EQ(tileCount(), 25);
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_PLAYING);
    ze::Director::reset();
    writeSave(boardWith({}));
    ASSERT_TRUE(open());
    EXPECT_EQ(m_board->getGameState(), ZOLT_STATE_OVER);
    EXPECT_EQ(hint(), "No same number in a line");
}

TEST_F(LineSceneTest, RestartDuringAReleaseLeavesNoStrayTiles) {
    writeSave(boardWith({{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}}));
    ASSERT_TRUE(open());
    size_t children = m_board->getBoardLayer()->getChildrenCount();
    draw({{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    lift();
    seconds(0.2f);  // the first hop is under way, three tiles still to be swallowed
    ASSERT_TRUE(tapName("btn_restart"));
    ASSERT_TRUE(tapName("btn_ok"));
    EXPECT_EQ(m_board->getScore(), 0);
    EXPECT_EQ(m_board->getStepCount(), 0);
    EXPECT_FALSE(m_board->isBusy());
    EXPECT_EQ(tileCount(), 25);
    EXPECT_EQ(m_board->getBoardLayer()->getChildrenCount(), children);
    // The cut-short release neither counts a move nor saves its board later on.
    std::string fresh = m_board->getPositionText();
    seconds(1.0f);
    EXPECT_EQ(m_board->getStepCount(), 0);
    EXPECT_EQ(m_board->getPositionText(), fresh);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) EXPECT_EQ(m_board->getCell(c, r)->getPosition(), NZoltUI::getCellPosition(c, r));
}

TEST_F(LineSceneTest, HomeDropsTheCachedScene) {
    ASSERT_TRUE(open());
    ze::Scene* first = LineScene::createScene();
    EXPECT_EQ(first, ze::Director::getInstance()->getRunningScene());
    ASSERT_TRUE(tapName("btn_gohome"));
    ze::Scene* next = LineScene::createScene();
    EXPECT_NE(next, first);
}

TEST_F(LineSceneTest, ReleaseIsSavedWithItsProducedTile) {
    // The refill's wait and the last hop end on the same frame, and on a layer that has run actions
    // before the wait comes first: the save must hold the tile the path produced, not the
    // travelling tile's value before its last hop. The path is drawn as the driver's swipe draws it.
    writeSave(boardWith({{3, 1, 3}, {4, 1, 3}, {0, 0, 2}, {1, 0, 2}, {0, 3, 1}, {0, 4, 1}, {2, 3, 4}, {2, 4, 4}}), 0);
    ASSERT_TRUE(open());
    std::istringstream in;
    std::ostringstream out;
    ze::Driver driver(in, out);
    // A release before it leaves the board layer with actions of its own.
    draw({{0, 0}, {1, 0}});
    lift();
    seconds(0.6f);
    ze::Vec2 from = NZoltUI::getCellPosition(3, 1);
    driver.execute("swipe " + std::to_string(from.x) + " " + std::to_string(from.y) + " " +
                   std::to_string(from.x + 200) + " " + std::to_string(from.y));
    seconds(0.6f);
    BoardGrid saved(5, 5);
    BoardRules_FromText(m_board->getPositionText(), saved);
    EXPECT_EQ(idx(4, 1), 4);
    EXPECT_EQ(saved.at(4, 1), 4);
    EXPECT_EQ(m_board->getScore(), 2 * 8 + 2 * 16);
}
