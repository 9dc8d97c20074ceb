// The merge board's rules on plain 5x5 grids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modes/Rules/MergeRules.h"

namespace {

// Rows top first as the player sees them; '.' is empty, '1'..'9' and 'a'..'g' value indexes 1..16.
BoardGrid gridOf(const std::vector<std::string>& rowsTopFirst) {
    BoardGrid g(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // Row 0 is the bottom of the grid, so y = 0 reads the last string and y = 4 the first.
            char ch = rowsTopFirst[size_t(4 - y)][size_t(x)];
            // The '.' test has to come first: that character sorts below '9' and would otherwise
            // turn into -2 instead of -1. 'g' becomes 103 - 97 + 10 = 16.
            g.at(x, y) = ch == '.' ? -1 : (ch <= '9' ? ch - '0' : ch - 'a' + 10);
        }
    return g;
}

// Inverse of gridOf, so a result can be compared with a board drawn in the same notation.
std::vector<std::string> picture(const BoardGrid& g) {
    std::vector<std::string> rows;
    for (int y = 4; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < 5; ++x) {
            int v = g.at(x, y);
            row += v < 0 ? '.' : (v <= 9 ? char('0' + v) : char('a' + v - 10));
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(MergeRules, LinesRunFromTheFarEdgeAndSkipEmptyCells) {
    BoardGrid g = gridOf({"..1..", "..2..", "3...4", ".....", "..5.."});
    MergeLines lines;
    MergeRules_Search(g, 2, 2, lines);
    ASSERT_EQ(lines.line[MERGE_LEFT].size(), 1u);
    EXPECT_EQ(lines.line[MERGE_LEFT][0].col, 0);
    ASSERT_EQ(lines.line[MERGE_UP].size(), 2u);
    EXPECT_EQ(lines.line[MERGE_UP][0].row, 4);  // far first
    EXPECT_EQ(lines.line[MERGE_UP][1].row, 3);  // nearest last
    ASSERT_EQ(lines.line[MERGE_RIGHT].size(), 1u);
    EXPECT_EQ(lines.line[MERGE_RIGHT][0].col, 4);
    ASSERT_EQ(lines.line[MERGE_DOWN].size(), 1u);
    EXPECT_EQ(lines.line[MERGE_DOWN][0].row, 0);  // the gap at row 1 is skipped

    // Column 7 lies outside the board. The lines object still holds the hits of the first search,
    // so this also proves that a search drops old results.
    MergeRules_Search(g, 7, 2, lines);
    EXPECT_TRUE(lines.empty());
}

TEST(MergeRules, CentrePicksTheLowestPairElseTheNearestThenTheLowerValue) {
    // Both arrays run left, up, right, down; an empty line is -1 with distance 0. In the
    // equal-distance case up (2) and down (3) are both one step away, so up wins, while the lower
    // 1 on the left loses because it is two steps away.
    struct Case {
        const char* what;
        int nearest[4];
        int dist[4];
        int want;
    };
    const Case cases[] = {
        {"lowest pair beats a nearer single", {3, 1, 3, 1}, {1, 1, 1, 2}, MERGE_UP},
        {"pair found across the order", {2, 5, 4, 2}, {3, 1, 1, 4}, MERGE_LEFT},
        {"no pair: nearest", {1, 2, 3, -1}, {3, 2, 1, 0}, MERGE_RIGHT},
        {"no pair, equal distance: lower value", {1, 2, -1, 3}, {2, 1, 0, 1}, MERGE_UP},
        {"a single tile", {-1, -1, -1, 6}, {0, 0, 0, 4}, MERGE_DOWN},
        {"empty lines are no pair", {-1, -1, -1, -1}, {0, 0, 0, 0}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(MergeRules_PickCentre(c.nearest, c.dist), c.want) << c.what;
}

TEST(MergeRules, TouchPlaysTheChainAndClosesTheLines) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        // Counted from the left and from the bottom, although the boards are drawn top first: y =
        // 1 is the fourth string.
        int x, y;
        std::vector<std::string> after;
        int waves;
        // Sum of the tile values each wave produces. Index n stands for 2^n, and every further
        // equal tile in a wave raises the index by one up to 16: two 2s make 4, three make 8, four
        // make 16.
        int gain;
    };
    const Case cases[] = {
        {"two 4s make 8, the right 8 joins for 16; the rest closes up",
         {"..2..", ".....", ".....", "52.31", "....."}, 2, 1,
         {".....", ".....", ".....", ".541.", "....."}, 2, 8 + 16},
        {"three 2s give 8; the 4 below does not equal 8",
         {".....", "..1..", ".1.1.", "..2..", "....."}, 2, 2,
         {".....", ".....", "..3..", "..2..", "....."}, 1, 8},
        {"no pair: the 4 at distance 1 moves in, the far 2 closes up",
         {".....", "..2..", "1....", "..3..", "....."}, 2, 2,
         {".....", ".....", ".12..", "..3..", "....."}, 0, 0},
        {"four 2s give 16",
         {".....", "..1..", ".1.1.", "..1..", "....."}, 2, 2,
         {".....", ".....", "..4..", ".....", "....."}, 1, 16},
        {"the centre's own line feeds the next wave",
         {".....", ".....", "21.1.", ".....", "....."}, 2, 2,
         {".....", ".....", "..3..", ".....", "....."}, 2, 4 + 8},
        {"the lowest pair flies in although the 8s are as near",
         {".....", "..1..", ".3.3.", ".....", "..1.."}, 2, 2,
         {".....", ".....", ".323.", ".....", "....."}, 1, 4},
        {"two 65536 stay 65536",
         {".....", ".....", "g...g", ".....", "....."}, 2, 2,
         {".....", ".....", "..g..", ".....", "....."}, 1, 65536},
        {"a touch in a corner closes a line with gaps",
         {"3.2.1", ".....", ".....", ".....", "....."}, 1, 4,
         {"321..", ".....", ".....", ".....", "....."}, 0, 0},
    };
    for (const Case& c : cases) {
        BoardGrid g = gridOf(c.before);
        MergeOutcome out;
        // Apply plays the touch on g itself. It returns true for a plain move as well, where the
        // wave count and the gain stay 0.
        ASSERT_TRUE(MergeRules_Apply(g, c.x, c.y, out)) << c.what;
        EXPECT_EQ(picture(g), c.after) << c.what;
        EXPECT_EQ(out.waveCount(), c.waves) << c.what;
        EXPECT_EQ(out.gain, c.gain) << c.what;
    }
}

TEST(MergeRules, TouchOnATileOrALonelyCellDoesNothing) {
    const std::vector<std::string> board{"1....", ".....", ".....", ".....", "....2"};
    // In turn: the tile at the top left, an empty cell with no tile in its row or column, and a
    // column just past the right edge.
    for (auto xy : {std::pair<int, int>{0, 4}, {2, 2}, {5, 0}}) {
        BoardGrid g = gridOf(board);
        MergeOutcome out;
        EXPECT_FALSE(MergeRules_Apply(g, xy.first, xy.second, out)) << xy.first << "," << xy.second;
        EXPECT_EQ(picture(g), board);
    }
}

// The delay is 0.15 s plus 0.2 s per wave, so a move without a merge still waits 0.15 s.
TEST(MergeRules, SpawnWaitsForTheWaves) {
    EXPECT_FLOAT_EQ(MergeRules_SpawnDelay(0), 0.15f);
    EXPECT_FLOAT_EQ(MergeRules_SpawnDelay(1), 0.35f);
    EXPECT_FLOAT_EQ(MergeRules_SpawnDelay(2), 0.55f);
}
