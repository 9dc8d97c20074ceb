// zolt-server's network side: a few threads, each running an epoll loop over a shared
// listening socket; one framed request and one framed reply per connection. The ranking
// and the recommendation services each get a listener of their own.
#ifndef ZOLT_NET_SERVER_H
#define ZOLT_NET_SERVER_H

#include <stdint.h>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

#include "RankService.h"
#include "RequestHandler.h"

// Largest request frame any service may accept; Conn keeps a buffer of this size.
const int NET_MAX_REQUEST_LEN = RANK_MAX_REQUEST_LEN;

class CNetServer {
public:
    // `logTag` opens every log line after "zolt-server: " (e.g. "apps "), so that the
    // lines of two listeners can be told apart.
    CNetServer(IRequestHandler& service, uint32_t key, int timeoutMs, int maxConns, bool logRequests,
               const char* logTag = "");
    ~CNetServer();

    bool Listen(const std::string& addr, int port, std::string* error);
    int Port() const { return m_port; }
    // Simultaneous connections one source address may hold (0: no cap of its own); past it a new
    // connection from that address is closed at once, so that one address cannot take the
    // listener from everyone else. Set before Run().
    void SetPerAddressCap(int maxConns) { m_maxPerAddr = maxConns; }
    // Count the answered requests in the zolt_requests_total and zolt_request_seconds metrics
    // (the ranking listener; the apps listener's message types are not ranking commands).
    void SetRequestMetrics(bool on) { m_requestMetrics = on; }
    // Serves until Stop(); returns once every loop thread has ended.
    void Run(int threads);
    // Safe to call from a signal handler.
    void Stop();

private:
    struct Conn;
    struct LoopCtx;
    void Loop();
    void Accept(LoopCtx* ctx, Conn* list);
    // Returns false when the connection is finished and must be closed.
    bool OnReadable(LoopCtx* ctx, Conn* c);
    bool OnWritable(Conn* c);
    // Frames the reply and starts writing it; false as OnReadable.
    bool StartReply(Conn* c, SReply&& reply);
    // Sends the replies that other threads finished for this loop's connections.
    void OnAnswered(LoopCtx* ctx);
    // A connection whose reply is still being made is closed but kept until the reply
    // comes, so that the handler's completion never points at freed memory.
    void Finish(Conn* c, const char* outcome);
    static const char* Outcome(const Conn* c);
    // Counts a connection from `addr` unless the address holds its cap already.
    bool TakeAddressSlot(uint32_t addr);
    void ReleaseAddressSlot(uint32_t addr);

    IRequestHandler& m_service;
    const char* m_logTag;
    uint32_t m_key;
    int m_timeoutMs;
    int m_maxConns;
    bool m_logRequests;
    int m_listenFd;
    int m_stopFd;
    int m_port;
    std::atomic<int> m_open;
    int m_maxPerAddr;
    bool m_requestMetrics;
    std::mutex m_addrLock;  // guards m_perAddr
    std::unordered_map<uint32_t, int> m_perAddr;  // open connections per source address, none at 0
};

#endif
