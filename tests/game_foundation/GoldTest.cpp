// The gold account: applied and refused changes, the cache, the offer wall and the native entry points.
#include <climits>

#include "Gold/MyUserHelper.h"
#include "TestSupport.h"
#include "UserGameHelper.h"
#include "VelmoraAd.h"
#include "platform/Log.h"
#include "platform/Settings.h"

// Checks the gold balance in its two places, the copy in the MyUserHelper singleton and the
// "User_Gold" setting. A change goes through the singleton, which refuses a debt and otherwise
// updates both. The singleton outlives a test, so it is reset before and after each one; a kept
// balance would hide what the next test stores.
class GoldTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        MyUserHelper::ResetForTests();
    }
    void TearDown() override {
        MyUserHelper::ResetForTests();
        WorldTest::TearDown();
    }
    // The default of -99 tells a missing key apart from a stored balance of 0.
    static int stored() { return ze::Settings::getInstance()->getIntegerForKey("User_Gold", -99); }
    static MyUserHelper* gold() { return MyUserHelper::getInstance(); }
};

TEST_F(GoldTest, ChangesAppliedAndRefused) {
    ze::Settings::getInstance()->setIntegerForKey("User_Gold", 10);
    struct Case {
        // Spending exactly the whole balance works (10 - 10 = 0), while one more is refused with
        // result 0 and the balance stays at 10.
        int start, delta, result, after;
    } cases[] = {
        {10, -10, 1, 0}, {10, -11, 0, 10}, {0, 25, 1, 25}, {0, -1, 0, 0}, {7, 0, 1, 7}, {3, 4, 1, 7},
        // A host grant near the top stops at the largest balance instead of wrapping to a debt.
        {INT_MAX - 5, 10, 1, INT_MAX}, {5, INT_MIN, 0, 5},
    };
    for (const Case& c : cases) {
        gold()->setTotalUserGold(c.start);
        EXPECT_EQ(gold()->changeUserGold(c.delta), c.result) << c.start << " + " << c.delta;
        EXPECT_EQ(gold()->getTotalUserGold(), c.after) << c.start << " + " << c.delta;
        // The setting is compared as well, so a change that reached only the memory copy would
        // fail here.
        EXPECT_EQ(stored(), c.after) << c.start << " + " << c.delta;
    }
}

TEST_F(GoldTest, ZeroChangeWritesNothing) {
    EXPECT_EQ(gold()->changeUserGold(0), 1);
    // A change of 0 succeeds without creating the key.
    EXPECT_FALSE(ze::Settings::getInstance()->hasKey("User_Gold"));
}

TEST_F(GoldTest, CacheIsReadOnceAndThenFollowsChanges) {
    ze::Settings::getInstance()->setIntegerForKey("User_Gold", 300);
    EXPECT_EQ(gold()->getTotalUserGold(), 300);
    EXPECT_EQ(gold()->changeUserGold(20), 1);
    // The game instance answers from memory, not from the store.
    ze::Settings::getInstance()->setIntegerForKey("User_Gold", 5);
    // 300 was read once and 20 added, so the answer is 320 although the setting now says 5.
    EXPECT_EQ(gold()->getTotalUserGold(), 320);
    // The UserHelper instance is a separate object that does not share the cached 320 and reads
    // the 5 from the store.
    EXPECT_EQ(UserHelper::getInstance()->getTotalUserGold(), 5);
}

TEST_F(GoldTest, NativeEntryPointsReachTheGameAccount) {
    EXPECT_EQ(Java_com_velmora_game_UserGameHelper_nativeChangeUserGold(nullptr, nullptr, 40), 1);
    // One more than the balance of 40 is refused, so the 40 is still there below.
    EXPECT_EQ(Java_com_velmora_game_UserGameHelper_nativeChangeUserGold(nullptr, nullptr, -41), 0);
    EXPECT_EQ(Java_com_velmora_game_UserGameHelper_nativeGetTotalUserGold(nullptr, nullptr), 40);
    EXPECT_EQ(gold()->getTotalUserGold(), 40);
    EXPECT_EQ(stored(), 40);

    ze::LogCapture log;
    Java_com_velmora_game_UserGameHelper_nativeShareApp(nullptr, nullptr);
    Java_com_velmora_game_UserGameHelper_nativeAfterComment(nullptr, nullptr);
    EXPECT_EQ(log.lines().size(), 2u);

    // Static because the handler is a plain function pointer, and a lambda that captured a local
    // could not be assigned to it.
    static int shares = 0;
    void (*saved)() = g_nativeShareAppHandler;
    g_nativeShareAppHandler = [] { ++shares; };
    Java_com_velmora_game_UserGameHelper_nativeShareApp(nullptr, nullptr);
    g_nativeShareAppHandler = saved;
    EXPECT_EQ(shares, 1);
}

TEST_F(GoldTest, GoldGetOpensTheOfferWallOnlyWhenThereIsOne) {
    FakeHost host;
    host.addAll();
    showGoldGet();
    EXPECT_EQ(host.count("isSupportAdsWallStatic"), 1);
    // The host was asked once and said no, so the wall must not be opened.
    EXPECT_EQ(host.count("showAdsWallStatic"), 0);
    host.adsWall = true;
    showGoldGet();
    EXPECT_EQ(host.count("showAdsWallStatic"), 1);
}
