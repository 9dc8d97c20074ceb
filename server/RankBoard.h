// One leaderboard in memory: an order-statistic index over the players' best values, so
// that counts, ranks and windows cost O(log n) whatever the board's size. Everything is
// flat: 16-byte keys in sorted blocks, the same keys in a vector found through a hash index.
#ifndef ZOLT_RANK_BOARD_H
#define ZOLT_RANK_BOARD_H

#include <stdint.h>

#include <vector>

#include "FlatHash.h"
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
    size_t Size() const { return m_keys.size(); }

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
    // Fills an empty board at start-up from rows in any order.
    void BulkLoad(std::vector<Row>& rows);

    // Players strictly better than / equal to `value`.
    void Counts(int32_t value, int64_t* better, int64_t* equal) const;
    // Entries at 0-based positions [from, to), best first (ties: earlier first).
    void Range(size_t from, size_t to, std::vector<Item>& out) const;
    // 0-based position of the player, or -1 when the player has no value here.
    long Position(int32_t flag) const;
    // Heap bytes held by the board's structures.
    size_t Bytes() const;

private:
    struct Key {
        uint32_t nv;  // normalised value: smaller is better
        int32_t flag;
        int64_t seq;  // tie-break: earlier first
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

    // Values map onto 0..2^32-1 keeping their order ('0') or reversing it ('1'), so that
    // one unsigned comparison ranks both kinds of board.
    uint32_t Norm(int32_t v) const
    {
        uint32_t u = static_cast<uint32_t>(v) ^ 0x80000000u;
        return m_order == '1' ? ~u : u;
    }
    int32_t Denorm(uint32_t nv) const
    {
        uint32_t u = m_order == '1' ? ~nv : nv;
        return static_cast<int32_t>(u ^ 0x80000000u);
    }
    static uint32_t FlagHash(int32_t flag) { return SRV_MixHash(static_cast<uint32_t>(flag)); }
    long Find(int32_t flag) const;
    // Keys below the smallest key of normalised value nv (nv may be 2^32: all of them).
    size_t CountBelow(uint64_t nv) const;

    int64_t m_id;
    char m_order;
    Tree m_tree;
    std::vector<Key> m_keys;  // each player's current key, in arrival order
    CIndexHash m_byFlag;      // flag -> index into m_keys
};

#endif
