// The kept frame: list, compare, redraw the damaged boxes.
#include "render/KeptFrame.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "core/Director.h"

namespace ze {

KeptFrame::KeptFrame(int width, int height) : m_canvas(width, height) {}

bool KeptFrame::update() {
    m_damaged.clear();
    m_next.begin(m_canvas.width(), m_canvas.height());
    m_canvas.setRecorder(&m_next);
    Director::getInstance()->drawScene(m_canvas);
    m_canvas.setRecorder(nullptr);
    m_next.end();
    ++m_listed;
    if (m_valid) m_damaged = DrawList::damage(m_last, m_next);
    else m_damaged.push_back(PixelBox{0, 0, m_canvas.width(), m_canvas.height()});
    // The new list is what the frame shows from now on, drawn or not.
    std::swap(m_last, m_next);
    m_next.begin(0, 0);  // the old frame's textures go now
    m_valid = true;
    if (m_damaged.empty()) return false;
    for (const PixelBox& b : m_damaged) {
        // A large box is redrawn in bands at once on a few threads (Canvas::setMaxBands), the same
        // pixels as in one go; the replay only reads the list.
        std::atomic<unsigned long> calls{0};
        m_canvas.drawInBands(b, [&](Canvas& part, const PixelBox& band) { calls += m_last.replay(part, band); });
        m_drawCalls += calls;
        m_pixels += (unsigned long long)(b.x1 - b.x0) * (unsigned long long)(b.y1 - b.y0);
    }
    ++m_redrawn;
    return true;
}

size_t KeptFrame::countDifferences(Canvas& scratch, PixelBox* where) const {
    if (scratch.width() != m_canvas.width() || scratch.height() != m_canvas.height()) return (size_t)-1;
    scratch.resetClipRect();
    Director::getInstance()->drawScene(scratch);
    const uint32_t* a = reinterpret_cast<const uint32_t*>(scratch.pixels());
    const uint32_t* b = reinterpret_cast<const uint32_t*>(m_canvas.pixels());
    const int w = m_canvas.width(), h = m_canvas.height();
    size_t diff = 0;
    PixelBox box{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = (size_t)y * w + x;
            if (a[i] == b[i]) continue;
            ++diff;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x + 1);
            box.y1 = std::max(box.y1, y + 1);
        }
    if (where) *where = diff ? box : PixelBox();
    return diff;
}

}  // namespace ze
