// Page view and scroll view: drags turn and scroll, taps still reach the widgets inside them.
#include "UiFixture.h"

using namespace ze;
using namespace ze::ui;
using zetest::Events;
using zetest::TouchLog;
using zetest::UiTest;
using T = ze::ui::TouchEventType;

namespace {

class PageViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_pv = PageView::create();
        m_pv->setContentSize(Size(720, 1280));
        for (int i = 0; i < 3; ++i) {
            Layout* page = Layout::create();
            page->setTag(i + 1);
            m_pages.push_back(page);
            m_pv->addPage(page);
        }
        m_pv->addEventListener([this](Ref*, PageView::EventType) { m_turns.push_back(m_pv->getCurrentPageIndex()); });
        m_scene->addChild(m_pv);
    }
    // World x of a page's left edge.
    float pageX(int i) const { return m_pages[i]->convertToWorldSpace(Vec2(0, 0)).x; }
    void settle() { frames(30); }

    PageView* m_pv = nullptr;
    std::vector<Layout*> m_pages;
    std::vector<long> m_turns;
};

TEST_F(PageViewTest, PagesSitSideBySide) {
    EXPECT_FLOAT_EQ(pageX(0), 0);
    EXPECT_FLOAT_EQ(pageX(1), 720);
    EXPECT_FLOAT_EQ(pageX(2), 1440);
    EXPECT_EQ(m_pages[1]->getContentSize(), Size(720, 1280));
}

TEST_F(PageViewTest, DragLeftTurnsToTheNextPage) {
    drag(600, 600, 200, 600);
    EXPECT_EQ(m_pv->getCurrentPageIndex(), 1);
    settle();
    EXPECT_EQ(m_turns, (std::vector<long>{1}));
    EXPECT_FLOAT_EQ(pageX(1), 0);

    // A short drag snaps back and reports nothing.
    drag(400, 600, 350, 600);
    settle();
    EXPECT_EQ(m_pv->getCurrentPageIndex(), 1);
    EXPECT_EQ(m_turns.size(), 1u);
    EXPECT_FLOAT_EQ(pageX(1), 0);

    // A drag right goes back; beyond the first page nothing moves.
    drag(100, 600, 600, 600);
    settle();
    drag(100, 600, 700, 600);
    settle();
    EXPECT_EQ(m_pv->getCurrentPageIndex(), 0);
    EXPECT_EQ(m_turns, (std::vector<long>{1, 0}));
    EXPECT_FLOAT_EQ(pageX(0), 0);
}

TEST_F(PageViewTest, ScrollToPageAnimatesThenReports) {
    m_pv->scrollToPage(7);  // clamped to the last page
    EXPECT_EQ(m_pv->getCurrentPageIndex(), 2);
    frames(3);
    EXPECT_TRUE(m_turns.empty());
    EXPECT_LT(pageX(2), 1440);
    EXPECT_GT(pageX(2), 0);
    settle();
    EXPECT_EQ(m_turns, (std::vector<long>{2}));
    EXPECT_FLOAT_EQ(pageX(2), 0);
}

TEST_F(PageViewTest, TapOnATouchablePageReachesIt) {
    // Like the paged guide: each page is touchable and a tap moves to the next page.
    TouchLog pageLog;
    for (Layout* page : m_pages) {
        page->setTouchEnabled(true);
        page->addTouchEventListener([&](Ref* sender, T t) {
            pageLog.events.push_back(t);
            if (t == T::ENDED) m_pv->scrollToPage(m_pv->getCurrentPageIndex() + 1);
        });
    }
    down(360, 640);
    move(364, 642);  // a finger never stays perfectly still
    up(364, 642);
    EXPECT_EQ(pageLog.events, (Events{T::BEGAN, T::MOVED, T::ENDED}));
    settle();
    EXPECT_EQ(m_turns, (std::vector<long>{1}));
    EXPECT_FLOAT_EQ(pageX(1), 0);

    // A drag that starts on the page turns it; the page hears CANCELED, not ENDED.
    pageLog.events.clear();
    drag(600, 600, 200, 600);
    EXPECT_EQ(pageLog.events, (Events{T::BEGAN, T::CANCELED}));
    settle();
    EXPECT_EQ(m_pv->getCurrentPageIndex(), 2);
    EXPECT_EQ(m_turns, (std::vector<long>{1, 2}));
}

TEST_F(PageViewTest, DragCutShortByASceneChangeDoesNotJamThePageView) {
    // The covering scene takes the touches away mid-drag; nobody hears the finger lift.
    down(600, 600, 4);
    move(500, 600, 4);
    Director::getInstance()->pushScene(Scene::create());
    frames(2);
    Director::getInstance()->popScene();
    frames(30);
    EXPECT_EQ(m_pv->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(pageX(0), 0);
    drag(600, 600, 200, 600, 6, 5);
    settle();
    EXPECT_EQ(m_pv->getCurrentPageIndex(), 1);
}

class ScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_sv = ScrollView::create();
        m_sv->setPosition(100, 100);
        m_sv->setContentSize(Size(300, 200));
        m_sv->setInnerContainerSize(Size(300, 600));
        m_button = Button::create("btn_n.png");
        m_button->setPosition(150, 580);  // near the top of the inner container: visible at first
        m_button->addTouchEventListener(m_log.callback());
        m_sv->addChild(m_button);
        m_scene->addChild(m_sv);
    }
    float innerY() const { return m_sv->getInnerContainer()->getPositionY(); }
    ScrollView* m_sv = nullptr;
    Button* m_button = nullptr;
    TouchLog m_log;
};

TEST_F(ScrollViewTest, DragScrollsWithinBounds) {
    EXPECT_EQ(m_button->getParent(), m_sv->getInnerContainer());
    EXPECT_FLOAT_EQ(innerY(), -400);  // the top of the content shows first

    drag(250, 150, 250, 250);  // finger up: content moves up
    EXPECT_FLOAT_EQ(innerY(), -300);
    drag(250, 110, 250, 290);
    drag(250, 110, 250, 290);
    drag(250, 110, 250, 290);
    EXPECT_FLOAT_EQ(innerY(), 0);  // clamped at the bottom of the content
    drag(250, 290, 250, 110);
    EXPECT_FLOAT_EQ(innerY(), -180);
    for (int i = 0; i < 4; ++i) drag(250, 290, 250, 110);
    EXPECT_FLOAT_EQ(innerY(), -400);  // clamped at the top

    m_sv->jumpToBottom();
    EXPECT_FLOAT_EQ(innerY(), 0);
    m_sv->scrollToTop(0.5f);
    frames(40);
    EXPECT_FLOAT_EQ(innerY(), -400);

    // Content smaller than the view does not scroll at all.
    m_sv->setInnerContainerSize(Size(100, 50));
    EXPECT_EQ(m_sv->getInnerContainerSize(), Size(300, 200));
    drag(250, 150, 250, 250);
    EXPECT_FLOAT_EQ(innerY(), 0);
}

TEST_F(ScrollViewTest, ButtonsInsideTapButDragsScroll) {
    // The button's centre is at world (250, 280).
    down(250, 280);
    up(252, 283);
    EXPECT_EQ(m_log.events, (Events{T::BEGAN, T::ENDED}));
    EXPECT_FLOAT_EQ(innerY(), -400);

    m_log.events.clear();
    drag(250, 270, 250, 180);
    EXPECT_EQ(m_log.events, (Events{T::BEGAN, T::CANCELED}));
    EXPECT_FLOAT_EQ(innerY(), -400);  // already at the top: stays clamped

    m_log.events.clear();
    drag(250, 190, 250, 290);  // content moves up by 100: the button is now at y 380, out of view
    EXPECT_FLOAT_EQ(innerY(), -300);
    EXPECT_EQ(m_log.events, (Events{}));
    // Scrolled out of the view it cannot be tapped, though it is still there.
    down(250, 380);
    up(250, 380);
    EXPECT_TRUE(m_log.events.empty());
}

}  // namespace
