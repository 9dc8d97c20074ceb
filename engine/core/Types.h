// Plain value types of the engine: points, sizes, rectangles, colours and 2D affine transforms.
#pragma once
#include <cmath>
#include <cstdint>

namespace ze {

// Gives the engine small copyable values for geometry and colour; their methods return new values
// and leave the operands unchanged. A Rect is an origin Vec2 plus a Size, and an Affine maps a
// Vec2 or turns a Size into the Rect that covers it once transformed. Transforms are chained with
// concat and undone with inverse. Equality compares floats exactly, so results reached by
// different arithmetic may not compare equal.
struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0, height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

struct Rect {
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMidY() const { return origin.y + size.height / 2; }
    // Inclusive of the left/bottom edge, exclusive of the right/top edge.
    bool containsPoint(const Vec2& p) const {
        // With half-open edges, two rectangles side by side never both claim a point: x = 10 is
        // outside (0, 0, 10, 10) but inside (10, 0, 10, 10). A zero width or height contains
        // nothing.
        return p.x >= getMinX() && p.x < getMaxX() && p.y >= getMinY() && p.y < getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        // Rejects the four ways of lying apart. The <= means that rectangles which only share an
        // edge do not intersect.
        return !(getMaxX() <= r.getMinX() || r.getMaxX() <= getMinX() || getMaxY() <= r.getMinY() ||
                 r.getMaxY() <= getMinY());
    }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    // Defined in Types.cpp; the constexpr constructor lets them be initialised before any dynamic
    // initialiser runs.
    static const Color3B WHITE, BLACK;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Colour with float components 0..1 (drawing node dots).
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    Color4F() = default;
    Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Affine identity() { return {}; }
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this * o: apply o first, then this.
    Affine concat(const Affine& o) const {
        Affine r;
        // Order matters: a move by (10, 0) concat a scale by 2 sends (3, 0) to 16, while the scale
        // concat the move sends it to 26.
        r.a = a * o.a + c * o.b;
        r.b = b * o.a + d * o.b;
        r.c = a * o.c + c * o.d;
        r.d = b * o.c + d * o.d;
        r.tx = a * o.tx + c * o.ty + tx;
        r.ty = b * o.tx + d * o.ty + ty;
        return r;
    }
    // Axis-aligned box around the rectangle (0, 0, size) once transformed.
    Rect boundsOf(const Size& size) const {
        // After a rotation any corner can be the extreme one, so all four are mapped. A quarter
        // turn (a=0, b=1, c=-1, d=0) of size 4 x 2 gives the box (-2, 0, 2, 4).
        const Vec2 p[4] = {apply({0, 0}), apply({size.width, 0}), apply({0, size.height}),
                           apply({size.width, size.height})};
        float minX = p[0].x, maxX = minX, minY = p[0].y, maxY = minY;
        for (const Vec2& q : p) {
            minX = q.x < minX ? q.x : minX;
            maxX = q.x > maxX ? q.x : maxX;
            minY = q.y < minY ? q.y : minY;
            maxY = q.y > maxY ? q.y : maxY;
        }
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }
    Affine inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane has no inverse; the identity is returned instead of
        // dividing by zero.
        if (det == 0) return {};
        Affine r;
        r.a = d / det;
        r.b = -b / det;
        r.c = -c / det;
        r.d = a / det;
        // The translation is undone in the inverted axes: for scale 2 and tx 10, det is 4 and tx
        // becomes -5, so 16 maps back to 0.5 * 16 - 5 = 3.
        r.tx = (c * ty - d * tx) / det;
        r.ty = (b * tx - a * ty) / det;
        return r;
    }
};

}  // namespace ze
