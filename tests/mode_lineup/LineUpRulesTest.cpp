// The line-up rules on plain grids: drawing and stepping back a path, releases, spawn and start
// cells, and the dead board.
#include <gtest/gtest.h>

#include <set>

#include "Modes/Rules/LineUpRules.h"
#include "PubFunc/PUB_Function.h"

namespace {

// A test tile: idx is the exponent of its value, so 1 is a 2, 2 is a 4, 3 is an 8 and 16 is 65536.
// In a grid, -1 marks an empty cell.
struct Tile {
    int col, row, idx;
};

// Cells not listed keep the value a new BoardGrid gives them, which the tests rely on being -1,
// empty.
BoardGrid gridOf(std::initializer_list<Tile> tiles) {
    BoardGrid g(5, 5);
    for (const Tile& t : tiles) g.at(t.col, t.row) = t.idx;
    return g;
}

// A full board in which no two neighbours differ by exactly one index: 8s and 2s in a checkerboard,
// 8 on (0, 0).
BoardGrid deadBoard() {
    // The indices are 3 and 1. They differ by two, so neither value can double the other, and with
    // no empty cell a path has nowhere to go.
    BoardGrid g(5, 5);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) g.at(c, r) = (c + r) % 2 ? 1 : 3;
    return g;
}

// Builds a path by offering the cells in order, the first one to an empty path. A refused cell is
// reported with its coordinates, but the helper goes on and returns a shorter path. ASSERT cannot
// be used here because the function returns a value.
LineUpPath drawn(const BoardGrid& g, std::initializer_list<MatrixPt> cells) {
    LineUpPath p;
    for (MatrixPt c : cells) EXPECT_EQ(LineUpRules_Offer(g, p, c), LINEUP_APPENDED) << c.col << "," << c.row;
    return p;
}

}  // namespace

// A path 2 at (0, 0), 4 at (0, 1); each case puts one value on one cell and offers that cell.
TEST(LineUpRules, OffersToThePath2Then4) {
    // The wanted length and preview describe the path after the offer. A refused offer must leave
    // both as they were, at 2 cells and index 3.
    struct Case {
        const char* what;
        Tile put;
        LineUpOffer want;
        size_t length;
        int preview;
    } cases[] = {
        {"8 above the 4", {0, 2, 3}, LINEUP_APPENDED, 3, 4},
        {"8 right of the 4", {1, 1, 3}, LINEUP_APPENDED, 3, 4},
        {"an empty cell: the 4 stays the chain top", {0, 2, -1}, LINEUP_APPENDED, 3, 3},
        {"16 above the 4", {0, 2, 4}, LINEUP_IGNORED, 2, 3},
        {"another 4", {0, 2, 2}, LINEUP_IGNORED, 2, 3},
        {"a 2", {1, 1, 1}, LINEUP_IGNORED, 2, 3},
        {"8 on the diagonal", {1, 2, 3}, LINEUP_IGNORED, 2, 3},
        {"8 two cells away", {0, 3, 3}, LINEUP_IGNORED, 2, 3},
        {"the last entry again", {0, 1, 2}, LINEUP_IGNORED, 2, 3},
        {"back onto the 2", {0, 0, 1}, LINEUP_STEPPED_BACK, 1, 1},
        {"outside the board", {-1, 1, 3}, LINEUP_IGNORED, 2, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BoardGrid g = gridOf({{0, 0, 1}, {0, 1, 2}});
        // The value goes in before the path is drawn. The cases that offer a path cell again
        // therefore write the value already there, and the case outside the board writes nothing.
        if (g.inside(k.put.col, k.put.row)) g.at(k.put.col, k.put.row) = k.put.idx;
        LineUpPath p = drawn(g, {{0, 0}, {0, 1}});
        // Checked before the offer, so that an unchanged preview in a refused case really means
        // unchanged.
        EXPECT_EQ(LineUpRules_PreviewIndex(g, p), 3) << "2 then 4 would make 8";
        EXPECT_EQ(LineUpRules_Offer(g, p, MatrixPt{k.put.col, k.put.row}), k.want);
        EXPECT_EQ(p.size(), k.length);
        EXPECT_EQ(LineUpRules_PreviewIndex(g, p), k.preview);
    }
}

// Here top is a position in the path, not a tile value: it points at the last entry that holds a
// number, and later empty cells do not move it.
TEST(LineUpRules, EmptyCellsPassAndTheChainTopIsTheLastTile) {
    // 2 at (0,0), empty (1,0), 4 at (2,0), empty (2,1), 4 at (1,1), 8 at (3,1).
    const BoardGrid g = gridOf({{0, 0, 1}, {2, 0, 2}, {1, 1, 2}, {3, 1, 3}});
    LineUpPath p = drawn(g, {{0, 0}, {1, 0}});
    EXPECT_EQ(p.top, 0);
    EXPECT_EQ(LineUpRules_PreviewIndex(g, p), 1) << "only empty cells so far: the start's value";
    EXPECT_EQ(LineUpRules_Offer(g, p, MatrixPt{1, 1}), LINEUP_APPENDED) << "4 next to the empty cell doubles the 2";
    // The 4 is the third entry, so top goes from 0 to 2, skipping the empty cell at position 1.
    // The preview becomes 3, one above the 4's index.
    EXPECT_EQ(p.top, 2);
    EXPECT_EQ(LineUpRules_PreviewIndex(g, p), 3);
    // Stepping back over the 4 makes the 2 the chain top again; the empty cell stays.
    EXPECT_EQ(LineUpRules_Offer(g, p, MatrixPt{1, 0}), LINEUP_STEPPED_BACK);
    EXPECT_EQ(p.top, 0);
    EXPECT_EQ(LineUpRules_PreviewIndex(g, p), 1);
    // 2, empty, 4, empty, 8: the 8 doubles the 4 reached through the empty (2,1).
    p = drawn(g, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}});
    // The numbers sit at positions 0, 2 and 4. The last one is the 8, index 3, so the preview is
    // 4, a 16.
    EXPECT_EQ(p.top, 4);
    EXPECT_EQ(LineUpRules_PreviewIndex(g, p), 4);
    // The start cell is an earlier entry than the second-to-last: refused even though adjacent.
    LineUpPath loop = drawn(g, {{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(LineUpRules_Offer(g, loop, MatrixPt{0, 1}), LINEUP_APPENDED);
    EXPECT_EQ(LineUpRules_Offer(g, loop, MatrixPt{0, 0}), LINEUP_IGNORED);
    EXPECT_EQ(loop.size(), 4u);
}

// Each case lists one hop for every path cell after the start: its kind and the index shown on
// arrival. The gain is the sum of the tiles on the path, as in 2 + 4 + 8 = 14, and not the value
// of the result. A lone tile crossing empty cells still scores its own value.
TEST(LineUpRules, Releases) {
    struct Case {
        const char* what;
        std::initializer_list<Tile> tiles;
        std::initializer_list<MatrixPt> path;
        int finalIdx, gain;
        bool merged;
        std::vector<LineUpHopKind> kinds;
        std::vector<int> shown;
    } cases[] = {
        {"2, 4, 8", {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}}, {{0, 0}, {1, 0}, {2, 0}}, 4, 14, true,
         {LINEUP_HOP_TILE, LINEUP_HOP_TOP}, {2, 4}},
        {"2, empty, 4, empty", {{0, 0, 1}, {2, 0, 2}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 3, 6, true,
         {LINEUP_HOP_EMPTY, LINEUP_HOP_TOP, LINEUP_HOP_EMPTY}, {1, 3, 3}},
        {"4, empty, empty", {{0, 0, 2}}, {{0, 0}, {0, 1}, {0, 2}}, 2, 4, false,
         {LINEUP_HOP_EMPTY, LINEUP_HOP_EMPTY}, {2, 2}},
        {"32768 then 65536 stays 65536", {{0, 0, 15}, {1, 0, 16}}, {{0, 0}, {1, 0}}, 16, 32768 + 65536, true,
         {LINEUP_HOP_TOP}, {16}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Release changes the grid it is given, so each case works on its own copy.
        BoardGrid g = gridOf(k.tiles);
        LineUpPath p = drawn(g, k.path);
        // For 2, 4, 8 the first hop shows index 2, the swallowed 4, and the last number hop jumps
        // to the result, index 4. Empty cells after that keep showing the result.
        LineUpRelease rel = LineUpRules_Release(g, p);
        EXPECT_EQ(rel.finalIdx, k.finalIdx);
        EXPECT_EQ(rel.gain, k.gain);
        EXPECT_EQ(rel.merged, k.merged);
        // Must stop the test on a mismatch, since the loop below indexes the expected lists by hop
        // number.
        ASSERT_EQ(rel.hops.size(), k.kinds.size());
        for (size_t i = 0; i < rel.hops.size(); ++i) {
            EXPECT_EQ(rel.hops[i].kind, k.kinds[i]) << i;
            EXPECT_EQ(rel.hops[i].shownIdx, k.shown[i]) << i;
        }
        // One tile is left, in the last cell.
        MatrixPt last = *(k.path.end() - 1);
        EXPECT_EQ(g.emptyCount(), 24);
        EXPECT_EQ(g.at(last.col, last.row), k.finalIdx);
    }
    // A path of one cell is no move: there are no hops and the tile keeps its place and value.
    BoardGrid g = gridOf({{0, 0, 1}});
    LineUpPath single = drawn(g, {{0, 0}});
    EXPECT_TRUE(LineUpRules_Release(g, single).hops.empty());
    EXPECT_EQ(g.at(0, 0), 1);
}

TEST(LineUpRules, DeadBoard) {
    BoardGrid g = deadBoard();
    EXPECT_TRUE(LineUpRules_IsOver(g));
    // A single changed cell decides each case. A 4 gives a move beside an 8 (2 and 3) as well as
    // beside a 2 (1 and 2), while a 16 beside 2s (4 and 1) or equal values give none.
    struct Case {
        const char* what;
        Tile change;
        bool over;
    } cases[] = {
        {"one empty cell", {2, 2, -1}, false},
        {"a 4 among 8s", {1, 0, 2}, false},
        {"a 4 among 2s", {1, 1, 2}, false},
        {"a 16 among 2s", {1, 1, 4}, true},
        {"an equal neighbour is no move", {1, 1, 1}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BoardGrid h = deadBoard();
        h.at(k.change.col, k.change.row) = k.change.idx;
        EXPECT_EQ(LineUpRules_IsOver(h), k.over);
    }
}

TEST(LineUpRules, SpawnCellsAreTheFreeOnesAtMostTwo) {
    // A fixed seed makes the random draws repeatable from run to run.
    PUB_SeedRand(11);
    BoardGrid full = deadBoard();
    EXPECT_TRUE(LineUpRules_SpawnCells(full, 2).empty());
    BoardGrid one = deadBoard();
    // Two cells are asked for but one is free, so the result must be shorter and not repeat the
    // cell.
    one.at(3, 1) = -1;
    std::vector<MatrixPt> cells = LineUpRules_SpawnCells(one, 2);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].col, 3);
    EXPECT_EQ(cells[0].row, 1);

    // With many free cells, two distinct ones, and over many draws every free cell comes up.
    BoardGrid g = gridOf({{0, 0, 1}, {4, 4, 2}, {2, 3, 3}});
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        std::vector<MatrixPt> two = LineUpRules_SpawnCells(g, 2);
        ASSERT_EQ(two.size(), 2u);
        EXPECT_FALSE(two[0].col == two[1].col && two[0].row == two[1].row);
        for (MatrixPt p : two) {
            EXPECT_EQ(g.at(p.col, p.row), -1);
            // With five rows, col * 5 + row gives each cell its own number from 0 to 24.
            seen.insert(p.col * 5 + p.row);
        }
    }
    // Three of the 25 cells are taken, which leaves 22. The 400 draws give 800 picks, about 36 for
    // each free cell, so a missing one points to a cell that cannot be drawn.
    EXPECT_EQ(seen.size(), 22u);
}

TEST(LineUpRules, StartCellsAreDistinctAndFree) {
    PUB_SeedRand(5);
    BoardGrid empty(5, 5);
    std::vector<MatrixPt> six = LineUpRules_StartCells(empty, 6);
    ASSERT_EQ(six.size(), 6u);
    std::set<int> distinct;
    for (MatrixPt p : six) distinct.insert(p.col * 5 + p.row);
    EXPECT_EQ(distinct.size(), 6u);

    BoardGrid nearlyFull = deadBoard();
    nearlyFull.at(0, 4) = -1;
    nearlyFull.at(4, 0) = -1;
    std::vector<MatrixPt> two = LineUpRules_StartCells(nearlyFull, 6);
    ASSERT_EQ(two.size(), 2u) << "stops when the board is full";
    // The two free cells lie in columns 0 and 4, so different columns prove that both were
    // returned.
    EXPECT_NE(two[0].col, two[1].col);
}
