// Small loopback peers for the network tests: a listener whose accepted connections are
// handed to a scripted behaviour, plus helpers to read and write frames by hand.
#ifndef ZOLT_NET_TEST_PEER_H
#define ZOLT_NET_TEST_PEER_H

#include <stdint.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Blocking helpers on a connected descriptor. Each gives up after timeoutMs.
bool ReadExact(int fd, void* buf, size_t n, int timeoutMs);
bool WriteAll(int fd, const void* buf, size_t n);
// Reads one frame (4-byte length + payload) and returns the payload as it came (scrambled).
bool ReadFrame(int fd, std::vector<unsigned char>& payload, int timeoutMs);
// Waits until the peer closes (or timeoutMs passes); true when it closed.
bool WaitPeerClose(int fd, int timeoutMs);
// A frame for `msg`: its length, then the message scrambled with the current key.
std::vector<unsigned char> MakeFrame(const std::vector<unsigned char>& msg);
// Milliseconds of the monotonic clock.
int64_t NowMs();
// Number of open descriptors of this process.
int OpenFdCount();
// A loopback port on which nothing listens, held by this process until it ends.
unsigned short UnusedPort();

class CTestPeer {
public:
    typedef std::function<void(int fd)> Behaviour;
    // Listens on 127.0.0.1, port chosen by the system; each accepted connection runs
    // `behaviour` on the peer's thread and is closed after it.
    explicit CTestPeer(Behaviour behaviour, int backlog = 16);
    ~CTestPeer();

    unsigned short Port() const { return m_port; }
    int Accepted() const { return m_accepted.load(); }
    bool Stopping() const { return m_stop.load(); }
    int ListenFd() const { return m_listenFd; }

private:
    void Run();

    Behaviour m_behaviour;
    int m_listenFd;
    unsigned short m_port;
    std::atomic<bool> m_stop;
    std::atomic<int> m_accepted;
    std::thread m_thread;
};

#endif
