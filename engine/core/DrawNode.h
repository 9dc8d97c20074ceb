// Simple shapes drawn in the node's space: filled dots and filled rectangles.
#pragma once
#include <vector>

#include "core/Node.h"

namespace ze {

class DrawNode : public Node {
public:
    ZE_CREATE_FUNC(DrawNode)
    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& dest, const Color4F& color);
    void clear();
    size_t getShapeCount() const { return m_shapes.size(); }
    void draw(Canvas& canvas, const Affine& nodeToWorld) override;

protected:
    struct Shape {
        bool dot;
        Vec2 a, b;
        float radius;
        Color4B color;
    };
    std::vector<Shape> m_shapes;
};

}  // namespace ze
