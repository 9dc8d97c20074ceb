// The settings wrapper of the shell: first-load defaults, loading once, reading only.
#include "Shell/CUserDefaultConfig.h"
#include "TestSupport.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Settings.h"

// Forgets the loaded config before and after each test, so that the first GetInstance in a test
// loads from the store which the base fixture has just emptied. Teardown runs in the reverse order
// of setup.
class UserDefaultConfigTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        CUserDefaultConfig::ResetForTests();
    }
    void TearDown() override {
        CUserDefaultConfig::ResetForTests();
        WorldTest::TearDown();
    }
};

TEST_F(UserDefaultConfigTest, FirstLoadWritesEveryDefault) {
    // Taken before the first GetInstance, which stamps the login time, so a fresh stamp can't be
    // lower than this.
    const int before = int(ze::Clock::wallSeconds());
    CUserDefaultConfig* c = CUserDefaultConfig::GetInstance();
    ze::Settings* st = ze::Settings::getInstance();
    EXPECT_TRUE(st->getBoolForKey("isExist", false));
    // The fallback of -5 is no key's default, so a key that was never written can't pass for one
    // that holds the expected value.
    EXPECT_EQ(st->getIntegerForKey("TagMusic", -5), 1);
    EXPECT_EQ(st->getIntegerForKey("TagSound", -5), 1);
    for (const char* k : {"TagGameWay", "TagShareCount", "TagUnclaimed", "TagGainLoginRewardTime", "pop", "merge",
                          "tetris", "model4", "line", "lineup", "TagNewUser"}) {
        EXPECT_TRUE(st->hasKey(k)) << k;
        EXPECT_EQ(st->getIntegerForKey(k, -5), 0) << k;
    }
    EXPECT_GE(c->m_nFirstLoginTime, before);
    EXPECT_EQ(c->m_nFirstLoginTime, c->m_nLastLoginTime);
    EXPECT_EQ(st->getIntegerForKey("TagFirstLoginTime", 0), c->m_nFirstLoginTime);
    EXPECT_EQ(c->m_nMusicSwitch, 1);
}

// A repeated Load returns 1 without touching either side: the member keeps the 0 of the first load
// although the store now says 9, and the deleted isExist is not written again.
TEST_F(UserDefaultConfigTest, SecondLoadDoesNothingEvenAfterTheStoreChanged) {
    CUserDefaultConfig* c = CUserDefaultConfig::GetInstance();
    ze::Settings::getInstance()->setIntegerForKey("TagShareCount", 9);
    ze::Settings::getInstance()->deleteValueForKey("isExist");
    EXPECT_EQ(c->Load(), 1);
    EXPECT_EQ(c->m_nShareCount, 0);
    EXPECT_FALSE(ze::Settings::getInstance()->hasKey("isExist"));
}

TEST_F(UserDefaultConfigTest, StoreWithIsExistIsOnlyRead) {
    ze::Settings* st = ze::Settings::getInstance();
    st->setBoolForKey("isExist", true);
    st->setIntegerForKey("merge", 3);
    // The whole store as text: one comparison then catches a write to any key during the load, not
    // just to the keys named here.
    const std::string before = st->toJson();
    ze::LogCapture log;
    CUserDefaultConfig* c = CUserDefaultConfig::GetInstance();
    EXPECT_EQ(st->toJson(), before);
    EXPECT_TRUE(log.contains("exist true"));
    // This member is fed by the key "merge", which was set to 3 above.
    EXPECT_EQ(c->m_nClickOrderShuziHeti, 3);
    // Absent keys give the same defaults as a first load.
    EXPECT_EQ(c->m_nMusicSwitch, 1);
    EXPECT_EQ(c->m_nSoundSwitch, 1);
    EXPECT_EQ(c->m_nNewUser, 0);
}

TEST_F(UserDefaultConfigTest, FirstLoginTimeSurvivesALaterLaunch) {
    const int first = CUserDefaultConfig::GetInstance()->m_nFirstLoginTime;
    CUserDefaultConfig::ResetForTests();  // the next launch
    // A stamp taken anew in the second launch would be 3600 seconds higher, so the equality below
    // shows that the stored one was read back.
    ze::Clock::advance(3600);
    CUserDefaultConfig* c = CUserDefaultConfig::GetInstance();
    EXPECT_EQ(c->m_nFirstLoginTime, first);
    EXPECT_EQ(ze::Settings::getInstance()->getIntegerForKey("TagFirstLoginTime", 0), first);
}

// The three order setters get different numbers, so a setter that wrote under another mode's key
// would be noticed.
TEST_F(UserDefaultConfigTest, SettersWriteStoreAndMemberThroughTheModeKeys) {
    CUserDefaultConfig* c = CUserDefaultConfig::GetInstance();
    c->SetClickOrderHechengYipian(1);
    c->SetClickOrderShangxiaZuoYou(2);
    c->SetClickOrderTianjiangShuzi(3);
    c->SetNewUser(1);
    ze::Settings* st = ze::Settings::getInstance();
    EXPECT_EQ(st->getIntegerForKey("pop", 0), 1);
    EXPECT_EQ(st->getIntegerForKey("model4", 0), 2);
    EXPECT_EQ(st->getIntegerForKey("tetris", 0), 3);
    EXPECT_EQ(st->getIntegerForKey("TagNewUser", 0), 1);
    EXPECT_EQ(c->m_nClickOrderHechengYipian, 1);
    EXPECT_EQ(c->m_nClickOrderShangxiaZuoYou, 2);
    EXPECT_EQ(c->m_nNewUser, 1);
}
