// The windowed backend on SDL2: accelerated renderer (software when that fails) with vsync, the
// frame uploaded to a streaming texture and letterboxed to keep 9:16.
#include "backend/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "backend/Backends.h"
#include "core/Director.h"
#include "core/Event.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "render/Canvas.h"

namespace ze {

SdlBackend::~SdlBackend() {
    delete m_held;
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m_renderer) {
        log("sdl: no accelerated renderer (%s), using the software renderer", SDL_GetError());
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        m_software = true;
    }
    if (!m_renderer) {
        log("sdl: cannot create a renderer: %s", SDL_GetError());
        return false;
    }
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

bool SdlBackend::ensureTexture(const Canvas& frame) {
    if (!m_renderer) return false;
    if (m_texture && m_texW == frame.width() && m_texH == frame.height()) return true;
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame.width(),
                                  frame.height());
    if (!m_texture) {
        log("sdl: cannot create the frame texture: %s", SDL_GetError());
        return false;
    }
    m_texW = frame.width();
    m_texH = frame.height();
    m_designW = m_texW;
    m_designH = m_texH;
    return true;
}

void SdlBackend::present(const Canvas& frame, const std::vector<PixelBox>& damaged) {
    bool fresh = !m_texture || m_texW != frame.width() || m_texH != frame.height();
    if (!ensureTexture(frame)) return;
    if (fresh) {
        present(frame);
        return;
    }
    const int stride = frame.width() * 4;
    for (const PixelBox& b : damaged) {
        if (b.empty()) continue;
        SDL_Rect r = {b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
        SDL_UpdateTexture(m_texture, &r, frame.pixels() + (size_t)b.y0 * stride + (size_t)b.x0 * 4, stride);
    }
    redisplay();
}

void SdlBackend::present(const Canvas& frame) {
    if (!ensureTexture(frame)) return;
    SDL_UpdateTexture(m_texture, nullptr, frame.pixels(), frame.width() * 4);
    redisplay();
}

void SdlBackend::redisplay() {
    m_needsRedisplay = false;
    if (!m_renderer || !m_texture) return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    int x, y, rw, rh;
    letterbox(ow, oh, x, y, rw, rh);
    SDL_Rect dst = {x, y, rw, rh};
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &dst);
    SDL_RenderPresent(m_renderer);
}

void SdlBackend::startTextInput() { SDL_StartTextInput(); }
void SdlBackend::stopTextInput() { SDL_StopTextInput(); }

std::unique_ptr<Backend> createSdlBackend() { return std::unique_ptr<Backend>(new SdlBackend()); }

}  // namespace ze
