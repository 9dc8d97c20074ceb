// Every grid board's move, played through real touches on a crafted saved game, against the mode's
// rule function run on the same grid: the board the scene keeps, its score and the tiles on screen
// must be the rule's answer (plus the new tiles in cells the rule left empty).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BoardSceneFixture.h"
#include "Board/Rules/BoardRules.h"
#include "Modes/LineScene.h"
#include "Modes/LineUpScene.h"
#include "Modes/MergeScene.h"
#include "Modes/PopScene.h"
#include "Modes/Rules/LineRules.h"
#include "Modes/Rules/LineUpRules.h"
#include "Modes/Rules/MergeRules.h"
#include "Modes/Rules/PopRules.h"
#include "ze.h"

namespace {

// A square board from rows written top row first: '.' empty, '0'..'9' value indexes.
BoardGrid gridOf(const std::vector<std::string>& rowsTopFirst) {
    int n = int(rowsTopFirst.size());
    BoardGrid g(n, n);
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) {
            // Row 0 of the grid is the bottom row while the text starts at the top, so r reads
            // text row n - 1 - r. With "1122", "2.2.", "..33", "1..1" the cell (0, 0) gets the
            // first '1' of "1..1" and (3, 3) gets the last '2' of "1122". The width is taken from
            // the number of rows, so each row must hold n characters.
            char ch = rowsTopFirst[size_t(n - 1 - r)][size_t(c)];
            g.at(c, r) = ch == '.' ? -1 : ch - '0';
        }
    return g;
}

enum class Input { Swipe, Tap, Path };

// One row of the test table. The rule receives the Case itself, so one function type serves moves
// that need a direction and moves that need cells. Tap and Path rows still fill dir, because the
// fields are initialised in order, but play() does not read it for them.
struct Case {
    const char* what;
    const GAME_SET* mode;
    std::function<ze::Scene*()> scene;
    std::vector<std::string> board;
    Input input;
    MOVE_DIR dir;                 // Swipe
    std::vector<MatrixPt> cells;  // Tap: one cell; Path: the cells in order
    // The rule the mode runs: changes the grid and returns the points.
    std::function<int(BoardGrid&, const Case&)> rule;
};

// Gives the slide rule the signature that Case::rule expects and passes on only its points; the
// grid is changed in place.
int slideRule(BoardGrid& g, const Case& k) { return BoardRules_Slide(g, k.dir).gain; }

class RuleOutcomeTest : public BoardSceneTest {
protected:
    // Prepares a saved game and opens its scene. The scene factories take no arguments, so the
    // mode, the best score and the save must be in place before k.scene() runs. Returns null when
    // no scene is made or none of its direct children is a board.
    NZoltUI* openCase(const Case& k) {
        CurGameSet = *k.mode;
        // Played before: no guide and no tutorial game.
        ze::Settings::getInstance()->setIntegerForKey(k.mode->keyBestScore, 1);
        // The saved score is 50 rather than 0, so the later check against 50 + gain also shows
        // that points are added to the resumed score instead of replacing it.
        writeSave(*k.mode, BoardRules_ToText(gridOf(k.board)), 50);
        ze::Scene* scene = k.scene();
        if (!scene) return nullptr;
        run(scene);
        for (ze::Node* n : scene->getChildren())
            if (auto* board = dynamic_cast<NZoltUI*>(n)) return board;
        return nullptr;
    }

    void play(const Case& k) {
        ze::EventDispatcher* ev = ze::Director::getInstance()->getEventDispatcher();
        switch (k.input) {
            case Input::Swipe: {
                // One axis stays at 0, so the swipe has a single clear direction: MOVE_LEFT gives
                // (-200, 0) and MOVE_TOP gives (0, 200), since y grows upwards.
                float dx = k.dir == MOVE_LEFT ? -200 : k.dir == MOVE_RIGHT ? 200 : 0;
                float dy = k.dir == MOVE_BOTTOM ? -200 : k.dir == MOVE_TOP ? 200 : 0;
                swipe(dx, dy);
                break;
            }
            case Input::Tap: {
                ze::Vec2 p = NZoltUI::getCellPosition(k.cells[0].col, k.cells[0].row);
                tapAt(p.x, p.y);
                break;
            }
            case Input::Path: {
                ze::Vec2 p = NZoltUI::getCellPosition(k.cells[0].col, k.cells[0].row);
                // The same touch id runs from began through moved to ended, which makes the path
                // one gesture. A frame follows each moved cell, and p still holds the last cell
                // when the touch ends.
                ev->dispatchTouchBegan(1, p);
                for (size_t i = 1; i < k.cells.size(); ++i) {
                    p = NZoltUI::getCellPosition(k.cells[i].col, k.cells[i].row);
                    ev->dispatchTouchMoved(1, p);
                    frames(1);
                }
                ev->dispatchTouchEnded(1, p);
                frames(1);
                break;
            }
        }
    }
};

TEST_F(RuleOutcomeTest, EachGridBoardPlaysItsRuleFunction) {
    auto classic = []() { return NZoltScene::createScene(); };
    const Case cases[] = {
        {"4x4 slide left", &GAME_SET_MODE_44, classic, {"1122", "2.2.", "..33", "1..1"}, Input::Swipe, MOVE_LEFT, {},
         slideRule},
        {"4x4+ slide up with zero tiles", &GAME_SET_MODE_44S, classic, {"0.1.", "0.1.", "2233", "..3."}, Input::Swipe,
         MOVE_TOP, {}, slideRule},
        {"5x5 slide right", &GAME_SET_MODE_55, classic, {"11...", ".2.2.", "33.33", ".....", "4.4.4"}, Input::Swipe,
         MOVE_RIGHT, {}, slideRule},
        {"merge: a tap on an empty cell chains", &GAME_SET_MODE_MERGE, []() { return MergeScene::createScene(); },
         {"..2..", ".....", ".....", "52.31", "....."}, Input::Tap, MOVE_TOP, {{2, 1}},
         [](BoardGrid& g, const Case& k) {
             // The tapped cell (2, 1) is the '.' in "52.31". The rule must accept the tap,
             // otherwise its gain would mean nothing.
             MergeOutcome out;
             EXPECT_TRUE(MergeRules_Apply(g, k.cells[0].col, k.cells[0].row, out));
             return out.gain;
         }},
        {"line: a path of four equal tiles", &GAME_SET_MODE_LINE, []() { return LineScene::createScene(); },
         {"12312", "22313", "22131", "13123", "31212"}, Input::Path, MOVE_TOP, {{0, 3}, {1, 3}, {1, 2}, {0, 2}},
         [](BoardGrid& g, const Case& k) {
             // The value is read before the merge, because the merge changes the grid. The four
             // path cells all hold 2 here, so the score asked for is that of value 2 and length 4.
             int v = g.at(k.cells[0].col, k.cells[0].row);
             EXPECT_GE(LineRules_Merge(g, k.cells), 0);
             return LineRules_Score(v, int(k.cells.size()));
         }},
        {"line-up: a path over a doubling tile and an empty cell", &GAME_SET_MODE_LINEUP,
         []() { return LineUpScene::createScene(); }, {".....", ".....", "3....", "12...", "....."}, Input::Path,
         MOVE_TOP, {{0, 1}, {1, 1}, {2, 1}},
         [](BoardGrid& g, const Case& k) {
             // The path is built by hand from the same cells the touch visits; they hold 1, 2 and
             // nothing.
             LineUpPath path;
             path.cells = k.cells;
             path.top = 1;
             return LineUpRules_Release(g, path).gain;
         }},
        {"pop: a tap on a group of four", &GAME_SET_MODE_POP, []() { return PopScene::createScene(); },
         {"12121", "21212", "12311", "21213", "12121"}, Input::Tap, MOVE_TOP, {{3, 2}},
         [](BoardGrid& g, const Case& k) {
             // The group around (3, 2) is that cell plus (4, 2), (3, 3) and (3, 1), all holding 1.
             // Settling comes after the merge so that the expected grid is the final one, while
             // the points come from the merge alone.
             PopMerge m = PopRules_Merge(g, PopRules_FindGroup(g, k.cells[0].col, k.cells[0].row));
             PopRules_Settle(g);
             return m.points;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        NZoltUI* board = openCase(k);
        ASSERT_NE(board, nullptr);
        // This must be a copy taken before the move: the rule changes it into the expected board
        // while the scene's own grid stays as it was.
        BoardGrid want = board->getGrid();
        ASSERT_EQ(BoardRules_ToText(want), BoardRules_ToText(gridOf(k.board))) << "the saved game was resumed";
        int gain = k.rule(want, k);
        EXPECT_GT(gain, 0) << "the crafted move scores";
        play(k);
        seconds(1.0f);
        const BoardGrid& got = board->getGrid();
        EXPECT_EQ(board->getScore(), 50 + gain);
        int spawned = 0;
        for (size_t i = 0; i < want.cells.size(); ++i) {
            // Tiles the rule leaves must match exactly. A tile where the rule left a gap is
            // counted as new, and neither its place nor its value is checked.
            if (want.cells[i] >= 0) {
                EXPECT_EQ(got.cells[i], want.cells[i]) << "cell " << i;
            } else if (got.cells[i] >= 0) {
                ++spawned;
            }
        }
        EXPECT_GT(spawned, 0) << "new tiles arrive in cells the move emptied";
        // Every tile on screen shows its cell of the model.
        for (int c = 0; c < got.cols; ++c)
            for (int r = 0; r < got.rows; ++r) {
                BlockSprite* t = board->getCell(c, r);
                // A missing sprite counts as -1, so both a stray sprite on an empty cell and a
                // tile without a sprite fail.
                EXPECT_EQ(t ? t->getMyIdx() : -1, got.at(c, r)) << c << "," << r;
            }
        // The cases share one director and one data folder, so the scene and its state are cleared
        // before the next save is written.
        ze::Director::reset();
        zt::resetScenes(s_dir);
        ze::Settings::getInstance()->setIntegerForKey("BuyItemCount", 1);
    }
}

}  // namespace
