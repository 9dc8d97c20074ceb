// The fake host of the game tests.
#include "FakeHost.h"

#include "BaseHelper/ShareHelper.h"
#include "BaseHelperAndroid/BaseHelperAndroid.h"

// The host table is one per process, so it is cleared at both ends: a new fake starts without
// older entries, and the destructor removes callables that hold a pointer to this object.
FakeHost::FakeHost() { ze::HostMethods::getInstance()->clear(); }
FakeHost::~FakeHost() { ze::HostMethods::getInstance()->clear(); }

// The reply is copied into the callable, so it stays fixed from registration on; answers that a
// test changes later go through the live helper in addAll.
void FakeHost::add(const std::string& classPath, const std::string& method, const std::string& signature,
                   ze::HostValue reply) {
    ze::HostMethods::getInstance()->registerMethod(classPath, method, signature,
                                                   [this, method, reply](const std::vector<ze::HostValue>& args) {
                                                       // Only the method name and arguments are kept, not
                                                       // the class or signature, so calls of all overloads
                                                       // land in one list in the order they were made.
                                                       m_calls.push_back({method, args});
                                                       return reply;
                                                   });
}

// Overloads count together: one onEvent call with one text and one with two give 2.
int FakeHost::count(const std::string& method) const { return int(callsOf(method).size()); }

std::vector<HostCall> FakeHost::callsOf(const std::string& method) const {
    std::vector<HostCall> out;
    for (const HostCall& c : m_calls)
        if (c.method == method) out.push_back(c);
    return out;
}

// The argument count picks out the two-text overload of onEvent. Calls ("start") and ("level",
// "3") give the single entry "level|3".
std::vector<std::string> FakeHost::labelledEvents() const {
    std::vector<std::string> out;
    for (const HostCall& c : m_calls)
        if (c.method == "onEvent" && c.args.size() == 2) out.push_back(c.args[0].s + "|" + c.args[1].s);
    return out;
}

void FakeHost::addAll() {
    using namespace velmora::common::android;
    ze::HostMethods* hm = ze::HostMethods::getInstance();
    // A method whose answer the test may change after the registration.
    auto live = [this, hm](const std::string& cls, const std::string& method, const std::string& sig,
                           std::function<ze::HostValue(const std::vector<ze::HostValue>&)> answer) {
        // The answer function is copied into the callable and runs on every call, after the call
        // is recorded. The functions passed below read the fake's fields through its pointer, so a
        // test can change a field at any time without registering again.
        hm->registerMethod(cls, method, sig, [this, method, answer](const std::vector<ze::HostValue>& args) {
            m_calls.push_back({method, args});
            return answer(args);
        });
    };
    const std::string helper = HOST_CLASS_BASE_ACTIVITY_HELPER, app = HOST_CLASS_USER_APP,
                      act = HOST_CLASS_ACTIVITY, ads = HOST_CLASS_ADS_MANAGER;
    // Both overloads are registered under the same name; the signature tells them apart.
    add(helper, "onEvent", "(Ljava/lang/String;)V");
    add(helper, "onEvent", "(Ljava/lang/String;Ljava/lang/String;)V");
    add(helper, "onEventDuration", "(Ljava/lang/String;Ljava/lang/String;I)V");
    add(helper, "gotoUrl", "(Landroid/content/Context;Ljava/lang/String;)V");
    // A name missing from params answers null, which differs from a parameter set to an empty
    // text. A call without arguments looks up the empty name.
    live(helper, "getOnlineConfigParams", "(Ljava/lang/String;)Ljava/lang/String;",
         [this](const std::vector<ze::HostValue>& args) {
             auto it = params.find(args.empty() ? "" : args[0].s);
             return it == params.end() ? ze::HostValue::null() : it->second;
         });
    add(app, "getAppPkgName", "(Landroid/content/Context;)Ljava/lang/String;", ze::HostValue::text("com.velmora.zolt"));
    add(app, "getVersionName", "(Landroid/content/Context;)Ljava/lang/String;", ze::HostValue::text("1.0.0"));
    add(app, "getAppChannelStatic", "()Ljava/lang/String;", ze::HostValue::text("desktop"));
    add(app, "getDeviceId", "(Z)Ljava/lang/String;", ze::HostValue::text("dev-42"));
    // Reads editionFlags at call time, so a test may set it after SetUp has cleared it and
    // registered the methods.
    live(app, "getAppVerType", "()Ljava/lang/String;",
         [this](const std::vector<ze::HostValue>&) { return ze::HostValue::text(editionFlags); });
    // Registrations without a reply use the default none value: the call is recorded and nothing
    // else happens.
    add(act, "initGame", "()V");
    add(act, "showFeedback", "()V");
    add(act, "showCommentForResult", "()V");
    add(act, "showHintStatic", "(Ljava/lang/String;)V");
    add(act, "showExitGameStatic", "()V");
    add(ads, "showBannerStatic", "(I)V");
    add(ads, "hideBannerStatic", "()V");
    add(ads, "showInterstitialStatic", "()V");
    live(ads, "isSupportAdsWallStatic", "()Z",
         [this](const std::vector<ze::HostValue>&) { return ze::HostValue::boolean(adsWall); });
    add(ads, "showAdsWallStatic", "()V");
    add(ads, "openPubLogoUrl", "()V");
    // This is the immediate return value of showShareMenu. The later result is a separate call to
    // onShareResult, which ShellTest::answerShare makes.
    live(velmora::common::SHARE_MENU_CLASS, "showShareMenu", "(Ljava/lang/String;Ljava/lang/String;)I",
         [this](const std::vector<ze::HostValue>&) { return ze::HostValue::integer(shareMenuAnswer); });
}
