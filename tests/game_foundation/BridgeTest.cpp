// The services and ads facades against a fake host: labels, texts, switches, counters, start-up.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "BaseHelper/BaseHelper.h"
#include "BaseHelperAndroid/BaseHelperAndroid.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/StatHelper.h"
#include "TestSupport.h"
#include "VelmoraAd.h"
#include "core/Director.h"
#include "core/Menu.h"
#include "core/Node.h"
#include "platform/Clock.h"
#include "platform/FileUtils.h"
#include "platform/Language.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace vc = velmora::common;

// Calls each facade function twice over, with the host methods missing and with them registered in
// a FakeHost, then checks the captured log lines, the recorded calls and the stored settings. The
// facades keep state in globals (the interstitial counter, the play start tick, settings, search
// paths, the director), so the fixtures reset or restore what a test changes. Tests that need a
// working host call addAll first; without it a lookup finds no method. Time is moved with
// ze::Clock::advance rather than by waiting. This helper matches a whole log line, not a part of
// one.
static bool hasLine(const ze::LogCapture& log, const std::string& line) {
    std::vector<std::string> lines = log.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class BridgeTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Both globals outlive a test. A leftover request count would shift which interstitial
        // request shows an ad, and a leftover start tick would let a stop without a start send a
        // duration.
        VelmoraAd::m_InterstitialReqTimes = 0;
        s_play_s_time = 0;
    }
    // Starts with no host methods registered, so a test sees the missing-method outcome until it
    // calls addAll.
    FakeHost host;
};

TEST_F(BridgeTest, EveryLabelInBothOutcomes) {
    // One row per facade call. The label must match the logged text exactly, and it can differ
    // from the host method name: "isSupportAdsWall" is logged for isSupportAdsWallStatic.
    struct Case {
        const char* label;  // logged between "jni:" and " true"/" false"
        const char* method; // host method the call reaches
        std::function<void()> call;
    } cases[] = {
        {"onEvent(const char* event_id)", "onEvent", [] { vc::onEvent("e1"); }},
        {"onEvent(const char* event_id,const char* label)", "onEvent", [] { vc::onEvent("e1", "l1"); }},
        {"onEventDuration(const char* event_id,const char* label, int n)", "onEventDuration",
         [] { vc::onEventDuration("e1", "l1", 5); }},
        {"gotoUrl(const char* url)", "gotoUrl", [] { vc::openUrl("https://example.org/"); }},
        {"getAppPkgName()", "getAppPkgName", [] { vc::getAppPkgName(); }},
        {"getAppVersion()", "getVersionName", [] { vc::getAppVersion(); }},
        {"getAppChannelStatic()", "getAppChannelStatic", [] { vc::getAppChannel(); }},
        {"getDeviceId()", "getDeviceId", [] { vc::getDevId(); }},
        {"getAppVerType()", "getAppVerType", [] { vc::getAppVerType(); }},
        {"showFeedback()", "showFeedback", [] { vc::showFeedback(); }},
        {"showCommentForResult()", "showCommentForResult", [] { vc::showComment(); }},
        {"showHintStatic", "showHintStatic", [] { vc::showToast("hi"); }},
        {"showExitGameStatic()", "showExitGameStatic", [] { vc::showExitGame(); }},
        {"hideBannerStatic", "hideBannerStatic", [] { VelmoraAd::hideBanner(); }},
        {"showInterstitialStatic", "showInterstitialStatic", [] { VelmoraAd::showInterstitialExc(); }},
        {"isSupportAdsWall", "isSupportAdsWallStatic", [] { VelmoraAd::isSupportAdsWall(); }},
        {"showAdsWall", "showAdsWallStatic", [] { VelmoraAd::showAdsWall(); }},
    };
    for (const Case& c : cases) {
        const std::string t = std::string("jni:") + c.label + " true", f = std::string("jni:") + c.label + " false";
        // Empties the method table so that the first call of this round fails even though an
        // earlier round registered everything.
        ze::HostMethods::getInstance()->clear();
        {
            ze::LogCapture log;
            c.call();
            EXPECT_TRUE(hasLine(log, f)) << c.label;
            EXPECT_FALSE(hasLine(log, t)) << c.label;
        }
        // A new host for each row starts with an empty call record, so the count of 1 below
        // belongs to this row's second call alone.
        FakeHost present;
        present.addAll();
        {
            ze::LogCapture log;
            c.call();
            EXPECT_TRUE(hasLine(log, t)) << c.label;
            EXPECT_FALSE(hasLine(log, f)) << c.label;
            EXPECT_EQ(present.count(c.method), 1) << c.label;
        }
    }
}

TEST_F(BridgeTest, BannerLogsOnlyAMissingMethodAndSilentCallsLogNothing) {
    {
        ze::LogCapture log;
        VelmoraAd::showBanner(1);
        vc::android::openPubLogoUrl();
        EXPECT_TRUE(hasLine(log, "jni:showBannerStatic false"));
        // Two calls but one line: the banner reports its missing method, while openPubLogoUrl
        // stays silent even when it reaches nothing.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    host.addAll();
    ze::LogCapture log;
    VelmoraAd::showBanner(1);
    vc::android::openPubLogoUrl();
    EXPECT_TRUE(log.lines().empty());
    ASSERT_EQ(host.count("showBannerStatic"), 1);
    // Index 0 is the banner because it was called before the logo link; the argument passes
    // through unchanged.
    EXPECT_EQ(host.calls()[0].args.at(0).i, 1);
    EXPECT_EQ(host.count("openPubLogoUrl"), 1);
}

TEST_F(BridgeTest, ArgumentsReachTheHostWithNullTextsSentEmpty) {
    host.addAll();
    vc::onEvent(nullptr, "lbl");
    vc::onEventDuration("playtime", "model4", 4321L);
    vc::getDevId();
    vc::openUrl(nullptr);
    const auto& c = host.calls();
    // The checks below index the record by call order, so the size is asserted first to keep the
    // indexing in range.
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].args.at(0).kind, ze::HostValue::Kind::Text);
    EXPECT_EQ(c[0].args.at(0).s, "");
    EXPECT_EQ(c[0].args.at(1).s, "lbl");
    // The duration is given as a long but crosses to the host as an Int value.
    EXPECT_EQ(c[1].args.at(2).kind, ze::HostValue::Kind::Int);
    EXPECT_EQ(c[1].args.at(2).i, 4321);
    EXPECT_EQ(c[2].args.at(0).kind, ze::HostValue::Kind::Bool);
    // getDevId takes no argument here, yet the host method receives one, a false flag.
    EXPECT_FALSE(c[2].args.at(0).b);
    EXPECT_EQ(c[3].args.at(0).kind, ze::HostValue::Kind::Null);  // the context
    EXPECT_EQ(c[3].args.at(1).s, "");
}

TEST_F(BridgeTest, MissingGettersGiveNoText) {
    // Two kinds of "nothing" come back when the host method is missing. The getters that return C
    // strings give a null pointer, which callers must test before use, while getDevId and
    // getAppVerType give an empty string.
    EXPECT_EQ(vc::getAppPkgName(), nullptr);
    EXPECT_EQ(vc::getAppVersion(), nullptr);
    EXPECT_EQ(vc::getAppChannel(), nullptr);
    EXPECT_EQ(vc::getDevId(), "");
    EXPECT_EQ(vc::getAppVerType(), "");
    EXPECT_EQ(vc::getOnlineConfigParams("ShareUrl"), nullptr);
    EXPECT_FALSE(VelmoraAd::isSupportAdsWall());

    host.addAll();
    EXPECT_STREQ(vc::getAppPkgName(), "com.velmora.zolt");
    EXPECT_STREQ(vc::getAppChannel(), "desktop");
    EXPECT_EQ(vc::getDevId(), "dev-42");
    // A returned text stays valid after later calls.
    const char* v1 = vc::getAppVersion();
    vc::getAppPkgName();
    EXPECT_STREQ(v1, "1.0.0");
}

TEST_F(BridgeTest, RemoteParameterTextIsLoggedAsData) {
    host.addAll();
    // The value is full of printf conversions. If it were used as a format string, they would read
    // arguments that were never passed, so it must come out in the log letter for letter.
    host.params["ShareUrl"] = ze::HostValue::text("%s%n%x");
    host.params["Empty"] = ze::HostValue::text("");
    ze::LogCapture log;
    EXPECT_STREQ(vc::getOnlineConfigParams("ShareUrl"), "%s%n%x");
    EXPECT_STREQ(vc::getOnlineConfigParams("Empty"), "");
    // An unset parameter gives null, while one set to empty text gives "", so callers can tell the
    // two apart.
    EXPECT_EQ(vc::getOnlineConfigParams("Unset"), nullptr);
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    // rfind with start position 0 returns 0 only when the line begins with this text. The rest of
    // the line, after the source file name, is left open.
    EXPECT_EQ(lines[0].rfind("ShareUrl=%s%n%x BaseHelperAndroid.cpp ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2].rfind("Unset=(null) ", 0), 0u) << lines[2];
    for (const std::string& l : lines) EXPECT_EQ(l.find("jni:"), std::string::npos);
}

TEST_F(BridgeTest, EditionSwitches) {
    // Each switch is found by its word at any place in the flags text, next to spaces or commas,
    // and the case of the letters matters: "no_more_app" turns nothing on.
    struct Case {
        const char* flags;
        bool limitComment, hideMoreApp;
    } cases[] = {
        {"", false, false},
        {"NO_COMMENT_REWARD", true, false},
        {"NO_MORE_APP", false, true},
        {"CHANNEL_X NO_MORE_APP,BETA", false, true},
        {"a NO_COMMENT_REWARD b NO_MORE_APP c", true, true},
        {"no_more_app", false, false},
    };
    EXPECT_FALSE(vc::isLimitComment());  // no host method at all
    EXPECT_FALSE(vc::isHiddenMoreApp());
    host.addAll();
    for (const Case& c : cases) {
        // The flags change between rounds on the same host, so the switches must ask the host
        // again instead of remembering the first answer.
        host.editionFlags = c.flags;
        EXPECT_EQ(vc::isLimitComment(), c.limitComment) << '"' << c.flags << '"';
        EXPECT_EQ(vc::isHiddenMoreApp(), c.hideMoreApp) << '"' << c.flags << '"';
    }
}

TEST_F(BridgeTest, InterstitialOnEveryNthRequest) {
    host.addAll();
    // In the row {3, 5, 1, 2} the third request shows the ad and sets the counter back to 0, and
    // requests four and five bring it to 2. With n of 1, 0 or below, every request shows an ad and
    // the counter ends at 0. With n = 4, three requests show nothing and leave 3.
    struct Case {
        int n, requests, shown;
        unsigned counter;
    } cases[] = {{3, 5, 1, 2}, {1, 3, 3, 0}, {0, 2, 2, 0}, {-4, 2, 2, 0}, {4, 3, 0, 3}};
    for (const Case& c : cases) {
        VelmoraAd::m_InterstitialReqTimes = 0;
        // The host's count keeps growing over the rows, so each row is judged by the difference.
        const int before = host.count("showInterstitialStatic");
        for (int i = 0; i < c.requests; ++i) VelmoraAd::showInterstitial(c.n);
        EXPECT_EQ(host.count("showInterstitialStatic") - before, c.shown) << "n=" << c.n;
        EXPECT_EQ(VelmoraAd::m_InterstitialReqTimes, c.counter) << "n=" << c.n;
    }
    // A counter past 9999 starts again from zero.
    VelmoraAd::m_InterstitialReqTimes = 10000;
    // With n = 2 the first request after the restart is still one short of an ad, so the counter
    // stays at 1 instead of being cleared by a showing.
    VelmoraAd::showInterstitial(2);
    EXPECT_EQ(VelmoraAd::m_InterstitialReqTimes, 1u);
}

TEST_F(BridgeTest, BannerOffsetFromRemoteParameter) {
    EXPECT_EQ(VelmoraAd::getAdBannerOffset(0), 0);  // no host
    host.addAll();
    EXPECT_EQ(VelmoraAd::getAdBannerOffset(0), 0);  // unset
    // Only text that is a whole decimal number counts. Trailing letters, a leading space or empty
    // text give 0, the same result as an unset parameter.
    struct Case {
        const char* value;
        int offset;
    } cases[] = {{"-40", -40}, {"12px", 0}, {"", 0}, {"75", 75}, {" 5", 0}};
    for (const Case& c : cases) {
        host.params["AdOffset"] = ze::HostValue::text(c.value);
        EXPECT_EQ(VelmoraAd::getAdBannerOffset(0), c.offset) << '"' << c.value << '"';
        // A negative index reads the same "AdOffset" parameter as index 0.
        EXPECT_EQ(VelmoraAd::getAdBannerOffset(-3), c.offset) << '"' << c.value << '"';
    }
    // A positive index becomes part of the parameter name, so 2 reads "AdOffset2". "AdOffset1" was
    // not set, which gives 0 for index 1.
    host.params["AdOffset2"] = ze::HostValue::text("33");
    EXPECT_EQ(VelmoraAd::getAdBannerOffset(2), 33);
    EXPECT_EQ(VelmoraAd::getAdBannerOffset(1), 0);
}

TEST_F(BridgeTest, OfferWallOnlyWhenTheHostHasOne) {
    host.addAll();
    EXPECT_FALSE(VelmoraAd::isSupportAdsWall());
    host.adsWall = true;
    EXPECT_TRUE(VelmoraAd::isSupportAdsWall());
}

TEST_F(BridgeTest, PlayTimeIsSentOncePerStart) {
    host.addAll();
    // A start time of 0 means that nothing is being timed, so this stop sends nothing.
    Stat_GameStopTime("model4");  // never started
    EXPECT_EQ(host.count("onEventDuration"), 0);
    Stat_GameStartTime("model4");
    ze::Clock::advance(1.5);
    Stat_GameStopTime("model4");
    // The first stop set the start time back to 0, so the second one has nothing to send and the
    // count stays at 1.
    Stat_GameStopTime("model4");
    ASSERT_EQ(host.count("onEventDuration"), 1);
    const HostCall& c = host.calls().back();
    EXPECT_EQ(c.args.at(0).s, "playtime");
    EXPECT_EQ(c.args.at(1).s, "model4");
    EXPECT_GE(c.args.at(2).i, 1500);
    // The duration is in milliseconds, and the test's own running time may add to the 1500, so
    // only a range is checked. The upper limit leaves room for a slow machine.
    EXPECT_LT(c.args.at(2).i, 60000);
    EXPECT_EQ(s_play_s_time, 0);

    Stat_GameStartTimes("merge");
    Stat_GameOverTimes("merge");
    ASSERT_EQ(host.count("onEvent"), 2);
    EXPECT_EQ(host.calls()[host.calls().size() - 2].args.at(0).s, "starttimes");
    EXPECT_EQ(host.calls().back().args.at(0).s, "overtimes");
    EXPECT_EQ(host.calls().back().args.at(1).s, "merge");
}

TEST_F(BridgeTest, PlayTimeAcrossTheTickTurningNegative) {
    host.addAll();
    // Move the monotonic clock to one second before the 32-bit tick turns negative.
    const uint32_t now = uint32_t(PUB_GetTickCount());
    // The target tick is 2147483647 - 1000 = 2147482647. Unsigned subtraction gives the forward
    // distance modulo 2^32, so the step is right even when the current tick is already negative or
    // past the target.
    const uint32_t target = uint32_t(INT32_MAX) - 1000u;
    ze::Clock::advance(double(uint32_t(target - now)) / 1000.0);
    ASSERT_GT(PUB_GetTickCount(), INT32_MAX - 2000);

    Stat_GameStartTime("model4");  // started just before the turn
    // From about 2147482647, another 3000 ms wraps the signed tick to about -2147481649. The
    // duration must still come out as about 3000, which a plain comparison of the signed ticks
    // would not give.
    ze::Clock::advance(3.0);
    ASSERT_LT(PUB_GetTickCount(), 0);
    Stat_GameStopTime("model4");
    // Only 0 may mean "not started": a start tick below zero is a running timer, and its stop must
    // be sent too.
    Stat_GameStartTime("model4");  // started on a negative tick
    ze::Clock::advance(1.0);
    Stat_GameStopTime("model4");
    ASSERT_EQ(host.count("onEventDuration"), 2);
    const auto& c = host.calls();
    EXPECT_GE(c[c.size() - 2].args.at(2).i, 3000);
    EXPECT_LT(c[c.size() - 2].args.at(2).i, 60000);
    EXPECT_GE(c.back().args.at(2).i, 1000);
    EXPECT_LT(c.back().args.at(2).i, 60000);
}

TEST_F(BridgeTest, StatByDayOncePerUtcDay) {
    ze::Settings* st = ze::Settings::getInstance();
    const long now = long(ze::Clock::wallSeconds());
    EXPECT_FALSE(Stat_ByDay());  // first run stores the time
    // The clock can move on between reading it above and storing it in the call, hence the
    // tolerance of 2 seconds.
    EXPECT_NEAR(st->getIntegerForKey("Stat_LastDay", 0), now, 2);

    // Stored at this UTC day's midnight: the same day.
    const int todayMidnight = int(now - now % 86400);
    // For example, now = 200000 has the remainder 27200 after division by 86400, so midnight is
    // 172800.
    st->setIntegerForKey("Stat_LastDay", todayMidnight);
    EXPECT_FALSE(Stat_ByDay());
    // A call on the same day must leave the stored time as it was.
    EXPECT_EQ(st->getIntegerForKey("Stat_LastDay", 0), todayMidnight);

    // Just past the next UTC midnight: true once.
    ze::Clock::advance(double(86400 - now % 86400) + 1);
    // With now = 200000 the clock moved 59201 seconds to 259201, one second past the midnight at
    // 259200. Less than a full day has passed, so the answer rests on the day boundary and not on
    // 24 hours going by.
    EXPECT_TRUE(Stat_ByDay());
    EXPECT_GT(st->getIntegerForKey("Stat_LastDay", 0), todayMidnight + 86400 - 1);
    EXPECT_FALSE(Stat_ByDay());
}

// Start-up adds search paths and can end the director, both shared by the whole process. The
// fixture therefore starts each test with no search paths and puts the old ones back with a fresh
// director.
class InitAppTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        m_paths = ze::FileUtils::getInstance()->getSearchPaths();
        // The tests compare the complete path list after start-up, so paths left from before would
        // break the comparison.
        ze::FileUtils::getInstance()->setSearchPaths({});
    }
    void TearDown() override {
        ze::FileUtils::getInstance()->setSearchPaths(m_paths);
        ze::Director::reset();
        BridgeTest::TearDown();
    }
    std::vector<std::string> m_paths;
};

TEST_F(InitAppTest, WithTheHostStartsAndCounts) {
    host.addAll();
    ze::Settings::getInstance()->setIntegerForKey("user_playTimes", 4);
    // Code 1 selects the zh folder and code 0 the en folder.
    ze::Language::setOverride(1);
    EXPECT_EQ(vc::initApp(), 1);
    EXPECT_EQ(host.count("initGame"), 1);
    std::vector<std::string> want = {"PublicRes/", "PublicRes/pub/", "PublicRes/zh/"};
    EXPECT_EQ(ze::FileUtils::getInstance()->getSearchPaths(), want);
    EXPECT_EQ(ze::Settings::getInstance()->getIntegerForKey("user_playTimes", 0), 5);
    EXPECT_FALSE(ze::Director::getInstance()->isEnded());
    EXPECT_EQ(host.count("showHintStatic"), 0);

    // The paths are emptied again so that the last entry after the second start comes from that
    // start.
    ze::FileUtils::getInstance()->setSearchPaths({});
    ze::Language::setOverride(0);
    EXPECT_EQ(vc::initApp(), 1);
    EXPECT_EQ(ze::FileUtils::getInstance()->getSearchPaths().back(), "PublicRes/en/");
    // Each successful start adds one to the stored play count: 4, then 5, then 6.
    EXPECT_EQ(ze::Settings::getInstance()->getIntegerForKey("user_playTimes", 0), 6);
}

TEST_F(InitAppTest, WithoutInitGameToastsAndEnds) {
    host.addAll();
    // Takes away only initGame. The toast method stays registered, so the error message can still
    // reach the host.
    ze::HostMethods::getInstance()->unregisterMethod(vc::android::HOST_CLASS_ACTIVITY, "initGame", "()V");
    for (int lang : {0, 1}) {
        // The round before ended the director, so without a reset the isEnded check could pass on
        // old state.
        ze::Director::reset();
        ze::Language::setOverride(lang);
        const char* text = lang == 1 ? "游戏初始化错误" : "Game Start Error";
        ze::LogCapture log;
        EXPECT_EQ(vc::initApp(), 0);
        EXPECT_TRUE(hasLine(log, std::string("showHint=") + text));
        EXPECT_EQ(host.calls().back().method, "showHintStatic");
        EXPECT_EQ(host.calls().back().args.at(0).s, text);
        EXPECT_TRUE(ze::Director::getInstance()->isEnded());
        // A failed start leaves nothing behind: no search paths and no play count, not even a
        // stored zero.
        EXPECT_TRUE(ze::FileUtils::getInstance()->getSearchPaths().empty());
        EXPECT_FALSE(ze::Settings::getInstance()->hasKey("user_playTimes"));
    }
}

TEST_F(InitAppTest, PublisherLogoOnlyWithItsPicture) {
    host.addAll();
    ze::FileUtils* files = ze::FileUtils::getInstance();
    const std::string root = files->getResourceRoot();
    files->setResourceRoot(ZOLT_RES_DIR);
    ze::RefPtr<ze::Node> parent(ze::Node::create());

    // No search path leads to the picture yet, so the call gives null and adds nothing to the
    // parent.
    EXPECT_EQ(vc::android::createPubLogo(parent.get(), ze::Vec2(10, 20), ze::Size(150, 100), 5, ze::Vec2(0.5f, 0.5f)),
              nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);

    files->setSearchPaths({"PublicRes/pub/"});
    ASSERT_TRUE(files->isFileExist("PubLogo.png")) << "generated resources missing under " << ZOLT_RES_DIR;
    ze::Menu* menu =
        vc::android::createPubLogo(parent.get(), ze::Vec2(10, 20), ze::Size(150, 100), 5, ze::Vec2(0.5f, 0.5f));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent(), parent.get());
    EXPECT_EQ(menu->getLocalZOrder(), 5);
    EXPECT_EQ(menu->getPosition(), ze::Vec2(10, 20));
    EXPECT_EQ(menu->getAnchorPoint(), ze::Vec2(0.5f, 0.5f));
    ASSERT_EQ(menu->getChildrenCount(), 1u);
    auto* item = dynamic_cast<ze::MenuItemImage*>(menu->getChildren()[0]);
    ASSERT_NE(item, nullptr);
    // The 300 x 100 picture fitted into 150 x 100.
    EXPECT_FLOAT_EQ(item->getScaleX(), 0.5f);
    // The width allows 150 / 300 = 0.5 and the height 100 / 100 = 1. Both axes take the smaller
    // factor, so the picture keeps its proportions and is shown at 150 x 50.
    EXPECT_FLOAT_EQ(item->getScaleY(), 0.5f);
    // Activating the item stands in for a tap and must lead to the host's logo link.
    item->activate();
    EXPECT_EQ(host.count("openPubLogoUrl"), 1);

    parent->removeAllChildren();
    files->setResourceRoot(root);
}
