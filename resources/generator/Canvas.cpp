// Canvas filling, blending and file output (PNG and JPEG through SDL_image).
#include "Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace resgen {

// Builds shapes as distance functions and paints as colour functions, then samples both at pixel
// centres to draw on a float canvas. Shapes nest, since each combining function wraps copies of
// the distance functions it is given. Distance becomes coverage, blend stores colour times alpha
// in m_px, and get divides the alpha out again for the surfaces that are saved. A shape's box
// limits which pixels fill and shadow visit, so it must hold the whole shape.
Col rgb(int r, int g, int b, float a) { return Col{r / 255.0f, g / 255.0f, b / 255.0f, a}; }

Col mix(const Col& a, const Col& b, float t)
{
    return Col{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Col shade(const Col& c, float f)
{
    if (f >= 0) return mix(c, Col{1, 1, 1, c.a}, f);
    return mix(c, Col{0, 0, 0, c.a}, -f);
}

Col withAlpha(const Col& c, float a) { return Col{c.r, c.g, c.b, a}; }

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

float smoothstep(float e0, float e1, float x)
{
    float t = clampf((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Shape roundRect(float x, float y, float w, float h, float r)
{
    float cx = x + w / 2, cy = y + h / 2, hw = w / 2, hh = h / 2;
    // Capped at half the shorter side: 100 by 40 with r 30 gets r 20 and becomes a pill.
    r = std::min(r, std::min(hw, hh));
    Shape s;
    s.dist = [=](float px, float py) {
        float qx = std::fabs(px - cx) - (hw - r);
        float qy = std::fabs(py - cy) - (hh - r);
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        // Outside, the root term measures to the nearest side or corner; inside it is 0 and the
        // nearest side decides through the min term. The centre of a 100 by 40 box gives -20 for
        // any r.
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    };
    s.x0 = x; s.y0 = y; s.x1 = x + w; s.y1 = y + h;
    return s;
}

Shape circle(float cx, float cy, float r)
{
    Shape s;
    s.dist = [=](float px, float py) { return std::hypot(px - cx, py - cy) - r; };
    s.x0 = cx - r; s.y0 = cy - r; s.x1 = cx + r; s.y1 = cy + r;
    return s;
}

Shape ellipse(float cx, float cy, float rx, float ry)
{
    // Scaled circle distance: exact enough for the small radii ratios used here.
    Shape s;
    // The unit-circle distance is scaled by the shorter radius, which is exact when both radii
    // agree. With radii 20 and 10, a point 10 beyond the long end reads 5.
    float m = std::min(rx, ry);
    s.dist = [=](float px, float py) {
        float dx = (px - cx) / rx, dy = (py - cy) / ry;
        return (std::sqrt(dx * dx + dy * dy) - 1.0f) * m;
    };
    s.x0 = cx - rx; s.y0 = cy - ry; s.x1 = cx + rx; s.y1 = cy + ry;
    return s;
}

Shape capsule(float ax, float ay, float bx, float by, float r)
{
    Shape s;
    s.dist = [=](float px, float py) {
        float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
        float l2 = bax * bax + bay * bay;
        // Nearest point on the segment as a fraction of its length, held to its ends. Equal ends
        // make l2 0 and the shape a plain circle.
        float h = l2 > 0 ? clampf((pax * bax + pay * bay) / l2, 0, 1) : 0;
        return std::hypot(pax - bax * h, pay - bay * h) - r;
    };
    s.x0 = std::min(ax, bx) - r; s.y0 = std::min(ay, by) - r;
    s.x1 = std::max(ax, bx) + r; s.y1 = std::max(ay, by) + r;
    return s;
}

// Needs at least one point, and neighbouring points that differ, the last and first included,
// because each edge's squared length is a divisor. The outline closes itself.
Shape polygon(std::vector<float> xy)
{
    Shape s;
    size_t n = xy.size() / 2;
    s.x0 = s.x1 = xy[0];
    s.y0 = s.y1 = xy[1];
    for (size_t i = 0; i < n; ++i) {
        s.x0 = std::min(s.x0, xy[2 * i]); s.x1 = std::max(s.x1, xy[2 * i]);
        s.y0 = std::min(s.y0, xy[2 * i + 1]); s.y1 = std::max(s.y1, xy[2 * i + 1]);
    }
    s.dist = [xy, n](float px, float py) {
        float d = (px - xy[0]) * (px - xy[0]) + (py - xy[1]) * (py - xy[1]);
        float sign = 1;
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            float vix = xy[2 * i], viy = xy[2 * i + 1], vjx = xy[2 * j], vjy = xy[2 * j + 1];
            float ex = vjx - vix, ey = vjy - viy, wx = px - vix, wy = py - viy;
            float h = clampf((wx * ex + wy * ey) / (ex * ex + ey * ey), 0, 1);
            float bx = wx - ex * h, by = wy - ey * h;
            d = std::min(d, bx * bx + by * by);
            bool c1 = py >= viy, c2 = py < vjy, c3 = ex * wy > ey * wx;
            // Each edge crossed by a horizontal ray from the point flips the sign, so an odd count
            // ends negative, meaning inside. One end is tested with >= and the other with <, so a
            // corner shared by two edges isn't counted twice.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
        }
        return sign * std::sqrt(d);
    };
    return s;
}

Shape ring(float cx, float cy, float r, float thickness)
{
    Shape s;
    s.dist = [=](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - r) - thickness / 2; };
    float e = r + thickness / 2;
    s.x0 = cx - e; s.y0 = cy - e; s.x1 = cx + e; s.y1 = cy + e;
    return s;
}

Shape unite(const Shape& a, const Shape& b)
{
    Shape s;
    DistFn fa = a.dist, fb = b.dist;
    s.dist = [fa, fb](float x, float y) { return std::min(fa(x, y), fb(x, y)); };
    s.x0 = std::min(a.x0, b.x0); s.y0 = std::min(a.y0, b.y0);
    s.x1 = std::max(a.x1, b.x1); s.y1 = std::max(a.y1, b.y1);
    return s;
}

Shape intersect(const Shape& a, const Shape& b)
{
    Shape s;
    DistFn fa = a.dist, fb = b.dist;
    s.dist = [fa, fb](float x, float y) { return std::max(fa(x, y), fb(x, y)); };
    s.x0 = std::max(a.x0, b.x0); s.y0 = std::max(a.y0, b.y0);
    s.x1 = std::min(a.x1, b.x1); s.y1 = std::min(a.y1, b.y1);
    return s;
}

// Negating b turns it inside out, and max keeps what is in a and outside b. The box of a still
// holds the result, as cutting never enlarges it.
Shape subtract(const Shape& a, const Shape& b)
{
    Shape s = a;
    DistFn fa = a.dist, fb = b.dist;
    s.dist = [fa, fb](float x, float y) { return std::max(fa(x, y), -fb(x, y)); };
    return s;
}

Shape grow(const Shape& s, float d)
{
    Shape o = s;
    DistFn f = s.dist;
    o.dist = [f, d](float x, float y) { return f(x, y) - d; };
    float e = std::max(d, 0.0f);
    o.x0 -= e; o.y0 -= e; o.x1 += e; o.y1 += e;
    return o;
}

Shape moved(const Shape& s, float dx, float dy)
{
    Shape o = s;
    DistFn f = s.dist;
    o.dist = [f, dx, dy](float x, float y) { return f(x - dx, y - dy); };
    o.x0 += dx; o.x1 += dx; o.y0 += dy; o.y1 += dy;
    return o;
}

Paint solid(const Col& c)
{
    return [c](float, float) { return c; };
}

// Beyond y0 and y1 the end colours carry on. The two must differ, as they give the divisor; the
// same goes for x0 and x1 in hgrad.
Paint vgrad(float y0, const Col& top, float y1, const Col& bottom)
{
    return [=](float, float y) { return mix(top, bottom, clampf((y - y0) / (y1 - y0), 0, 1)); };
}

Paint hgrad(float x0, const Col& left, float x1, const Col& right)
{
    return [=](float x, float) { return mix(left, right, clampf((x - x0) / (x1 - x0), 0, 1)); };
}

Paint radial(float cx, float cy, float r, const Col& inner, const Col& outer)
{
    return [=](float x, float y) { return mix(inner, outer, clampf(std::hypot(x - cx, y - cy) / r, 0, 1)); };
}

Canvas::Canvas(int w, int h) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * h * 4, 0.0f) {}

// Pixels off the canvas are skipped. White at alpha 0.5 on an empty pixel stores 0.5 in all four
// values, and a second pass raises them to 0.75.
void Canvas::blend(int x, int y, const Col& c, float cov)
{
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    float a = clampf(c.a * cov, 0, 1);
    if (a <= 0) return;
    float* p = &m_px[(static_cast<size_t>(y) * m_w + x) * 4];
    float k = 1 - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
}

void Canvas::fill(const Shape& s, const Paint& paint)
{
    int x0 = std::max(0, static_cast<int>(std::floor(s.x0)) - 2);
    int y0 = std::max(0, static_cast<int>(std::floor(s.y0)) - 2);
    int x1 = std::min(m_w, static_cast<int>(std::ceil(s.x1)) + 2);
    int y1 = std::min(m_h, static_cast<int>(std::ceil(s.y1)) + 2);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // The edge is softened over one pixel: a distance of -0.5 or less covers fully, 0
            // covers half, 0.5 or more nothing.
            float cov = clampf(0.5f - s.dist(px, py), 0, 1);
            if (cov > 0) blend(x, y, paint(px, py), cov);
        }
    }
}

// Coverage is half on the moved outline and fades over blur to both sides, so blur must be above
// 0. The inside is painted too, so the shape itself goes on top afterwards.
void Canvas::shadow(const Shape& s, const Col& c, float blur, float dx, float dy)
{
    Shape m = moved(s, dx, dy);
    int x0 = std::max(0, static_cast<int>(std::floor(m.x0 - blur)) - 1);
    int y0 = std::max(0, static_cast<int>(std::floor(m.y0 - blur)) - 1);
    int x1 = std::min(m_w, static_cast<int>(std::ceil(m.x1 + blur)) + 1);
    int y1 = std::min(m_h, static_cast<int>(std::ceil(m.y1 + blur)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float d = m.dist(x + 0.5f, y + 0.5f);
            float cov = 1.0f - smoothstep(-blur, blur, d);
            if (cov > 0) blend(x, y, c, cov);
        }
    }
}

void Canvas::fillAll(const Paint& p)
{
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x) blend(x, y, p(x + 0.5f, y + 0.5f), 1.0f);
}

void Canvas::draw(const Canvas& src, int ox, int oy, float alpha)
{
    for (int y = 0; y < src.m_h; ++y) {
        int ty = y + oy;
        if (ty < 0 || ty >= m_h) continue;
        for (int x = 0; x < src.m_w; ++x) {
            int tx = x + ox;
            if (tx < 0 || tx >= m_w) continue;
            const float* s = &src.m_px[(static_cast<size_t>(y) * src.m_w + x) * 4];
            float a = s[3] * alpha;
            if (a <= 0) continue;
            float* p = &m_px[(static_cast<size_t>(ty) * m_w + tx) * 4];
            float k = 1 - a;
            p[0] = s[0] * alpha + p[0] * k;
            p[1] = s[1] * alpha + p[1] * k;
            p[2] = s[2] * alpha + p[2] * k;
            p[3] = a + p[3] * k;
        }
    }
}

// Works on the stored values directly, since scaling a premultiplied channel scales the straight
// colour alike. The alpha of c is ignored.
void Canvas::multiply(const Col& c)
{
    for (size_t i = 0; i < m_px.size(); i += 4) {
        m_px[i] *= c.r;
        m_px[i + 1] *= c.g;
        m_px[i + 2] *= c.b;
    }
}

void Canvas::grain(float amount, unsigned seed)
{
    // The added 1 gives seed 0 a usable start, as this generator would stay at zero forever.
    unsigned st = seed * 2654435761u + 1;
    for (size_t i = 0; i < m_px.size(); i += 4) {
        st ^= st << 13; st ^= st >> 17; st ^= st << 5;
        // One n for all three channels changes brightness, not hue; amount 0.02 means at most 0.01
        // either way. The clamp keeps each channel between 0 and alpha, as premultiplied colour
        // requires.
        float n = ((st & 0xffff) / 65535.0f - 0.5f) * amount * m_px[i + 3];
        for (int k = 0; k < 3; ++k) m_px[i + k] = clampf(m_px[i + k] + n, 0, m_px[i + 3]);
    }
}

// x and y have to be on the canvas. Clear pixels return early, which avoids a division by 0.
Col Canvas::get(int x, int y) const
{
    const float* p = &m_px[(static_cast<size_t>(y) * m_w + x) * 4];
    if (p[3] <= 0) return Col{0, 0, 0, 0};
    return Col{p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

namespace {

// The caller frees the surface; null means it couldn't be made. JPEG has no alpha, so opaque lays
// the picture over white: black at alpha 0.5 becomes 128.
SDL_Surface* toSurface(const Canvas& c, bool opaque)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.width(), c.height(), 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < c.height(); ++y) {
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < c.width(); ++x) {
            Col k = c.get(x, y);
            if (opaque) k = mix(Col{1, 1, 1, 1}, Col{k.r, k.g, k.b, 1}, k.a);
            row[x * 4 + 0] = static_cast<Uint8>(std::lround(clampf(k.r, 0, 1) * 255));
            row[x * 4 + 1] = static_cast<Uint8>(std::lround(clampf(k.g, 0, 1) * 255));
            row[x * 4 + 2] = static_cast<Uint8>(std::lround(clampf(k.b, 0, 1) * 255));
            row[x * 4 + 3] = opaque ? 255 : static_cast<Uint8>(std::lround(clampf(k.a, 0, 1) * 255));
        }
    }
    return s;
}

}  // namespace

bool Canvas::savePng(const std::string& path) const
{
    SDL_Surface* s = toSurface(*this, false);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool Canvas::saveJpg(const std::string& path, int quality) const
{
    SDL_Surface* s = toSurface(*this, true);
    if (!s) return false;
    bool ok = IMG_SaveJPG(s, path.c_str(), quality) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace resgen
