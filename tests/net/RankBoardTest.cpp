// The server's in-memory board against a plain sorted model: enough players and updates
// that the index splits and empties blocks, starting both empty and from a bulk load.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "RankBoard.h"

namespace {

// Applies the same random writes to a CRankBoard and to a map keyed by flag, then compares the
// two. Model works out the full order and the ranks from scratch on request; ExpectSame checks the
// board's listings, positions and counts against that. The whole run is made once for each order,
// '1' with larger values first and '0' with smaller first. One model serves both the board filled
// by Set and the one filled by BulkLoad, so a write to either must reach the model with the same
// seq, or ties will sort differently.
struct Model {
    char order;
    std::map<int32_t, std::pair<int32_t, int64_t>> byFlag;  // flag -> value, seq

    // Best first; ties by seq, then flag.
    std::vector<CRankBoard::Item> Sorted() const
    {
        std::vector<std::tuple<int64_t, int64_t, int32_t, int32_t>> v;
        for (auto& e : byFlag) {
            // Negating the value lets one ascending sort serve both orders: 30 and 10 become -30
            // and -10, so 30 comes first. The cast widens before the minus, which would overflow
            // for the smallest int32_t.
            int64_t nv = order == '1' ? -static_cast<int64_t>(e.second.first) : e.second.first;
            v.emplace_back(nv, e.second.second, e.first, e.second.first);
        }
        std::sort(v.begin(), v.end());
        std::vector<CRankBoard::Item> out;
        for (size_t i = 0; i < v.size(); ++i) {
            int32_t rank = static_cast<int32_t>(i + 1);
            // Equal values share the rank of the first of them and the next value skips ahead: 30,
            // 30, 10 rank 1, 1, 3.
            if (i > 0 && std::get<0>(v[i]) == std::get<0>(v[i - 1]))
                rank = out.back().rank;
            out.push_back(CRankBoard::Item{std::get<2>(v[i]), std::get<3>(v[i]), rank});
        }
        return out;
    }
};

void ExpectSame(const CRankBoard& board, const Model& model, std::mt19937& rng)
{
    std::vector<CRankBoard::Item> want = model.Sorted();
    ASSERT_EQ(want.size(), board.Size());
    std::vector<CRankBoard::Item> got;
    board.Range(0, want.size() + 5, got);
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(want[i].flag, got[i].flag) << i;
        ASSERT_EQ(want[i].value, got[i].value) << i;
        ASSERT_EQ(want[i].rank, got[i].rank) << i;
    }
    for (int k = 0; k < 50 && !want.empty(); ++k) {
        size_t from = rng() % want.size();
        // May equal from, for an empty part, or pass the end: with 100 players, 95 to 110 must
        // give 5 items.
        size_t to = from + rng() % 20;
        std::vector<CRankBoard::Item> part;
        board.Range(from, to, part);
        ASSERT_EQ(std::min(to, want.size()) - from, part.size());
        for (size_t i = 0; i < part.size(); ++i)
            ASSERT_EQ(want[from + i].rank, part[i].rank) << from << "+" << i;
        const CRankBoard::Item& pick = want[rng() % want.size()];
        long pos = board.Position(pick.flag);
        ASSERT_GE(pos, 0);
        // Position is an index from 0 into the full order, not a rank, so tied players still have
        // different positions.
        EXPECT_EQ(pick.flag, want[static_cast<size_t>(pos)].flag);
        // Runs from -10 to 1989, so some probes match no stored value and must still give the
        // right better count.
        int32_t probe = static_cast<int32_t>(rng() % 2000) - 10;
        int64_t better = 0, equal = 0, b = 0, e = 0;
        board.Counts(probe, &better, &equal);
        for (const CRankBoard::Item& it : want) {
            if (it.value == probe)
                ++e;
            else if (model.order == '1' ? it.value > probe : it.value < probe)
                ++b;
        }
        EXPECT_EQ(b, better) << probe;
        EXPECT_EQ(e, equal) << probe;
    }
    EXPECT_EQ(-1, board.Position(-12345));
}

}  // namespace

TEST(RankBoard, MatchesASortedModelThroughInsertsReplacementsAndBulkLoad)
{
    for (char order : {'1', '0'}) {
        std::mt19937 rng(order);
        CRankBoard board(1, order);
        Model model{order, {}};
        int64_t seq = 1;
        // Values from a narrow range so that ties are common.
        for (int step = 0; step < 6000; ++step) {
            int32_t flag = static_cast<int32_t>(rng() % 4000);
            int32_t value = static_cast<int32_t>(rng() % 1500);
            board.Set(flag, value, seq);
            model.byFlag[flag] = {value, seq};
            ++seq;
            if (step % 1500 == 1499)
                ExpectSame(board, model, rng);
        }
        // Move many players to the very top and bottom, so blocks there split and
        // blocks in the middle shrink to nothing.
        for (auto& e : model.byFlag) {
            // Flag 9 stays where it is, 7 goes to 1999 and 8 to -5.
            if (e.first % 3 == 0)
                continue;
            int32_t value = e.first % 2 ? 1999 : -5;
            board.Set(e.first, value, seq);
            e.second = {value, seq++};
        }
        ExpectSame(board, model, rng);

        std::vector<CRankBoard::Row> rows;
        for (auto& e : model.byFlag)
            rows.push_back(CRankBoard::Row{e.first, e.second.first, e.second.second});
        // The map yields rows by flag; shuffling keeps BulkLoad from depending on any input order.
        std::shuffle(rows.begin(), rows.end(), rng);
        CRankBoard loaded(2, order);
        loaded.BulkLoad(rows);
        ExpectSame(loaded, model, rng);
        for (int step = 0; step < 3000; ++step) {
            // Flags 4000 to 4999 are new to the loaded board, so this mixes inserts with
            // replacements.
            int32_t flag = static_cast<int32_t>(rng() % 5000);
            int32_t value = static_cast<int32_t>(rng() % 1500);
            loaded.Set(flag, value, seq);
            model.byFlag[flag] = {value, seq++};
        }
        ExpectSame(loaded, model, rng);
    }
}
