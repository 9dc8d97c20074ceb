// Backends: SDL input translated to engine events through the letterbox (with SDL's dummy video
// driver, which also exercises the software-renderer fallback), and the headless event queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "backend/Backends.h"
#include "backend/headless/HeadlessBackend.h"
#include "backend/sdl/SdlBackend.h"
#include "core/Event.h"
#include "render/Canvas.h"

using namespace ze;

namespace {

// Builds the event from zeroed memory, so the fields it leaves alone hold 0 and not stack garbage.
// Motions claim the left button is held, even before a press was pushed, so that flag alone must
// not make a touch.
void pushMouse(Uint32 type, int x, int y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    // SDL copies the event into its queue, so the local may go out of scope right after.
    SDL_PushEvent(&e);
}

void pushKey(Uint32 type, SDL_Keycode k) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
}

void pushWindow(Uint8 ev) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(SdlBackendInput, EventsBecomeEngineInput) {
    // Must come before SDL starts its video, because the driver is chosen then; the 1 replaces a
    // value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlBackend b;
    // A window wider than 9:16: the frame is letterboxed with bars left and right.
    ASSERT_TRUE(b.open("test", 900, 800));
    Canvas frame(720, 1280);
    b.present(frame);
    InputEvent ev;
    while (b.poll(ev)) {
    }  // drop what the window itself reported

    pushMouse(SDL_MOUSEMOTION, 400, 400);  // no button down yet: ignored
    // Worked mapping: the scale is min(900/720, 800/1280) = 0.625, so the frame is 450 wide with
    // bars of 225. Window x 225, 450 and 675 become (x - 225) / 0.625 = 0, 360 and 720. Window y
    // runs down and engine y up, so 800, 400 and 0 become 0, 640 and 1280.
    pushMouse(SDL_MOUSEBUTTONDOWN, 225, 800);
    pushMouse(SDL_MOUSEMOTION, 450, 400);
    pushMouse(SDL_MOUSEBUTTONUP, 675, 0);
    pushKey(SDL_KEYDOWN, SDLK_F1);  // keys the engine has no code for are dropped
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_BACKSPACE);
    SDL_Event t;
    std::memset(&t, 0, sizeof t);
    t.type = SDL_TEXTINPUT;
    std::strcpy(t.text.text, "\xe4\xb8\xad");
    SDL_PushEvent(&t);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);  // reported once
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    SDL_Event q;
    std::memset(&q, 0, sizeof q);
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);

    // The wanted events in queue order. The early motion, the F1 key and the second minimise have
    // no entry, so if one came through, every later comparison would shift and fail.
    struct Want {
        InputEvent::Kind kind;
        float x, y;
        int key;
    } want[] = {
        {InputEvent::Kind::TouchDown, 0, 0, 0},
        {InputEvent::Kind::TouchMove, 360, 640, 0},
        {InputEvent::Kind::TouchUp, 720, 1280, 0},
        {InputEvent::Kind::KeyUp, 0, 0, KEY_BACK},
        {InputEvent::Kind::KeyUp, 0, 0, KEY_BACKSPACE},
        {InputEvent::Kind::Text, 0, 0, 0},
        {InputEvent::Kind::Background, 0, 0, 0},
        {InputEvent::Kind::Foreground, 0, 0, 0},
        {InputEvent::Kind::Quit, 0, 0, 0},
    };
    for (const Want& w : want) {
        ASSERT_TRUE(b.poll(ev));
        EXPECT_EQ((int)ev.kind, (int)w.kind);
        if (w.kind == InputEvent::Kind::TouchDown || w.kind == InputEvent::Kind::TouchMove ||
            w.kind == InputEvent::Kind::TouchUp) {
            EXPECT_NEAR(ev.point.x, w.x, 0.01);
            EXPECT_NEAR(ev.point.y, w.y, 0.01);
        }
        // A key of 0 in the table means the event carries no key to compare.
        if (w.key) {
            EXPECT_EQ(ev.key, w.key);
        }
        if (w.kind == InputEvent::Kind::Text) {
            EXPECT_EQ(ev.text, "\xe4\xb8\xad");
        }
    }
    // Quit was the last event pushed, so anything still queued here is an unexpected extra.
    EXPECT_FALSE(b.poll(ev));
    b.startTextInput();
    EXPECT_TRUE(SDL_IsTextInputActive());
    b.stopTextInput();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST(HeadlessBackendQueue, DeliversPushedEventsAndNotesTheLastFrame) {
    auto b = createHeadlessBackend();
    // The push and inspection calls below are made through the concrete type.
    auto* h = static_cast<HeadlessBackend*>(b.get());
    ASSERT_TRUE(h->open("", 720, 1280));
    EXPECT_TRUE(h->isHeadless());
    EXPECT_EQ(h->lastFrame(), nullptr);
    h->pushTouch(InputEvent::Kind::TouchDown, 1, Vec2(10, 20));
    // One pushed key is read back as two events, KeyDown and then KeyUp.
    h->pushKey(KEY_BACK);
    h->pushText("hi");
    InputEvent ev;
    ASSERT_TRUE(h->poll(ev));
    EXPECT_EQ(ev.kind, InputEvent::Kind::TouchDown);
    EXPECT_EQ(ev.point, Vec2(10, 20));
    ASSERT_TRUE(h->poll(ev));
    EXPECT_EQ(ev.kind, InputEvent::Kind::KeyDown);
    ASSERT_TRUE(h->poll(ev));
    EXPECT_EQ(ev.kind, InputEvent::Kind::KeyUp);
    EXPECT_EQ(ev.key, KEY_BACK);
    ASSERT_TRUE(h->poll(ev));
    EXPECT_EQ(ev.text, "hi");
    EXPECT_FALSE(h->poll(ev));

    Canvas c(720, 1280), d(720, 1280);
    h->present(c);
    h->present(d, {PixelBox{0, 0, 10, 10}});
    // Comparing addresses shows that the backend notes the canvas itself and not a copy, so the
    // canvas has to outlive any use of lastFrame(). Presenting with a box list counts as a frame
    // too.
    EXPECT_EQ(h->lastFrame(), &d);
    EXPECT_EQ(h->presentedFrames(), 2u);
}
