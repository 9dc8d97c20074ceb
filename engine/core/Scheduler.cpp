// Per-frame updates and timers. Entries removed while a frame runs are only marked dead and swept
// once the frame is over, so callbacks may unschedule anything (themselves included) safely, and a
// steady frame allocates nothing.
#include "core/Scheduler.h"

#include <algorithm>

#include "core/Node.h"

namespace ze {

namespace {
// Lengths arrive as floats (0.1f is 0.1000000015): a step is over once the elapsed time is within
// float precision of its length, so 6 frames of 1/60 s end a 0.1 s step.
inline bool reached(double elapsed, double due) { return elapsed >= due - (1e-9 + due * 1e-7); }
}

// The two lists own the entries and fix the calling order; the map only borrows pointers so that
// an entry can be found by its target. A killed entry leaves the map at once, but while a frame
// runs it stays in its list, marked dead, because update() is still walking that list by index.
struct Scheduler::Impl {
    struct UpdateEntry {
        Node* target;
        bool paused;
        bool dead;
    };
    struct Timer {
        std::function<void(float)> fn;
        void* target;
        std::string key;
        // In seconds. elapsed restarts at 0 after each firing; delay replaces interval for the
        // first firing only, while useDelay is set.
        double interval, delay, elapsed;
        int repeat;          // < 0 forever; else fires repeat + 1 times
        unsigned fired;
        bool useDelay;
        bool paused;
        bool dead;
    };
    // The paused flag here is the target's own state and outlives its entries; each entry carries
    // a copy so that the frame loop needs no map lookup.
    struct TargetRec {
        bool paused = false;
        UpdateEntry* update = nullptr;
        std::vector<Timer*> timers;
    };

    std::vector<UpdateEntry*> updates;
    std::vector<Timer*> timers;
    std::unordered_map<void*, TargetRec> targets;
    // Depth of nested update() calls; entries may be deleted on the spot only while it is 0.
    int updating = 0;
    bool needsSweep = false;

    // pausedIfNew counts only when the target has no record yet. A known target keeps its state,
    // so scheduling with paused = true on a running target still gives a running entry.
    TargetRec& rec(void* target, bool pausedIfNew) {
        auto it = targets.find(target);
        if (it != targets.end()) return it->second;
        TargetRec& r = targets[target];
        r.paused = pausedIfNew;
        return r;
    }

    // Unlinks the timer from its target first, so findTimer() misses it at once and the key can be
    // reused within the same callback. The memory goes now outside a frame, or in sweep() during
    // one; the dead check makes a second kill harmless.
    void killTimer(Timer* t) {
        if (t->dead) return;
        t->dead = true;
        auto it = targets.find(t->target);
        if (it != targets.end()) {
            auto& v = it->second.timers;
            v.erase(std::remove(v.begin(), v.end(), t), v.end());
        }
        if (updating) {
            needsSweep = true;
        } else {
            timers.erase(std::remove(timers.begin(), timers.end(), t), timers.end());
            delete t;
        }
    }

    void killUpdate(UpdateEntry* u) {
        if (u->dead) return;
        u->dead = true;
        auto it = targets.find(u->target);
        // The record is cleared only if it still points at this entry, so a later scheduleUpdate()
        // can register the target afresh.
        if (it != targets.end() && it->second.update == u) it->second.update = nullptr;
        if (updating) {
            needsSweep = true;
        } else {
            updates.erase(std::remove(updates.begin(), updates.end(), u), updates.end());
            delete u;
        }
    }

    void sweep() {
        if (!needsSweep) return;
        needsSweep = false;
        // The predicate deletes as it filters. That works because remove_if tests each element
        // exactly once and the leftover tail is erased without being dereferenced.
        auto deadU = std::remove_if(updates.begin(), updates.end(), [](UpdateEntry* u) {
            if (!u->dead) return false;
            delete u;
            return true;
        });
        updates.erase(deadU, updates.end());
        auto deadT = std::remove_if(timers.begin(), timers.end(), [](Timer* t) {
            if (!t->dead) return false;
            delete t;
            return true;
        });
        timers.erase(deadT, timers.end());
    }

    Timer* findTimer(const std::string& key, void* target) const {
        auto it = targets.find(target);
        if (it == targets.end()) return nullptr;
        for (Timer* t : it->second.timers)
            if (!t->dead && t->key == key) return t;
        return nullptr;
    }
};

Scheduler::Scheduler() : m_impl(new Impl) {}

Scheduler::~Scheduler() {
    // Each entry, dead or alive, sits in its owning list exactly once, so deleting through the
    // lists frees it once; the pointers in the map are not owners.
    for (auto* u : m_impl->updates) delete u;
    for (auto* t : m_impl->timers) delete t;
    delete m_impl;
}

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    if (!target) return;
    Impl::TargetRec& r = m_impl->rec(target, paused);
    // One update entry per target: a repeated call changes neither its place in the order nor its
    // paused state.
    if (r.update) return;
    auto* u = new Impl::UpdateEntry{target, r.paused, false};
    r.update = u;
    m_impl->updates.push_back(u);
}

void Scheduler::unscheduleUpdate(Node* target) {
    auto it = m_impl->targets.find(target);
    if (it == m_impl->targets.end() || !it->second.update) return;
    m_impl->killUpdate(it->second.update);
}

void Scheduler::schedule(const std::function<void(float)>& fn, void* target, float interval, int repeat,
                         float delay, bool paused, const std::string& key) {
    if (!fn) return;
    // Scheduling a key again replaces the old timer (even from inside its own callback).
    if (Impl::Timer* old = m_impl->findTimer(key, target)) m_impl->killTimer(old);
    // Fetched after the old timer is killed. The record survives that kill, so a replacement
    // inherits the target's current paused state.
    Impl::TargetRec& r = m_impl->rec(target, paused);
    auto* t = new Impl::Timer{fn,
                              target,
                              key,
                              std::max(0.0, double(interval)),
                              std::max(0.0, double(delay)),
                              0.0,
                              repeat,
                              0,
                              delay > 0,
                              r.paused,
                              false};
    r.timers.push_back(t);
    m_impl->timers.push_back(t);
}

void Scheduler::scheduleOnce(const std::function<void(float)>& fn, void* target, float delay, bool paused,
                             const std::string& key) {
    // repeat 0 means a single firing; interval 0 never matters, since the timer is killed after
    // it.
    schedule(fn, target, 0, 0, delay, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Impl::Timer* t = m_impl->findTimer(key, target)) m_impl->killTimer(t);
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return m_impl->findTimer(key, target) != nullptr;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = m_impl->targets.find(target);
    if (it == m_impl->targets.end()) return;
    if (it->second.update) m_impl->killUpdate(it->second.update);
    // killTimer() erases from the record's own vector, so the loop walks a swapped-out copy that
    // those erasures cannot disturb.
    std::vector<Impl::Timer*> timers;
    timers.swap(it->second.timers);
    for (Impl::Timer* t : timers) m_impl->killTimer(t);
}

void Scheduler::forgetTarget(void* target) {
    unscheduleAllForTarget(target);
    m_impl->targets.erase(target);
}

void Scheduler::pauseTarget(void* target) {
    // Creates a record even for a target with nothing scheduled, so that whatever it schedules
    // later starts paused until resumeTarget().
    Impl::TargetRec& r = m_impl->rec(target, true);
    r.paused = true;
    if (r.update) r.update->paused = true;
    for (auto* t : r.timers) t->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = m_impl->targets.find(target);
    if (it == m_impl->targets.end()) return;
    Impl::TargetRec& r = it->second;
    r.paused = false;
    if (r.update) r.update->paused = false;
    for (auto* t : r.timers) t->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    auto it = m_impl->targets.find(target);
    return it != m_impl->targets.end() && it->second.paused;
}

double Scheduler::getTimeToNextCallback() const {
    for (const Impl::UpdateEntry* u : m_impl->updates)
        if (!u->dead && !u->paused) return 0;
    double next = -1;
    for (const Impl::Timer* t : m_impl->timers) {
        if (t->dead || t->paused) continue;
        // Remaining time of the current wait: interval 0.5 with 0.2 elapsed leaves 0.3. An
        // every-frame timer has 0 left, which ends the search at once.
        double due = (t->useDelay ? t->delay : t->interval) - t->elapsed;
        if (due <= 0) return 0;
        if (next < 0 || due < next) next = due;
    }
    return next;
}

void Scheduler::update(float dt) { update(double(dt)); }

void Scheduler::update(double dt) {
    Impl& m = *m_impl;
    ++m.updating;
    // Entries added during this frame wait for the next one.
    const size_t nUpdates = m.updates.size();
    for (size_t i = 0; i < nUpdates; ++i) {
        Impl::UpdateEntry* u = m.updates[i];
        if (u->dead || u->paused) continue;
        Node* n = u->target;
        n->retain();  // the update may remove the node from its parent
        n->update(float(dt));
        n->release();
    }
    const size_t nTimers = m.timers.size();
    for (size_t i = 0; i < nTimers; ++i) {
        Impl::Timer* t = m.timers[i];
        if (t->dead || t->paused) continue;
        // Time accumulates only while the timer is active, so a pause stretches the wait instead
        // of causing a burst on resume.
        t->elapsed += dt;
        double due = t->useDelay ? t->delay : t->interval;
        if (!reached(t->elapsed, due)) continue;
        float passed = float(t->elapsed);
        // Reset before the callback, and the overshoot is dropped: a 0.1 s timer in a 0.25 s frame
        // fires once, receives 0.25 and starts again from 0.
        t->elapsed = 0;
        t->useDelay = false;
        ++t->fired;
        // With repeat = 2 the third firing makes fired 3 > 2, so it is the last. The sign test
        // comes first because a negative repeat cast to unsigned would be a huge limit.
        bool last = t->repeat >= 0 && t->fired > unsigned(t->repeat);
        // Safe even when the callback unschedules or replaces this timer: it is only marked dead
        // until the frame is over.
        t->fn(passed);
        // If the callback rescheduled its own key, this timer is already dead and the new one
        // under that key is left alone.
        if (last && !t->dead) m.killTimer(t);
    }
    --m.updating;
    // Only the outermost call sweeps; a nested one would shift the lists under the outer loop's
    // indices.
    if (!m.updating) m.sweep();
}

}  // namespace ze
