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
    if (!s_dir.empty()) return;
    s_dir = zt::makeTempDir("zolt-shell");
    ASSERT_TRUE(zt::openWorld(s_dir));
}

void ShellTest::SetUp() {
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
    calls.clear();
    params.clear();
    edition.clear();
    shareMenuAnswer = 1;
    installHost();
}

void ShellTest::TearDown() {
    // A share menu left open by a test must not leak into the next one.
    answerShare(0);
    ze::Director::reset();
    ze::HostMethods::getInstance()->clear();
    stopLog();
}

void ShellTest::installHost() {
    using namespace velmora::common::android;
    ze::HostMethods* hm = ze::HostMethods::getInstance();
    hm->clear();
    auto rec = [this](const std::string& cls, const std::string& method, const std::string& sig,
                      ze::HostValue reply = ze::HostValue::none()) {
        ze::HostMethods::getInstance()->registerMethod(cls, method, sig, [this, method, reply](const std::vector<ze::HostValue>& a) {
            calls.push_back({method, a});
            return reply;
        });
    };
    const std::string helper = HOST_CLASS_BASE_ACTIVITY_HELPER, app = HOST_CLASS_USER_APP, act = HOST_CLASS_ACTIVITY,
                      ads = HOST_CLASS_ADS_MANAGER;
    rec(helper, "onEvent", "(Ljava/lang/String;)V");
    rec(helper, "onEvent", "(Ljava/lang/String;Ljava/lang/String;)V");
    rec(helper, "onEventDuration", "(Ljava/lang/String;Ljava/lang/String;I)V");
    hm->registerMethod(helper, "getOnlineConfigParams", "(Ljava/lang/String;)Ljava/lang/String;",
                       [this](const std::vector<ze::HostValue>& a) {
                           auto it = params.find(a.empty() ? "" : a[0].s);
                           return it == params.end() ? ze::HostValue::null() : ze::HostValue::text(it->second);
                       });
    rec(app, "getAppPkgName", "(Landroid/content/Context;)Ljava/lang/String;", ze::HostValue::text("com.velmora.zolt"));
    rec(app, "getVersionName", "(Landroid/content/Context;)Ljava/lang/String;", ze::HostValue::text("1.0.0"));
    hm->registerMethod(app, "getAppVerType", "()Ljava/lang/String;",
                       [this](const std::vector<ze::HostValue>&) { return ze::HostValue::text(edition); });
    rec(act, "initGame", "()V");
    rec(act, "showFeedback", "()V");
    rec(act, "showCommentForResult", "()V");
    rec(act, "showHintStatic", "(Ljava/lang/String;)V");
    rec(act, "showExitGameStatic", "()V");
    rec(ads, "showBannerStatic", "(I)V");
    rec(ads, "hideBannerStatic", "()V");
    rec(ads, "showInterstitialStatic", "()V");
    rec(ads, "isSupportAdsWallStatic", "()Z", ze::HostValue::boolean(false));
    hm->registerMethod(velmora::common::SHARE_MENU_CLASS, "showShareMenu", "(Ljava/lang/String;Ljava/lang/String;)I",
                       [this](const std::vector<ze::HostValue>& a) {
                           calls.push_back({"showShareMenu", a});
                           return ze::HostValue::integer(shareMenuAnswer);
                       });
}

int ShellTest::count(const std::string& method) const { return (int)callsOf(method).size(); }

std::vector<HostCall> ShellTest::callsOf(const std::string& method) const {
    std::vector<HostCall> out;
    for (const HostCall& c : calls)
        if (c.method == method) out.push_back(c);
    return out;
}

std::vector<std::string> ShellTest::labelledEvents() const {
    std::vector<std::string> out;
    for (const HostCall& c : calls)
        if (c.method == "onEvent" && c.args.size() == 2) out.push_back(c.args[0].s + "|" + c.args[1].s);
    return out;
}

void ShellTest::key(int code) {
    ze::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(code);
    frames(1);
}

void ShellTest::answerShare(int choice) {
    const ze::HostMethod* m =
        ze::HostMethods::getInstance()->find(velmora::common::SHARE_MENU_CLASS, "onShareResult", "(I)V");
    if (!m) return;
    ze::HostMethod receiver = *m;
    receiver({ze::HostValue::integer(choice)});
}

int ShellTest::gold() const { return MyUserHelper::getInstance()->getTotalUserGold(); }
