// Socket layer and client utilities: address texts, connect limits, the send and receive
// loops against small peers, handle release, and the listen/accept/UDP helpers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "NetTestPeer.h"
#include "SWL_TCP_Handle.h"
#include "VEZ_CLIENT_LIB.h"

using namespace VEZ_CLIENT_LIB;

namespace {

struct AtonCase {
    const char* text;
    bool ok;
    unsigned char bytes[4];
};

std::vector<std::string> s_logged;
void CaptureSink(const char* line) { s_logged.push_back(line); }

}  // namespace

TEST(SocketLayer, DottedQuadParsing)
{
    const AtonCase cases[] = {
        {"1.2.3.4", true, {1, 2, 3, 4}},
        {"10.0.0.1", true, {10, 0, 0, 1}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"010.0.0.1", true, {10, 0, 0, 1}},       // leading zeros are decimal
        {"1.2.3.4 ", true, {1, 2, 3, 4}},         // one blank may follow
        {"1.2.3.4 rest", true, {1, 2, 3, 4}},     // nothing after it is looked at
        {"1.2.3", false, {}},
        {"256.1.1.1", false, {}},
        {"a.b.c.d", false, {}},
        {"1.2.3.4x", false, {}},
        {"+1.2.3.4", false, {}},
        {"0x1.2.3.4", false, {}},
        {"1..3.4", false, {}},
        {"", false, {}},
    };
    for (const AtonCase& c : cases) {
        unsigned long addr = 0xDEADBEEF;
        int r = SWL_inet_aton(c.text, &addr);
        EXPECT_EQ(r, c.ok ? 0 : -1) << c.text;
        if (c.ok) {
            uint32_t net = static_cast<uint32_t>(addr);
            EXPECT_EQ(0, memcmp(&net, c.bytes, 4)) << c.text;
        } else {
            EXPECT_EQ(addr, 0xDEADBEEFul) << c.text;
        }
    }
    EXPECT_EQ(-1, SWL_inet_aton(static_cast<const char*>(nullptr), static_cast<unsigned long*>(nullptr)));
    EXPECT_EQ(0, SWL_inet_aton("1.2.3.4", static_cast<unsigned long*>(nullptr)));
    EXPECT_EQ(0xFFFFFFFFul, SWL_inet_addr("1.2.3"));
}

TEST(SocketLayer, DottedQuadPrintingAndAddressPortTexts)
{
    unsigned char b[4] = {10, 0, 0, 1};
    uint32_t net;
    memcpy(&net, b, 4);
    char out[32];
    EXPECT_EQ(8, SWL_inet_ntoa_r(static_cast<unsigned long>(net), out));
    EXPECT_STREQ("10.0.0.1", out);
    EXPECT_EQ(15, SWL_inet_ntoa_r(0xFFFFFFFFul, out));
    EXPECT_STREQ("255.255.255.255", out);

    unsigned long addr = 0;
    unsigned short port = 0;
    ASSERT_EQ(0, SWL_StringAddrToDigit("127.0.0.1:6600", &addr, &port));
    EXPECT_EQ(htonl(INADDR_LOOPBACK), addr);
    EXPECT_EQ(6600, port);
    EXPECT_EQ(14, SWL_DigitToStringAddr(addr, port, out));
    EXPECT_STREQ("127.0.0.1:6600", out);
    ASSERT_EQ(0, SWL_StringAddrToDigit("*:80", &addr, &port));
    EXPECT_EQ(0ul, addr);
    for (const char* bad : {"1.2.3.4", "1.2.3.4:", "1.2.3.4:123456", "1.2.3.4:66000", "1.2.3:80", "1.2.3.4:8a"})
        EXPECT_EQ(-1, SWL_StringAddrToDigit(bad, &addr, &port)) << bad;
    EXPECT_EQ(nullptr, SWL_TCP_Connect("0.0.0.0:80", 0, 100));
    EXPECT_EQ(nullptr, SWL_TCP_Connect("127.0.0.1:0", 0, 100));
}

TEST(SocketLayer, ConnectRefusesBadAddressWithoutOpeningASocket)
{
    int before = OpenFdCount();
    for (const char* bad : {"1.2.3", "256.1.1.1", "a.b.c.d", "1.2.3.4x"})
        EXPECT_EQ(nullptr, SWL_TCP_Connect1(80, bad, 0, 5000)) << bad;
    EXPECT_EQ(before, OpenFdCount());

    CTestPeer peer([](int fd) { WaitPeerClose(fd, 2000); });
    CSWL_TCP_Handle* h = SWL_TCP_Connect1(peer.Port(), "127.0.0.1 ", 0, 5000);  // one blank is fine
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(SWL_TCP_STATUS_CONNECTED, h->GetStatus());
    EXPECT_FALSE(h->IsBroken());
    h->Release();
}

TEST(SocketLayer, ConnectGivesUpAtItsLimitWhenNobodyAccepts)
{
    // A listener that never accepts, with its queue filled, drops further handshakes.
    CTestPeer peer(nullptr, 0);
    std::vector<int> fillers;
    for (int i = 0; i < 8; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(peer.Port());
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        fillers.push_back(fd);
    }
    usleep(100 * 1000);
    int before = OpenFdCount();
    int64_t t0 = NowMs();
    CSWL_TCP_Handle* h = SWL_TCP_Connect1(peer.Port(), "127.0.0.1", 0, 400);
    int64_t spent = NowMs() - t0;
    EXPECT_EQ(nullptr, h);
    EXPECT_GE(spent, 350);
    EXPECT_LT(spent, 3000);
    EXPECT_EQ(before, OpenFdCount());  // the socket was closed
    for (int fd : fillers)
        close(fd);
}

TEST(SocketLayer, SendAllStopsAtItsLimitWhileThePeerDoesNotRead)
{
    // The peer's receive buffer is small and fixed (accepted sockets inherit it from the listener),
    // so what the kernel takes in without a reader is far below 64 MiB whatever the machine's
    // buffer settings. The peer holds the connection far longer than the limit.
    CTestPeer peer([](int fd) { WaitPeerClose(fd, 20000); });
    int small = 64 << 10;
    ASSERT_EQ(0, setsockopt(peer.ListenFd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof(small)));
    CSWL_TCP_Handle* h = SWL_TCP_Connect1(peer.Port(), "127.0.0.1", 0, 2000);
    ASSERT_NE(nullptr, h);
    std::vector<char> big(64 << 20, 'x');
    int64_t t0 = NowMs();
    int n = h->SendAll(big.data(), static_cast<int>(big.size()), 300);
    int64_t spent = NowMs() - t0;
    EXPECT_GT(n, 0);
    EXPECT_LT(n, static_cast<int>(big.size()));
    EXPECT_GE(spent, 290);
    EXPECT_LT(spent, 5000);
    h->Release();

    // A reader that keeps taking bytes, slowly: progress does not renew the limit, which
    // runs from the start of the call (all 64 MiB would take about 20 s at this pace).
    std::atomic<size_t> taken{0};
    std::atomic<bool> done{false};
    CTestPeer slow([&](int fd) {
        std::vector<char> buf(64 << 10);
        while (!done) {
            ssize_t r = recv(fd, buf.data(), buf.size(), 0);
            if (r <= 0)
                break;
            taken += static_cast<size_t>(r);
            usleep(20 * 1000);
        }
    });
    h = SWL_TCP_Connect1(slow.Port(), "127.0.0.1", 0, 2000);
    ASSERT_NE(nullptr, h);
    t0 = NowMs();
    n = h->SendAll(big.data(), static_cast<int>(big.size()), 400);
    spent = NowMs() - t0;
    done = true;
    EXPECT_GT(taken.load(), 0u);  // the reader was draining during the call
    EXPECT_GT(n, 0);
    EXPECT_LT(n, static_cast<int>(big.size()));
    EXPECT_GE(spent, 390);
    EXPECT_LT(spent, 5000);
    h->Release();
}

TEST(SocketLayer, SendAllWithoutLimitWaitsForASlowReader)
{
    const size_t total = 8 << 20;
    std::atomic<size_t> got{0};
    CTestPeer peer([&](int fd) {
        std::vector<char> buf(256 << 10);
        usleep(300 * 1000);  // let the sender fill the buffers and wait first
        while (got < total) {
            ssize_t r = recv(fd, buf.data(), buf.size(), 0);
            if (r <= 0)
                break;
            got += static_cast<size_t>(r);
            usleep(2000);
        }
    });
    CSWL_TCP_Handle* h = SWL_TCP_Connect1(peer.Port(), "127.0.0.1", 0, 2000);
    ASSERT_NE(nullptr, h);
    std::vector<char> big(total, 'y');
    EXPECT_EQ(static_cast<int>(total), h->SendAll(big.data(), static_cast<int>(total), 0));
    h->Release();
}

TEST(SocketLayer, RecvAllReturnsAtOnceOnEarlyCloseAndKeepsReadingATrickle)
{
    {
        CTestPeer peer([](int fd) { WriteAll(fd, "abcde", 5); });
        CSWL_TCP_Handle* h = SWL_TCP_Connect1(peer.Port(), "127.0.0.1", 0, 2000);
        ASSERT_NE(nullptr, h);
        char buf[10];
        int64_t t0 = NowMs();
        EXPECT_EQ(5, h->RecvAll(buf, 10, 5000));
        EXPECT_LT(NowMs() - t0, 2000);
        EXPECT_FALSE(h->IsBroken());  // RecvAll leaves the flag alone
        h->Release();
    }
    {
        // One byte every 200 ms for 8 bytes: longer than the 1200 ms limit in total, but
        // never silent for that long, because each chunk renews it (a gap may run late by a
        // whole second on a loaded machine).
        CTestPeer peer([](int fd) {
            for (char c : std::string("12345678")) {
                usleep(200 * 1000);
                WriteAll(fd, &c, 1);
            }
            WaitPeerClose(fd, 20000);
        });
        CSWL_TCP_Handle* h = SWL_TCP_Connect1(peer.Port(), "127.0.0.1", 0, 2000);
        ASSERT_NE(nullptr, h);
        char buf[8];
        EXPECT_EQ(8, h->RecvAll(buf, 8, 1200));
        EXPECT_EQ(0, memcmp(buf, "12345678", 8));
        // Then silence: a short count once the idle limit passes.
        int64_t t0 = NowMs();
        EXPECT_EQ(0, h->RecvAll(buf, 1, 200));
        EXPECT_GE(NowMs() - t0, 190);
        h->Release();
    }
}

TEST(SocketLayer, BrokenFlagAfterPeerCloses)
{
    CTestPeer peer([](int) {});
    CSWL_TCP_Handle* h = SWL_TCP_Connect1(peer.Port(), "127.0.0.1", 0, 2000);
    ASSERT_NE(nullptr, h);
    char c;
    int r = 0;
    for (int64_t end = NowMs() + 10000; r == 0 && NowMs() < end;) {
        r = h->Recv(&c, 1);
        if (r == 0)
            usleep(10 * 1000);
    }
    EXPECT_EQ(-1, r);
    EXPECT_TRUE(h->IsBroken());
    EXPECT_EQ(-1, h->SendAll("x", 1, 100));
    h->Release();
}

TEST(SocketLayer, ReleaseShutsAStreamDownButOnlyClosesAListener)
{
    // A shut-down stream reads as closed at the peer although a copy of its descriptor lives on:
    // the copy stays open until the peer has seen the end (or given up).
    std::atomic<bool> ended{false};
    CTestPeer peer([&](int fd) { ended = WaitPeerClose(fd, 10000); });
    CSWL_TCP_Handle* h = SWL_TCP_Connect1(peer.Port(), "127.0.0.1", 0, 2000);
    ASSERT_NE(nullptr, h);
    int copy = dup(h->GetSocket());
    h->Release();
    for (int64_t end = NowMs() + 11000; !ended && NowMs() < end;)
        usleep(5 * 1000);
    EXPECT_TRUE(ended.load());
    close(copy);

    CSWL_TCP_Handle* l = SWL_TCP_Listen1(0, "127.0.0.1", 4);
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(SWL_TCP_STATUS_LISTEN, l->GetStatus());
    unsigned short port = 0;
    ASSERT_EQ(0, SWL_GetSockName(l->GetSocket(), static_cast<unsigned long*>(nullptr), &port));
    int lcopy = dup(l->GetSocket());
    l->Release();
    // Still listening through the copy: Release did not shut it down.
    CSWL_TCP_Handle* c = SWL_TCP_Connect1(port, "127.0.0.1", 0, 1000);
    EXPECT_NE(nullptr, c);
    if (c)
        c->Release();
    close(lcopy);
}

TEST(SocketLayer, ListenAcceptAndUdpHelpers)
{
    CSWL_TCP_Handle* l = SWL_TCP_Listen("127.0.0.1:0", 4);
    ASSERT_NE(nullptr, l);
    unsigned short port = 0;
    ASSERT_EQ(0, SWL_GetSockName(l->GetSocket(), static_cast<unsigned long*>(nullptr), &port));
    CSWL_TCP_Handle* c = SWL_TCP_Connect1(port, "127.0.0.1", 0, 1000);
    ASSERT_NE(nullptr, c);
    pollfd p{l->GetSocket(), POLLIN, 0};
    ASSERT_EQ(1, poll(&p, 1, 1000));
    unsigned long peerAddr = 0;
    unsigned short peerPort = 0;
    CSWL_TCP_Handle* a = l->Accept(&peerAddr, &peerPort);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(htonl(INADDR_LOOPBACK), peerAddr);
    EXPECT_NE(0, peerPort);
    EXPECT_EQ(3, c->SendAll("abc", 3, 1000));
    char buf[3];
    EXPECT_EQ(3, a->RecvAll(buf, 3, 1000));
    a->Release();
    c->Release();
    l->Release();
    EXPECT_EQ(nullptr, SWL_TCP_Listen1(0, "1.2.3", 4));

    int u1 = SWL_UDP_Bind(0, htonl(INADDR_LOOPBACK));
    int u2 = SWL_UDP_Bind(0, htonl(INADDR_LOOPBACK));
    ASSERT_GE(u1, 0);
    ASSERT_GE(u2, 0);
    unsigned short p2 = 0;
    SWL_GetSockName(u2, static_cast<unsigned long*>(nullptr), &p2);
    EXPECT_EQ(4, SWL_UDP_Sendto(u1, "ping", 4, htonl(INADDR_LOOPBACK), p2));
    pollfd up{u2, POLLIN, 0};
    ASSERT_EQ(1, poll(&up, 1, 1000));
    unsigned long from = 0;
    unsigned short fromPort = 0;
    char dg[8];
    EXPECT_EQ(4, SWL_UDP_Recvfrom(u2, dg, sizeof(dg), &from, &fromPort));
    EXPECT_EQ(htonl(INADDR_LOOPBACK), from);
    EXPECT_EQ(-1, SWL_UDP_Recvfrom(u2, dg, sizeof(dg), &from, &fromPort));  // nothing more: would block
    EXPECT_EQ(0, SWL_UDP_Bind1(0, "127.0.0.1"));
    close(u1);
    close(u2);
}

TEST(SocketLayer, InitCountsUsersAndErrorsGoToTheLogSink)
{
    int before = SWL_UserCount();
    SWL_Init();
    SWL_Init();
    EXPECT_EQ(before + 2, SWL_UserCount());
    SWL_Quit();
    SWL_Quit();
    EXPECT_EQ(before, SWL_UserCount());

    s_logged.clear();
    VEZ_SetLogSink(CaptureSink);
    errno = ECONNREFUSED;
    SWL_PrintError("file.cpp", "Tag", 42);
    // A source path too long for the 256-byte prefix buffer cuts the prefix, not the
    // error text after it.
    std::string longPath(300, 'p');
    errno = ETIMEDOUT;
    SWL_PrintError(longPath.c_str(), "Tag", 7);
    int after = errno;
    VEZ_SetLogSink(nullptr);
    ASSERT_EQ(2u, s_logged.size());
    EXPECT_EQ(std::string("file.cpp Tag 42 : ") + strerror(ECONNREFUSED), s_logged[0]);
    EXPECT_EQ(std::string(255, 'p') + ": " + strerror(ETIMEDOUT), s_logged[1]);
    EXPECT_EQ(ETIMEDOUT, after);  // reporting leaves the error number alone
}

TEST(ClientUtilities, TicksLocksThreadsAndNumbers)
{
    unsigned long t = GetTickCount();
    EXPECT_NE(0ul, t);
    EXPECT_FALSE(PUB_IsTimeOut(t, 10000, nullptr));
    unsigned long now = 0;
    // The start lies "before zero": unsigned subtraction still measures 2 s.
    EXPECT_TRUE(PUB_IsTimeOut(static_cast<uint32_t>(t - 2000), 1000, &now));
    EXPECT_GE(static_cast<uint32_t>(now - t), 0u);

    int64_t t0 = NowMs();
    PUB_Sleep(1100);
    EXPECT_GE(NowMs() - t0, 1090);

    char out[72];
    struct {
        unsigned long v;
        int base;
        const char* text;
    } nums[] = {{0, 10, "0"}, {6600, 10, "6600"}, {255, 16, "ff"}, {4294967295ul, 10, "4294967295"}};
    for (auto& n : nums) {
        EXPECT_EQ(static_cast<int>(strlen(n.text)), PUB_inttostr(out, n.v, n.base));
        EXPECT_STREQ(n.text, out);
    }

    CPUB_Lock lock;
    lock.Lock();
    EXPECT_EQ(0, lock.TryLock());  // recursive for its owner
    lock.UnLock();
    int other = 0;
    std::thread([&] { other = lock.TryLock(); }).join();
    EXPECT_EQ(-1, other);
    lock.UnLock();

    bool running = false;
    static std::atomic<int> ran{0};
    long tid = PUB_CreateThread([](void*) -> void* { ran = 1; return nullptr; }, nullptr, &running);
    EXPECT_NE(0, tid);
    EXPECT_TRUE(running);
    PUB_ExitThread(&tid, &running);
    EXPECT_EQ(0, tid);
    EXPECT_FALSE(running);
    EXPECT_EQ(1, ran.load());

    uint32_t w = 0;
    PUB_SetBit32(&w, 31);
    EXPECT_TRUE(PUB_HasBit32(w, 31));
    PUB_ClearBit32(&w, 31);
    EXPECT_EQ(0u, w);
    uint64_t w64 = 0;
    PUB_SetBit64(&w64, 63);
    EXPECT_TRUE(PUB_HasBit64(w64, 63));
    EXPECT_FALSE(PUB_IsEmptyBit64(w64));
    EXPECT_EQ(3, PUB_llround(2.5));
    for (int i = 0; i < 100; ++i) {
        int r = PUB_GetRand(100, 5);
        EXPECT_GE(r, 95);
        EXPECT_LE(r, 105);
        unsigned short port = PUB_GetRandomPort();
        EXPECT_GE(port, 10000);
    }
}
