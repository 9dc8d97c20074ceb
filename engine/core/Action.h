// Actions: timed changes of a node's properties, run by the action manager once per frame.
// Time is carried exactly: a finished step hands its leftover time to the next one, so a chain of
// steps ends on the frame where the sum of their lengths is reached, whatever the frame length.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "core/Types.h"

namespace ze {

class Node;

class Action : public Ref {
public:
    static const int INVALID_TAG = -1;
    // Called when the action starts on a target: start values are taken here.
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds; returns the part of dt left over once the action has finished
    // (0 while it runs).
    virtual double step(double dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop();
    // A fresh copy that can run on another target.
    virtual Action* clone() const = 0;
    // Length in seconds (< 0 for endless actions).
    virtual double getDuration() const = 0;

    Node* getTarget() const { return m_target; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

protected:
    Node* m_target = nullptr;
    int m_tag = INVALID_TAG;
};

// An action of fixed length with progress t from 0 to 1.
class ActionInterval : public Action {
public:
    double step(double dt) override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    double getDuration() const override { return m_duration; }
    double getElapsed() const { return m_elapsed; }
    // Applies progress t (0..1).
    virtual void update(float t) = 0;

protected:
    bool initWithDuration(double d);
    double m_duration = 0;
    double m_elapsed = 0;
    bool m_done = false;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;
protected:
    Vec2 m_start, m_end;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
protected:
    Vec2 m_start, m_delta;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;
protected:
    float m_startX = 1, m_startY = 1, m_endX = 1, m_endY = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
protected:
    float m_byX = 1, m_byY = 1;
};

class SkewBy : public ActionInterval {
public:
    static SkewBy* create(float duration, float deltaSkewX, float deltaSkewY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    SkewBy* clone() const override;
protected:
    float m_startX = 0, m_startY = 0, m_deltaX = 0, m_deltaY = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;
protected:
    uint8_t m_from = 255, m_to = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float t) override {}
    DelayTime* clone() const override;
};

// Frame animation: picture names shown one after another, each for delayPerUnit seconds.
class Animate : public ActionInterval {
public:
    static Animate* create(const std::vector<std::string>& frames, float delayPerUnit,
                           bool restoreOriginalFrame = false);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;
protected:
    std::vector<std::string> m_frames;
    float m_delay = 0;
    bool m_restore = false;
    int m_current = -1;
    std::string m_original;
};

// A zero-length action: applies once when reached.
class ActionInstant : public Action {
public:
    double step(double dt) override;
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    double getDuration() const override { return 0; }
    virtual void execute() = 0;
protected:
    bool m_done = false;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& fn);
    void execute() override;
    CallFunc* clone() const override;
protected:
    std::function<void()> m_fn;
};

// Jumps to a point.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& pos);
    void execute() override;
    Place* clone() const override;
protected:
    Vec2 m_pos;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void execute() override;
    Show* clone() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void execute() override;
    Hide* clone() const override;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    void execute() override;
    RemoveSelf* clone() const override;
};

// Holds the child actions of an action that runs others: each retained while the holder lives.
class ActionGroup : public Action {
public:
    ~ActionGroup() override;

protected:
    // Keeps every non-null action of the list, in order.
    void hold(const std::vector<Action*>& steps);
    // Fresh copies of the children.
    std::vector<Action*> cloneSteps() const;
    std::vector<Action*> m_steps;
};

// Steps one after another; leftover time of a finished step flows into the next.
class Sequence : public ActionGroup {
public:
    static Sequence* create(const std::vector<Action*>& steps);
    template <class... A>
    static Sequence* create(Action* first, A*... rest) { return create(std::vector<Action*>{first, rest...}); }
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    Sequence* clone() const override;
    double getDuration() const override;
protected:
    size_t m_index = 0;
    bool m_started = false;
};

// Steps side by side; ends when the longest ends.
class Spawn : public ActionGroup {
public:
    static Spawn* create(const std::vector<Action*>& steps);
    template <class... A>
    static Spawn* create(Action* first, A*... rest) { return create(std::vector<Action*>{first, rest...}); }
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    Spawn* clone() const override;
    double getDuration() const override;
protected:
    double m_elapsed = 0;
};

// Runs the inner action n times (the group's one child).
class Repeat : public ActionGroup {
public:
    static Repeat* create(Action* inner, unsigned times);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    Repeat* clone() const override;
    double getDuration() const override;
protected:
    Action* inner() const { return m_steps.front(); }
    unsigned m_times = 0, m_done = 0;
};

class RepeatForever : public ActionGroup {
public:
    static RepeatForever* create(Action* inner);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    RepeatForever* clone() const override;
    double getDuration() const override { return -1; }
protected:
    Action* inner() const { return m_steps.front(); }
};

// Runs actions of targets; paused targets' actions do not advance.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    // Retains the action, starts it on the target and applies its zero-length start at once.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    // Drops the target's actions and its paused state (the node is being destroyed).
    void forgetTarget(Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    size_t getNumberOfRunningActionsInTarget(Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;
    // True while an action of a target that is not paused is running (the next frame animates).
    bool hasRunningActions() const;
    void update(float dt);
    // Same with the frame length in double (the director's loop uses this one).
    void update(double dt);

private:
    struct Impl;
    Impl* m_impl;
};

}  // namespace ze
