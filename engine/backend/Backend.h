// What the frame loop needs from a backend: input in design units, presenting a frame (or the part
// of it that changed), waiting for input, the keyboard for text fields.
#pragma once
#include <string>
#include <vector>

#include "core/Types.h"
#include "render/Canvas.h"

namespace ze {

struct InputEvent {
    enum class Kind { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Text, Background, Foreground, Quit };
    Kind kind = Kind::Quit;
    int id = 0;    // touch id
    Vec2 point;    // design units, origin bottom-left
    int key = 0;   // engine key code
    std::string text;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool open(const std::string& title, int width, int height) = 0;
    // Next pending event; false when none.
    virtual bool poll(InputEvent& ev) = 0;
    virtual void present(const Canvas& frame) = 0;
    // Shows the frame of which only the damaged boxes changed since the last present.
    virtual void present(const Canvas& frame, const std::vector<PixelBox>& damaged) { present(frame); }
    // Waits until input is pending or the timeout has passed (seconds; negative: no limit). True
    // when input is pending.
    virtual bool waitEvent(double timeoutSeconds) { return false; }
    // From any thread: ends a waitEvent early (work was queued for the engine thread).
    virtual void wake() {}
    virtual void startTextInput() {}
    virtual void stopTextInput() {}
    virtual bool isHeadless() const = 0;
};

}  // namespace ze
