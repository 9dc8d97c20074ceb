// One leaderboard in memory: an order-statistic tree over the players' best values.
#include "RankBoard.h"

#include <algorithm>
#include <limits>

bool CRankBoard::Get(int32_t flag, int32_t* value) const
{
    auto it = m_byFlag.find(flag);
    if (it == m_byFlag.end())
        return false;
    if (value)
        *value = Denorm(it->second.nv);
    return true;
}

void CRankBoard::Set(int32_t flag, int32_t value, int64_t seq)
{
    Key k{Norm(value), seq, flag};
    auto it = m_byFlag.find(flag);
    if (it != m_byFlag.end()) {
        m_tree.Erase(it->second);
        it->second = k;
    } else {
        m_byFlag.emplace(flag, k);
    }
    m_tree.Insert(k);
}

void CRankBoard::BulkLoad(std::vector<Row>& rows)
{
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (const Row& r : rows)
        keys.push_back(Key{Norm(r.value), r.seq, r.flag});
    std::vector<Row>().swap(rows);
    std::sort(keys.begin(), keys.end());
    m_byFlag.clear();
    m_byFlag.reserve(keys.size());
    size_t dups = 0;
    for (const Key& k : keys) {
        auto ins = m_byFlag.emplace(k.flag, k);
        if (!ins.second) {
            // A store never holds two rows of one player; should it, the later row wins.
            ++dups;
            if (ins.first->second.seq < k.seq)
                ins.first->second = k;
        }
    }
    if (dups == 0) {
        m_tree.Build(keys);
        return;
    }
    std::vector<Key> unique;
    unique.reserve(keys.size() - dups);
    for (const Key& k : keys) {
        const Key& kept = m_byFlag.find(k.flag)->second;
        if (kept.seq == k.seq && kept.nv == k.nv)
            unique.push_back(k);
    }
    m_tree.Build(unique);
}

size_t CRankBoard::CountBelow(int64_t nv) const
{
    Key probe{nv, std::numeric_limits<int64_t>::min(), std::numeric_limits<int32_t>::min()};
    return m_tree.Rank(probe);
}

void CRankBoard::Counts(int32_t value, int64_t* better, int64_t* equal) const
{
    int64_t nv = Norm(value);
    size_t below = CountBelow(nv);
    size_t upTo = CountBelow(nv + 1);
    *better = static_cast<int64_t>(below);
    *equal = static_cast<int64_t>(upTo - below);
}

void CRankBoard::Range(size_t from, size_t to, std::vector<Item>& out) const
{
    bool first = true;
    int64_t prevNv = 0;
    int32_t rank = 0;
    size_t pos = from;
    m_tree.Visit(from, to, [&](const Key& k) {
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
    auto it = m_byFlag.find(flag);
    if (it == m_byFlag.end())
        return -1;
    return static_cast<long>(m_tree.Rank(it->second));
}
