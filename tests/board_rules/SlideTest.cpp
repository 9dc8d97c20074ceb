// The slide on plain grids: single-column cases, the mirrors against the upward slide on
// reflected grids, the dead-board test and the board text.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "Board/Rules/BoardRules.h"
#include "PubFunc/PUB_Function.h"

namespace {

// Checks the slide, the dead-board test, the board text and the spawn cell pick on small grids.
// Column cases fix the exact result of the upward slide, and the other three directions are then
// compared with that slide on reflected grids, so they rest on the column cases being right. A
// replay of the recorded steps ties the step list to the final board and the points. Cells hold
// value indexes, where -1 is empty and 16 is the top index, 65536.
const int _ = -1;

// A 1-column board, values listed from the bottom row up.
BoardGrid column(const std::vector<int>& bottomUp) {
    // With one column the cell array is indexed by row alone, so the listed values can replace it
    // whole. The last value is the top cell, the end MOVE_TOP slides towards.
    BoardGrid g(1, int(bottomUp.size()));
    g.cells = bottomUp;
    return g;
}

// One column slid up, with its expected counts. In three_twos {1, 1, 1, _} row 2 moves to row 3,
// row 1 merges into it for 4 points, and row 0 moves to row 2: 2 moves, 1 merge, gain 4.
struct ColumnCase {
    const char* name;
    std::vector<int> before, after;  // value indexes, bottom to top
    // A tile that travels and then merges counts as a merge and not also as a move. The gain adds
    // the value of the merged tile, so two 2s give 4.
    int moves, merges, gain;
};

class SlideUp : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(SlideUp, Column) {
    const ColumnCase& k = GetParam();
    BoardGrid g = column(k.before);
    SlideResult r = BoardRules_Slide(g, MOVE_TOP);
    EXPECT_EQ(g.cells, k.after);
    EXPECT_EQ(r.moves, k.moves);
    EXPECT_EQ(r.merges, k.merges);
    EXPECT_EQ(r.gain, k.gain);
    EXPECT_EQ(r.total(), k.moves + k.merges);
    // One step is recorded for a move or a merge, and none for a tile that stays put.
    EXPECT_EQ(int(r.steps.size()), k.moves + k.merges);
}

// The cases pin the rule that a merged tile takes no second merge in the same slide. In five_rows
// the top 8 takes the next one (16), the third moves up to row 3 and takes the fourth (16), and
// the last moves to row 2: 2 moves, 2 merges, gain 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlideUp,
    ::testing::Values(
        ColumnCase{"three_twos", {1, 1, 1, _}, {_, _, 1, 2}, 2, 1, 4},
        ColumnCase{"four_twos_make_two_fours", {1, 1, 1, 1}, {_, _, 2, 2}, 1, 2, 8},
        ColumnCase{"new_four_does_not_take_old_four", {2, 1, 1, _}, {_, _, 2, 2}, 2, 1, 4},
        ColumnCase{"pairs_merge_separately", {1, 1, 2, 2}, {_, _, 2, 3}, 1, 2, 12},
        ColumnCase{"merge_across_a_gap", {1, _, 1, _}, {_, _, _, 2}, 1, 1, 4},
        ColumnCase{"zero_tiles_merge_for_nothing", {0, 0, _, _}, {_, _, _, 0}, 1, 1, 0},
        ColumnCase{"zero_never_takes_a_two", {0, 1, _, _}, {_, _, 0, 1}, 2, 0, 0},
        ColumnCase{"top_index_never_merges", {16, 16, _, _}, {_, _, 16, 16}, 2, 0, 0},
        ColumnCase{"last_merge_reaches_top_index", {15, 15, _, _}, {_, _, _, 16}, 1, 1, 65536},
        ColumnCase{"already_packed", {_, _, _, 1}, {_, _, _, 1}, 0, 0, 0},
        ColumnCase{"full_no_pairs", {1, 2, 1, 2}, {1, 2, 1, 2}, 0, 0, 0},
        ColumnCase{"empty", {_, _, _, _}, {_, _, _, _}, 0, 0, 0},
        ColumnCase{"five_rows", {3, 3, 3, 3, 3}, {_, _, 3, 4, 4}, 2, 2, 32}),
    [](const ::testing::TestParamInfo<ColumnCase>& i) { return std::string(i.param.name); });

TEST(Slide, StepsInOrderOfTheClassicWalk) {
    BoardGrid g = column({1, 1, 1, _});
    SlideResult r = BoardRules_Slide(g, MOVE_TOP);
    ASSERT_EQ(r.steps.size(), 3u);
    // Up one into the empty top, the next one merges into it, the last slides under it.
    EXPECT_EQ((std::vector<int>{r.steps[0].fromR, r.steps[0].toR, r.steps[0].merged}), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ((std::vector<int>{r.steps[1].fromR, r.steps[1].toR, r.steps[1].merged}), (std::vector<int>{1, 3, 1}));
    EXPECT_EQ((std::vector<int>{r.steps[2].fromR, r.steps[2].toR, r.steps[2].merged}), (std::vector<int>{0, 2, 0}));
}

// Grid geometry transforms: each mirror of the upward slide is the upward slide on a
// transformed grid, cell for cell and step for step.
struct Xform {
    // Where cell (c, r) of g lands in the transformed grid.
    std::function<void(const BoardGrid&, int, int, int&, int&)> map;
    // True where columns become rows, so that a grid of 2 columns and 5 rows turns into one of 5
    // columns and 2 rows.
    bool swapsAxes;
};

// Copies the cells one by one to their mapped places. The map must be one to one and stay inside
// the swapped size, or cells would be lost or written outside the grid.
BoardGrid apply(const BoardGrid& g, const Xform& x) {
    BoardGrid t(x.swapsAxes ? g.rows : g.cols, x.swapsAxes ? g.cols : g.rows);
    for (int c = 0; c < g.cols; ++c)
        for (int r = 0; r < g.rows; ++r) {
            int tc, tr;
            x.map(g, c, r, tc, tr);
            t.at(tc, tr) = g.at(c, r);
        }
    return t;
}

TEST(Slide, MirrorsAgreeWithUpOnReflectedBoards) {
    // Flips the rows, so the bottom row 0 becomes the top row and a downward slide turns into an
    // upward one.
    const Xform down{[](const BoardGrid& g, int c, int r, int& tc, int& tr) { tc = c; tr = g.rows - 1 - r; }, false};
    // Column 0, where a left slide packs, becomes the top row. With 4 columns, c = 0 gives tr = 3
    // and c = 3 gives tr = 0.
    const Xform left{[](const BoardGrid& g, int c, int r, int& tc, int& tr) { tc = r; tr = g.cols - 1 - c; }, true};
    // The last column already has the highest index, so swapping the axes is enough to put it at
    // the top.
    const Xform right{[](const BoardGrid& g, int c, int r, int& tc, int& tr) { tc = r; tr = c; }, true};
    const std::pair<MOVE_DIR, const Xform*> dirs[] = {{MOVE_BOTTOM, &down}, {MOVE_LEFT, &left}, {MOVE_RIGHT, &right}};

    std::mt19937 rng(12345);
    for (int iter = 0; iter < 3000; ++iter) {
        // Columns and rows are drawn apart, 2 to 5 each, so uneven boards would show a mix-up of
        // the two counts.
        const int cols = 2 + int(rng() % 4), rows = 2 + int(rng() % 4);
        BoardGrid g(cols, rows);
        for (int& v : g.cells) {
            unsigned pick = rng() % 10;
            // About 30% empty cells, 60% indexes 0 to 3 so that equal neighbours are common, and
            // 10% indexes 14 to 16 to reach the top-index rules.
            v = pick < 3 ? -1 : pick < 9 ? int(rng() % 4) : 14 + int(rng() % 3);
        }
        for (const auto& d : dirs) {
            // The slide changes its grid in place, so g is kept untouched for the other directions
            // and for the reflection.
            BoardGrid mine = g;
            SlideResult a = BoardRules_Slide(mine, d.first);
            BoardGrid ref = apply(g, *d.second);
            SlideResult b = BoardRules_Slide(ref, MOVE_TOP);
            // Slide then reflect must equal reflect then slide up.
            ASSERT_EQ(apply(mine, *d.second).cells, ref.cells) << "dir " << d.first << " iter " << iter;
            ASSERT_EQ(a.moves, b.moves);
            ASSERT_EQ(a.merges, b.merges);
            ASSERT_EQ(a.gain, b.gain);
            // Stops here on a length mismatch, which keeps the index into b.steps below in range.
            ASSERT_EQ(a.steps.size(), b.steps.size());
            for (size_t i = 0; i < a.steps.size(); ++i) {
                int fc, fr, tc, tr;
                // The maps read just the size of g, so they fit positions from before and after
                // the slide alike.
                d.second->map(g, a.steps[i].fromC, a.steps[i].fromR, fc, fr);
                d.second->map(g, a.steps[i].toC, a.steps[i].toR, tc, tr);
                ASSERT_EQ((std::vector<int>{fc, fr, tc, tr, a.steps[i].merged}),
                          (std::vector<int>{b.steps[i].fromC, b.steps[i].fromR, b.steps[i].toC, b.steps[i].toR,
                                            b.steps[i].merged}));
            }
        }
    }
}

// Replaying the steps on a copy of the board gives the slid board, and the points add up.
TEST(Slide, StepsReplayToTheResult) {
    std::mt19937 rng(7);
    SlideResult r;  // reused: the caller-kept result form
    for (int iter = 0; iter < 2000; ++iter) {
        BoardGrid g(4 + int(rng() % 2), 4 + int(rng() % 2));
        for (int& v : g.cells) v = rng() % 3 == 0 ? -1 : int(rng() % 4);
        BoardGrid replay = g;
        // The sum of the tile values must survive the slide, since a merge swaps two equal tiles
        // for one of double value, and two 0 tiles for one 0.
        long valueBefore = 0;
        for (int v : g.cells) valueBefore += v >= 0 ? NUMBER_VALS[v] : 0;
        const MOVE_DIR dir = MOVE_DIR(rng() % 4);
        BoardRules_Slide(g, dir, r);
        int gain = 0;
        for (const SlideStep& s : r.steps) {
            // Steps must replay in their recorded order: a source has to hold a tile at its turn,
            // and a plain move needs a target that earlier steps have emptied.
            ASSERT_GE(replay.at(s.fromC, s.fromR), 0);
            if (s.merged) {
                int& t = replay.at(s.toC, s.toR);
                ASSERT_EQ(t, replay.at(s.fromC, s.fromR));
                // Two 0 tiles merge into a 0 tile, so index 0 stays; other indexes go up by one,
                // as 1 and 1 give 2.
                if (t > 0) ++t;
                gain += NUMBER_VALS[t];
            } else {
                ASSERT_EQ(replay.at(s.toC, s.toR), -1);
                replay.at(s.toC, s.toR) = replay.at(s.fromC, s.fromR);
            }
            // Cleared after both branches have read it, so a later step can move into this cell.
            replay.at(s.fromC, s.fromR) = -1;
        }
        ASSERT_EQ(replay.cells, g.cells);
        ASSERT_EQ(gain, r.gain);
        long valueAfter = 0;
        for (int v : g.cells) valueAfter += v >= 0 ? NUMBER_VALS[v] : 0;
        ASSERT_EQ(valueAfter, valueBefore);
    }
}

TEST(Board, DeadAndNeighbours) {
    BoardGrid top(4, 4);
    // EqualNeighbours still counts equal top tiles, 2 in a corner and 4 inside, so the dead test
    // can't rely on that count alone.
    top.cells.assign(16, 16);
    EXPECT_TRUE(BoardRules_IsDead(top)) << "65536 tiles never merge";
    EXPECT_EQ(BoardRules_EqualNeighbours(top, 0, 0), 2);
    EXPECT_EQ(BoardRules_EqualNeighbours(top, 1, 1), 4);
    EXPECT_EQ(BoardRules_Slide(top, MOVE_LEFT).total(), 0);
    BoardGrid nearTop = top;
    // A single pair at index 15 brings the board back to life, because it can merge into index 16.
    nearTop.at(0, 0) = nearTop.at(0, 1) = 15;
    EXPECT_FALSE(BoardRules_IsDead(nearTop)) << "two 32768 tiles can still merge";

    BoardGrid checker(5, 5);
    // Indexes 1 and 2 alternate, so the board is full and no two side-by-side cells are equal.
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) checker.at(c, r) = 1 + (c + r) % 2;
    EXPECT_TRUE(BoardRules_IsDead(checker));
    EXPECT_EQ(BoardRules_EqualNeighbours(checker, 2, 2), 0);

    BoardGrid oneGap = checker;
    oneGap.at(4, 4) = -1;
    EXPECT_FALSE(BoardRules_IsDead(oneGap));
    EXPECT_EQ(BoardRules_EqualNeighbours(oneGap, 4, 4), 0) << "an empty cell has no equal neighbours";

    BoardGrid onePair = checker;
    // The corner held index 1 and takes index 2 from (3, 4). Its other neighbour (4, 3) also holds
    // 2, hence the count of 2.
    onePair.at(4, 4) = onePair.at(3, 4);
    EXPECT_FALSE(BoardRules_IsDead(onePair));
    EXPECT_EQ(BoardRules_EqualNeighbours(onePair, 4, 4), 2);
    EXPECT_EQ(BoardRules_EqualNeighbours(onePair, 9, 0), 0) << "outside the board";
}

TEST(BoardText, WrittenInArrayOrder) {
    BoardGrid g(4, 4);
    g.at(0, 0) = 1;
    // The text runs through a column from the bottom up before the next column, so (0, 1) is the
    // second entry.
    g.at(0, 1) = 2;
    std::string expect = "1,2";
    for (int i = 0; i < 14; ++i) expect += ",-1";
    EXPECT_EQ(BoardRules_ToText(g), expect);
    g.at(3, 3) = 16;
    g.at(1, 0) = 0;
    BoardGrid back(4, 4);
    BoardRules_FromText(BoardRules_ToText(g), back);
    EXPECT_EQ(back.cells, g.cells);
}

TEST(BoardText, BadEntriesLoadEmpty) {
    struct Case {
        const char* text;
        std::vector<int> cells;  // 2 columns of 2 rows
    } cases[] = {
        {"1,x,3,4", {1, _, 3, 4}},
        {"1,,+3,4", {1, _, _, 4}},
        {"17,-2,-1,16", {_, _, _, 16}},
        {"1,2", {1, 2, _, _}},           // missing entries
        {"1,2,3,4,5,6", {1, 2, 3, 4}},   // extra entries ignored
        {"", {_, _, _, _}},
        {" 1,2 ,3,4", {_, _, 3, 4}},
    };
    for (const Case& k : cases) {
        BoardGrid g(2, 2);
        // Filled with a valid index first, so a cell the loader leaves alone would show up as 7
        // and not pass for empty.
        g.cells.assign(4, 7);
        std::vector<std::string> parts;
        BoardRules_FromText(k.text, g, parts);
        EXPECT_EQ(g.cells, k.cells) << k.text;
        // The kept parts match the cell count whatever the text's length: short texts are filled
        // up and extra entries dropped.
        ASSERT_EQ(parts.size(), 4u) << k.text;
        BoardGrid again(2, 2);
        BoardRules_FromText(PUB_vecto2str(parts, ","), again);
        EXPECT_EQ(again.cells, k.cells) << "the kept parts say the same board: " << k.text;
    }
}

TEST(SpawnCell, PicksOnlyEmptyCells) {
    BoardGrid g(4, 4);
    g.cells.assign(16, 1);
    // A value no pick can give, to show that a failed pick leaves the output alone.
    int c = -7, r = -7;
    EXPECT_FALSE(BoardRules_PickSpawnCell(g, &c, &r));
    EXPECT_FALSE(BoardRules_PickFirstCell(g, &c, &r));
    EXPECT_EQ(c, -7);
    g.at(2, 3) = -1;
    g.at(0, 1) = -1;
    int seen23 = 0, seen01 = 0;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(BoardRules_PickSpawnCell(g, &c, &r));
        ASSERT_TRUE((c == 2 && r == 3) || (c == 0 && r == 1));
        (c == 2 ? seen23 : seen01)++;
        ASSERT_TRUE(BoardRules_PickFirstCell(g, &c, &r));
        ASSERT_TRUE((c == 2 && r == 3) || (c == 0 && r == 1));
    }
    // Both cells should come up about equally often: 1000 of 2000 picks, give or take 100.
    EXPECT_NEAR(seen23 / 2000.0, 0.5, 0.05);
}

}  // namespace
