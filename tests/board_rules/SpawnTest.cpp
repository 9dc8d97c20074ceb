// The spawn draws of every mode (through the mode table) measured over many draws, and the
// line-up draw pile.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Board/Rules/BoardRules.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/ModeTable.h"

namespace {

// Measures the spawn draws against expected shares and checks the pile behind the line-up draws.
// The distribution test draws through the mode table with one pile passed along, while the pile
// tests also call the draw and shuffle rules directly. A pile is owned by the caller and refilled
// with ten entries when a draw finds it empty, so its state must be carried from draw to draw.
struct SpawnCase {
    const char* name;
    int gameId, zeroTiles;
    std::map<int, double> share;  // value index -> expected share of the draws
};

class Spawn : public ::testing::TestWithParam<SpawnCase> {};

TEST_P(Spawn, Distribution) {
    const SpawnCase& k = GetParam();
    // A fixed seed repeats the same draws on each run, so the tolerance can't fail by chance from
    // one run to the next.
    PUB_SeedRand(20240601);
    const int draws = 200000;
    std::map<int, int> seen;
    std::vector<int> pile;
    for (int i = 0; i < draws; ++i) seen[Mode_DrawSpawnIndex(k.gameId, k.zeroTiles, pile)]++;
    for (const auto& s : seen) EXPECT_TRUE(k.share.count(s.first)) << "unexpected index " << s.first;
    // An expected index that was never drawn reads as 0 here and fails. The tolerance of 0.006 is
    // 1200 of the 200000 draws, over five standard deviations for these shares.
    for (const auto& e : k.share)
        EXPECT_NEAR(seen[e.first] / double(draws), e.second, 0.006) << "index " << e.first;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Spawn,
    ::testing::Values(
        SpawnCase{"classic_4x4", 1, 0, {{1, 0.8}, {2, 0.2}}},
        SpawnCase{"classic_4x4_plus", 2, 1, {{0, 0.1}, {1, 0.7}, {2, 0.2}}},
        SpawnCase{"classic_5x5", 3, 0, {{1, 0.8}, {2, 0.2}}},
        SpawnCase{"drop", 4, 0, {{1, 1 / 6.0}, {2, 1 / 6.0}, {3, 1 / 6.0}, {4, 1 / 6.0}, {5, 1 / 6.0}, {6, 1 / 6.0}}},
        SpawnCase{"merge", 5, 0, {{1, 0.8}, {2, 0.1}, {3, 0.05}, {4, 0.05}}},
        SpawnCase{"line", 6, 0, {{1, 1 / 3.0}, {2, 1 / 3.0}, {3, 1 / 3.0}}},
        SpawnCase{"lineup", 7, 0, {{1, 0.3}, {2, 0.4}, {3, 0.3}}},
        SpawnCase{"pop", 8, 0, {{1, 1 / 3.0}, {2, 1 / 3.0}, {3, 1 / 3.0}}}),
    [](const ::testing::TestParamInfo<SpawnCase>& i) { return std::string(i.param.name); });

TEST(LineUpPile, EveryTenDrawsHoldThreeFourThree) {
    PUB_SeedRand(99);
    std::vector<int> pile;
    for (int p = 0; p < 2000; ++p) {
        std::map<int, int> seen;
        for (int i = 0; i < 10; ++i) {
            seen[Mode_DrawSpawnIndex(7, 0, pile)]++;
            // The first draw fills the pile with ten and takes one, leaving 9; the tenth leaves 0.
            ASSERT_EQ(int(pile.size()), 9 - i);
        }
        ASSERT_EQ(seen, (std::map<int, int>{{1, 3}, {2, 4}, {3, 3}})) << "pile " << p;
    }
    // The eleventh draw after emptying starts a fresh pile of ten.
    pile.clear();
    for (int i = 0; i < 10; ++i) BoardRules_DrawFromPile(pile);
    EXPECT_TRUE(pile.empty());
    int v = BoardRules_DrawFromPile(pile);
    EXPECT_EQ(pile.size(), 9u);
    EXPECT_TRUE(v >= 1 && v <= 3);
}

TEST(LineUpPile, ShuffledEachRefill) {
    PUB_SeedRand(5);
    std::map<std::vector<int>, int> orders;
    for (int p = 0; p < 500; ++p) {
        std::vector<int> pile;
        // Drawing from an empty pile refills it, so the nine entries left show the order of that
        // refill.
        BoardRules_DrawFromPile(pile);
        orders[pile]++;
    }
    EXPECT_GT(orders.size(), 100u);
}

TEST(LineUpPile, ShuffleMovesEveryEntryBeforeTheLastTwo) {
    PUB_SeedRand(77);
    for (int n : {0, 1, 2, 3, 4, 10, 25}) {
        for (int rep = 0; rep < 300; ++rep) {
            std::vector<int> pile(static_cast<size_t>(n), 0);
            // Entries equal their own positions, so an entry that still equals its index has not
            // moved.
            for (int i = 0; i < n; ++i) pile[size_t(i)] = i;
            BoardRules_ShufflePile(pile);
            std::vector<int> sorted = pile;
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[size_t(i)], i) << "a permutation";
            // The last two entries may stay in place. For n = 3 just entry 0 must move, and for n
            // below 3 the loop doesn't run.
            for (int i = 0; i < n - 2; ++i) ASSERT_NE(pile[size_t(i)], i) << "n " << n << " entry " << i;
            if (n <= 2) {
                for (int i = 0; i < n; ++i) ASSERT_EQ(pile[size_t(i)], i) << "too short to shuffle";
            }
        }
    }
}

}  // namespace
