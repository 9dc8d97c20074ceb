// One leaderboard in memory: an order-statistic index over the players' best values, so
// that counts, ranks and windows cost O(log n) whatever the board's size.
#ifndef ZOLT_RANK_BOARD_H
#define ZOLT_RANK_BOARD_H

#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "OrderIndex.h"

class CRankBoard {
public:
    struct Item {
        int32_t flag;
        int32_t value;
        int32_t rank;  // standard competition rank, 1 = best
    };

    CRankBoard(int64_t id, char order) : m_id(id), m_order(order) {}

    int64_t Id() const { return m_id; }
    char Order() const { return m_order; }
    size_t Size() const { return m_byFlag.size(); }

    // True when `candidate` beats `stored` under the board's order.
    bool IsBetter(int32_t candidate, int32_t stored) const { return Norm(candidate) < Norm(stored); }
    bool Get(int32_t flag, int32_t* value) const;
    // Inserts the player's value or replaces the one held.
    void Set(int32_t flag, int32_t value, int64_t seq);
    struct Row {
        int32_t flag;
        int32_t value;
        int64_t seq;
    };
    // Fills an empty board at start-up: sorting first keeps every insertion on the
    // tree's hot right edge, several times faster than inserting in store order.
    void BulkLoad(std::vector<Row>& rows);

    // Players strictly better than / equal to `value`.
    void Counts(int32_t value, int64_t* better, int64_t* equal) const;
    // Entries at 0-based positions [from, to), best first (ties: earlier first).
    void Range(size_t from, size_t to, std::vector<Item>& out) const;
    // 0-based position of the player, or -1 when the player has no value here.
    long Position(int32_t flag) const;

private:
    struct Key {
        int64_t nv;   // normalised value: smaller is better
        int64_t seq;  // tie-break: earlier first
        int32_t flag;
        bool operator<(const Key& o) const
        {
            if (nv != o.nv)
                return nv < o.nv;
            if (seq != o.seq)
                return seq < o.seq;
            return flag < o.flag;
        }
    };
    typedef COrderIndex<Key> Tree;

    int64_t Norm(int32_t v) const { return m_order == '1' ? -static_cast<int64_t>(v) : static_cast<int64_t>(v); }
    int32_t Denorm(int64_t nv) const { return static_cast<int32_t>(m_order == '1' ? -nv : nv); }
    size_t CountBelow(int64_t nv) const;

    int64_t m_id;
    char m_order;
    Tree m_tree;
    std::unordered_map<int32_t, Key> m_byFlag;
};

#endif
