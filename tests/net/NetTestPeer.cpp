// Small loopback peers for the network tests.
#include "NetTestPeer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "RankProto.h"
#include "TestFiles.h"
#include "VEZClient.h"

// Gives the network tests blocking socket helpers and a scripted listener on loopback. The reading
// helpers turn their timeout into a deadline on this clock, so data that trickles in can't extend
// the wait. ReadFrame builds on ReadExact, and MakeFrame produces the same layout of length and
// payload. CTestPeer accepts on its own thread and hands each connection to the test's behaviour,
// which can use these helpers.
int64_t NowMs()
{
    return zt::nowMs();
}

bool ReadExact(int fd, void* buf, size_t n, int timeoutMs)
{
    int64_t end = NowMs() + timeoutMs;
    size_t got = 0;
    while (got < n) {
        int64_t left = end - NowMs();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        // recv may return fewer bytes than asked, so the loop goes on at buf + got. A close or an
        // error before n bytes gives false.
        ssize_t r = recv(fd, static_cast<char*>(buf) + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const void* buf, size_t n)
{
    size_t put = 0;
    while (put < n) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the test process.
        ssize_t r = send(fd, static_cast<const char*>(buf) + put, n - put, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        put += static_cast<size_t>(r);
    }
    return true;
}

bool ReadFrame(int fd, std::vector<unsigned char>& payload, int timeoutMs)
{
    unsigned char len[4];
    if (!ReadExact(fd, len, 4, timeoutMs))
        return false;
    int32_t n = RP_GetI32(len);
    // Checked before the resize, so a broken length can't cause a huge allocation. 1 << 20 is
    // 1048576 bytes, and an empty frame is valid.
    if (n < 0 || n > (1 << 20))
        return false;
    payload.resize(static_cast<size_t>(n));
    return n == 0 || ReadExact(fd, payload.data(), payload.size(), timeoutMs);
}

bool WaitPeerClose(int fd, int timeoutMs)
{
    int64_t end = NowMs() + timeoutMs;
    char buf[256];
    for (;;) {
        int64_t left = end - NowMs();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        ssize_t r = recv(fd, buf, sizeof(buf), 0);
        // Data that arrives first is read and dropped. A reset counts as closed, just like an
        // orderly end.
        if (r <= 0)
            return true;
    }
}

std::vector<unsigned char> MakeFrame(const std::vector<unsigned char>& msg)
{
    std::vector<unsigned char> f(4 + msg.size());
    RP_PutI32(f.data(), static_cast<int32_t>(msg.size()));
    if (!msg.empty())
        memcpy(f.data() + 4, msg.data(), msg.size());
    // Only the message is scrambled, in place; the length in front stays readable.
    SPEncrypt2_0_Encrypt(f.data() + 4, static_cast<int>(msg.size()));
    return f;
}

int OpenFdCount()
{
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return -1;
    while (readdir(d))
        ++n;
    closedir(d);
    return n;
}

unsigned short UnusedPort()
{
    static zt::HeldPort held;
    return held.port();
}

// The port is left 0 for the system to choose and read back with getsockname. Listening starts
// before the thread, so a client can connect as soon as the constructor returns. With an empty
// behaviour no thread runs and connections stay unaccepted.
CTestPeer::CTestPeer(Behaviour behaviour, int backlog)
    : m_behaviour(std::move(behaviour)), m_listenFd(-1), m_port(0), m_stop(false), m_accepted(0)
{
    m_listenFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listenFd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    listen(m_listenFd, backlog);
    socklen_t len = sizeof(sa);
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    if (m_behaviour)
        m_thread = std::thread([this] { Run(); });
}

CTestPeer::~CTestPeer()
{
    m_stop = true;
    // The thread polls the listening descriptor, so it must end before that is closed.
    if (m_thread.joinable())
        m_thread.join();
    close(m_listenFd);
}

void CTestPeer::Run()
{
    // Bounded in time: the peer lives only while its test does.
    while (!m_stop.load()) {
        pollfd p{m_listenFd, POLLIN, 0};
        // Waiting at most 50 ms at a time lets the loop notice m_stop without a connection coming
        // in.
        if (poll(&p, 1, 50) <= 0)
            continue;
        int fd = accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_accepted;
        // Runs on this thread, so connections are served one after another, and a behaviour that
        // doesn't return holds up the destructor.
        m_behaviour(fd);
        close(fd);
    }
}
