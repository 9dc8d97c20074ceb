// The windowed backend: an SDL2 window showing the design-sized frame letterboxed at 9:16, with
// mouse, touch, keys and text input turned into engine input events.
#pragma once
#include "backend/Backend.h"
#include "backend/sdl/WindowScaler.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace ze {

class SdlBackend : public Backend {
public:
    SdlBackend() = default;
    ~SdlBackend() override;
    bool open(const std::string& title, int width, int height) override;
    bool poll(InputEvent& ev) override;
    void present(const Canvas& frame) override;
    // Writes only the window pixels the damaged boxes reach.
    void present(const Canvas& frame, const std::vector<PixelBox>& damaged) override;
    // SDL_WaitEventTimeout: the thread sleeps until input, a wake() or the timeout.
    bool waitEvent(double timeoutSeconds) override;
    void wake() override;
    void startTextInput() override;
    void stopTextInput() override;
    bool isHeadless() const override { return false; }

    // Window point (origin top-left, window coordinates) to design units (origin bottom-left),
    // through the letterbox.
    Vec2 windowToDesign(float wx, float wy) const;
    bool isSoftwareRenderer() const { return m_software; }
    // F11: full screen on the window's display and back; the state is remembered for the next run.
    void toggleFullscreen();
    bool isFullscreen() const { return m_fullscreen; }

private:
    bool translate(const SDL_Event& e, InputEvent& ev);
    // The window's surface and the frame's place in it; false when there is none to draw on.
    bool prepareSurface(const Canvas& frame, SDL_Surface*& surface);
    // Shows the last presented frame again (the window was uncovered or resized; nothing new is drawn).
    void redisplay();
    // Frame rectangle inside an area of w x h keeping the frame's aspect ratio.
    void letterbox(int w, int h, int& x, int& y, int& rw, int& rh) const;
    // The window's size, position and full-screen state in the settings keys "WindowW", "WindowH",
    // "WindowX", "WindowY", "WindowFullscreen": read before the window opens.
    void restoreGeometry(int& w, int& h, int& x, int& y, bool& fullscreen) const;
    // Written when the engine shuts down: the windowed place and whether it ends in full screen.
    void rememberGeometry() const;
    // Takes the window's current size and position as its windowed place (not in full screen).
    void notePlace();

    SDL_Window* m_window = nullptr;
    WindowScaler m_scaler;
    const Canvas* m_lastFrame = nullptr;
    bool m_surfaceStale = true;  // the window was resized: its surface is new and blank
    int m_designW = 720, m_designH = 1280;
    bool m_mouseDown = false;
    bool m_background = false;
    bool m_software = false;
    bool m_ownsVideo = false;
    bool m_fullscreen = false;
    int m_placeX = 0, m_placeY = 0, m_placeW = 0, m_placeH = 0;  // the windowed place
    bool m_needsRedisplay = false;
    // An event taken by waitEvent, handed out by the next poll.
    SDL_Event* m_held = nullptr;
    bool m_hasHeld = false;
    unsigned m_wakeEvent = 0;  // our own event type for wake(); 0 when none could be registered
};

}  // namespace ze
