// The ranking protocol by hand, from any loopback source address: request bodies built field by
// field and one exchange per connection, so that tests and the load generator can see every
// answer code (the client library folds refusals into "failed") and bind many sources.
#ifndef ZOLT_RANK_WIRE_H
#define ZOLT_RANK_WIRE_H

#include <stdint.h>

#include <string>
#include <vector>

namespace rw {

typedef std::vector<unsigned char> Bytes;

// A blocking socket connected to host:port from the address `from` ("" for any); -1 on failure.
int ConnectFrom(const std::string& from, const std::string& host, unsigned short port);
// One request message exchanged on a new connection: the reply body, false without a reply.
bool Exchange(const std::string& host, unsigned short port, const std::string& from, int32_t cmd, const Bytes& body,
              Bytes* replyBody, int timeoutMs = 5000);

// The head of every request but CreateUser: game id, device id, game flag (56 bytes).
Bytes Head(int32_t game, const std::string& dev, int32_t flag);
Bytes CreateBody(int32_t game, const std::string& dev);
struct Point {
    std::string key;
    int32_t value;
    char order;
};
Bytes PostBody(int32_t game, const std::string& dev, int32_t flag, const std::vector<Point>& points);
Bytes RenameBody(int32_t game, const std::string& dev, int32_t flag, const std::string& name);
Bytes TopBody(int32_t game, const std::string& dev, int32_t flag, int32_t first, int32_t last, const std::string& key);
Bytes NearBody(int32_t game, const std::string& dev, int32_t flag, int32_t count, const std::string& key);
Bytes RankOnceBody(int32_t game, const std::string& dev, int32_t flag, int32_t score, const std::string& key);

// A client of one server from one source address.
class CWire {
public:
    CWire(const std::string& host, unsigned short port, const std::string& from = "")
        : m_host(host), m_port(port), m_from(from)
    {
    }
    void SetFrom(const std::string& from) { m_from = from; }
    // The flag (> 0), minus the refusal code, or 0 without a reply.
    int32_t Create(int32_t game, const std::string& dev);
    // One code per record, or a single code for the whole request; empty without a reply.
    Bytes Post(int32_t game, const std::string& dev, int32_t flag, const std::vector<Point>& points);
    // The answer code, -1 without a reply.
    int Rename(int32_t game, const std::string& dev, int32_t flag, const std::string& name);
    // Entries listed, minus the refusal code, or -1000 without a reply.
    int Top(int32_t game, const std::string& dev, int32_t flag, const std::string& key, int32_t first = 1,
            int32_t last = 10);
    // Entries around the player, minus the refusal code, or -1000 without a reply.
    int Near(int32_t game, const std::string& dev, int32_t flag, const std::string& key, int32_t count);
    // 0 with the counts better, worse, equal; minus the refusal code; -1000 without a reply.
    int RankOnce(int32_t game, const std::string& dev, int32_t flag, int32_t score, const std::string& key,
                 int32_t counts[3] = nullptr);

private:
    std::string m_host;
    unsigned short m_port;
    std::string m_from;
};

}  // namespace rw

#endif
