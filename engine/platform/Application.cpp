// The engine runner: start-up of files, settings, audio and the director, the windowed frame loop,
// the headless loop under the automation driver, and the routing of backend input.
#include "platform/Application.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <thread>
#include <unistd.h>

#include "backend/Backend.h"
#include "core/Director.h"
#include "core/Event.h"
#include "driver/Driver.h"
#include "platform/Audio.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Texture.h"
#include "render/Canvas.h"
#include "render/KeptFrame.h"
#include "ui/TextInput.h"

#include "backend/Backends.h"

namespace ze {

namespace {
const double kFrame = 1.0 / 60;
// A longer real frame (a stall, a dragged window) is played as this much game time.
const double kMaxFrame = 0.1;
const int kDesignW = 720, kDesignH = 1280;
// Decoded pictures no screen shows may take this much; the rest are decoded again when needed
// (one full-screen picture fits: the boards' background, the first thing a player opens).
const size_t kUnusedPictureBudget = 4u << 20;
}  // namespace

Engine* Engine::getInstance() {
    static Engine* s_engine = new Engine();  // lives for the process: hooks may run at exit
    return s_engine;
}

Engine::~Engine() = default;

bool Engine::setup(const EngineConfig& cfg) {
    m_config = cfg;
    m_shutDown = false;
    m_quit = false;
    m_presented = 0;
    // ZOLT_FRAME_CHECK=N: every Nth kept frame (and every screenshot) is compared with a whole redraw.
    const char* check = std::getenv("ZOLT_FRAME_CHECK");
    m_frameCheckEvery = check ? std::atoi(check) : 0;
    m_frameCheck = m_frameCheckEvery > 0;
    m_frameChecks = m_frameCheckFailures = m_frameCheckCount = 0;

    FileUtils* fu = FileUtils::getInstance();
    fu->setResourceRoot(cfg.resourceRoot);
    fu->setWritablePath(cfg.dataDir);
    if (!Settings::getInstance()->open(cfg.dataDir)) {
        log("engine: settings store could not be opened in the data folder");
        return false;
    }

    if (cfg.hasSeed) {
        std::srand((unsigned)cfg.seed);
    } else {
        std::srand((unsigned)(std::time(nullptr) ^ ((unsigned long)getpid() << 16)));
    }

    if (cfg.headless) {
        AudioEngine::setInstance(std::unique_ptr<AudioEngine>(new RecordingAudio()));
    } else {
        AudioEngine::setInstance(createMixerAudio());
    }

    TextureCache::getInstance()->setMemoryBudget(kUnusedPictureBudget);

    Director* d = Director::getInstance();
    d->setDesignResolutionSize((float)kDesignW, (float)kDesignH, ResolutionPolicy::EXACT_FIT);
    d->setAnimationInterval(kFrame);
    return true;
}

void Engine::addShutdownHook(const std::string& name, std::function<void()> fn) {
    if (!fn) return;
    for (auto& hook : m_shutdownHooks) {
        if (hook.first == name) {
            hook.second = std::move(fn);
            return;
        }
    }
    m_shutdownHooks.emplace_back(name, std::move(fn));
}

void Engine::postEvent(const InputEvent& ev) { m_pending.push_back(ev); }

void Engine::routeEvent(const InputEvent& ev) {
    Director* d = Director::getInstance();
    EventDispatcher* disp = d->getEventDispatcher();
    switch (ev.kind) {
        case InputEvent::Kind::TouchDown:
        case InputEvent::Kind::TouchMove:
        case InputEvent::Kind::TouchUp:
            if (!disp || d->isInTransition()) return;
            if (ev.kind == InputEvent::Kind::TouchDown) disp->dispatchTouchBegan(ev.id, ev.point);
            else if (ev.kind == InputEvent::Kind::TouchMove) disp->dispatchTouchMoved(ev.id, ev.point);
            else disp->dispatchTouchEnded(ev.id, ev.point);
            return;
        case InputEvent::Kind::KeyDown:
            // While a field has the keyboard, Backspace edits the field and nothing else hears it.
            if (ev.key == KEY_BACKSPACE && TextInput::getAttached()) return;
            if (disp) disp->dispatchKeyPressed(ev.key);
            return;
        case InputEvent::Kind::KeyUp:
            if (ev.key == KEY_BACKSPACE) {
                if (TextInput* field = TextInput::getAttached()) {
                    field->deleteBackward();
                    return;
                }
            }
            if (disp) disp->dispatchKeyReleased(ev.key);
            return;
        case InputEvent::Kind::Text:
            if (TextInput* field = TextInput::getAttached()) field->insertText(ev.text);
            return;
        case InputEvent::Kind::Background:
            enterBackground();
            return;
        case InputEvent::Kind::Foreground:
            enterForeground();
            return;
        case InputEvent::Kind::Quit:
            m_quit = true;
            return;
    }
}

void Engine::stepFrame(double dt) {
    if (m_backend) {
        InputEvent ev;
        while (m_backend->poll(ev)) {
            m_pending.push_back(ev);
            ev = InputEvent();
        }
    }
    while (!m_pending.empty()) {
        InputEvent ev = std::move(m_pending.front());
        m_pending.pop_front();
        routeEvent(ev);
    }
    // A text field opens and closes the backend keyboard itself when it attaches and detaches.
    Director::getInstance()->mainLoop(dt);
    // Checked headless runs keep their frame up to date as a window would, so that every frame's
    // damage is redrawn and compared.
    if (m_frameCheck && m_frame && m_backend && m_backend->isHeadless()) updateFrame(false);
}

void Engine::enterBackground() {
    if (m_background) return;
    m_background = true;
    if (m_app) m_app->applicationDidEnterBackground();
    // The phone may kill a backgrounded app without warning: everything must be on disk now.
    Settings::getInstance()->flush();
}

void Engine::enterForeground() {
    if (!m_background) return;
    m_background = false;
    if (m_app) m_app->applicationWillEnterForeground();
}

void Engine::shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    for (auto& hook : m_shutdownHooks) hook.second();
    m_shutdownHooks.clear();
    Settings::getInstance()->flush();
    if (AudioEngine* audio = AudioEngine::getInstance()) audio->end();
    if (TextInput* field = TextInput::getAttached()) field->detachWithIME();
    if (m_frameCheck)
        log("frame: %lu kept frames compared with a whole redraw, %lu differed", m_frameChecks, m_frameCheckFailures);
    // The kept frame holds the pictures it was drawn from.
    m_frame.reset();
    m_checkCanvas.reset();
    // Scenes go before the store closes: their destructors may still write settings.
    Director::reset();
    Settings::getInstance()->close();
    m_backend = nullptr;
    m_ownedBackend.reset();
}

namespace {
class SteadyClock : public LoopClock {
public:
    double now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};
}  // namespace

const Canvas& Engine::updateFrame() { return updateFrame(true); }

const Canvas& Engine::updateFrame(bool compare) {
    Size design = Director::getInstance()->getWinSize();
    int w = (int)design.width, h = (int)design.height;
    if (!m_frame || m_frame->width() != w || m_frame->height() != h) m_frame.reset(new KeptFrame(w, h));
    m_frame->update();
    if (m_frameCheck && (compare || ++m_frameCheckCount % (unsigned long)m_frameCheckEvery == 0)) {
        ++m_frameChecks;
        if (!m_checkCanvas || m_checkCanvas->width() != w || m_checkCanvas->height() != h)
            m_checkCanvas.reset(new Canvas(w, h));
        PixelBox where;
        size_t diff = m_frame->countDifferences(*m_checkCanvas, &where);
        if (diff != 0) {
            ++m_frameCheckFailures;
            log("frame: %zu pixels of the kept frame differ from a whole redraw, in x %d..%d, rows %d..%d", diff,
                where.x0, where.x1, where.y0, where.y1);
        }
    }
    return m_frame->canvas();
}

int Engine::runWindowed(Application& app) {
    m_ownedBackend = createSdlBackend();
    Backend* backend = m_ownedBackend.get();
    // Connecting to the display takes tens of milliseconds (most of it the input method's compose
    // table): it is done on a thread of its own while the game builds its first screen. That thread
    // makes only this one SDL call; the window is opened here once both are done.
    bool videoOk = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    bool ownVideo = false;
    std::thread video;
    if (!videoOk) {
        ownVideo = true;
        video = std::thread([&videoOk] { videoOk = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; });
    }
    auto open = [&]() -> bool {
        if (video.joinable()) video.join();
        if (!videoOk) log("engine: no display for the window: %s", SDL_GetError());
        if (!videoOk || !backend->open(m_config.title, m_config.windowWidth, m_config.windowHeight)) {
            log("engine: the window could not be opened");
            return false;
        }
        return true;
    };
    SteadyClock clock;
    int code = runLoop(app, *backend, clock, open);
    if (video.joinable()) video.join();  // the launch failed before the window was wanted
    // After shutdown() has closed the window.
    if (ownVideo && videoOk) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return code;
}

int Engine::runLoop(Application& app, Backend& backend, LoopClock& clock, const std::function<bool()>& openBackend) {
    m_backend = &backend;
    Director* d = Director::getInstance();
    d->setOpenGLView(true);
    m_app = &app;
    if (!app.applicationDidFinishLaunching()) {
        log("engine: the application refused to start");
        shutdown();
        return 1;
    }
    if (openBackend && !openBackend()) {
        shutdown();
        return 1;
    }
    // Only an open backend can be woken; work queued before now is run by the first frame.
    d->setWakeHandler([&backend] { backend.wake(); });
    m_frame.reset();

    double last = clock.now();
    bool waitedIdle = false;
    while (!d->isEnded() && !m_quit) {
        double frameStart = clock.now();
        double dt = frameStart - last;
        last = frameStart;
        if (dt < 0) dt = 0;
        if (waitedIdle && dt > kFrame) {
            // Nothing animated while the loop waited: only timers had the time to count. What the
            // input that woke us starts gets an ordinary first frame.
            d->passIdleTime(dt - kFrame);
            dt = kFrame;
        }
        if (dt > kMaxFrame) dt = kMaxFrame;
        stepFrame(dt);
        if (d->isEnded() || m_quit) break;
        if (!m_background) {
            if (!m_frame) {
                updateFrame();
                backend.present(m_frame->canvas());
                ++m_presented;
                // The start-up benchmark times the start to this line.
                log("engine: first frame presented");
            } else if (m_frame->update()) {
                backend.present(m_frame->canvas(), m_frame->damaged());
                ++m_presented;
            }
        }
        // Sleep until there is something to do: vsync alone is not rest, and an unchanged scene
        // has nothing to show.
        double interval = d->getAnimationInterval() > 0 ? d->getAnimationInterval() : kFrame;
        double idle = d->getIdleTimeout();
        double timeout = -1;
        if (idle >= 0) timeout = std::max(0.0, frameStart + std::max(idle, interval) - clock.now());
        if (idle == 0) timeout = 0;
        // In the background frames keep to a slow pace even while something is scheduled.
        if (m_background && timeout >= 0 && timeout < 0.1) timeout = 0.1;
        waitedIdle = idle < 0 || idle > interval;
        if (timeout != 0) backend.waitEvent(timeout);
    }
    d->setWakeHandler(nullptr);
    shutdown();
    return 0;
}

int Engine::runHeadless(Application& app, const std::string& scriptPath) {
    m_ownedBackend = createHeadlessBackend();
    m_backend = m_ownedBackend.get();
    if (m_backend && !m_backend->open(m_config.title, kDesignW, kDesignH)) {
        m_backend = nullptr;
        m_ownedBackend.reset();
    }
    Director* d = Director::getInstance();
    d->setFrameSize((float)kDesignW, (float)kDesignH);
    m_app = &app;
    if (!app.applicationDidFinishLaunching()) {
        log("engine: the application refused to start");
        shutdown();
        return 1;
    }
    // The first frame is run and presented before the first command, so that start-up ends the
    // way it does in a window; later frames are drawn only for screenshots.
    stepFrame(kFrame);
    m_frame.reset();
    const Canvas& first = updateFrame();
    if (m_backend) m_backend->present(first);
    ++m_presented;
    log("engine: first frame presented");

    int code = 0;
    if (scriptPath.empty()) {
        Driver driver(std::cin, std::cout);
        code = driver.run();
    } else {
        std::ifstream in(scriptPath);
        if (!in) {
            std::cout << "{\"error\": \"cannot open the script file\"}" << std::endl;
            log("engine: cannot open the script file");
            shutdown();
            return 2;
        }
        Driver driver(in, std::cout);
        code = driver.run();
    }
    shutdown();
    return code;
}

}  // namespace ze
