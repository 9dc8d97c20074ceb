// The backend without a window.
#include "backend/headless/HeadlessBackend.h"

#include "backend/Backends.h"

namespace ze {

bool HeadlessBackend::open(const std::string&, int, int) { return true; }

// Events come out in the order they were pushed; on an empty queue `ev` is left untouched.
bool HeadlessBackend::poll(InputEvent& ev) {
    if (m_queue.empty()) return false;
    ev = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

void HeadlessBackend::present(const Canvas& frame) {
    m_last = &frame;
    ++m_presented;
}

// The boxes can be ignored because `m_last` points at the whole canvas; a partial present still
// counts as one frame.
void HeadlessBackend::present(const Canvas& frame, const std::vector<PixelBox>&) { present(frame); }

void HeadlessBackend::pushTouch(InputEvent::Kind kind, int id, const Vec2& point) {
    InputEvent ev;
    ev.kind = kind;
    ev.id = id;
    ev.point = point;
    m_queue.push_back(ev);
}

void HeadlessBackend::pushKey(int key) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::KeyDown;
    ev.key = key;
    m_queue.push_back(ev);
    // `push_back` copied the event, so changing the kind here leaves the queued KeyDown intact;
    // one call raises `pending()` by 2.
    ev.kind = InputEvent::Kind::KeyUp;
    m_queue.push_back(ev);
}

// The whole string travels as one event, not one per character.
void HeadlessBackend::pushText(const std::string& text) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::Text;
    ev.text = text;
    m_queue.push_back(ev);
}

std::unique_ptr<Backend> createHeadlessBackend() { return std::unique_ptr<Backend>(new HeadlessBackend()); }

}  // namespace ze
