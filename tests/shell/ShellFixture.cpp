// Shared set-up of the shell tests.
#include "ShellFixture.h"

#include <stdlib.h>

#include "AppDelegate.h"
#include "BaseHelper/ShareHelper.h"
#include "BaseHelperAndroid/BaseHelperAndroid.h"
#include "GameReputationLayer.h"
#include "Gold/MyUserHelper.h"
#include "Shell/CUserDefaultConfig.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "Shell/StatHelper.h"
#include "driver/Driver.h"
#include "ze.h"

#if __has_include("Board/BoardHooks.h")
#include "Board/BoardHooks.h"
#define SHELL_TEST_BOARD_HOOKS 1
#endif

std::string ShellTest::s_dir;

void ShellTest::SetUpTestSuite() {
    if (!s_dir.empty()) return;
    char tmpl[] = "/tmp/zolt-shell-XXXXXX";
    s_dir = mkdtemp(tmpl);
    ze::FileUtils::getInstance()->setResourceRoot(ZOLT_RES_DIR);
    ze::FileUtils::getInstance()->setWritablePath(s_dir);
    ASSERT_TRUE(ze::Settings::getInstance()->open(s_dir));
    ze::AudioEngine::setInstance(std::unique_ptr<ze::AudioEngine>(new ze::RecordingAudio()));
}

void ShellTest::SetUp() {
    ze::Director::reset();
    ze::Director::getInstance()->setDesignResolutionSize(720, 1280, ze::ResolutionPolicy::EXACT_FIT);
    ze::Settings* st = ze::Settings::getInstance();
    for (const std::string& k : st->keys()) st->deleteValueForKey(k);
    for (const GAME_SET* m : {&GAME_SET_MODE_44, &GAME_SET_MODE_44S, &GAME_SET_MODE_55})
        unlink((s_dir + "/" + m->gameKey + ".data").c_str());
    ze::Clock::resetOffset();
    ze::Language::setOverride(0);
    ze::FileUtils::getInstance()->setSearchPaths({"res-zolt/", "res-zolt/en/", "res-zolt/pub/", "PublicRes/en/",
                                                  "PublicRes/pub/"});
    CUserDefaultConfig::ResetForTests();
    MyUserHelper::ResetForTests();
    GameReputationLayer::ResetForTests();
    s_play_s_time = 0;
    CurGameSet = GAME_SET_MODE_44;
    Cur_TotalScore = 0;
    initAppLangDict();
#ifdef SHELL_TEST_BOARD_HOOKS
    BoardHooks::resetDefaults();
#endif
    delete m_log;
    m_log = new ze::LogCapture();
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
    delete m_log;
    m_log = nullptr;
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

void ShellTest::frames(int n) {
    for (int i = 0; i < n; ++i) ze::Director::getInstance()->mainLoop(1.0 / 60);
}

void ShellTest::run(ze::Scene* scene) {
    ze::Director* d = ze::Director::getInstance();
    if (d->getRunningScene()) d->replaceScene(scene);
    else d->runWithScene(scene);
    frames(1);
}

void ShellTest::tapAt(float x, float y) {
    ze::EventDispatcher* ev = ze::Director::getInstance()->getEventDispatcher();
    ev->dispatchTouchBegan(3, ze::Vec2(x, y));
    ev->dispatchTouchEnded(3, ze::Vec2(x, y));
    frames(1);
}

bool ShellTest::tapName(const std::string& name) {
    ze::Node* n = ze::Driver::findFrontMost(name, true);
    if (!n) return false;
    const ze::Size& cs = n->getContentSize();
    ze::Vec2 c = n->convertToWorldSpace(ze::Vec2(cs.width / 2, cs.height / 2));
    tapAt(c.x, c.y);
    return true;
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
