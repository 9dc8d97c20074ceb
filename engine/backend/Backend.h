// What the frame loop needs from a backend: input in design units, presenting a frame, the
// keyboard for text fields.
#pragma once
#include <string>
#include <vector>

#include "core/Types.h"

namespace ze {

class Canvas;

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
    virtual void startTextInput() {}
    virtual void stopTextInput() {}
    virtual bool isHeadless() const = 0;
};

}  // namespace ze
