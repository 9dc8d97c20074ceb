// The frame a backend shows, kept between frames: each update lists the scene's draws, compares them
// with the list the frame was last drawn from, and redraws only the damaged boxes.
#pragma once
#include <vector>

#include "render/Canvas.h"
#include "render/DrawList.h"

namespace ze {

class KeptFrame {
public:
    KeptFrame(int width, int height);
    const Canvas& canvas() const { return m_canvas; }
    int width() const { return m_canvas.width(); }
    int height() const { return m_canvas.height(); }

    // Brings the frame up to date with the director's scene. False, with the pixels untouched and
    // no draw made, when the scene draws what it drew last time; else the redrawn boxes are in
    // damaged(). The first update draws everything.
    bool update();
    const std::vector<PixelBox>& damaged() const { return m_damaged; }
    // The next update redraws the whole frame.
    void invalidate() { m_valid = false; }

    // Draws the scene afresh, whole, into another canvas of the same size and compares: the
    // number of pixels that differ from the kept frame (0 when the damaged redraws were exact),
    // and the box around them.
    size_t countDifferences(Canvas& scratch, PixelBox* where = nullptr) const;

    // What the updates did: lists made, frames redrawn in part or whole, draw calls on the canvas,
    // and the pixels those redraws covered.
    unsigned long listed() const { return m_listed; }
    unsigned long redrawn() const { return m_redrawn; }
    unsigned long drawCalls() const { return m_drawCalls; }
    unsigned long long pixelsRedrawn() const { return m_pixels; }

private:
    Canvas m_canvas;
    DrawList m_last, m_next;
    bool m_valid = false;
    std::vector<PixelBox> m_damaged;
    unsigned long m_listed = 0, m_redrawn = 0, m_drawCalls = 0;
    unsigned long long m_pixels = 0;
};

}  // namespace ze
