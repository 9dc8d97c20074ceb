// The node tree: transform, visibility, colour and opacity, children ordered by local z-order then by
// insertion, lifecycle hooks, and the node's share of scheduling and actions.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "core/Types.h"

namespace ze {

class Action;
class Canvas;
class Scheduler;
class ActionManager;

class Node : public Ref {
public:
    static Node* create();
    virtual bool init() { return true; }

    // --- tree -------------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Detaches from the parent; cleanup stops the node's actions and schedules (recursively).
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    Node* getParent() const { return m_parent; }
    // Children in drawing order (local z-order, then order of insertion).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getChildByTag(int tag) const;       // direct children only
    Node* getChildByName(const std::string& name) const;  // direct children only
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }

    // --- identity ---------------------------------------------------------------------------
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    void setUserData(void* p) { m_userData = p; }
    void* getUserData() const { return m_userData; }

    // --- geometry ---------------------------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return m_anchor; }
    Vec2 getAnchorPointInPoints() const {
        const Size& cs = getContentSize();
        return {m_anchor.x * cs.width, m_anchor.y * cs.height};
    }
    // Scenes and layers place their bottom-left corner at the position whatever their anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }
    virtual void setContentSize(const Size& s);
    virtual const Size& getContentSize() const { return m_contentSize; }
    virtual void setScale(float s);
    void setScale(float sx, float sy);
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return m_scaleX; }  // meaningful when x and y scales are equal
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    void setSkewX(float degrees);
    void setSkewY(float degrees);
    float getSkewX() const { return m_skewX; }
    float getSkewY() const { return m_skewY; }
    void setRotation(float degrees);  // clockwise, as the skew of both axes
    float getRotation() const { return m_rotation; }

    // Transform from this node's space to its parent's / to the world (design units).
    Affine getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // Axis-aligned box of the content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- appearance -------------------------------------------------------------------------
    virtual void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }
    // Visible itself and every ancestor visible.
    bool isVisibleInTree() const;
    virtual void setColor(const Color3B& c);
    const Color3B& getColor() const { return m_color; }
    const Color3B& getDisplayedColor() const { return m_displayedColor; }
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return m_opacity; }
    // Own opacity times the displayed opacity of a cascading parent.
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // --- lifecycle (called by the tree and the director; overrides must call the base) ------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // --- scheduling -------------------------------------------------------------------------
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Calls fn(dt) once after delay seconds; a key names it for unschedule.
    void scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key);
    // Calls fn(dt) every interval seconds (0 = every frame).
    void schedule(const std::function<void(float)>& fn, float interval, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pause/resume this node's schedules and actions (not its children's).
    void pause();
    void resume();

    // --- actions ----------------------------------------------------------------------------
    // Starts the action on this node at once; zero-length steps at its start apply immediately.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag);
    size_t getNumberOfRunningActions() const;

    // --- drawing ----------------------------------------------------------------------------
    // Visits children with negative z, draws itself, then the rest.
    virtual void visit(Canvas& canvas, const Affine& parentToWorld, bool parentDirty = false);
    // Draws this node's own content with its world transform (nothing for a plain node).
    virtual void draw(Canvas& canvas, const Affine& nodeToWorld) {}

    // Every node ever created and not yet destroyed (leak checks in tests).
    static size_t liveCount();

protected:
    Node();
    ~Node() override;
    void sortChildrenIfNeeded() const;
    void updateDisplayedOpacity(uint8_t parentOpacity);
    void updateDisplayedColor(const Color3B& parentColor);
    // Hook for subclasses whose drawn content depends on displayed colour/opacity.
    virtual void onDisplayedChanged() {}

    Node* m_parent = nullptr;
    mutable std::vector<Node*> m_children;
    mutable bool m_childrenDirty = false;
    int m_localZOrder = 0;
    unsigned m_orderOfArrival = 0;
    int m_tag = -1;
    std::string m_name;
    void* m_userData = nullptr;

    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_skewX = 0, m_skewY = 0;
    float m_rotation = 0;
    bool m_ignoreAnchor = false;

    bool m_visible = true;
    Color3B m_color, m_displayedColor;
    uint8_t m_opacity = 255, m_displayedOpacity = 255;
    bool m_cascadeOpacity = true;
    bool m_cascadeColor = false;

    bool m_running = false;

    friend class Director;
};

}  // namespace ze
