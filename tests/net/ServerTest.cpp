// zolt-server end to end: the real binary on a free loopback port, driven by the real
// protocol client, plus raw sockets for what a client library would never send.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CmdManager.h"
#include "NetTestPeer.h"
#include "RankWire.h"
#include "ServerProcess.h"
#include "TestFiles.h"
#include "VEZClient.h"

namespace {

typedef std::vector<unsigned char> Bytes;

std::string TempDir()
{
    std::string d = zt::makeTempDir("zolt-server-test");
    return d.empty() ? "/tmp" : d;
}

// One zolt-server process on a port of the system's choosing.
class CServerProcess {
public:
    // The protocol's behaviour on boards of its own, both orders and two games, with the abuse
    // limits off (their own tests are ServerHardeningTest).
    bool Start(const std::string& db, const std::vector<std::string>& extra, const std::string& log)
    {
        std::string boards;
        for (int b : {3, 20, 21, 22, 23, 24, 25, 26, 27, 28})
            boards += std::string(boards.empty() ? "" : ",") + "{\"key\": \"9_" + std::to_string(b) +
                      "_0_rank\", \"order\": \"" + (b == 23 ? "0" : "1") +
                      "\", \"min\": -2147483648, \"max\": 2147483647}";
        zt::writeFile(db + ".boards.json", "{\"games\": [{\"id\": 9, \"boards\": [" + boards + "]}, {\"id\": 10, "
                                           "\"boards\": [" + boards + "]}]}");
        std::vector<std::string> args = {"--port", "0", "--apps-port", "0", "--db", db, "--boards", db + ".boards.json",
                                         "--rate-posts", "0", "--rate-renames", "0", "--rate-new-players", "0",
                                         "--rate-requests", "0", "--max-conns-per-addr", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        return m_server.start(ZOLT_SERVER_BIN, args, log);
    }
    // Returns the wait status of the ended process, or -1 when none was running.
    int Stop(int sig) { return m_server.stop(sig); }
    bool Alive() const { return m_server.alive(); }
    unsigned short Port() const { return m_server.port(); }

private:
    zt::ServerProcess m_server;
};

void ExpectCleanLog(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        bool report = line.find("Sanitizer") != std::string::npos || line.find("runtime error") != std::string::npos;
        EXPECT_FALSE(report) << line;
    }
}

struct Player {
    std::string dev;
    int32_t flag;
};

class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = TempDir();
        s_log = s_dir + "/server.log";
        s_server = new CServerProcess();
        ASSERT_TRUE(s_server->Start(s_dir + "/rank.db", {"--timeout", "1500", "--threads", "2"}, s_log));
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
        std::string cmd = "rm -rf '" + s_dir + "'";
        int r = system(cmd.c_str());
        (void)r;
    }

    void SetUp() override { ASSERT_TRUE(m_mgr.init("127.0.0.1", s_server->Port())); }
    // A sanitizer build of the server reports into its log; any report fails the test.
    void TearDown() override { ExpectCleanLog(s_log); }

    Player NewPlayer(const std::string& dev, int32_t game = 9)
    {
        SUserCreateParam p{};
        p.gameId = game;
        strncpy(p.devId, dev.c_str(), sizeof(p.devId) - 1);
        return Player{dev, m_mgr.CreateUser(p)};
    }

    template <typename T>
    void Fill(T& p, const Player& who, int32_t game = 9)
    {
        memset(&p, 0, sizeof(p));
        p.gameId = game;
        strncpy(p.devId, who.dev.c_str(), sizeof(p.devId) - 1);
        p.gameFlag = who.flag;
    }

    int Post(const Player& who, const char* key, int32_t value, char order, std::vector<eErrCode>* codes = nullptr)
    {
        SPointSetParam p{9, "", who.flag, {}};
        strncpy(p.devId, who.dev.c_str(), sizeof(p.devId) - 1);
        SPointPerTab t{value, "", order};
        strncpy(t.rankKey, key, sizeof(t.rankKey) - 1);
        p.points.push_back(t);
        std::vector<eErrCode> local;
        std::vector<eErrCode>& out = codes ? *codes : local;
        int r = m_mgr.SetMissionPoints(p, out);
        if (r != 0)
            return 1000 + r;
        return out.back();
    }

    int Rename(const Player& who, const char* name)
    {
        SUserInfo u;
        Fill(u, who);
        memcpy(u.userName, name, strnlen(name, 31));
        return m_mgr.ModifyUserName(u);
    }

    int Top(const Player& who, const char* key, int first, int last, std::vector<SRankEntry>& out)
    {
        SPointSearchNtoMParam p;
        Fill(p, who);
        p.first = first;
        p.last = last;
        strncpy(p.rankKey, key, sizeof(p.rankKey) - 1);
        return m_mgr.SearchMultiPoints(p, out);
    }

    int Near(const Player& who, const char* key, int count, std::vector<SRankEntry>& out)
    {
        SPointSearchNearByParam p;
        Fill(p, who);
        p.count = count;
        strncpy(p.rankKey, key, sizeof(p.rankKey) - 1);
        return m_mgr.SearchUserNearByPoints(p, out);
    }

    int Place(const Player& who, const char* key, int32_t score, SRankResult& r)
    {
        SRankParam p;
        Fill(p, who);
        p.score = score;
        strncpy(p.rankKey, key, sizeof(p.rankKey) - 1);
        return m_mgr.SearchRankOnce(p, r);
    }

    // Raw exchange: a frame holding `msg` (scrambled); returns the unscrambled reply,
    // or false when the server closed without one.
    // With `splitAt`, the frame's first bytes go out, then the rest a moment later.
    bool Raw(const Bytes& frame, Bytes& reply, size_t splitAt = 0)
    {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(s_server->Port());
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
            close(fd);
            return false;
        }
        if (splitAt > 0 && splitAt < frame.size()) {
            WriteAll(fd, frame.data(), splitAt);
            zt::sleepMs(50);
        } else {
            splitAt = 0;
        }
        WriteAll(fd, frame.data() + splitAt, frame.size() - splitAt);
        bool ok = ReadFrame(fd, reply, 3000);
        close(fd);
        if (ok)
            SPEncrypt2_0_Decode(reply.data(), static_cast<int>(reply.size()));
        return ok;
    }

    static std::string s_dir;
    static std::string s_log;
    static CServerProcess* s_server;
    CCmdManager m_mgr;
};

std::string ServerTest::s_dir;
std::string ServerTest::s_log;
CServerProcess* ServerTest::s_server = nullptr;

Bytes Request(int32_t cmd, const Bytes& body, int32_t bodyLen)
{
    Bytes m(12);
    SProtoData h{0, 1, 1, cmd, bodyLen};
    RP_WriteHeader(m.data(), h);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

}  // namespace

TEST_F(ServerTest, CreateUserIsStablePerGameAndDevice)
{
    Player a = NewPlayer("stable-a");
    ASSERT_GT(a.flag, 0);
    EXPECT_EQ(a.flag, NewPlayer("stable-a").flag);
    Player b = NewPlayer("stable-b");
    EXPECT_GT(b.flag, 0);
    EXPECT_NE(a.flag, b.flag);
    Player other = NewPlayer("stable-a", 10);
    EXPECT_GT(other.flag, 0);
    EXPECT_NE(a.flag, other.flag);
    EXPECT_EQ(0, NewPlayer("").flag);  // an empty device id is refused
}

TEST_F(ServerTest, AGameFlagWorksOnlyWithItsOwnDevice)
{
    Player owner = NewPlayer("owner-dev");
    ASSERT_EQ(0, Post(owner, "9_20_0_rank", 100, '1'));
    Player thief{"thief-dev", owner.flag};  // knows the flag, not the device
    Player guess{"owner-dev", owner.flag ^ 1};
    for (const Player& bad : {thief, guess}) {
        EXPECT_EQ(SRV_CODE_FOREIGN_FLAG, Rename(bad, "Mallory"));
        EXPECT_EQ(SRV_CODE_FOREIGN_FLAG, Post(bad, "9_20_0_rank", 999999, '1'));
        std::vector<SRankEntry> e;
        EXPECT_EQ(SRV_CODE_FOREIGN_FLAG, Top(bad, "9_20_0_rank", 1, 7, e));
        EXPECT_EQ(SRV_CODE_FOREIGN_FLAG, Near(bad, "9_20_0_rank", 7, e));
        SRankResult r;
        EXPECT_EQ(SRV_CODE_FOREIGN_FLAG, Place(bad, "9_20_0_rank", 5, r));
        EXPECT_TRUE(e.empty());
    }
    // The same flag from another game is foreign too.
    std::vector<SRankEntry> e;
    SPointSearchNtoMParam p;
    Fill(p, owner, 10);
    p.first = 1;
    p.last = 7;
    strcpy(p.rankKey, "9_20_0_rank");
    EXPECT_EQ(SRV_CODE_FOREIGN_FLAG, m_mgr.SearchMultiPoints(p, e));
    // Nothing of the refused requests reached the board.
    ASSERT_EQ(0, Top(owner, "9_20_0_rank", 1, 7, e));
    ASSERT_EQ(1u, e.size());
    EXPECT_EQ(100, e[0].value);
    EXPECT_STREQ("----", e[0].userName);
}

TEST_F(ServerTest, NamesAreShortValidUtf8)
{
    Player p = NewPlayer("namer");
    ASSERT_EQ(0, Post(p, "9_21_0_rank", 1, '1'));
    struct Case {
        const char* name;
        int want;
    } cases[] = {
        {"Ann", 0},
        {"Zo\xC3\xAB \xE7\x8E\xA9\xE5\xAE\xB6", 0},       // Zoë 玩家
        {"0123456789012345678901234567890", 0},            // 31 bytes
        {"", SRV_CODE_BAD_NAME},
        {"\xC3\x28", SRV_CODE_BAD_NAME},                   // broken sequence
        {"\xC0\xAF", SRV_CODE_BAD_NAME},                   // overlong
        {"\xED\xA0\x80", SRV_CODE_BAD_NAME},               // surrogate
        {"ab\xE7\x8E", SRV_CODE_BAD_NAME},                 // cut short
        {"tab\there", SRV_CODE_BAD_NAME},                  // control character
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, Rename(p, c.name)) << c.name;
    std::vector<SRankEntry> e;
    ASSERT_EQ(0, Top(p, "9_21_0_rank", 1, 1, e));
    ASSERT_EQ(1u, e.size());
    EXPECT_STREQ("0123456789012345678901234567890", e[0].userName);  // the last accepted name
    EXPECT_EQ('1', e[0].own);

    // A name field with no NUL in its 32 bytes never reaches the store.
    SUserInfo u;
    Fill(u, p);
    Bytes body(88);
    RP_EncodeUserInfo(u, body.data());
    memset(body.data() + 56, 'x', 32);
    Bytes reply;
    ASSERT_TRUE(Raw(MakeFrame(Request(2, body, 88)), reply));
    EXPECT_EQ(SRV_CODE_BAD_NAME, RP_DecodeCodeOnlyReply(2, reply.data(), static_cast<int>(reply.size())));
}

TEST_F(ServerTest, BestValueIsReplacedOnlyWhenBetter)
{
    Player p = NewPlayer("best");
    EXPECT_EQ(0, Post(p, "9_22_0_rank", 100, '1'));
    EXPECT_EQ(SRV_CODE_NOT_BETTER, Post(p, "9_22_0_rank", 50, '1'));
    EXPECT_EQ(SRV_CODE_NOT_BETTER, Post(p, "9_22_0_rank", 100, '1'));
    EXPECT_EQ(SRV_CODE_ORDER_MISMATCH, Post(p, "9_22_0_rank", 10, '0'));
    std::vector<SRankEntry> e;
    ASSERT_EQ(0, Top(p, "9_22_0_rank", 1, 7, e));
    ASSERT_EQ(1u, e.size());
    EXPECT_EQ(100, e[0].value);
    EXPECT_EQ(0, Post(p, "9_22_0_rank", 150, '1'));

    // Smaller is better on a board created with order '0'.
    EXPECT_EQ(0, Post(p, "9_23_0_rank", 30, '0'));
    EXPECT_EQ(SRV_CODE_NOT_BETTER, Post(p, "9_23_0_rank", 40, '0'));
    EXPECT_EQ(0, Post(p, "9_23_0_rank", 20, '0'));
    e.clear();
    ASSERT_EQ(0, Top(p, "9_23_0_rank", 1, 7, e));
    ASSERT_EQ(1u, e.size());
    EXPECT_EQ(20, e[0].value);
    e.clear();
    ASSERT_EQ(0, Top(p, "9_22_0_rank", 1, 7, e));
    EXPECT_EQ(150, e[0].value);

    // Several records in one request: one code each, in order.
    SPointSetParam multi{9, "best", p.flag, {}};
    multi.points.push_back(SPointPerTab{200, "9_22_0_rank", '1'});
    multi.points.push_back(SPointPerTab{25, "9_23_0_rank", '0'});
    multi.points.push_back(SPointPerTab{5, "bad key", '1'});
    multi.points.push_back(SPointPerTab{5, "9_24_0_rank", '7'});
    std::vector<eErrCode> codes;
    ASSERT_EQ(0, m_mgr.SetMissionPoints(multi, codes));
    EXPECT_EQ((std::vector<eErrCode>{static_cast<eErrCode>(0), static_cast<eErrCode>(SRV_CODE_NOT_BETTER),
                                     static_cast<eErrCode>(SRV_CODE_BAD_REQUEST),
                                     static_cast<eErrCode>(SRV_CODE_BAD_REQUEST)}),
              codes);
}

TEST_F(ServerTest, CompetitionRanksWindowsAndCounts)
{
    const char* key = "9_25_0_rank";
    const int values[] = {90, 80, 80, 70, 60, 60, 60, 50, 40, 30};
    std::vector<Player> players;
    for (int i = 0; i < 10; ++i) {
        players.push_back(NewPlayer("ranker-" + std::to_string(i)));
        ASSERT_EQ(0, Post(players.back(), key, values[i], '1'));
    }
    std::vector<SRankEntry> e;
    ASSERT_EQ(0, Top(players[0], key, 1, 7, e));
    std::vector<int> ranks, vals;
    for (const SRankEntry& x : e) {
        ranks.push_back(x.rank);
        vals.push_back(x.value);
    }
    EXPECT_EQ((std::vector<int>{1, 2, 2, 4, 5, 5, 5}), ranks);
    EXPECT_EQ((std::vector<int>{90, 80, 80, 70, 60, 60, 60}), vals);
    EXPECT_EQ('1', e[0].own);
    EXPECT_EQ('0', e[1].own);
    e.clear();
    ASSERT_EQ(0, Top(players[0], key, 6, 20, e));  // past the end: what there is
    ASSERT_EQ(5u, e.size());
    EXPECT_EQ(5, e[0].rank);
    EXPECT_EQ(10, e[4].rank);

    // Windows of 5: centred in the middle, clamped at both ends.
    struct W {
        int player;
        int firstRank;
        int firstValue;
    } windows[] = {{0, 1, 90}, {1, 1, 90}, {4, 2, 80}, {8, 5, 60}, {9, 5, 60}};
    for (const W& w : windows) {
        e.clear();
        ASSERT_EQ(0, Near(players[w.player], key, 5, e)) << w.player;
        ASSERT_EQ(5u, e.size()) << w.player;
        EXPECT_EQ(w.firstRank, e[0].rank) << w.player;
        EXPECT_EQ(w.firstValue, e[0].value) << w.player;
        int own = 0;
        for (const SRankEntry& x : e)
            own += x.own == '1';
        EXPECT_EQ(1, own) << w.player;
    }
    e.clear();
    EXPECT_EQ(0, Near(players[0], key, 99, e));
    EXPECT_EQ(10u, e.size());
    Player newcomer = NewPlayer("ranker-new");
    EXPECT_EQ(SRV_CODE_NOT_RANKED, Near(newcomer, key, 5, e));

    struct P {
        int32_t score;
        int better, worse, equal;
    } places[] = {{80, 1, 7, 2}, {100, 0, 10, 0}, {10, 10, 0, 0}, {60, 4, 3, 3}, {65, 4, 6, 0}};
    for (const P& p : places) {
        SRankResult r{-1, -1, -1};
        ASSERT_EQ(0, Place(players[0], key, p.score, r)) << p.score;
        EXPECT_EQ(p.better, r.better) << p.score;
        EXPECT_EQ(p.worse, r.worse) << p.score;
        EXPECT_EQ(p.equal, r.equal) << p.score;
    }
    SRankResult empty{-1, -1, -1};
    ASSERT_EQ(0, Place(players[0], "9_26_0_rank", 5, empty));  // a board nobody posted to
    EXPECT_EQ(0, empty.better + empty.worse + empty.equal);

    e.clear();
    EXPECT_EQ(SRV_CODE_BAD_REQUEST, Top(players[0], key, 0, 7, e));
    EXPECT_EQ(SRV_CODE_BAD_REQUEST, Top(players[0], key, 5, 4, e));
    EXPECT_EQ(SRV_CODE_BAD_REQUEST, Top(players[0], key, 1, 1000, e));
    EXPECT_EQ(0, Top(players[0], "9_26_0_rank", 1, 7, e));
    EXPECT_TRUE(e.empty());
}

TEST_F(ServerTest, UnservedCommandsGetACodeByte)
{
    Player p = NewPlayer("unserved");
    for (int cmd : {4, 7, 8, 12, 13, 14, 99, -1}) {
        Bytes reply;
        ASSERT_TRUE(Raw(MakeFrame(Request(cmd, Bytes(24, 0), 24)), reply)) << cmd;
        EXPECT_EQ(SRV_CODE_UNSUPPORTED, RP_DecodeCodeOnlyReply(cmd, reply.data(), static_cast<int>(reply.size())))
            << cmd;
    }
    SGiftParam g{};
    EXPECT_EQ(SRV_CODE_UNSUPPORTED, m_mgr.GiftConfirm(g));
    SSearchReferee s{1};
    SSearchRefereeResult sr;
    EXPECT_EQ(SRV_CODE_UNSUPPORTED, m_mgr.SearchReferee(s, sr));
}

// The server reads a request as it takes the connection; one whose bytes come in pieces, the
// rest after it is taken, is answered as one that came whole: a query, answered on the spot,
// and a post, which waits for the writer.
TEST_F(ServerTest, ARequestInPiecesIsAnsweredLikeAWholeOne)
{
    Player p = NewPlayer("pieces");
    ASSERT_GT(p.flag, 0);
    int32_t value = 100;
    for (size_t splitAt : {1, 4, 20, 60}) {
        SCOPED_TRACE(splitAt);
        Bytes post = rw::PostBody(9, p.dev, p.flag, {{"9_21_0_rank", ++value, '1'}});
        Bytes reply;
        ASSERT_TRUE(Raw(MakeFrame(Request(RANK_CMD_SET_MISSION_POINTS, post, static_cast<int32_t>(post.size()))),
                        reply, splitAt));
        ASSERT_EQ(13u, reply.size());
        EXPECT_EQ(SRV_CODE_OK, reply[12]);
        Bytes query = rw::RankOnceBody(9, p.dev, p.flag, value, "9_21_0_rank");
        ASSERT_TRUE(Raw(MakeFrame(Request(11, query, static_cast<int32_t>(query.size()))), reply, splitAt));
        SRankResult r;
        ASSERT_EQ(0, RP_DecodeRankOnceReply(reply.data(), static_cast<int>(reply.size()), r));
        EXPECT_EQ(1, r.equal);  // the value just posted
    }
}

TEST_F(ServerTest, MalformedRequestsAndSilentClients)
{
    Bytes reply;
    Bytes body(76, 0);
    // Header that lies about the body length, a wrong type, wrong lead bytes.
    ASSERT_TRUE(Raw(MakeFrame(Request(11, body, 70)), reply));
    SRankResult unused;
    EXPECT_EQ(SRV_CODE_BAD_REQUEST, RP_DecodeRankOnceReply(reply.data(), static_cast<int>(reply.size()), unused));
    Bytes wrongType = Request(11, body, 76);
    wrongType[2] = 2;
    ASSERT_TRUE(Raw(MakeFrame(wrongType), reply));
    EXPECT_EQ(SRV_CODE_BAD_REQUEST, RP_DecodeCodeOnlyReply(11, reply.data(), static_cast<int>(reply.size())));
    // Fixed-size bodies of the wrong size.
    for (int cmd : {1, 2, 5, 6, 11}) {
        ASSERT_TRUE(Raw(MakeFrame(Request(cmd, Bytes(40, 1), 40)), reply)) << cmd;
        ASSERT_EQ(13u, reply.size()) << cmd;
        EXPECT_EQ(SRV_CODE_BAD_REQUEST, static_cast<signed char>(reply[12])) << cmd;
    }
    // Absurd frame lengths are refused without a reply, before anything is read.
    for (int32_t len : {-1, 0, 11, 1 << 20, 0x7FFFFFFF}) {
        Bytes f(4);
        RP_PutI32(f.data(), len);
        EXPECT_FALSE(Raw(f, reply)) << len;
    }
    // A silent client and a slow one are cut off by the 1.5 s deadline (long enough that the
    // crowd test's durable posts meet it on a loaded machine under the sanitizers).
    for (int sendBytes : {0, 3}) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(s_server->Port());
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)));
        WriteAll(fd, "\x40\x00\x00", static_cast<size_t>(sendBytes));
        int64_t t0 = NowMs();
        EXPECT_TRUE(WaitPeerClose(fd, 6000));
        int64_t spent = NowMs() - t0;
        EXPECT_GE(spent, 1000);  // not at once: the deadline, not a refusal
        EXPECT_LT(spent, 5000);
        close(fd);
    }
    // Garbage of every length up to the limit: the server answers or closes, and lives.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        Bytes junk(12 + rng() % 300);
        for (unsigned char& b : junk)
            b = static_cast<unsigned char>(rng());
        if (i % 2)
            junk[0] = 0, junk[1] = 1, junk[2] = 1, junk[3] = 0;
        Raw(MakeFrame(junk), reply);
    }
    EXPECT_TRUE(s_server->Alive());
    EXPECT_GT(NewPlayer("after-junk").flag, 0);
}

TEST_F(ServerTest, ManyShortConnectionsAtOnce)
{
    Player p = NewPlayer("crowd");
    ASSERT_EQ(0, Post(p, "9_27_0_rank", 10, '1'));
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            CCmdManager mgr;
            mgr.init("127.0.0.1", s_server->Port());
            Player mine{"crowd-" + std::to_string(t), 0};
            SUserCreateParam c{};
            c.gameId = 9;
            strcpy(c.devId, mine.dev.c_str());
            mine.flag = mgr.CreateUser(c);
            for (int i = 0; i < 40; ++i) {
                SPointSetParam sp{9, "", mine.flag, {SPointPerTab{i, "9_27_0_rank", '1'}}};
                strcpy(sp.devId, mine.dev.c_str());
                std::vector<eErrCode> codes;
                SRankParam rp{};
                rp.gameId = 9;
                strcpy(rp.devId, mine.dev.c_str());
                rp.gameFlag = mine.flag;
                rp.score = 5;
                strcpy(rp.rankKey, "9_27_0_rank");
                SRankResult r;
                if (mgr.SetMissionPoints(sp, codes) == 0 && codes.back() == 0 && mgr.SearchRankOnce(rp, r) == 0)
                    ++ok;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(8 * 40, ok.load());
    std::vector<SRankEntry> e;
    ASSERT_EQ(0, Top(p, "9_27_0_rank", 1, 20, e));
    EXPECT_EQ(9u, e.size());
    EXPECT_EQ(39, e[0].value);
}

TEST_F(ServerTest, OneLogLinePerRequest)
{
    Player p = NewPlayer("logged");
    SRankResult r;
    ASSERT_EQ(0, Place(p, "9_28_0_rank", 1, r));
    int fd = socket(AF_INET, SOCK_STREAM, 0);  // and one that never says anything
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(s_server->Port());
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)));
    EXPECT_TRUE(WaitPeerClose(fd, 6000));
    close(fd);
    // Each line is written just after its reply or close: the client may see those first.
    std::string all = zt::waitForText(s_log, {"request cmd=11 code=0 us=", "request cmd=1 code=0 us=", "reason=timeout"});
    EXPECT_NE(std::string::npos, all.find("request cmd=11 code=0 us="));
    EXPECT_NE(std::string::npos, all.find("request cmd=1 code=0 us="));
    EXPECT_NE(std::string::npos, all.find("reason=timeout"));
}

TEST(ServerProcess, AcknowledgedWritesSurviveAKilledServer)
{
    std::string dir = TempDir();
    std::string db = dir + "/rank.db";
    int32_t flag = 0;
    {
        CServerProcess s;
        ASSERT_TRUE(s.Start(db, {}, dir + "/log"));
        CCmdManager m;
        m.init("127.0.0.1", s.Port());
        SUserCreateParam c{};
        c.gameId = 9;
        strcpy(c.devId, "durable");
        flag = m.CreateUser(c);
        ASSERT_GT(flag, 0);
        SPointSetParam sp{9, "durable", flag, {SPointPerTab{4242, "9_3_0_rank", '1'}}};
        std::vector<eErrCode> codes;
        ASSERT_EQ(0, m.SetMissionPoints(sp, codes));
        ASSERT_EQ(0, codes[0]);
        SUserInfo u{9, "durable", flag, "Keeper"};
        ASSERT_EQ(0, m.ModifyUserName(u));
        int status = s.Stop(SIGKILL);  // no chance to checkpoint or close
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // The acknowledged writes sit in the write-ahead log, not yet in the main file:
        // the restart below has to recover them from there.
        struct stat wal;
        ASSERT_EQ(0, stat((db + "-wal").c_str(), &wal));
        EXPECT_GT(wal.st_size, 0);
    }
    CServerProcess s;
    ASSERT_TRUE(s.Start(db, {}, dir + "/log"));
    CCmdManager m;
    m.init("127.0.0.1", s.Port());
    SUserCreateParam c{};
    c.gameId = 9;
    strcpy(c.devId, "durable");
    EXPECT_EQ(flag, m.CreateUser(c));
    SPointSearchNtoMParam p{9, "durable", flag, 1, 7, "9_3_0_rank"};
    std::vector<SRankEntry> e;
    ASSERT_EQ(0, m.SearchMultiPoints(p, e));
    ASSERT_EQ(1u, e.size());
    EXPECT_EQ(4242, e[0].value);
    EXPECT_STREQ("Keeper", e[0].userName);
    s.Stop(SIGTERM);
    ExpectCleanLog(dir + "/log");
    std::string cmd = "rm -rf '" + dir + "'";
    int r = system(cmd.c_str());
    (void)r;
}

TEST(ServerProcess, ConnectionCapShedsTheSurplus)
{
    std::string dir = TempDir();
    CServerProcess s;
    ASSERT_TRUE(s.Start(dir + "/rank.db", {"--max-conns", "2", "--timeout", "6000", "--threads", "1"}, dir + "/log"));
    auto open = [&]() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(s.Port());
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        WriteAll(fd, "\x40", 1);  // a slow client: the server takes a connection once bytes come
        return fd;
    };
    // a and b fill the cap, c is over it.
    int a = open(), b = open();
    usleep(200 * 1000);  // the server has taken them
    int c = open();
    int64_t t0 = NowMs();
    EXPECT_TRUE(WaitPeerClose(c, 4000));  // closed at once, not after the 6 s deadline
    EXPECT_LT(NowMs() - t0, 3000);
    close(c);
    close(a);
    close(b);
    // a and b count against the cap until the server has closed them too, which it logs last.
    std::string log = dir + "/log";
    for (int64_t end = NowMs() + 15000; NowMs() < end;) {
        std::string all = zt::readFile(log);
        size_t n = 0;
        for (size_t at = all.find("reason=closed-early"); at != std::string::npos; at = all.find("reason=closed-early", at + 1))
            ++n;
        if (n >= 2)
            break;
        usleep(10 * 1000);
    }
    CCmdManager m;
    m.init("127.0.0.1", s.Port());
    SUserCreateParam cu{};
    cu.gameId = 9;
    strcpy(cu.devId, "after-cap");
    EXPECT_GT(m.CreateUser(cu), 0);
    s.Stop(SIGTERM);
    ExpectCleanLog(dir + "/log");
    std::string cmd = "rm -rf '" + dir + "'";
    int r = system(cmd.c_str());
    (void)r;
}
