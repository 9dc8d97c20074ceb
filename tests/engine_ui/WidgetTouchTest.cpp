// Touch handling of widgets and buttons: claiming, ended versus cancelled, what makes a widget
// ignore touches, swallowing, pictures per state, and lookup by name.
#include <functional>

#include "UiFixture.h"

using namespace ze;
using namespace ze::ui;
using zetest::Events;
using zetest::TouchLog;
using zetest::UiTest;
using T = ze::ui::TouchEventType;

namespace {

class WidgetTouchTest : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        // A full-screen touchable panel behind everything shows what got through.
        m_back = Layout::create();
        m_back->setContentSize(Size(720, 1280));
        m_back->setTouchEnabled(true);
        m_back->addTouchEventListener(m_backLog.callback());
        m_scene->addChild(m_back, 0);
        m_holder = Layout::create();
        m_holder->setContentSize(Size(720, 1280));
        m_scene->addChild(m_holder, 1);
        m_button = Button::create("btn_n.png", "btn_p.png", "btn_d.png");
        m_button->setPosition(360, 640);  // covers 310..410 x 620..660
        m_button->addTouchEventListener(m_log.callback());
        m_holder->addChild(m_button);
    }
    Layout* m_back = nullptr;
    Layout* m_holder = nullptr;
    Button* m_button = nullptr;
    TouchLog m_log, m_backLog;
};

TEST_F(WidgetTouchTest, EndedInsideCancelledOutside) {
    down(360, 640);
    up(400, 650);
    EXPECT_EQ(m_log.events, (Events{T::BEGAN, T::ENDED}));

    m_log.events.clear();
    down(360, 640);
    move(380, 645);
    move(500, 900);
    up(500, 900);
    EXPECT_EQ(m_log.events, (Events{T::BEGAN, T::MOVED, T::MOVED, T::CANCELED}));

    // Leaving and coming back inside still ends inside.
    m_log.events.clear();
    down(360, 640);
    move(500, 900);
    up(320, 625);
    EXPECT_EQ(m_log.events, (Events{T::BEGAN, T::MOVED, T::ENDED}));

    // A touch that begins outside is not the button's, wherever it ends.
    m_log.events.clear();
    down(300, 640);
    up(360, 640);
    EXPECT_TRUE(m_log.events.empty());
    // Just inside the left and bottom edge, just outside the right edge.
    down(310, 620);
    up(310, 620);
    down(410, 640);
    up(410, 640);
    EXPECT_EQ(m_log.events, (Events{T::BEGAN, T::ENDED}));
}

TEST_F(WidgetTouchTest, IgnoringWidgetsLetTheTouchThrough) {
    struct Case {
        const char* what;
        std::function<void(WidgetTouchTest&)> setUp;
    };
    const std::vector<Case> cases = {
        {"disabled", [](WidgetTouchTest& t) { t.m_button->setEnabled(false); }},
        {"touch disabled", [](WidgetTouchTest& t) { t.m_button->setTouchEnabled(false); }},
        {"invisible", [](WidgetTouchTest& t) { t.m_button->setVisible(false); }},
        {"invisible parent", [](WidgetTouchTest& t) { t.m_holder->setVisible(false); }},
        {"not in the running scene", [](WidgetTouchTest& t) { t.m_holder->removeFromParent(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Layout> keepHolder(m_holder);
        c.setUp(*this);
        m_log.events.clear();
        m_backLog.events.clear();
        down(360, 640);
        up(360, 640);
        EXPECT_TRUE(m_log.events.empty());
        EXPECT_EQ(m_backLog.events, (Events{T::BEGAN, T::ENDED}));
        // Back to a working button for the next case.
        m_button->setEnabled(true);
        m_button->setTouchEnabled(true);
        m_button->setVisible(true);
        m_holder->setVisible(true);
        if (!m_holder->getParent()) m_scene->addChild(m_holder, 1);
        m_log.events.clear();
        down(360, 640);
        up(360, 640);
        EXPECT_EQ(m_log.events, (Events{T::BEGAN, T::ENDED}));
    }
}

TEST_F(WidgetTouchTest, SwallowingHidesTheTouchFromWidgetsBehind) {
    down(360, 640);
    up(360, 640);
    EXPECT_EQ(m_log.events.size(), 2u);
    EXPECT_TRUE(m_backLog.events.empty());

    m_button->setSwallowTouches(false);
    m_log.events.clear();
    down(360, 640);
    up(360, 640);
    EXPECT_EQ(m_log.events, (Events{T::BEGAN, T::ENDED}));
    EXPECT_EQ(m_backLog.events, (Events{T::BEGAN, T::ENDED}));
}

TEST_F(WidgetTouchTest, ClippingParentCutsTheTouchArea) {
    // The button sticks out of a clipping panel to the right; only the part inside is touchable.
    m_holder->setContentSize(Size(380, 1280));
    m_holder->setClippingEnabled(true);
    down(400, 640);
    up(400, 640);
    EXPECT_TRUE(m_log.events.empty());
    EXPECT_EQ(m_backLog.events.size(), 2u);
    down(350, 640);
    up(350, 640);
    EXPECT_EQ(m_log.events, (Events{T::BEGAN, T::ENDED}));
}

TEST_F(WidgetTouchTest, TransformedWidgetHitsInWorldSpace) {
    // Scaled twice about its centre and moved with its parent: 260..460 x 700..780.
    m_holder->setPosition(0, 100);
    m_button->setScale(2);
    down(270, 710);
    up(450, 770);
    EXPECT_EQ(m_log.events, (Events{T::BEGAN, T::ENDED}));
    m_log.events.clear();
    down(360, 690);
    up(360, 690);
    EXPECT_TRUE(m_log.events.empty());
}

TEST_F(WidgetTouchTest, CallbackMayRemoveTheButton) {
    int ended = 0;
    m_button->addTouchEventListener([&](Ref* sender, T t) {
        if (t != T::ENDED) return;
        ++ended;
        static_cast<Node*>(sender)->removeFromParent();
    });
    m_button = nullptr;
    down(360, 640);
    up(360, 640);
    frames(2);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(m_holder->getChildrenCount(), 0u);
    down(360, 640);
    up(360, 640);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(m_backLog.events.size(), 2u);
}

TEST_F(WidgetTouchTest, ButtonPicturesFollowTheState) {
    Sprite* pic = m_button->getPictureRenderer();
    EXPECT_EQ(pic->getFileName(), "btn_n.png");
    down(360, 640);
    EXPECT_EQ(pic->getFileName(), "btn_p.png");
    EXPECT_TRUE(m_button->isHighlighted());
    move(600, 900);  // dragged off: back to normal while outside
    EXPECT_EQ(pic->getFileName(), "btn_n.png");
    move(360, 640);
    EXPECT_EQ(pic->getFileName(), "btn_p.png");
    up(360, 640);
    EXPECT_EQ(pic->getFileName(), "btn_n.png");

    m_button->setEnabled(false);
    EXPECT_EQ(pic->getFileName(), "btn_d.png");
    EXPECT_EQ(m_button->getContentSize(), Size(100, 40));  // the normal picture sizes the button
    m_button->setEnabled(true);
    m_button->setBright(false);
    EXPECT_EQ(pic->getFileName(), "btn_d.png");
    m_button->setBright(true);
    EXPECT_EQ(pic->getFileName(), "btn_n.png");

    // Without a pressed picture the held button zooms a little instead.
    m_button->loadTexturePressed("");
    m_button->setZoomScale(0.1f);
    down(360, 640);
    EXPECT_EQ(pic->getFileName(), "btn_n.png");
    EXPECT_FLOAT_EQ(pic->getScaleX(), 1.1f);
    up(360, 640);
    EXPECT_FLOAT_EQ(pic->getScaleX(), 1.0f);

    // A new normal picture at run time resizes the button; an explicit size stretches it.
    m_button->loadTextureNormal("btn_d.png");
    EXPECT_EQ(m_button->getContentSize(), Size(80, 30));
    m_button->setContentSize(Size(160, 90));
    EXPECT_FLOAT_EQ(pic->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(pic->getScaleY(), 3.0f);
    m_button->setTitleText("Go");
    EXPECT_EQ(m_button->getTitleText(), "Go");
    EXPECT_EQ(m_button->getTitleRenderer()->getPosition(), Vec2(80, 45));
}

TEST_F(WidgetTouchTest, LookupByNameIsDepthFirstThroughTheWholeTree) {
    Widget* root = Widget::create();
    Widget* a = Widget::create();
    a->setName("a");
    root->addChild(a);
    Node* level = a;
    for (int i = 0; i < 6; ++i) {
        Widget* w = Widget::create();
        w->setName("lvl" + std::to_string(i));
        level->addChild(w);
        level = w;
    }
    Widget* deepTarget = Widget::create();
    deepTarget->setName("target");
    level->addChild(deepTarget);
    Widget* b = Widget::create();
    b->setName("b");
    root->addChild(b);
    Widget* shallowTarget = Widget::create();
    shallowTarget->setName("target");
    b->addChild(shallowTarget);
    Node* plain = Node::create();
    plain->setName("plain");
    b->addChild(plain);

    // The first child's subtree is searched before the second child.
    EXPECT_EQ(root->seekWidgetByName("target"), deepTarget);
    EXPECT_EQ(b->seekWidgetByName("target"), shallowTarget);
    EXPECT_EQ(root->seekWidgetByName("lvl5")->getName(), "lvl5");
    EXPECT_EQ(root->getChildByNameRecursive("plain"), plain);
    EXPECT_EQ(root->seekWidgetByName("plain"), nullptr);
    EXPECT_EQ(root->seekWidgetByName("missing"), nullptr);
    // The member search leaves out the widget itself; the free function includes the root.
    EXPECT_EQ(a->seekWidgetByName("a"), nullptr);
    EXPECT_EQ(ui::seekWidgetByName(a, "a"), a);
    EXPECT_EQ(ui::seekWidgetByName(root, "lvl3")->getName(), "lvl3");
    EXPECT_EQ(ui::seekWidgetByName(nullptr, "a"), nullptr);
}

}  // namespace
