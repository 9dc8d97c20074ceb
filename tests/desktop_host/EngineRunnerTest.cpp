// The engine runner's routing of backend input: touches (not during a transition), keys and text
// with a text field attached, and the app lifecycle with its settings flush.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "HeadlessEngineSuite.h"
#include "backend/Backend.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/Scene.h"
#include "platform/Application.h"
#include "platform/Settings.h"
#include "ui/TextInput.h"

namespace {

// Checks how input queued on the engine takes effect once a frame is stepped. Before each test the
// fixture starts a new scene whose touch and key listeners write to its counters and its list of
// released keys. post() only queues an event, so these fields are read after frame() has run. The
// engine and director are singletons shared by the suite, so the director is reset around each
// test and the counting application is detached before it goes out of scope.
struct CountingApp : ze::Application {
    int launched = 0, background = 0, foreground = 0;
    bool applicationDidFinishLaunching() override { return ++launched > 0; }
    void applicationDidEnterBackground() override { ++background; }
    void applicationWillEnterForeground() override { ++foreground; }
};

class EngineRunnerTest : public zt::HeadlessEngineSuite {
protected:
    static void SetUpTestSuite() { setUpEngine("zolt-runner", ZOLT_RES_DIR); }
    void SetUp() override {
        ze::Director::reset();
        scene = ze::Scene::create();
        ze::Director::getInstance()->runWithScene(scene);
        auto* touch = ze::EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this](ze::Touch*, ze::Event*) { ++began; return true; };
        touch->onTouchEnded = [this](ze::Touch*, ze::Event*) { ++ended; };
        ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);
        auto* keys = ze::EventListenerKeyboard::create();
        // Only releases are recorded, so a KeyDown leaves no trace in the list.
        keys->onKeyReleased = [this](int code, ze::Event*) { released.push_back(code); };
        ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        frame();
    }
    void TearDown() override { ze::Director::reset(); }
    void frame() { ze::Engine::getInstance()->stepFrame(1.0 / 60); }
    void post(ze::InputEvent::Kind kind, int key = 0, const std::string& text = "") {
        ze::InputEvent ev;
        ev.kind = kind;
        ev.key = key;
        ev.text = text;
        ev.point = ze::Vec2(100, 100);
        ze::Engine::getInstance()->postEvent(ev);
    }
    ze::Scene* scene = nullptr;
    int began = 0, ended = 0;
    std::vector<int> released;
};

}  // namespace

TEST_F(EngineRunnerTest, TouchesReachListenersExceptDuringATransition) {
    post(ze::InputEvent::Kind::TouchDown);
    post(ze::InputEvent::Kind::TouchUp);
    EXPECT_EQ(began, 0) << "queued input waits for the frame";
    frame();
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);

    ze::Scene* next = ze::Scene::create();
    // The fade lasts one second, so after a single frame of 1/60 second it is still running.
    ze::Director::getInstance()->replaceScene(next, 1.0f);
    frame();
    ASSERT_TRUE(ze::Director::getInstance()->isInTransition());
    post(ze::InputEvent::Kind::TouchDown);
    frame();
    EXPECT_EQ(began, 1) << "a touch during the fade is dropped";
}

TEST_F(EngineRunnerTest, AttachedFieldTakesTextAndBackspace) {
    ze::TextInput* field = ze::TextInput::create("name", "", 30);
    ASSERT_NE(field, nullptr);
    scene->addChild(field);
    field->attachWithIME();
    post(ze::InputEvent::Kind::Text, 0, "ab");
    // This character takes three bytes in UTF-8. One backspace must remove all three and leave
    // "ab", not a broken sequence.
    post(ze::InputEvent::Kind::Text, 0, "中");
    post(ze::InputEvent::Kind::KeyDown, ze::KEY_BACKSPACE);
    post(ze::InputEvent::Kind::KeyUp, ze::KEY_BACKSPACE);
    post(ze::InputEvent::Kind::KeyUp, ze::KEY_BACK);
    frame();
    EXPECT_EQ(field->getText(), "ab") << "backspace removed the whole last character";
    EXPECT_EQ(released, std::vector<int>{ze::KEY_BACK}) << "backspace went to the field only";

    field->detachWithIME();
    post(ze::InputEvent::Kind::Text, 0, "x");
    // Once the field is detached, the same key goes to the scene's listener and the text stays
    // unchanged.
    post(ze::InputEvent::Kind::KeyUp, ze::KEY_BACKSPACE);
    frame();
    EXPECT_EQ(field->getText(), "ab");
    EXPECT_EQ(released, (std::vector<int>{ze::KEY_BACK, ze::KEY_BACKSPACE}));
}

TEST_F(EngineRunnerTest, BackgroundTellsTheAppOnceAndWritesSettings) {
    CountingApp app;
    ze::Engine* engine = ze::Engine::getInstance();
    engine->setApplication(&app);
    ze::Settings::getInstance()->setStringForKey("runner_probe", "kept-on-background");
    post(ze::InputEvent::Kind::Background);
    // The second event arrives while the engine is already in the background, so the application
    // is told just once.
    post(ze::InputEvent::Kind::Background);
    frame();
    EXPECT_TRUE(engine->isInBackground());
    EXPECT_EQ(app.background, 1);
    // The value is looked for in the file, because reading it through Settings would succeed even
    // if nothing had been written.
    std::ifstream in(dataDir() + "/settings.json");
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find("kept-on-background"), std::string::npos) << "flushed when going to the background";
    post(ze::InputEvent::Kind::Foreground);
    frame();
    EXPECT_FALSE(engine->isInBackground());
    EXPECT_EQ(app.foreground, 1);
    // The application object is local to this test, so the engine must let go of its pointer
    // before the test returns.
    engine->setApplication(nullptr);
}
