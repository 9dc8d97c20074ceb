// Touch and key dispatch: claiming, swallowing, front-most order, and which listeners are out of
// reach (covered scenes, removed nodes, a running fade).
#include "CoreFixture.h"

using namespace ze;
using zetest::CoreTest;

namespace {

class TouchTest : public CoreTest {
protected:
    EventDispatcher* events() { return director()->getEventDispatcher(); }

    // Attaches a listener that logs each callback under the given name. The value returned from
    // onTouchBegan decides whether it claims the touch, and swallow matters only for a claimed
    // one.
    EventListenerTouchOneByOne* listen(Node* n, const std::string& name, bool claim, bool swallow = false) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The handlers outlive this call, so they copy name and claim and hold a pointer to the
        // log, which is a member of the fixture.
        auto* log = &m_log;
        l->onTouchBegan = [log, name, claim](Touch*, Event*) {
            log->push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [log, name](Touch*, Event*) { log->push_back(name + ":moved"); };
        l->onTouchEnded = [log, name](Touch*, Event*) { log->push_back(name + ":ended"); };
        l->onTouchCancelled = [log, name](Touch*, Event*) { log->push_back(name + ":cancelled"); };
        events()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    }
    // One complete touch. A claiming listener logs three lines for it, a listener that does not
    // claim only its began.
    void tap() {
        events()->dispatchTouchBegan(0, Vec2(10, 10));
        events()->dispatchTouchMoved(0, Vec2(12, 10));
        events()->dispatchTouchEnded(0, Vec2(12, 10));
    }
    std::vector<std::string> m_log;
};

using Log = std::vector<std::string>;

TEST_F(TouchTest, FrontMostFirstAcrossZOrderAndInsertion) {
    Scene* scene = startScene();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    Node* e = Node::create();
    scene->addChild(a, 0);
    scene->addChild(b, 0);  // same z as a, added later: in front of a
    scene->addChild(c, -1);  // behind the scene itself
    a->addChild(d, 1);
    a->addChild(e, -1);
    Node* top = Node::create();
    director()->getOverlay()->addChild(top);
    // Listeners are added in an order unlike the expected one, so the result must come from the
    // tree. None of them claims, which lets the touch travel through the whole list.
    for (auto [n, name] : {std::pair<Node*, const char*>{scene, "scene"}, {a, "a"}, {b, "b"}, {c, "c"}, {d, "d"},
                           {e, "e"}, {top, "overlay"}})
        listen(n, name, false);
    events()->dispatchTouchBegan(0, Vec2(1, 1));
    // This is the drawing order backwards. The scene draws c, itself, then e, a and d of a's
    // subtree, then b; the overlay lies above it.
    EXPECT_EQ(m_log, (Log{"overlay:began", "b:began", "d:began", "a:began", "e:began", "scene:began", "c:began"}));
    // Re-ordering at run time changes the order: c comes to the front.
    m_log.clear();
    c->setLocalZOrder(5);
    events()->dispatchTouchBegan(1, Vec2(1, 1));
    // Index 0 is the overlay, which stays in front of the scene whatever z its children have, so
    // the front-most place inside the scene is index 1.
    EXPECT_EQ(m_log.at(1), "c:began");
}

TEST_F(TouchTest, ClaimAndSwallow) {
    struct Case {
        const char* what;
        bool frontClaims, frontSwallows;
        Log expected;
    };
    // The back listener claims in each case. In the first one the front listener has swallowing on
    // but does not claim, so swallowing has no effect.
    const Case cases[] = {
        {"a listener that does not claim passes the touch on", false, true,
         {"front:began", "back:began", "back:moved", "back:ended"}},
        {"claim without swallowing: both claim, both get moved and ended", true, false,
         {"front:began", "back:began", "front:moved", "back:moved", "front:ended", "back:ended"}},
        {"swallowing claimer hides the touch from the back", true, true,
         {"front:began", "front:moved", "front:ended"}},
    };
    for (const Case& c : cases) {
        // Drops the nodes and listeners of the previous case, which would otherwise add their
        // lines to this one.
        Director::reset();
        m_log.clear();
        Scene* scene = startScene();
        Node* back = Node::create();
        Node* front = Node::create();
        scene->addChild(back);
        scene->addChild(front);
        listen(back, "back", true);
        listen(front, "front", c.frontClaims, c.frontSwallows);
        tap();
        EXPECT_EQ(m_log, c.expected) << c.what;
    }
}

TEST_F(TouchTest, MovedAndEndedGoOnlyToTheClaimerOfThatTouch) {
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    int seenId = -1;
    Vec2 prev, start;
    // Claims only id 7. Touch 3 is therefore never delivered again to this listener, and seenId
    // stays at -1 when it moves.
    l->onTouchBegan = [&](Touch* t, Event*) { return t->getId() == 7; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seenId = t->getId();
        prev = t->getPreviousLocation();
        start = t->getStartLocation();
    };
    events()->addEventListenerWithSceneGraphPriority(l, n);
    events()->dispatchTouchBegan(3, Vec2(1, 1));
    events()->dispatchTouchBegan(7, Vec2(5, 5));
    events()->dispatchTouchMoved(3, Vec2(2, 2));
    EXPECT_EQ(seenId, -1);
    events()->dispatchTouchMoved(7, Vec2(6, 6));
    events()->dispatchTouchMoved(7, Vec2(8, 9));
    EXPECT_EQ(seenId, 7);
    // The previous location is that of the move before, (6, 6), while the start stays at the began
    // point (5, 5) however many moves follow.
    EXPECT_EQ(prev, Vec2(6, 6));
    EXPECT_EQ(start, Vec2(5, 5));
}

TEST_F(TouchTest, CoveredSceneGetsNothingUntilPopped) {
    Scene* first = startScene();
    Node* n = Node::create();
    first->addChild(n);
    listen(n, "first", true);
    Scene* second = Scene::create();
    // A listener can be attached before its scene runs. It starts to receive touches once the
    // scene has entered.
    listen(second, "second", true);
    director()->pushScene(second);
    director()->mainLoop(1.0 / 60);
    tap();
    EXPECT_EQ(m_log, (Log{"second:began", "second:moved", "second:ended"}));
    m_log.clear();
    director()->popScene();
    director()->mainLoop(1.0 / 60);
    tap();
    // The listener of the first scene works again after the pop without being added anew: covering
    // a scene silences its listeners but does not remove them.
    EXPECT_EQ(m_log, (Log{"first:began", "first:moved", "first:ended"}));
}

TEST_F(TouchTest, RemovedAndDestroyedNodesGetNothing) {
    Scene* scene = startScene();
    Node* kept = Node::create();
    Node* gone = Node::create();
    Node* claimer = Node::create();
    scene->addChild(kept);
    scene->addChild(gone);
    scene->addChild(claimer);
    // This node is removed but stays alive, unlike `gone`. That separates the two outcomes: its
    // listener is still counted but gets nothing, while that of the destroyed node disappears.
    kept->retain();
    listen(kept, "kept", false);
    listen(gone, "gone", false);
    listen(claimer, "claimer", true);
    const size_t before = events()->getListenerCount();
    kept->removeFromParent();
    gone->removeFromParent();
    director()->mainLoop(0);  // `gone` is destroyed with the pool
    EXPECT_EQ(events()->getListenerCount(), before - 1) << "a destroyed node's listeners are removed";
    events()->dispatchTouchBegan(0, Vec2(1, 1));
    EXPECT_EQ(m_log, (Log{"claimer:began"}));
    // Removed after claiming: the rest of the touch is not delivered.
    claimer->retain();
    claimer->removeFromParent();
    events()->dispatchTouchEnded(0, Vec2(1, 1));
    // The log is unchanged, so a claimer that leaves the tree receives neither ended nor
    // cancelled. It has to tidy up any touch state of its own when it exits.
    EXPECT_EQ(m_log, (Log{"claimer:began"}));
    claimer->release();
    kept->release();
}

TEST_F(TouchTest, HandlerMayRemoveItsOwnNode) {
    Scene* scene = startScene();
    director()->getOverlay();  // made on first dispatch otherwise
    const size_t base = Node::liveCount();
    Node* front = Node::create();
    Node* back = Node::create();
    scene->addChild(back);
    scene->addChild(front);
    // Drains the pool, so the removal in the handler really drops the last reference to the node.
    director()->mainLoop(0);  // only the parents hold them now
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [front](Touch*, Event*) {
        front->removeFromParent();  // last reference: destroyed as soon as the handler returns
        // Not claiming sends the touch on to the back listener, so the dispatcher has to continue
        // through its list after the node it was serving has been removed.
        return false;
    };
    events()->addEventListenerWithSceneGraphPriority(l, front);
    listen(back, "back", true);
    tap();
    EXPECT_EQ(m_log, (Log{"back:began", "back:moved", "back:ended"}));
    // Only `back` remains on top of the base count, which confirms that `front` was destroyed.
    EXPECT_EQ(Node::liveCount(), base + 1);
}

TEST_F(TouchTest, InputIsIgnoredDuringAFade) {
    Scene* first = startScene();
    listen(first, "first", true);
    Scene* second = Scene::create();
    listen(second, "second", true);
    int keys = 0;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](int, Event*) { ++keys; };
    // Both kinds of listener sit on the entering scene, so the test covers touches and keys during
    // the fade with one set-up.
    events()->addEventListenerWithSceneGraphPriority(k, second);
    director()->replaceScene(second, 0.5f);
    director()->mainLoop(1.0 / 60);
    // Stops the test here if no fade is running, since the checks below would then say nothing
    // about fades.
    ASSERT_TRUE(director()->isInTransition());
    tap();
    events()->dispatchKeyReleased(KEY_BACK);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(keys, 0);
    // The 0.5 s fade lasts 30 frames and one has already run, so these 30 carry it past its end.
    frames(30, 1.0 / 60);
    ASSERT_FALSE(director()->isInTransition());
    tap();
    events()->dispatchKeyReleased(KEY_BACK);
    // A single set of lines and a single key: input that arrived during the fade is dropped, not
    // kept for later.
    EXPECT_EQ(m_log, (Log{"second:began", "second:moved", "second:ended"}));
    EXPECT_EQ(keys, 1);
}

TEST_F(TouchTest, KeyReleasedFrontMostFirstUntilStopped) {
    Scene* scene = startScene();
    Node* back = Node::create();
    Node* front = Node::create();
    scene->addChild(back);
    scene->addChild(front);
    Log keys;
    // Adds a key listener that logs its name and the key code. Keys have no claiming; a listener
    // ends the dispatch by calling stopPropagation() on the event.
    auto add = [&](Node* n, const std::string& name, bool stop) {
        auto* k = EventListenerKeyboard::create();
        k->onKeyReleased = [&keys, name, stop](int code, Event* e) {
            keys.push_back(name + ":" + std::to_string(code));
            if (stop) e->stopPropagation();
        };
        events()->addEventListenerWithSceneGraphPriority(k, n);
        return k;
    };
    add(back, "back", false);
    EventListenerKeyboard* f = add(front, "front", false);
    events()->dispatchKeyReleased(KEY_BACKSPACE);
    EXPECT_EQ(keys, (Log{"front:7", "back:7"}));
    // Removes only this listener. The node stays in the scene, so the next one can take the same
    // front place.
    events()->removeEventListener(f);
    add(front, "stopper", true);
    keys.clear();
    events()->dispatchKeyReleased(KEY_BACK);
    // The back listener logged the earlier key but not this one, because the event was stopped in
    // front of it.
    EXPECT_EQ(keys, (Log{"stopper:6"}));
}

TEST_F(TouchTest, PausedOrDisabledListenersAreSkipped) {
    Scene* scene = startScene();
    Node* n = Node::create();
    scene->addChild(n);
    EventListenerTouchOneByOne* l = listen(n, "n", true);
    l->setEnabled(false);
    tap();
    EXPECT_TRUE(m_log.empty());
    l->setEnabled(true);
    // Pausing the node silences its listener although the listener itself is enabled; both
    // conditions must hold for a touch to be delivered.
    n->pause();
    tap();
    EXPECT_TRUE(m_log.empty());
    n->resume();
    tap();
    // The three lines come from the last tap alone, so the two skipped taps left nothing behind.
    EXPECT_EQ(m_log.size(), 3u);
}

}  // namespace
