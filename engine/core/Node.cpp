// The node tree: transforms, ordering of children, lifecycle, opacity/colour cascade, and the node's
// share of the scheduler, the action manager and the event dispatcher.
#include "core/Node.h"

#include <algorithm>
#include <cmath>

#include "core/Action.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/Scheduler.h"

namespace ze {

namespace {
// Keeps a tree in which a parent holds a reference on each child, and passes transforms, opacity,
// colour and lifecycle down it. A child added under a running parent enters at once, otherwise
// when the parent does; entering and leaving also resume and pause the node's timers, actions and
// listeners. Changes of order only mark the child list, which is sorted when getChildren or visit
// needs it. World transforms are computed on demand, while displayed opacity and colour are stored
// and pushed down on change. Lifecycle walks use retained snapshots, since hooks may edit the
// tree.
size_t s_liveNodes = 0;
// Shared by all nodes, so a larger number means added or re-ordered later, whoever the parent is.
unsigned s_arrival = 0;
constexpr float kPi = 3.14159265358979323846f;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actions() { return Director::getInstance()->getActionManager(); }

// Retained copy of a child list, so hooks may add or remove children while we walk.
struct ChildSnapshot {
    std::vector<Node*> nodes;
    explicit ChildSnapshot(const std::vector<Node*>& c) : nodes(c) {
        for (Node* n : nodes) n->retain();
    }
    ~ChildSnapshot() {
        for (Node* n : nodes) n->release();
    }
};
}  // namespace

Node* Node::create() {
    Node* n = new (std::nothrow) Node();
    if (n && n->init()) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

Node::Node() : m_orderOfArrival(s_arrival++) { ++s_liveNodes; }

Node::~Node() {
    // Listeners, actions and timers never outlive their node.
    Director* d = Director::getInstance();
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    d->getActionManager()->forgetTarget(this);
    d->getScheduler()->forgetTarget(this);
    for (Node* c : m_children) {
        // A child retained elsewhere outlives this node, so its parent pointer must not be left
        // dangling.
        c->m_parent = nullptr;
        c->release();
    }
    m_children.clear();
    --s_liveNodes;
}

size_t Node::liveCount() { return s_liveNodes; }

// --- tree ---------------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->m_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    child->m_tag = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->m_name = name;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder) {
    // Moving a node to another parent therefore takes a removeChild first; adding it directly does
    // nothing.
    if (!child || child == this || child->m_parent) return;  // a node has one parent
    child->retain();
    child->m_parent = this;
    child->m_localZOrder = localZOrder;
    // A fresh number puts the child in front of siblings with the same z, even if it was created
    // long before them.
    child->m_orderOfArrival = s_arrival++;
    m_children.push_back(child);
    m_childrenDirty = true;
    // 255 and white are the neutral factors, used when this node does not cascade. The values are
    // set before onEnter so that hooks already see them.
    child->updateDisplayedOpacity(m_cascadeOpacity ? m_displayedOpacity : 255);
    child->updateDisplayedColor(m_cascadeColor ? m_displayedColor : Color3B::WHITE);
    if (m_running) {
        child->onEnter();
        // onEnter may have removed the child again
        if (child->m_parent == this && child->m_running) child->onEnterTransitionDidFinish();
    }
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child || child->m_parent != this) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    child->retain();  // kept alive through its exit hooks
    // The exit hooks run while the child is still linked, so they can still reach the parent and
    // the tree above it.
    if (child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, actions and timers stay attached but paused by onExit, and go on when the
    // node enters a running tree again.
    if (cleanupChild) child->cleanup();
    // The hooks may have changed the list: look again.
    it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) {
        m_children.erase(it);
        child->m_parent = nullptr;
        // With no parent there is nothing to inherit, so the child falls back to its own opacity
        // and colour.
        child->updateDisplayedOpacity(255);
        child->updateDisplayedColor(Color3B::WHITE);
        child->release();  // the parent's reference
    }
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // removeChild erases from m_children, which would upset a direct loop; it also ignores a child
    // that an earlier hook has already removed.
    ChildSnapshot snap(m_children);
    for (Node* c : snap.nodes) removeChild(c, cleanup);
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return m_children;
}

void Node::sortChildrenIfNeeded() const {
    // Safe to call often: with a clean flag it returns at once.
    if (!m_childrenDirty) return;
    // Insertion sort: the list is nearly sorted in practice and this allocates nothing.
    for (size_t i = 1; i < m_children.size(); ++i) {
        Node* n = m_children[i];
        size_t j = i;
        while (j > 0) {
            Node* p = m_children[j - 1];
            // Lower z comes first, and equal z is settled by arrival. Children with z/arrival 0/5,
            // 0/7, -1/9 end up as -1/9, 0/5, 0/7.
            bool after = p->m_localZOrder > n->m_localZOrder ||
                         (p->m_localZOrder == n->m_localZOrder && p->m_orderOfArrival > n->m_orderOfArrival);
            if (!after) break;
            m_children[j] = p;
            --j;
        }
        m_children[j] = n;
    }
    m_childrenDirty = false;
}

Node* Node::getChildByTag(int tag) const {
    // If several children share the tag, the one furthest back in drawing order is returned.
    for (Node* c : getChildren())
        if (c->m_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->m_name == name) return c;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    m_localZOrder = z;
    // A re-ordered node goes behind nothing of its new z: it counts as the latest arrival.
    m_orderOfArrival = s_arrival++;
    // Sorting waits until the list is next needed, so many z changes in a row cost one sort.
    if (m_parent) m_parent->m_childrenDirty = true;
}

// --- geometry -----------------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) { m_position = p; }
void Node::setAnchorPoint(const Vec2& a) { m_anchor = a; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { m_ignoreAnchor = ignore; }
void Node::setContentSize(const Size& s) { m_contentSize = s; }
void Node::setScale(float s) {
    m_scaleX = s;
    m_scaleY = s;
}
void Node::setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
}
void Node::setScaleX(float s) { m_scaleX = s; }
void Node::setScaleY(float s) { m_scaleY = s; }
void Node::setSkewX(float d) { m_skewX = d; }
void Node::setSkewY(float d) { m_skewY = d; }
void Node::setRotation(float d) { m_rotation = d; }

Affine Node::getNodeToParentTransform() const {
    // parent <- translate(position) * rotate/scale * skew * translate(-anchor)
    Affine m;
    float ca = 1, sa = 0;
    if (m_rotation != 0) {
        float r = m_rotation * kPi / 180.0f;
        ca = std::cos(r);
        sa = std::sin(r);
    }
    // Clockwise rotation in a y-up space.
    m.a = ca * m_scaleX;
    // The minus sign makes positive angles clockwise: at 90 degrees and scale 1, a is 0 and b is
    // -1, so the local point (1, 0) turns to (0, -1), straight down.
    m.b = -sa * m_scaleX;
    m.c = sa * m_scaleY;
    m.d = ca * m_scaleY;
    if (m_skewX != 0 || m_skewY != 0) {
        Affine skew;
        skew.b = std::tan(m_skewY * kPi / 180.0f);
        skew.c = std::tan(m_skewX * kPi / 180.0f);
        // The skew sits on the right, so points are skewed first and then scaled and rotated.
        m = m.concat(skew);
    }
    Vec2 ap = getAnchorPointInPoints();
    Vec2 pos = m_position;
    // The anchor stays the pivot for rotation and scale, but the unrotated, unscaled origin lands
    // on the position: position 480 and anchor offset 480 give 960 here, and the subtraction below
    // brings it back to 480.
    if (m_ignoreAnchor) pos = pos + ap;
    // Chosen so that the local anchor point lands exactly on pos. With anchor offset (50, 20),
    // scale 2 and pos (300, 200), the translation is (300 - 100, 200 - 40) = (200, 160).
    m.tx = pos.x - (m.a * ap.x + m.c * ap.y);
    m.ty = pos.y - (m.b * ap.x + m.d * ap.y);
    return m;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each ancestor is applied on the left, after everything below it. Nothing is cached, so the
    // cost grows with the depth of the node.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Affine Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().boundsOf(getContentSize());  // the virtual getter: labels lay out lazily
}

// --- appearance ---------------------------------------------------------------------------------

bool Node::isVisibleInTree() const {
    // One hidden ancestor is enough to hide the node; whether the tree is running plays no part.
    for (const Node* n = this; n; n = n->m_parent)
        if (!n->m_visible) return false;
    return true;
}

void Node::setColor(const Color3B& c) {
    m_color = c;
    // The displayed colour is rebuilt from m_color and the parent's displayed colour rather than
    // from its old value, so repeated changes do not pile up rounding losses.
    updateDisplayedColor(m_parent && m_parent->m_cascadeColor ? m_parent->m_displayedColor : Color3B::WHITE);
}

void Node::setOpacity(uint8_t o) {
    m_opacity = o;
    updateDisplayedOpacity(m_parent && m_parent->m_cascadeOpacity ? m_parent->m_displayedOpacity : 255);
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (m_cascadeOpacity == on) return;
    m_cascadeOpacity = on;
    // Switching the cascade off hands children the neutral 255, which frees them from this node's
    // opacity at once instead of at their next change.
    uint8_t pass = on ? m_displayedOpacity : 255;
    for (Node* c : m_children) c->updateDisplayedOpacity(pass);
}

void Node::setCascadeColorEnabled(bool on) {
    if (m_cascadeColor == on) return;
    m_cascadeColor = on;
    Color3B pass = on ? m_displayedColor : Color3B::WHITE;
    for (Node* c : m_children) c->updateDisplayedColor(pass);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Rounded product of two 0..255 factors: 128 under a parent at 128 gives (16384 + 127) / 255 =
    // 64. The casts keep the arithmetic unsigned before it is narrowed.
    m_displayedOpacity = uint8_t((unsigned(m_opacity) * unsigned(parentOpacity) + 127) / 255);
    onDisplayedChanged();
    // A node that does not cascade stops the walk here: its subtree does not depend on what
    // changed above.
    if (m_cascadeOpacity)
        for (Node* c : m_children) c->updateDisplayedOpacity(m_displayedOpacity);
}

void Node::updateDisplayedColor(const Color3B& parent) {
    auto mul = [](uint8_t a, uint8_t b) { return uint8_t((unsigned(a) * unsigned(b) + 127) / 255); };
    m_displayedColor = Color3B(mul(m_color.r, parent.r), mul(m_color.g, parent.g), mul(m_color.b, parent.b));
    onDisplayedChanged();
    if (m_cascadeColor)
        for (Node* c : m_children) c->updateDisplayedColor(m_displayedColor);
}

// --- lifecycle ----------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the walk because a child added by a hook is not in the snapshot: addChild enters
    // it itself, but only if this node already counts as running.
    m_running = true;
    resume();
    ChildSnapshot snap(getChildren());
    // The checks skip a child that a sibling's hook took away, or took away and added back, in
    // which case addChild has already entered it.
    for (Node* c : snap.nodes)
        if (c->m_parent == this && !c->m_running) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    ChildSnapshot snap(getChildren());
    for (Node* c : snap.nodes)
        if (c->m_parent == this && c->m_running) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    ChildSnapshot snap(getChildren());
    for (Node* c : snap.nodes)
        if (c->m_parent == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child that a hook adds during the walk is not entered
    // into a tree that is going away.
    m_running = false;
    ChildSnapshot snap(getChildren());
    for (Node* c : snap.nodes)
        if (c->m_parent == this && c->m_running) c->onExit();
}

void Node::cleanup() {
    // Covers the whole subtree, running or not. Event listeners are not touched here; they stay
    // bound until removed or until the node is destroyed.
    stopAllActions();
    unscheduleAllCallbacks();
    ChildSnapshot snap(m_children);
    for (Node* c : snap.nodes) c->cleanup();
}

// --- scheduling ---------------------------------------------------------------------------------

void Node::scheduleUpdate() { scheduler()->scheduleUpdate(this, !m_running); }

void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }

void Node::scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key) {
    // Passing !m_running lets a node schedule work before it enters the scene: the timer waits
    // until onEnter calls resume().
    scheduler()->scheduleOnce(fn, this, delay, !m_running, key);
}

void Node::schedule(const std::function<void(float)>& fn, float interval, const std::string& key) {
    scheduler()->schedule(fn, this, interval, -1, 0, !m_running, key);
}

void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }

void Node::pause() {
    Director* d = Director::getInstance();
    // Affects this node alone. When a tree exits, each child pauses itself in its own onExit, but
    // a direct call to pause() leaves the children going.
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
    d->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// --- actions ------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // As with timers, an action given to a node outside the running scene waits for onEnter.
    actions()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAction(Action* action) { actions()->removeAction(action); }
void Node::stopActionByTag(int tag) { actions()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { actions()->removeAllActionsByTag(tag, this); }
void Node::stopAllActions() { actions()->removeAllActionsFromTarget(this); }
Action* Node::getActionByTag(int tag) { return actions()->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const {
    return actions()->getNumberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// --- drawing ------------------------------------------------------------------------------------

void Node::visit(Canvas& canvas, const Affine& parentToWorld, bool parentDirty) {
    // Returning here skips the whole subtree, so children of a hidden node are not drawn whatever
    // their own flag says.
    if (!m_visible) return;
    Affine world = parentToWorld.concat(getNodeToParentTransform());
    sortChildrenIfNeeded();
    size_t i = 0, n = m_children.size();
    // Relies on the sort above: children with negative z come first and are drawn behind this
    // node's own content. With z values -1, 0 and 2 the order is -1, the node itself, 0, 2.
    for (; i < n && m_children[i]->m_localZOrder < 0; ++i) m_children[i]->visit(canvas, world, parentDirty);
    draw(canvas, world);
    for (; i < n; ++i) m_children[i]->visit(canvas, world, parentDirty);
}

}  // namespace ze
