// The offer wall of the desktop host with the real game library: absent unless the demo option
// turns it on, and then paying through the library's exported nativeChangeUserGold.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DesktopHost.h"
#include "HeadlessEngineSuite.h"
#include "Gold/MyUserHelper.h"
#include "Gold/UserHelper.h"
#include "VelmoraAd.h"
#include "core/Director.h"
#include "platform/Application.h"
#include "platform/HostMethods.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace {

class OfferWallTest : public zt::HeadlessEngineSuite {
protected:
    static void SetUpTestSuite() { setUpEngine("zolt-wall", ZOLT_RES_DIR); }
    static void TearDownTestSuite() {
        ze::HostMethods::getInstance()->clear();
        zt::removeTree(dataDir());
    }
    void SetUp() override {
        ze::Director::reset();
        ze::Settings::getInstance()->setIntegerForKey("User_Gold", 50);
        MyUserHelper::ResetForTests();
    }
    void TearDown() override {
        MyUserHelper::ResetForTests();
        ze::Director::reset();
    }
    void host(bool demoWall) {
        zolt::desktop::HostConfig cfg;
        cfg.dataDir = dataDir();
        cfg.version = "1.0.0";
        cfg.demoOfferWall = demoWall;
        ze::HostMethods::getInstance()->clear();
        zolt::desktop::registerDesktopHost(cfg);
    }
    static int cached() { return MyUserHelper::getInstance()->getTotalUserGold(); }
    static int stored() { return ze::Settings::getInstance()->getIntegerForKey("User_Gold", -1); }
};

}  // namespace

TEST_F(OfferWallTest, AbsentWithoutTheDemoOption) {
    host(false);
    EXPECT_EQ(cached(), 50);
    ze::LogCapture log;
    showGoldGet();  // what the game does when a purchase is refused
    VelmoraAd::showAdsWall();  // even asked directly, the desktop has nothing to pay
    ze::Director::getInstance()->mainLoop(1.0 / 60);
    EXPECT_FALSE(VelmoraAd::isSupportAdsWall());
    EXPECT_TRUE(log.contains("jni:isSupportAdsWall true"));  // the method exists and answers false
    EXPECT_TRUE(log.contains("host: no offer wall on desktop"));
    EXPECT_EQ(cached(), 50);
    EXPECT_EQ(stored(), 50);
}

TEST_F(OfferWallTest, DemoWallGrantsGoldThroughTheNativeCallOnTheEngineThread) {
    host(true);
    EXPECT_EQ(cached(), 50);
    ze::LogCapture log;
    showGoldGet();
    EXPECT_TRUE(log.contains("jni:showAdsWall true"));
    EXPECT_EQ(cached(), 50) << "the grant waits for the engine thread's next frame";
    ze::Director::getInstance()->mainLoop(1.0 / 60);
    // The game account's cache and the store both moved: the grant went through MyUserHelper.
    EXPECT_EQ(cached(), 150);
    EXPECT_EQ(stored(), 150);
    EXPECT_TRUE(log.contains("host: demo offer wall granted 100 gold (applied 1)"));

    showGoldGet();
    ze::Director::getInstance()->mainLoop(1.0 / 60);
    EXPECT_EQ(cached(), 250);
    EXPECT_EQ(stored(), 250);
}
