// The director: design resolution, the running scene and the scene stack, fade transitions, the
// frame loop's engine side, pausing, and the queue other threads use to run work on the engine thread.
#pragma once
#include <functional>
#include <mutex>
#include <vector>

#include "core/Types.h"

namespace ze {

class Scene;
class Node;
class Scheduler;
class ActionManager;
class EventDispatcher;
class Canvas;

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL };

class Director {
public:
    static Director* getInstance();
    // Destroys every scene and resets the director (tests, shutdown).
    static void reset();

    // --- sizes ------------------------------------------------------------------------------
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    // Window size in pixels (set by the backend).
    void setFrameSize(float w, float h);
    Size getFrameSize() const { return m_frameSize; }
    // Design size; with the exact-fit policy the visible area is the whole design area.
    Size getWinSize() const { return m_designSize; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Window pixel (origin top-left) to design point (origin bottom-left).
    Vec2 convertFramePointToDesign(const Vec2& framePixel) const;
    void setAnimationInterval(double seconds) { m_interval = seconds; }
    double getAnimationInterval() const { return m_interval; }
    void setDisplayStats(bool on) { m_displayStats = on; }
    bool hasOpenGLView() const { return m_hasView; }
    void setOpenGLView(bool present) { m_hasView = present; }

    // --- scenes -----------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // A fade of > 0 seconds goes through black: the old scene fades out in the first half, the new
    // one in during the second; touches are ignored meanwhile.
    void replaceScene(Scene* scene, float fadeSeconds = 0, const Color3B& fadeColor = Color3B(0, 0, 0));
    void pushScene(Scene* scene, float fadeSeconds = 0, const Color3B& fadeColor = Color3B(0, 0, 0));
    void popScene(float fadeSeconds = 0, const Color3B& fadeColor = Color3B(0, 0, 0));
    Scene* getRunningScene() const { return m_running; }
    size_t getSceneStackSize() const { return m_stack.size(); }
    bool isInTransition() const;

    // Drawn above the running scene and hit by touches first (host toasts and dialogs).
    Node* getOverlay();

    // --- loop -------------------------------------------------------------------------------
    // One frame of dt seconds: engine-thread queue, scheduler and actions (unless paused), pending
    // scene changes and transitions, then the auto-release pool. Does nothing while stopped.
    void mainLoop(double dt);
    // Time that passed while the loop waited with nothing animating (see getIdleTimeout): the
    // timers count it, as nothing else was due meanwhile.
    void passIdleTime(double seconds);
    // Draws the running scene (or the transition) and the overlay.
    void drawScene(Canvas& canvas);
    // Seconds until the next frame has work to do: 0 when work is queued from another thread, the
    // animation interval while anything animates (an action, a transition, a scene change, a
    // per-frame update), the time to the next timer otherwise; negative when nothing is due at all
    // and only input or another thread can change the scene.
    double getIdleTimeout() const;
    // Called from any thread when work is queued with runOnEngineThread, so that a loop waiting
    // for input wakes up (the window backend posts an event). Empty to remove.
    void setWakeHandler(std::function<void()> fn);
    void stopAnimation();
    void startAnimation();
    bool isAnimationRunning() const { return !m_stopped; }
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // Ask the host loop to quit.
    void end();
    bool isEnded() const { return m_ended; }
    unsigned long getTotalFrames() const { return m_frames; }
    // Game time advanced by mainLoop (seconds).
    double getTotalTime() const { return m_totalTime; }

    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    EventDispatcher* getEventDispatcher() const { return m_dispatcher; }

    // Thread-safe: fn runs on the engine thread at the start of the next frame.
    void runOnEngineThread(std::function<void()> fn);

private:
    Director();
    ~Director();
    struct Transition;
    // Applies the scene change requested since the last frame (start of mainLoop).
    void setNextScene();
    void requestScene(Scene* next, float fadeSeconds, const Color3B& fadeColor);
    void finishTransition();
    bool isInStack(Scene* s) const;
    void resetState();

    Size m_designSize{720, 1280};
    Size m_frameSize{720, 1280};
    ResolutionPolicy m_policy = ResolutionPolicy::EXACT_FIT;
    double m_interval = 1.0 / 60;
    bool m_displayStats = false;
    bool m_hasView = false;

    Scene* m_running = nullptr;
    std::vector<Scene*> m_stack;
    Transition* m_transition = nullptr;
    Node* m_overlay = nullptr;
    // Requested scene change (retained), applied at the start of the next frame.
    Scene* m_next = nullptr;
    float m_nextFade = 0;
    Color3B m_nextColor{0, 0, 0};

    bool m_stopped = false, m_paused = false, m_ended = false;
    unsigned long m_frames = 0;
    double m_totalTime = 0;

    Scheduler* m_scheduler;
    ActionManager* m_actionManager;
    EventDispatcher* m_dispatcher;

    mutable std::mutex m_queueMutex;
    std::vector<std::function<void()>> m_queue;
    std::function<void()> m_wake;  // under m_queueMutex
};

}  // namespace ze
