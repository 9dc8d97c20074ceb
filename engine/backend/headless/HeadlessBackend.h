// The backend without a window: the driver pushes input events, and presenting notes the frame.
#pragma once
#include <deque>
#include <memory>

#include "backend/Backend.h"
#include "render/Canvas.h"

namespace ze {

class HeadlessBackend : public Backend {
public:
    bool open(const std::string& title, int width, int height) override;
    bool poll(InputEvent& ev) override;
    void present(const Canvas& frame) override;
    void present(const Canvas& frame, const std::vector<PixelBox>& damaged) override;
    // Never waits: the driver's queue is the only input.
    bool waitEvent(double) override { return !m_queue.empty(); }
    void startTextInput() override { m_textInput = true; }
    void stopTextInput() override { m_textInput = false; }
    bool isHeadless() const override { return true; }

    // Queues an event for the next poll.
    void push(const InputEvent& ev) { m_queue.push_back(ev); }
    void pushTouch(InputEvent::Kind kind, int id, const Vec2& point);
    void pushKey(int key);  // key down then key up
    void pushText(const std::string& text);
    size_t pending() const { return m_queue.size(); }
    // The last presented frame (null before the first present): the presenter's own canvas, which
    // stays the frame on screen until the next present (no copy is kept).
    const Canvas* lastFrame() const { return m_last; }
    unsigned long presentedFrames() const { return m_presented; }
    bool isTextInputActive() const { return m_textInput; }

private:
    std::deque<InputEvent> m_queue;
    const Canvas* m_last = nullptr;
    unsigned long m_presented = 0;
    bool m_textInput = false;
};

}  // namespace ze
