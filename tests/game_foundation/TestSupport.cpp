// Shared fixtures of the game foundation tests.
#include "TestSupport.h"

#include <stdlib.h>

#include "BaseHelperAndroid/BaseHelperAndroid.h"
#include "platform/Clock.h"
#include "platform/Language.h"
#include "platform/Settings.h"

namespace {

class StoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char tmpl[] = "/tmp/zolt-found-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        ASSERT_NE(dir, nullptr);
        m_dir = dir;
        ASSERT_TRUE(ze::Settings::getInstance()->open(m_dir));
    }
    void TearDown() override {
        ze::Settings::getInstance()->close();
        std::string cmd = "rm -rf '" + m_dir + "'";
        (void)system(cmd.c_str());
    }

private:
    std::string m_dir;
};

const ::testing::Environment* const s_env = ::testing::AddGlobalTestEnvironment(new StoreEnvironment);

}  // namespace

void resetWorld() {
    ze::Settings* st = ze::Settings::getInstance();
    for (const std::string& k : st->keys()) st->deleteValueForKey(k);
    ze::HostMethods::getInstance()->clear();
    ze::Clock::resetOffset();
    ze::Language::setOverride(0);
}

FakeHost::FakeHost() { ze::HostMethods::getInstance()->clear(); }
FakeHost::~FakeHost() { ze::HostMethods::getInstance()->clear(); }

void FakeHost::add(const std::string& classPath, const std::string& method, const std::string& signature,
                   ze::HostValue reply) {
    ze::HostMethods::getInstance()->registerMethod(classPath, method, signature,
                                                   [this, method, reply](const std::vector<ze::HostValue>& args) {
                                                       m_calls.push_back({method, args});
                                                       return reply;
                                                   });
}

int FakeHost::count(const std::string& method) const {
    int n = 0;
    for (const HostCall& c : m_calls) n += c.method == method;
    return n;
}

void FakeHost::addAll() {
    using namespace velmora::common::android;
    const std::string helper = HOST_CLASS_BASE_ACTIVITY_HELPER, app = HOST_CLASS_USER_APP,
                      act = HOST_CLASS_ACTIVITY, ads = HOST_CLASS_ADS_MANAGER;
    add(helper, "onEvent", "(Ljava/lang/String;)V");
    add(helper, "onEvent", "(Ljava/lang/String;Ljava/lang/String;)V");
    add(helper, "onEventDuration", "(Ljava/lang/String;Ljava/lang/String;I)V");
    add(helper, "gotoUrl", "(Landroid/content/Context;Ljava/lang/String;)V");
    ze::HostMethods::getInstance()->registerMethod(
        helper, "getOnlineConfigParams", "(Ljava/lang/String;)Ljava/lang/String;",
        [this](const std::vector<ze::HostValue>& args) {
            m_calls.push_back({"getOnlineConfigParams", args});
            auto it = params.find(args.empty() ? "" : args[0].s);
            return it == params.end() ? ze::HostValue::null() : it->second;
        });
    add(app, "getAppPkgName", "(Landroid/content/Context;)Ljava/lang/String;", ze::HostValue::text("com.velmora.zolt"));
    add(app, "getVersionName", "(Landroid/content/Context;)Ljava/lang/String;", ze::HostValue::text("1.0.0"));
    add(app, "getAppChannelStatic", "()Ljava/lang/String;", ze::HostValue::text("desktop"));
    add(app, "getDeviceId", "(Z)Ljava/lang/String;", ze::HostValue::text("dev-42"));
    ze::HostMethods::getInstance()->registerMethod(app, "getAppVerType", "()Ljava/lang/String;",
                                                   [this](const std::vector<ze::HostValue>& args) {
                                                       m_calls.push_back({"getAppVerType", args});
                                                       return ze::HostValue::text(editionFlags);
                                                   });
    add(act, "initGame", "()V");
    add(act, "showFeedback", "()V");
    add(act, "showCommentForResult", "()V");
    add(act, "showHintStatic", "(Ljava/lang/String;)V");
    add(act, "showExitGameStatic", "()V");
    add(ads, "showBannerStatic", "(I)V");
    add(ads, "hideBannerStatic", "()V");
    add(ads, "showInterstitialStatic", "()V");
    ze::HostMethods::getInstance()->registerMethod(ads, "isSupportAdsWallStatic", "()Z",
                                                   [this](const std::vector<ze::HostValue>& args) {
                                                       m_calls.push_back({"isSupportAdsWallStatic", args});
                                                       return ze::HostValue::boolean(adsWall);
                                                   });
    add(ads, "showAdsWallStatic", "()V");
    add(ads, "openPubLogoUrl", "()V");
}
