// Per-frame updates and timers, with per-target pause and resume.
#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ze {

class Node;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    // target->update(dt) every frame, in order of registration.
    void scheduleUpdate(Node* target, bool paused);
    void unscheduleUpdate(Node* target);
    // fn(dt) every interval seconds (0: every frame) after delay, repeat+1 times (repeat < 0: forever).
    void schedule(const std::function<void(float)>& fn, void* target, float interval, int repeat,
                  float delay, bool paused, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& fn, void* target, float delay, bool paused,
                      const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;
    // Unschedules everything of the target; its paused state stays.
    void unscheduleAllForTarget(void* target);
    // Same, and forgets the paused state too (the target is being destroyed).
    void forgetTarget(void* target);
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Seconds until the next callback is due: 0 while any per-frame update or every-frame timer
    // is active, negative when nothing active is scheduled (paused targets do not count).
    double getTimeToNextCallback() const;

    // One frame: updates first, then timers. Callbacks may (un)schedule anything, themselves included.
    void update(float dt);
    // Same with the frame length in double (the director's loop uses this one).
    void update(double dt);

private:
    struct Impl;
    Impl* m_impl;
};

}  // namespace ze
