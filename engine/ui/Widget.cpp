// Widget: touch handling inside the widget's own rectangle, touch events for the listener, the
// hand-over of touches to scrolling ancestors, and name lookup through the subtree.
#include "ui/Widget.h"

#include <vector>

#include "core/Director.h"
#include "core/Event.h"
#include "platform/Log.h"
#include "ui/Widgets.h"

namespace ze {
namespace ui {

// Turns raw touches into BEGAN, MOVED, ENDED and CANCELED reports on one callback, and searches a
// subtree for nodes by name. Enabling touch registers a listener whose handlers call the virtual
// onTouch methods, and a touch is claimed only after the state, visibility, bounds and clipping
// checks in onTouchBegan. Each phase of a claimed touch goes to the widget ancestors first and to
// the widget's own callback second, so an ancestor can call stealTouch in between. From then on
// m_touchStolen keeps the widget silent until that touch ends.
bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

Widget::~Widget() {
    // The handlers capture a bare this, so the listener has to leave the dispatcher before the
    // widget's memory goes. The release balances the retain in updateListener.
    if (m_listener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
        m_listener->release();
        m_listener = nullptr;
    }
}

void Widget::setTouchEnabled(bool on) {
    if (m_touchEnabled == on) return;
    m_touchEnabled = on;
    updateListener();
}

void Widget::setSwallowTouches(bool on) {
    m_swallow = on;
    // Without a listener the flag is just stored, and updateListener applies it when it creates
    // one.
    if (m_listener) m_listener->setSwallowTouches(on);
}

void Widget::updateListener() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (m_touchEnabled) {
        if (m_listener) return;
        m_listener = EventListenerTouchOneByOne::create();
        if (!m_listener) return;
        m_listener->retain();
        m_listener->setSwallowTouches(m_swallow);
        // The handlers keep the widget alive while they run: a callback may remove it from its
        // parent (a dialog closing itself), which would otherwise free it mid-handler.
        m_listener->onTouchBegan = [this](Touch* t, Event* e) {
            RefPtr<Widget> keep(this);
            return onTouchBegan(t, e);
        };
        m_listener->onTouchMoved = [this](Touch* t, Event* e) {
            RefPtr<Widget> keep(this);
            onTouchMoved(t, e);
        };
        m_listener->onTouchEnded = [this](Touch* t, Event* e) {
            RefPtr<Widget> keep(this);
            onTouchEnded(t, e);
        };
        m_listener->onTouchCancelled = [this](Touch* t, Event* e) {
            RefPtr<Widget> keep(this);
            onTouchCancelled(t, e);
        };
        dispatcher->addEventListenerWithSceneGraphPriority(m_listener, this);
    } else if (m_listener) {
        dispatcher->removeEventListener(m_listener);
        m_listener->release();
        m_listener = nullptr;
        // With the listener gone, no later touch handler would clear the highlight.
        m_highlighted = false;
    }
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    // The walk starts at the parent, as the widget's own rectangle is tested separately. This
    // keeps a button that is scrolled out of its view from being pressed through the clipped area.
    for (Node* p = getParent(); p; p = p->getParent()) {
        auto* layout = dynamic_cast<Layout*>(p);
        if (layout && layout->isClippingEnabled() && !layout->hitTest(worldPoint)) return false;
    }
    return true;
}

void Widget::propagateTouchEvent(TouchEventType t, Touch* touch) {
    // Collected first: an ancestor's handler may change the tree.
    std::vector<RefPtr<Widget>> chain;
    for (Node* p = getParent(); p; p = p->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(p)) chain.emplace_back(w);
    }
    // Nearest ancestor first, so an inner scrolling container sees the event before the one around
    // it.
    for (auto& w : chain) w->interceptTouchEvent(t, this, touch);
}

void Widget::stealTouch() {
    // When two nested containers both take the same touch over, CANCELED still goes out once.
    if (m_touchStolen) return;
    m_touchStolen = true;
    m_highlighted = false;
    emit(TouchEventType::CANCELED);
}

bool Widget::onTouchBegan(Touch* touch, Event* event) {
    m_highlighted = false;
    if (!m_touchEnabled || !m_enabled || !isVisibleInTree()) return false;
    Vec2 p = touch->getLocation();
    if (!hitTest(p) || !isClippingParentContainsPoint(p)) return false;
    m_touchBeganPosition = p;
    m_touchStolen = false;
    m_highlighted = true;
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    emit(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* event) {
    propagateTouchEvent(TouchEventType::MOVED, touch);
    // Checked after the propagation, because an ancestor may have taken the touch over during that
    // very call.
    if (m_touchStolen) return;
    m_highlighted = hitTest(touch->getLocation());
    emit(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event* event) {
    propagateTouchEvent(TouchEventType::ENDED, touch);
    // The flags are reset before the callback runs, so it finds the widget idle; the copy
    // remembers what the reset wipes.
    bool stolen = m_touchStolen;
    m_touchStolen = false;
    m_highlighted = false;
    if (stolen) return;  // CANCELED went out when the touch was taken over
    // Disabling or hiding the widget while it is held also turns the release into CANCELED, as
    // does lifting the finger at local x 120 on a widget 100 wide.
    bool inside = m_enabled && isVisibleInTree() && hitTest(touch->getLocation());
    emit(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch, Event* event) {
    propagateTouchEvent(TouchEventType::CANCELED, touch);
    bool stolen = m_touchStolen;
    m_touchStolen = false;
    m_highlighted = false;
    if (!stolen) emit(TouchEventType::CANCELED);
}

void Widget::emit(TouchEventType t) {
    if (!m_touchCallback) return;
    // A copy: the callback may replace the listener it is running in.
    TouchCallback cb = m_touchCallback;
    cb(this, t);
}

void Widget::onEnter() {
    Node::onEnter();
}

void Widget::onExit() {
    m_highlighted = false;
    m_touchStolen = false;
    Node::onExit();
}

// Tests a child before its descendants, and those before the next sibling; root itself is not
// compared. With children A (holding an X) and then X, the X inside A is found.
static Node* findByName(const Node* root, const std::string& name) {
    for (Node* child : root->getChildren()) {
        if (child->getName() == name) return child;
        if (Node* found = findByName(child, name)) return found;
    }
    return nullptr;
}

Node* Widget::getChildByNameRecursive(const std::string& name) const {
    return findByName(this, name);
}

Widget* Widget::seekWidgetByName(const std::string& name) const {
    return dynamic_cast<Widget*>(findByName(this, name));
}

Widget* seekWidgetByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) {
        // A root that has the name but is not a widget does not end the search; it goes on below.
        if (auto* w = dynamic_cast<Widget*>(root)) return w;
    }
    return dynamic_cast<Widget*>(findByName(root, name));
}

void logMissingWidget(const char* layout, const std::string& name) {
    log("%s: no widget %s of the kind asked for", layout, name.c_str());
}

}  // namespace ui
}  // namespace ze
