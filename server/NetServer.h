// The ranking server's network side: a few threads, each running an epoll loop over the
// shared listening socket; one framed request and one framed reply per connection.
#ifndef ZOLT_NET_SERVER_H
#define ZOLT_NET_SERVER_H

#include <stdint.h>

#include <atomic>
#include <string>

#include "RankService.h"

class CNetServer {
public:
    CNetServer(CRankService& service, uint32_t key, int timeoutMs, int maxConns, bool logRequests);
    ~CNetServer();

    bool Listen(const std::string& addr, int port, std::string* error);
    int Port() const { return m_port; }
    // Serves until Stop(); returns once every loop thread has ended.
    void Run(int threads);
    // Safe to call from a signal handler.
    void Stop();

private:
    struct Conn;
    void Loop();
    void Accept(int ep, Conn* list);
    // Returns false when the connection is finished and must be closed.
    bool OnReadable(Conn* c);
    bool OnWritable(Conn* c);
    void Finish(int ep, Conn* c, const char* outcome);

    CRankService& m_service;
    uint32_t m_key;
    int m_timeoutMs;
    int m_maxConns;
    bool m_logRequests;
    int m_listenFd;
    int m_stopFd;
    int m_port;
    std::atomic<int> m_open;
};

#endif
