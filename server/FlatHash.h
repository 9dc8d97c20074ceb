// Hashing for the server's flat structures: a 64-bit mix, a keyed SipHash, and a flat hash
// index over records kept in a caller's vector (each slot holds a record's index + 1, 0 is
// free, probed linearly; no nodes, no removal; 4 bytes per slot).
#ifndef ZOLT_FLAT_HASH_H
#define ZOLT_FLAT_HASH_H

#include <stddef.h>
#include <stdint.h>

#include <random>
#include <vector>

// 64-bit mix (the splitmix64 finaliser) folded to the 32 bits the index uses.
inline uint32_t SRV_MixHash(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return static_cast<uint32_t>(x >> 32);
}

// 64 random bits from the system, for hash keys and seeds.
inline uint64_t SRV_RandomKey64()
{
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

inline uint64_t SRV_Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void SRV_SipRound(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3)
{
    v0 += v1;
    v1 = SRV_Rotl(v1, 13);
    v1 ^= v0;
    v0 = SRV_Rotl(v0, 32);
    v2 += v3;
    v3 = SRV_Rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = SRV_Rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = SRV_Rotl(v1, 17);
    v1 ^= v2;
    v2 = SRV_Rotl(v2, 32);
}

// SipHash-2-4 under a 128-bit key: with a random key, two inputs share a digest with odds
// of 2^-64 and nobody can choose inputs that do.
inline uint64_t SRV_SipHash(const uint64_t key[2], const char* data, size_t len)
{
    uint64_t v0 = 0x736f6d6570736575ULL ^ key[0], v1 = 0x646f72616e646f6dULL ^ key[1];
    uint64_t v2 = 0x6c7967656e657261ULL ^ key[0], v3 = 0x7465646279746573ULL ^ key[1];
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    size_t whole = len / 8 * 8;
    for (size_t at = 0; at < whole; at += 8) {
        uint64_t m = 0;
        for (int k = 7; k >= 0; --k)
            m = (m << 8) | p[at + static_cast<size_t>(k)];
        v3 ^= m;
        SRV_SipRound(v0, v1, v2, v3);
        SRV_SipRound(v0, v1, v2, v3);
        v0 ^= m;
    }
    uint64_t last = static_cast<uint64_t>(len & 0xFF) << 56;
    for (size_t k = 0; k < len - whole; ++k)
        last |= static_cast<uint64_t>(p[whole + k]) << (8 * k);
    v3 ^= last;
    SRV_SipRound(v0, v1, v2, v3);
    SRV_SipRound(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xFF;
    for (int r = 0; r < 4; ++r)
        SRV_SipRound(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

class CIndexHash {
public:
    CIndexHash() : m_count(0) {}

    size_t Count() const { return m_count; }
    size_t Bytes() const { return m_slots.capacity() * sizeof(uint32_t); }

    // Sizes the table for `n` records; `hashOf(index)` gives each held record's hash.
    template <class HashOf>
    void Reserve(size_t n, HashOf hashOf)
    {
        size_t want = n + n / 3 + 16;  // at most 3/4 full
        if (want > m_slots.size())
            Resize(want, hashOf);
    }

    // Index of the record with this hash for which eq(index) holds; -1 when none.
    template <class Eq>
    long Find(uint32_t hash, Eq eq) const
    {
        if (m_slots.empty())
            return -1;
        size_t n = m_slots.size();
        for (size_t at = Slot(hash);; at = at + 1 == n ? 0 : at + 1) {
            uint32_t v = m_slots[at];
            if (v == 0)
                return -1;
            if (eq(v - 1))
                return static_cast<long>(v - 1);
        }
    }

    // Adds a record known to be absent.
    template <class HashOf>
    void Insert(uint32_t hash, uint32_t index, HashOf hashOf)
    {
        if ((m_count + 1) * 5 > m_slots.size() * 4)  // past 4/5 full: probes grow long
            Resize(m_slots.size() * 2 + 16, hashOf);
        Place(hash, index);
        ++m_count;
    }

private:
    size_t Slot(uint32_t hash) const { return static_cast<size_t>((static_cast<uint64_t>(hash) * m_slots.size()) >> 32); }

    void Place(uint32_t hash, uint32_t index)
    {
        size_t n = m_slots.size();
        size_t at = Slot(hash);
        while (m_slots[at] != 0)
            at = at + 1 == n ? 0 : at + 1;
        m_slots[at] = index + 1;
    }

    template <class HashOf>
    void Resize(size_t size, HashOf hashOf)
    {
        std::vector<uint32_t> old;
        old.swap(m_slots);
        m_slots.assign(size, 0);
        for (uint32_t v : old)
            if (v != 0)
                Place(hashOf(v - 1), v - 1);
    }

    std::vector<uint32_t> m_slots;
    size_t m_count;
};

#endif
