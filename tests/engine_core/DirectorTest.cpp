// The director: order of lifecycle hooks for replace/push/pop with and without fades, destruction
// of replaced scenes, the fade picture, stopping and pausing, the engine-thread queue, sizes, and
// create() through the auto-release pool.
#include <atomic>
#include <thread>

#include "CoreFixture.h"

using namespace ze;
using zetest::CoreTest;
using zetest::logScene;

namespace {

using Log = std::vector<std::string>;

// Each step clears the log, makes one change and runs one frame, so every expected list is exactly
// what that change caused. The leaving scene gets both exit hooks before the arriving one enters.
TEST_F(CoreTest, SceneChangesWithoutFadeApplyOnTheNextFrame) {
    Log& log = m_events;
    director()->runWithScene(logScene("A", &log));
    // runWithScene only queues the scene. mainLoop applies it, so until then there is no running
    // scene.
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    director()->mainLoop(1.0 / 60);
    EXPECT_EQ(log, (Log{"A:enter", "A:enterDone"}));

    log.clear();
    director()->replaceScene(logScene("B", &log));
    EXPECT_TRUE(log.empty()) << "nothing happens before the next frame";
    director()->mainLoop(1.0 / 60);
    // A's destructor comes last: the replaced scene is given up only after B has entered. The
    // stack size stays at 1 because replace swaps the top entry.
    EXPECT_EQ(log, (Log{"A:exitStart", "A:exit", "B:enter", "B:enterDone", "A:dtor"}));
    EXPECT_EQ(director()->getSceneStackSize(), 1u);

    log.clear();
    Scene* b = director()->getRunningScene();
    director()->pushScene(logScene("C", &log));
    director()->mainLoop(1.0 / 60);
    // There is no B:dtor here. Push leaves the covered scene on the stack, which is why the size
    // grows to 2 and the pointer b stays valid for the check after the pop.
    EXPECT_EQ(log, (Log{"B:exitStart", "B:exit", "C:enter", "C:enterDone"}));
    EXPECT_EQ(director()->getSceneStackSize(), 2u);

    log.clear();
    director()->popScene();
    director()->mainLoop(1.0 / 60);
    // The uncovered scene gets its enter hooks a second time, so code in onEnter has to cope with
    // running more than once for the same object.
    EXPECT_EQ(log, (Log{"C:exitStart", "C:exit", "B:enter", "B:enterDone", "C:dtor"}));
    EXPECT_EQ(director()->getRunningScene(), b);

    log.clear();
    // Popping the last scene takes effect at once: isEnded() is true with no frame run in between.
    director()->popScene();  // the last scene: the program ends
    EXPECT_TRUE(director()->isEnded());
}

TEST_F(CoreTest, SceneChangesWithFadeSplitTheHooks) {
    // atStart lists the hooks fired on the frame that begins the fade and atEnd those on the frame
    // that finishes it. Push and replace differ only in the final A:dtor.
    struct Case {
        const char* what;
        std::function<void(Log*)> change;
        Log atStart, atEnd;
    };
    const Case cases[] = {
        {"replace", [this](Log* l) { director()->replaceScene(logScene("B", l), 1.0f); }, {"A:exitStart", "B:enter"},
         {"A:exit", "B:enterDone", "A:dtor"}},
        {"push", [this](Log* l) { director()->pushScene(logScene("B", l), 1.0f); }, {"A:exitStart", "B:enter"},
         {"A:exit", "B:enterDone"}},
    };
    for (const Case& c : cases) {
        // The previous case leaves its scenes on the stack, so each case starts from a reset
        // director. The log is cleared after the reset, not before, because destroying those
        // scenes writes dtor lines into it.
        Director::reset();
        Log& log = m_events;
        log.clear();
        director()->runWithScene(logScene("A", &log));
        director()->mainLoop(1.0 / 60);
        log.clear();
        c.change(&log);
        // This frame applies the change and already counts towards the fade. With the 58 frames
        // below, 59/60 s have passed and the fade still runs; one more frame reaches 60/60 and
        // ends it.
        director()->mainLoop(1.0 / 60);
        EXPECT_EQ(log, c.atStart) << c.what;
        EXPECT_TRUE(director()->isInTransition()) << c.what;
        log.clear();
        frames(58, 1.0 / 60);  // 59/60 s into a 1 s fade
        EXPECT_TRUE(log.empty()) << c.what;
        EXPECT_TRUE(director()->isInTransition()) << c.what;
        frames(1, 1.0 / 60);
        EXPECT_EQ(log, c.atEnd) << c.what;
        EXPECT_FALSE(director()->isInTransition()) << c.what;
    }
}

TEST_F(CoreTest, PopWithFadeResumesTheCoveredScene) {
    Log& log = m_events;
    Scene* a = logScene("A", &log);
    director()->runWithScene(a);
    director()->mainLoop(1.0 / 60);
    Node* mover = Node::create();
    a->addChild(mover);
    // The move covers 60 units in 1 s, one unit per frame at 60 fps. It can't finish in the frames
    // before A is covered, so there is movement left to see once A returns.
    mover->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    director()->pushScene(logScene("B", &log), 0.2f);
    // The 0.2 s fade takes 12 frames, so after 20 frames B fully covers A, and the position read
    // next is the one A must keep.
    frames(20, 1.0 / 60);
    float covered = mover->getPositionX();
    frames(20, 1.0 / 60);
    EXPECT_FLOAT_EQ(mover->getPositionX(), covered) << "a covered scene does not run";
    log.clear();
    director()->popScene(0.2f);
    director()->mainLoop(1.0 / 60);
    EXPECT_EQ(log, (Log{"B:exitStart", "A:enter"}));
    log.clear();
    // One frame above plus these 11 make 12 frames of 1/60 s, the full 0.2 s. B is destroyed at
    // the end of the fade, because pop takes it off the stack.
    frames(11, 1.0 / 60);
    EXPECT_EQ(log, (Log{"B:exit", "A:enterDone", "B:dtor"}));
    EXPECT_GT(mover->getPositionX(), covered);
}

TEST_F(CoreTest, FadeDrawsOldThenNewSceneUnderBlack) {
    Scene* red = Scene::create();
    red->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    director()->runWithScene(red);
    // A zero-length frame applies the queued scene without advancing time, so the fade times below
    // start from a known point.
    director()->mainLoop(0);
    // The canvas has the size of the design area, so a pixel coordinate equals a design point and
    // (360, 640) is the centre.
    Canvas canvas(720, 1280);
    director()->drawScene(canvas);
    EXPECT_EQ(canvas.pixelAt(360, 640).r, 255);
    Scene* green = Scene::create();
    green->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
    director()->replaceScene(green, 1.0f);
    director()->mainLoop(0.25);  // a quarter: old scene, black half in
    director()->drawScene(canvas);
    Color4B p = canvas.pixelAt(360, 640);
    // Half-opaque black over 255 leaves about 128. The tolerance of 3 allows for rounding in the
    // blend, while green must be exactly 0 because the new scene is not drawn before the halfway
    // point.
    EXPECT_NEAR(p.r, 128, 3);
    EXPECT_EQ(p.g, 0);
    director()->mainLoop(0.5);  // three quarters: new scene, black half out
    director()->drawScene(canvas);
    p = canvas.pixelAt(360, 640);
    EXPECT_EQ(p.r, 0);
    EXPECT_NEAR(p.g, 128, 3);
    // The steps add up to 0.25 + 0.5 + 0.25 = 1 s, so the fade is over and the new scene shows at
    // full strength.
    director()->mainLoop(0.25);
    director()->drawScene(canvas);
    EXPECT_EQ(canvas.pixelAt(10, 10).g, 255);
}

TEST_F(CoreTest, OverlayIsDrawnAboveTheScene) {
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    director()->runWithScene(s);
    director()->mainLoop(0);
    LayerColor* box = LayerColor::create(Color4B(0, 0, 255, 255), 100, 100);
    // The overlay belongs to the director, not to a scene. The box covers 100 by 100 from the
    // origin, so (50, 50) shows it and (500, 500) shows the scene behind.
    director()->getOverlay()->addChild(box);
    Canvas canvas(720, 1280);
    director()->drawScene(canvas);
    EXPECT_EQ(canvas.pixelAt(50, 50).b, 255);
    EXPECT_EQ(canvas.pixelAt(500, 500).r, 255);
}

TEST_F(CoreTest, StoppedAnimationRunsOnlyTheQueue) {
    Log& log = m_events;
    Scene* a = logScene("A", &log);
    director()->runWithScene(a);
    director()->mainLoop(1.0 / 60);
    Node* n = Node::create();
    a->addChild(n);
    n->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    // The replacement is still pending when the animation stops. It must neither be applied while
    // stopped nor be lost.
    director()->replaceScene(logScene("B", &log));
    log.clear();
    director()->stopAnimation();
    EXPECT_FALSE(director()->isAnimationRunning());
    int queued = 0;
    director()->runOnEngineThread([&] { ++queued; });
    frames(10, 1.0 / 60);
    EXPECT_EQ(queued, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.0f);
    // Stopped frames are not counted: the total still holds just the one frame run before the
    // stop.
    EXPECT_EQ(director()->getTotalFrames(), 1u);
    director()->startAnimation();
    director()->mainLoop(1.0 / 60);
    // The first frame after restarting applies the replacement that was waiting, beginning with
    // A's exit hooks.
    EXPECT_EQ(log.front(), "A:exitStart");
}

TEST_F(CoreTest, RunOnEngineThreadFromOtherThreads) {
    startScene();
    const std::thread::id engine = std::this_thread::get_id();
    // A plain int is enough because the queued functions run inside mainLoop on this thread. The
    // workers only queue them and never touch the counter themselves.
    int ran = 0;  // engine thread only
    std::atomic<int> offThread{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                director()->runOnEngineThread([&] {
                    if (std::this_thread::get_id() != engine) ++offThread;
                    ++ran;
                });
        });
    // Frames run while the workers are still posting, so adding to the queue and emptying it
    // overlap. The frame limit keeps a lost function from hanging the test.
    for (int f = 0; f < 1000 && ran < 1000; ++f) {
        director()->mainLoop(1.0 / 60);
        std::this_thread::yield();
    }
    // The workers use this test's locals by reference, so they must be joined before it returns.
    // The extra frame afterwards picks up anything still queued when the loop ended; 4 workers
    // with 250 functions each make 1000.
    for (auto& t : workers) t.join();
    director()->mainLoop(1.0 / 60);
    EXPECT_EQ(ran, 1000);
    EXPECT_EQ(offThread.load(), 0);
    // Queued from inside a queued function: runs on the next frame.
    int second = 0;
    // The outer function runs on the first frame and only then queues the inner one, so a function
    // that keeps re-queuing itself can't hold up a frame.
    director()->runOnEngineThread([&] { director()->runOnEngineThread([&] { ++second; }); });
    director()->mainLoop(1.0 / 60);
    EXPECT_EQ(second, 0);
    director()->mainLoop(1.0 / 60);
    EXPECT_EQ(second, 1);
}

class FailingNode : public Node {
public:
    ZE_CREATE_FUNC(FailingNode)
    bool init() override { return false; }
};

TEST_F(CoreTest, CreateThatFailsReturnsNullAndDestroys) {
    const size_t base = Node::liveCount();
    EXPECT_EQ(FailingNode::create(), nullptr);
    EXPECT_EQ(Node::liveCount(), base);
    // An empty pool shows that the failed node was destroyed directly and never handed to the
    // pool, where it would have been released a second time.
    EXPECT_EQ(AutoreleasePool::pending(), 0u);
    // A successful create lives until the pool is drained unless something keeps it.
    Node* kept = Node::create();
    // Nobody keeps this node, so the pool holds its sole reference and the next frame destroys it.
    Node::create();
    EXPECT_EQ(Node::liveCount(), base + 2);
    kept->retain();
    director()->mainLoop(0);
    EXPECT_EQ(Node::liveCount(), base + 1);
    // The count goes 1 on creation, 2 after retain() and back to 1 when the frame drains the pool.
    // The release below drops it to 0 and destroys the node.
    EXPECT_EQ(kept->getReferenceCount(), 1);
    kept->release();
    EXPECT_EQ(Node::liveCount(), base);
}

TEST_F(CoreTest, ResetDestroysEveryScene) {
    Log& log = m_events;
    director()->runWithScene(logScene("A", &log));
    director()->mainLoop(0);
    director()->pushScene(logScene("B", &log));
    director()->mainLoop(0);
    director()->replaceScene(logScene("C", &log), 1.0f);
    // At 0.1 s of a 1 s fade the director holds a covered scene (A), a leaving one (B) and an
    // entering one (C), and reset must free each exactly once.
    director()->mainLoop(0.1);
    director()->pause();
    log.clear();
    Director::reset();
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:dtor"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "B:dtor"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "C:dtor"), 1);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getSceneStackSize(), 0u);
    EXPECT_FALSE(director()->isPaused());
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(Node::liveCount(), m_baseNodes);
}

TEST_F(CoreTest, FramePointsMapToDesignPoints) {
    director()->setFrameSize(360, 640);
    EXPECT_EQ(director()->getVisibleSize(), Size(720, 1280));
    EXPECT_EQ(director()->getVisibleOrigin(), Vec2(0, 0));
    // Frame points count y downwards from the top left, design points upwards from the bottom
    // left. At half size both axes scale by 2, so (180, 640) becomes x = 180 * 2 = 360 and y =
    // 1280 - 640 * 2 = 0.
    EXPECT_EQ(director()->convertFramePointToDesign(Vec2(0, 0)), Vec2(0, 1280));
    EXPECT_EQ(director()->convertFramePointToDesign(Vec2(180, 640)), Vec2(360, 0));
    director()->setFrameSize(720, 640);  // exact fit stretches each axis on its own
    // Here x scales by 1 and y by 2: x stays 360 and y = 1280 - 320 * 2 = 640.
    EXPECT_EQ(director()->convertFramePointToDesign(Vec2(360, 320)), Vec2(360, 640));
}

}  // namespace
