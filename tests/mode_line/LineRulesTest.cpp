// The line board's rules on plain grids: path growth and cuts, the produced value and points,
// the hop-by-hop growth of the travelling tile, the merge and the live-board test.
#include <gtest/gtest.h>

#include "Modes/Rules/LineRules.h"

namespace {

// A 5x5 grid from rows written top row first, as the board looks on screen.
BoardGrid gridOf(const std::vector<std::vector<int>>& rowsTopFirst) {
    int rows = int(rowsTopFirst.size());
    int cols = int(rowsTopFirst[0].size());
    BoardGrid g(cols, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g.at(c, rows - 1 - r) = rowsTopFirst[size_t(r)][size_t(c)];
    return g;
}

std::vector<MatrixPt> cells(std::initializer_list<std::pair<int, int>> pts) {
    std::vector<MatrixPt> v;
    for (auto& p : pts) v.push_back(MatrixPt{p.first, p.second});
    return v;
}

std::string pathText(const std::vector<MatrixPt>& p) {
    std::string s;
    for (const MatrixPt& m : p) s += "(" + std::to_string(m.col) + "," + std::to_string(m.row) + ")";
    return s;
}

// Bottom two rows hold a 2x2 square of 2s at the left, then a 4; the rest differs.
const BoardGrid kBoard = gridOf({
    {3, 2, 3, 2, 3},
    {2, 3, 2, 3, 2},
    {3, 2, 3, 2, 3},
    {1, 1, 3, 1, 2},
    {1, 1, 2, 1, 3},
});

}  // namespace

TEST(LineRules, ProducedValueAndPoints) {
    struct Case {
        int v, n, index, points;
    } cases[] = {
        {1, 1, 1, 2},    {1, 2, 2, 8},     {1, 3, 2, 12},    {1, 4, 3, 32},   {1, 7, 3, 56},
        {1, 8, 4, 128},  {1, 15, 4, 240},  {1, 16, 5, 512},  {3, 25, 7, 3200},
        {15, 4, 16, 4 * 65536},  // never past 65536
        {16, 2, 16, 2 * 65536},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "v " << k.v << " n " << k.n);
        EXPECT_EQ(LineRules_ResultIndex(k.v, k.n), k.index);
        EXPECT_EQ(LineRules_Score(k.v, k.n), k.points);
    }
}

TEST(LineRules, HopsGrowTheTileToTheProducedValue) {
    // One hop per swallowed tile, from the tile alone at its base index: after every hop the
    // travelling tile shows what the path so far would produce.
    for (int base : {0, 1, 2, 3, 13, 14, 15, 16}) {
        int cur = base;
        for (int n = 2; n <= 25; ++n) {
            cur = LineRules_StepIndex(cur, base, n);
            ASSERT_EQ(cur, LineRules_ResultIndex(base, n)) << "base " << base << " n " << n;
        }
    }
    // A count below the tile's current step takes it down one.
    EXPECT_EQ(LineRules_StepIndex(3, 1, 3), 2);
    EXPECT_EQ(LineRules_StepIndex(3, 1, 4), 3);
}

TEST(LineRules, OfferingCellsToThePath) {
    struct Case {
        const char* what;
        std::vector<MatrixPt> before;
        int c, r;
        LinePathStep step;
        std::vector<MatrixPt> after;
    } cases[] = {
        {"start on a tile", {}, 3, 0, LINE_PATH_STARTED, cells({{3, 0}})},
        {"equal neighbour above", cells({{0, 0}}), 0, 1, LINE_PATH_APPENDED, cells({{0, 0}, {0, 1}})},
        {"equal neighbour right", cells({{0, 0}}), 1, 0, LINE_PATH_APPENDED, cells({{0, 0}, {1, 0}})},
        {"the last tile again", cells({{0, 0}, {1, 0}}), 1, 0, LINE_PATH_IGNORED, cells({{0, 0}, {1, 0}})},
        {"diagonal neighbour", cells({{0, 0}}), 1, 1, LINE_PATH_IGNORED, cells({{0, 0}})},
        {"two cells away", cells({{1, 0}}), 3, 0, LINE_PATH_IGNORED, cells({{1, 0}})},
        {"different value", cells({{1, 0}}), 2, 0, LINE_PATH_IGNORED, cells({{1, 0}})},
        {"outside the board", cells({{0, 0}}), -1, 0, LINE_PATH_IGNORED, cells({{0, 0}})},
        {"back onto the previous tile", cells({{0, 0}, {1, 0}, {1, 1}}), 1, 0, LINE_PATH_CUT,
         cells({{0, 0}, {1, 0}})},
        {"round the square onto its start", cells({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 0, 0, LINE_PATH_CUT,
         cells({{0, 0}})},
        {"earlier tile not next to the last", cells({{0, 0}, {1, 0}, {1, 1}}), 0, 0, LINE_PATH_IGNORED,
         cells({{0, 0}, {1, 0}, {1, 1}})},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<MatrixPt> path = k.before;
        EXPECT_EQ(LineRules_Offer(kBoard, path, k.c, k.r), k.step);
        EXPECT_EQ(pathText(path), pathText(k.after));
    }
    BoardGrid holey = kBoard;
    holey.at(2, 2) = -1;
    std::vector<MatrixPt> empty;
    EXPECT_EQ(LineRules_Offer(holey, empty, 2, 2), LINE_PATH_IGNORED);
    EXPECT_TRUE(empty.empty());
}

TEST(LineRules, MergeEmptiesThePathAndFillsItsEnd) {
    BoardGrid g = kBoard;
    EXPECT_EQ(LineRules_Merge(g, cells({{0, 0}, {0, 1}, {1, 1}})), 2);
    EXPECT_EQ(g.at(0, 0), -1);
    EXPECT_EQ(g.at(0, 1), -1);
    EXPECT_EQ(g.at(1, 1), 2);
    EXPECT_EQ(g.at(1, 0), 1);
    EXPECT_EQ(g.emptyCount(), 2);

    BoardGrid single = kBoard;
    EXPECT_EQ(LineRules_Merge(single, cells({{0, 0}})), -1);
    EXPECT_EQ(single.cells, kBoard.cells);
}

TEST(LineRules, LiveBoardNeedsOneEqualPair) {
    struct Case {
        const char* what;
        BoardGrid g;
        bool live;
    } cases[] = {
        {"checkerboard", gridOf({{1, 2, 1}, {2, 1, 2}, {1, 2, 1}}), false},
        {"pair in the top row", gridOf({{3, 3, 1}, {2, 1, 2}, {1, 2, 1}}), true},
        {"pair in the right column", gridOf({{1, 2, 3}, {2, 1, 3}, {1, 2, 1}}), true},
        {"diagonal twins only", gridOf({{1, 2, 1}, {3, 1, 3}, {1, 3, 1}}), false},
        {"two 65536 tiles still join", gridOf({{16, 16, 1}, {2, 1, 2}, {1, 2, 1}}), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(LineRules_HasMove(k.g), k.live);
    }
    EXPECT_TRUE(LineRules_HasMove(kBoard));
}
