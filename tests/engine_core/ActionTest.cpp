// Actions: exact timing of chains at several frame rates, start values, repeats, tags, and actions
// that stop or remove their own node.
#include <cstdlib>

#include "CoreFixture.h"

using namespace ze;
using zetest::CoreTest;

namespace {

// Each TEST_P body below runs once per frame rate listed in the INSTANTIATE line; the parameter is
// frames per second.
class ActionTiming : public CoreTest, public ::testing::WithParamInterface<int> {};

// A chain with zero-length steps at the start, in the middle and at the end ends on the frame where
// the sum of its lengths is reached; the zero-length start applies before any frame runs.
TEST_P(ActionTiming, SequenceWithZeroLengthStepsEndsOnTime) {
    const int fps = GetParam();
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    // -1 means the callback has not run. The callbacks capture frame by reference, so each records
    // the number of the frame in which it fires.
    int midFrame = -1, endFrame = -1, frame = 0;
    n->runAction(Sequence::create(ScaleTo::create(0, 1.2f), DelayTime::create(0.25f),
                                  CallFunc::create([&] { midFrame = frame; }), MoveBy::create(0.2f, Vec2(100, 0)),
                                  ScaleTo::create(0, 1.0f), DelayTime::create(0),
                                  CallFunc::create([&] { endFrame = frame; })));
    EXPECT_FLOAT_EQ(n->getScale(), 1.2f) << "zero-length first step must apply at once";
    // The cap keeps a chain that never finishes from hanging the test; endFrame then stays -1 and
    // the check below fails.
    while (endFrame < 0 && frame < 1000) {
        // Counted before the loop runs, so a callback in the very first frame sees 1, not 0.
        ++frame;
        director()->mainLoop(1.0 / fps);
    }
    // 0.25 s is 7.5 frames at 30 fps, so the delay is over in frame 8; at 60 fps it is frame 15
    // and at 144 fps frame 36.
    EXPECT_EQ(midFrame, expectedFrame(0.25, fps));
    // Only the two non-zero lengths count, 0.25 + 0.2: 13.5 frames at 30 fps end in frame 14, and
    // 64.8 at 144 fps in frame 65.
    EXPECT_EQ(endFrame, expectedFrame(0.45, fps));
    EXPECT_FLOAT_EQ(n->getPositionX(), 100.0f);
    EXPECT_FLOAT_EQ(n->getScale(), 1.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// Ten short steps in a row: without carrying leftover time each step would round up to a whole
// frame and the chain would end late at 144 fps.
TEST_P(ActionTiming, LongChainOfShortStepsDoesNotDrift) {
    const int fps = GetParam();
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<Action*> steps;
    int done = 0;
    for (int i = 0; i < 10; ++i) {
        // At 144 fps one step is 14.4 frames. Rounded up to 15 each, ten steps would take 150
        // frames instead of 144.
        steps.push_back(MoveBy::create(0.1f, Vec2(10, 0)));
        steps.push_back(CallFunc::create([&] { ++done; }));
    }
    n->runAction(Sequence::create(steps));
    int f = framesUntil(fps, [&] { return done == 10; });
    EXPECT_EQ(f, expectedFrame(1.0, fps));
    // The position is the sum of ten float moves, so it is compared with a small tolerance.
    EXPECT_NEAR(n->getPositionX(), 100.0f, 1e-3);
}

TEST_P(ActionTiming, RepeatAndRepeatForeverCountWholeCycles) {
    const int fps = GetParam();
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    int cycles = 0, ticks = 0;
    // Both repeats run side by side on the same node; the finite one also moves it 10 units per
    // cycle, so extra or lost cycles show in the position too.
    n->runAction(Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++cycles; })), 3));
    n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++ticks; }))));
    int f = framesUntil(fps, [&] { return cycles == 3; });
    EXPECT_EQ(f, expectedFrame(0.3, fps));
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "the finite repeat is gone, the endless one stays";
    // Runs only the frames left until the one-second mark. At 60 fps the finite repeat ends in
    // frame 18, so 42 more follow, and ten 0.1 s delays must fit in the whole second.
    frames(expectedFrame(1.0, fps) - f, 1.0 / fps);
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(cycles, 3);
}

INSTANTIATE_TEST_SUITE_P(Fps, ActionTiming, ::testing::Values(30, 60, 144));

TEST_F(CoreTest, StartValuesAreTakenWhenAStepStarts) {
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    // The node is still at the origin here. A MoveTo that took its start value now would have
    // nowhere to go, and the half-way check below would not read 30.
    auto* move = MoveTo::create(0.2f, Vec2(0, 0));
    auto* grow = ScaleBy::create(0.1f, 2.0f);
    n->setPosition(50, 0);  // after the actions were made, before they start
    n->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), move, ScaleTo::create(0, 3.0f), grow));
    frames(6, 1.0 / 60);  // MoveBy done: 60
    EXPECT_FLOAT_EQ(n->getPositionX(), 60.0f);
    frames(6, 1.0 / 60);  // MoveTo half-way from 60 to 0
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3);
    // Six frames finish the MoveTo, the zero-length ScaleTo then sets 3, and six more let ScaleBy
    // double it to 6. A scale read at creation would have given 2.
    frames(12, 1.0 / 60);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(n->getScale(), 6.0f) << "ScaleBy scales the scale it finds when it starts";
}

TEST_F(CoreTest, RepeatForeverOfAnInstantRunsOncePerFrame) {
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    // Calls made by runAction itself are left out of the count. The action has no length, so
    // without a limit per frame it could repeat endlessly inside a single one.
    int afterStart = calls;
    frames(5, 1.0 / 60);
    EXPECT_EQ(calls - afterStart, 5);
}

TEST_F(CoreTest, StopByTagAndGetByTag) {
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    auto tagged = [](int tag) {
        Action* a = MoveBy::create(1.0f, Vec2(10, 0));
        a->setTag(tag);
        return a;
    };
    Action* first = n->runAction(tagged(1));
    n->runAction(tagged(1));
    n->runAction(tagged(2));
    // Two running actions share tag 1; the lookup returns the one that was started first.
    EXPECT_EQ(n->getActionByTag(1), first);
    // Stops a single action even though two carry the tag: three running become two, and tag 1 can
    // still be found.
    n->stopActionByTag(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    EXPECT_NE(n->getActionByTag(1), nullptr);
    n->stopAllActionsByTag(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(n->getActionByTag(1), nullptr);
    EXPECT_NE(n->getActionByTag(2), nullptr);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    // Everything was stopped before a frame ran, so these frames would show any action that is
    // still being advanced.
    frames(2, 1.0 / 60);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.0f);
}

TEST_F(CoreTest, CallbackThatStopsItsNodeEndsTheChain) {
    Scene* scene = startScene();
    Node* n = Node::create();
    Node* other = Node::create();
    scene->addChild(n);
    scene->addChild(other);
    // The callback stops the very sequence that is calling it. That sequence has to stay usable
    // until the callback returns, and must then not go on to its MoveBy.
    n->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                      n->stopAllActions();
                                      // started now, first advanced on the next frame
                                      other->runAction(MoveBy::create(1.0f / 60, Vec2(10, 0)));
                                  }),
                                  MoveBy::create(0.1f, Vec2(10, 0))));
    // 0.05 s is three frames at 60 fps, so the callback fires in the last of these, and the move
    // it starts on the other node has not advanced yet.
    frames(3, 1.0 / 60);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 0.0f);
    frames(1, 1.0 / 60);
    EXPECT_FLOAT_EQ(other->getPositionX(), 10.0f);
    // Longer than the 0.1 s MoveBy at the end of the chain, so a chain that carried on would have
    // moved the node.
    frames(10, 1.0 / 60);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.0f);
}

TEST_F(CoreTest, NodeRemovedByItsOwnActionIsDestroyedSafely) {
    Scene* scene = startScene();
    // Taken once the scene exists, so the comparison at the end covers just the nodes made in the
    // loop.
    const size_t base = Node::liveCount();
    int after = 0;
    for (int i = 0; i < 3; ++i) {
        Node* n = Node::create();
        // The child shows that a whole subtree is freed: two nodes per round, six in all, must be
        // gone at the end.
        n->addChild(Node::create());
        scene->addChild(n);
        if (i == 0) n->runAction(Sequence::create(DelayTime::create(0.05f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
        if (i == 1) n->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([n] { n->removeFromParent(); })));
        // A zero-length first step runs inside runAction, so here the node leaves its parent
        // before that call returns and with a step still to come.
        if (i == 2) n->runAction(Sequence::create(CallFunc::create([n] { n->removeFromParent(); }), MoveBy::create(1, Vec2(1, 1))));
    }
    frames(5, 1.0 / 60);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0) << "a removed node's remaining steps do not run";
    EXPECT_EQ(Node::liveCount(), base);
}

TEST_F(CoreTest, ActionsWaitWhileTheNodeIsOutsideARunningScene) {
    Scene* scene = startScene();
    Node* n = Node::create();
    // The node spends several frames without a parent, so the test holds its own reference until
    // the scene has it for good.
    n->retain();
    n->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    frames(3, 1.0 / 60);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.0f);
    scene->addChild(n);
    // Three of the six frames the move needs. The frames run before the node joined the scene must
    // not count, so it stands half-way at 5.
    frames(3, 1.0 / 60);
    EXPECT_NEAR(n->getPositionX(), 5.0f, 1e-3);
    n->removeFromParentAndCleanup(false);  // kept: actions pause, not stop
    frames(3, 1.0 / 60);
    EXPECT_NEAR(n->getPositionX(), 5.0f, 1e-3);
    scene->addChild(n);
    // From here on the scene's reference keeps the node alive.
    n->release();
    frames(3, 1.0 / 60);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10.0f);
}

TEST_F(CoreTest, DirectorPauseHoldsActionsAndSchedules) {
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    int ticks = 0;
    // Interval 0 means a call on every frame, which makes the tick count equal to the number of
    // unpaused frames.
    n->schedule([&](float) { ++ticks; }, 0, "t");
    n->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    director()->pause();
    frames(10, 1.0 / 60);
    EXPECT_EQ(ticks, 0);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.0f);
    director()->resume();
    // Six frames are exactly the 0.1 s of the move. Paused time must not be made up afterwards, or
    // there would be more ticks than frames.
    frames(6, 1.0 / 60);
    EXPECT_EQ(ticks, 6);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10.0f);
}

TEST_F(CoreTest, PropertyActionsReachTheirTargets) {
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    n->setOpacity(200);
    // The four branches start together but differ in length: the fade and the inner sequence end
    // at 0.1 s, the skew and the scale at 0.2 s. Hide is a zero-length first step, so it takes
    // effect before any frame.
    n->runAction(Spawn::create(SkewBy::create(0.2f, 180, -30), FadeTo::create(0.1f, 100),
                               ScaleTo::create(0.2f, 2.0f, 0.5f), Sequence::create(Hide::create(), DelayTime::create(0.1f),
                                                                                  Place::create(Vec2(7, 8)), Show::create())));
    EXPECT_FALSE(n->isVisible());
    frames(6, 1.0 / 60);
    EXPECT_EQ(n->getOpacity(), 100);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(7, 8));
    frames(6, 1.0 / 60);
    EXPECT_FLOAT_EQ(n->getSkewX(), 180.0f);
    EXPECT_FLOAT_EQ(n->getSkewY(), -30.0f);
    EXPECT_FLOAT_EQ(n->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);
    // FadeOut starts from the current opacity of 100; FadeIn goes up to full 255, not back to the
    // value before the fade.
    n->runAction(Sequence::create(FadeOut::create(0.1f), FadeIn::create(0.1f)));
    frames(6, 1.0 / 60);
    EXPECT_EQ(n->getOpacity(), 0);
    frames(6, 1.0 / 60);
    EXPECT_EQ(n->getOpacity(), 255);
}

TEST_F(CoreTest, CloneRunsIndependently) {
    Scene* scene = startScene();
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    Action* seq = Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(0.1f, Vec2(0, 10)));
    seq->setTag(5);
    // Cloned before the original runs; the tag and duration must come along, while progress and
    // start values must stay separate.
    Action* copy = seq->clone();
    copy->retain();  // kept past the pool until it runs
    EXPECT_EQ(copy->getTag(), 5);
    EXPECT_DOUBLE_EQ(copy->getDuration(), seq->getDuration());
    a->runAction(seq);
    frames(6, 1.0 / 60);
    b->runAction(copy);
    copy->release();
    // The first action needs only six of these frames, the copy all twelve. Since the copy started
    // 0.1 s later, shared progress would leave one of the nodes short of its target.
    frames(12, 1.0 / 60);
    EXPECT_EQ(a->getPosition(), Vec2(10, 10));
    EXPECT_EQ(b->getPosition(), Vec2(10, 10));
}

}  // namespace

// --- frame animation ----------------------------------------------------------------------------

namespace {

// A folder of one-pixel pictures f0.png .. f<n-1>.png as the resource root, removed at the end.
class AnimateTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        const char* base = std::getenv("TMPDIR");
        // mkdtemp replaces the XXXXXX in place, so it needs a writable, zero-terminated buffer
        // rather than the string itself.
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zolt-animate-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        m_dir = buf.data();
        // FileUtils is shared by the whole process, so its root and search paths are saved here
        // and put back in TearDown.
        m_oldRoot = FileUtils::getInstance()->getResourceRoot();
        m_oldPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setResourceRoot(m_dir);
        FileUtils::getInstance()->setSearchPaths({});
        TextureCache::getInstance()->removeAllTextures();
        Canvas pixel(1, 1);
        pixel.clear(Color4B(255, 255, 255, 255));
        // 80 pictures serve the longest animation, f0 to f79, and the higher numbers double as
        // starting pictures that a short animation never shows.
        for (int i = 0; i < 80; ++i) ASSERT_TRUE(pixel.savePNG(m_dir + "/" + name(i)));
    }
    void TearDown() override {
        CoreTest::TearDown();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        FileUtils::getInstance()->setSearchPaths(m_oldPaths);
        // The folder goes last, once the resource root no longer points to it.
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    static std::string name(int i) { return "f" + std::to_string(i) + ".png"; }
    static std::vector<std::string> names(int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back(name(i));
        return v;
    }
    // Index of the picture the sprite shows (-1 for none of ours).
    static int shown(Sprite* s) {
        const std::string& f = s->getFileName();
        // The shortest valid name, f0.png, has six characters. Below, atoi starts after the f and
        // stops at the dot, so f12.png gives 12.
        if (f.size() < 6 || f[0] != 'f') return -1;
        return std::atoi(f.c_str() + 1);
    }
    std::string m_dir, m_oldRoot;
    std::vector<std::string> m_oldPaths;
};

// Picture i is shown from the frame where i delays have passed; the last stays; a step after the
// animation starts with the leftover time. Long animations at short frames catch progress rounding.
TEST_F(AnimateTest, EachPictureShowsForItsDelayAtEveryFrameRate) {
    struct Case {
        int pictures;
        double delay;  // handed to the engine as a float, like every length
        int fps;
    };
    // With delays of 1/60 s at 60 fps and 1/144 s at 144 fps each picture lasts one frame, so a
    // slight rounding error skips or repeats one. With 0.05 s at 144 fps a picture lasts 7.2
    // frames: picture 1 comes in frame 8, picture 5 in frame 36.
    const Case cases[] = {{3, 0.1, 30}, {3, 0.1, 60}, {3, 0.1, 144}, {12, 1.0 / 12, 60},
                          {80, 1.0 / 60, 60}, {80, 1.0 / 144, 144}, {40, 0.05, 144}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictures << " pictures of " << c.delay << " s at " << c.fps << " fps");
        // Each case starts with a fresh director, so no scene or time carries over from the
        // previous frame rate.
        Director::reset();
        Scene* scene = startScene();
        // Starts on a picture other than f0, so the check after runAction proves that the
        // animation changed it.
        Sprite* s = Sprite::create("f79.png");
        ASSERT_NE(s, nullptr);
        scene->addChild(s);
        int after = -1, frame = 0;
        s->runAction(Sequence::create(Animate::create(names(c.pictures), float(c.delay)), CallFunc::create([&] { after = frame; })));
        EXPECT_EQ(shown(s), 0) << "the first picture shows at once";
        // Holds the frame in which each picture was first seen. A picture that never appears keeps
        // -1 and fails its check.
        std::vector<int> firstFrame(size_t(c.pictures), -1);
        firstFrame[0] = 0;
        while (after < 0 && frame < 2000) {
            ++frame;
            director()->mainLoop(1.0 / c.fps);
            int i = shown(s);
            if (i >= 0 && firstFrame[size_t(i)] < 0) firstFrame[size_t(i)] = frame;
        }
        for (int i = 1; i < c.pictures; ++i)
            EXPECT_EQ(firstFrame[size_t(i)], expectedFrame(i * c.delay, c.fps)) << "picture " << i;
        // The last picture also gets its full delay before the next step: three pictures of 0.1 s
        // at 30 fps appear in frames 0, 3 and 6, and the callback comes in frame 9.
        EXPECT_EQ(after, expectedFrame(c.pictures * c.delay, c.fps));
        EXPECT_EQ(shown(s), c.pictures - 1);
    }
}

// Restoring brings back the picture the sprite had when the animation started, whether the
// animation ends or is stopped half-way; missing pictures are skipped; a plain node is left alone.
TEST_F(AnimateTest, RestoreMissingPicturesAndOtherTargets) {
    Scene* scene = startScene();
    Sprite* ended = Sprite::create("f70.png");
    Sprite* stopped = Sprite::create("f71.png");
    Sprite* holes = Sprite::create("f72.png");
    Node* plain = Node::create();
    for (Node* n : {(Node*)ended, (Node*)stopped, (Node*)holes, plain}) scene->addChild(n);
    ended->setTexture("f73.png");  // changed after creation: this is the picture to restore
    // The final true asks for the old picture back at the end; the holes sprite runs without it
    // and so stays on its last picture.
    ended->runAction(Animate::create(names(3), 0.1f, true));
    Action* half = stopped->runAction(Animate::create(names(3), 0.1f, true));
    holes->runAction(Animate::create({"f1.png", "missing.png", "f2.png"}, 0.1f));
    plain->runAction(Animate::create(names(3), 0.1f, true));
    // 0.15 s, the middle of the second picture's time. The missing file still takes up its 0.1 s,
    // so f2.png is not due before 0.2 s.
    frames(9, 1.0 / 60);
    EXPECT_EQ(shown(stopped), 1);
    EXPECT_EQ(shown(holes), 1) << "a missing picture keeps the one before";
    // Stopping must restore at once, without waiting for another frame.
    stopped->stopAction(half);
    EXPECT_EQ(shown(stopped), 71);
    // Completes the 0.3 s of the animations still running: one sprite goes back to f73, the other
    // keeps f2.
    frames(9, 1.0 / 60);
    EXPECT_EQ(shown(ended), 73);
    EXPECT_EQ(shown(holes), 2);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
    // No pictures at all: done at once, nothing changes.
    ended->runAction(Animate::create({}, 0.1f));
    // Checked without running a frame: an empty animation has to finish inside runAction.
    EXPECT_EQ(ended->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(shown(ended), 73);
}

}  // namespace
