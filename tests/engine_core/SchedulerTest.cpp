// Scheduler: order of per-frame updates, timers after updates and actions after both, one-shot
// timers, per-target pause, and callbacks that change the schedule while it runs.
#include "CoreFixture.h"

using namespace ze;
using zetest::CoreTest;

namespace {

// Logs its label on each update. Its destructor writes nothing, so unlike LogLayer it can use a
// log that is local to the test and gone before TearDown.
class Recorder : public Node {
public:
    static Recorder* make(const std::string& name, std::vector<std::string>* log) {
        auto* r = new Recorder();
        r->m_label = name;
        r->m_log = log;
        r->autorelease();
        return r;
    }
    void update(float dt) override {
        m_log->push_back(m_label);
        m_lastDt = dt;
        // Runs after the label and the frame time are stored, so the log already holds this call
        // when the hook removes the node.
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;
    float m_lastDt = 0;

private:
    std::string m_label;
    std::vector<std::string>* m_log = nullptr;
};

TEST_F(CoreTest, UpdatesRunInRegistrationOrderThenTimersThenActions) {
    Scene* scene = startScene();
    std::vector<std::string> log;
    Recorder* a = Recorder::make("a", &log);
    Recorder* b = Recorder::make("b", &log);
    Recorder* c = Recorder::make("c", &log);
    scene->addChild(a);
    scene->addChild(b);
    scene->addChild(c);
    // Registered as b, a, c although the children were added as a, b, c, so the expected order can
    // only come from registration.
    b->scheduleUpdate();
    a->scheduleUpdate();
    c->scheduleUpdate();
    // An interval of 0 fires once per frame. The timer belongs to a, yet it runs after c's update,
    // because timers wait for the updates of all targets.
    a->schedule([&](float) { log.push_back("timer"); }, 0, "t");
    // The sequence has no length, and repeating it forever must still run it just once per frame
    // instead of looping inside one.
    a->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0), CallFunc::create([&] { log.push_back("action"); }))));
    log.clear();
    director()->mainLoop(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c", "timer", "action"}));
    EXPECT_FLOAT_EQ(a->m_lastDt, 0.02f);
    // Stops the per-frame update of b alone; the order of the remaining entries is unchanged.
    b->unscheduleUpdate();
    log.clear();
    director()->mainLoop(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "timer", "action"}));
}

TEST_F(CoreTest, ScheduleOnceFiresOnceAfterItsDelay) {
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    int fired = 0, frame = 0, firedAt = -1;
    float passed = 0;
    n->scheduleOnce(
        [&](float dt) {
            ++fired;
            firedAt = frame;
            passed = dt;
        },
        0.07f, "spawn");
    EXPECT_TRUE(n->isScheduled("spawn"));
    // The loop counter is the shared variable frame, which the callback reads to record when it
    // fired.
    for (frame = 1; frame <= 20; ++frame) director()->mainLoop(1.0 / 60);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedAt, 5);  // 4/60 < 0.07 <= 5/60
    // The callback receives the time passed since scheduling, 5/60 = 0.083 s, not the requested
    // 0.07 s or the length of one frame.
    EXPECT_NEAR(passed, 5.0 / 60, 1e-5);
    EXPECT_FALSE(n->isScheduled("spawn"));
}

TEST_F(CoreTest, IntervalTimerFiresEveryInterval) {
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    int fired = 0;
    n->schedule([&](float) { ++fired; }, 0.1f, "tick");
    frames(60, 1.0 / 60);
    // 60 frames make 1 s, one firing in every six frames. A timer that came a frame late each time
    // and dropped the remainder would need seven and reach only 8.
    EXPECT_EQ(fired, 10);
    n->unschedule("tick");
    frames(60, 1.0 / 60);
    EXPECT_EQ(fired, 10);
}

TEST_F(CoreTest, PausedTargetHoldsUpdatesTimersAndActions) {
    Scene* scene = startScene();
    std::vector<std::string> log;
    Recorder* r = Recorder::make("r", &log);
    scene->addChild(r);
    r->scheduleUpdate();
    int fired = 0;
    r->scheduleOnce([&](float) { ++fired; }, 0.05f, "once");
    r->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    r->pause();
    EXPECT_TRUE(director()->getScheduler()->isTargetPaused(r));
    frames(10, 1.0 / 60);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(fired, 0);
    EXPECT_FLOAT_EQ(r->getPositionX(), 0.0f);
    // A schedule made while paused stays paused too.
    int later = 0;
    r->schedule([&](float) { ++later; }, 0, "later");
    frames(2, 1.0 / 60);
    EXPECT_EQ(later, 0);
    r->resume();
    // Six frames make 0.1 s: the move completes, the 0.05 s timer fires, and the update and the
    // zero-interval timer run six times each. The 10 paused frames count for nothing, or the
    // numbers would be higher.
    frames(6, 1.0 / 60);
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(later, 6);
    EXPECT_FLOAT_EQ(r->getPositionX(), 10.0f);
}

TEST_F(CoreTest, SchedulesOfANodeOutsideTheRunningSceneWait) {
    Scene* scene = startScene();
    Node* n = Node::create();
    // Without a parent, only the pool holds the node, and the first frame would destroy it. This
    // reference keeps it alive both here and while it is out of the scene later.
    n->retain();
    int fired = 0;
    n->schedule([&](float) { ++fired; }, 0, "t");
    frames(3, 1.0 / 60);
    EXPECT_EQ(fired, 0);
    scene->addChild(n);
    frames(3, 1.0 / 60);
    // Three firings for three frames: the frames spent outside the scene are not made up for.
    EXPECT_EQ(fired, 3);
    n->removeFromParentAndCleanup(true);  // cleanup unschedules
    scene->addChild(n);
    frames(3, 1.0 / 60);
    EXPECT_EQ(fired, 3);
    // Cleanup drops the schedule for good, so adding the node back does not revive it. A node that
    // is to be reused must schedule again.
    EXPECT_FALSE(n->isScheduled("t"));
    n->release();
}

TEST_F(CoreTest, CallbacksMayChangeTheScheduleWhileItRuns) {
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<std::string> log;
    // "self" unschedules itself and "victim" (registered after it) in the same frame; "again"
    // reschedules its own key; "added" is scheduled during the frame and waits for the next one.
    n->schedule(
        [&](float) {
            log.push_back("self");
            // The callback goes on using its captures after unscheduling itself, so the scheduler
            // has to keep a running callback alive until it returns.
            n->unschedule("self");
            n->unschedule("victim");
            n->schedule([&](float) { log.push_back("added"); }, 0, "added");
        },
        0, "self");
    n->schedule([&](float) { log.push_back("victim"); }, 0, "victim");
    int againCount = 0;
    // A named function, so that it can pass itself to scheduleOnce. Its key must be free again by
    // the time it runs, or the new schedule would clash with the one now firing.
    std::function<void(float)> again = [&](float) {
        log.push_back("again");
        if (++againCount < 3) n->scheduleOnce(again, 0, "again");
    };
    n->scheduleOnce(again, 0, "again");
    director()->mainLoop(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "again"}));
    log.clear();
    frames(3, 1.0 / 60);
    // "again" runs three times in total, once above and twice here. "added" comes first because it
    // was scheduled before "again" rescheduled itself, and each reschedule puts "again" at the
    // end.
    EXPECT_EQ(log, (std::vector<std::string>{"added", "again", "added", "again", "added"}));
}

TEST_F(CoreTest, NodeRemovingItselfInItsUpdateIsSafe) {
    Scene* scene = startScene();
    const size_t base = Node::liveCount();
    std::vector<std::string> log;
    Recorder* r = Recorder::make("r", &log);
    Recorder* next = Recorder::make("next", &log);
    scene->addChild(r);
    scene->addChild(next);
    r->scheduleUpdate();
    next->scheduleUpdate();
    r->schedule([&](float) { log.push_back("r-timer"); }, 0, "t");
    r->onUpdate = [r] { r->removeFromParent(); };
    frames(2, 1.0 / 60);
    // r logs once and is gone. Its timer was due later in that same frame but no longer fires, and
    // the removal does not make the loop skip "next".
    EXPECT_EQ(log, (std::vector<std::string>{"r", "next", "next"}));
    EXPECT_EQ(Node::liveCount(), base + 1) << "r is gone, next stays";
}

}  // namespace
