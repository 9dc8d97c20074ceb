// Shared set-up of the shell tests.
#include "ShellFixture.h"

#include "AppDelegate.h"
#include "Board/BoardHooks.h"
#include "BaseHelper/ShareHelper.h"
#include "BaseHelperAndroid/BaseHelperAndroid.h"
#include "GameReputationLayer.h"
#include "Gold/MyUserHelper.h"
#include "Shell/CUserDefaultConfig.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "Shell/StatHelper.h"
#include "TestFiles.h"
#include "ze.h"


std::string ShellTest::s_dir;

void ShellTest::SetUpTestSuite() {
    // gtest runs this again for every suite class derived from this one, but s_dir is static and
    // shared, so only the first call makes the folder and opens the world.
    if (!s_dir.empty()) return;
    s_dir = zt::makeTempDir("zolt-shell");
    ASSERT_TRUE(zt::openWorld(s_dir));
}

void ShellTest::SetUp() {
    // Empties the settings store and replaces the director first, so the resets below start from a
    // store without the previous test's values.
    zt::resetScenes(s_dir);
    ze::Clock::resetOffset();
    ze::Language::setOverride(0);
    ze::FileUtils::getInstance()->setSearchPaths(zt::resourceSearchPaths());
    CUserDefaultConfig::ResetForTests();
    MyUserHelper::ResetForTests();
    GameReputationLayer::ResetForTests();
    s_play_s_time = 0;
    CurGameSet = GAME_SET_MODE_44;
    Cur_TotalScore = 0;
    initAppLangDict();
    BoardHooks::resetDefaults();
    startLog();
    host.clearCalls();
    host.params.clear();
    host.editionFlags.clear();
    host.shareMenuAnswer = 1;
    installHost();
}

void ShellTest::TearDown() {
    // A share menu left open by a test must not leak into the next one.
    answerShare(0);
    // The director goes before the host table and the log capture, so whatever is torn down with
    // it still finds both.
    ze::Director::reset();
    ze::HostMethods::getInstance()->clear();
    stopLog();
}

void ShellTest::installHost() { host.addAll(); }

void ShellTest::key(int code) {
    ze::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(code);
    frames(1);
}

void ShellTest::answerShare(int choice) {
    const ze::HostMethod* m =
        ze::HostMethods::getInstance()->find(velmora::common::SHARE_MENU_CLASS, "onShareResult", "(I)V");
    // With no onShareResult registered there is nothing to answer, which lets TearDown call this
    // unconditionally.
    if (!m) return;
    // The call runs on a copy, which stays valid even if the receiver removes or replaces its own
    // table entry while running.
    ze::HostMethod receiver = *m;
    receiver({ze::HostValue::integer(choice)});
}

int ShellTest::gold() const { return MyUserHelper::getInstance()->getTotalUserGold(); }
