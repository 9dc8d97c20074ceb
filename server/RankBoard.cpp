// One leaderboard in memory: an order-statistic index over the players' best values.
#include "RankBoard.h"

#include <algorithm>
#include <limits>

// Keeps the players' current keys in m_keys, an index in m_byFlag from flag to slot there, and the
// same keys sorted in m_tree. Lookups by player go through the hash; counts, ranks and windows go
// through the tree. Set and BulkLoad have to leave all three agreeing, because Position takes a
// key from m_keys and ranks that exact key in the tree.
long CRankBoard::Find(int32_t flag) const
{
    return m_byFlag.Find(FlagHash(flag), [&](uint32_t i) { return m_keys[i].flag == flag; });
}

bool CRankBoard::Get(int32_t flag, int32_t* value) const
{
    long at = Find(flag);
    if (at < 0)
        return false;
    if (value)
        *value = Denorm(m_keys[static_cast<size_t>(at)].nv);
    return true;
}

// Stores the value even when it is worse than the one held; a caller that wants to keep the best
// asks IsBetter first.
void CRankBoard::Set(int32_t flag, int32_t value, int64_t seq)
{
    Key k{Norm(value), flag, seq};
    long at = Find(flag);
    if (at >= 0) {
        // The tree finds a key by value, seq and flag together, so the old key must be erased
        // before its slot is overwritten.
        m_tree.Erase(m_keys[static_cast<size_t>(at)]);
        m_keys[static_cast<size_t>(at)] = k;
    } else {
        // The index given to the hash is the slot that push_back fills next, so these two steps
        // belong together.
        m_byFlag.Insert(FlagHash(flag), static_cast<uint32_t>(m_keys.size()),
                        [&](uint32_t i) { return FlagHash(m_keys[i].flag); });
        m_keys.push_back(k);
    }
    m_tree.Insert(k);
}

void CRankBoard::BulkLoad(std::vector<Row>& rows)
{
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (const Row& r : rows)
        keys.push_back(Key{Norm(r.value), r.flag, r.seq});
    // Swapping with a temporary frees the rows before the index is built, which lowers peak
    // memory; the caller's vector comes back empty.
    std::vector<Row>().swap(rows);
    std::sort(keys.begin(), keys.end());
    m_keys.clear();
    m_keys.reserve(keys.size());
    m_byFlag = CIndexHash();
    auto hashOf = [&](uint32_t i) { return FlagHash(m_keys[i].flag); };
    m_byFlag.Reserve(keys.size(), hashOf);
    size_t dups = 0;
    for (const Key& k : keys) {
        long at = Find(k.flag);
        if (at >= 0) {
            // A store never holds two rows of one player; should it, the later row wins.
            ++dups;
            if (m_keys[static_cast<size_t>(at)].seq < k.seq)
                m_keys[static_cast<size_t>(at)] = k;
            continue;
        }
        m_byFlag.Insert(FlagHash(k.flag), static_cast<uint32_t>(m_keys.size()), hashOf);
        m_keys.push_back(k);
    }
    if (dups == 0) {
        m_tree.Build(keys);
        return;
    }
    // Walking the sorted keys again keeps their order, which Build needs, while dropping those
    // that lost to a later row.
    std::vector<Key> unique;
    unique.reserve(m_keys.size());
    for (const Key& k : keys) {
        const Key& kept = m_keys[static_cast<size_t>(Find(k.flag))];
        if (kept.seq == k.seq && kept.nv == k.nv)
            unique.push_back(k);
    }
    m_tree.Build(unique);
}

size_t CRankBoard::CountBelow(uint64_t nv) const
{
    // Counts passes 2^32 when the value normalises to 0xFFFFFFFF; the cast below would wrap that
    // to 0 and count nothing.
    if (nv > std::numeric_limits<uint32_t>::max())
        return m_tree.Size();
    // With the lowest flag and seq the probe sorts ahead of real keys of the same value, so its
    // rank counts strictly better ones.
    Key probe{static_cast<uint32_t>(nv), std::numeric_limits<int32_t>::min(), std::numeric_limits<int64_t>::min()};
    return m_tree.Rank(probe);
}

void CRankBoard::Counts(int32_t value, int64_t* better, int64_t* equal) const
{
    uint64_t nv = Norm(value);
    // On a '1' board holding 50, 40, 40, 30, value 40 gives below = 1 and upTo = 3: one better,
    // two equal.
    size_t below = CountBelow(nv);
    size_t upTo = CountBelow(nv + 1);
    *better = static_cast<int64_t>(below);
    *equal = static_cast<int64_t>(upTo - below);
}

void CRankBoard::Range(size_t from, size_t to, std::vector<Item>& out) const
{
    bool first = true;
    uint32_t prevNv = 0;
    int32_t rank = 0;
    size_t pos = from;
    m_tree.Visit(from, to, [&](const Key& k) {
        // The window may open inside a tie, so the first rank is counted, not taken from the
        // position. With 50, 40, 40, 30 and from = 2, the second 40 gets rank 2 and the 30 at
        // position 3 gets rank 4.
        if (first)
            rank = static_cast<int32_t>(CountBelow(k.nv) + 1);
        else if (k.nv != prevNv)
            rank = static_cast<int32_t>(pos + 1);  // every entry before is strictly better
        first = false;
        prevNv = k.nv;
        ++pos;
        out.push_back(Item{k.flag, Denorm(k.nv), rank});
    });
}

long CRankBoard::Position(int32_t flag) const
{
    long at = Find(flag);
    if (at < 0)
        return -1;
    return static_cast<long>(m_tree.Rank(m_keys[static_cast<size_t>(at)]));
}

size_t CRankBoard::Bytes() const { return m_tree.Bytes() + m_keys.capacity() * sizeof(Key) + m_byFlag.Bytes(); }
