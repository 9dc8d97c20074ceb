// The application delegate the engine calls at launch and when the app leaves or returns to the
// foreground, and the runner that drives frames from a backend.
#pragma once
#include <functional>
#include <string>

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
};

class Backend;

// Owns the frame loop of one process.
class Engine {
public:
    static Engine* getInstance();
    // Sets up files, settings, audio and the director for the config; no window yet.
    bool setup(const EngineConfig& cfg);
    // Windowed loop until the director ends or the window closes; returns the exit code.
    int runWindowed(Application& app);
    // Headless: executes driver commands from the stream (nullptr: standard input); returns the exit code.
    int runHeadless(Application& app, const std::string& scriptPath);
    // One frame of dt: pending input, director loop. Draws only when a backend needs the picture.
    void stepFrame(double dt);
    // App lifecycle from a backend or the driver: settings flushed on background.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return m_background; }
    Application* getApplication() const { return m_app; }
    Backend* getBackend() const { return m_backend; }
    // Flushes settings and pending work; called before exit.
    void shutdown();

private:
    Engine() = default;
    Application* m_app = nullptr;
    Backend* m_backend = nullptr;
    bool m_background = false;
};

}  // namespace ze
