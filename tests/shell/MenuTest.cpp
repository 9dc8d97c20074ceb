// The start menu: click orders, the classic panel, gold, the back key and the buttons' targets.
#include "AppDelegate.h"
#include "BaseHelper/ShareHelper.h"
#include "Gold/MyUserHelper.h"
#include "ShellFixture.h"
#include "Shell/CUserDefaultConfig.h"
#include "Shell/GameDefine.h"
#include "Shell/ModeTable.h"
#include "Screens/StartSceneNZolt.h"
#include "driver/Driver.h"
#include "ze.h"

namespace {

// Relies on the menu layer being the scene's first child. A null or empty scene, or a first child
// of another type, gives nullptr, so callers assert on the result before using it.
StartSceneNZolt* menuOf(ze::Scene* s) {
    return s && !s->getChildren().empty() ? dynamic_cast<StartSceneNZolt*>(s->getChildren()[0]) : nullptr;
}

}  // namespace

// Orders are handed out on first use: the pop mode takes 1, the classic family takes 2, and
// returning through another classic board leaves both numbers as they are.
TEST_F(ShellTest, ClickOrdersCountDistinctModesAndTheClassicBoardsShareOne) {
    CUserDefaultConfig* cfg = CUserDefaultConfig::GetInstance();

    run(AppDelegate::getStartScene());
    ASSERT_TRUE(tapName("btn_mpop"));
    // The tap starts a one-second fade, so 1.2 seconds lets it finish before the menu is run
    // again.
    seconds(1.2f);
    EXPECT_EQ(cfg->m_nClickOrderHechengYipian, 1);
    EXPECT_EQ(CurGameSet.gameId, GAME_SET_MODE_POP.gameId);
    const int popOrder = 1;

    run(AppDelegate::getStartScene());
    ASSERT_TRUE(tapName("btn_mclassic"));
    ASSERT_TRUE(tapName("btn_m55"));
    EXPECT_EQ(CurGameSet.gameId, GAME_SET_MODE_55.gameId);
    EXPECT_EQ(CurGameSet.cols, 5);
    EXPECT_EQ(cfg->m_nClickOrderShangxiaZuoYou, popOrder + 1);
    // Tapping the 5x5 board must also store the order under the 4x4 key, because the family has
    // one number. The default 0 would show up a missing write.
    EXPECT_EQ(ze::Settings::getInstance()->getIntegerForKey(GAME_SET_MODE_44.gameKey, 0), popOrder + 1);
    int modeEvents = 0;
    // The bool adds 0 or 1. Calls with more arguments or another id are passed over, so other
    // events sent on the way do not disturb the count.
    for (const HostCall& c : callsOf("onEvent")) modeEvents += c.args.size() == 1 && c.args[0].s == GAME_SET_MODE_55.gameKey;
    EXPECT_EQ(modeEvents, 1) << "the mode key as the event id";
    // The board arrives through a one-second fade.
    seconds(0.5f);
    // Half a second is still inside the fade. The 0.7 seconds after it make 1.2, when the board
    // itself is the running scene.
    EXPECT_TRUE(ze::Director::getInstance()->isInTransition());
    seconds(0.7f);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), SCENE_TAG_CLASSIC);

    run(AppDelegate::getStartScene());
    ASSERT_TRUE(tapName("btn_mclassic"));
    ASSERT_TRUE(tapName("btn_m44"));
    EXPECT_EQ(cfg->m_nClickOrderShangxiaZuoYou, popOrder + 1) << "re-opening the classic family changes nothing";
    EXPECT_EQ(cfg->m_nClickOrderHechengYipian, popOrder);
    EXPECT_EQ(CurGameSet.gameId, GAME_SET_MODE_44.gameId);
}

TEST_F(ShellTest, ClassicPanelOpensClosesOnItsEmptyAreaAndStartsHiddenEachVisit) {
    run(AppDelegate::getStartScene());
    StartSceneNZolt* menu = menuOf(ze::Director::getInstance()->getRunningScene());
    ASSERT_NE(menu, nullptr);
    ze::ui::Widget* panel = menu->getMenu2();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(tapName("btn_mclassic"));
    EXPECT_TRUE(panel->isVisible());
    // Beside the three boards: the panel closes and nothing opens.
    tapAt(360, 400);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), SCENE_TAG_START);
    // Opening the panel gives out no order; the classic family gets its number when one of its
    // boards is tapped.
    EXPECT_EQ(CUserDefaultConfig::GetInstance()->m_nClickOrderShangxiaZuoYou, 0);
    ASSERT_TRUE(tapName("btn_mclassic"));
    EXPECT_TRUE(panel->isVisible());

    // The panel is still open here, so the last check shows that its visibility is not carried
    // over to the next menu.
    run(AppDelegate::getStartScene());
    frames(1);
    StartSceneNZolt* again = menuOf(ze::Director::getInstance()->getRunningScene());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, menu);
    EXPECT_FALSE(again->getMenu2()->isVisible());
}

TEST_F(ShellTest, MenuShowsTheBalanceEveryFrameAndBackAsksTheHost) {
    MyUserHelper::getInstance()->setTotalUserGold(300);
    run(AppDelegate::getStartScene());
    // The node is fetched once and read again after the change, so the menu has to update this
    // same text in place: 300 + 25 = 325 one frame later.
    ze::ui::Text* goldText = dynamic_cast<ze::ui::Text*>(ze::Driver::findFrontMost("txt_gold_num", true));
    ASSERT_NE(goldText, nullptr);
    EXPECT_EQ(goldText->getString(), "300");
    MyUserHelper::getInstance()->changeUserGold(25);
    frames(1);
    EXPECT_EQ(goldText->getString(), "325");

    // Codes 6 and 7 both count as back and send one request each, which makes 2. Code 35 must
    // leave the count there.
    for (int code : {6, 7}) key(code);
    EXPECT_EQ(count("showExitGameStatic"), 2);
    EXPECT_FALSE(ze::Director::getInstance()->isEnded()) << "the host decides; the game never quits by itself";
    key(35);
    EXPECT_EQ(count("showExitGameStatic"), 2);

    ASSERT_TRUE(tapName("btn_feedback"));
    EXPECT_EQ(count("showFeedback"), 1);
    ASSERT_TRUE(tapName("btn_share"));
    ASSERT_EQ(count("showShareMenu"), 1);
    EXPECT_EQ(callsOf("showShareMenu")[0].args[1].s, "come to challenge Zolt !");
    EXPECT_EQ(ze::Driver::findFrontMost("btn_more", true), nullptr) << "the more-apps button stays hidden";
    EXPECT_GE(count("hideBannerStatic"), 1);
}

TEST_F(ShellTest, StartMenuSettlesADueCommentRewardOnEntry) {
    MyUserHelper::getInstance()->setTotalUserGold(0);
    velmora::common::afterComment();
    // One second past the ten-minute wait. Entering the menu then pays 500 and replaces the stored
    // visit time with REWARD, the mark that keeps a later check from paying again.
    ze::Clock::advance(601);
    run(AppDelegate::getStartScene());
    EXPECT_EQ(gold(), 500);
    EXPECT_EQ(ze::Settings::getInstance()->getStringForKey("user_lastComment", ""), "REWARD");
    EXPECT_TRUE(toasted("Favorable Comment Reward 500 Gold"));
}
