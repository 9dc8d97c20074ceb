// Share, comment and game-over rewards, and the share menu of our share layer.
#include "AppDelegate.h"
#include "BaseHelper/ShareHelper.h"
#include "Gold/MyUserHelper.h"
#include "Gold/Reward.h"
#include "PubFunc/PUB_Function.h"
#include "ShellFixture.h"
#include "Shell/GameDefine.h"
#include "UserGameHelper.h"
#include "ze.h"

// Each divisor is tried at its edges, as the division rounds down. For 2000 the scores 0 and 1999
// pay 0, 2000 pays 1 and 14003 pays 7.
TEST_F(ShellTest, RewardGoldDividesTheScoreByTheModesDivisor) {
    struct Case {
        const GAME_SET* mode;
        int divisor;
    };
    const Case cases[] = {{&GAME_SET_MODE_44, 1000},    {&GAME_SET_MODE_44S, 500},   {&GAME_SET_MODE_55, 2000},
                          {&GAME_SET_MODE_TETRIS, 5000}, {&GAME_SET_MODE_MERGE, 1000}, {&GAME_SET_MODE_LINE, 5000},
                          {&GAME_SET_MODE_LINEUP, 8000}, {&GAME_SET_MODE_POP, 10000}};
    for (const Case& c : cases) {
        CurGameSet = *c.mode;
        for (int score : {0, c.divisor - 1, c.divisor, 7 * c.divisor + 3})
            EXPECT_EQ(calRewardGold(score), score / c.divisor) << c.mode->gameKey << " " << score;
    }
    GAME_SET odd = GAME_SET_MODE_44;
    odd.gameId = 42;
    CurGameSet = odd;
    // A gameId outside the table still pays: 2500 gives 2, as a divisor of 1000 does.
    EXPECT_EQ(calRewardGold(2500), 2);
}

TEST_F(ShellTest, ShareTextsFromDefaultsAndRemoteParameters) {
    CurGameSet = GAME_SET_MODE_44;
    EXPECT_EQ(buildShareText(1234), "I got 1234 scores in the Zolt(4*4), come to challenge!");
    // A negative score means there is no result to tell, so the general invitation is used.
    EXPECT_EQ(buildShareText(-1), "come to challenge Zolt !");
    ze::Language::setOverride(1);
    CurGameSet = GAME_SET_MODE_POP;
    EXPECT_EQ(buildShareText(77), "我在Zolt(合成一片)中获得了77分，有兴趣的来挑战下");
    // A remote text wins; "" counts as unset; only the first of each placeholder is replaced.
    host.params["ZhShare2"] = ze::HostValue::text("{1}: {0} {0}");
    // {1} becomes the mode name and {0} the score. The second {0} stays in the text because a
    // placeholder is replaced once.
    EXPECT_EQ(buildShareText(5), "合成一片: 5 {0}");
    host.params["ZhShare2"] = ze::HostValue::text("");
    EXPECT_EQ(buildShareText(5), "我在Zolt(合成一片)中获得了5分，有兴趣的来挑战下");
}

TEST_F(ShellTest, ShareMenuGetsTheTextAndTheDictionaryTheUrlOnlyWhenSet) {
    shareApp(1234);
    ASSERT_EQ(count("showShareMenu"), 1);
    HostCall call = callsOf("showShareMenu")[0];
    ASSERT_EQ(call.args.size(), 2u);
    EXPECT_EQ(call.args[0].s, "I got 1234 scores in the Zolt(4*4), come to challenge!");
    // The host gets the same text in both arguments.
    EXPECT_EQ(call.args[1].s, call.args[0].s);
    velmora::common::ShareDict dict = velmora::common::getLastShareContent();
    EXPECT_EQ(dict.count("url"), 0u);
    EXPECT_EQ(dict["type"], "2");
    EXPECT_EQ(dict["image"], "/data/data/com.velmora.zolt/files/app_show.png");
    // Answering ends the pending share. Without it the next shareApp() would be refused, since one
    // menu may be open at a time.
    answerShare(0);

    host.params["ShareUrl"] = ze::HostValue::text("https://zolt.example/s");
    shareApp(-1);
    EXPECT_EQ(velmora::common::getLastShareContent().at("url"), "https://zolt.example/s");
    // One menu at a time: a second request while it is open does not open another.
    shareApp(-1);
    // The first and second requests opened a menu; the third came while the second was still open
    // and adds nothing.
    EXPECT_EQ(count("showShareMenu"), 2);
    answerShare(0);
    EXPECT_FALSE(velmora::common::isSharePending());
}

// A reward needs both clocks to agree: a day by the stored date and ten minutes by the tick count.
// Each step below changes one of the two, and the balance grows by 20 only when neither objects.
TEST_F(ShellTest, ShareRewardOncePerDayAndTenMinutesOfTicks) {
    MyUserHelper::getInstance()->setTotalUserGold(0);
    auto shareAndAnswer = [this](int choice) {
        shareApp(-1);
        answerShare(choice);
    };
    shareAndAnswer(0);
    EXPECT_EQ(gold(), 0) << "a cancelled share pays nothing";
    EXPECT_TRUE(m_log->contains("Share Cancel"));
    // A cancelled share stores no date, so it does not use up the day's reward.
    EXPECT_EQ(ze::Settings::getInstance()->getStringForKey("user_lastShareDate", ""), "");

    shareAndAnswer(1);
    EXPECT_EQ(gold(), 20);
    EXPECT_TRUE(toasted("Daily share get 20 golds"));
    EXPECT_TRUE(m_log->contains("Share Ok"));

    ze::Clock::advance(60);
    shareAndAnswer(1);
    EXPECT_EQ(gold(), 20) << "a minute later";

    // 25 hours later on a device restarted meanwhile: its tick count is below the stored one.
    ze::Clock::advance(25 * 3600);
    // The stored tick lies ahead of the current one, so the difference is negative. That must not
    // be taken for a short wait, and the day by the date decides: 20 + 20 = 40.
    ze::Settings::getInstance()->setIntegerForKey("user_lastShareTime", PUB_GetTickCount() + 5000000);
    shareAndAnswer(1);
    EXPECT_EQ(gold(), 40);

    // Wall clock says a day passed but the ticks say five minutes: no reward.
    ze::Settings::getInstance()->setStringForKey("user_lastShareDate",
                                                 PUB_TmToStr(PUB_GetCurrentTime() - 90000, "%Y-%m-%d %H:%M:%S"));
    // The ticks are milliseconds: 300000 is five minutes, under the ten required, although the
    // date set above is 90000 seconds or 25 hours old.
    ze::Settings::getInstance()->setIntegerForKey("user_lastShareTime", PUB_GetTickCount() - 300000);
    shareAndAnswer(1);
    EXPECT_EQ(gold(), 40);

    // No share layer in the host: the share fails and pays nothing.
    ze::HostMethods::getInstance()->unregisterMethod(velmora::common::SHARE_MENU_CLASS, "showShareMenu",
                                                     "(Ljava/lang/String;Ljava/lang/String;)I");
    // Two days are enough for both rules, so the unpaid share below can only come from the missing
    // host method.
    ze::Clock::advance(2 * 86400);
    shareApp(-1);
    EXPECT_TRUE(m_log->contains("Share Failed"));
    // No answer will ever arrive for this share, so the failure itself has to clear the pending
    // state or later shares would be blocked.
    EXPECT_FALSE(velmora::common::isSharePending());
    EXPECT_EQ(gold(), 40);
}

TEST_F(ShellTest, CommentRewardAfterTenMinutesOnceAndNeverWithTheEditionFlag) {
    // Fetched once and used after each TearDown() and SetUp(), so the settings object has to
    // outlive both.
    ze::Settings* st = ze::Settings::getInstance();
    for (bool limited : {false, true}) {
        TearDown();
        SetUp();
        if (limited) host.editionFlags = "CHANNEL_X NO_COMMENT_REWARD";
        MyUserHelper::getInstance()->setTotalUserGold(0);
        velmora::common::checkComment(commentReward, 600);
        // The default "-" tells a key that was never written from one that holds an empty text.
        EXPECT_EQ(st->getStringForKey("user_lastComment", "-"), "-") << "nothing before a visit";

        velmora::common::afterComment();
        std::string first = st->getStringForKey("user_lastComment", "");
        ze::Clock::advance(30);
        velmora::common::afterComment();
        // A second visit raises the count but keeps the first visit's time, so visiting again does
        // not restart the wait.
        EXPECT_EQ(st->getStringForKey("user_lastComment", ""), first);
        EXPECT_EQ(velmora::common::getCommentCount(), 2);

        velmora::common::checkComment(commentReward, 600);
        EXPECT_EQ(st->getStringForKey("user_lastComment", ""), first) << "too early";
        // Together with the 30 seconds above this makes 630, past the limit of 600.
        ze::Clock::advance(600);
        velmora::common::checkComment(commentReward, 600);
        EXPECT_EQ(st->getStringForKey("user_lastComment", ""), "REWARD");
        // The edition flag withholds only the gold. The mark REWARD is written in both cases, so
        // the visit is settled either way.
        EXPECT_EQ(gold(), limited ? 0 : 500);
        velmora::common::checkComment(commentReward, 600);
        EXPECT_EQ(gold(), limited ? 0 : 500) << "paid once";
    }
}

// Launching comes first, as the native calls depend on what it sets up. Both are made with null
// arguments, so this path must work without a Java environment.
TEST_F(ShellTest, NativeCallsReachShareAndCommentAfterLaunch) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    Java_com_velmora_game_UserGameHelper_nativeShareApp(nullptr, nullptr);
    ASSERT_EQ(count("showShareMenu"), 1);
    EXPECT_EQ(callsOf("showShareMenu")[0].args[1].s, "come to challenge Zolt !");
    // Closes the menu opened above, so no share is left pending.
    answerShare(0);
    Java_com_velmora_game_UserGameHelper_nativeAfterComment(nullptr, nullptr);
    EXPECT_EQ(velmora::common::getCommentCount(), 1);
    EXPECT_NE(ze::Settings::getInstance()->getStringForKey("user_lastComment", ""), "");
}

TEST_F(ShellTest, StoredTimesThatDoNotParseCountAsLongPast) {
    ze::Settings* st = ze::Settings::getInstance();
    // Plain words, a date of zeros, a date without its time and a year of five digits must all be
    // treated alike: as a moment long ago, not as now or as an error.
    for (const char* stored : {"garbage", "0-0-0 0:0:0", "2024-05-01", "99999-01-01 00:00:00"}) {
        TearDown();
        SetUp();
        MyUserHelper::getInstance()->setTotalUserGold(0);
        // A share long ago by the ticks, with a date nobody can read: paid, and the date rewritten.
        st->setStringForKey("user_lastShareDate", stored);
        // 700000 ms is about 11.7 minutes, so the tick rule is met and only the unreadable date is
        // left to decide.
        st->setIntegerForKey("user_lastShareTime", PUB_GetTickCount() - 700000);
        EXPECT_TRUE(velmora::common::checkShare(shareReward, 86400)) << stored;
        // A readable date is written back: the form YYYY-MM-DD HH:MM:SS has 19 characters.
        EXPECT_EQ(st->getStringForKey("user_lastShareDate", "").size(), 19u);
        // The ticks still hold their own rule.
        st->setStringForKey("user_lastShareDate", stored);
        // The share just paid has renewed the stored ticks, so the ten minutes have not passed,
        // even though the date is unreadable again.
        EXPECT_FALSE(velmora::common::checkShare(shareReward, 86400)) << stored;

        st->setStringForKey("user_lastComment", stored);
        velmora::common::checkComment(commentReward, 600);
        EXPECT_EQ(st->getStringForKey("user_lastComment", ""), "REWARD") << stored;
        // 20 for the one paid share and 500 for the comment; the refused share adds nothing.
        EXPECT_EQ(gold(), 520) << stored;
    }
    // A visit time ahead of the clock (the clock was put back) waits until it has passed.
    st->setStringForKey("user_lastComment", PUB_TmToStr(PUB_GetCurrentTime() + 3600, "%Y-%m-%d %H:%M:%S"));
    // The visit lies 3600 seconds ahead, so the time passed is negative and under 600. The entry
    // stays unsettled, unlike a text that cannot be read.
    velmora::common::checkComment(commentReward, 600);
    EXPECT_NE(st->getStringForKey("user_lastComment", ""), "REWARD");
}
