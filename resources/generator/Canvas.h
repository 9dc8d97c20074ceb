// Float RGBA canvas with anti-aliased shape filling through signed distance functions.
// Pixel coordinates here run from the top-left corner, y downwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace resgen {

// Straight (not premultiplied) colour, channels 0..1.
struct Col {
    float r = 0, g = 0, b = 0, a = 1;
};

Col rgb(int r, int g, int b, float a = 1.0f);
Col mix(const Col& a, const Col& b, float t);
// f > 0 moves towards white, f < 0 towards black.
Col shade(const Col& c, float f);
Col withAlpha(const Col& c, float a);

float clampf(float v, float lo, float hi);
float smoothstep(float e0, float e1, float x);

using Paint = std::function<Col(float x, float y)>;
using DistFn = std::function<float(float x, float y)>;

// A shape: its signed distance (negative inside) and a box that holds it.
struct Shape {
    DistFn dist;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Shape roundRect(float x, float y, float w, float h, float r);
Shape circle(float cx, float cy, float r);
Shape ellipse(float cx, float cy, float rx, float ry);
Shape capsule(float ax, float ay, float bx, float by, float r);
Shape polygon(std::vector<float> xy);  // x0,y0,x1,y1,...
Shape ring(float cx, float cy, float r, float thickness);
Shape unite(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);
Shape grow(const Shape& s, float d);  // d > 0 enlarges, d < 0 shrinks
Shape moved(const Shape& s, float dx, float dy);

Paint solid(const Col& c);
Paint vgrad(float y0, const Col& top, float y1, const Col& bottom);
Paint hgrad(float x0, const Col& left, float x1, const Col& right);
Paint radial(float cx, float cy, float r, const Col& inner, const Col& outer);

class Canvas {
public:
    Canvas() = default;
    Canvas(int w, int h);

    int width() const { return m_w; }
    int height() const { return m_h; }

    // Source-over blend of colour c at coverage cov.
    void blend(int x, int y, const Col& c, float cov);
    void fill(const Shape& s, const Paint& p);
    void fill(const Shape& s, const Col& c) { fill(s, solid(c)); }
    // Soft shadow of a shape, blurred over +-blur pixels and offset by (dx, dy).
    void shadow(const Shape& s, const Col& c, float blur, float dx, float dy);
    void fillAll(const Paint& p);
    // Composite another canvas with its top-left corner at (x, y).
    void draw(const Canvas& src, int x, int y, float alpha = 1.0f);
    // Multiplies the colour of every pixel by a factor (alpha kept).
    void multiply(const Col& c);
    // Film grain: tiny deterministic noise that keeps big gradients from banding.
    void grain(float amount, unsigned seed);

    Col get(int x, int y) const;
    bool savePng(const std::string& path) const;
    bool saveJpg(const std::string& path, int quality) const;

private:
    int m_w = 0, m_h = 0;
    std::vector<float> m_px;  // premultiplied RGBA
};

}  // namespace resgen
