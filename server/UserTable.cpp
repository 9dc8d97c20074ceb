// The players of the local index in flat records.
#include "UserTable.h"

#include <string.h>

#include <random>

// Keeps players as fixed-size records in one vector, with their names in a shared byte arena, and
// finds them through two hash indexes that hold record numbers. The indexes get no keys: each call
// passes a lambda that reads the record, to compare it or to hash it again. A record must
// therefore be in m_users before it is indexed, and its flag, game and digest must not change
// afterwards. Records are only appended, so their numbers stay valid.
CUserTable::CUserTable()
{
    m_arena.push_back(0);  // offset 0 stays "no name"
    m_key[0] = SRV_RandomKey64();
    m_key[1] = SRV_RandomKey64();
}

void CUserTable::Reserve(size_t users, size_t textBytes)
{
    m_users.reserve(users);
    m_arena.reserve(textBytes);
    m_byFlag.Reserve(users, [&](uint32_t i) { return FlagHash(m_users[i].flag); });
    m_byDevice.Reserve(users, [&](uint32_t i) { return DeviceHash(m_users[i].gameId, m_users[i].Dev()); });
}

void CUserTable::Shrink()
{
    m_users.shrink_to_fit();
    m_arena.shrink_to_fit();
}

// Returns the offset of the length byte, not of the text. In a new table "Ann" is written at 1 as
// the byte 3 and three letters, so the next name starts at 5.
uint32_t CUserTable::AddText(const char* p, size_t len)
{
    if (len > 255)
        len = 255;  // names are at most 31 bytes: never cut in practice
    uint32_t at = static_cast<uint32_t>(m_arena.size());
    m_arena.push_back(static_cast<char>(len));
    m_arena.insert(m_arena.end(), p, p + len);
    return at;
}

uint64_t CUserTable::DeviceDigest(const char* devId, size_t len) const { return SRV_SipHash(m_key, devId, len); }

long CUserTable::FindFlag(int32_t flag) const
{
    return m_byFlag.Find(FlagHash(flag), [&](uint32_t i) { return m_users[i].flag == flag; });
}

// Makes no duplicate check of its own.
void CUserTable::Add(int32_t flag, int32_t gameId, const std::string& devId, const std::string& name)
{
    uint64_t dev = DeviceDigest(devId.data(), devId.size());
    User u{flag, gameId, static_cast<uint32_t>(dev), static_cast<uint32_t>(dev >> 32),
           name.empty() ? 0 : AddText(name.data(), name.size())};
    uint32_t index = static_cast<uint32_t>(m_users.size());
    m_users.push_back(u);
    m_byFlag.Insert(FlagHash(flag), index, [&](uint32_t i) { return FlagHash(m_users[i].flag); });
    m_byDevice.Insert(DeviceHash(gameId, dev), index,
                      [&](uint32_t i) { return DeviceHash(m_users[i].gameId, m_users[i].Dev()); });
}

// The record keeps no device id, so a match means equal game and equal digest.
int32_t CUserTable::FindDevice(int32_t gameId, const char* devId, size_t len) const
{
    uint64_t dev = DeviceDigest(devId, len);
    long at = m_byDevice.Find(DeviceHash(gameId, dev), [&](uint32_t i) {
        return m_users[i].gameId == gameId && m_users[i].Dev() == dev;
    });
    return at < 0 ? 0 : m_users[static_cast<size_t>(at)].flag;
}

bool CUserTable::Owns(int32_t flag, int32_t gameId, const char* devId, size_t len) const
{
    long at = FindFlag(flag);
    if (at < 0)
        return false;
    const User& u = m_users[static_cast<size_t>(at)];
    return u.gameId == gameId && u.Dev() == DeviceDigest(devId, len);
}

// Shortening "Johnny" to "Bob" rewrites the length byte to 3, so a later "Johnny" no longer fits
// and is appended. Clearing a name just sets the offset to 0; the old bytes stay in the arena.
bool CUserTable::SetName(int32_t flag, const std::string& name)
{
    long at = FindFlag(flag);
    if (at < 0)
        return false;
    User& u = m_users[static_cast<size_t>(at)];
    size_t held = 0;
    if (u.name != 0)
        Text(u.name, &held);
    if (u.name != 0 && name.size() <= held && !name.empty()) {
        // Fits where the old name was: overwrite in place rather than grow the arena.
        m_arena[u.name] = static_cast<char>(name.size());
        memcpy(m_arena.data() + u.name + 1, name.data(), name.size());
    } else {
        u.name = name.empty() ? 0 : AddText(name.data(), name.size());
    }
    return true;
}

std::string CUserTable::Name(int32_t flag) const
{
    long at = FindFlag(flag);
    if (at < 0 || m_users[static_cast<size_t>(at)].name == 0)
        return std::string();
    size_t n;
    const char* p = Text(m_users[static_cast<size_t>(at)].name, &n);
    return std::string(p, n);
}

// Counts capacity rather than size, so reserved room shows up here until Shrink.
size_t CUserTable::Bytes() const
{
    return m_users.capacity() * sizeof(User) + m_arena.capacity() + m_byFlag.Bytes() + m_byDevice.Bytes();
}
