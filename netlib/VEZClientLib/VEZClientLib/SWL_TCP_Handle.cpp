// Socket handles: the abstract base and the TCP stream/listener handle, with the
// factory functions that create them.
#include "SWL_TCP_Handle.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "VEZ_CLIENT_LIB.h"

using namespace VEZ_CLIENT_LIB;

namespace {

// How long one wait of an unlimited SendAll may last before it looks again; the
// result is the same as waiting for ever, but a stuck caller stays visible in a debugger.
const int kUnlimitedWaitSliceMs = 1000;

// Milliseconds left of `limit` since `start`, at least 1 (the limit has not passed).
int TimeLeft(unsigned long start, unsigned long now, unsigned long limit)
{
    uint32_t spent = static_cast<uint32_t>(now) - static_cast<uint32_t>(start);
    uint32_t left = static_cast<uint32_t>(limit) - spent;
    return left == 0 ? 1 : static_cast<int>(left);
}

}  // namespace

int CSWL_Sock_Handle::GetSockName(unsigned long*, unsigned short*) { return 0; }
int CSWL_Sock_Handle::GetSockName(char*) { return 0; }

CSWL_TCP_Handle::CSWL_TCP_Handle(int sock, SWL_TCP_STATUS status)
    : CSWL_Sock_Handle(sock, SWL_SOCK_HANDLE_TCP), m_status(status)
{
}

void CSWL_TCP_Handle::Release()
{
    if (m_sock != -1) {
        if (m_status == SWL_TCP_STATUS_CONNECTED)
            SWL_TCP_Shutdown(m_sock, SHUT_RDWR);
        SWL_Closesocket(m_sock);
        m_sock = -1;
    }
    delete this;
}

int CSWL_TCP_Handle::HandleEvent(SWL_SOCK_HANDLE_EVENT, void*, CSWL_Sock_Notify*) { return 0; }
int CSWL_TCP_Handle::GetPeerName(unsigned long*, unsigned short*) { return 0; }
int CSWL_TCP_Handle::GetPeerName(char*) { return 0; }

int CSWL_TCP_Handle::Send(const char* data, int len)
{
    int r = SWL_TCP_Send(m_sock, data, len);
    if (r >= 0)
        return r;
    if (SWL_EWOULDBLOCK())
        return 0;
    m_bBroken = true;
    return r;
}

int CSWL_TCP_Handle::SendAll(const char* data, int len, int limitMs)
{
    unsigned long start = GetTickCount();
    int count = 0;
    while (count < len) {
        if (m_bBroken)
            return -1;
        int r = SWL_TCP_Send(m_sock, data + count, len - count);
        if (r > 0) {
            count += r;
            continue;
        }
        if (r < 0) {
            if (!SWL_EWOULDBLOCK()) {
                m_bBroken = true;
                SWL_PrintError(__FILE__, "SendAll", __LINE__);
                return -1;
            }
            // The socket buffer is full: wait until it drains or the limit passes,
            // instead of retrying in a tight loop.
            int wait = kUnlimitedWaitSliceMs;
            if (limitMs > 0) {
                unsigned long now = 0;
                if (PUB_IsTimeOut(start, static_cast<unsigned long>(limitMs), &now))
                    return count;
                wait = TimeLeft(start, now, static_cast<unsigned long>(limitMs));
            }
            if (SWL_WaitSocket(m_sock, POLLOUT, wait) < 0) {
                m_bBroken = true;  // cancelled, or poll itself failed
                return -1;
            }
        }
    }
    return count;
}

int CSWL_TCP_Handle::Recv(char* buf, int len)
{
    int r = SWL_TCP_Recv(m_sock, buf, len);
    if (r > 0)
        return r;
    if (r < 0 && SWL_EWOULDBLOCK())
        return 0;
    m_bBroken = true;
    return -1;
}

int CSWL_TCP_Handle::RecvAll(char* buf, int want, int idleLimitMs)
{
    unsigned long start = GetTickCount();
    int count = 0;
    while (count != want) {
        int r = SWL_TCP_Recv(m_sock, buf + count, want - count);
        if (r > 0) {
            count += r;
            start = GetTickCount();  // an idle limit: progress renews it
            continue;
        }
        if (r == 0 || !SWL_EWOULDBLOCK())
            break;
        unsigned long now = 0;
        if (PUB_IsTimeOut(start, static_cast<unsigned long>(idleLimitMs), &now))
            break;
        if (SWL_WaitSocket(m_sock, POLLIN, TimeLeft(start, now, static_cast<unsigned long>(idleLimitMs))) < 0)
            break;  // cancelled, or poll itself failed
    }
    return count;
}

CSWL_TCP_Handle* CSWL_TCP_Handle::Accept(unsigned long* addr, unsigned short* port)
{
    int fd = SWL_Accept(m_sock, addr, port);
    if (fd < 0)
        return nullptr;
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return new CSWL_TCP_Handle(fd, SWL_TCP_STATUS_CONNECTED);
}

CSWL_TCP_Handle* SWL_TCP_Connect(unsigned short remotePort, unsigned long remoteAddr,
                                 unsigned short localPort, int limitMs)
{
    int sock = _SWL_TCP_CreateSocket();
    if (sock < 0) {
        SWL_PrintError(__FILE__, "SWL_TCP_Connect", __LINE__);
        return nullptr;
    }
    if (localPort == 0) {
        // Any local port: leave its choice to connect, which can take a port whose last
        // connection is still in TIME_WAIT towards another peer. A bind that picks the
        // port itself cannot, and slows to a crawl once many short exchanges have run.
        int on = 1;
        setsockopt(sock, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof(on));
    }
    if (_SWL_Bind(sock, htonl(INADDR_ANY), localPort) != 0 ||
        _SWL_TCP_Connect(sock, remoteAddr, remotePort, limitMs) != 0) {
        SWL_Closesocket(sock);
        return nullptr;
    }
    return new CSWL_TCP_Handle(sock, SWL_TCP_STATUS_CONNECTED);
}

CSWL_TCP_Handle* SWL_TCP_Connect1(unsigned short remotePort, const char* remoteAddr,
                                  unsigned short localPort, int limitMs)
{
    unsigned long addr = 0;
    if (SWL_inet_aton(remoteAddr, &addr) != 0)
        return nullptr;
    return SWL_TCP_Connect(remotePort, addr, localPort, limitMs);
}

CSWL_TCP_Handle* SWL_TCP_Connect(const char* addrPort, unsigned short localPort, int limitMs)
{
    unsigned long addr = 0;
    unsigned short port = 0;
    if (SWL_StringAddrToDigit(addrPort, &addr, &port) != 0 || addr == 0 || port == 0)
        return nullptr;
    return SWL_TCP_Connect(port, addr, localPort, limitMs);
}

CSWL_TCP_Handle* SWL_TCP_Listen(unsigned short port, unsigned long addr, int backlog)
{
    int sock = _SWL_TCP_CreateSocket();
    if (sock < 0)
        return nullptr;
    if (_SWL_Bind(sock, addr, port) != 0) {
        SWL_Closesocket(sock);
        return nullptr;
    }
    if (listen(sock, backlog) != 0) {
        SWL_PrintError(__FILE__, "SWL_TCP_Listen", __LINE__);
        SWL_Closesocket(sock);
        return nullptr;
    }
    return new CSWL_TCP_Handle(sock, SWL_TCP_STATUS_LISTEN);
}

CSWL_TCP_Handle* SWL_TCP_Listen1(unsigned short port, const char* addr, int backlog)
{
    unsigned long a = htonl(INADDR_ANY);
    if (addr && SWL_inet_aton(addr, &a) != 0)
        return nullptr;
    return SWL_TCP_Listen(port, a, backlog);
}

CSWL_TCP_Handle* SWL_TCP_Listen(const char* addrPort, int backlog)
{
    unsigned long addr = 0;
    unsigned short port = 0;
    if (SWL_StringAddrToDigit(addrPort, &addr, &port) != 0)
        return nullptr;
    return SWL_TCP_Listen(port, addr, backlog);
}
