// The windowed backend on SDL2: the frame scaled straight into the window's surface, letterboxed to
// keep 9:16, only the damaged part of it at each present.
#include "backend/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "backend/Backends.h"
#include "backend/sdl/WindowScaler.h"
#include "core/Director.h"
#include "core/Event.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "render/Canvas.h"

namespace ze {

SdlBackend::~SdlBackend() {
    delete m_held;
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlBackend::open(const std::string& title, int width, int height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            log("sdl: cannot start video: %s", SDL_GetError());
            return false;
        }
        m_ownsVideo = true;
    }
    Size design = Director::getInstance()->getWinSize();
    if (design.width > 0 && design.height > 0) {
        m_designW = (int)design.width;
        m_designH = (int)design.height;
    }
    if (width <= 0 || height <= 0) {
        width = 450;
        height = 800;
    }
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    bool fullscreen = false;
    restoreGeometry(width, height, x, y, fullscreen);
    Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    m_window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (!m_window) {
        log("sdl: cannot open a window: %s", SDL_GetError());
        return false;
    }
    // The frame is drawn in software already: the window's own surface (shared memory on X11)
    // takes it without a GL context, whose drivers would cost more memory than the whole game.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    m_software = true;
    m_wakeEvent = SDL_RegisterEvents(1);
    if (m_wakeEvent == (Uint32)-1) m_wakeEvent = 0;
    // Text input stays off until a text field attaches.
    SDL_StopTextInput();
    m_fullscreen = fullscreen;
    m_placeW = width;
    m_placeH = height;
    m_placeX = x;
    m_placeY = y;
    if (!fullscreen) notePlace();
    // Kept when the game ends, however it ends: the store is flushed right after the hooks.
    Engine::getInstance()->addShutdownHook("window place", [this]() { rememberGeometry(); });
    SDL_GetWindowSize(m_window, &width, &height);
    Director::getInstance()->setFrameSize((float)width, (float)height);
    return true;
}

// Settings keys of the window's place between runs; the size and position are those of the
// window as it was last shown outside full screen.
static const char* const kWindowW = "WindowW";
static const char* const kWindowH = "WindowH";
static const char* const kWindowX = "WindowX";
static const char* const kWindowY = "WindowY";
static const char* const kWindowFullscreen = "WindowFullscreen";

void SdlBackend::restoreGeometry(int& w, int& h, int& x, int& y, bool& fullscreen) const {
    Settings* store = Settings::getInstance();
    if (!store->isOpen()) return;
    int sw = store->getIntegerForKey(kWindowW, 0), sh = store->getIntegerForKey(kWindowH, 0);
    // A size smaller than this cannot show the game; a broken store value is ignored.
    if (sw >= 90 && sh >= 160 && sw <= 16384 && sh <= 16384) {
        w = sw;
        h = sh;
    }
    if (store->hasKey(kWindowX) && store->hasKey(kWindowY)) {
        int sx = store->getIntegerForKey(kWindowX, 0), sy = store->getIntegerForKey(kWindowY, 0);
        // Only a place where some of the title bar lies on a display (a monitor may be gone).
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect b;
            if (SDL_GetDisplayBounds(i, &b) != 0) continue;
            if (sx + w > b.x + 40 && sx < b.x + b.w - 40 && sy >= b.y && sy < b.y + b.h - 40) {
                x = sx;
                y = sy;
                break;
            }
        }
    }
    fullscreen = store->getBoolForKey(kWindowFullscreen, false);
}

void SdlBackend::notePlace() {
    if (!m_window || m_fullscreen) return;
    if (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP))
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    if (w <= 0 || h <= 0) return;
    m_placeW = w;
    m_placeH = h;
    SDL_GetWindowPosition(m_window, &m_placeX, &m_placeY);
}

void SdlBackend::rememberGeometry() const {
    Settings* store = Settings::getInstance();
    if (!m_window || !store->isOpen()) return;
    store->setBoolForKey(kWindowFullscreen, m_fullscreen);
    if (m_placeW <= 0 || m_placeH <= 0) return;
    store->setIntegerForKey(kWindowW, m_placeW);
    store->setIntegerForKey(kWindowH, m_placeH);
    // A window opened in full screen has had no place of its own yet.
    if (SDL_WINDOWPOS_ISCENTERED(m_placeX) || SDL_WINDOWPOS_ISUNDEFINED(m_placeX)) return;
    store->setIntegerForKey(kWindowX, m_placeX);
    store->setIntegerForKey(kWindowY, m_placeY);
}

void SdlBackend::toggleFullscreen() {
    if (!m_window) return;
    // The windowed place is taken first: in full screen the window reports the display's.
    notePlace();
    bool on = !m_fullscreen;
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log("sdl: cannot switch full screen: %s", SDL_GetError());
        return;
    }
    m_fullscreen = on;
    if (!on) {
        // Back to the windowed place, also where no window manager restores it.
        SDL_SetWindowSize(m_window, m_placeW, m_placeH);
        SDL_SetWindowPosition(m_window, m_placeX, m_placeY);
    }
}

void SdlBackend::letterbox(int w, int h, int& x, int& y, int& rw, int& rh) const {
    // Compare w / h with designW / designH without rounding.
    if ((long)w * m_designH > (long)h * m_designW) {
        rh = h;
        rw = (int)((long)h * m_designW / m_designH);
    } else {
        rw = w;
        rh = (int)((long)w * m_designH / m_designW);
    }
    x = (w - rw) / 2;
    y = (h - rh) / 2;
}

Vec2 SdlBackend::windowToDesign(float wx, float wy) const {
    int w = 0, h = 0;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    if (w <= 0 || h <= 0) return Vec2(wx, m_designH - wy);
    int x, y, rw, rh;
    letterbox(w, h, x, y, rw, rh);
    float dx = (wx - x) * m_designW / (float)rw;
    float dy = m_designH - (wy - y) * m_designH / (float)rh;
    return Vec2(dx, dy);
}

static int engineKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KEY_BACK;
        case SDLK_BACKSPACE: return KEY_BACKSPACE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KEY_ENTER;
        case SDLK_SPACE: return KEY_SPACE;
        case SDLK_LEFT: return KEY_LEFT;
        case SDLK_RIGHT: return KEY_RIGHT;
        case SDLK_UP: return KEY_UP;
        case SDLK_DOWN: return KEY_DOWN;
        case SDLK_a: return KEY_A;
        case SDLK_d: return KEY_D;
        case SDLK_s: return KEY_S;
        case SDLK_w: return KEY_W;
        case SDLK_p: return KEY_P;
        case SDLK_F11: return KEY_F11;
        default: return KEY_NONE;
    }
}

bool SdlBackend::translate(const SDL_Event& e, InputEvent& ev) {
    switch (e.type) {
        case SDL_QUIT:
            ev.kind = InputEvent::Kind::Quit;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !m_background) {
                m_background = true;
                ev.kind = InputEvent::Kind::Background;
                return true;
            }
            if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                m_background) {
                m_background = false;
                ev.kind = InputEvent::Kind::Foreground;
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                Director::getInstance()->setFrameSize((float)e.window.data1, (float)e.window.data2);
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED)
                notePlace();
            // The frame is kept: an uncovered or resized window shows it again without a redraw.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m_surfaceStale = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                m_needsRedisplay = true;
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            m_mouseDown = true;
            ev.kind = InputEvent::Kind::TouchDown;
            ev.id = 0;
            ev.point = windowToDesign((float)e.button.x, (float)e.button.y);
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) return false;
            ev.kind = InputEvent::Kind::TouchMove;
            ev.id = 0;
            ev.point = windowToDesign((float)e.motion.x, (float)e.motion.y);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown)
                return false;
            m_mouseDown = false;
            ev.kind = InputEvent::Kind::TouchUp;
            ev.id = 0;
            ev.point = windowToDesign((float)e.button.x, (float)e.button.y);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int w = 0, h = 0;
            SDL_GetWindowSize(m_window, &w, &h);
            ev.kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::TouchDown
                      : e.type == SDL_FINGERUP ? InputEvent::Kind::TouchUp
                                               : InputEvent::Kind::TouchMove;
            // Mouse touches use id 0; fingers get small positive ids.
            ev.id = 1 + (int)((uint64_t)e.tfinger.fingerId % 1000);
            ev.point = windowToDesign(e.tfinger.x * w, e.tfinger.y * h);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int key = engineKey(e.key.keysym.sym);
            // A held key makes one move: the system's repeats are not input.
            if (key == KEY_NONE || e.key.repeat) return false;
            // F11 belongs to the window; the game hears it as well (it does nothing with it).
            if (key == KEY_F11 && e.type == SDL_KEYDOWN) toggleFullscreen();
            ev.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            ev.key = key;
            return true;
        }
        case SDL_TEXTINPUT:
            ev.kind = InputEvent::Kind::Text;
            ev.text = e.text.text;
            return true;
        default:
            return false;
    }
}

bool SdlBackend::poll(InputEvent& ev) {
    SDL_Event e;
    if (m_hasHeld) {
        m_hasHeld = false;
        ev = InputEvent();
        if (translate(*m_held, ev)) return true;
    }
    while (SDL_PollEvent(&e)) {
        ev = InputEvent();
        if (translate(e, ev)) return true;
    }
    if (m_needsRedisplay) redisplay();
    return false;
}

bool SdlBackend::waitEvent(double timeoutSeconds) {
    if (m_hasHeld) return true;
    if (!m_held) m_held = new SDL_Event();
    // Whole milliseconds, rounded up: a timeout that rounds to 0 would turn the wait into a spin.
    int got;
    if (timeoutSeconds < 0) {
        got = SDL_WaitEvent(m_held);
    } else {
        double ms = std::ceil(timeoutSeconds * 1000);
        got = SDL_WaitEventTimeout(m_held, (int)std::min(ms, 3600000.0));
    }
    m_hasHeld = got == 1;
    return m_hasHeld;
}

void SdlBackend::wake() {
    if (!m_wakeEvent) return;
    SDL_Event e;
    SDL_zero(e);
    e.type = m_wakeEvent;
    SDL_PushEvent(&e);  // thread-safe; translate() ignores it
}

bool SdlBackend::prepareSurface(const Canvas& frame, SDL_Surface*& surface) {
    surface = m_window ? SDL_GetWindowSurface(m_window) : nullptr;
    if (!surface) {
        log("sdl: the window has no surface to draw on: %s", SDL_GetError());
        return false;
    }
    if (surface->format->BytesPerPixel != 4) {
        log("sdl: the window's pixels are not 32-bit; nothing is shown");
        return false;
    }
    m_designW = frame.width();
    m_designH = frame.height();
    m_scaler.fw = frame.width();
    m_scaler.fh = frame.height();
    letterbox(surface->w, surface->h, m_scaler.lx, m_scaler.ly, m_scaler.lw, m_scaler.lh);
    m_scaler.rShift = surface->format->Rshift;
    m_scaler.gShift = surface->format->Gshift;
    m_scaler.bShift = surface->format->Bshift;
    m_scaler.alphaBits = surface->format->Amask;
    return true;
}

void SdlBackend::present(const Canvas& frame, const std::vector<PixelBox>& damaged) {
    SDL_Surface* surface = nullptr;
    if (m_lastFrame != &frame || m_surfaceStale || !prepareSurface(frame, surface)) {
        present(frame);
        return;
    }
    std::vector<SDL_Rect> rects;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (const PixelBox& b : damaged) {
        int x0, y0, x1, y1;
        if (!m_scaler.windowBoxOf(b, x0, y0, x1, y1)) continue;
        m_scaler.scale(frame.pixels(), static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, x0, y0, x1, y1);
        rects.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(m_window, rects.data(), (int)rects.size());
}

void SdlBackend::present(const Canvas& frame) {
    m_lastFrame = &frame;
    SDL_Surface* surface = nullptr;
    if (!prepareSurface(frame, surface)) return;
    m_surfaceStale = false;
    m_needsRedisplay = false;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    // Black bars around the letterboxed frame.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    m_scaler.scale(frame.pixels(), static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, 0, 0, surface->w,
                   surface->h);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(m_window);
}

void SdlBackend::redisplay() {
    m_needsRedisplay = false;
    // The frame object is the loop's kept frame, alive as long as the loop presents it.
    if (m_lastFrame) present(*m_lastFrame);
}

void SdlBackend::startTextInput() { SDL_StartTextInput(); }
void SdlBackend::stopTextInput() { SDL_StopTextInput(); }

std::unique_ptr<Backend> createSdlBackend() { return std::unique_ptr<Backend>(new SdlBackend()); }

}  // namespace ze
