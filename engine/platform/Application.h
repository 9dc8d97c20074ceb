// The application delegate the engine calls at launch and when the app leaves or returns to the
// foreground, and the runner that drives frames from a backend.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/Backend.h"
#include "render/Canvas.h"

namespace ze {

class Application {
public:
    virtual ~Application() = default;
    // Once the engine has started; returns true to keep running.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

struct EngineConfig {
    std::string title = "Zolt";
    std::string resourceRoot;  // generated resource tree
    std::string dataDir;       // writable folder
    int windowWidth = 450, windowHeight = 800;
    unsigned long seed = 0;
    bool hasSeed = false;
    // Headless runs get the silent recording audio backend, windowed ones the mixer.
    bool headless = false;
};

// Seconds on a monotonic clock; the window loop reads its time through one, so a test can run the
// loop on a clock of its own.
class LoopClock {
public:
    virtual ~LoopClock() = default;
    virtual double now() = 0;
};

class KeptFrame;

// Owns the frame loop of one process.
class Engine {
public:
    static Engine* getInstance();
    // Sets up files, settings, audio and the director for the config; no window yet.
    bool setup(const EngineConfig& cfg);
    // Windowed loop until the director ends or the window closes; returns the exit code.
    int runWindowed(Application& app);
    // The window loop on a backend and a clock: a frame is drawn and presented only when the
    // scene changed (only its damaged boxes), and between frames the loop waits in the backend
    // until input, queued work, the next timer, or the next frame while anything animates.
    // openBackend (optional) is called once the application has launched, before the first frame;
    // false from it ends the loop with exit code 1.
    int runLoop(Application& app, Backend& backend, LoopClock& clock,
                const std::function<bool()>& openBackend = nullptr);
    // Headless: executes driver commands from the stream (nullptr: standard input); returns the exit code.
    int runHeadless(Application& app, const std::string& scriptPath);
    // One frame of dt: pending input, director loop. Draws only when a backend needs the picture.
    void stepFrame(double dt);
    // App lifecycle from a backend or the driver: settings flushed on background.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return m_background; }
    Application* getApplication() const { return m_app; }
    // The delegate told of lifecycle changes (the run loops set it; tests may too).
    void setApplication(Application* app) { m_app = app; }
    Backend* getBackend() const { return m_backend; }
    // Flushes settings and pending work; called before exit.
    void shutdown();

    // Queues an input event as if the backend had delivered it; the next stepFrame routes it
    // (the driver's touches, keys and text go this way).
    void postEvent(const InputEvent& ev);
    // Routes one event at once: touches to the dispatcher (dropped during a transition), keys and
    // text to the attached text field or the key listeners, lifecycle to the delegate.
    void routeEvent(const InputEvent& ev);
    // Work that must run before the process exits (the game's pending saves); run by shutdown()
    // in order of registration, before settings are flushed. A hook of a name already registered
    // replaces that one in its place, so callers may register each time they start.
    void addShutdownHook(const std::string& name, std::function<void()> fn);
    const EngineConfig& getConfig() const { return m_config; }
    // Frames presented by the current loop (the first one marks the end of start-up).
    unsigned long getPresentedFrames() const { return m_presented; }
    // The frame the backend shows, brought up to date with the scene (only what changed is
    // redrawn); the driver's screenshots are taken from it.
    const Canvas& updateFrame();
    // The kept frame (null before the loop has drawn one).
    KeptFrame* getFrame() const { return m_frame.get(); }
    // With the check on (environment variable ZOLT_FRAME_CHECK=N), screenshots and every Nth
    // frame of a headless run also draw the scene whole and compare; a difference is logged and
    // counted, and the totals are logged at shutdown.
    void setFrameCheck(bool on) {
        m_frameCheck = on;
        if (m_frameCheckEvery <= 0) m_frameCheckEvery = 1;
    }
    unsigned long getFrameCheckFailures() const { return m_frameCheckFailures; }
    // True once the window was closed or the driver read `quit`.
    bool isQuitRequested() const { return m_quit; }

private:
    Engine() = default;
    ~Engine();
    // compare: check this frame whatever the Nth-frame rule says.
    const Canvas& updateFrame(bool compare);

    Application* m_app = nullptr;
    Backend* m_backend = nullptr;
    bool m_background = false;

    EngineConfig m_config;
    std::unique_ptr<Backend> m_ownedBackend;
    std::deque<InputEvent> m_pending;
    std::vector<std::pair<std::string, std::function<void()>>> m_shutdownHooks;
    bool m_shutDown = false;
    bool m_quit = false;
    unsigned long m_presented = 0;
    std::unique_ptr<KeptFrame> m_frame;
    std::unique_ptr<Canvas> m_checkCanvas;
    bool m_frameCheck = false;
    int m_frameCheckEvery = 0;
    unsigned long m_frameChecks = 0, m_frameCheckFailures = 0, m_frameCheckCount = 0;
};

}  // namespace ze
