// The players of the local index: flat 20-byte records holding a keyed 64-bit digest of the
// device id (the id itself stays in the store), names in one byte arena, and two hash
// indexes (by flag, by game and device) over the records.
#ifndef ZOLT_USER_TABLE_H
#define ZOLT_USER_TABLE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "FlatHash.h"

class CUserTable {
public:
    CUserTable();

    size_t Size() const { return m_users.size(); }
    void Reserve(size_t users, size_t textBytes);
    // Gives back the room that growing left unused (after a bulk load).
    void Shrink();
    // Adds a player known to be absent (by flag and by game and device).
    void Add(int32_t flag, int32_t gameId, const std::string& devId, const std::string& name);
    bool HasFlag(int32_t flag) const { return FindFlag(flag) >= 0; }
    // The flag of (game, device), 0 when there is none.
    int32_t FindDevice(int32_t gameId, const char* devId, size_t len) const;
    // True when `flag` exists and belongs to (game, device).
    bool Owns(int32_t flag, int32_t gameId, const char* devId, size_t len) const;
    bool SetName(int32_t flag, const std::string& name);
    // The chosen name, "" when none (or no such player).
    std::string Name(int32_t flag) const;
    size_t Bytes() const;

private:
    struct User {
        int32_t flag;
        int32_t gameId;
        uint32_t devLo, devHi;  // the device digest, in halves so that the record packs in 20 bytes
        uint32_t name;          // arena offset of the name; 0 for none
        uint64_t Dev() const { return (static_cast<uint64_t>(devHi) << 32) | devLo; }
    };
    // Arena strings are one length byte and the bytes (device ids and names are short).
    uint32_t AddText(const char* p, size_t len);
    const char* Text(uint32_t at, size_t* len) const
    {
        *len = static_cast<unsigned char>(m_arena[at]);
        return m_arena.data() + at + 1;
    }
    long FindFlag(int32_t flag) const;
    // The device id's SipHash under this process's random key (see SRV_SipHash).
    uint64_t DeviceDigest(const char* devId, size_t len) const;
    static uint32_t DeviceHash(int32_t gameId, uint64_t digest)
    {
        return SRV_MixHash(digest ^ (static_cast<uint64_t>(static_cast<uint32_t>(gameId)) * 0x9E3779B97F4A7C15ULL));
    }
    uint32_t FlagHash(int32_t flag) const { return SRV_MixHash(static_cast<uint32_t>(flag)); }

    std::vector<User> m_users;
    std::vector<char> m_arena;
    CIndexHash m_byFlag;
    CIndexHash m_byDevice;
    uint64_t m_key[2];  // per process
};

#endif
