// Drawing node: filled dots and rectangles in the node's space.
#include "core/DrawNode.h"

#include <algorithm>

#include "render/Canvas.h"

namespace ze {

// Clamping comes before the scaling so the result fits a byte; 0.5 gives 127.5, rounded to 128.
static Color4B toBytes(const Color4F& c) {
    auto ch = [](float v) { return (uint8_t)std::lround(std::min(1.f, std::max(0.f, v)) * 255); };
    return Color4B(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    m_shapes.push_back({true, pos, Vec2(), radius, toBytes(color)});
}

// Takes any two opposite corners. Sorting them here keeps the width and height that draw computes
// from going negative.
void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& dest, const Color4F& color) {
    Vec2 lo(std::min(origin.x, dest.x), std::min(origin.y, dest.y));
    Vec2 hi(std::max(origin.x, dest.x), std::max(origin.y, dest.y));
    m_shapes.push_back({false, lo, hi, 0, toBytes(color)});
}

void DrawNode::clear() { m_shapes.clear(); }

void DrawNode::draw(Canvas& canvas, const Affine& nodeToWorld) {
    uint8_t op = getDisplayedOpacity();
    for (const Shape& s : m_shapes) {
        Color4B c = s.color;
        // Adding 127 rounds to nearest instead of down. Alpha 200 at opacity 255 stays 200, and
        // 128 at opacity 128 gives 64. The stored colour is untouched, so later opacity changes
        // start from the original alpha.
        c.a = (uint8_t)((c.a * op + 127) / 255);
        if (s.dot) {
            canvas.fillCircle(nodeToWorld, s.a, s.radius, c);
        } else {
            Affine at;
            at.tx = s.a.x;
            at.ty = s.a.y;
            canvas.fillRect(nodeToWorld.concat(at), Size(s.b.x - s.a.x, s.b.y - s.a.y), c);
        }
    }
}

}  // namespace ze
