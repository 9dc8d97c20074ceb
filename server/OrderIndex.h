// A sorted sequence of unique keys with positions: sorted blocks plus a Fenwick tree over
// the block sizes. Rank, select, insert and erase cost O(log n + block size), and a
// board of a million values is built from sorted keys in one pass at start-up.
#ifndef ZOLT_ORDER_INDEX_H
#define ZOLT_ORDER_INDEX_H

#include <stddef.h>

#include <algorithm>
#include <vector>

template <typename Key>
class COrderIndex {
public:
    COrderIndex() : m_size(0) {}

    size_t Size() const { return m_size; }
    // Heap bytes held by the blocks and the tree.
    size_t Bytes() const
    {
        size_t b = m_blocks.capacity() * sizeof(std::vector<Key>) + m_fen.capacity() * sizeof(size_t);
        for (const std::vector<Key>& blk : m_blocks)
            b += blk.capacity() * sizeof(Key);
        return b;
    }

    // Replaces the content with keys that are already sorted and unique.
    void Build(const std::vector<Key>& sorted)
    {
        m_blocks.clear();
        for (size_t at = 0; at < sorted.size(); at += kBuildBlock) {
            size_t end = std::min(sorted.size(), at + kBuildBlock);
            m_blocks.emplace_back(sorted.begin() + static_cast<long>(at), sorted.begin() + static_cast<long>(end));
        }
        m_size = sorted.size();
        Rebuild();
    }

    void Insert(const Key& k)
    {
        if (m_blocks.empty()) {
            m_blocks.push_back(std::vector<Key>(1, k));
            m_size = 1;
            Rebuild();
            return;
        }
        size_t b = BlockFor(k);
        if (b == m_blocks.size())
            b = m_blocks.size() - 1;  // larger than everything: goes to the last block
        std::vector<Key>& blk = m_blocks[b];
        blk.insert(std::lower_bound(blk.begin(), blk.end(), k), k);
        ++m_size;
        if (blk.size() > kMaxBlock) {
            std::vector<Key> upper(blk.begin() + static_cast<long>(blk.size() / 2), blk.end());
            blk.resize(blk.size() / 2);
            m_blocks.insert(m_blocks.begin() + static_cast<long>(b) + 1, std::move(upper));
            Rebuild();
        } else {
            Add(b, 1);
        }
    }

    bool Erase(const Key& k)
    {
        size_t b = BlockFor(k);
        if (b == m_blocks.size())
            return false;
        std::vector<Key>& blk = m_blocks[b];
        auto it = std::lower_bound(blk.begin(), blk.end(), k);
        if (it == blk.end() || k < *it)
            return false;
        blk.erase(it);
        --m_size;
        if (blk.empty()) {
            m_blocks.erase(m_blocks.begin() + static_cast<long>(b));
            Rebuild();
        } else {
            Add(b, -1);
        }
        return true;
    }

    // Number of keys smaller than k.
    size_t Rank(const Key& k) const
    {
        size_t b = BlockFor(k);
        if (b == m_blocks.size())
            return m_size;
        const std::vector<Key>& blk = m_blocks[b];
        return Prefix(b) + static_cast<size_t>(std::lower_bound(blk.begin(), blk.end(), k) - blk.begin());
    }

    // Calls fn(key) for the keys at positions [from, to), in order.
    template <typename Fn>
    void Visit(size_t from, size_t to, Fn fn) const
    {
        if (to > m_size)
            to = m_size;
        if (from >= to)
            return;
        size_t b = 0, i = 0;
        Locate(from, &b, &i);
        for (size_t pos = from; pos < to; ++pos) {
            fn(m_blocks[b][i]);
            if (++i == m_blocks[b].size()) {
                ++b;
                i = 0;
            }
        }
    }

private:
    static const size_t kMaxBlock = 1024;
    static const size_t kBuildBlock = 512;

    // First block whose last key is not below k; m_blocks.size() when there is none.
    size_t BlockFor(const Key& k) const
    {
        size_t lo = 0, hi = m_blocks.size();
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (m_blocks[mid].back() < k)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    void Rebuild()
    {
        size_t n = m_blocks.size();
        m_fen.assign(n + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            m_fen[i + 1] += m_blocks[i].size();
            size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
            if (parent <= n)
                m_fen[parent] += m_fen[i + 1];
        }
    }

    void Add(size_t block, long delta)
    {
        for (size_t i = block + 1; i < m_fen.size(); i += i & (~i + 1))
            m_fen[i] = static_cast<size_t>(static_cast<long>(m_fen[i]) + delta);
    }

    // Keys in the blocks before `block`.
    size_t Prefix(size_t block) const
    {
        size_t s = 0;
        for (size_t i = block; i > 0; i -= i & (~i + 1))
            s += m_fen[i];
        return s;
    }

    // Block and offset of position pos (pos < m_size).
    void Locate(size_t pos, size_t* block, size_t* offset) const
    {
        size_t n = m_blocks.size();
        size_t step = 1;
        while (step * 2 <= n)
            step *= 2;
        size_t at = 0;  // Fenwick descent: largest prefix of blocks holding at most pos keys
        size_t rest = pos;
        for (; step > 0; step /= 2) {
            if (at + step <= n && m_fen[at + step] <= rest) {
                at += step;
                rest -= m_fen[at];
            }
        }
        *block = at;
        *offset = rest;
    }

    std::vector<std::vector<Key>> m_blocks;
    std::vector<size_t> m_fen;
    size_t m_size;
};

#endif
