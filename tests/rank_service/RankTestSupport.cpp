// Shared pieces of the ranking tests.
#include "RankTestSupport.h"

#include <sqlite3.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <mutex>

#include "AppDelegate.h"
#include "BaseHelperAndroid/BaseHelperAndroid.h"
#include "CmdManager.h"
#include "HeadlessSceneTest.h"
#include "NetOper/CGameBaseInfo.h"
#include "NetOper/CNetOper.h"
#include "PubFunc/PUB_Function.h"
#include "RankRequests.h"
#include "core/Director.h"
#include "platform/HostMethods.h"
#include "platform/Language.h"
#include "platform/Settings.h"
#include "TestFiles.h"

namespace {

// Guards s_devId, which SetDeviceId writes and the getDeviceId handler registered in SetUp reads.
// The handler copies the id into its answer while it still holds the lock.
std::mutex s_devLock;
std::string s_devId = "rank-test-device";

}  // namespace

bool CRankServer::Start(unsigned short port, const std::string& db, const std::string& log) {
    m_log = log;
    m_port = port;
    return m_server.start(ZOLT_SERVER_BIN,
                          {"--port", std::to_string(port), "--apps-port", "0", "--db", db, "--threads", "1"}, log);
}

int CRankServer::RequestCount(int cmd) const {
    if (!m_server.settle(m_port)) return -1;
    std::ifstream in(m_log);
    std::string line;
    // The space after the number keeps a shorter command from matching a longer one: "cmd=1 " is
    // not found in a line with "cmd=12 ". For 0 the prefix alone matches whatever number follows.
    std::string want = cmd ? "zolt-server: request cmd=" + std::to_string(cmd) + " " : "zolt-server: request cmd=";
    int n = 0;
    while (std::getline(in, line)) n += line.find(want) != std::string::npos;
    return n;
}

void RestartService(unsigned short port) {
    CNetOper* op = CNetOper::GetInstance();
    // The worker must be stopped before the protocol object is deleted, or it could go on using
    // freed memory. The pointer is nulled so that nothing picks up the old address.
    op->Stop();
    delete CCmdManager::s_pInstance;
    CCmdManager::s_pInstance = nullptr;
    {
        // op is the same object before and after the restart, so answers from an earlier run would
        // otherwise still be in its lists. The lock is released before Start is called.
        std::lock_guard<std::mutex> lock(op->m_resultsLock);
        op->m_myRankList.clear();
        op->m_totalRankList.clear();
        op->m_scoreRankList.clear();
    }
    CGameBaseInfo::Start("127.0.0.1", port, 9);
}

void StopService() {
    // The result is ignored on purpose of order: after a timeout Stop still runs, so the worker
    // does not outlive the call even with requests left over.
    WaitIdle();
    CNetOper::GetInstance()->Stop();
}

bool WaitIdle(int timeoutMs) {
    // The deadline is checked before each round, so a timeout of 0 returns false without running a
    // frame. Each round runs one frame, then looks at the pending count, then sleeps 5 ms to give
    // the worker time.
    int64_t end = zt::nowMs() + timeoutMs;
    while (zt::nowMs() < end) {
        ze::Director::getInstance()->mainLoop(1.0 / 60);
        if (CNetOper::GetInstance()->PendingCount() == 0) {
            // What the worker handed to the engine thread runs in this frame.
            ze::Director::getInstance()->mainLoop(1.0 / 60);
            return true;
        }
        PUB_Sleep(5);
    }
    return false;
}

void RunFrames(int n) { zt::runFrames(n); }

void SetDeviceId(const std::string& dev) {
    std::lock_guard<std::mutex> lock(s_devLock);
    s_devId = dev;
}

CServerView::CServerView(unsigned short port) : m_port(port) {}

int32_t CServerView::NewPlayer(const std::string& dev) {
    // A protocol object of its own, not CCmdManager::s_pInstance, so a direct query leaves the
    // service's object and state alone.
    CCmdManager m;
    m.init("127.0.0.1", m_port);
    return zt::createPlayer(m, dev);
}

int CServerView::Rename(const std::string& dev, int32_t flag, const std::string& name) {
    CCmdManager m;
    m.init("127.0.0.1", m_port);
    return zt::renamePlayer(m, dev, flag, name);
}

int CServerView::Post(const std::string& dev, int32_t flag, int mode, int value, char order) {
    CCmdManager m;
    m.init("127.0.0.1", m_port);
    return zt::postValue(m, dev, flag, mode, value, order);
}

std::vector<SRankEntry> CServerView::Top(int mode, int last) {
    // Any registered player may ask for the top list.
    static std::string dev = "rank-test-viewer";
    // Shared by every CServerView and kept between calls. The viewer is registered on the first
    // call and again only when the port differs from the last one used; 0 stands for no port yet.
    static int32_t flag = 0;
    static unsigned short flagPort = 0;
    if (flagPort != m_port) {
        flag = NewPlayer(dev);
        flagPort = m_port;
    }
    CCmdManager m;
    m.init("127.0.0.1", m_port);
    SPointSearchNtoMParam p;
    memset(&p, 0, sizeof p);
    p.gameId = 9;
    snprintf(p.devId, sizeof p.devId, "%s", dev.c_str());
    p.gameFlag = flag;
    p.first = 1;
    p.last = last;
    // For mode 4 the key is "9_4_0_rank". The 9 has to match the game id RestartService passes to
    // Start, or the list would come from another board than the service posts to.
    snprintf(p.rankKey, sizeof p.rankKey, "9_%d_0_rank", mode);
    std::vector<SRankEntry> out;
    m.SearchMultiPoints(p, out);
    return out;
}

// Searches only the first 100 places. Players may share a name such as "----", and then the one
// listed first is returned; -1 means the name was not found.
int CServerView::BestOf(const std::string& name, int mode) {
    for (const SRankEntry& e : Top(mode, 100))
        if (name == e.userName) return e.value;
    return -1;
}

std::vector<std::string> CacheRows(const std::string& path) {
    // Checked first so that an absent file is told apart from one that cannot be opened. The
    // read-only open below does not create the file either.
    if (access(path.c_str(), F_OK) != 0) return {"<no file>"};
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, so it has to be closed here
        // too.
        sqlite3_close(db);
        return {"<cannot open>"};
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select HurdleKey, Prop, BestValue from NetBestValue order by HurdleKey", -1, &st,
                           nullptr) != SQLITE_OK) {
        rows.push_back("<no table>");
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* k = sqlite3_column_text(st, 0);
            const unsigned char* p = sqlite3_column_text(st, 1);
            rows.push_back(std::string(k ? (const char*)k : "") + "|" + (p ? (const char*)p : "") + "|" +
                           std::to_string(sqlite3_column_int(st, 2)));
        }
    }
    // After a failed prepare st is still null, and finalizing null does nothing, so both branches
    // can share this cleanup.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

void RankWorld::SetUp() {
    m_dir = zt::makeTempDir("zolt-rank");
    if (m_dir.empty()) m_dir = "/tmp";
    ze::Director::reset();
    ze::Language::setOverride(0);
    zt::useResources(m_dir);
    ASSERT_TRUE(ze::Settings::getInstance()->open(m_dir));
    // The launch's wiring: the shell's calls reach the ranking service.
    AppDelegate::installHooks();
    // Drops handlers left in the shared registry before this test's own are added; clearing after
    // the registrations would remove them as well.
    ze::HostMethods::getInstance()->clear();
    ze::HostMethods::getInstance()->registerMethod(
        velmora::common::android::HOST_CLASS_USER_APP, "getDeviceId", "(Z)Ljava/lang/String;",
        [](const std::vector<ze::HostValue>&) {
            std::lock_guard<std::mutex> lock(s_devLock);
            return ze::HostValue::text(s_devId);
        });
    ze::HostMethods::getInstance()->registerMethod(velmora::common::android::HOST_CLASS_ACTIVITY, "showHintStatic",
                                                   "(Ljava/lang/String;)V",
                                                   [](const std::vector<ze::HostValue>&) { return ze::HostValue(); });
    // The id is built from the test's name, so each test of a fixture appears to the server as a
    // different device.
    SetDeviceId(std::string("dev-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

void RankWorld::TearDown() {
    // Comes first because it still runs frames, which may apply results the worker handed over.
    // The settings, the host methods and the folder have to last until that is done.
    StopService();
    ze::Director::reset();
    ze::Settings::getInstance()->close();
    ze::HostMethods::getInstance()->clear();
    zt::removeTree(m_dir);
}

std::string RankWorld::CachePath() const { return m_dir + "/NetBestValue.db"; }
