// The engine runner: start-up of files, settings, audio and the director, the windowed frame loop,
// the headless loop under the automation driver, and the routing of backend input.
#include "platform/Application.h"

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
#include "render/Canvas.h"
#include "ui/TextInput.h"

#include "backend/Backends.h"

namespace ze {

namespace {
const double kFrame = 1.0 / 60;
// A longer real frame (a stall, a dragged window) is played as this much game time.
const double kMaxFrame = 0.1;
const int kDesignW = 720, kDesignH = 1280;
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
    // Scenes go before the store closes: their destructors may still write settings.
    Director::reset();
    Settings::getInstance()->close();
    m_backend = nullptr;
    m_ownedBackend.reset();
}

int Engine::runWindowed(Application& app) {
    m_ownedBackend = createSdlBackend();
    m_backend = m_ownedBackend.get();
    if (!m_backend || !m_backend->open(m_config.title, m_config.windowWidth, m_config.windowHeight)) {
        log("engine: the window could not be opened");
        m_backend = nullptr;
        m_ownedBackend.reset();
        return 1;
    }
    Director* d = Director::getInstance();
    d->setOpenGLView(true);
    m_app = &app;
    if (!app.applicationDidFinishLaunching()) {
        log("engine: the application refused to start");
        shutdown();
        return 1;
    }

    Canvas canvas(kDesignW, kDesignH);
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!d->isEnded() && !m_quit) {
        auto frameStart = clock::now();
        double dt = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        if (dt < 0) dt = 0;
        if (dt > kMaxFrame) dt = kMaxFrame;
        stepFrame(dt);
        if (d->isEnded() || m_quit) break;
        if (!m_background) {
            canvas.clear(Color4B(0, 0, 0, 255));
            d->drawScene(canvas);
            m_backend->present(canvas);
            ++m_presented;
        }
        // Vsync paces the loop on a real display; without it (software renderer, hidden or
        // minimised window) keep to the animation interval instead of spinning.
        double interval = d->getAnimationInterval() > 0 ? d->getAnimationInterval() : kFrame;
        if (m_background) interval = 0.1;
        auto spent = std::chrono::duration<double>(clock::now() - frameStart).count();
        if (spent < interval) std::this_thread::sleep_for(std::chrono::duration<double>(interval - spent));
    }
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
    if (m_backend) {
        Canvas canvas(kDesignW, kDesignH);
        canvas.clear(Color4B(0, 0, 0, 255));
        d->drawScene(canvas);
        m_backend->present(canvas);
    }
    ++m_presented;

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
