// The director: sizes, the scene stack, fade transitions, one frame of the engine loop, pausing and
// the engine-thread queue.
#include "core/Director.h"

#include <algorithm>

#include "core/Action.h"
#include "core/Event.h"
#include "core/Node.h"
#include "core/Ref.h"
#include "core/Scene.h"
#include "core/Scheduler.h"
#include "render/Canvas.h"

namespace ze {

namespace {
// Lengths arrive as floats (0.1f is 0.1000000015): a step is over once the elapsed time is within
// float precision of its length, so 6 frames of 1/60 s end a 0.1 s step.
inline bool reached(double elapsed, double due) { return elapsed >= due - (1e-9 + due * 1e-7); }
}

// A fade through a colour: `from` (retained) is drawn in the first half, the running scene in the
// second.
struct Director::Transition {
    Scene* from;
    // Not retained here. It stays alive as the running scene, because setNextScene finishes a fade
    // before it puts another scene into m_running.
    Scene* to;
    double duration;
    // Seconds, advanced by mainLoop even while the director is paused, so a pause does not hold a
    // fade halfway.
    double elapsed;
    Color3B color;
};

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction still find their managers.
    static Director* s_director = new Director();
    return s_director;
}

Director::Director()
    : m_scheduler(new Scheduler()), m_actionManager(new ActionManager()), m_dispatcher(new EventDispatcher()) {}

Director::~Director() {
    delete m_dispatcher;
    delete m_actionManager;
    delete m_scheduler;
}

void Director::reset() { getInstance()->resetState(); }

// The transition, the running scene, the stack and the overlay are taken out of their members
// before their callbacks run, so code called from onExit or cleanup no longer finds them through
// the director. Nodes go before the managers because their teardown may still use the dispatcher,
// scheduler and action manager. The wake handler is left in place.
void Director::resetState() {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.clear();
    }
    if (m_next) {
        m_next->release();
        m_next = nullptr;
    }
    if (Transition* tr = m_transition) {
        m_transition = nullptr;
        tr->from->onExit();
        tr->from->cleanup();
        tr->from->release();
        delete tr;
    }
    if (Scene* s = m_running) {
        m_running = nullptr;
        if (s->isRunning()) {
            s->onExitTransitionDidStart();
            s->onExit();
        }
        s->cleanup();
        s->release();
    }
    // Each stack entry owns its own reference, separate from the one the running scene gave up
    // above.
    std::vector<Scene*> stack;
    stack.swap(m_stack);
    for (Scene* s : stack) {
        s->cleanup();
        s->release();
    }
    if (Node* o = m_overlay) {
        m_overlay = nullptr;
        if (o->isRunning()) {
            o->onExitTransitionDidStart();
            o->onExit();
        }
        o->cleanup();
        o->release();
    }
    // Objects released by a drain may autorelease others; a few rounds settle it.
    for (int i = 0; i < 8 && AutoreleasePool::pending() > 0; ++i) AutoreleasePool::drain();

    // Pointers obtained earlier from getScheduler, getActionManager or getEventDispatcher are dead
    // after this and must be fetched again.
    delete m_dispatcher;
    delete m_actionManager;
    delete m_scheduler;
    m_scheduler = new Scheduler();
    m_actionManager = new ActionManager();
    m_dispatcher = new EventDispatcher();

    m_designSize = Size(720, 1280);
    m_frameSize = Size(720, 1280);
    m_policy = ResolutionPolicy::EXACT_FIT;
    m_interval = 1.0 / 60;
    m_displayStats = false;
    m_hasView = false;
    m_stopped = m_paused = m_ended = false;
    m_frames = 0;
    m_totalTime = 0;
}

// --- sizes --------------------------------------------------------------------------------------

void Director::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    if (w <= 0 || h <= 0) return;
    m_designSize = Size(w, h);
    m_policy = policy;
}

void Director::setFrameSize(float w, float h) {
    if (w <= 0 || h <= 0) return;
    m_frameSize = Size(w, h);
}

// Only NO_BORDER crops. A 720x1280 design in a 1080x2400 window has ratios 1.5 and 1.875; the
// larger one fills the window, leaving 576x1280 visible, and getVisibleOrigin centres that at (72,
// 0).
Size Director::getVisibleSize() const {
    if (m_policy != ResolutionPolicy::NO_BORDER) return m_designSize;
    float s = std::max(m_frameSize.width / m_designSize.width, m_frameSize.height / m_designSize.height);
    return Size(m_frameSize.width / s, m_frameSize.height / s);
}

Vec2 Director::getVisibleOrigin() const {
    Size v = getVisibleSize();
    return Vec2((m_designSize.width - v.width) / 2, (m_designSize.height - v.height) / 2);
}

// Undoes scale and centring, then flips y. With SHOW_ALL, a 720x1280 design in a 1080x2400 window
// scales by 1.5 and leaves bars of 240 pixels, so pixel (540, 240) becomes (360, 1280), the top
// edge. Pixels inside the bars give points outside the design area. EXACT_FIT keeps separate x and
// y scales and has no offset.
Vec2 Director::convertFramePointToDesign(const Vec2& px) const {
    float sx = m_frameSize.width / m_designSize.width;
    float sy = m_frameSize.height / m_designSize.height;
    if (m_policy == ResolutionPolicy::SHOW_ALL) sx = sy = std::min(sx, sy);
    if (m_policy == ResolutionPolicy::NO_BORDER) sx = sy = std::max(sx, sy);
    float offX = (m_frameSize.width - m_designSize.width * sx) / 2;
    float offY = (m_frameSize.height - m_designSize.height * sy) / 2;
    return Vec2((px.x - offX) / sx, (m_frameSize.height - px.y - offY) / sy);
}

// --- scenes -------------------------------------------------------------------------------------

bool Director::isInStack(Scene* s) const { return std::find(m_stack.begin(), m_stack.end(), s) != m_stack.end(); }

// Holds one pending scene, so the last request before the next frame wins. Retaining first keeps
// the scene alive when the same one is requested twice.
void Director::requestScene(Scene* next, float fadeSeconds, const Color3B& fadeColor) {
    next->retain();
    if (m_next) m_next->release();
    m_next = next;
    m_nextFade = fadeSeconds > 0 ? fadeSeconds : 0;
    m_nextColor = fadeColor;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (!m_stack.empty()) {
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene, float fadeSeconds, const Color3B& fadeColor) {
    if (!scene) return;
    if (m_stack.empty()) {
        pushScene(scene, fadeSeconds, fadeColor);
        return;
    }
    // The stack changes at once, while m_running follows at the next setNextScene. Until then
    // getRunningScene still returns the old scene.
    scene->retain();
    m_stack.back()->release();  // the running scene keeps its own reference until it has left
    m_stack.back() = scene;
    requestScene(scene, fadeSeconds, fadeColor);
}

void Director::pushScene(Scene* scene, float fadeSeconds, const Color3B& fadeColor) {
    if (!scene) return;
    scene->retain();
    m_stack.push_back(scene);
    requestScene(scene, fadeSeconds, fadeColor);
}

void Director::popScene(float fadeSeconds, const Color3B& fadeColor) {
    if (m_stack.empty()) return;
    if (m_stack.size() == 1) {
        // Popping the last scene ends the program, as on the phone.
        end();
        return;
    }
    // Drops only the stack's reference. If this scene is running, the one held through m_running
    // keeps it alive until setNextScene has taken it out.
    m_stack.back()->release();
    m_stack.pop_back();
    requestScene(m_stack.back(), fadeSeconds, fadeColor);
}

bool Director::isInTransition() const { return m_transition != nullptr; }

Node* Director::getOverlay() {
    if (!m_overlay) {
        m_overlay = Node::create();
        m_overlay->retain();
        m_overlay->setContentSize(m_designSize);
        m_overlay->setName("overlay");
        // The overlay has no parent to pass these calls on, so it is entered by hand. Listeners
        // are collected only from running nodes.
        m_overlay->onEnter();
        m_overlay->onEnterTransitionDidFinish();
    }
    return m_overlay;
}

void Director::setNextScene() {
    if (!m_next) return;
    // Completes the current fade first, so its incoming scene has had onEnterTransitionDidFinish
    // before it becomes the outgoing one. m_next is read afterwards because those callbacks may
    // request another scene.
    if (m_transition) finishTransition();
    Scene* next = m_next;  // its reference becomes the running scene's
    m_next = nullptr;
    // Happens when a push and a pop fall within one frame: the request is back to the scene
    // already running, so only the extra reference is dropped and no callbacks run.
    if (next == m_running) {
        next->release();
        return;
    }
    // Must come before the fade starts: touch events are ignored during a transition, so a finger
    // lifted then would leave its claim behind.
    m_dispatcher->cancelAllTouches();
    Scene* old = m_running;
    m_running = next;
    if (old && m_nextFade > 0) {
        // The old scene's reference moves to the transition, which lets it go at the end.
        m_transition = new Transition{old, next, double(m_nextFade), 0.0, m_nextColor};
        // The old scene is only told that it is leaving. Its onExit, and the new scene's
        // onEnterTransitionDidFinish, wait for finishTransition.
        old->onExitTransitionDidStart();
        next->onEnter();
        return;
    }
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        // A scene covered by a push is still on the stack and skips cleanup, since a pop will
        // bring it back.
        if (!isInStack(old)) old->cleanup();
    }
    next->onEnter();
    next->onEnterTransitionDidFinish();
    // Released last: the layers' destructors of a replaced scene run here.
    if (old) old->release();
}

void Director::finishTransition() {
    Transition* tr = m_transition;
    if (!tr) return;
    // Cleared before the callbacks, so they see no transition in progress and a nested call
    // returns at once.
    m_transition = nullptr;
    Scene* from = tr->from;
    Scene* to = tr->to;
    delete tr;
    from->onExit();
    if (!isInStack(from)) from->cleanup();
    if (to == m_running) to->onEnterTransitionDidFinish();
    from->release();
}

// --- loop ---------------------------------------------------------------------------------------

void Director::runOnEngineThread(std::function<void()> fn) {
    // mainLoop calls queued functions without checking them, and calling an empty std::function is
    // an error.
    if (!fn) return;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(std::move(fn));
    // Runs with m_queueMutex held, so the handler must not call runOnEngineThread, setWakeHandler
    // or getIdleTimeout; the mutex is not recursive.
    if (m_wake) m_wake();
}

void Director::setWakeHandler(std::function<void()> fn) {
    // The handler is only called under this lock, so once this returns no other thread is still
    // inside the old one.
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_wake = std::move(fn);
}

// The order of the checks matters. Queued work comes first because mainLoop runs it even when
// stopped, and a fade or scene change outranks pause because both go on while paused. With a 1/60
// s interval, a timer due in 0.5 s gives 0.5, and one due in 0.004 s gives 1/60.
double Director::getIdleTimeout() const {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_queue.empty()) return 0;
    }
    double frame = m_interval > 0 ? m_interval : 1.0 / 60;
    if (m_stopped) return -1;
    if (m_next || m_transition) return frame;
    if (m_paused) return -1;
    if (m_actionManager->hasRunningActions()) return frame;
    double t = m_scheduler->getTimeToNextCallback();
    if (t < 0) return -1;
    // A timer due within this frame runs on the next one.
    return t < frame ? frame : t;
}

void Director::mainLoop(double dt) {
    if (dt < 0) dt = 0;
    // Work handed over by other threads; what it queues meanwhile waits for the next frame.
    std::vector<std::function<void()>> work;
    {
        // Swapping lets the functions run without the lock, so they may call runOnEngineThread
        // themselves.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        work.swap(m_queue);
    }
    for (auto& fn : work) fn();
    // Tested after the queue, so queued work can call startAnimation and have this same frame run
    // in full. A requested scene stays pending while stopped.
    if (m_stopped) {
        AutoreleasePool::drain();
        return;
    }
    // Before the scheduler and the actions, so a new scene is already entered when they advance in
    // this frame.
    setNextScene();
    if (!m_paused) {
        m_scheduler->update(dt);
        m_actionManager->update(dt);
    }
    if (m_transition) {
        m_transition->elapsed += dt;
        if (reached(m_transition->elapsed, m_transition->duration)) finishTransition();
    }
    AutoreleasePool::drain();
    ++m_frames;
    m_totalTime += dt;
}

// Advances timers and total time but not actions, the queue or the frame count. Paused time still
// counts towards the total.
void Director::passIdleTime(double seconds) {
    if (seconds <= 0 || m_stopped) return;
    if (!m_paused) m_scheduler->update(seconds);
    AutoreleasePool::drain();
    m_totalTime += seconds;
}

void Director::drawScene(Canvas& canvas) {
    canvas.clear(Color4B(0, 0, 0, 255));
    const Affine root;
    if (Transition* tr = m_transition) {
        double half = tr->duration / 2;
        // For a fade of 1 s, elapsed 0.25 draws the old scene under colour at alpha 128, and 0.75
        // draws the new one at the same alpha. At 0.5 the colour is opaque, which hides the
        // switch.
        bool first = tr->elapsed < half;
        double k = half > 0 ? (first ? tr->elapsed / half : 1.0 - (tr->elapsed - half) / half) : 1.0;
        k = std::min(1.0, std::max(0.0, k));
        (first ? tr->from : tr->to)->visit(canvas, root);
        canvas.fillRect(root, m_designSize, Color4B(tr->color, uint8_t(k * 255 + 0.5)));
    } else if (m_running) {
        m_running->visit(canvas, root);
    }
    // Drawn after the fade colour, so the overlay is not dimmed by it.
    if (m_overlay) m_overlay->visit(canvas, root);
}

void Director::stopAnimation() { m_stopped = true; }
void Director::startAnimation() { m_stopped = false; }
void Director::pause() { m_paused = true; }
void Director::resume() { m_paused = false; }
void Director::end() { m_ended = true; }

}  // namespace ze
