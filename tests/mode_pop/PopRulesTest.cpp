// The pop rules on plain grids: groups, merges, the fall and the live-board test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modes/Rules/PopRules.h"

namespace {

// A 5x5 grid drawn as the player sees it: rows top (y = 4) first, one char per cell,
// '.' empty, '1'..'9' a value index, 'g' index 16.
BoardGrid drawn(const std::vector<std::string>& rowsTopFirst) {
    int rows = int(rowsTopFirst.size()), cols = int(rowsTopFirst[0].size());
    BoardGrid g(cols, rows);
    for (int i = 0; i < rows; ++i) {
        int y = rows - 1 - i;
        for (int x = 0; x < cols; ++x) {
            char ch = rowsTopFirst[size_t(i)][size_t(x)];
            g.at(x, y) = ch == '.' ? -1 : ch == 'g' ? 16 : ch - '0';
        }
    }
    return g;
}

std::string cellsOf(const std::vector<MatrixPt>& pts) {
    std::string s;
    for (const MatrixPt& p : pts) s += "(" + std::to_string(p.col) + "," + std::to_string(p.row) + ")";
    return s;
}

BoardGrid tutorial() {
    BoardGrid g(5, 5);
    BoardRules_FromText(Guide_Map1, g);
    return g;
}

}  // namespace

TEST(PopRules, NeighboursComeUpDownLeftRight) {
    BoardGrid g = drawn({"..2..",
                         ".222.",
                         "..2..",
                         ".....",
                         "....."});
    EXPECT_EQ(cellsOf(PopRules_EqualNeighbours(g, 2, 3)), "(2,4)(2,2)(1,3)(3,3)");
    EXPECT_EQ(cellsOf(PopRules_EqualNeighbours(g, 2, 4)), "(2,3)");  // top edge
    EXPECT_EQ(cellsOf(PopRules_EqualNeighbours(g, 0, 0)), "");       // empty cell
    EXPECT_EQ(cellsOf(PopRules_EqualNeighbours(g, 5, 0)), "");       // outside
}

TEST(PopRules, GroupsAreFoundBreadthFirstFromTheTouchedTile) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int c, r;
        const char* group;
    } cases[] = {
        {"lone tile", {"12121", "21212", "12121", "21212", "12121"}, 2, 2, "(2,2)"},
        {"empty cell", {".....", ".....", ".....", ".....", "1...."}, 3, 3, ""},
        {"pair across a row", {"12121", "21212", "12121", "21212", "33121"}, 0, 0, "(0,0)(1,0)"},
        // An L bending round a different value: reached through the corner, not diagonally.
        {"L shape",
         {"45454", "54545", "11454", "41545", "41454"},
         1,
         0,
         "(1,0)(1,1)(1,2)(0,2)"},
        {"diagonal is no neighbour", {"12121", "21212", "12121", "21212", "12121"}, 0, 0, "(0,0)"},
        // A ring: every cell once, each level of the search before the next.
        {"ring around a hole",
         {"45454", "53335", "43435", "53335", "45454"},
         1,
         1,
         "(1,1)(1,2)(2,1)(1,3)(3,1)(2,3)(3,2)(3,3)"},
        {"whole board of one value", {"77777", "77777", "77777", "77777", "77777"}, 4, 4, nullptr},
    };
    for (const Case& k : cases) {
        BoardGrid g = drawn(k.board);
        std::vector<MatrixPt> group = PopRules_FindGroup(g, k.c, k.r);
        if (k.group) {
            EXPECT_EQ(cellsOf(group), k.group) << k.what;
        } else {
            EXPECT_EQ(group.size(), 25u) << k.what;
            EXPECT_EQ(group.front().col, 4) << k.what;
            EXPECT_EQ(group.front().row, 4) << k.what;
        }
    }
}

TEST(PopRules, TutorialCentreIsOneGroupOfNineTwos) {
    BoardGrid g = tutorial();
    // The middle 3x3 block holds 2s, framed by higher values (the corner 2 at (4, 4) touches none).
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            bool middle = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            EXPECT_EQ(g.at(x, y) == 1, middle || (x == 4 && y == 4)) << x << "," << y;
        }
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 3; ++y) {
            BoardGrid b = g;
            std::vector<MatrixPt> group = PopRules_FindGroup(b, x, y);
            ASSERT_EQ(group.size(), 9u);
            PopMerge m = PopRules_Merge(b, group);
            EXPECT_EQ(m.points, 18);
            EXPECT_EQ(m.newIndex, 2);
            EXPECT_EQ(b.at(x, y), 2);
            EXPECT_EQ(PopRules_EmptyCells(b).size(), 8u);
        }
}

TEST(PopRules, MergeDoublesTheTouchedTileOnceWhateverTheGroupSize) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int c, r;
        int points, newIndex, emptied;
    } cases[] = {
        {"two 16s", {"12121", "21212", "12121", "21212", "44121"}, 0, 0, 32, 5, 1},
        {"five 4s", {"12121", "21212", "12121", "13131", "22222"}, 2, 0, 20, 3, 4},
        {"two 65536s stay 65536", {"12121", "21212", "12121", "21212", "gg121"}, 1, 0, 2 * 65536, 16, 1},
        {"lone tile: no merge", {"12121", "21212", "12121", "21212", "12121"}, 2, 2, 0, -1, 0},
    };
    for (const Case& k : cases) {
        BoardGrid g = drawn(k.board);
        int before = g.at(k.c, k.r);
        PopMerge m = PopRules_Merge(g, PopRules_FindGroup(g, k.c, k.r));
        EXPECT_EQ(m.points, k.points) << k.what;
        EXPECT_EQ(m.newIndex, k.newIndex) << k.what;
        EXPECT_EQ(int(PopRules_EmptyCells(g).size()), k.emptied) << k.what;
        EXPECT_EQ(g.at(k.c, k.r), k.newIndex < 0 ? before : k.newIndex) << k.what;
    }
}

TEST(PopRules, SettleClosesColumnsDownwardsKeepingOrder) {
    BoardGrid g = drawn({"12345",
                         "...6.",
                         "3.7..",
                         "..8.1",
                         "4...."});
    std::vector<PopFall> falls = PopRules_Settle(g);
    EXPECT_EQ(g.at(0, 0), 4);
    EXPECT_EQ(g.at(0, 1), 3);
    EXPECT_EQ(g.at(0, 2), 1);
    EXPECT_EQ(g.at(0, 3), -1);
    EXPECT_EQ(g.at(1, 0), 2);
    EXPECT_EQ(g.at(2, 0), 8);
    EXPECT_EQ(g.at(2, 1), 7);
    EXPECT_EQ(g.at(2, 2), 3);
    EXPECT_EQ(g.at(3, 0), 6);
    EXPECT_EQ(g.at(3, 1), 4);
    EXPECT_EQ(g.at(4, 0), 1);
    EXPECT_EQ(g.at(4, 1), 5);
    // Column order first, bottom gaps first; each tile falls to the nearest empty cell below.
    std::string order;
    for (const PopFall& f : falls)
        order += std::to_string(f.col) + ":" + std::to_string(f.fromRow) + ">" + std::to_string(f.toRow) + " ";
    EXPECT_EQ(order, "0:2>1 0:4>2 1:4>0 2:1>0 2:2>1 2:4>2 3:3>0 3:4>1 4:1>0 4:4>1 ");
    // A settled board does not move again.
    EXPECT_TRUE(PopRules_Settle(g).empty());
    // The cells left to refill are the tops of the columns, column by column from the bottom.
    EXPECT_EQ(cellsOf(PopRules_EmptyCells(g)),
              "(0,3)(0,4)(1,1)(1,2)(1,3)(1,4)(2,3)(2,4)(3,2)(3,3)(3,4)(4,2)(4,3)(4,4)");
}

TEST(PopRules, TouchedTileInTheBottomRowFallsWhenItsCellBelowEmpties) {
    // A vertical pair touched at the top: the lower tile flies up into it, then the new 4 falls.
    BoardGrid g = drawn({"12121",
                         "21212",
                         "12121",
                         "31212",
                         "32121"});
    std::vector<MatrixPt> group = PopRules_FindGroup(g, 0, 1);
    ASSERT_EQ(group.size(), 2u);
    PopRules_Merge(g, group);
    EXPECT_EQ(g.at(0, 0), -1);
    std::vector<PopFall> falls = PopRules_Settle(g);
    ASSERT_FALSE(falls.empty());
    EXPECT_EQ(falls.front().fromRow, 1);
    EXPECT_EQ(falls.front().toRow, 0);
    EXPECT_EQ(g.at(0, 0), 4);
    EXPECT_EQ(cellsOf(PopRules_EmptyCells(g)), "(0,4)");
}

TEST(PopRules, BoardIsLiveWhileAnyNeighboursAreEqual) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        bool live;
    } cases[] = {
        {"checkerboard", {"12121", "21212", "12121", "21212", "12121"}, false},
        {"pair in the top row", {"11121", "21212", "12121", "21212", "12121"}, true},
        {"pair in the right column", {"12122", "21212", "12121", "21212", "12121"}, true},
        {"pair at the right edge's bottom", {"12121", "21212", "12121", "21211", "12122"}, true},
        {"65536 pair", {"12121", "21212", "12121", "21212", "gg121"}, true},
        {"equal only diagonally", {"12345", "23456", "34567", "45678", "56789"}, false},
    };
    for (const Case& k : cases) EXPECT_EQ(PopRules_HasMove(drawn(k.board)), k.live) << k.what;
}
