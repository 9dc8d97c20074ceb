// The node tree: child order, lifecycle on add/remove, transforms and point conversion, bounding
// boxes, opacity and colour cascade.
#include "CoreFixture.h"

using namespace ze;
using zetest::CoreTest;

namespace {

using Log = std::vector<std::string>;

// Compares with a tolerance because rotation and skew go through floating-point trigonometry, so
// exact equality would fail on rounding.
void expectNear(const Vec2& got, const Vec2& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST_F(CoreTest, ChildrenSortByZThenInsertion) {
    Node* parent = Node::create();
    const int zs[] = {0, -1, 0, 2, -1, 0};
    std::vector<Node*> made;
    for (int i = 0; i < 6; ++i) {
        Node* c = Node::create();
        c->setTag(i);
        parent->addChild(c, zs[i]);
        made.push_back(c);
    }
    // Reads the order afresh from getChildren() on each call, so every check sees the list as it
    // stands after the latest change.
    auto tags = [&] {
        std::vector<int> t;
        for (Node* c : parent->getChildren()) t.push_back(c->getTag());
        return t;
    };
    // Tags equal creation order. Sorted by z this gives 1 and 4 at -1, then 0, 2 and 5 at 0, then
    // 3 at 2; equal z keeps the order of insertion.
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 0, 2, 5, 3}));
    made[0]->setLocalZOrder(0);  // re-ordering makes it the latest of its z
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 2, 5, 0, 3}));
    EXPECT_EQ(parent->getChildByTag(3), made[3]);
    made[2]->setName("two");
    EXPECT_EQ(parent->getChildByName("two"), made[2]);
    parent->removeChildByTag(4);
    parent->removeChildByName("two");
    // Removing children leaves the order of the others alone: 4 and 2 drop out of 1, 4, 2, 5, 0,
    // 3.
    EXPECT_EQ(tags(), (std::vector<int>{1, 5, 0, 3}));
    EXPECT_EQ(made[1]->getParent(), parent);
    Node* other = Node::create();
    other->addChild(made[1]);  // already has a parent: refused
    EXPECT_EQ(made[1]->getParent(), parent);
}

// Writes each hook to the log before calling the base class, which passes the hook on to the
// children. That puts a parent's line ahead of its child's; calling the base first would reverse
// them.
class Hooked : public Node {
public:
    // Skips init() and hands the node to the auto-release pool, so a caller that needs it beyond
    // the next drain must add it to a parent or retain it.
    static Hooked* make(const std::string& name, Log* log) {
        auto* h = new Hooked();
        h->m_label = name;
        h->m_log = log;
        h->autorelease();
        return h;
    }
    void onEnter() override {
        m_log->push_back(m_label + ":enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        m_log->push_back(m_label + ":enterDone");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        m_log->push_back(m_label + ":exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        m_log->push_back(m_label + ":exit");
        Node::onExit();
    }

private:
    std::string m_label;
    Log* m_log = nullptr;
};

TEST_F(CoreTest, LifecycleHooksWhenJoiningAndLeavingARunningTree) {
    Scene* scene = startScene();
    Log& log = m_events;
    Hooked* p = Hooked::make("p", &log);
    // Joining a parent that is not running fires no hooks. They come when p enters the running
    // scene, and then for the whole subtree at once.
    p->addChild(Hooked::make("c", &log));
    EXPECT_TRUE(log.empty()) << "not running yet";
    scene->addChild(p);
    // No fade is in progress, so enterDone follows enter within the same addChild call, without
    // waiting for a frame.
    EXPECT_EQ(log, (Log{"p:enter", "c:enter", "p:enterDone", "c:enterDone"}));
    EXPECT_TRUE(p->isRunning());
    log.clear();
    // The test takes its own reference so that p can still be inspected after its parent lets go
    // of it. The release at the end gives it back.
    p->retain();
    // Gives the cleanup something to stop; without an action the count of 0 below would prove
    // nothing.
    p->runAction(MoveBy::create(1, Vec2(10, 0)));
    p->removeFromParentAndCleanup(true);
    EXPECT_EQ(log, (Log{"p:exitStart", "c:exitStart", "p:exit", "c:exit"}));
    EXPECT_FALSE(p->isRunning());
    EXPECT_EQ(p->getNumberOfRunningActions(), 0u) << "cleanup stops actions";
    p->release();
}

TEST_F(CoreTest, TransformsAndPointConversion) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);

    // The anchor is local (20, 10), half of 40 by 20, and sits at (10, 10) in the parent. Scaled
    // by 2 and moved by (100, 200) that gives (120, 220).
    expectNear(child->convertToWorldSpace(Vec2(20, 10)), Vec2(120, 220), "anchor lands on the position");
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), Vec2(80, 200), "bottom-left");
    child->setSkewX(45);  // x shifts by y around the anchor
    // The point lies 10 above the anchor, and tan 45 = 1 shifts it 10 to the right. In the parent
    // it is (20, 20), in the world (140, 240).
    expectNear(child->convertToWorldSpace(Vec2(20, 20)), Vec2(140, 240), "skew x");
    child->setSkewX(0);
    child->setSkewY(45);
    expectNear(child->convertToWorldSpace(Vec2(30, 10)), Vec2(140, 240), "skew y");
    child->setSkewY(0);
    child->setRotation(90);  // clockwise
    // The point 10 to the right of the anchor turns to 10 below it: (10, 0) in the parent, (120,
    // 200) in the world.
    expectNear(child->convertToWorldSpace(Vec2(30, 10)), Vec2(120, 200), "rotation");
    // The rotation of 90 stays set, so the round trip has to invert rotation, uneven scale and
    // skew together, along with the parent's transform.
    child->setScale(3, 0.5f);
    child->setSkewX(20);
    const Vec2 w(97, 213);
    expectNear(child->convertToWorldSpace(child->convertToNodeSpace(w)), w, "round trip");

    Layer* layer = Layer::create();
    layer->setPosition(50, 60);
    // A layer puts its bottom-left corner on its position. If the anchor counted, a layer as large
    // as the design area would land elsewhere for any anchor but (0, 0).
    expectNear(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(50, 60), "layers ignore the anchor");
    EXPECT_EQ(layer->getContentSize(), Size(720, 1280));
}

TEST_F(CoreTest, BoundingBoxInParentSpace) {
    struct Case {
        const char* what;
        float scale, rotation;
        Vec2 anchor;
        Rect box;
    };
    // In the scaled case the size doubles to 200 by 100 around (200, 300), so the minimum is (200
    // - 100, 300 - 50) = (100, 250). The quarter turn swaps width and height, which gives (200 -
    // 25, 300 - 50) = (175, 250).
    const Case cases[] = {
        {"plain", 1, 0, Vec2(0, 0), Rect(200, 300, 100, 50)},
        {"centred and scaled", 2, 0, Vec2(0.5f, 0.5f), Rect(100, 250, 200, 100)},
        {"rotated a quarter", 1, 90, Vec2(0.5f, 0.5f), Rect(175, 250, 50, 100)},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(Size(100, 50));
        n->setAnchorPoint(c.anchor);
        n->setPosition(200, 300);
        n->setScale(c.scale);
        n->setRotation(c.rotation);
        Rect b = n->getBoundingBox();
        EXPECT_NEAR(b.getMinX(), c.box.getMinX(), 1e-3) << c.what;
        EXPECT_NEAR(b.getMinY(), c.box.getMinY(), 1e-3) << c.what;
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3) << c.what;
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3) << c.what;
    }
}

TEST_F(CoreTest, OpacityCascadesColourDoesNot) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    child->addChild(grandchild);
    // Set before the child is added, so addChild itself has to bring the displayed opacity of the
    // joining subtree up to date.
    parent->setOpacity(128);
    parent->addChild(child);
    child->setOpacity(128);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64. The grandchild's own
    // 255 leaves that value unchanged.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    child->setCascadeOpacityEnabled(false);
    // With the cascade off, the child keeps its opacity to itself and the grandchild falls back to
    // its own 255.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    child->setCascadeOpacityEnabled(true);
    parent->setOpacity(0);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);
    child->retain();
    child->removeFromParent();
    EXPECT_EQ(child->getDisplayedOpacity(), 128) << "away from the parent only its own opacity counts";
    child->release();

    Node* tinted = Node::create();
    Node* inner = Node::create();
    tinted->addChild(inner);
    tinted->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(inner->getDisplayedColor(), Color3B::WHITE);
    // Switching the cascade on updates children that are already attached. White multiplied by red
    // gives red.
    tinted->setCascadeColorEnabled(true);
    EXPECT_EQ(inner->getDisplayedColor(), Color3B(255, 0, 0));
}

TEST_F(CoreTest, VisibilityInTree) {
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    EXPECT_TRUE(b->isVisibleInTree());
    a->setVisible(false);
    EXPECT_FALSE(b->isVisibleInTree());
    // isVisible() reports the node's own flag, while isVisibleInTree() also asks its ancestors, so
    // hiding a parent leaves the child's flag as it was.
    EXPECT_TRUE(b->isVisible());
}

TEST_F(CoreTest, TreeIsFreedWithItsRoot) {
    {
        Node* root = Node::create();
        for (int i = 0; i < 10; ++i) {
            Node* c = Node::create();
            c->addChild(Node::create());
            root->addChild(c);
        }
        // One root, 10 children and 10 grandchildren make 21 nodes.
        EXPECT_EQ(Node::liveCount(), m_baseNodes + 21);
    }
    // Leaving the block frees nothing, since root is a plain pointer. Draining the pool drops the
    // last reference to the root, which in turn releases the children it holds.
    AutoreleasePool::drain();
    EXPECT_EQ(Node::liveCount(), m_baseNodes);
}

}  // namespace
