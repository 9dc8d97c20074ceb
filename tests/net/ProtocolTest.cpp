// Ranking protocol client: request layouts of all fourteen commands, and how each kind
// of reply is decoded, checked against a scripted loopback peer.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "CmdManager.h"
#include "NetTestPeer.h"
#include "VEZClient.h"

namespace {

// Runs CCmdManager against a loopback peer inside the test process and checks both directions of
// the protocol. Each test gives a CScriptedPeer a function from request to reply. The client call
// connects, the peer decodes and stores the request, and the scripted bytes go back as one frame.
// Tests then compare the call's return value and results, or the stored request, with expected
// values. Most replies come from builders that use the RP_ codec, while the byte-by-byte test
// writes its messages out in hex so that an error in the shared codec cannot cancel itself out.
typedef std::vector<unsigned char> Bytes;

// A peer that answers each request with whatever `script` returns for it.
class CScriptedPeer {
public:
    // The client is pointed at the peer in the body, because the port is known only once m_peer
    // has been built.
    explicit CScriptedPeer(std::function<Bytes(const Bytes&)> script)
        : m_script(std::move(script)), m_peer([this](int fd) { Serve(fd); })
    {
        m_mgr.init("127.0.0.1", m_peer.Port());
    }
    CCmdManager& Mgr() { return m_mgr; }
    int Exchanges() const { return m_peer.Accepted(); }
    // Returns a copy taken under the lock, since Serve fills m_last from the peer's side. Serve
    // stores the request before it answers, so once a client call has received its reply, this is
    // the request of that call.
    Bytes LastRequest()
    {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_last;
    }

private:
    // Handles one exchange: one frame in, one frame out. If no whole frame can be read, it returns
    // without answering and m_last keeps the previous request.
    void Serve(int fd)
    {
        Bytes req;
        if (!ReadFrame(fd, req, 2000))
            return;
        // Decoded in place, so scripts and tests see plain bytes that begin at the 12-byte message
        // header.
        SPEncrypt2_0_Decode(req.data(), static_cast<int>(req.size()));
        {
            // The lock ends before the script runs, so a script may take its time or call
            // LastRequest without blocking on this mutex.
            std::lock_guard<std::mutex> g(m_mutex);
            m_last = req;
        }
        // An empty result from the script is still framed and sent. That is how tests produce an
        // empty reply, as opposed to no reply.
        Bytes f = MakeFrame(m_script(req));
        WriteAll(fd, f.data(), f.size());
    }

    // The script, the mutex and the stored request are declared before m_peer. They therefore
    // exist before Serve can first be called and are destroyed only after the peer.
    std::function<Bytes(const Bytes&)> m_script;
    std::mutex m_mutex;
    Bytes m_last;
    CTestPeer m_peer;
    // Declared last, so the client is destroyed before the peer it talks to.
    CCmdManager m_mgr;
};

// A reply message with an explicit header, so that headers can lie.
Bytes Msg(uint16_t type, int32_t cmd, int32_t bodyLen, const Bytes& body)
{
    Bytes m(12);
    // bodyLen goes into the header as given and is not compared with body.size(); the result
    // always carries the whole body.
    SProtoData h{0, 1, type, cmd, bodyLen};
    RP_WriteHeader(m.data(), h);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

// The well-formed case: 4097 (0x1001, on the wire 01 10) is the type the client accepts for
// replies, and the length is the true one.
Bytes Reply(int32_t cmd, const Bytes& body) { return Msg(4097, cmd, static_cast<int32_t>(body.size()), body); }

// Entries with the given ranks; the player's own entry wherever own lists its index.
Bytes RankedEntries(const std::vector<int32_t>& ranks, const std::vector<int>& own)
{
    // An entry takes 44 bytes: rank 4, value 4, name 32, own mark 1 and 3 more.
    Bytes b(ranks.size() * 44);
    for (size_t i = 0; i < ranks.size(); ++i) {
        SRankEntry e;
        memset(&e, 0, sizeof(e));
        e.rank = ranks[i];
        // Values fall by one per entry even where ranks repeat, so the accepted list with ties
        // also shows that equal ranks need not carry equal values.
        e.value = 1000 - static_cast<int32_t>(i);
        snprintf(e.userName, sizeof(e.userName), "player%zu", i);
        // own holds indexes counted from 0, not ranks: {3} marks the fourth entry.
        e.own = std::find(own.begin(), own.end(), static_cast<int>(i)) != own.end() ? '1' : '0';
        RP_EncodeRankEntry(e, b.data() + i * 44);
    }
    return b;
}

std::vector<int32_t> RankRun(int32_t from, int n)
{
    // For example, from 9995 with n = 7 gives 9995 to 10001.
    std::vector<int32_t> r;
    for (int i = 0; i < n; ++i)
        r.push_back(from + i);
    return r;
}

// n entries ranked 1..n, the second one the player's.
Bytes Entries(int n) { return RankedEntries(RankRun(1, n), {1}); }

// Clears the whole record before filling the common fields, so it fits only plain structs. The
// parameter types that hold a vector are built with braces instead. Call it first, as it wipes
// whatever was set before.
template <typename T>
void Head(T& p)
{
    memset(&p, 0, sizeof(p));
    p.gameId = 9;
    strcpy(p.devId, "device-1");
    p.gameFlag = 77;
}

// One list request as the game sends it: 5 the top seven, 6 the seven around the player, 12 the
// player's position.
int AskList(CCmdManager& m, int cmd, std::vector<SRankEntry>& got)
{
    // Any command other than 5 and 6 is sent as 12. The limits set here, ranks 1 to 7 and a count
    // of 7, are what the reply cases are measured against.
    if (cmd == 5) {
        SPointSearchNtoMParam p;
        Head(p);
        p.first = 1;
        p.last = 7;
        return m.SearchMultiPoints(p, got);
    }
    if (cmd == 6) {
        SPointSearchNearByParam p;
        Head(p);
        p.count = 7;
        return m.SearchUserNearByPoints(p, got);
    }
    SPointSearchMyPostion p;
    Head(p);
    return m.SearchMyPostion(p, got);
}

}  // namespace

// Only the requests matter here, so the results of the calls are ignored.
TEST(Protocol, RequestsOfAllFourteenCommands)
{
    // The command number stands at offset 4 of the header. Echoing it with a one-byte body gives
    // each call a reply to its own command.
    CScriptedPeer peer([](const Bytes& req) { return Reply(RP_GetI32(req.data() + 4), {1}); });
    CCmdManager& m = peer.Mgr();
    // length counts the whole message, header included.
    struct Case {
        int cmd;
        std::function<void()> send;
        int length;
    };
    SUserCreateParam c1{};
    c1.gameId = 9;
    strcpy(c1.devId, "device-1");
    SUserInfo c2;
    Head(c2);
    strcpy(c2.userName, "Ann");
    // SPointSetParam holds a vector, so Head's memset must not be used on it.
    SPointSetParam c3{9, "device-1", 77, {}};
    c3.points.push_back(SPointPerTab{500, "9_3_0_rank", '1'});
    c3.points.push_back(SPointPerTab{7, "9_4_0_rank", '0'});
    SPointSearchRankParam c4{9, "device-1", 77, {SRankKey{"9_3_0_rank"}}};
    SPointSearchNtoMParam c5;
    Head(c5);
    c5.first = 1;
    c5.last = 7;
    strcpy(c5.rankKey, "9_3_0_rank");
    SPointSearchNearByParam c6;
    Head(c6);
    c6.count = 7;
    strcpy(c6.rankKey, "9_3_0_rank");
    SGiftParam gift{};
    SChaptReqParam chapt{};
    SChaptURLParam url{};
    SRankParam c11;
    Head(c11);
    c11.score = 1234;
    strcpy(c11.rankKey, "9_3_0_rank");
    SPointSearchMyPostion c12;
    Head(c12);
    SFixReferee c13{};
    SSearchReferee c14{5};
    std::vector<eErrCode> codes;
    std::vector<SRankEntry> entries;
    std::vector<SPointSearchRankResult> ranks;
    std::vector<SChaptID> ids;
    SGiftReply giftReply;
    SChaptURLResult urlResult;
    SRankResult rankResult;
    SFixRefereeResult fix;
    SSearchRefereeResult search;
    // The lambdas capture the parameters and results by reference, so those locals must stay in
    // scope until the loop has run. Lengths are the 12-byte header plus the body. Most game
    // commands start with a 56-byte head: game id 4, device id 48, flag 4. Command 3 adds 24 bytes
    // per record, so two records make 12 + 56 + 48 = 116.
    std::vector<Case> cases = {
        {1, [&] { m.CreateUser(c1); }, 12 + 52},
        {2, [&] { m.ModifyUserName(c2); }, 12 + 88},
        {3, [&] { m.SetMissionPoints(c3, codes); }, 12 + 56 + 2 * 24},
        {4, [&] { m.SearchUserRank(c4, ranks); }, 12 + 56 + 16},
        {5, [&] { m.SearchMultiPoints(c5, entries); }, 12 + 80},
        {6, [&] { m.SearchUserNearByPoints(c6, entries); }, 12 + 76},
        {7, [&] { m.GiftRequest(gift, giftReply); }, 12 + 24},
        {8, [&] { m.GiftConfirm(gift); }, 12 + 24},
        {9, [&] { m.ChaptRequest(chapt, ids); }, 12 + 28},
        {10, [&] { m.ChaptURL(url, urlResult); }, 12 + 8},
        {11, [&] { m.SearchRankOnce(c11, rankResult); }, 12 + 76},
        {12, [&] { m.SearchMyPostion(c12, entries); }, 12 + 88},
        {13, [&] { m.FixReferee(c13, fix); }, 12 + 68},
        {14, [&] { m.SearchReferee(c14, search); }, 12 + 4},
    };
    for (const Case& c : cases) {
        c.send();
        Bytes req = peer.LastRequest();
        // An assertion rather than an expectation, because the checks below read at fixed offsets
        // and would run past a request that is too short.
        ASSERT_EQ(static_cast<size_t>(c.length), req.size()) << "command " << c.cmd;
        SProtoData h;
        RP_ReadHeader(req.data(), h);
        EXPECT_EQ(0, h.lead0);
        EXPECT_EQ(1, h.lead1);
        EXPECT_EQ(1, h.type);
        EXPECT_EQ(c.cmd, h.cmd);
        EXPECT_EQ(c.length - 12, h.bodyLen);
        // Command 1 carries only game id and device id, 52 bytes, so there is no flag at offset 52
        // to read.
        if (c.cmd != 1 && c.cmd < 7) {
            const unsigned char* b = req.data() + 12;
            EXPECT_EQ(9, RP_GetI32(b)) << c.cmd;
            EXPECT_STREQ("device-1", reinterpret_cast<const char*>(b + 4)) << c.cmd;
            EXPECT_EQ(77, RP_GetI32(b + 52)) << c.cmd;
        }
        if (c.cmd == 3) {
            // Skips the header, the head and the first record to reach the second one, where the
            // key starts at 4 and the order character stands at 20.
            const unsigned char* r = req.data() + 12 + 56 + 24;
            EXPECT_EQ(7, RP_GetI32(r));
            EXPECT_STREQ("9_4_0_rank", reinterpret_cast<const char*>(r + 4));
            EXPECT_EQ('0', r[20]);
        }
        if (c.cmd == 5) {
            EXPECT_EQ(1, RP_GetI32(req.data() + 12 + 56));
            EXPECT_EQ(7, RP_GetI32(req.data() + 12 + 60));
            EXPECT_STREQ("9_3_0_rank", reinterpret_cast<const char*>(req.data() + 12 + 64));
        }
        if (c.cmd == 11) {
            EXPECT_EQ(1234, RP_GetI32(req.data() + 12 + 56));
        }
        if (c.cmd == 2) {
            EXPECT_STREQ("Ann", reinterpret_cast<const char*>(req.data() + 12 + 56));
        }
    }
    // One exchange per command: nothing was retried or sent twice.
    EXPECT_EQ(14, peer.Exchanges());
}

// B in the case names is the body length stated in the header. The body must be exactly B bytes or
// longer, B must be a multiple of 44, and type and command must match the request. Otherwise the
// call returns 5, the code of a failed exchange.
TEST(Protocol, ListRepliesAreCheckedWhole)
{
    struct Case {
        const char* name;
        int requestCmd;
        Bytes reply;
        int want;
        size_t entries;
    };
    // A one-byte body is a signed code, not a list: 0xFB is 251 - 256 = -5.
    Bytes fb = {0xFB};
    std::vector<Case> cases = {
        {"top list, B = 0", 5, Reply(5, {}), 0, 0},
        {"top list, B = 88", 5, Reply(5, Entries(2)), 0, 2},
        {"top list, B = 45", 5, Msg(4097, 5, 45, Bytes(45, 0)), 5, 0},
        {"top list, code 0xFB", 5, Reply(5, fb), -5, 0},
        {"window answered as command 5", 6, Reply(5, Entries(1)), 5, 0},
        {"window, wrong type", 6, Msg(4098, 6, 44, Entries(1)), 5, 0},
        {"window, B larger than received", 6, Msg(4097, 6, 88, Entries(1)), 5, 0},
        {"window, B negative", 6, Msg(4097, 6, -44, Entries(1)), 5, 0},
        {"window, longer than 12 + B", 6, Msg(4097, 6, 44, Entries(2)), 0, 1},
        {"window, header cut short", 6, Bytes{0, 1, 0x01, 0x10, 6, 0}, 5, 0},
        {"my position, B = 44", 12, Reply(12, Entries(1)), 0, 1},
    };
    for (const Case& c : cases) {
        CScriptedPeer peer([&](const Bytes&) { return c.reply; });
        std::vector<SRankEntry> got(1);  // results are appended, never cleared
        int r = AskList(peer.Mgr(), c.requestCmd, got);
        EXPECT_EQ(c.want, r) << c.name;
        // The placeholder entry counts as one, so a failed call must leave a size of exactly 1.
        EXPECT_EQ(1 + c.entries, got.size()) << c.name;
        // got[0] is the placeholder, so the reply's entries start at got[1]. Entries marks its
        // second one as the player's, which lands in got[2].
        if (c.entries == 2) {
            EXPECT_EQ(1, got[1].rank);
            EXPECT_EQ(1000, got[1].value);
            EXPECT_STREQ("player0", got[1].userName);
            EXPECT_EQ('1', got[2].own);
        }
    }
}

// A list that could not have answered its request is a failed exchange, and nothing of it is kept.
TEST(Protocol, ListRepliesBeyondTheirRequestAreRefused)
{
    struct Case {
        const char* name;
        int requestCmd;  // 5: top 1..7, 6: seven around the player
        Bytes body;
        int want;
    };
    // Both kinds of list may hold at most seven entries here, with positive ranks that never fall.
    // In a top list a rank may also not exceed its place, while ties may lag behind it: 4, 4, 4 at
    // places 4 to 6 is accepted, 2147483647 at place 3 is not. A window may start at any positive
    // rank, but only one entry may be the player's.
    std::vector<Case> cases = {
        {"top list of 10000 for 7", 5, RankedEntries(RankRun(1, 10000), {}), 5},
        {"top list of 8 for 7", 5, RankedEntries(RankRun(1, 8), {}), 5},
        {"top list with ties", 5, RankedEntries({1, 2, 2, 4, 4, 4, 7}, {3}), 0},
        {"top list, rank 0", 5, RankedEntries({0, 1, 2}, {}), 5},
        {"top list, rank -1", 5, RankedEntries({-1, 1, 2}, {}), 5},
        {"top list, rank past its place", 5, RankedEntries({1, 2, 2147483647}, {}), 5},
        {"top list, out of order", 5, RankedEntries({1, 3, 2}, {}), 5},
        {"window, seven from 9995", 6, RankedEntries(RankRun(9995, 7), {3}), 0},
        {"window of 10000 for 7", 6, RankedEntries(RankRun(1, 10000), {3}), 5},
        {"window, two entries of the player", 6, RankedEntries(RankRun(9995, 7), {3, 5}), 5},
        {"window, rank -6", 6, RankedEntries({-6, 9995, 9996}, {0}), 5},
        {"window, out of order", 6, RankedEntries({9995, 9997, 9996}, {1}), 5},
    };
    for (const Case& c : cases) {
        // Type, command and length are all correct, so a refusal can come only from the entries
        // themselves.
        CScriptedPeer peer([&](const Bytes&) { return Reply(c.requestCmd, c.body); });
        std::vector<SRankEntry> got;
        int r = AskList(peer.Mgr(), c.requestCmd, got);
        EXPECT_EQ(c.want, r) << c.name;
        // An accepted list arrives complete, 308 / 44 = 7 entries for a full one; a refused list
        // leaves nothing, not even its valid first entries.
        EXPECT_EQ(c.want == 0 ? c.body.size() / 44 : 0u, got.size()) << c.name;
    }
}

TEST(Protocol, PlacingWithANegativeCountIsRefused)
{
    struct Case {
        SRankResult sent;
        int want;
    };
    // The fields are better, worse, equal. Each refused case makes one of them negative, so every
    // count is shown to be checked by itself.
    for (const Case& c : std::vector<Case>{{{3, 4, 0}, 0}, {{-1, 4, 0}, 5}, {{3, -4, 0}, 5}, {{3, 4, -1}, 5}}) {
        Bytes body(12);
        RP_EncodeRankResult(c.sent, body.data());
        CScriptedPeer peer([&](const Bytes&) { return Reply(11, body); });
        SRankParam p;
        Head(p);
        p.score = 100;
        SRankResult got{7, 7, 7};
        EXPECT_EQ(c.want, peer.Mgr().SearchRankOnce(p, got)) << c.sent.better << " " << c.sent.worse;
        if (c.want != 0) {
            EXPECT_EQ(7, got.better);  // a refused answer leaves the result alone
        }
    }
}

TEST(Protocol, RepliesOfTheOtherGameCommands)
{
    CScriptedPeer* current = nullptr;
    Bytes next;
    // One peer serves the whole test and returns the value of next at the time of the request, so
    // next must be set before each call. It is declared earlier than the peer because the script
    // refers to it.
    CScriptedPeer peer([&](const Bytes&) { return next; });
    current = &peer;
    CCmdManager& m = current->Mgr();

    SUserCreateParam c1{};
    c1.gameId = 9;
    strcpy(c1.devId, "d");
    // Little-endian: 39 30 00 00 is 0x3039 = 12345. CreateUser returns the flag itself and reports
    // every failure as 0, not as 5.
    next = Reply(1, {0x39, 0x30, 0, 0});
    EXPECT_EQ(12345, m.CreateUser(c1));
    next = Reply(1, {3});  // a code byte is no flag
    EXPECT_EQ(0, m.CreateUser(c1));
    // A valid flag under another command's number is refused.
    next = Reply(2, {0x39, 0x30, 0, 0});
    EXPECT_EQ(0, m.CreateUser(c1));
    next = Bytes();  // empty reply: failed exchange
    EXPECT_EQ(0, m.CreateUser(c1));

    SUserInfo c2;
    Head(c2);
    next = Reply(2, {0});
    EXPECT_EQ(0, m.ModifyUserName(c2));
    next = Reply(2, {0xFC});
    EXPECT_EQ(-4, m.ModifyUserName(c2));
    // A code reply is exactly one byte. Two bytes are a failed exchange, even though the first
    // would mean success.
    next = Reply(2, {0, 0});
    EXPECT_EQ(5, m.ModifyUserName(c2));
    next = Bytes();
    EXPECT_EQ(5, m.ModifyUserName(c2));

    SPointSetParam c3{9, "d", 77, {SPointPerTab{1, "k", '1'}, SPointPerTab{2, "k2", '1'}}};
    std::vector<eErrCode> codes;
    // Command 3 is answered with one code byte per record. The call returns 0 once the count fits,
    // and refusals of single records show up only in codes.
    next = Reply(3, {0, 3});
    EXPECT_EQ(0, m.SetMissionPoints(c3, codes));
    EXPECT_EQ((std::vector<eErrCode>{static_cast<eErrCode>(0), static_cast<eErrCode>(3)}), codes);
    // One byte for two records does not fit, so the call fails and codes keeps the two values from
    // before.
    next = Reply(3, {0});
    EXPECT_EQ(5, m.SetMissionPoints(c3, codes));
    EXPECT_EQ(2u, codes.size());
    c3.points.resize(1);
    next = Reply(3, {0xFF});  // one record: the single byte is its code
    EXPECT_EQ(0, m.SetMissionPoints(c3, codes));
    EXPECT_EQ(-1, codes.back());

    SRankParam c11;
    Head(c11);
    SRankResult rr{-1, -1, -1};
    // A single byte is a code; the three counts need 12 bytes, and the 8 sent at the end of this
    // test are neither.
    next = Reply(11, {0xFB});
    EXPECT_EQ(-5, m.SearchRankOnce(c11, rr));
    Bytes counts(12);
    RP_PutI32(counts.data(), 3);
    RP_PutI32(counts.data() + 4, 40);
    RP_PutI32(counts.data() + 8, 2);
    counts.push_back(9);  // trailing byte beyond B is ignored
    next = Msg(4097, 11, 12, counts);
    EXPECT_EQ(0, m.SearchRankOnce(c11, rr));
    EXPECT_EQ(3, rr.better);
    EXPECT_EQ(40, rr.worse);
    EXPECT_EQ(2, rr.equal);
    next = Reply(11, Bytes(8));
    EXPECT_EQ(5, m.SearchRankOnce(c11, rr));
}

TEST(Protocol, RepliesOfTheUnusedCommands)
{
    Bytes next;
    CScriptedPeer peer([&](const Bytes&) { return next; });
    CCmdManager& m = peer.Mgr();
    // Builds a body of consecutive 32-bit integers, four bytes each.
    auto words = [](std::initializer_list<int32_t> w) {
        Bytes b;
        for (int32_t v : w) {
            unsigned char x[4];
            RP_PutI32(x, v);
            b.insert(b.end(), x, x + 4);
        }
        return b;
    };

    SPointSearchRankParam c4{9, "d", 77, {SRankKey{"a"}, SRankKey{"b"}}};
    std::vector<SPointSearchRankResult> ranks;
    // Each requested key is answered with 16 bytes: 32 fit the two keys, 16 do not, and a single
    // byte is a code.
    next = Reply(4, Bytes(32, 1));
    EXPECT_EQ(0, m.SearchUserRank(c4, ranks));
    EXPECT_EQ(2u, ranks.size());
    next = Reply(4, Bytes(16, 1));
    EXPECT_EQ(5, m.SearchUserRank(c4, ranks));
    next = Reply(4, {2});
    EXPECT_EQ(2, m.SearchUserRank(c4, ranks));

    SGiftParam g{};
    SGiftReply gr{};
    // Ten bytes are enough to fill raw up to index 7, four are not.
    next = Reply(7, Bytes(10, 4));
    EXPECT_EQ(0, m.GiftRequest(g, gr));
    EXPECT_EQ(4, gr.raw[7]);
    next = Reply(7, Bytes(4, 4));
    EXPECT_EQ(5, m.GiftRequest(g, gr));
    next = Reply(8, {6});
    EXPECT_EQ(6, m.GiftConfirm(g));
    next = Reply(8, {6, 6});
    EXPECT_EQ(5, m.GiftConfirm(g));

    SChaptReqParam cr{};
    std::vector<SChaptID> ids;
    // The first integer is the number of ids that follow, so {2, 10, 20} yields the ids 10 and 20.
    next = Reply(9, words({2, 10, 20}));
    EXPECT_EQ(0, m.ChaptRequest(cr, ids));
    ASSERT_EQ(2u, ids.size());
    EXPECT_EQ(20, ids[1].id);
    next = Reply(9, words({3, 10, 20}));  // claims more ids than it carries
    EXPECT_EQ(5, m.ChaptRequest(cr, ids));
    // Unlike for command 4, a single byte is not taken as a code here but as a failed exchange.
    next = Reply(9, {1});
    EXPECT_EQ(5, m.ChaptRequest(cr, ids));
    EXPECT_EQ(2u, ids.size());

    SChaptURLParam up{};
    SChaptURLResult ur;
    // 20 bytes come first, then three texts, each ended by its own NUL. An empty text still takes
    // its one byte.
    Bytes urlBody(20, 0);
    for (const char* t : {"one", "", "three"})
        urlBody.insert(urlBody.end(), t, t + strlen(t) + 1);
    next = Reply(10, urlBody);
    EXPECT_EQ(0, m.ChaptURL(up, ur));
    EXPECT_EQ("one", ur.text[0]);
    EXPECT_EQ("", ur.text[1]);
    EXPECT_EQ("three", ur.text[2]);
    // Removes the NUL after "three". The last text is then unterminated, and the whole reply is
    // refused.
    urlBody.pop_back();
    next = Reply(10, urlBody);
    EXPECT_EQ(5, m.ChaptURL(up, ur));

    SFixReferee fr{};
    SFixRefereeResult fres;
    next = Reply(13, words({1, 2}));
    EXPECT_EQ(0, m.FixReferee(fr, fres));
    EXPECT_EQ((std::vector<int32_t>{1, 2}), fres.values);
    // Six bytes are not a whole number of 32-bit values.
    next = Reply(13, Bytes(6));
    EXPECT_EQ(5, m.FixReferee(fr, fres));
    SSearchReferee sr{1};
    SSearchRefereeResult sres;
    // The code is signed: 0x81 is 129 - 256 = -127.
    next = Reply(14, {0x81});
    EXPECT_EQ(-127, m.SearchReferee(sr, sres));
    next = Reply(14, Bytes());
    EXPECT_EQ(5, m.SearchReferee(sr, sres));
}

// Code 7 marks parameters the client refuses by itself, as distinct from 5 for a failed exchange.
// A count of 7 is accepted in the other tests, so 8 is the first one too large.
TEST(Protocol, InvalidParametersAreRefusedWithoutAnExchange)
{
    CScriptedPeer peer([](const Bytes&) { return Reply(6, {}); });
    for (int count : {8, 0, -7}) {
        SPointSearchNearByParam p;
        Head(p);
        p.count = count;
        std::vector<SRankEntry> got;
        EXPECT_EQ(7, peer.Mgr().SearchUserNearByPoints(p, got)) << count;
    }
    SPointSetParam none{9, "d", 77, {}};
    std::vector<eErrCode> codes;
    EXPECT_EQ(7, peer.Mgr().SetMissionPoints(none, codes));
    // Shows that the refusals came before any connection was made.
    EXPECT_EQ(0, peer.Exchanges());
}

TEST(Protocol, FailedExchangeIsCodeFive)
{
    CCmdManager m;
    // init succeeds with nobody listening on the port, so an unreachable server is noticed only by
    // the first command.
    ASSERT_TRUE(m.init("127.0.0.1", UnusedPort()));
    SRankParam p;
    Head(p);
    SRankResult r{};
    EXPECT_EQ(5, m.SearchRankOnce(p, r));
    SUserCreateParam c{};
    EXPECT_EQ(0, m.CreateUser(c));
}

// Works on state shared by the whole process, so it relies on no earlier test having created the
// instance; the other tests use CCmdManager objects of their own.
TEST(Protocol, OneInstancePerProcess)
{
    EXPECT_EQ(nullptr, CCmdManager::GetInstance("", 6600));
    // The refused call must leave no half-made instance behind, or the next one would return it
    // instead of creating its own.
    EXPECT_EQ(nullptr, CCmdManager::s_pInstance);
    ICmdManager* first = ICmdManager::GetInterfaceInstance("127.0.0.1", 6600);
    ASSERT_NE(nullptr, first);
    // Once an instance exists, the host and port of later calls are ignored.
    EXPECT_EQ(first, CCmdManager::GetInstance("10.0.0.1", 1));
    EXPECT_STREQ("127.0.0.1", CCmdManager::s_pInstance->GetHost());
    EXPECT_EQ(6600, CCmdManager::s_pInstance->GetPort());
}

namespace {

// Bytes written out by hand, so that the layout is checked against something other than
// the codec that the client and the server share.
Bytes Hex(const char* text)
{
    // Digits must come in whole pairs, with spaces only between pairs. The loop advances two
    // characters at a time and would step over the end of the text after an odd digit.
    Bytes b;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        b.push_back(static_cast<unsigned char>(strtoul(std::string(p, 2).c_str(), nullptr, 16)));
        p += 2;
    }
    return b;
}

// Pads with zeros up to size. The text must not be longer than size, because the copy is not
// limited to it.
Bytes Field(const char* text, size_t size)
{
    Bytes b(size, 0);
    memcpy(b.data(), text, strlen(text));
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A caller's record whose text fields hold junk after their NUL: only zeros may travel.
template <typename T>
void DirtyHead(T& p)
{
    memset(&p, 0xAA, sizeof(p));
    p.gameId = 9;
    strcpy(p.devId, "dev-7");
    // Four different bytes, so a wrong byte order would show: on the wire they are 04 03 02 01.
    p.gameFlag = 0x01020304;
}

}  // namespace

TEST(Protocol, GameCommandsByteByByte)
{
    // The 56 bytes that commands 2, 3, 5, 6 and 11 share.
    const Bytes head = Cat({Hex("09000000"), Field("dev-7", 48), Hex("04030201")});
    const Bytes key3 = Field("9_3_0_rank", 16);
    Bytes next;
    CScriptedPeer peer([&](const Bytes&) { return next; });
    CCmdManager& m = peer.Mgr();

    // 1: game id and device id; the reply's lead bytes are not looked at.
    SUserCreateParam c1;
    memset(&c1, 0xAA, sizeof(c1));
    c1.gameId = 9;
    strcpy(c1.devId, "dev-7");
    // Reads as lead bytes ff ff, type 0x1001, command 1, body length 4, then the flag with its
    // lowest byte first.
    next = Hex("ffff0110 01000000 04000000 78563412");
    EXPECT_EQ(0x12345678, m.CreateUser(c1));
    // The length 0x34 is 52 = 4 + 48. The 0xAA bytes after the device id's NUL must have become
    // zeros.
    EXPECT_EQ(Cat({Hex("00010100 01000000 34000000 09000000"), Field("dev-7", 48)}), peer.LastRequest());

    // 2: the head, then the name in 32 bytes.
    SUserInfo c2;
    DirtyHead(c2);
    strcpy(c2.userName, "Ann");
    next = Hex("ffff0110 02000000 01000000 fe");
    EXPECT_EQ(-2, m.ModifyUserName(c2));
    EXPECT_EQ(Cat({Hex("00010100 02000000 58000000"), head, Field("Ann", 32)}), peer.LastRequest());

    // 3: the head, then per record value, key, order character and three zeros.
    SPointSetParam c3;
    c3.gameId = 9;
    memset(c3.devId, 0xAA, sizeof(c3.devId));
    strcpy(c3.devId, "dev-7");
    c3.gameFlag = 0x01020304;
    SPointPerTab t1, t2;
    memset(&t1, 0xAA, sizeof(t1));
    memset(&t2, 0xAA, sizeof(t2));
    t1.value = 1234;
    strcpy(t1.rankKey, "9_3_0_rank");
    t1.order = '1';
    t2.value = -2;
    strcpy(t2.rankKey, "9_4_0_rank");
    t2.order = '0';
    c3.points = {t1, t2};
    std::vector<eErrCode> codes;
    next = Hex("ffff0110 03000000 02000000 000a");
    EXPECT_EQ(0, m.SetMissionPoints(c3, codes));
    EXPECT_EQ((std::vector<eErrCode>{static_cast<eErrCode>(0), static_cast<eErrCode>(10)}), codes);
    // The length 0x68 is 104 = 56 + 2 * 24. 1234 is 0x4d2, sent as d2 04 00 00, and -2 is fe ff ff
    // ff. The three bytes after each order character are zero although the records were filled
    // with 0xAA.
    EXPECT_EQ(Cat({Hex("00010100 03000000 68000000"), head, Hex("d2040000"), key3, Hex("31000000"),
                   Hex("feffffff"), Field("9_4_0_rank", 16), Hex("30000000")}),
              peer.LastRequest());

    // Entries: rank, value, name in 32 bytes, own mark, three bytes that are not read.
    const Bytes entryBo = Cat({Hex("03000000 e8030000"), Field("Bo", 32), Hex("31aabbcc")});
    const Bytes entryCy = Cat({Hex("04000000 e7030000"), Field("Cy", 32), Hex("30000000")});

    // 5: the head, first and last rank, the key.
    SPointSearchNtoMParam c5;
    DirtyHead(c5);
    c5.first = 3;
    c5.last = 9;
    strcpy(c5.rankKey, "9_3_0_rank");
    std::vector<SRankEntry> entries;
    // 0x2c is 44, one entry. Its rank 3 fits the request, which asks for places 3 to 9.
    next = Cat({Hex("ffff0110 05000000 2c000000"), entryBo});
    EXPECT_EQ(0, m.SearchMultiPoints(c5, entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(3, entries[0].rank);
    EXPECT_EQ(1000, entries[0].value);
    EXPECT_STREQ("Bo", entries[0].userName);
    EXPECT_EQ('1', entries[0].own);
    EXPECT_EQ(Cat({Hex("00010100 05000000 50000000"), head, Hex("03000000 09000000"), key3}), peer.LastRequest());

    // 6: the head, the entry count, the key.
    SPointSearchNearByParam c6;
    DirtyHead(c6);
    c6.count = 7;
    strcpy(c6.rankKey, "9_3_0_rank");
    // Lists are appended to, so the entry from command 5 has to go before the size is checked.
    entries.clear();
    next = Cat({Hex("ffff0110 06000000 58000000"), entryBo, entryCy});
    EXPECT_EQ(0, m.SearchUserNearByPoints(c6, entries));
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(4, entries[1].rank);
    EXPECT_EQ(999, entries[1].value);
    EXPECT_STREQ("Cy", entries[1].userName);
    EXPECT_EQ('0', entries[1].own);
    EXPECT_EQ(Cat({Hex("00010100 06000000 4c000000"), head, Hex("07000000"), key3}), peer.LastRequest());

    // 11: the head, the score, the key; the reply's three counts in order.
    SRankParam c11;
    DirtyHead(c11);
    c11.score = 12345;
    strcpy(c11.rankKey, "9_3_0_rank");
    SRankResult rr{-1, -1, -1};
    // Order and byte order are both visible: 00 01 00 00 is 256, the worse count, between better
    // and equal.
    next = Hex("ffff0110 0b000000 0c000000 01000000 00010000 02000000");
    EXPECT_EQ(0, m.SearchRankOnce(c11, rr));
    EXPECT_EQ(1, rr.better);
    EXPECT_EQ(256, rr.worse);
    EXPECT_EQ(2, rr.equal);
    EXPECT_EQ(Cat({Hex("00010100 0b000000 4c000000"), head, Hex("39300000"), key3}), peer.LastRequest());

    // The server writes its replies with the same layouts.
    SRankEntry e;
    // Junk in the unused part of the name and after the own mark must come out as zeros, as
    // entryCy expects.
    memset(&e, 0xAA, sizeof(e));
    e.rank = 4;
    e.value = 999;
    strcpy(e.userName, "Cy");
    e.own = '0';
    Bytes written(44);
    RP_EncodeRankEntry(e, written.data());
    EXPECT_EQ(entryCy, written);
    Bytes counts(12);
    RP_EncodeRankResult(SRankResult{1, 256, 2}, counts.data());
    EXPECT_EQ(Hex("01000000 00010000 02000000"), counts);
    // A code reply is 13 bytes: the header with body length 1, then the code as one signed byte,
    // -2 being fe.
    EXPECT_EQ(Hex("00010110 02000000 01000000 fe"), RP_BuildCodeReply(2, -2));
}
