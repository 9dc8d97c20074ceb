// The leaderboard screen in the headless engine, with the ranking service talking to a real
// zolt-server: tabs, rows and medals, the name button and the rename dialog, leaving at any time.
#include <string.h>

#include "NetOper/CGameBaseInfo.h"
#include "NetOper/CNetOper.h"
#include "Rank/CursorTextField.h"
#include "Rank/RankScene.h"
#include "Rank/RankService.h"
#include "RankTestSupport.h"
#include "TestFiles.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/Label.h"
#include "core/Scene.h"
#include "core/Sprite.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "ui/Widgets.h"

namespace {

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
    EXPECT_EQ(Text("lab_myName"), field->getText());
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

TEST_F(RankSceneTest, StoredNameHidesTheButton) {
    ze::Settings::getInstance()->setStringForKey("GameUserName", "Ada");
    RestartService(m_port);
    Open();
    EXPECT_EQ(Named("btn_modifyName"), nullptr);
    EXPECT_EQ(Text("lab_myName"), "Ada");
}

TEST_F(RankSceneTest, WithoutServerTheLoadingTextStaysAndBackAlwaysWorks) {
    RestartService(m_port);  // nothing listens
    Open();
    for (int i = 0; i < 20; ++i) {
        WaitIdle();
        RunFrames(3);
    }
    EXPECT_TRUE(m_rank->isLoading());
    ASSERT_EQ(List()->getChildrenCount(), 1u);
    EXPECT_EQ(List()->getChildren()[0]->getName(), "lab_loading");

    // The back key while the keyboard is attached leaves the field alone for backspace; escape leaves.
    Tap(Named("btn_modifyName"));
    ze::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(ze::KEY_BACKSPACE);
    RunFrames(2);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene(), m_scene);
    ze::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(ze::KEY_BACK);
    RunFrames(2);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene(), m_base);
    EXPECT_EQ(ze::TextInput::getAttached(), nullptr);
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
