// The game-over screen: reward per mode, the score texts side by side on the centre line, home,
// restart, back, and the rate prompt it asks for.
#include "BaseHelper/ShareHelper.h"
#include "GameReputationLayer.h"
#include "Gold/MyUserHelper.h"
#include "ShellFixture.h"
#include "Shell/GameDefine.h"
#include "Shell/ModeTable.h"
#include "Shell/ShellHooks.h"
#include "Screens/OverScene.h"
#include "Screens/StartSceneNZolt.h"
#include "driver/Driver.h"
#include "ze.h"

namespace {

// Gives nullptr for a null or empty scene, or when the first child is not the game-over layer. The
// rate prompt test depends on that, since its helper tests the pointer before looking for the
// dialog.
OverScene* overOf(ze::Scene* s) {
    return s && !s->getChildren().empty() ? dynamic_cast<OverScene*>(s->getChildren()[0]) : nullptr;
}

// Passing false lets the search find hidden nodes too, which the checks on the invisible txt_beat
// need. An unknown name or a node that is no Text gives nullptr.
ze::ui::Text* text(const char* name) { return dynamic_cast<ze::ui::Text*>(ze::Driver::findFrontMost(name, false)); }

// Left and right edge of a centre-anchored node in its parent.
float leftOf(ze::Node* n) { return n->getPositionX() - n->getContentSize().width / 2; }
// Holds for an unscaled node anchored in its middle: at x = 420 with width 60 the right edge is
// 450.
float rightOf(ze::Node* n) { return n->getPositionX() + n->getContentSize().width / 2; }

}  // namespace

// The reward is the score divided by the mode's divisor, rounded down: 123456 / 2000 = 61 for the
// 5x5 board, but 4999 / 5000 = 0 for Tetris. The starting balance of 100 shows that the reward is
// added to the gold and does not replace it.
TEST_F(ShellTest, GameOverPaysTheModesRewardAndCentresTheScore) {
    struct Case {
        const GAME_SET* mode;
        int score;
        int reward;
        const char* rewardText;
    };
    const Case cases[] = {
        {&GAME_SET_MODE_44, 0, 0, "Reward 0 Gold"},       {&GAME_SET_MODE_44, 4999, 4, "Reward 4 Gold"},
        {&GAME_SET_MODE_44S, 1000, 2, "Reward 2 Gold"},    {&GAME_SET_MODE_55, 123456, 61, "Reward 61 Gold"},
        {&GAME_SET_MODE_TETRIS, 4999, 0, "Reward 0 Gold"}, {&GAME_SET_MODE_POP, 30000, 3, "Reward 3 Gold"},
    };
    for (const Case& c : cases) {
        // The test framework calls SetUp() once before the test body and TearDown() once after it.
        // Tearing down first keeps the pairs balanced and starts each case from fresh state.
        TearDown();
        SetUp();
        MyUserHelper::getInstance()->setTotalUserGold(100);
        CurGameSet = *c.mode;
        Cur_TotalScore = c.score;
        run(OverScene::createScene());
        ASSERT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), SCENE_TAG_OVER);
        OverScene* over = overOf(ze::Director::getInstance()->getRunningScene());
        ASSERT_NE(over, nullptr);
        EXPECT_NE(over->getChildByTag(OverScene::ROOT_TAG), nullptr);
        EXPECT_EQ(gold(), 100 + c.reward) << c.mode->gameKey << " " << c.score;
        ze::ui::Text* reward = text("txt_reward_gold");
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ(reward->getString(), c.rewardText);
        EXPECT_TRUE(reward->isVisibleInTree());
        EXPECT_FALSE(text("txt_beat")->isVisible()) << "no placing has arrived";

        ze::ui::Text* caption = text("txt_score");
        ze::ui::Text* number = text("txt_score_num");
        EXPECT_EQ(caption->getString(), "Score  ");
        EXPECT_EQ(number->getString(), std::to_string(c.score));
        // Touching, and the pair centred on the screen (integer arithmetic: within a unit or two).
        EXPECT_NEAR(rightOf(caption), leftOf(number), 1.5f);
        EXPECT_NEAR((leftOf(caption) + rightOf(number)) / 2, 360, 1.5f);

        // A second entry (a scene covering it and leaving again) pays nothing more.
        over->onExit();
        // The layer is already entered as part of the running scene, so the exit has to come
        // first. The balance must not move, which means the reward cannot simply be paid on every
        // onEnter().
        over->onEnter();
        EXPECT_EQ(gold(), 100 + c.reward);
    }
}

// In whole numbers 121 / 2 + 60 / 2 is 60 + 30 = 90. The placed pair then spans 269.5 to 450, with
// its middle at 359.75 instead of exactly 360, the kind of rounding the tolerance in the screen
// test allows for.
TEST_F(ShellTest, CentringArithmeticOnKnownWidths) {
    ze::Node* caption = ze::Node::create();
    ze::Node* number = ze::Node::create();
    caption->setContentSize(ze::Size(121, 40));
    number->setContentSize(ze::Size(60, 80));
    caption->setPosition(300, 50);
    number->setPosition(420, 50);
    OverScene::centreScoreTexts(caption, number);
    // h = 90, d = (60 - 300 - 90) + 360 = 30: caption at 330, number at 300 + 90 + 30.
    EXPECT_EQ(caption->getPositionX(), 330);
    EXPECT_EQ(number->getPositionX(), 420);
}

TEST_F(ShellTest, GameOverButtonsAndBackKey) {
    struct Case {
        const char* action;
        int sceneTag;
    };
    // Home and the back key lead to the same scene. Restart goes to the classic scene because the
    // mode set below is the 4x4 board.
    const Case cases[] = {{"btn_gohome", SCENE_TAG_START}, {"key", SCENE_TAG_START}, {"btn_restart", SCENE_TAG_CLASSIC}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        CurGameSet = GAME_SET_MODE_44;
        Cur_TotalScore = 2048;
        run(OverScene::createScene());
        if (std::string(c.action) == "key") key(6);
        else ASSERT_TRUE(tapName(c.action));
        // Outlasts the scene change, so the tag read next belongs to the new scene.
        seconds(1.2f);
        EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), c.sceneTag) << c.action;
    }
    TearDown();
    SetUp();
    // The mode is not set again, so the 4*4 in the expected text relies on CurGameSet being
    // GAME_SET_MODE_44 after SetUp().
    Cur_TotalScore = 2048;
    run(OverScene::createScene());
    ASSERT_TRUE(tapName("btn_share"));
    ASSERT_EQ(count("showShareMenu"), 1);
    EXPECT_EQ(callsOf("showShareMenu")[0].args[1].s, "I got 2048 scores in the Zolt(4*4), come to challenge!");
}

// The prompt needs three game-overs since it was last shown and, once it has been shown, a day
// since then as well. The sixth game-over has the count but not the day; later the day has passed
// but two more game-overs are still refused.
TEST_F(ShellTest, RatePromptOnTheThirdGameOverNotTheFourthToSixth) {
    // Goes through a real scene change each time, because the screen asks for the prompt itself.
    // The wait of 1.2 seconds covers the 1.0 second transition, and the result tells whether the
    // new layer holds the dialog.
    auto gameOver = [this]() -> bool {
        Cur_TotalScore = 10;
        ze::Director::getInstance()->replaceScene(OverScene::createScene(), 1.0f);
        seconds(1.2f);
        OverScene* over = overOf(ze::Director::getInstance()->getRunningScene());
        return over && over->getChildByName("reputation_dialog") != nullptr;
    };
    // Gives the first replaceScene() a running scene to fade from.
    run(ze::Scene::create());
    std::vector<bool> shown;
    for (int i = 0; i < 6; ++i) {
        shown.push_back(gameOver());
        ze::Clock::advance(10);
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false, false, false}));
    // Six game-overs with one prompt among them leave 6 - 1 = 5 interstitials.
    EXPECT_EQ(count("showInterstitialStatic"), 5) << "an interstitial when the prompt stays away";
    // Shown a day later again (after three more game-overs), since the player never rated.
    ze::Clock::advance(86400);
    // The four steps of 10 seconds since the showing come on top of the 86400, so the day is over,
    // and this is the fourth game-over since then.
    EXPECT_TRUE(gameOver());

    // The dialog keeps touches from the screen below; "no" closes it.
    OverScene* over = overOf(ze::Director::getInstance()->getRunningScene());
    ASSERT_NE(over, nullptr);
    // A true result means only that the button was found and tapped. Whether the dialog kept the
    // touch is seen from the scene tag after the time a change would have taken.
    ASSERT_TRUE(tapName("btn_gohome"));
    seconds(1.2f);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), SCENE_TAG_OVER) << "home is under the dialog";
    ASSERT_TRUE(tapName("reputation_no"));
    EXPECT_EQ(over->getChildByName("reputation_dialog"), nullptr);

    // The back key answers an open prompt first, and only then leaves the screen.
    ze::Clock::advance(86401);
    // The showing above started the count again, so two game-overs are refused although more than
    // a day has passed; the third one shows the prompt.
    for (int i = 0; i < 2; ++i) ASSERT_FALSE(gameOver());
    ASSERT_TRUE(gameOver());
    over = overOf(ze::Director::getInstance()->getRunningScene());
    ASSERT_NE(over, nullptr);
    // The first press only closes the dialog. The screen stays, so the pointer taken before the
    // press is still good for the check, and a second press is needed to reach the menu.
    key(6);
    seconds(1.2f);
    EXPECT_EQ(over->getChildByName("reputation_dialog"), nullptr);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), SCENE_TAG_OVER);
    key(6);
    seconds(1.2f);
    EXPECT_EQ(ze::Director::getInstance()->getRunningScene()->getTag(), SCENE_TAG_START);
}

// Follows the prompt through a visit to the rating page: the yes button opens the page and closes
// the dialog, and a recorded visit switches the button to its other picture the next time.
TEST_F(ShellTest, RatePromptYesOpensTheRatingPageAndAfterAVisitShowsYes2) {
    run(ze::Scene::create());
    ze::Node* parent = ze::Director::getInstance()->getRunningScene();
    EXPECT_EQ(GameReputationLayer::yesPictureName(), "reputation/pass_barrier_reputation_yes_en.png");
    // With 1 as the second argument the very first request shows the dialog. The return value is 1
    // when it was shown and 0 when it was not.
    EXPECT_EQ(GameReputationLayer::showReputationDialog(parent, 1, 3), 1);
    frames(1);
    ASSERT_TRUE(tapName("reputation_yes"));
    EXPECT_EQ(count("showCommentForResult"), 1);
    EXPECT_EQ(parent->getChildByName("reputation_dialog"), nullptr);

    velmora::common::afterComment();
    EXPECT_EQ(GameReputationLayer::yesPictureName(), "reputation/pass_barrier_reputation_yes2_en.png");
    // A second later than a full day, so the earlier showing no longer holds the prompt back.
    ze::Clock::advance(86401);
    EXPECT_EQ(GameReputationLayer::showReputationDialog(parent, 1, 3), 1);
    ze::Node* dialog = parent->getChildByName("reputation_dialog");
    ASSERT_NE(dialog, nullptr);
    auto* yes = dynamic_cast<ze::MenuItemImage*>(ze::Driver::findFrontMost("reputation_yes", true));
    ASSERT_NE(yes, nullptr);
    EXPECT_NE(yes->getNormalImage()->getFileName().find("yes2_en"), std::string::npos);
    // The dialog has been shown twice, but only the second showing came after a recorded visit, so
    // the counter stands at 1.
    EXPECT_EQ(ze::Settings::getInstance()->getIntegerForKey("reputation_times", 0), 1) << "counted after a visit";

    host.editionFlags = "NO_COMMENT_REWARD";
    // With the visit count back at 0, only the edition flag can still select the yes2 picture.
    ze::Settings::getInstance()->setIntegerForKey("user_commentCount", 0);
    EXPECT_EQ(GameReputationLayer::yesPictureName(), "reputation/pass_barrier_reputation_yes2_en.png");
    // The language override changes the ending of the picture names from _en to _zh.
    ze::Language::setOverride(1);
    EXPECT_EQ(GameReputationLayer::pictureName("pass_barrier_reputation_bg"),
              "reputation/pass_barrier_reputation_bg_zh.png");
}

namespace {

// Stands in for the ranking service for one test and puts the real one back afterwards.
struct FakeRanking {
    // Static because the hooks are plain function pointers: a lambda turned into one cannot
    // capture an object. The lists are therefore shared, and two instances must not be alive at
    // the same time.
    static std::vector<std::vector<int>> posts;
    // Filled by the test and drained by the take hook, like answers arriving from the service.
    static std::vector<ShellRankPlacing> queue;
    // Member initialisers run before the constructor body, so the real hooks are saved before they
    // are replaced. Moving the saving behind the assignments would store the fakes.
    void (*savedPost)(int, int, int) = g_shellPostGameOver;
    void (*savedTake)(std::vector<ShellRankPlacing>*) = g_shellTakePlacings;
    FakeRanking() {
        // The static lists outlive the object, so anything left from an earlier instance has to
        // go.
        posts.clear();
        queue.clear();
        g_shellPostGameOver = [](int rankId, int best, int score) { posts.push_back({rankId, best, score}); };
        g_shellTakePlacings = [](std::vector<ShellRankPlacing>* out) {
            // Adds to whatever the caller already holds, and the clearing afterwards hands each
            // placing out once only.
            out->insert(out->end(), queue.begin(), queue.end());
            queue.clear();
        };
    }
    // Runs on every way out of the test, including the early return of a failed ASSERT, so the
    // fakes do not stay installed for later tests.
    ~FakeRanking() {
        g_shellPostGameOver = savedPost;
        g_shellTakePlacings = savedTake;
    }
};
std::vector<std::vector<int>> FakeRanking::posts;
std::vector<ShellRankPlacing> FakeRanking::queue;

}  // namespace

TEST_F(ShellTest, GameOverPostsTheStoredBestAndShowsTheLastPlacing) {
    FakeRanking ranking;
    CurGameSet = GAME_SET_MODE_55;
    Cur_TotalScore = 700;
    run(OverScene::createScene());
    ASSERT_EQ(FakeRanking::posts.size(), 1u);
    // The entries are rank id, best and score. Without a stored best the score itself is sent as
    // the best, hence 700 twice.
    EXPECT_EQ(FakeRanking::posts[0], (std::vector<int>{GAME_SET_MODE_55.rankId, 700, 700})) << "no stored best";

    ze::Settings::getInstance()->setIntegerForKey(GAME_SET_MODE_55.keyBestScore, 5000);
    run(OverScene::createScene());
    ASSERT_EQ(FakeRanking::posts.size(), 2u);
    // A stored best is sent as it is, next to the lower score of this game.
    EXPECT_EQ(FakeRanking::posts[1], (std::vector<int>{GAME_SET_MODE_55.rankId, 5000, 700}));

    ze::ui::Text* beat = text("txt_beat");
    ASSERT_NE(beat, nullptr);
    // Frames without an answer leave the text hidden.
    frames(2);
    EXPECT_FALSE(beat->isVisible());
    // Two answers in one frame: the second one's text stays.
    FakeRanking::queue = {{10, 30, 0}, {1, 2, 1}};
    frames(1);
    EXPECT_TRUE(beat->isVisible());
    // The text comes from {1, 2, 1}: 2 * 100 / 4 = 50. The answer before it would have given 30 *
    // 100 / 40 = 75.
    EXPECT_EQ(beat->getString(), "50% players be defeated");
    EXPECT_TRUE(FakeRanking::queue.empty());
}

// The expected values follow b * 100 / (a + b + c), cut to 0..100, with 0 for a zero sum. {-1, 3,
// 0} gives 150, so 100; {5, -2, 0} gives a negative share, so 0; {-4, 2, 2} sums to 0. Three
// counts of 2147483647 do not fit a 32-bit sum, so the arithmetic has to be wider to reach 33.
TEST_F(ShellTest, BeatShareStaysWithinZeroToHundredWhateverTheCounts) {
    struct Case {
        ShellRankPlacing counts;
        int percent;
    };
    const Case cases[] = {
        {{1, 1, 1}, 33},     {{0, 5, 0}, 100},           {{0, 0, 0}, 0},          {{7, 0, 3}, 0},
        {{-1, 3, 0}, 100},   {{5, -2, 0}, 0},            {{-4, 2, 2}, 0},         {{1, 2147483647, -2147483647}, 100},
        {{2147483647, 2147483647, 2147483647}, 33},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverScene::beatPercent(c.counts), c.percent)
            << c.counts.a << " " << c.counts.b << " " << c.counts.c;
}

TEST_F(ShellTest, RatePromptThatCannotBeBuiltCountsNoShowing) {
    ze::Settings* st = ze::Settings::getInstance();
    // Five requests are already more than the 3 passed below, so a refusal cannot come from too
    // few of them.
    st->setIntegerForKey("reputation_req_times", 5);
    // No parent to show it in.
    EXPECT_EQ(GameReputationLayer::showReputationDialog(nullptr, 3, 3), 0);
    // A failed attempt must not be recorded as a showing.
    EXPECT_EQ(st->getIntegerForKey("reputation_time", 0), 0);

    // The button pictures cannot be found: no dialog, so nothing locks the screen below.
    ze::FileUtils::getInstance()->setSearchPaths({"res-zolt/", "res-zolt/pub/"});
    // The scene gives the call a valid parent, which leaves the missing pictures as the reason for
    // the refusal.
    run(ze::Scene::create());
    ze::Node* parent = ze::Director::getInstance()->getRunningScene();
    EXPECT_EQ(GameReputationLayer::showReputationDialog(parent, 3, 3), 0);
    EXPECT_EQ(parent->getChildByName("reputation_dialog"), nullptr);
    EXPECT_EQ(st->getIntegerForKey("reputation_time", 0), 0);
    // Only growth is checked, so the test does not fix how many of the two refused calls are
    // counted.
    EXPECT_GT(st->getIntegerForKey("reputation_req_times", 0), 5) << "the requests still count";
}
