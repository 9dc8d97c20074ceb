// The backend without a window.
#include "backend/headless/HeadlessBackend.h"

#include <cstring>

#include "backend/Backends.h"

namespace ze {

bool HeadlessBackend::open(const std::string&, int, int) { return true; }

bool HeadlessBackend::poll(InputEvent& ev) {
    if (m_queue.empty()) return false;
    ev = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

void HeadlessBackend::present(const Canvas& frame) {
    if (!m_last || m_last->width() != frame.width() || m_last->height() != frame.height())
        m_last.reset(new Canvas(frame.width(), frame.height()));
    m_last->copyFrom(frame);
    ++m_presented;
}

void HeadlessBackend::present(const Canvas& frame, const std::vector<PixelBox>& damaged) {
    if (!m_last || m_last->width() != frame.width() || m_last->height() != frame.height()) {
        present(frame);
        return;
    }
    const size_t stride = (size_t)frame.width() * 4;
    for (const PixelBox& b : damaged) {
        if (b.empty()) continue;
        for (int row = b.y0; row < b.y1; ++row) {
            size_t off = row * stride + (size_t)b.x0 * 4;
            std::memcpy(m_last->pixels() + off, frame.pixels() + off, (size_t)(b.x1 - b.x0) * 4);
        }
    }
    ++m_presented;
}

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
    ev.kind = InputEvent::Kind::KeyUp;
    m_queue.push_back(ev);
}

void HeadlessBackend::pushText(const std::string& text) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::Text;
    ev.text = text;
    m_queue.push_back(ev);
}

std::unique_ptr<Backend> createHeadlessBackend() { return std::unique_ptr<Backend>(new HeadlessBackend()); }

}  // namespace ze
