// The ranking protocol by hand: request bodies and one exchange per connection.
#include "RankWire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "NetTestPeer.h"
#include "RankProto.h"
#include "VEZClient.h"

namespace rw {

// Builds request bodies at fixed offsets in zero-filled buffers and sends each over a TCP
// connection of its own. A CWire call makes its body, hands it to Exchange and reads the outcome
// mostly from the reply's length, where a single byte is a code and a longer body is data.
// Exchange frames the message, connects through ConnectFrom, writes, reads one frame and closes
// the socket before it decodes and checks the reply. CWire keeps only the addresses, so the flag
// that Create returns is the caller's to keep and pass on.
int ConnectFrom(const std::string& from, const std::string& host, unsigned short port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The port stays 0, so the system picks a free one and many connections can share a source
    // address. With an empty address the system chooses that too.
    if (!from.empty()) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        if (inet_pton(AF_INET, from.c_str(), &a.sin_addr) != 1 ||
            bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &s.sin_addr) != 1 || connect(fd, reinterpret_cast<sockaddr*>(&s), sizeof(s)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Connection, transfer and check failures all give false and leave replyBody untouched. On success
// it is written without a null check, so it must point to a Bytes.
bool Exchange(const std::string& host, unsigned short port, const std::string& from, int32_t cmd, const Bytes& body,
              Bytes* replyBody, int timeoutMs)
{
    Bytes frame = MakeFrame(RP_BuildMessage(RP_TYPE_RANK_REQUEST, cmd, body.data(), static_cast<int>(body.size())));
    int fd = ConnectFrom(from, host, port);
    if (fd < 0)
        return false;
    Bytes reply;
    bool ok = WriteAll(fd, frame.data(), frame.size()) && ReadFrame(fd, reply, timeoutMs);
    close(fd);
    if (!ok)
        return false;
    // Decodes in place, so it has to come before RP_CheckReply, which reads the same buffer.
    SPEncrypt2_0_Decode(reply.data(), static_cast<int>(reply.size()));
    const unsigned char* b = nullptr;
    int n = 0;
    if (RP_CheckReply(cmd, reply.data(), static_cast<int>(reply.size()), &b, &n) != 0)
        return false;
    replyBody->assign(b, b + n);
    return true;
}

Bytes Head(int32_t game, const std::string& dev, int32_t flag)
{
    Bytes b(RP_HEAD_LEN, 0);
    RP_PutI32(b.data(), game);
    // The device id starts at byte 4. Copying at most RP_DEVID_LEN - 1 bytes keeps the field's
    // last byte zero; a longer id is cut without an error.
    memcpy(b.data() + 4, dev.data(), std::min<size_t>(dev.size(), RP_DEVID_LEN - 1));
    RP_PutI32(b.data() + 52, flag);
    return b;
}

Bytes CreateBody(int32_t game, const std::string& dev)
{
    Bytes b = Head(game, dev, 0);
    // The flag begins at byte 52, so this drops it and the 0 given to Head is never sent.
    b.resize(52);
    return b;
}

Bytes PostBody(int32_t game, const std::string& dev, int32_t flag, const std::vector<Point>& points)
{
    Bytes body = Head(game, dev, flag);
    for (const Point& p : points) {
        // Each record has the value at 0, the key from 4 and the order character at 20. With no
        // points the body is just the head.
        Bytes rec(RP_POINT_LEN, 0);
        RP_PutI32(rec.data(), p.value);
        memcpy(rec.data() + 4, p.key.data(), std::min<size_t>(p.key.size(), RP_RANKKEY_LEN - 1));
        rec[20] = static_cast<unsigned char>(p.order);
        body.insert(body.end(), rec.begin(), rec.end());
    }
    return body;
}

Bytes RenameBody(int32_t game, const std::string& dev, int32_t flag, const std::string& name)
{
    Bytes body = Head(game, dev, flag);
    Bytes field(RP_NAME_LEN, 0);
    memcpy(field.data(), name.data(), std::min<size_t>(name.size(), RP_NAME_LEN - 1));
    body.insert(body.end(), field.begin(), field.end());
    return body;
}

Bytes TopBody(int32_t game, const std::string& dev, int32_t flag, int32_t first, int32_t last, const std::string& key)
{
    Bytes body = Head(game, dev, flag);
    // The tail holds first at 0, last at 4 and the key from 8, zero-padded to its full width.
    Bytes tail(8 + RP_RANKKEY_LEN, 0);
    RP_PutI32(tail.data(), first);
    RP_PutI32(tail.data() + 4, last);
    memcpy(tail.data() + 8, key.data(), std::min<size_t>(key.size(), RP_RANKKEY_LEN - 1));
    body.insert(body.end(), tail.begin(), tail.end());
    return body;
}

// A number, then a board key: the tail of the rank-once and near-by queries.
Bytes CountAndKeyBody(int32_t game, const std::string& dev, int32_t flag, int32_t n, const std::string& key)
{
    Bytes body = Head(game, dev, flag);
    Bytes tail(4 + RP_RANKKEY_LEN, 0);
    // These four bytes carry the entry count for NearBody and the score for RankOnceBody; the
    // layout is otherwise the same.
    RP_PutI32(tail.data(), n);
    memcpy(tail.data() + 4, key.data(), std::min<size_t>(key.size(), RP_RANKKEY_LEN - 1));
    body.insert(body.end(), tail.begin(), tail.end());
    return body;
}

Bytes NearBody(int32_t game, const std::string& dev, int32_t flag, int32_t count, const std::string& key)
{
    return CountAndKeyBody(game, dev, flag, count, key);
}

Bytes RankOnceBody(int32_t game, const std::string& dev, int32_t flag, int32_t score, const std::string& key)
{
    return CountAndKeyBody(game, dev, flag, score, key);
}

int32_t CWire::Create(int32_t game, const std::string& dev)
{
    Bytes r;
    if (!Exchange(m_host, m_port, m_from, RANK_CMD_CREATE_USER, CreateBody(game, dev), &r))
        return 0;
    // Length tells the replies apart: a single byte 3 returns -3, four bytes are the flag, and
    // another length gives 0, as a failed exchange does.
    if (r.size() == 1)
        return -static_cast<int32_t>(r[0]);
    return r.size() == 4 ? RP_GetI32(r.data()) : 0;
}

Bytes CWire::Post(int32_t game, const std::string& dev, int32_t flag, const std::vector<Point>& points)
{
    Bytes r;
    if (!Exchange(m_host, m_port, m_from, RANK_CMD_SET_MISSION_POINTS, PostBody(game, dev, flag, points), &r))
        return Bytes();
    return r;
}

// The code is returned as it came, not negated as in the other calls: a byte is 0 to 255, so -1
// stays free for a failed exchange or a reply of the wrong length.
int CWire::Rename(int32_t game, const std::string& dev, int32_t flag, const std::string& name)
{
    Bytes r;
    if (!Exchange(m_host, m_port, m_from, RANK_CMD_MODIFY_USER_NAME, RenameBody(game, dev, flag, name), &r) ||
        r.size() != 1)
        return -1;
    return r[0];
}

int CWire::Top(int32_t game, const std::string& dev, int32_t flag, const std::string& key, int32_t first, int32_t last)
{
    Bytes r;
    if (!Exchange(m_host, m_port, m_from, RANK_CMD_SEARCH_MULTI_POINTS, TopBody(game, dev, flag, first, last, key), &r))
        return -1000;
    // A negated byte is never below -255, so it can't be mistaken for the -1000 of a failed
    // exchange.
    if (r.size() == 1)
        return -static_cast<int>(r[0]);
    return static_cast<int>(r.size() / RP_ENTRY_LEN);
}

int CWire::Near(int32_t game, const std::string& dev, int32_t flag, const std::string& key, int32_t count)
{
    Bytes r;
    if (!Exchange(m_host, m_port, m_from, RANK_CMD_SEARCH_USER_NEARBY, NearBody(game, dev, flag, count, key), &r))
        return -1000;
    if (r.size() == 1)
        return -static_cast<int>(r[0]);
    // Entries are counted by length alone and their contents are not looked at; an empty body
    // gives 0.
    return static_cast<int>(r.size() / RP_ENTRY_LEN);
}

int CWire::RankOnce(int32_t game, const std::string& dev, int32_t flag, int32_t score, const std::string& key,
                    int32_t counts[3])
{
    Bytes r;
    if (!Exchange(m_host, m_port, m_from, RANK_CMD_SEARCH_RANK_ONCE, RankOnceBody(game, dev, flag, score, key), &r))
        return -1000;
    if (r.size() == 1)
        return -static_cast<int>(r[0]);
    // Three 32-bit counts make 12 bytes. The single-byte test has to come first, or a refusal
    // would end here as -1000.
    if (r.size() != 12)
        return -1000;
    // The counts sit at bytes 0, 4 and 8. The array is filled only on success, and a caller that
    // needs just the answer code may pass null.
    if (counts)
        for (int i = 0; i < 3; ++i)
            counts[i] = RP_GetI32(r.data() + 4 * i);
    return 0;
}

}  // namespace rw
