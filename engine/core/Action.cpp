// Actions and the action manager. Time is accounted in double; a finished step hands its leftover
// time to the next one in the same frame, so chains end exactly on the frame where the sum of their
// lengths is reached.
#include "core/Action.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/Node.h"

namespace ze {

namespace {
// Lengths arrive as floats (0.1f is 0.1000000015): a step is over once the elapsed time is within
// float precision of its length, so 6 frames of 1/60 s end a 0.1 s step.
inline bool reached(double elapsed, double due) { return elapsed >= due - (1e-9 + due * 1e-7); }

// Factories hand out objects the caller does not own: whoever keeps one must retain it, as
// ActionGroup::hold and ActionManager::addAction do. Null passes through, so a failed nothrow
// allocation comes back as null. T is deduced, which keeps the concrete return type.
template <class T>
T* autoreleased(T* p) {
    if (p) p->autorelease();
    return p;
}

// A clone carries the tag of its original.
template <class T>
T* tagged(T* p, int tag) {
    if (p) p->setTag(tag);
    return p;
}
}  // namespace

// --- Action -------------------------------------------------------------------------------------

void Action::startWithTarget(Node* target) { m_target = target; }

// A null target is also the signal that groups read after stepping a child: Sequence, Spawn and
// runCycles check it to learn that a callback stopped them in the middle of a step.
void Action::stop() { m_target = nullptr; }

// --- ActionInterval -----------------------------------------------------------------------------

bool ActionInterval::initWithDuration(double d) {
    // Zero, negative and NaN lengths all become 0, which makes the action finish on its first
    // step, even one with dt 0.
    m_duration = d > 0 ? d : 0;
    return true;
}

// Resets the progress, so one object can be run again; Repeat relies on this for each cycle.
// Overrides call this first and then read their start values from the node.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
    m_done = false;
}

// Adds dt to the elapsed time and applies the progress. With a length of 0.1 and a single step of
// 0.15, update gets exactly 1 and about 0.05 is returned for the next step of a chain.
double ActionInterval::step(double dt) {
    // Once finished, an action consumes nothing: the whole dt goes back and update is not called
    // again.
    if (m_done) return dt;
    m_elapsed += dt;
    if (reached(m_elapsed, m_duration)) {
        m_done = true;
        update(1.0f);
        // The tolerance in reached() can end the step slightly early, which makes this difference
        // negative; it is clamped so that no negative time flows into the next step.
        double left = m_elapsed - m_duration;
        return left > 0 ? left : 0;
    }
    // The division needs a length above 0. A zero length is already caught by reached(), since 0
    // >= -1e-9 holds on the first step.
    update(float(m_elapsed / m_duration));
    return 0;
}

bool ActionInterval::isDone() const { return m_done; }

// --- MoveTo / MoveBy ----------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& to) {
    auto* a = new (std::nothrow) MoveTo();
    if (!a) return nullptr;
    a->initWithDuration(duration);
    a->m_end = to;
    return autoreleased(a);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start point is read when the action begins, not when it is created, so a move inside a
    // sequence continues from wherever the earlier steps left the node.
    m_start = target->getPosition();
}

void MoveTo::update(float t) {
    if (!m_target) return;
    // At the end the target point is set directly, so rounding in the interpolation cannot leave
    // the node slightly off it.
    if (t >= 1) m_target->setPosition(m_end);
    else m_target->setPosition(m_start + (m_end - m_start) * t);
}

MoveTo* MoveTo::clone() const { return tagged(MoveTo::create(float(m_duration), m_end), m_tag); }

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new (std::nothrow) MoveBy();
    if (!a) return nullptr;
    a->initWithDuration(duration);
    a->m_delta = delta;
    return autoreleased(a);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void MoveBy::update(float t) {
    // The position is computed from the stored start, not added to the current one, so rounding
    // does not build up and position changes made by others during the move are overwritten.
    if (m_target) m_target->setPosition(m_start + m_delta * t);
}

MoveBy* MoveBy::clone() const { return tagged(MoveBy::create(float(m_duration), m_delta), m_tag); }

// --- ScaleTo / ScaleBy --------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new (std::nothrow) ScaleTo();
    if (!a) return nullptr;
    a->initWithDuration(duration);
    a->m_endX = sx;
    a->m_endY = sy;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    if (t >= 1) m_target->setScale(m_endX, m_endY);
    else m_target->setScale(m_startX + (m_endX - m_startX) * t, m_startY + (m_endY - m_startY) * t);
}

ScaleTo* ScaleTo::clone() const { return tagged(ScaleTo::create(float(m_duration), m_endX, m_endY), m_tag); }

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new (std::nothrow) ScaleBy();
    if (!a) return nullptr;
    a->initWithDuration(duration);
    a->m_byX = sx;
    a->m_byY = sy;
    return autoreleased(a);
}

// The base call must come first because it fills m_startX and m_startY. The factors then become
// absolute end values: a start of 2 and a factor of 1.5 give an end of 3. ScaleTo::update does the
// rest, and a repeated run multiplies again from the scale reached.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_byX;
    m_endY = m_startY * m_byY;
}

// Copies the factors rather than m_endX and m_endY, which are valid only for the node this action
// was last started on.
ScaleBy* ScaleBy::clone() const { return tagged(ScaleBy::create(float(m_duration), m_byX, m_byY), m_tag); }

// --- SkewBy -------------------------------------------------------------------------------------

SkewBy* SkewBy::create(float duration, float dx, float dy) {
    auto* a = new (std::nothrow) SkewBy();
    if (!a) return nullptr;
    a->initWithDuration(duration);
    a->m_deltaX = dx;
    a->m_deltaY = dy;
    return autoreleased(a);
}

void SkewBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getSkewX();
    m_startY = target->getSkewY();
}

void SkewBy::update(float t) {
    if (!m_target) return;
    m_target->setSkewX(m_startX + m_deltaX * t);
    m_target->setSkewY(m_startY + m_deltaY * t);
}

SkewBy* SkewBy::clone() const { return tagged(SkewBy::create(float(m_duration), m_deltaX, m_deltaY), m_tag); }

// --- FadeTo / FadeIn / FadeOut ------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new (std::nothrow) FadeTo();
    if (!a) return nullptr;
    a->initWithDuration(duration);
    a->m_to = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!m_target) return;
    // Computed in float because the difference is negative when fading down. From 0 to 255 at t =
    // 0.5 the value is 127.5, which lround turns into 128.
    float v = float(m_from) + (float(m_to) - float(m_from)) * t;
    m_target->setOpacity(uint8_t(std::lround(std::min(255.0f, std::max(0.0f, v)))));
}

FadeTo* FadeTo::clone() const { return tagged(FadeTo::create(float(m_duration), m_to), m_tag); }

FadeIn* FadeIn::create(float duration) {
    auto* a = new (std::nothrow) FadeIn();
    if (!a) return nullptr;
    a->initWithDuration(duration);
    // Only the end value is fixed. The start is the node's opacity at the time the action begins,
    // so a node that is already opaque shows no change; FadeOut works the same way towards 0.
    a->m_to = 255;
    return autoreleased(a);
}

FadeIn* FadeIn::clone() const { return tagged(FadeIn::create(float(m_duration)), m_tag); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new (std::nothrow) FadeOut();
    if (!a) return nullptr;
    a->initWithDuration(duration);
    a->m_to = 0;
    return autoreleased(a);
}

FadeOut* FadeOut::clone() const { return tagged(FadeOut::create(float(m_duration)), m_tag); }

// --- DelayTime ----------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    auto* a = new (std::nothrow) DelayTime();
    if (!a) return nullptr;
    a->initWithDuration(duration);
    return autoreleased(a);
}

DelayTime* DelayTime::clone() const { return tagged(DelayTime::create(float(m_duration)), m_tag); }

// --- instant actions ----------------------------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}

// Takes no time, so the full dt is returned and the next step of a sequence runs in the same
// frame.
double ActionInstant::step(double dt) {
    if (!m_done) {
        // Marked done before execute(), so a nested step from inside the callback cannot apply it
        // twice. The null check here is what lets Place, Show, Hide and RemoveSelf use m_target
        // unchecked.
        m_done = true;
        if (m_target) execute();
    }
    return dt;
}

CallFunc* CallFunc::create(const std::function<void()>& fn) {
    auto* a = new (std::nothrow) CallFunc();
    if (!a) return nullptr;
    a->m_fn = fn;
    return autoreleased(a);
}

void CallFunc::execute() {
    if (!m_fn) return;
    // The callback may stop this very action (and so drop the last reference to it).
    retain();
    // The callback is copied so that it stays alive on the stack for the whole call, whatever
    // happens to the member meanwhile.
    std::function<void()> fn = m_fn;
    fn();
    release();
}

// The function object is copied, but anything it captured by pointer or reference is shared
// between the original and the clone.
CallFunc* CallFunc::clone() const { return tagged(CallFunc::create(m_fn), m_tag); }

Place* Place::create(const Vec2& pos) {
    auto* a = new (std::nothrow) Place();
    if (!a) return nullptr;
    a->m_pos = pos;
    return autoreleased(a);
}

void Place::execute() { m_target->setPosition(m_pos); }

Place* Place::clone() const { return tagged(Place::create(m_pos), m_tag); }

Show* Show::create() { return autoreleased(new (std::nothrow) Show()); }
void Show::execute() { m_target->setVisible(true); }
Show* Show::clone() const { return tagged(Show::create(), m_tag); }

Hide* Hide::create() { return autoreleased(new (std::nothrow) Hide()); }
void Hide::execute() { m_target->setVisible(false); }
Hide* Hide::clone() const { return tagged(Hide::create(), m_tag); }

RemoveSelf* RemoveSelf::create() { return autoreleased(new (std::nothrow) RemoveSelf()); }
void RemoveSelf::execute() { m_target->removeFromParentAndCleanup(true); }
RemoveSelf* RemoveSelf::clone() const { return tagged(RemoveSelf::create(), m_tag); }

// --- ActionGroup ------------------------------------------------------------------------------

ActionGroup::~ActionGroup() {
    for (Action* s : m_steps) s->release();
}

// Null entries are dropped, so the step loops of the groups need no null checks. The matching
// release is in the destructor.
void ActionGroup::hold(const std::vector<Action*>& steps) {
    for (Action* s : steps) {
        if (!s) continue;
        s->retain();
        m_steps.push_back(s);
    }
}

// The copies are not retained here; the create() call that receives them does so through hold().
// Their order is that of m_steps.
std::vector<Action*> ActionGroup::cloneSteps() const {
    std::vector<Action*> copies;
    copies.reserve(m_steps.size());
    for (Action* s : m_steps) copies.push_back(s->clone());
    return copies;
}

// --- Sequence -----------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<Action*>& steps) {
    auto* a = new (std::nothrow) Sequence();
    if (!a) return nullptr;
    a->hold(steps);
    return autoreleased(a);
}

// Starts only the first step. The others start when they are reached, so each reads its start
// values after the one before has finished.
void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_index = 0;
    m_started = true;
    if (!m_steps.empty()) m_steps[0]->startWithTarget(target);
}

// Passes the time through as many steps as it covers. With steps of 0.1 and 0.2 and a frame of
// 0.25, the first returns 0.15, the second starts at once and uses that up, and 0 is returned. An
// instant step returns what it was given.
double Sequence::step(double dt) {
    double left = dt;
    while (m_index < m_steps.size()) {
        Action* s = m_steps[m_index];
        left = s->step(left);
        // This test must come before the stop and start below, or a sequence cancelled by its own
        // callback would start its next step with a null target.
        if (!m_target) return 0;  // a step stopped us (a callback stopping the node's actions)
        if (!s->isDone()) return 0;
        s->stop();
        ++m_index;
        if (m_index < m_steps.size()) m_steps[m_index]->startWithTarget(m_target);
    }
    return left;
}

// An empty sequence is done as soon as it has been started; m_started keeps it from counting as
// done before that.
bool Sequence::isDone() const { return m_started && m_index >= m_steps.size(); }

void Sequence::stop() {
    // Only the current step is active: earlier ones were stopped when they finished and later ones
    // have not been started.
    if (m_target && m_index < m_steps.size()) m_steps[m_index]->stop();
    Action::stop();
}

Sequence* Sequence::clone() const { return tagged(Sequence::create(cloneSteps()), m_tag); }

double Sequence::getDuration() const {
    double sum = 0;
    for (Action* s : m_steps) {
        double d = s->getDuration();
        // One endless step makes the whole sum endless, reported as -1 like RepeatForever.
        if (d < 0) return -1;
        sum += d;
    }
    return sum;
}

// --- Spawn --------------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<Action*>& steps) {
    auto* a = new (std::nothrow) Spawn();
    if (!a) return nullptr;
    a->hold(steps);
    return autoreleased(a);
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
    for (Action* s : m_steps) s->startWithTarget(target);
}

// Gives every unfinished child the same dt and ignores what each returns, because the leftover
// depends on the longest one. Children of 0.1 and 0.3 with two frames of 0.2 reach an elapsed time
// of 0.4, so about 0.1 is left.
double Spawn::step(double dt) {
    m_elapsed += dt;
    bool all = true;
    for (Action* s : m_steps) {
        if (s->isDone()) continue;
        s->step(dt);
        // A child's callback may have stopped this group, which has already stopped the unfinished
        // children, so the loop ends without touching the rest.
        if (!m_target) return 0;
        // A finished child is stopped at once; it still reports done afterwards, so later frames
        // and stop() skip it.
        if (s->isDone()) s->stop();
        else all = false;
    }
    if (!all) return 0;
    double left = m_elapsed - getDuration();
    return left > 0 ? left : 0;
}

bool Spawn::isDone() const {
    for (Action* s : m_steps)
        if (!s->isDone()) return false;
    return true;
}

void Spawn::stop() {
    if (m_target)
        for (Action* s : m_steps)
            if (!s->isDone()) s->stop();
    Action::stop();
}

Spawn* Spawn::clone() const { return tagged(Spawn::create(cloneSteps()), m_tag); }

double Spawn::getDuration() const {
    double longest = 0;
    for (Action* s : m_steps) {
        double d = s->getDuration();
        if (d < 0) return -1;
        longest = std::max(longest, d);
    }
    return longest;
}

// --- Repeat / RepeatForever ---------------------------------------------------------------------

namespace {
// One frame of a repeat: cycles of `inner` on the target of `self`, each starting with the time the
// one before left over, until `limit` cycles have finished (limit < 0: no end) or the frame's time
// is used up. An endless repeat of a zero-length body runs once per frame rather than looping
// without end. Returns the cycles finished; `left` is the time left once the last allowed cycle has
// finished, else 0.
unsigned runCycles(const Action& self, Action& inner, double dt, long limit, double& left) {
    // With a 0.1 body, a limit of 3 and a frame of 0.25, two cycles finish, the third takes the
    // remaining 0.05, and the result is 2 with left at 0.
    unsigned finished = 0;
    left = dt;
    while (limit < 0 || long(finished) < limit) {
        left = inner.step(left);
        if (!self.getTarget() || !inner.isDone()) {  // still running, or stopped from inside
            left = 0;
            return finished;
        }
        // The body is stopped and started again for each cycle, so relative actions such as MoveBy
        // take new start values and add up. After the last allowed cycle it stays stopped.
        inner.stop();
        ++finished;
        if (limit >= 0 && long(finished) >= limit) break;
        inner.startWithTarget(self.getTarget());
        if (limit < 0 && (left <= 0 || inner.getDuration() <= 0)) {
            left = 0;
            return finished;
        }
    }
    return finished;
}
}  // namespace

Repeat* Repeat::create(Action* inner, unsigned times) {
    if (!inner) return nullptr;
    auto* a = new (std::nothrow) Repeat();
    if (!a) return nullptr;
    a->hold({inner});
    a->m_times = times;
    return autoreleased(a);
}

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = 0;
    if (m_times > 0) inner()->startWithTarget(target);
}

double Repeat::step(double dt) {
    double left = 0;
    // The remaining count is clamped before the subtraction, since unsigned values would wrap.
    // Once all cycles are finished the limit is 0 and the whole dt is returned.
    m_done += runCycles(*this, *inner(), dt, long(m_times - std::min(m_done, m_times)), left);
    return left;
}

bool Repeat::isDone() const { return m_done >= m_times; }

void Repeat::stop() {
    // After the last cycle the body has already been stopped by runCycles, and with zero times it
    // was never started, so it is left alone in both cases.
    if (m_target && m_done < m_times) inner()->stop();
    Action::stop();
}

Repeat* Repeat::clone() const { return tagged(Repeat::create(inner()->clone(), m_times), m_tag); }

double Repeat::getDuration() const {
    double d = inner()->getDuration();
    return d < 0 ? -1 : d * m_times;
}

RepeatForever* RepeatForever::create(Action* inner) {
    if (!inner) return nullptr;
    auto* a = new (std::nothrow) RepeatForever();
    if (!a) return nullptr;
    a->hold({inner});
    return autoreleased(a);
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner()->startWithTarget(target);
}

double RepeatForever::step(double dt) {
    double left = 0;
    runCycles(*this, *inner(), dt, -1, left);
    // Nothing is ever left over, so steps placed after an endless repeat in a sequence are not
    // reached.
    return 0;
}

void RepeatForever::stop() {
    if (m_target) inner()->stop();
    Action::stop();
}

RepeatForever* RepeatForever::clone() const { return tagged(RepeatForever::create(inner()->clone()), m_tag); }

// --- ActionManager ------------------------------------------------------------------------------
// Removals during a frame null the slot and the frame's end compacts; actions and entries added
// during a frame wait for the next one. Each target keeps its entry (and its paused state) until it
// is cleaned up or destroyed.

struct ActionManager::Impl {
    // The target is a plain pointer that is not retained by the entry, so forgetTarget must be
    // called before the node goes away. Each non-null slot in actions holds one reference.
    struct Entry {
        Node* target;
        std::vector<Action*> actions;
        bool paused;
        bool dead;
    };
    // The map finds the live entry of a node, while the list owns the entries and gives the update
    // order. A dead entry is gone from the map but stays in the list until the sweep.
    std::unordered_map<Node*, Entry*> map;
    std::vector<Entry*> list;
    // Actions started by a callback during update(): first advanced on the next frame, whatever
    // the position of their target in the list.
    std::vector<Action*> fresh;
    bool inUpdate = false;
    // Depth of nested Guards, not only of frames: addAction and the bulk removals raise it too.
    // While it is above 0 no slot or entry is erased, so indices and Entry pointers held by
    // callers up the stack stay valid.
    int updating = 0;
    bool needsSweep = false;

    Entry* find(Node* t) const {
        auto it = map.find(t);
        return it == map.end() ? nullptr : it->second;
    }
    // The paused argument counts only for a new entry; an existing one keeps its own state.
    Entry* findOrCreate(Node* t, bool paused) {
        if (Entry* e = find(t)) return e;
        auto* e = new Entry{t, {}, paused, false};
        map.emplace(t, e);
        list.push_back(e);
        return e;
    }
    // Drops the action at slot i (already stopped or finished).
    void detach(Entry* e, size_t i) {
        Action* a = e->actions[i];
        if (updating) {
            e->actions[i] = nullptr;
            needsSweep = true;
        } else {
            e->actions.erase(e->actions.begin() + long(i));
        }
        // Released last, after the slot is cleared, because this may destroy the action and its
        // destructor may run other code.
        a->release();
    }
    void killEntry(Entry* e) {
        map.erase(e->target);
        e->dead = true;
        if (updating) {
            needsSweep = true;
        } else {
            list.erase(std::remove(list.begin(), list.end(), e), list.end());
            delete e;
        }
    }
    // Entries without actions are kept, since they may still carry a paused state; only dead ones
    // are deleted.
    void sweep() {
        if (!needsSweep) return;
        needsSweep = false;
        auto end = std::remove_if(list.begin(), list.end(), [](Entry* e) {
            if (e->dead) {
                delete e;
                return true;
            }
            e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
            return false;
        });
        list.erase(end, list.end());
    }
    struct Guard {
        Impl& m;
        explicit Guard(Impl& m_) : m(m_) { ++m.updating; }
        ~Guard() {
            // Only the outermost guard sweeps, once no loop further up can still be using an
            // index.
            if (--m.updating == 0) m.sweep();
        }
    };
};

ActionManager::ActionManager() : m_impl(new Impl) {}

ActionManager::~ActionManager() {
    for (auto* e : m_impl->list) {
        for (Action* a : e->actions)
            if (a) a->release();
        delete e;
    }
    delete m_impl;
}

// Stores the action, starts it and runs a step of 0. Both calls can run user callbacks that remove
// the action or the node, so the two are retained for the duration and the slot is checked again
// afterwards.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Impl& m = *m_impl;
    Impl::Guard guard(m);
    Impl::Entry* e = m.findOrCreate(target, paused);
    // An action already held for this target is not restarted or stored twice.
    if (std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end()) return;
    action->retain();
    e->actions.push_back(action);
    size_t slot = e->actions.size() - 1;
    if (m.inUpdate) m.fresh.push_back(action);
    target->retain();
    action->retain();
    action->startWithTarget(target);
    // Zero-length steps at the start apply now, not one frame later.
    action->step(0);
    // If the step removed the action, its slot is null and its stored reference already released;
    // detaching it again would release it twice.
    if (!e->dead && slot < e->actions.size() && e->actions[slot] == action && action->isDone()) {
        action->stop();
        m.detach(e, slot);
    }
    action->release();
    target->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Impl& m = *m_impl;
    auto scan = [&](Impl::Entry* e) {
        for (size_t i = 0; i < e->actions.size(); ++i) {
            if (e->actions[i] != action) continue;
            action->stop();
            m.detach(e, i);
            return true;
        }
        return false;
    };
    if (Node* t = action->getTarget()) {
        if (Impl::Entry* e = m.find(t))
            if (scan(e)) return;
    }
    // Reached when the action has no target or is not in that target's entry. A child of a group
    // is not stored in a slot, so it is not found here and nothing happens.
    for (Impl::Entry* e : m.list)
        if (!e->dead && scan(e)) return;
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl::Entry* e = m_impl->find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        Action* a = e->actions[i];
        if (a && a->getTag() == tag) {
            // stop() comes before detach(), which may release the last reference. Only the first
            // match is removed.
            a->stop();
            m_impl->detach(e, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Impl::Entry* e = m_impl->find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size();) {
        Action* a = e->actions[i];
        if (a && a->getTag() == tag) {
            size_t before = e->actions.size();
            a->stop();
            m_impl->detach(e, i);
            if (e->actions.size() < before) continue;  // erased in place: same index again
        }
        ++i;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl::Entry* e = m_impl->find(target);
    if (!e) return;
    Impl::Guard guard(*m_impl);  // slots are nulled, and compacted once nobody iterates
    for (size_t i = 0; i < e->actions.size(); ++i) {
        Action* a = e->actions[i];
        if (!a) continue;
        // The slot is emptied before stop(), so code called from there no longer sees this action
        // in the entry and cannot release it again.
        e->actions[i] = nullptr;
        m_impl->needsSweep = true;
        a->stop();
        a->release();
    }
}

void ActionManager::forgetTarget(Node* target) {
    Impl::Entry* e = m_impl->find(target);
    if (!e) return;
    Impl::Guard guard(*m_impl);
    // Unmapped first: a node made later at the same address must not inherit this entry.
    m_impl->map.erase(target);
    // A dead entry makes a running update() leave its loop over this target; the entry itself is
    // deleted by the sweep.
    e->dead = true;
    m_impl->needsSweep = true;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        Action* a = e->actions[i];
        if (!a) continue;
        e->actions[i] = nullptr;
        a->stop();
        a->release();
    }
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    Impl::Entry* e = m_impl->find(target);
    if (!e) return nullptr;
    // Finished actions still in a slot are skipped. A bare CallFunc counts as done while its
    // callback runs, so it is not found from inside it, although the count below still includes
    // it.
    for (Action* a : e->actions)
        if (a && a->getTag() == tag && !a->isDone()) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(Node* target) const {
    Impl::Entry* e = m_impl->find(target);
    if (!e) return 0;
    size_t n = 0;
    for (Action* a : e->actions)
        if (a) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (!target) return;
    // Creates an entry even for a node without actions, so actions added later wait until
    // resumeTarget.
    m_impl->findOrCreate(target, true)->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Impl::Entry* e = m_impl->find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const {
    Impl::Entry* e = m_impl->find(target);
    return e && e->paused;
}

// The cast selects the double overload; without it this function would call itself without end.
void ActionManager::update(float dt) { update(double(dt)); }

bool ActionManager::hasRunningActions() const {
    for (const Impl::Entry* e : m_impl->list) {
        if (e->dead || e->paused) continue;
        for (const Action* a : e->actions)
            if (a) return true;
    }
    return false;
}

void ActionManager::update(double dt) {
    Impl& m = *m_impl;
    if (m.inUpdate) return;  // no nested frames
    Impl::Guard guard(m);
    m.inUpdate = true;
    // Counts are taken up front and access is by index, because callbacks can append to both
    // vectors and move their storage.
    const size_t n = m.list.size();
    for (size_t i = 0; i < n; ++i) {
        Impl::Entry* e = m.list[i];
        if (e->dead || e->paused || e->actions.empty()) continue;
        Node* target = e->target;
        target->retain();  // a step may remove (and so release) the node
        const size_t na = e->actions.size();
        for (size_t j = 0; j < na; ++j) {
            // Checked before each action, so when one pauses or destroys the target, its remaining
            // actions do not advance in this frame.
            if (e->dead || e->paused) break;
            Action* a = e->actions[j];
            if (!a) continue;
            if (!m.fresh.empty() && std::find(m.fresh.begin(), m.fresh.end(), a) != m.fresh.end()) continue;
            a->retain();
            a->step(dt);
            // A null slot means the step removed the action itself, and its stored reference is
            // already gone. The retain above keeps the pointer valid for this comparison.
            if (!e->dead && e->actions[j] == a && a->isDone()) {
                a->stop();
                m.detach(e, j);
            }
            a->release();
        }
        target->release();
    }
    m.inUpdate = false;
    m.fresh.clear();  // pointers only: never dereferenced
}

}  // namespace ze
