// The ranking service against a ranking server that means harm: lists far longer than asked for,
// impossible ranks, several "this is you" entries and names of ill-formed UTF-8. What reaches the
// result lists the leaderboard draws from is checked, or nothing does.
#include <string.h>
#include <sys/resource.h>

#include <atomic>

#include "NetOper/CGameBaseInfo.h"
#include "NetOper/CNetOper.h"
#include "NetTestPeer.h"
#include "RankTestSupport.h"
#include "VEZClient.h"

namespace {

// Runs the real ranking service against a fake server whose lists each test dictates. The test
// points the service at the fake's port, waits for the user creation to finish, queues list
// requests and waits again. It then compares what the service kept in CNetOper's result lists,
// holding their lock, and empties them. The fake calls back for its entries on each list request,
// so the data a test captures by reference must outlive the server.
typedef std::vector<unsigned char> Bytes;

struct SEntrySpec {
    int32_t rank;
    const char* name;
    bool own;
};

// Answers the user creation with a flag and every list request with the entries of `list`.
class CHostileRankServer {
public:
    explicit CHostileRankServer(std::function<std::vector<SEntrySpec>()> list)
        : m_list(std::move(list)), m_peer([this](int fd) { Serve(fd); }) {}
    unsigned short Port() const { return m_peer.Port(); }

private:
    // Answers one request. A frame under 12 bytes gets no reply, and the message must be decoded
    // in place before its header can be read.
    void Serve(int fd) {
        Bytes req;
        if (!ReadFrame(fd, req, 2000) || req.size() < 12) return;
        SPEncrypt2_0_Decode(req.data(), static_cast<int>(req.size()));
        SProtoData h;
        RP_ReadHeader(req.data(), h);
        Bytes body;
        if (h.cmd == RANK_CMD_CREATE_USER) {
            body.resize(4);
            RP_PutI32(body.data(), 4242);
        } else {
            std::vector<SEntrySpec> entries = m_list();
            body.resize(entries.size() * RP_ENTRY_LEN);
            for (size_t i = 0; i < entries.size(); ++i) {
                SRankEntry e;
                memset(&e, 0, sizeof e);
                e.rank = entries[i].rank;
                // Values fall in sending order whatever the ranks say: 5000, 4999 and so on, below
                // zero after entry 5000.
                e.value = 5000 - static_cast<int32_t>(i);
                // The zeroed struct and the limit of RP_NAME_LEN - 1 keep a long name terminated.
                strncpy(e.userName, entries[i].name, RP_NAME_LEN - 1);
                e.own = entries[i].own ? '1' : '0';
                RP_EncodeRankEntry(e, body.data() + i * RP_ENTRY_LEN);
            }
        }
        Bytes msg = RP_BuildMessage(RP_TYPE_RANK_REPLY, h.cmd, body.data(), static_cast<int>(body.size()));
        Bytes frame = MakeFrame(msg);
        WriteAll(fd, frame.data(), frame.size());
    }
    // Declared before m_peer so that it is built first and destroyed last: the peer's handler
    // calls it.
    std::function<std::vector<SEntrySpec>()> m_list;
    CTestPeer m_peer;
};

// Builds n consecutive ranks starting at from; ownAt is an index, not a rank, so RankRun(9995, 7,
// 3) marks rank 9998 as the player's. The default -1 marks none.
std::vector<SEntrySpec> RankRun(int32_t from, int n, int ownAt = -1) {
    std::vector<SEntrySpec> v;
    for (int i = 0; i < n; ++i) v.push_back({from + i, "player", i == ownAt});
    return v;
}

// This is the peak resident size, in kilobytes on Linux. It does not drop when memory is freed, so
// a difference shows how far the peak rose.
long MaxRssKb() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

class HostileRankTest : public RankWorld {};

TEST_F(HostileRankTest, ListsThatCannotAnswerTheRequestNeverReachTheLeaderboard) {
    struct Case {
        const char* name;
        std::vector<SEntrySpec> entries;
        // The two lists are judged separately: ranks 1 and 2147483647 give two entries around the
        // player but no top list.
        size_t around, top;  // entries kept per answer of each list
    };
    const std::vector<Case> cases = {
        {"seven from rank 1", RankRun(1, 7, 3), 7, 7},
        {"seven around rank 9995: no top list", RankRun(9995, 7, 3), 7, 0},
        {"10000 entries for seven", RankRun(1, 10000, 5), 0, 0},
        {"ranks -1 and 0", {{-1, "a", false}, {0, "b", false}, {1, "c", true}}, 0, 0},
        {"rank 2147483647 in the top list", {{1, "a", false}, {2147483647, "b", true}}, 2, 0},
        {"out of order", {{3, "a", false}, {2, "b", true}, {4, "c", false}}, 0, 0},
        {"two entries of the player", {{1, "a", true}, {2, "b", true}}, 0, 0},
    };
    CNetOper* op = CNetOper::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case; it holds c by reference and ends with the iteration, so the
        // service is restarted on the new port.
        CHostileRankServer server([&] { return c.entries; });
        RestartService(server.Port());
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(CGameBaseInfo::GetGameFlag(), 4242);
        long rssBefore = MaxRssKb();
        // Repeating makes retained replies add up: seven kept entries per answer must give 140 in
        // a list, while rejected answers must leave it empty.
        for (int round = 0; round < 20; ++round) {
            EXPECT_EQ(CGameBaseInfo::SendCmdForGetMyRank(1, 0, 7, "rank"), 0);
            EXPECT_EQ(CGameBaseInfo::SendCmdForGetTotalRank(1, 0, 7, "rank"), 0);
        }
        ASSERT_TRUE(WaitIdle());
        // The address sanitizer's quarantine keeps freed replies on purpose: no figure to check there.
        bool sanitized = false;
#if defined(__SANITIZE_ADDRESS__)
        sanitized = true;
#endif
        if (!sanitized) {
            EXPECT_LT(MaxRssKb() - rssBefore, 20 * 1024) << "memory stays flat";
        }
        // Clearing under the same lock lets the next case count from zero.
        std::lock_guard<std::mutex> lock(op->m_resultsLock);
        EXPECT_EQ(op->m_myRankList.size(), 20 * c.around);
        EXPECT_EQ(op->m_totalRankList.size(), 20 * c.top);
        op->m_myRankList.clear();
        op->m_totalRankList.clear();
    }
    StopService();
}

TEST_F(HostileRankTest, NamesReachTheListAsWellFormedVisibleText) {
    const std::string fffd = "\xef\xbf\xbd";
    struct Case {
        const char* sent;
        std::string shown;
    };
    // Each byte of an ill-formed sequence becomes its own U+FFFD, two for the overlong form and
    // three for the surrogate. Some literals are split because a following b or e would be read as
    // part of the hex escape.
    const Case cases[] = {
        {"a\xc0\xaf" "b", "a" + fffd + fffd + "b"},           // overlong "/"
        {"\xed\xa0\x80x", fffd + fffd + fffd + "x"},          // surrogate
        {"Bo\x1b[31m\nSue", "Bo[31mSue"},                     // control characters dropped
        {"\xe2\x80\xae" "evil", "evil"},                      // direction override dropped
        {"\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87"},  // CJK kept
    };
    std::vector<SEntrySpec> entries;
    // Ranks 1 to 5 with a single own entry make an acceptable top list, so only the names are
    // under test.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        entries.push_back({static_cast<int32_t>(i + 1), cases[i].sent, i == 0});
    CHostileRankServer server([&] { return entries; });
    RestartService(server.Port());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CGameBaseInfo::SendCmdForGetTotalRank(1, 0, 7, "rank"), 0);
    ASSERT_TRUE(WaitIdle());
    CNetOper* op = CNetOper::GetInstance();
    std::lock_guard<std::mutex> lock(op->m_resultsLock);
    ASSERT_EQ(op->m_totalRankList.size(), entries.size());
    // Entries are matched to cases by position, which the size check above keeps in range.
    size_t i = 0;
    for (const _cmd_res_rank& r : op->m_totalRankList) EXPECT_EQ(cases[i++].shown, std::string(r.userName)) << i;
    op->m_totalRankList.clear();
    StopService();
}

}  // namespace
