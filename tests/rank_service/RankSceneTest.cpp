// The leaderboard screen in the headless engine, with the ranking service talking to a real
// zolt-server, to small misbehaving servers and to no server: tabs, rows and medals, the name
// button and the rename dialog, the messages that replace a list that cannot come, names fitted
// to their boxes, leaving at any time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <sstream>
#include <thread>

#include "NetOper/CGameBaseInfo.h"
#include "NetOper/CNetOper.h"
#include "Rank/CursorTextField.h"
#include "Rank/RankScene.h"
#include "Rank/RankService.h"
#include "RankTestSupport.h"
#include "TestFiles.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "CmdManager.h"
#include "SWL_Public.h"
#include "VEZClient.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/Label.h"
#include "core/Scene.h"
#include "core/Sprite.h"
#include "platform/Language.h"
#include "platform/Log.h"
#include "driver/Driver.h"
#include "platform/Settings.h"
#include "ui/Widgets.h"

namespace {

// A ranking server that answers every request with one code, or (code < 0) reads the requests and
// never answers. Loopback, on a port of the system's choice; counts the requests per command.
class CCodeServer {
public:
    explicit CCodeServer(int code) : m_code(code) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a;
        memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd >= 0 && bind(m_fd, (sockaddr*)&a, sizeof a) == 0 && listen(m_fd, 8) == 0 &&
            getsockname(m_fd, (sockaddr*)&a, &len) == 0)
            m_port = ntohs(a.sin_port);
        m_thread = std::thread([this]() { Run(); });
    }
    ~CCodeServer() {
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0) close(m_fd);
    }
    unsigned short Port() const { return m_port; }
    int Requests(int cmd) {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_requests[cmd];
    }

private:
    bool ReadAll(int fd, unsigned char* p, size_t n) {
        while (n > 0 && !m_stop) {
            pollfd pf{fd, POLLIN, 0};
            if (poll(&pf, 1, 20) <= 0) continue;
            ssize_t got = read(fd, p, n);
            if (got <= 0) return false;
            p += got;
            n -= (size_t)got;
        }
        return n == 0;
    }
    void Serve(int fd) {
        unsigned char len[4];
        while (ReadAll(fd, len, 4)) {
            uint32_t n = len[0] | len[1] << 8 | len[2] << 16 | (uint32_t)len[3] << 24;
            if (n < RP_HEADER_LEN || n > 65536) return;
            std::vector<unsigned char> msg(n);
            if (!ReadAll(fd, msg.data(), n)) return;
            SPEncrypt2_0_Decode(msg.data(), (int)n);
            SProtoData h;
            RP_ReadHeader(msg.data(), h);
            {
                std::lock_guard<std::mutex> lock(m_lock);
                ++m_requests[h.cmd];
            }
            if (m_code < 0) continue;
            std::vector<unsigned char> reply = RP_BuildCodeReply(h.cmd, m_code);
            std::vector<unsigned char> frame(4 + reply.size());
            RP_PutI32(frame.data(), (int32_t)reply.size());
            memcpy(frame.data() + 4, reply.data(), reply.size());
            SPEncrypt2_0_Encrypt(frame.data() + 4, (int)reply.size());
            if (write(fd, frame.data(), frame.size()) != (ssize_t)frame.size()) return;
        }
    }
    void Run() {
        while (!m_stop) {
            pollfd pf{m_fd, POLLIN, 0};
            if (poll(&pf, 1, 20) <= 0) continue;
            int c = accept(m_fd, nullptr, nullptr);
            if (c < 0) continue;
            Serve(c);
            close(c);
        }
    }
    int m_code;
    int m_fd = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::map<int, int> m_requests;
    std::thread m_thread;
};

class RankSceneTest : public RankWorld {
protected:
    void SetUp() override {
        RankWorld::SetUp();
        initAppLangDict();
        initAppPubLangDict();
        CurGameSet = GAME_SET_MODE_44;
        m_base = ze::Scene::create();
        ze::Director::getInstance()->runWithScene(m_base);
        RunFrames(1);
    }
    void Online(int others) {
        ASSERT_TRUE(m_server.Start(m_port, m_dir + "/server.db", m_dir + "/server.log"));
        RestartService(m_port);
        ASSERT_TRUE(WaitIdle());
        CServerView view(m_port);
        for (int i = 0; i < others; ++i) {
            std::string dev = "p" + std::to_string(i);
            ASSERT_EQ(view.Post(dev, view.NewPlayer(dev), CurGameSet.rankId, 1000 - 100 * i), 0);
        }
    }
    // Pushes the leaderboard and lets the push finish.
    void Open() {
        m_scene = RankScene::createScene();
        ze::Director::getInstance()->pushScene(m_scene);
        RunFrames(2);
        m_rank = dynamic_cast<RankScene*>(m_scene->getChildren().at(0));
        ASSERT_NE(m_rank, nullptr);
    }
    ze::Node* Named(const char* name) { return ze::ui::seekWidgetByName(m_scene, name); }
    // Frames until the current list has arrived.
    bool WaitList() {
        for (int i = 0; i < 600 && m_rank->isLoading(); ++i) {
            WaitIdle();
            RunFrames(1);
        }
        return !m_rank->isLoading();
    }
    void Tap(ze::Node* n) {
        ASSERT_NE(n, nullptr);
        ze::Vec2 p = n->convertToWorldSpace(ze::Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
        TapAt(p);
    }
    void TapAt(const ze::Vec2& p) {
        ze::EventDispatcher* d = ze::Director::getInstance()->getEventDispatcher();
        d->dispatchTouchBegan(1, p);
        RunFrames(1);
        d->dispatchTouchEnded(1, p);
        RunFrames(1);
    }
    ze::Node* List() { return Named("ListPanel"); }
    // The text standing in the list's place, or "" when there is none.
    std::string Message() {
        auto* l = dynamic_cast<ze::Label*>(List()->getChildByName("lab_rankMessage"));
        return l ? l->getString() : "";
    }
    // A keyboard key as the window sends it, through the driver.
    void Press(const std::string& key) {
        std::istringstream in;
        std::ostringstream out;
        ze::Driver d(in, out);
        d.execute("press " + key);
    }
    ze::Rect Box(ze::Node* n) { return n->getNodeToWorldTransform().boundsOf(n->getContentSize()); }
    std::string Text(const char* name) {
        ze::ui::Text* t = dynamic_cast<ze::ui::Text*>(Named(name));
        return t ? t->getString() : "<none>";
    }
    // Held for the test: no other test's server or peer can take it while this one's is down.
    zt::HeldPort m_held{zt::HeldPort::ForServer};
    unsigned short m_port = m_held.port();
    CRankServer m_server;
    ze::Scene* m_base = nullptr;
    ze::Scene* m_scene = nullptr;
    RankScene* m_rank = nullptr;
};

TEST_F(RankSceneTest, RowsMedalsAndTabs) {
    Online(10);  // 1000, 900, ... 100
    ze::Settings::getInstance()->setIntegerForKey(CurGameSet.keyBestScore, 650);
    Rank_PostGameOver(CurGameSet.rankId, 650, 650);  // rank 5 of 11
    ASSERT_TRUE(WaitIdle());
    // The server holds its answer until the loading state has been looked at.
    ASSERT_TRUE(m_server.Pause());
    Open();
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), 8);
    EXPECT_EQ(m_rank->getCurrentTab(), 0);
    EXPECT_TRUE(m_rank->isLoading());
    ASSERT_EQ(List()->getChildrenCount(), 1u);
    ze::Label* loading = dynamic_cast<ze::Label*>(List()->getChildren()[0]);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getString(), Ln_Loading);
    EXPECT_FLOAT_EQ(loading->getPositionY(), 355);
    // Tabs are locked while a list is awaited.
    Tap(Named("btn_totalRank"));
    EXPECT_EQ(m_rank->getCurrentTab(), 0);

    ASSERT_TRUE(m_server.Resume());
    ASSERT_TRUE(WaitList());
    const std::vector<ze::Node*>& rows = List()->getChildren();
    ASSERT_EQ(rows.size(), 7u);
    int own = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        ze::Sprite* row = dynamic_cast<ze::Sprite*>(rows[i]);
        ASSERT_NE(row, nullptr);
        EXPECT_FLOAT_EQ(row->getPositionY(), 505 - 75 * (float)i);
        EXPECT_FLOAT_EQ(row->getPositionX(), 340);
        if (row->getName() == "rank_myItem") {
            ++own;
            EXPECT_EQ(row->getFileName(), "ranklist/myItemBg.png");
            EXPECT_EQ(i, 3u);  // ranks 2..8 around rank 5
        }
        // Ranks 2 and 3 carry medals, later ranks their number.
        int rank = 2 + (int)i;
        EXPECT_EQ(row->getChildByName("rank_medal") != nullptr, rank <= 3) << rank;
        if (rank > 3) {
            EXPECT_EQ(dynamic_cast<ze::Label*>(row->getChildByName("rank_rank"))->getString(), std::to_string(rank));
        }
    }
    EXPECT_EQ(own, 1);
    EXPECT_EQ(Text("lab_myName"), "----");
    EXPECT_EQ(Text("lab_myRank"), "5");
    EXPECT_EQ(Text("lab_myScore"), "650");

    // The other tab: the top seven, rank 1 with the gold medal.
    Tap(Named("btn_totalRank"));
    EXPECT_EQ(m_rank->getCurrentTab(), 1);
    EXPECT_EQ(dynamic_cast<ze::ui::Button*>(Named("btn_totalRank"))->getNormalFile(), "ranklist/rankingPress.png");
    EXPECT_EQ(dynamic_cast<ze::ui::Button*>(Named("btn_myRank"))->getNormalFile(), "ranklist/rankingNormal.png");
    ASSERT_TRUE(WaitList());
    ASSERT_EQ(List()->getChildrenCount(), 7u);
    ze::Sprite* first = dynamic_cast<ze::Sprite*>(List()->getChildren()[0]);
    ze::Sprite* medal = dynamic_cast<ze::Sprite*>(first->getChildByName("rank_medal"));
    ASSERT_NE(medal, nullptr);
    EXPECT_EQ(medal->getFileName(), "ranklist/no1.png");
    EXPECT_EQ(dynamic_cast<ze::Label*>(first->getChildByName("rank_value"))->getString(), "1000");
    // The same tab again does nothing.
    Tap(Named("btn_totalRank"));
    EXPECT_FALSE(m_rank->isLoading());

    // Leaving empties the lists.
    Tap(Named("btn_back"));
    RunFrames(2);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene(), m_base);
}

TEST_F(RankSceneTest, RenameDialogLimitsAndAcceptedName) {
    Online(3);
    Open();
    ASSERT_NE(Named("btn_modifyName"), nullptr);
    ze::Node* panel = Named("ModifyNamePanel");
    ze::Node* dialog = Named("modify_dialog");
    EXPECT_FALSE(panel->isVisible());
    Tap(Named("btn_modifyName"));
    EXPECT_TRUE(panel->isVisible());
    CursorTextField* field = m_rank->getTextField();
    EXPECT_TRUE(field->isAttachedWithIME());
    RunFrames(15);
    EXPECT_FLOAT_EQ(dialog->getPositionY(), 640 + 210);  // lifted above the keyboard

    // An empty name is refused with a toast; the dialog stays open.
    {
        ze::LogCapture log;
        Tap(Named("btn_sure"));
        EXPECT_TRUE(log.contains(std::string("showHint=") + Ln_EmptyNewName));
        EXPECT_TRUE(panel->isVisible());
    }
    // Ten Chinese characters fill the 30 bytes; an eleventh is refused with the toast.
    const std::string ch = "\xe5\x90\x8d";  // one three-byte character
    for (int i = 0; i < 10; ++i) field->insertText(ch);
    EXPECT_EQ(field->getText().size(), 30u);
    {
        ze::LogCapture log;
        field->insertText(ch);
        EXPECT_EQ(field->getText().size(), 30u);
        EXPECT_TRUE(log.contains(std::string("showHint=") + Ln_Rank_MaxNewName));
    }
    // The cursor sits just past the text.
    EXPECT_FLOAT_EQ(field->getCursor()->getPositionX(),
                    field->getPositionX() + field->getContentSize().width / 2 + 2);

    Tap(Named("btn_sure"));
    EXPECT_FALSE(field->isAttachedWithIME());
    // Shown at once: cut to fit before the button, or whole once the server has taken the name
    // and the button is gone.
    std::string shown = Text("lab_myName");
    ASSERT_GT(shown.size(), 3u);
    if (Named("btn_modifyName")) {
        EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
        EXPECT_EQ(field->getText().compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
    } else {
        EXPECT_EQ(shown, field->getText());
    }
    RunFrames(30);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FLOAT_EQ(dialog->getPositionY(), 640);

    // The server accepts: the name is stored, and the button goes while a list is awaited.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ze::Settings::getInstance()->getStringForKey("GameUserName", ""), field->getText());
    Tap(Named("btn_totalRank"));
    RunFrames(1);
    EXPECT_EQ(Named("btn_modifyName"), nullptr);
}

TEST_F(RankSceneTest, TypedNameAndCursorStayInsideTheInputBox) {
    RestartService(m_port);  // nothing listens: the dialog needs no server
    Open();
    Tap(Named("btn_modifyName"));
    CursorTextField* field = m_rank->getTextField();
    ze::Rect input = Box(Named("InputPanel"));
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"short", "Ada"},
        {"29 letters", "Bartholomew The Extraordinary"},
        {"30 wide letters", std::string(30, 'W')},
        {"ten Chinese characters", [] { std::string s; for (int i = 0; i < 10; ++i) s += "\xe5\x90\x8d"; return s; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (!field->getText().empty()) field->deleteBackward();
        field->insertText(c.text);
        ASSERT_EQ(field->getText(), c.text) << "the typed text itself is never cut";
        ze::Rect text = Box(field);
        EXPECT_GE(text.getMinX(), input.getMinX());
        EXPECT_LE(Box(field->getCursor()).getMaxX(), input.getMaxX());
    }
    // A short name after a long one is shown at the field's own size again.
    while (!field->getText().empty()) field->deleteBackward();
    field->insertText("Ada");
    EXPECT_FLOAT_EQ(field->getSystemFontSize(), 30);
}

TEST_F(RankSceneTest, StoredNameHidesTheButton) {
    ze::Settings::getInstance()->setStringForKey("GameUserName", "Ada");
    RestartService(m_port);
    Open();
    EXPECT_EQ(Named("btn_modifyName"), nullptr);
    EXPECT_EQ(Text("lab_myName"), "Ada");
}

TEST_F(RankSceneTest, WithoutServerAMessageReplacesTheLoadingTextAndBothTabsAskAgain) {
    RestartService(m_port);  // nothing listens
    Open();
    ASSERT_TRUE(WaitList());
    EXPECT_EQ(Message(), "Network unavailable, tap a tab to retry");
    EXPECT_EQ(List()->getChildByName("lab_loading"), nullptr);
    // Either tab asks again, the current one included.
    for (const char* tab : {"btn_myRank", "btn_myRank", "btn_totalRank", "btn_myRank"}) {
        SCOPED_TRACE(tab);
        Tap(Named(tab));
        EXPECT_TRUE(m_rank->isLoading());
        EXPECT_NE(List()->getChildByName("lab_loading"), nullptr);
        ASSERT_TRUE(WaitList());
        EXPECT_EQ(m_rank->getCurrentTab(), std::string(tab) == "btn_myRank" ? 0 : 1);
        EXPECT_EQ(Message(), RankScene::networkMessage());
    }

    // The back key while the keyboard is attached leaves the field alone for backspace; escape leaves.
    Tap(Named("btn_modifyName"));
    ze::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(ze::KEY_BACKSPACE);
    RunFrames(2);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene(), m_scene);
    Press("escape");  // closes the rename dialog
    RunFrames(30);
    EXPECT_FALSE(Named("ModifyNamePanel")->isVisible());
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene(), m_scene);
    Press("escape");  // leaves
    RunFrames(2);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene(), m_base);
    EXPECT_EQ(ze::TextInput::getAttached(), nullptr);
}

TEST_F(RankSceneTest, ChineseMessages) {
    ze::Language::setOverride(1);
    EXPECT_EQ(std::string(RankScene::networkMessage()), "网络不可用，点击标签重试");
    EXPECT_EQ(std::string(RankScene::noRankingMessage()), "暂无排名");
    ze::Language::setOverride(0);
}

TEST_F(RankSceneTest, SilentServerGivesUpSixSecondsAfterTheRequest) {
    CCodeServer silent(-1);
    ze::Settings::getInstance()->setIntegerForKey("GameFlag", 4242);  // no user creation first
    RestartService(silent.Port());
    Open();
    RunFrames(int(5.5f * 60));
    EXPECT_TRUE(m_rank->isLoading()) << "the exchange has 5 s of its own";
    Tap(Named("btn_totalRank"));
    EXPECT_EQ(m_rank->getCurrentTab(), 0) << "locked while loading";
    RunFrames(40);
    EXPECT_FALSE(m_rank->isLoading());
    EXPECT_EQ(Message(), RankScene::networkMessage());
    Tap(Named("btn_totalRank"));
    EXPECT_EQ(m_rank->getCurrentTab(), 1);
    EXPECT_TRUE(m_rank->isLoading());
    // Let the worker's exchanges end now instead of at their time limits.
    SWL_CancelWaits(true);
    WaitIdle();
    SWL_CancelWaits(false);
}

TEST_F(RankSceneTest, CodesInsteadOfListsShowNoRankingAndTheBestIsPostedOnceAtMost) {
    struct Case {
        int code;
        int best;        // stored best score, 0 for none
        int listAsks;    // near-by requests the server saw
        int bestPosts;   // best-value posts the server saw
    };
    const Case cases[] = {
        {SRV_CODE_UNSUPPORTED, 500, 1, 0},
        {SRV_CODE_BAD_REQUEST, 0, 1, 0},
        {SRV_CODE_NOT_RANKED, 0, 1, 0},
        // The post is refused as well: asked again once, then the message.
        {SRV_CODE_NOT_RANKED, 500, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.best);
        CCodeServer server(c.code);
        ze::Settings::getInstance()->setIntegerForKey("GameFlag", 4242);
        ze::Settings::getInstance()->setIntegerForKey(CurGameSet.keyBestScore, c.best);
        RestartService(server.Port());
        Open();
        ASSERT_TRUE(WaitList());
        EXPECT_EQ(Message(), "No ranking yet");
        EXPECT_EQ(server.Requests(RANK_CMD_SEARCH_USER_NEARBY), c.listAsks);
        EXPECT_EQ(server.Requests(RANK_CMD_SET_MISSION_POINTS), c.bestPosts);
        // The other tab, and the current one again.
        Tap(Named("btn_totalRank"));
        ASSERT_TRUE(WaitList());
        EXPECT_EQ(Message(), "No ranking yet");
        Tap(Named("btn_totalRank"));
        EXPECT_TRUE(m_rank->isLoading());
        ASSERT_TRUE(WaitList());
        EXPECT_EQ(server.Requests(RANK_CMD_SEARCH_MULTI_POINTS), 2);
        StopService();
        ze::Director::getInstance()->popScene();
        RunFrames(2);
    }
}

TEST_F(RankSceneTest, BestMadeOfflineIsPostedAndTheListAppears) {
    Online(3);  // 1000, 900, 800; this device is known but has no value on the board
    ze::Settings::getInstance()->setIntegerForKey(CurGameSet.keyBestScore, 850);
    Open();
    ASSERT_TRUE(WaitList());
    EXPECT_EQ(Message(), "");
    ASSERT_EQ(List()->getChildrenCount(), 4u);
    EXPECT_EQ(List()->getChildren()[2]->getName(), "rank_myItem");
    EXPECT_EQ(Text("lab_myRank"), "3");
    EXPECT_EQ(Text("lab_myScore"), "850");
    EXPECT_EQ(CacheRows(CachePath()), std::vector<std::string>{std::to_string(CurGameSet.rankId) + "_0_rank|1|850"});
}

TEST_F(RankSceneTest, NewServerStoreGetsANewUserAndTheStoredBestAgain) {
    Online(2);  // 1000, 900
    ze::Settings::getInstance()->setIntegerForKey(CurGameSet.keyBestScore, 950);
    Rank_PostGameOver(CurGameSet.rankId, 950, 950);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CacheRows(CachePath()), std::vector<std::string>{std::to_string(CurGameSet.rankId) + "_0_rank|1|950"});
    int oldFlag = ze::Settings::getInstance()->getIntegerForKey("GameFlag", 0);
    ASSERT_NE(oldFlag, 0);

    // The server comes back with an empty store: the flag and the cache row are stale.
    m_server.Stop();
    ASSERT_TRUE(m_server.Start(m_port, m_dir + "/server2.db", m_dir + "/server2.log"));
    CServerView view(m_port);
    ASSERT_EQ(view.Post("q0", view.NewPlayer("q0"), CurGameSet.rankId, 700), 0);
    Open();
    ASSERT_TRUE(WaitList());
    EXPECT_EQ(Message(), "");
    ASSERT_EQ(List()->getChildrenCount(), 2u);
    EXPECT_EQ(List()->getChildren()[0]->getName(), "rank_myItem");
    EXPECT_EQ(Text("lab_myScore"), "950");
    int newFlag = ze::Settings::getInstance()->getIntegerForKey("GameFlag", 0);
    EXPECT_NE(newFlag, 0);
    EXPECT_NE(newFlag, oldFlag);
    std::vector<SRankEntry> top = view.Top(CurGameSet.rankId);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].value, 950);
    EXPECT_EQ(CacheRows(CachePath()), std::vector<std::string>{std::to_string(CurGameSet.rankId) + "_0_rank|1|950"});
}

TEST_F(RankSceneTest, LongNamesAreFittedInsideTheirBoxes) {
    ASSERT_TRUE(m_server.Start(m_port, m_dir + "/server.db", m_dir + "/server.log"));
    const std::string longName = "Bartholomew the Very Long Nam";  // 29 characters
    ASSERT_EQ(longName.size(), 29u);
    CServerView view(m_port);
    for (int i = 0; i < 3; ++i) {
        std::string dev = "p" + std::to_string(i);
        int32_t flag = view.NewPlayer(dev);
        ASSERT_EQ(view.Rename(dev, flag, longName), 0);
        ASSERT_EQ(view.Post(dev, flag, CurGameSet.rankId, 1000 - i), 0);
    }
    RestartService(m_port);
    ASSERT_TRUE(WaitIdle());
    ze::Settings::getInstance()->setIntegerForKey(CurGameSet.keyBestScore, 0);
    Open();
    ASSERT_TRUE(WaitList());
    EXPECT_EQ(Message(), "No ranking yet") << "no value of this player on the board, no best stored";
    Tap(Named("btn_totalRank"));
    ASSERT_TRUE(WaitList());
    ASSERT_EQ(List()->getChildrenCount(), 3u) << Message();
    for (ze::Node* row : List()->getChildren()) {
        auto* name = dynamic_cast<ze::Label*>(row->getChildByName("rank_name"));
        auto* value = row->getChildByName("rank_value");
        ASSERT_NE(name, nullptr);
        const std::string& shown = name->getString();
        EXPECT_EQ(shown.compare(shown.size() - 3, 3, "\xE2\x80\xA6"), 0) << shown;
        EXPECT_LE(name->getContentSize().width, row->getContentSize().width / 3);
        EXPECT_LT(Box(name).getMaxX(), Box(value).getMinX());
        EXPECT_GE(Box(name).getMinX(), Box(row).getMinX());
    }

    // The player's own name ends before the rename button, and at once after a rename. The server
    // holds its answers meanwhile, so that the button (which goes once a name is taken) stays.
    ze::Node* button = Named("btn_modifyName");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(m_server.Pause());
    ze::ui::Text* myName = dynamic_cast<ze::ui::Text*>(Named("lab_myName"));
    for (const std::string& typed : {std::string("Bob the Tester"), longName}) {
        SCOPED_TRACE(typed);
        Tap(button);
        CursorTextField* field = m_rank->getTextField();
        while (!field->getText().empty()) field->deleteBackward();
        field->insertText(typed);
        Press("enter");
        EXPECT_FALSE(field->isAttachedWithIME());
        EXPECT_LT(Box(myName).getMaxX() + 8, Box(button).getMinX());
        RunFrames(30);
    }
    // The held renames end now instead of at their time limit.
    SWL_CancelWaits(true);
    WaitIdle();
    SWL_CancelWaits(false);
    ASSERT_TRUE(m_server.Resume());
}

TEST_F(RankSceneTest, AcceptedRenameShowsInTheOwnRowAtOnce) {
    Online(2);
    ze::Settings::getInstance()->setIntegerForKey(CurGameSet.keyBestScore, 950);
    Rank_PostGameOver(CurGameSet.rankId, 950, 950);
    ASSERT_TRUE(WaitIdle());
    Open();
    ASSERT_TRUE(WaitList());
    auto ownName = [this]() {
        for (ze::Node* row : List()->getChildren())
            if (row->getName() == "rank_myItem")
                return dynamic_cast<ze::Label*>(row->getChildByName("rank_name"))->getString();
        return std::string("<no own row>");
    };
    EXPECT_EQ(ownName(), "----");
    // Escape closes the dialog without sending anything.
    Tap(Named("btn_modifyName"));
    m_rank->getTextField()->insertText("Nobody");
    Press("escape");
    RunFrames(30);
    EXPECT_FALSE(Named("ModifyNamePanel")->isVisible());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ze::Settings::getInstance()->getStringForKey("GameUserName", ""), "");

    Tap(Named("btn_modifyName"));
    CursorTextField* field = m_rank->getTextField();
    while (!field->getText().empty()) field->deleteBackward();
    field->insertText("Ada");
    Press("enter");
    ASSERT_TRUE(WaitIdle());
    RunFrames(2);
    EXPECT_EQ(ze::Settings::getInstance()->getStringForKey("GameUserName", ""), "Ada");
    EXPECT_EQ(ownName(), "Ada");
    EXPECT_EQ(Text("lab_myName"), "Ada");
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene(), m_scene);
}

TEST_F(RankSceneTest, GameOverPlacingReachesTheShell) {
    Online(3);  // 1000, 900, 800
    ASSERT_NE(g_shellTakePlacings, nullptr);
    ASSERT_EQ(g_shellPostGameOver, &Rank_PostGameOver);
    g_shellPostGameOver(CurGameSet.rankId, 850, 850);
    ASSERT_TRUE(WaitIdle());
    std::vector<ShellRankPlacing> placings;
    g_shellTakePlacings(&placings);
    ASSERT_EQ(placings.size(), 1u);
    EXPECT_EQ(placings[0].a, 2);  // 1000 and 900 are better
    EXPECT_EQ(placings[0].b, 1);  // 800 is worse
    placings.clear();
    g_shellTakePlacings(&placings);
    EXPECT_TRUE(placings.empty());
}

}  // namespace
