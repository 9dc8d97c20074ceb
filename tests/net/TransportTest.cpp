// Transport client: the scrambler, the settings, the frame on the wire, and what an
// exchange returns against peers that misbehave in each of the ways a network can.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "NetTestPeer.h"
#include "RankProto.h"
#include "SWL_Public.h"
#include "VEZClient.h"

// Counts the client's calls of the resolver, then hands each to the real one.
static std::atomic<int> s_resolverCalls{0};
extern "C" int gethostbyname_r(const char* name, struct hostent* ret, char* buf, size_t buflen,
                               struct hostent** result, int* h_errnop)
{
    typedef int (*Real)(const char*, struct hostent*, char*, size_t, struct hostent**, int*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "gethostbyname_r"));
    ++s_resolverCalls;
    return real(name, ret, buf, buflen, result, h_errnop);
}

namespace {

// Restores the built-in key and fallback after a test changes them.
struct SettingsGuard {
    ~SettingsGuard()
    {
        VEZ_SetScrambleKeyHex(VEZ_DEFAULT_SCRAMBLE_KEY_HEX);
        VEZ_SetFallbackServer(VEZ_DEFAULT_FALLBACK_SERVER);
    }
};

std::vector<unsigned char> Bytes(int n)
{
    std::vector<unsigned char> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 37 + 11);
    return v;
}

}  // namespace

TEST(Scrambler, WholeWordsAreKeyedAndEveryByteComplemented)
{
    SettingsGuard guard;
    const unsigned char key[4] = {0x11, 0x22, 0x33, 0x44};
    ASSERT_EQ(0, VEZ_SetScrambleKey(key, 4));
    EXPECT_EQ(0x44332211u, VEZ_GetScrambleKey());
    std::vector<unsigned char> in = Bytes(10);
    std::vector<unsigned char> buf = in;
    EXPECT_EQ(0, SPEncrypt2_0_Encrypt(buf.data(), 10));
    for (int i = 0; i < 10; ++i) {
        unsigned char want = i < 8 ? static_cast<unsigned char>(~(in[i] ^ key[i % 4])) : static_cast<unsigned char>(~in[i]);
        EXPECT_EQ(want, buf[i]) << "byte " << i;
    }
}

TEST(Scrambler, DecodeUndoesEncryptForAnyLength)
{
    for (int len : {0, 1, 3, 4, 5, 4097}) {
        std::vector<unsigned char> in = Bytes(len);
        std::vector<unsigned char> buf = in;
        SPEncrypt2_0_Encrypt(buf.data(), len);
        if (len > 0) {
            EXPECT_NE(in, buf) << len;
        }
        SPEncrypt2_0_Decode(buf.data(), len);
        EXPECT_EQ(in, buf) << len;
    }
}

TEST(TransportSettings, KeyAndFallbackAreValidatedSettings)
{
    SettingsGuard guard;
    uint32_t k = 0;
    ASSERT_EQ(0, VEZ_ParseScrambleKeyHex(VEZ_DEFAULT_SCRAMBLE_KEY_HEX, &k));
    EXPECT_EQ(k, VEZ_GetScrambleKey());
    EXPECT_EQ(0, VEZ_ParseScrambleKeyHex("0102A0fF", &k));
    EXPECT_EQ(0xFFA00201u, k);
    for (const char* bad : {"", "0102", "0102030405", "zz020304", "01 02 03"})
        EXPECT_EQ(-1, VEZ_SetScrambleKeyHex(bad)) << bad;
    const unsigned char five[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(-1, VEZ_SetScrambleKey(five, 5));
    uint32_t def = 0;
    VEZ_ParseScrambleKeyHex(VEZ_DEFAULT_SCRAMBLE_KEY_HEX, &def);
    EXPECT_EQ(def, VEZ_GetScrambleKey());  // unchanged by the refusals

    char out[20];
    EXPECT_EQ(-1, VEZ_SetFallbackServer("ranking.example"));
    EXPECT_EQ(0, VEZ_SetFallbackServer("10.1.2.3"));
    VEZ_GetFallbackServer(out, sizeof(out));
    EXPECT_STREQ("10.1.2.3", out);
}

TEST(Transport, FrameOnTheWireAndAWholeReply)
{
    std::vector<unsigned char> seen;
    std::vector<unsigned char> request = Bytes(10);
    std::vector<unsigned char> scrambled = request;
    SPEncrypt2_0_Encrypt(scrambled.data(), 10);
    {
        CTestPeer peer([&](int fd) {
            ReadFrame(fd, seen, 2000);
            std::vector<unsigned char> reply = {0, 1, 0x01, 0x10, 'o', 'k'};
            std::vector<unsigned char> f = MakeFrame(reply);
            WriteAll(fd, f.data(), f.size());
        });
        VEZClient client("127.0.0.1", peer.Port());
        char* reply = nullptr;
        int replyLen = 0;
        ASSERT_EQ(1, client.SendAndRecv(reinterpret_cast<char*>(request.data()), 10, &reply, &replyLen));
        ASSERT_EQ(6, replyLen);
        EXPECT_EQ(0, memcmp(reply, "\x00\x01\x01\x10ok", 6));
        delete[] reply;
    }  // the peer's thread has ended here
    EXPECT_EQ(scrambled, seen);     // length 0A 00 00 00 was consumed by ReadFrame
    EXPECT_EQ(scrambled, request);  // the caller's buffer stays scrambled
}

TEST(Transport, LengthPrefixIsSentInTheClear)
{
    std::vector<unsigned char> head(4);
    char* reply = nullptr;
    {
        CTestPeer peer([&](int fd) { ReadExact(fd, head.data(), 4, 2000); });
        std::vector<unsigned char> request = Bytes(10);
        VEZClient client("127.0.0.1", peer.Port());
        int replyLen = 0;
        EXPECT_EQ(0, client.SendAndRecv(reinterpret_cast<char*>(request.data()), 10, &reply, &replyLen));
    }
    EXPECT_EQ((std::vector<unsigned char>{0x0A, 0, 0, 0}), head);
    EXPECT_EQ(nullptr, reply);
}

namespace {

struct PeerCase {
    const char* name;
    bool backlogFull;  // a listener that never accepts, its queue full
    std::function<void(int fd)> behaviour;
    int wantResult;
    int minMs;
    int maxMs;
    int wantLen;  // the length place after the call; -99 = not checked
};

void Drain(int fd)
{
    std::vector<unsigned char> req;
    ReadFrame(fd, req, 2000);
}

void SendRaw(int fd, std::vector<unsigned char> bytes) { WriteAll(fd, bytes.data(), bytes.size()); }

std::vector<unsigned char> LenBytes(int32_t n)
{
    std::vector<unsigned char> b(4);
    RP_PutI32(b.data(), n);
    return b;
}

}  // namespace

// Every case runs on its own thread against its own peer, so the 5 s waits overlap. The silent
// peers hold their connections for 20 s, until the client closes: a client that waited for them
// instead of its own 5 s limit would take 20 s.
TEST(Transport, MisbehavingPeers)
{
    std::vector<PeerCase> cases = {
        {"nobody accepts", true, nullptr, 0, 4800, 12000, -99},
        {"silent after the request", false, [](int fd) { Drain(fd); WaitPeerClose(fd, 20000); }, 0, 4800, 12000, -99},
        {"accepts, then reads and answers nothing", false,
         [](int fd) {
             pollfd p{fd, POLLRDHUP, 0};  // wait for the client's shutdown without reading
             poll(&p, 1, 20000);
         },
         0, 4800, 12000, -99},
        {"accepts and closes at once", false, [](int) {}, 0, 0, 3000, -99},
        {"length alone then close", false, [](int fd) { Drain(fd); SendRaw(fd, LenBytes(8)); }, 0, 0, 3000, 8},
        {"announces 100, sends 60, then silent", false,
         [](int fd) {
             Drain(fd);
             std::vector<unsigned char> b = LenBytes(100);
             b.resize(64, 0x5A);
             SendRaw(fd, b);
             WaitPeerClose(fd, 20000);
         },
         0, 4800, 12000, 100},
        {"negative length", false, [](int fd) { Drain(fd); SendRaw(fd, LenBytes(-1)); WaitPeerClose(fd, 20000); }, 0, 0, 3000, -1},
        {"length above 1 MiB", false,
         [](int fd) { Drain(fd); SendRaw(fd, LenBytes((1 << 20) + 1)); WaitPeerClose(fd, 20000); }, 0, 0, 3000,
         (1 << 20) + 1},
        {"length 0", false, [](int fd) { Drain(fd); SendRaw(fd, LenBytes(0)); }, 1, 0, 3000, 0},
        {"reply trickles over more than the idle limit", false,
         [](int fd) {
             Drain(fd);
             std::vector<unsigned char> f = MakeFrame(std::vector<unsigned char>(8, 7));
             for (unsigned char c : f) {
                 SendRaw(fd, {c});
                 usleep(500 * 1000);  // 12 bytes: 6 s in all, never 5 s of silence
             }
         },
         1, 5500, 12000, 8},
    };
    struct Outcome {
        int result = -1;
        int64_t ms = 0;
        int len = -99;
        bool gotBuffer = false;
        bool requestScrambled = false;
    };
    std::vector<Outcome> outcomes(cases.size());
    std::vector<std::unique_ptr<CTestPeer>> peers;
    std::vector<int> fillers;
    for (const PeerCase& c : cases) {
        peers.emplace_back(new CTestPeer(c.behaviour, c.backlogFull ? 0 : 16));
        for (int i = 0; c.backlogFull && i < 8; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(peers.back()->Port());
            sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
            fillers.push_back(fd);
        }
    }
    usleep(100 * 1000);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < cases.size(); ++i) {
        threads.emplace_back([&, i] {
            std::vector<unsigned char> request = Bytes(20);
            std::vector<unsigned char> scrambled = request;
            SPEncrypt2_0_Encrypt(scrambled.data(), 20);
            VEZClient client("127.0.0.1", peers[i]->Port());
            char* reply = nullptr;
            int len = -99;
            int64_t t0 = NowMs();
            outcomes[i].result = client.SendAndRecv(reinterpret_cast<char*>(request.data()), 20, &reply, &len);
            outcomes[i].ms = NowMs() - t0;
            outcomes[i].len = len;
            outcomes[i].gotBuffer = reply != nullptr;
            outcomes[i].requestScrambled = request == scrambled;
            delete[] reply;
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int fd : fillers)
        close(fd);
    for (size_t i = 0; i < cases.size(); ++i) {
        const PeerCase& c = cases[i];
        const Outcome& o = outcomes[i];
        EXPECT_EQ(c.wantResult, o.result) << c.name;
        EXPECT_GE(o.ms, c.minMs) << c.name;
        EXPECT_LE(o.ms, c.maxMs) << c.name;
        EXPECT_EQ(c.wantResult == 1, o.gotBuffer) << c.name;
        if (c.wantLen != -99) {
            EXPECT_EQ(c.wantLen, o.len) << c.name;
        }
        // Scrambled in place once connected; untouched when no connection was made.
        EXPECT_EQ(!c.backlogFull, o.requestScrambled) << c.name;
    }
}

// Cancelling the waits (what the game does as it quits) ends exchanges stuck in each kind of wait
// long before their limits; afterwards exchanges work again.
TEST(Transport, CancelledWaitsEndEveryExchangeAtOnce)
{
    struct Stuck {
        const char* name;
        bool backlogFull;
        int requestLen;
        CTestPeer::Behaviour behaviour;
    };
    // The peers hold their connections until the test is over: a client that closes with unsent
    // data in its buffers sends no end of stream the peer could notice.
    std::atomic<bool> over{false};
    auto holdUntilOver = [&over](int) {
        for (int i = 0; i < 400 && !over.load(); ++i)
            usleep(50 * 1000);
    };
    // What each peer has seen of its exchange: the whole request, or the first bytes of one too
    // big for the buffers.
    std::atomic<bool> drained{false}, sending{false};
    const std::vector<Stuck> cases = {
        {"connect: nobody accepts", true, 20, nullptr},
        {"receive: silent after the request", false, 20,
         [&](int fd) {
             Drain(fd);
             drained = true;
             holdUntilOver(fd);
         }},
        {"send: the peer never reads", false, 16 << 20,
         [&](int fd) {
             pollfd p{fd, POLLIN, 0};
             sending = poll(&p, 1, 10000) == 1;
             holdUntilOver(fd);
         }},
    };
    std::vector<std::unique_ptr<CTestPeer>> peers;
    std::vector<int> fillers;
    for (const Stuck& c : cases) {
        peers.emplace_back(new CTestPeer(c.behaviour, c.backlogFull ? 0 : 16));
        for (int i = 0; c.backlogFull && i < 8; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(peers.back()->Port());
            sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
            fillers.push_back(fd);
        }
    }
    usleep(100 * 1000);
    std::vector<int> results(cases.size(), -1);
    std::vector<int64_t> ended(cases.size(), 0);
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < cases.size(); ++i) {
        threads.emplace_back([&, i] {
            std::vector<char> request(static_cast<size_t>(cases[i].requestLen), 'q');
            VEZClient client("127.0.0.1", peers[i]->Port());
            char* reply = nullptr;
            int len = 0;
            ++started;
            results[i] = client.SendAndRecv(request.data(), cases[i].requestLen, &reply, &len);
            ended[i] = NowMs();
            delete[] reply;
        });
    }
    // Every exchange is under way (the peers have seen theirs), and a moment later in its wait.
    for (int64_t end = NowMs() + 10000; NowMs() < end && !(started == 3 && drained && sending);)
        usleep(5 * 1000);
    EXPECT_TRUE(started == 3 && drained && sending);
    usleep(200 * 1000);
    const int64_t cancelled = NowMs();
    SWL_CancelWaits(true);
    EXPECT_TRUE(SWL_WaitsCancelled());
    for (std::thread& t : threads)
        t.join();
    over = true;
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(0, results[i]) << cases[i].name;
        EXPECT_LT(ended[i] - cancelled, 3000) << cases[i].name << ": waited for its limit";
    }
    // A new exchange while cancelled fails without waiting at all.
    {
        CTestPeer silent([](int fd) { WaitPeerClose(fd, 8000); });
        VEZClient client("127.0.0.1", silent.Port());
        char req[12] = {};
        char* reply = nullptr;
        int len = 0;
        int64_t t0 = NowMs();
        EXPECT_EQ(0, client.SendAndRecv(req, 12, &reply, &len));
        EXPECT_LT(NowMs() - t0, 1000);
    }
    SWL_CancelWaits(false);
    EXPECT_FALSE(SWL_WaitsCancelled());
    for (int fd : fillers)
        close(fd);
    CTestPeer echo([](int fd) {
        std::vector<unsigned char> req;
        if (ReadFrame(fd, req, 2000)) {
            std::vector<unsigned char> f = MakeFrame(req);
            WriteAll(fd, f.data(), f.size());
        }
    });
    VEZClient client("127.0.0.1", echo.Port());
    char req[12] = {1, 2, 3};
    char* reply = nullptr;
    int len = 0;
    EXPECT_EQ(1, client.SendAndRecv(req, 12, &reply, &len));
    EXPECT_EQ(12, len);
    delete[] reply;
}

TEST(Transport, RefusedConnectionFailsAtOnce)
{
    // Loopback refuses after the connect wait has reported the socket writable, so the
    // refusal shows up as a failed send: the request has been scrambled by then.
    std::vector<unsigned char> request = Bytes(12);
    std::vector<unsigned char> scrambled = request;
    SPEncrypt2_0_Encrypt(scrambled.data(), 12);
    VEZClient client("127.0.0.1", UnusedPort());
    char* reply = nullptr;
    int len = 0;
    int64_t t0 = NowMs();
    EXPECT_EQ(0, client.SendAndRecv(reinterpret_cast<char*>(request.data()), 12, &reply, &len));
    EXPECT_LT(NowMs() - t0, 2000);
    EXPECT_EQ(nullptr, reply);
    EXPECT_EQ(scrambled, request);
}

TEST(Transport, UnresolvableHostFallsBackToTheSetting)
{
    SettingsGuard guard;
    std::atomic<int> served{0};
    CTestPeer peer([&](int fd) {
        Drain(fd);
        ++served;  // before the reply, which the client may read at once
        std::vector<unsigned char> f = MakeFrame({1, 2, 3});
        WriteAll(fd, f.data(), f.size());
    });
    ASSERT_EQ(0, VEZ_SetFallbackServer("127.0.0.1"));
    // Longer than any DNS name: the resolver fails without asking anyone.
    std::string host(300, 'h');
    VEZClient client(host.c_str(), peer.Port());
    int calls = s_resolverCalls.load();
    EXPECT_STREQ("127.0.0.1", client.GetServerIp());
    EXPECT_EQ(calls + 1, s_resolverCalls.load());
    std::vector<unsigned char> request = Bytes(4);
    char* reply = nullptr;
    int len = 0;
    ASSERT_EQ(1, client.SendAndRecv(reinterpret_cast<char*>(request.data()), 4, &reply, &len));
    EXPECT_EQ(3, len);
    delete[] reply;
    EXPECT_EQ(1, served.load());

    // A dotted quad is taken as it is, without asking the resolver.
    calls = s_resolverCalls.load();
    VEZClient quad("127.0.0.9", 1);
    EXPECT_STREQ("127.0.0.9", quad.GetServerIp());
    EXPECT_STREQ("127.0.0.9", quad.GetServerIp());
    EXPECT_EQ(calls, s_resolverCalls.load());
}
