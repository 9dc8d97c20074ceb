// Input events and listeners: one-by-one touches and key releases, dispatched to listeners bound to
// nodes of the running scene (and of the director's overlay), front-most first in drawing order.
#pragma once
#include <functional>
#include <vector>

#include "core/Ref.h"
#include "core/Types.h"

namespace ze {

class Node;

// Engine key codes the game uses.
enum KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,       // back / escape
    KEY_BACKSPACE = 7,  // treated like back by the screens
    KEY_ENTER = 35,
    KEY_SPACE = 36,
    // Desktop play keys: arrows and their WASD twins move on the boards, P pauses the drop
    // mode, F11 toggles full screen. Held keys do not repeat: the window drops repeat events.
    KEY_LEFT = 20,
    KEY_RIGHT = 21,
    KEY_UP = 22,
    KEY_DOWN = 23,
    KEY_A = 40,
    KEY_D = 41,
    KEY_S = 42,
    KEY_W = 43,
    KEY_P = 44,
    KEY_F11 = 50,
};

class Touch {
public:
    int getId() const { return m_id; }
    // Design units, origin bottom-left.
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    Vec2 getDelta() const { return m_location - m_previous; }
    void setTouchInfo(int id, const Vec2& loc, bool start);

private:
    int m_id = 0;
    Vec2 m_location, m_previous, m_start;
};

class Event {
public:
    virtual ~Event() = default;
    // Set by a listener to stop later listeners of the same event.
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }

private:
    bool m_stopped = false;
};

class EventListener : public Ref {
public:
    // Listeners bound to a node receive events only while the node is in the running scene,
    // visible or not (hit tests are the handlers' business).
    Node* getNode() const { return m_node; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }

    // True while added to the dispatcher.
    bool isRegistered() const { return m_registered; }

protected:
    friend class EventDispatcher;
    Node* m_node = nullptr;
    bool m_enabled = true;
    bool m_paused = false;      // the node is outside a running tree, or paused
    bool m_registered = false;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    // Returns true to claim the touch: moved/ended/cancelled then go to this listener.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    // A claiming listener that swallows hides the touch from the listeners behind it.
    void setSwallowTouches(bool on) { m_swallow = on; }
    bool isSwallowTouches() const { return m_swallow; }

private:
    friend class EventDispatcher;
    bool m_swallow = false;
    std::vector<int> m_claimed;  // touch ids this listener claimed
};

class EventListenerKeyboard : public EventListener {
public:
    using Handler = std::function<void(int keyCode, Event*)>;
    static EventListenerKeyboard* create();
    Handler onKeyPressed;
    Handler onKeyReleased;
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // Binds the listener to the node; the dispatcher retains it until the node is destroyed or the
    // listener is removed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // Input from the backends (the director drops it while a transition runs).
    void dispatchTouchBegan(int id, const Vec2& designPoint);
    void dispatchTouchMoved(int id, const Vec2& designPoint);
    void dispatchTouchEnded(int id, const Vec2& designPoint);
    void dispatchTouchCancelled(int id, const Vec2& designPoint);
    void dispatchKeyPressed(int keyCode);
    void dispatchKeyReleased(int keyCode);
    // Forgets every claimed touch (scene change).
    void cancelAllTouches();
    // Listeners currently added (tests, leak checks).
    size_t getListenerCount() const;

private:
    using KeyHandler = EventListenerKeyboard::Handler;
    // Key listeners front-most first, each through the given handler, until one stops the event.
    void dispatchKey(int keyCode, KeyHandler EventListenerKeyboard::*handler);
    struct Impl;
    Impl* m_impl;
};

}  // namespace ze
