// The window loop rests: on a clock of the test's own and a backend that records every wait, a
// still scene is presented once and then waited on without a time limit, an animating one is
// presented every frame, a timer is slept up to, and work queued for the engine thread wakes it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <deque>
#include <functional>
#include <string>

#include "backend/Backend.h"
#include "core/Action.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "core/Sprite.h"
#include "platform/Application.h"
#include "platform/Texture.h"

using namespace ze;

namespace {

const double kFrame = 1.0 / 60;

struct FakeClock : LoopClock {
    double t = 100;
    double now() override { return t; }
};

// Records what the loop asks of it. A wait moves the clock on by its timeout, as a real one would;
// a wait without limit, which a real backend would end with input, gets a touch on empty space.
// After `waitsBeforeQuit` waits the window is closed.
struct RecordingBackend : Backend {
    explicit RecordingBackend(FakeClock& c) : clock(c) {}
    bool open(const std::string&, int, int) override { return true; }
    bool poll(InputEvent& ev) override {
        if (events.empty()) return false;
        ev = events.front();
        events.pop_front();
        return true;
    }
    void present(const Canvas&) override { ++presents; }
    void present(const Canvas&, const std::vector<PixelBox>& damaged) override {
        ++presents;
        ++partialPresents;
        for (const PixelBox& b : damaged) damagedPixels += (long)(b.x1 - b.x0) * (b.y1 - b.y0);
    }
    bool waitEvent(double timeout) override {
        waits.push_back(timeout);
        if (onWait) onWait(waits.size());
        if ((int)waits.size() >= waitsBeforeQuit) {
            push(InputEvent::Kind::Quit);
            return true;
        }
        if (timeout < 0) {
            push(InputEvent::Kind::TouchDown);
            push(InputEvent::Kind::TouchUp);
            clock.t += 0.5;
            return true;
        }
        clock.t += timeout;
        return false;
    }
    void wake() override { ++wakes; }
    bool isHeadless() const override { return false; }
    void push(InputEvent::Kind kind) {
        InputEvent ev;
        ev.kind = kind;
        ev.point = Vec2(5, 5);
        events.push_back(ev);
    }

    FakeClock& clock;
    std::deque<InputEvent> events;
    std::vector<double> waits;
    std::function<void(size_t)> onWait;
    int waitsBeforeQuit = 8;
    int presents = 0, partialPresents = 0, wakes = 0;
    long damagedPixels = 0;
};

struct SceneApp : Application {
    std::function<void(Scene*)> build;
    bool applicationDidFinishLaunching() override {
        Scene* s = Scene::create();
        std::vector<uint8_t> px(40 * 40 * 4, 200);
        Sprite* sprite = Sprite::createWithTexture(Texture::createWithPixels(40, 40, px));
        sprite->setPosition(300, 600);
        sprite->setName("sprite");
        s->addChild(sprite);
        if (build) build(s);
        Director::getInstance()->runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class LoopWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zolt-loop-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        EngineConfig cfg;
        cfg.dataDir = dir;
        cfg.headless = true;  // the silent audio backend
        ASSERT_TRUE(Engine::getInstance()->setup(cfg));
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    int run(SceneApp& app) { return Engine::getInstance()->runLoop(app, backend, clock); }

    std::string dir;
    FakeClock clock;
    RecordingBackend backend{clock};
};

TEST_F(LoopWaitTest, StillSceneIsPresentedOnceThenWaitedOnWithoutLimit) {
    SceneApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_EQ(backend.waits.size(), 8u);
    for (double w : backend.waits) EXPECT_LT(w, 0);
    // Touches on empty space change nothing: no frame after the first.
    EXPECT_EQ(backend.presents, 1);
}

TEST_F(LoopWaitTest, AnimatingSceneWaitsOneFrameAndPresentsOnlyWhatMoves) {
    SceneApp app;
    app.build = [](Scene* s) {
        s->getChildByName("sprite")->runAction(
            RepeatForever::create(Sequence::create(ScaleTo::create(0.1f, 1.3f), ScaleTo::create(0.1f, 1))));
    };
    EXPECT_EQ(run(app), 0);
    ASSERT_EQ(backend.waits.size(), 8u);
    for (double w : backend.waits) {
        EXPECT_GT(w, 0);
        EXPECT_LE(w, kFrame + 1e-9);
    }
    EXPECT_EQ(backend.presents, 8);
    ASSERT_EQ(backend.partialPresents, 7);
    // Only the pulsing picture's box is redrawn: far less than the frame.
    EXPECT_LT(backend.damagedPixels / backend.partialPresents, 720L * 1280 / 20);
}

TEST_F(LoopWaitTest, SleepsUntilTheNextTimerAndItFiresOnTime) {
    SceneApp app;
    double firedAt = -1;
    FakeClock* c = &clock;
    app.build = [&firedAt, c](Scene* s) {
        Node* sprite = s->getChildByName("sprite");
        sprite->scheduleOnce([sprite, &firedAt, c](float) {
            firedAt = c->t;
            sprite->setPosition(400, 700);
        }, 2.0f, "move");
    };
    backend.waitsBeforeQuit = 3;
    EXPECT_EQ(run(app), 0);
    ASSERT_EQ(backend.waits.size(), 3u);
    // The first wait ends when the timer is due, neither a frame at a time nor later.
    EXPECT_NEAR(backend.waits[0], 2.0, 1e-6);
    EXPECT_NEAR(firedAt, 102.0, 1e-6);
    EXPECT_LT(backend.waits[1], 0);  // nothing due after it
    EXPECT_EQ(backend.presents, 2);  // the first frame and the moved sprite
}

TEST_F(LoopWaitTest, WorkQueuedForTheEngineThreadWakesTheWait) {
    SceneApp app;
    bool ran = false;
    backend.waitsBeforeQuit = 3;
    backend.onWait = [&ran](size_t n) {
        if (n == 1) Director::getInstance()->runOnEngineThread([&ran] { ran = true; });
    };
    EXPECT_EQ(run(app), 0);
    EXPECT_EQ(backend.wakes, 1);
    EXPECT_TRUE(ran);
    // The queued work ran on the frame after the wake, and the loop rested again.
    ASSERT_EQ(backend.waits.size(), 3u);
    EXPECT_LT(backend.waits[0], 0);
    EXPECT_LT(backend.waits[1], 0);
}

}  // namespace
