// Thin IPv4 layer over BSD sockets: process set-up, raw send and receive, address
// parsing and printing, and the listen/accept/UDP helpers.
#include "SWL_Public.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "VEZ_CLIENT_LIB.h"

using namespace VEZ_CLIENT_LIB;

namespace {
// Atomic: the game creates one protocol object, but tools and tests create several,
// each on its own thread.
std::atomic<int> s_userCount{0};
}

int SWL_Init()
{
    // A write to a connection the peer has closed must come back as an error,
    // not end the process.
    if (s_userCount.fetch_add(1) == 0)
        signal(SIGPIPE, SIG_IGN);
    return 0;
}

int SWL_Quit()
{
    int n = s_userCount.load();
    while (n > 0 && !s_userCount.compare_exchange_weak(n, n - 1)) {
    }
    return 0;
}

int SWL_UserCount() { return s_userCount.load(); }

void SWL_PrintError(const char* file, const char* tag, int line)
{
    PUB_PrintError(file, tag, line);
}

namespace {

// A non-blocking IPv4 socket of `type` with its address reusable; failures are reported
// under the public function's name `tag`.
int CreateSocket(int type, const char* tag)
{
    int sock = socket(AF_INET, type, 0);
    if (sock < 0) {
        SWL_PrintError(__FILE__, tag, __LINE__);
        return -1;
    }
    int on = 1;
    if (setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
        SWL_PrintError(__FILE__, tag, __LINE__);
        close(sock);
        return -1;
    }
    int flags = fcntl(sock, F_GETFL, 0);
    fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    return sock;
}

// addr is in network order, port in host order.
sockaddr_in IPv4Address(unsigned long addr, unsigned short port)
{
    sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = static_cast<in_addr_t>(addr);
    return sa;
}

}  // namespace

int _SWL_TCP_CreateSocket() { return CreateSocket(SOCK_STREAM, "_SWL_TCP_CreateSocket"); }

int _SWL_Bind(int sock, unsigned long addr, unsigned short port)
{
    sockaddr_in sa = IPv4Address(addr, port);
    if (bind(sock, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
        SWL_PrintError(__FILE__, "_SWL_Bind", __LINE__);
        return -1;
    }
    return 0;
}

namespace {

// Cancellation of every wait at once: a flag for waits about to start and a pipe, kept readable
// while cancelled, that wakes the ones already in poll.
std::atomic<bool> s_cancelled{false};
int s_cancelPipe[2] = {-1, -1};
pthread_once_t s_cancelPipeOnce = PTHREAD_ONCE_INIT;

void MakeCancelPipe()
{
    if (pipe2(s_cancelPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        s_cancelPipe[0] = s_cancelPipe[1] = -1;
        SWL_PrintError(__FILE__, "MakeCancelPipe", __LINE__);
    }
}

int CancelFd()
{
    pthread_once(&s_cancelPipeOnce, &MakeCancelPipe);
    return s_cancelPipe[0];
}

// Made as the library loads, so that the layer's own descriptors are there before any socket.
const int s_cancelFdAtLoad = CancelFd();

// poll on one socket for at most limitMs, resumed after signals for the time left, and cut short
// by SWL_CancelWaits. >0 ready (revents set), 0 time-out, -1 error (errno ECANCELED when
// cancelled).
int PollSocket(int sock, short events, int limitMs, short* revents)
{
    if (limitMs < 0)
        limitMs = 0;
    pollfd p[2];
    p[0].fd = sock;
    p[0].events = events;
    p[1].fd = CancelFd();  // a negative descriptor is skipped by poll
    p[1].events = POLLIN;
    unsigned long start = GetTickCount();
    int left = limitMs;
    for (;;) {
        if (s_cancelled.load()) {
            errno = ECANCELED;
            return -1;
        }
        p[0].revents = p[1].revents = 0;
        int r = poll(p, 2, left);
        if (r > 0 && p[1].revents != 0) {
            errno = ECANCELED;
            return -1;
        }
        if (r >= 0) {
            if (revents)
                *revents = p[0].revents;
            return r;
        }
        if (errno != EINTR)
            return -1;
        unsigned long spent = static_cast<uint32_t>(GetTickCount() - start);
        if (spent >= static_cast<unsigned long>(limitMs))
            return 0;
        left = limitMs - static_cast<int>(spent);
    }
}

}  // namespace

void SWL_CancelWaits(bool cancel)
{
    int rd = CancelFd();
    int wr = s_cancelPipe[1];
    s_cancelled.store(cancel);
    if (rd < 0 || wr < 0)
        return;
    if (cancel) {
        char b = 1;
        if (write(wr, &b, 1) < 0 && errno != EAGAIN)
            SWL_PrintError(__FILE__, "SWL_CancelWaits", __LINE__);
    } else {
        char buf[64];
        while (read(rd, buf, sizeof buf) > 0) {
        }
    }
}

bool SWL_WaitsCancelled() { return s_cancelled.load(); }

int SWL_WaitSocket(int sock, short events, int limitMs)
{
    return PollSocket(sock, events, limitMs, nullptr);
}

int _SWL_TCP_Connect(int sock, unsigned long addr, unsigned short port, int limitMs)
{
    sockaddr_in sa = IPv4Address(addr, port);
    if (connect(sock, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
        if (errno == EISCONN)
            return 0;
        if (errno != EINPROGRESS && errno != EAGAIN) {
            SWL_PrintError(__FILE__, "_SWL_TCP_Connect", __LINE__);
            return -1;
        }
    }
    if (limitMs == 0)
        return 1;

    // poll rather than select: select cannot watch a descriptor above FD_SETSIZE,
    // which a busy process can reach. POLLPRI stands for select's exceptional set.
    short revents = 0;
    int r = PollSocket(sock, POLLOUT | POLLPRI, limitMs, &revents);
    if (r <= 0) {
        if (r == 0)
            errno = ETIMEDOUT;
        SWL_PrintError(__FILE__, "_SWL_TCP_Connect", __LINE__);
        return -1;
    }
    // A refused connection also reports writable; its pending error shows up on the
    // first send or receive, as the callers expect.
    if (revents & POLLOUT)
        return 0;
    if (revents & (POLLPRI | POLLERR | POLLHUP | POLLNVAL))
        return -1;
    return 1;
}

int SWL_TCP_Send(int sock, const char* data, int len)
{
    // MSG_NOSIGNAL keeps a closed peer from ending the process even where SWL_Init
    // has not run yet.
    return static_cast<int>(send(sock, data, static_cast<size_t>(len), MSG_NOSIGNAL));
}

int SWL_TCP_Recv(int sock, void* buf, int len)
{
    return static_cast<int>(recv(sock, buf, static_cast<size_t>(len), MSG_DONTWAIT));
}

int SWL_EWOULDBLOCK() { return (errno == EAGAIN || errno == EWOULDBLOCK) ? 1 : 0; }

int SWL_Closesocket(int sock) { return close(sock); }

int SWL_TCP_Shutdown(int sock, int how) { return shutdown(sock, how); }

int SWL_inet_aton(const char* text, unsigned long* addr)
{
    if (!text)
        return -1;
    unsigned char parts[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9')
            return -1;
        unsigned int v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + static_cast<unsigned int>(*p - '0');
            if (v > 255)
                return -1;
            ++p;
        }
        parts[i] = static_cast<unsigned char>(v);
        if (i < 3) {
            if (*p != '.')
                return -1;
            ++p;
        } else if (*p != '\0' && !isspace(static_cast<unsigned char>(*p))) {
            return -1;
        }
    }
    if (addr) {
        uint32_t net;
        memcpy(&net, parts, 4);  // bytes a, b, c, d in memory order
        *addr = net;
    }
    return 0;
}

int SWL_inet_aton(const char* text, in_addr* addr)
{
    unsigned long v = 0;
    if (SWL_inet_aton(text, &v) != 0)
        return -1;
    if (addr)
        addr->s_addr = static_cast<in_addr_t>(v);
    return 0;
}

int SWL_inet_ntoa_r(unsigned long addr, char* out)
{
    uint32_t net = static_cast<uint32_t>(addr);
    unsigned char b[4];
    memcpy(b, &net, 4);
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        n += PUB_inttostr(out + n, b[i], 10);
        out[n++] = '.';
    }
    out[--n] = '\0';
    return n;
}

int SWL_inet_ntoa_r(in_addr addr, char* out) { return SWL_inet_ntoa_r(addr.s_addr, out); }

unsigned long SWL_inet_addr(const char* text)
{
    unsigned long v = 0;
    if (SWL_inet_aton(text, &v) != 0)
        return 0xFFFFFFFFul;
    return v;
}

int SWL_StringAddrToDigit(const char* text, unsigned long* addr, unsigned short* port)
{
    if (!text)
        return -1;
    char buf[32];
    size_t n = strnlen(text, 31);
    memcpy(buf, text, n);
    buf[n] = '\0';
    char* colon = strrchr(buf, ':');
    if (!colon)
        return -1;
    *colon = '\0';
    const char* portText = colon + 1;
    size_t digits = strlen(portText);
    if (digits < 1 || digits > 5)
        return -1;
    unsigned long pv = 0;
    for (size_t i = 0; i < digits; ++i) {
        if (portText[i] < '0' || portText[i] > '9')
            return -1;
        pv = pv * 10 + static_cast<unsigned long>(portText[i] - '0');
    }
    if (pv > 65535)
        return -1;
    unsigned long av = 0;
    if (strcmp(buf, "*") == 0)
        av = htonl(INADDR_ANY);
    else if (SWL_inet_aton(buf, &av) != 0)
        return -1;
    if (addr)
        *addr = av;
    if (port)
        *port = static_cast<unsigned short>(pv);
    return 0;
}

int SWL_DigitToStringAddr(unsigned long addr, unsigned short port, char* out)
{
    int n = SWL_inet_ntoa_r(addr, out);
    out[n++] = ':';
    n += PUB_inttostr(out + n, port, 10);
    return n;
}

int SWL_Accept(int sock, unsigned long* addr, unsigned short* port)
{
    sockaddr_in sa;
    socklen_t len = sizeof(sa);
    int fd = accept(sock, reinterpret_cast<sockaddr*>(&sa), &len);
    if (fd < 0)
        return -1;
    if (addr)
        *addr = sa.sin_addr.s_addr;
    if (port)
        *port = ntohs(sa.sin_port);
    return fd;
}

int SWL_Accept(int sock, char* addrText, unsigned short* port)
{
    unsigned long a = 0;
    int fd = SWL_Accept(sock, &a, port);
    if (fd >= 0 && addrText)
        SWL_inet_ntoa_r(a, addrText);
    return fd;
}

int _SWL_UDP_CreateSocket() { return CreateSocket(SOCK_DGRAM, "_SWL_UDP_CreateSocket"); }

int SWL_UDP_Bind(unsigned short port, unsigned long addr)
{
    int sock = _SWL_UDP_CreateSocket();
    if (sock < 0)
        return -1;
    if (_SWL_Bind(sock, addr, port) != 0) {
        SWL_PrintError(__FILE__, "SWL_UDP_Bind", __LINE__);
        close(sock);
        return -1;
    }
    return sock;
}

int SWL_UDP_Bind1(unsigned short, const char*) { return 0; }

int SWL_UDP_Bind(const char*) { return 0; }

int SWL_UDP_Sendto(int sock, const void* data, int len, unsigned long addr, unsigned short port)
{
    sockaddr_in sa = IPv4Address(addr, port);
    return static_cast<int>(sendto(sock, data, static_cast<size_t>(len), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&sa), sizeof(sa)));
}

int SWL_UDP_Recvfrom(int sock, void* buf, int len, unsigned long* addr, unsigned short* port)
{
    sockaddr_in sa;
    socklen_t slen = sizeof(sa);
    int r = static_cast<int>(recvfrom(sock, buf, static_cast<size_t>(len), 0,
                                      reinterpret_cast<sockaddr*>(&sa), &slen));
    if (r < 0) {
        if (!SWL_EWOULDBLOCK())
            SWL_PrintError(__FILE__, "SWL_UDP_Recvfrom", __LINE__);
        return r;
    }
    if (addr)
        *addr = sa.sin_addr.s_addr;
    if (port)
        *port = ntohs(sa.sin_port);
    return r;
}

int SWL_GetSockName(int sock, sockaddr* out)
{
    socklen_t len = sizeof(sockaddr_in);
    return getsockname(sock, out, &len);
}

int SWL_GetSockName(int sock, unsigned long* addr, unsigned short* port)
{
    sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    if (SWL_GetSockName(sock, reinterpret_cast<sockaddr*>(&sa)) != 0)
        return -1;
    if (addr)
        *addr = sa.sin_addr.s_addr;
    if (port)
        *port = ntohs(sa.sin_port);
    return 0;
}
