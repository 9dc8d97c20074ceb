// Widgets: nodes with a name-based lookup, touch handling inside their bounds and touch events
// (began / moved / ended / cancelled) reported to a listener.
#pragma once
#include <functional>
#include <string>

#include "core/Node.h"

namespace ze {

class EventListenerTouchOneByOne;
class Touch;
class Event;

namespace ui {

enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    ZE_CREATE_FUNC(Widget)
    bool init() override;

    // A touch-enabled widget claims touches that begin inside its bounds while it and its
    // ancestors are visible; it swallows them unless told otherwise. A touch that ends outside the
    // bounds is reported as CANCELED.
    virtual void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setSwallowTouches(bool on);
    bool isSwallowTouches() const { return m_swallow; }
    void addTouchEventListener(const TouchCallback& cb) { m_touchCallback = cb; }
    // Disabled widgets ignore touches (and buttons show their disabled picture).
    virtual void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    virtual void setBright(bool on) { m_bright = on; }
    bool isBright() const { return m_bright; }
    bool isHighlighted() const { return m_highlighted; }

    // World point inside the widget's content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Depth-first search of the whole subtree (this widget excluded) for a node with that name.
    Node* getChildByNameRecursive(const std::string& name) const;
    // Same, as a widget (null when the node found is not a widget).
    Widget* seekWidgetByName(const std::string& name) const;

    void onEnter() override;
    void onExit() override;

    // Called by the widget's own listener; subclasses refine (buttons highlight, page views scroll).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Layout reader: a widget kind reads its own members from the JSON object.
    virtual std::string getDescription() const { return "Widget"; }

    // Scrolling containers (page view, scroll view) see every touch event of the widgets inside
    // them through this hook, so that a drag that starts on a button still scrolls. Default: nothing.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {}
    // A scrolling ancestor takes the current touch over: the widget reports CANCELED now and
    // ignores the rest of that touch.
    void stealTouch();
    // The world point lies inside every clipping layout above this widget.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;

protected:
    Widget() = default;
    ~Widget() override;
    void emit(TouchEventType t);
    void updateListener();
    // Hands the event to every widget ancestor's interceptTouchEvent.
    void propagateTouchEvent(TouchEventType t, Touch* touch);

    bool m_touchEnabled = false;
    bool m_swallow = true;
    bool m_enabled = true;
    bool m_bright = true;
    bool m_highlighted = false;
    TouchCallback m_touchCallback;
    EventListenerTouchOneByOne* m_listener = nullptr;
    Vec2 m_touchBeganPosition;
    bool m_touchStolen = false;
};

// Depth-first search below root (root included) for a widget by name.
Widget* seekWidgetByName(Node* root, const std::string& name);

// Writes the log line of a widget that `layout` should hold and does not.
void logMissingWidget(const char* layout, const std::string& name);

// seekWidgetByName as a T: nullptr without a root, or when the widget is missing or of another
// kind, which is logged as missing from `layout` unless that is nullptr.
template <class T>
T* seekWidgetAs(Node* root, const std::string& name, const char* layout = nullptr) {
    if (!root) return nullptr;
    T* w = dynamic_cast<T*>(seekWidgetByName(root, name));
    if (!w && layout) logMissingWidget(layout, name);
    return w;
}

}  // namespace ui
}  // namespace ze
