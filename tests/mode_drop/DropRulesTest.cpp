// The drop board's rules on plain grids: fall interval, equal neighbours, settling, chains and
// where drags, taps and drops take the block.
#include <gtest/gtest.h>

#include "Drop/Rules/DropRules.h"

namespace {

// A 6x8 board with the given cells set: {col, row, index}.
struct Cell {
    // `v` is the exponent of the block's value: 1 stands for a 2, 2 for a 4, and 16 for 65536. An
    // empty cell reads -1.
    int c, r, v;
};
BoardGrid grid(std::initializer_list<Cell> cells) {
    BoardGrid g(6, 8);
    for (const Cell& k : cells) g.at(k.c, k.r) = k.v;
    return g;
}

}  // namespace

// The table pins the steps at 60, 120, 660 and 1260 from both sides, for example 59 with 0.72 and
// 60 with 0.66. A negative count matches no step and gives back the second argument, here 0.5.
TEST(DropRules, FallIntervalByDealtCount) {
    struct Case {
        float n, want;
    } cases[] = {{0, 0.72f},   {1, 0.72f},    {59, 0.72f},   {60, 0.66f},    {119, 0.66f}, {120, 0.60f},
                 {240, 0.54f}, {420, 0.48f},  {659, 0.48f},  {660, 0.42f},   {960, 0.36f}, {1259, 0.36f},
                 {1260, 0.24f}, {5000, 0.24f}, {-1, 0.5f}};
    for (const Case& k : cases) EXPECT_FLOAT_EQ(DropRules_FallInterval(k.n, 0.5f), k.want) << "n=" << k.n;
}

// Blocks above and below count wherever the cell is. Those to the left and right count if the cell
// is in the bottom row or has a block under it, whatever that block's value.
TEST(DropRules, EqualNeighboursSidewaysOnlyWhenResting) {
    struct Case {
        const char* what;
        BoardGrid g;
        int c, r;
        std::vector<std::pair<int, int>> want;
    } cases[] = {
        {"all four, in the order above, below, left, right",
         grid({{2, 0, 1}, {2, 1, 1}, {2, 2, 1}, {1, 1, 1}, {3, 1, 1}}), 2, 1, {{2, 2}, {2, 0}, {1, 1}, {3, 1}}},
        {"bottom row rests", grid({{0, 0, 2}, {1, 0, 2}}), 0, 0, {{1, 0}}},
        {"hole below: up and down only (nothing below, so only up)",
         grid({{3, 4, 2}, {3, 5, 2}, {2, 4, 2}, {4, 4, 2}}), 3, 4, {{3, 5}}},
        {"unequal values do not count", grid({{3, 0, 1}, {3, 1, 2}, {2, 1, 2}}), 3, 1, {{2, 1}}},
        {"empty cell has none", grid({{1, 0, 1}}), 0, 0, {}},
    };
    for (const Case& k : cases) {
        std::vector<MatrixPt> got = DropRules_EqualNeighbours(k.g, k.c, k.r);
        // Stops the test on a wrong count, because the loop below indexes the expected list by the
        // length of the result.
        ASSERT_EQ(got.size(), k.want.size()) << k.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].col, k.want[i].first) << k.what;
            EXPECT_EQ(got[i].row, k.want[i].second) << k.what;
        }
    }
}

// In column 0 the blocks of rows 2 and 5 go to rows 0 and 1, keeping their order. In column 2 the
// block in row 0 already rests and makes no entry, so four blocks give three falls.
TEST(DropRules, SettleFillsHolesColumnByColumnFromTheBottom) {
    BoardGrid g = grid({{0, 2, 1}, {0, 5, 3}, {2, 0, 4}, {2, 3, 5}});
    std::vector<DropFall> falls = DropRules_Settle(g);
    ASSERT_EQ(falls.size(), 3u);
    EXPECT_EQ(falls[0].col, 0);
    EXPECT_EQ(falls[0].fromRow, 2);
    EXPECT_EQ(falls[0].toRow, 0);
    EXPECT_EQ(falls[1].fromRow, 5);
    EXPECT_EQ(falls[1].toRow, 1);
    EXPECT_EQ(falls[2].col, 2);
    EXPECT_EQ(falls[2].toRow, 1);
    EXPECT_EQ(g.at(0, 0), 1);
    EXPECT_EQ(g.at(0, 1), 3);
    EXPECT_EQ(g.at(0, 5), -1);
    EXPECT_EQ(g.at(2, 1), 5);
    EXPECT_TRUE(DropRules_Settle(g).empty()) << "a settled board stays";
}

// Each gain is the value of the block a combination makes. In the fourth case two 8s make a 16 at
// (1, 0); the 2 above them falls to (1, 1) and meets the 2 at (0, 1), which rests on another
// block, and they make a 4. The gains are 16 and 4, and three blocks are left.
TEST(DropRules, ResolveChains) {
    struct Case {
        const char* what;
        BoardGrid g;
        MatrixPt landed;
        std::vector<int> gains;  // one per combination, in order
        std::vector<Cell> after; // cells that must hold these values afterwards
        int blocks;              // blocks left on the board
    } cases[] = {
        {"4 on a 4 with a resting 4 to its right: both join, 16",
         grid({{3, 0, 2}, {3, 1, 2}, {4, 0, 1}, {4, 1, 2}}), {3, 1}, {16}, {{3, 0, 4}, {4, 0, 1}}, 2},
        {"2 between a 2 and a 4: 4, then 8", grid({{2, 0, 1}, {3, 0, 1}, {4, 0, 2}}), {3, 0}, {4, 8}, {{3, 0, 3}}, 1},
        {"no support: a 2 over a hole ignores the resting 2s beside it and falls",
         grid({{2, 0, 5}, {2, 1, 1}, {3, 1, 1}, {4, 0, 5}, {4, 1, 1}}), {3, 1}, {}, {{3, 0, 1}, {3, 1, -1}}, 5},
        {"removed block under others: the 2 above falls and joins the resting 2 beside it",
         grid({{1, 0, 3}, {1, 1, 3}, {1, 2, 1}, {0, 0, 5}, {0, 1, 1}}), {1, 1}, {16, 4},
         {{1, 0, 4}, {1, 1, 2}, {0, 0, 5}, {0, 1, -1}}, 3},
        {"a full value stops at 65536", grid({{0, 0, 16}, {0, 1, 16}}), {0, 1}, {65536}, {{0, 0, 16}}, 1},
    };
    // Resolve changes the grid it is given, so the cases are not const, and k.g holds the final
    // board from then on.
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        DropChain chain = DropRules_Resolve(k.g, {k.landed});
        ASSERT_EQ(chain.combines.size(), k.gains.size());
        int sum = 0;
        for (size_t i = 0; i < k.gains.size(); ++i) {
            EXPECT_EQ(chain.combines[i].gain, k.gains[i]);
            sum += k.gains[i];
        }
        EXPECT_EQ(chain.gain, sum);
        for (const Cell& c : k.after) EXPECT_EQ(k.g.at(c.c, c.r), c.v) << c.c << "," << c.r;
        // The count of filled cells catches a leftover block in a cell that `after` does not name.
        EXPECT_EQ(k.g.cols * k.g.rows - k.g.emptyCount(), k.blocks);
    }
}

TEST(DropRules, DragCellsHalfACellToStartAWholeCellToGoOn) {
    struct Case {
        float f;
        int dir, remembered, want;
    } cases[] = {
        {0.4f, 1, 0, 0}, {0.6f, 1, 0, 1}, {1.4f, 1, 0, 1}, {1.6f, 1, 0, 2}, {0.6f, 1, 1, 0},
        {0.99f, 1, 1, 0}, {1.0f, 1, 1, 1}, {2.3f, -1, -1, 2}, {0.6f, -1, 1, 1}, {0.5f, -1, 1, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(DropRules_DragCells(k.f, k.dir, k.remembered), k.want)
            << "f=" << k.f << " dir=" << k.dir << " remembered=" << k.remembered;
}

TEST(DropRules, DragTapAndDropTargets) {
    BoardGrid g = grid({{1, 6, 1}, {5, 0, 2}, {3, 0, 1}, {3, 1, 1}});
    // Drags stop next to a neighbour and at the edges.
    EXPECT_EQ(DropRules_DragTarget(g, 3, 6, 5, -1), 2);
    // Nine cells to the right of column 3 would be column 12; the walk ends at 5, the last of the
    // six columns.
    EXPECT_EQ(DropRules_DragTarget(g, 3, 6, 9, 1), 5);
    EXPECT_EQ(DropRules_DragTarget(g, 0, 7, 3, -1), 0);
    // The block at (5, 0) is right next to the start, so the drag does not move at all.
    EXPECT_EQ(DropRules_DragTarget(g, 4, 0, 3, 1), 4);
    // Taps need a clear row up to and including the column.
    EXPECT_TRUE(DropRules_CanTapTo(g, 3, 6, 5));
    // Column 0 is free in row 6, but (1, 6) is in the way. The refusals after it are the block's
    // own column, an occupied target and a column outside the board.
    EXPECT_FALSE(DropRules_CanTapTo(g, 3, 6, 0));
    EXPECT_FALSE(DropRules_CanTapTo(g, 3, 6, 3));
    EXPECT_FALSE(DropRules_CanTapTo(g, 4, 0, 5));
    EXPECT_FALSE(DropRules_CanTapTo(g, 3, 6, 6));
    // A drop goes to the lowest free cell; a resting block stays.
    EXPECT_EQ(DropRules_DropRow(g, 3, 7), 2);
    // Column 0 is empty, so the drop goes down to row 0.
    EXPECT_EQ(DropRules_DropRow(g, 0, 7), 0);
    EXPECT_EQ(DropRules_DropRow(g, 3, 2), 2);
}
