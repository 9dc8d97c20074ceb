// Launch sequence and the background / foreground handlers.
#include <stdlib.h>

#include <algorithm>

#include "AppDelegate.h"
#include "Drop/TetrisScene.h"
#include "Gold/MyUserHelper.h"
#include "ShellFixture.h"
#include "Shell/CUserDefaultConfig.h"
#include "Shell/GameDefine.h"
#include "Shell/ShellHooks.h"
#include "Screens/StartSceneNZolt.h"
#include "Shell/StatHelper.h"
#include "ze.h"

namespace {

// A fresh process: singletons forget what they read, the director starts empty.
void newProcess() {
    // Only state held in memory is dropped. The settings store stays open, so the next launch
    // reads what the previous one saved, which is what the tests of a second launch rely on.
    ze::Director::reset();
    CUserDefaultConfig::ResetForTests();
    MyUserHelper::ResetForTests();
}

bool hasPath(const std::string& p) {
    // Compares whole strings, so a path must be given exactly as it was added, including the slash
    // at its end.
    const auto& v = ze::FileUtils::getInstance()->getSearchPaths();
    return std::find(v.begin(), v.end(), p) != v.end();
}

}  // namespace

TEST_F(ShellTest, FirstLaunchGivesGoldAndMarksTheUserSecondChangesNothing) {
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    frames(1);
    ze::Settings* st = ze::Settings::getInstance();
    EXPECT_EQ(gold(), 300);
    std::string date = st->getStringForKey("user_lastPlayDate", "");
    EXPECT_EQ(date.size(), 19u) << date;  // "%Y-%m-%d %H:%M:%S"
    EXPECT_EQ(st->getIntegerForKey("TagNewUser", 0), 1);
    ASSERT_NE(ze::Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), SCENE_TAG_START);
    EXPECT_EQ(count("initGame"), 1);

    // The player spends gold; a later launch neither refills it nor rewrites the first-run marks.
    MyUserHelper::getInstance()->changeUserGold(-180);
    // The stored date is precise to the second, so without this step a second launch that rewrote
    // it could produce the same text and go unnoticed.
    ze::Clock::advance(5);
    newProcess();
    AppDelegate again;
    ASSERT_TRUE(again.applicationDidFinishLaunching());
    // 300 from the first launch less the 180 spent; a second gift would show as 420 and a refill
    // as 300.
    EXPECT_EQ(gold(), 120);
    EXPECT_EQ(st->getStringForKey("user_lastPlayDate", ""), date);
    EXPECT_EQ(st->getIntegerForKey("TagNewUser", 0), 1);
}

TEST_F(ShellTest, LaunchReportOnANewDaySendsSixClickOrderEvents) {
    struct Case {
        int classicOrder, popOrder;
        std::vector<std::string> events;
    };
    // Each order shows up in one event: classicOrder 1 turns model4 into "click1", popOrder 2
    // turns pop into "click2", and 0 gives "noclick". The other four events stay "noclick" in both
    // cases.
    const Case cases[] = {
        {0, 0, {"noclick|pop", "noclick|merge", "noclick|tetris", "noclick|model4", "noclick|line", "noclick|lineup"}},
        {1, 2, {"click2|pop", "noclick|merge", "noclick|tetris", "click1|model4", "noclick|line", "noclick|lineup"}},
    };
    for (const Case& c : cases) {
        // Ends the current fixture and sets up a new one, so each case begins with a first launch.
        // The framework's own SetUp and TearDown enclose the loop, which keeps the calls paired.
        TearDown();
        SetUp();
        { AppDelegate first; first.applicationDidFinishLaunching(); }
        // Set after the first launch and before newProcess, so the later launches have to find the
        // orders in the store and not in the singleton's memory.
        CUserDefaultConfig::GetInstance()->SetClickOrderShangxiaZuoYou(c.classicOrder);
        CUserDefaultConfig::GetInstance()->SetClickOrderHechengYipian(c.popOrder);
        EXPECT_TRUE(labelledEvents().empty()) << "the first run only records the day";

        // Same day: nothing; a day later: the six events.
        newProcess();
        { AppDelegate sameDay; sameDay.applicationDidFinishLaunching(); }
        EXPECT_TRUE(labelledEvents().empty());
        // 86400 seconds is one full day, so the date changes whatever the time of day was.
        ze::Clock::advance(86400);
        newProcess();
        { AppDelegate nextDay; nextDay.applicationDidFinishLaunching(); }
        EXPECT_EQ(labelledEvents(), c.events);
        EXPECT_TRUE(m_log->contains(c.events[0].substr(0, c.events[0].find('|')) + ", pop"));
    }
}

TEST_F(ShellTest, SearchPathsAndGuidePreloadsFollowTheLanguage) {
    struct Case {
        const char* locale;
        bool chinese;
    };
    const Case cases[] = {{"zh_CN.UTF-8", true}, {"en_US.UTF-8", false}, {"fr_FR.UTF-8", false}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // Emptied so that a path left by the previous language cannot satisfy or spoil the checks
        // below.
        ze::FileUtils::getInstance()->setSearchPaths({});
        // A fixed language would hide LC_ALL, so the override is lifted before the locale is set.
        // The French case then expects the English resources.
        ze::Language::setOverride(-1);
        setenv("LC_ALL", c.locale, 1);
        AppDelegate app;
        app.applicationDidFinishLaunching();
        // The guide pictures are loaded in the background; looking them up before the loads have
        // finished would make the result depend on timing.
        ze::TextureCache::getInstance()->waitForAsync();
        frames(2);
        const char* lang = c.chinese ? "zh" : "en";
        const char* other = c.chinese ? "en" : "zh";
        EXPECT_TRUE(hasPath(std::string("res-zolt/") + lang + "/")) << c.locale;
        EXPECT_TRUE(hasPath("res-zolt/pub/"));
        EXPECT_TRUE(hasPath(std::string("PublicRes/") + lang + "/"));
        EXPECT_FALSE(hasPath(std::string("res-zolt/") + other + "/")) << c.locale;
        std::string guide = std::string("guide_classic_") + lang + "/1.png";
        EXPECT_NE(ze::TextureCache::getInstance()->getTextureForKey(guide), nullptr) << guide;
        EXPECT_NE(ze::TextureCache::getInstance()->getTextureForKey("guide_tetris_" + std::string(lang) + "/3.png"),
                  nullptr);
        unsetenv("LC_ALL");
        // The English and French cases look for the same guide keys, so textures kept from one
        // would let the next pass without loading anything.
        ze::TextureCache::getInstance()->removeAllTextures();
    }
}

TEST_F(ShellTest, BackgroundStopsPlayTimeOnlyInPlayingScenes) {
    // Tags of the scenes a game is played in; the merge scene (5) is not one of them.
    // Only the drop scene (2) is asked to pause its game.
    struct Case {
        int tag;
        bool timed;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {4, true}, {5, false}, {6, true},
                          {7, true},  {8, false}, {9, false}};
    // Static because a lambda without captures is needed to fit the plain function pointer, and
    // such a lambda can still reach a static variable.
    static int s_pauses;
    void (*savedPause)() = g_shellPauseDropGame;
    g_shellPauseDropGame = []() { ++s_pauses; };
    AppDelegate app;
    for (const Case& c : cases) {
        s_pauses = 0;
        host.clearCalls();
        ze::Director::reset();
        ze::Scene* s = ze::Scene::create();
        s->setTag(c.tag);
        run(s);
        Stat_GameStartTime(CurGameSet.gameKey);
        ze::Clock::advance(2);
        app.applicationDidEnterBackground();
        // Cleared while in the background, so a value above 0 after the return can only have been
        // set by the foreground handler.
        s_play_s_time = 0;
        EXPECT_FALSE(ze::Director::getInstance()->isAnimationRunning());
        EXPECT_EQ(count("onEventDuration"), c.timed ? 1 : 0) << "tag " << c.tag;
        EXPECT_EQ(s_pauses, c.tag == 2 ? 1 : 0) << "tag " << c.tag;
        app.applicationWillEnterForeground();
        EXPECT_TRUE(ze::Director::getInstance()->isAnimationRunning());
        // Coming back to a playing scene starts the clock again.
        EXPECT_EQ(s_play_s_time > 0, c.timed) << "tag " << c.tag;
        // The clock is a global; left running, it would carry over into the next case, which may
        // be an untimed scene.
        s_play_s_time = 0;
    }
    // The hook is a global too and must be put back, or later tests would count pauses here
    // instead of pausing the game.
    g_shellPauseDropGame = savedPause;
}

TEST_F(ShellTest, BackgroundDuringRealGamesOfMergeAndDrop) {
    // The merge board runs its clock but sends no play time on background; a drop game in play is
    // paused, one that is already paused stays as it is.
    AppDelegate app;
    struct Case {
        const char* button;
        int tag;
        bool timed;
    };
    const Case cases[] = {{"btn_mmerge", 5, false}, {"btn_mtetris", 2, true}};
    for (const Case& c : cases) {
        run(AppDelegate::getStartScene());
        ASSERT_TRUE(tapName(c.button)) << c.button;
        // Gives the scene change time to finish, since the checks below need the game's scene to
        // be the running one.
        seconds(1.5f);
        ze::Scene* running = ze::Director::getInstance()->getRunningScene();
        ASSERT_NE(running, nullptr);
        ASSERT_EQ(running->getTag(), c.tag) << c.button;
        // Forgets the host calls made while the game was starting, so the count covers only what
        // going to the background sends.
        host.clearCalls();
        ze::Clock::advance(2);
        app.applicationDidEnterBackground();
        EXPECT_EQ(count("onEventDuration"), c.timed ? 1 : 0) << c.button;
        if (c.tag == 2) {
            ASSERT_NE(TetrisScene::getInstance(), nullptr);
            // The hook is not replaced in this test, so the state of the game itself has to show
            // the pause.
            EXPECT_EQ(TetrisScene::getInstance()->getGameState(), ZOLT_STATE_PAUSED);
        }
        app.applicationWillEnterForeground();
        s_play_s_time = 0;
    }
}
