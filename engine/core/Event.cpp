// Touch and key dispatch. Listeners are visited front-most first in drawing order: the director's
// overlay, then the running scene, each walked in reverse visit order. Handlers may add or remove
// listeners and nodes (their own included) while an event is being dispatched.
#include "core/Event.h"

#include <algorithm>
#include <unordered_map>

#include "core/Director.h"
#include "core/Node.h"
#include "core/Scene.h"

namespace ze {

// On a move, the previous point must be saved before m_location is overwritten. On a start all
// three points are equal, so the first delta is zero.
void Touch::setTouchInfo(int id, const Vec2& loc, bool start) {
    m_id = id;
    if (start) {
        m_start = loc;
        m_previous = loc;
    } else {
        m_previous = m_location;
    }
    m_location = loc;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new (std::nothrow) EventListenerTouchOneByOne();
    if (l) l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new (std::nothrow) EventListenerKeyboard();
    if (l) l->autorelease();
    return l;
}

struct EventDispatcher::Impl {
    std::vector<EventListener*> listeners;  // order of registration, each retained
    // Index of the same listeners by node, kept in step with the list above. Neither nodes nor
    // listeners are retained through it, so a node's listeners must be removed before the node is
    // destroyed. Entries that become empty are erased.
    std::unordered_map<Node*, std::vector<EventListener*>> byNode;
    // Touches in progress by id, from began until ended or cancelled. Moves and ends with an
    // unknown id are ignored.
    std::unordered_map<int, Touch> touches;

    // Listeners of the visible order (front-most first) of the overlay and the running scene,
    // each retained until the holder goes away.
    struct Ordered {
        // The references matter because a handler may remove a listener that comes later in this
        // list, which drops the dispatcher's own reference.
        std::vector<EventListener*> list;
        ~Ordered() {
            for (EventListener* l : list) l->release();
        }
    };

    void collectTree(Node* n, std::vector<Node*>& out) const {
        // Same order as Node::visit: negative z children, the node, the rest.
        const std::vector<Node*>& ch = n->getChildren();
        // Stops at the first child whose z is not negative, so it relies on the children being
        // sorted by z.
        size_t i = 0;
        for (; i < ch.size() && ch[i]->getLocalZOrder() < 0; ++i) collectTree(ch[i], out);
        out.push_back(n);
        for (; i < ch.size(); ++i) collectTree(ch[i], out);
    }

    // Collects the running scene, then the overlay, and reads the result backwards. For a scene
    // with one child at z -1 and one at z 1, the order is overlay, z 1 child, scene, z -1 child.
    // Listeners on the same node keep their order of registration. The list is a snapshot, so a
    // listener added by a handler waits for the next event.
    template <class L>
    void frontMost(Ordered& out) const {
        if (byNode.empty()) return;
        Director* d = Director::getInstance();
        std::vector<Node*> drawOrder;
        if (Scene* s = d->getRunningScene()) collectTree(s, drawOrder);
        if (Node* o = d->getOverlay()) collectTree(o, drawOrder);
        for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
            Node* n = *it;
            if (!n->isRunning()) continue;
            auto f = byNode.find(n);
            if (f == byNode.end()) continue;
            for (EventListener* l : f->second) {
                // This filter is what makes the static_casts in the dispatch loops valid.
                if (!dynamic_cast<L*>(l)) continue;
                l->retain();
                out.list.push_back(l);
            }
        }
    }

    // Checked again just before each call, because an earlier handler of the same event may have
    // removed, paused or disabled the listener.
    static bool live(EventListener* l) { return l->m_registered && !l->m_paused && l->m_enabled && l->m_node; }

    // Ended or cancelled: claims end here, whether or not the claimer is still in the running
    // scene; only claimers that still are get the call.
    void finishTouch(int id, const Vec2& p, bool cancelled) {
        if (Director::getInstance()->isInTransition()) return;
        auto t = touches.find(id);
        if (t == touches.end()) return;
        t->second.setTouchInfo(id, p, false);
        // The handlers get a copy, and the entry is gone before they run, so changes they cause in
        // the map cannot affect this touch.
        Touch touch = t->second;
        touches.erase(t);
        Ordered ordered;
        frontMost<EventListenerTouchOneByOne>(ordered);
        std::vector<EventListenerTouchOneByOne*> claimers;
        // Goes through all listeners, not just the ordered ones. A claim left on a node outside
        // the scene would otherwise match a later touch that reuses the id.
        for (EventListener* base : listeners) {
            auto* l = dynamic_cast<EventListenerTouchOneByOne*>(base);
            if (!l) continue;
            auto c = std::find(l->m_claimed.begin(), l->m_claimed.end(), id);
            if (c == l->m_claimed.end()) continue;
            l->m_claimed.erase(c);
            claimers.push_back(l);
        }
        Event ev;
        for (EventListener* base : ordered.list) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            if (std::find(claimers.begin(), claimers.end(), l) == claimers.end() || !live(l)) continue;
            auto fn = cancelled ? l->onTouchCancelled : l->onTouchEnded;  // a handler may replace itself
            if (!fn) continue;
            Node* node = l->m_node;
            node->retain();
            fn(&touch, &ev);
            node->release();
            // Stopping only spares the remaining claimers the call; their claims were already
            // removed above.
            if (ev.isStopped()) break;
        }
    }
};

EventDispatcher::EventDispatcher() : m_impl(new Impl) {}

// Listeners may outlive the dispatcher if others retain them. Clearing their registration and node
// leaves them detached instead of pointing at a node that may be gone.
EventDispatcher::~EventDispatcher() {
    std::vector<EventListener*> all;
    all.swap(m_impl->listeners);
    m_impl->byNode.clear();
    for (EventListener* l : all) {
        l->m_registered = false;
        l->m_node = nullptr;
        l->release();
    }
    delete m_impl;
}

// A listener serves one node at a time; adding it again before removal does nothing.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->m_registered) return;
    listener->retain();
    listener->m_node = node;
    listener->m_registered = true;
    // On a node that is not running yet, the listener gets no events until
    // resumeEventListenersForTarget clears this flag.
    listener->m_paused = !node->isRunning();
    m_impl->listeners.push_back(listener);
    m_impl->byNode[node].push_back(listener);
}

// m_node is needed for the index lookup, so it is cleared only afterwards. The release comes last
// because it may destroy the listener. Claims are dropped so that a listener added again does not
// react to an old touch.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->m_registered) return;
    listener->m_registered = false;
    auto& all = m_impl->listeners;
    all.erase(std::remove(all.begin(), all.end(), listener), all.end());
    auto f = m_impl->byNode.find(listener->m_node);
    if (f != m_impl->byNode.end()) {
        auto& v = f->second;
        v.erase(std::remove(v.begin(), v.end(), listener), v.end());
        if (v.empty()) m_impl->byNode.erase(f);
    }
    if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(listener)) t->m_claimed.clear();
    listener->m_node = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    auto f = m_impl->byNode.find(node);
    if (f == m_impl->byNode.end()) return;
    // A copy, because removeEventListener edits this vector and erases it with its last listener.
    std::vector<EventListener*> mine = f->second;
    for (EventListener* l : mine) removeEventListener(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    auto f = m_impl->byNode.find(node);
    if (f != m_impl->byNode.end())
        for (EventListener* l : f->second) l->m_paused = true;
    if (recursive)
        for (Node* c : node->getChildren()) pauseEventListenersForTarget(c, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    auto f = m_impl->byNode.find(node);
    if (f != m_impl->byNode.end())
        for (EventListener* l : f->second) l->m_paused = false;
    if (recursive)
        for (Node* c : node->getChildren()) resumeEventListenersForTarget(c, true);
}

size_t EventDispatcher::getListenerCount() const { return m_impl->listeners.size(); }

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& p) {
    if (Director::getInstance()->isInTransition()) return;
    // Recorded even if nobody claims it. A repeated began with the same id reuses the entry and
    // restarts it.
    Touch& touch = m_impl->touches[id];
    touch.setTouchInfo(id, p, true);
    Impl::Ordered ordered;
    m_impl->frontMost<EventListenerTouchOneByOne>(ordered);
    Event ev;
    for (EventListener* base : ordered.list) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        if (!Impl::live(l) || !l->onTouchBegan) continue;
        Node* node = l->m_node;
        node->retain();  // the handler may remove its own node
        auto fn = l->onTouchBegan;  // a handler may replace itself
        bool claimed = fn(&touch, &ev);
        node->release();
        // A claim does not count if the handler removed its own listener. The search below avoids
        // a duplicate id, as finishTouch erases only one entry per listener.
        if (claimed && l->m_registered) {
            if (std::find(l->m_claimed.begin(), l->m_claimed.end(), id) == l->m_claimed.end())
                l->m_claimed.push_back(id);
            // A swallowing claimer hides the touch from everything behind it. Without swallowing
            // the loop goes on, so several listeners can claim one touch and each gets its moves.
            if (l->m_swallow) break;
        }
        if (ev.isStopped()) break;
    }
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& p) {
    if (Director::getInstance()->isInTransition()) return;
    auto t = m_impl->touches.find(id);
    if (t == m_impl->touches.end()) return;
    t->second.setTouchInfo(id, p, false);
    Impl::Ordered ordered;
    m_impl->frontMost<EventListenerTouchOneByOne>(ordered);
    Event ev;
    for (EventListener* base : ordered.list) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        // Only listeners that claimed this id at began receive its moves, wherever the finger is
        // now.
        if (!Impl::live(l) || std::find(l->m_claimed.begin(), l->m_claimed.end(), id) == l->m_claimed.end())
            continue;
        if (!l->onTouchMoved) continue;
        Node* node = l->m_node;
        node->retain();
        auto fn = l->onTouchMoved;
        fn(&t->second, &ev);
        node->release();
        if (ev.isStopped()) break;
    }
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& p) { m_impl->finishTouch(id, p, false); }

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& p) { m_impl->finishTouch(id, p, true); }

void EventDispatcher::dispatchKeyPressed(int keyCode) { dispatchKey(keyCode, &EventListenerKeyboard::onKeyPressed); }

void EventDispatcher::dispatchKeyReleased(int keyCode) { dispatchKey(keyCode, &EventListenerKeyboard::onKeyReleased); }

// The member pointer selects the pressed or released callback, so both share one loop. Keys have
// no claims: live listeners are called front-most first until one stops the event.
void EventDispatcher::dispatchKey(int keyCode, KeyHandler EventListenerKeyboard::*handler) {
    if (Director::getInstance()->isInTransition()) return;
    Impl::Ordered ordered;
    m_impl->frontMost<EventListenerKeyboard>(ordered);
    Event ev;
    for (EventListener* base : ordered.list) {
        auto* l = static_cast<EventListenerKeyboard*>(base);
        if (!Impl::live(l) || !(l->*handler)) continue;
        Node* node = l->m_node;
        node->retain();
        auto fn = l->*handler;  // a handler may replace itself
        fn(keyCode, &ev);
        node->release();
        if (ev.isStopped()) break;
    }
}

// Drops touches and claims silently, without calling onTouchCancelled. Later moves and ends of
// those fingers find no entry and are ignored until a new began.
void EventDispatcher::cancelAllTouches() {
    for (EventListener* base : m_impl->listeners)
        if (auto* l = dynamic_cast<EventListenerTouchOneByOne*>(base)) l->m_claimed.clear();
    m_impl->touches.clear();
}

}  // namespace ze
