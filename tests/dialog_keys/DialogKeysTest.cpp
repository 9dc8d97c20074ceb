// The item dialog and the rate prompt from the keyboard, keys sent as the window sends them (the
// driver's press): Enter or Space takes the affirmative answer, Escape the other one, and while a
// dialog is open the screen behind it hears no key.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "GameReputationLayer.h"
#include "Gold/GameItemUI.h"
#include "HeadlessSceneTest.h"
#include "TestFiles.h"
#include "driver/Driver.h"
#include "ze.h"

namespace {

// m_screen stands for the screen behind the dialogs. Its listener writes each key it hears into
// m_heard, so an empty m_heard proves that an open dialog kept the keys to itself. Scene, screen
// and counters are new for each test; only the world behind s_dir is shared by the suite.
class DialogKeysTest : public zt::HeadlessSceneTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(zt::openGameWorld(s_dir, "zolt-dkeys")); }
    void SetUp() override {
        zt::resetScenes(s_dir);
        GameReputationLayer::ResetForTests();
        ze::HostMethods::getInstance()->clear();
        // Counts the calls that reach the host's rating method. The lambda holds this, so TearDown
        // has to clear HostMethods before the fixture object goes away.
        ze::HostMethods::getInstance()->registerMethod("com/velmora/game/GameActivity", "showCommentForResult", "()V",
                                                       [this](const std::vector<ze::HostValue>&) {
                                                           ++m_rated;
                                                           return ze::HostValue::none();
                                                       });
        m_scene = ze::Scene::create();
        m_screen = ze::Layer::create();
        m_scene->addChild(m_screen);
        // What the screen behind the dialogs hears.
        auto* keys = ze::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](int code, ze::Event*) { m_heard.push_back(code); };
        // A release is stored as the negated code, which keeps it apart from the press: Enter
        // pressed and let go gives KEY_ENTER, then -KEY_ENTER.
        keys->onKeyReleased = [this](int code, ze::Event*) { m_heard.push_back(-code); };
        ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, m_screen);
        run(m_scene);
    }
    void TearDown() override {
        ze::Director::reset();
        ze::HostMethods::getInstance()->clear();
    }
    // Runs one command through a driver of its own and returns what it printed. The tests take an
    // empty string as a press that went through without an error.
    std::string press(const std::string& key) {
        std::istringstream in;
        std::ostringstream out;
        ze::Driver d(in, out);
        d.execute("press " + key);
        return out.str();
    }
    static std::string s_dir;
    ze::Scene* m_scene = nullptr;
    ze::Layer* m_screen = nullptr;
    std::vector<int> m_heard;
    int m_rated = 0;
};
std::string DialogKeysTest::s_dir;

TEST_F(DialogKeysTest, ItemDialogEnterBuysEscapeClosesWithoutCharge) {
    GameItemUI* dialog = GameItemUI::getInstance(m_screen);
    ASSERT_NE(dialog, nullptr);
    struct Case { const char* key; int bought, cancelled; };
    const Case cases[] = {{"enter", 1, 0}, {"space", 1, 0}, {"escape", 0, 1}, {"backspace", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int bought = 0, cancelled = 0;
        // The same dialog object is shown again for each case. Its callbacks refer to counters
        // that live for one pass only, so each pass has to install new ones.
        dialog->showGameItem2("Undo", "Takes back a move", "", "", "Price 20 Gold", [&]() { ++bought; },
                              [&]() { ++cancelled; });
        frames(1);
        EXPECT_EQ(press("left"), "");  // the board behind does not move
        // A key that is no answer must neither close the dialog nor call back.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(press(c.key), "");
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(bought, c.bought);
        EXPECT_EQ(cancelled, c.cancelled);
    }
    // A press sends the release too, so this also covers the release that follows the dialog's
    // closing.
    EXPECT_TRUE(m_heard.empty());
    // Hidden, the dialog leaves the keys to the screen.
    press("enter");
    EXPECT_EQ(m_heard, (std::vector<int>{ze::KEY_ENTER, -ze::KEY_ENTER}));
}

TEST_F(DialogKeysTest, RatePromptEnterRatesEscapeAnswersNo) {
    struct Case { const char* key; int rated; };
    const Case cases[] = {{"enter", 1}, {"space", 1}, {"escape", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Unlike the counters of the item dialog test, this one is a fixture member and would
        // carry over from the case before.
        m_rated = 0;
        // One second more than the 86400 of a day, so that each pass, not just the first, may show
        // the prompt.
        ze::Clock::advance(86401);  // once a day at most
        ASSERT_EQ(GameReputationLayer::showReputationDialog(m_screen, 0, 99), 1);
        frames(1);
        press("down");
        ASSERT_NE(m_screen->getChildByName("reputation_dialog"), nullptr);
        press(c.key);
        // The prompt is looked up by name among the children of m_screen, and gets a frame to
        // leave before the lookup.
        frames(1);
        EXPECT_EQ(m_screen->getChildByName("reputation_dialog"), nullptr);
        EXPECT_EQ(m_rated, c.rated);
    }
    EXPECT_TRUE(m_heard.empty());
}

}  // namespace
