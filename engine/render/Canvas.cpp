// The software renderer: affine-mapped textures, rectangles and circles blended into an RGBA frame,
// with nested clip masks built from stencil draws.
#include "render/Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "platform/Texture.h"

namespace ze {

namespace {

inline uint32_t div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Blends a premultiplied source (r, g, b scaled by a) over a straight-alpha destination pixel.
inline void blendPremul(uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 0) return;
    if (a == 255) {
        d[0] = (uint8_t)r;
        d[1] = (uint8_t)g;
        d[2] = (uint8_t)b;
        d[3] = 255;
        return;
    }
    uint32_t inv = 255 - a;
    if (d[3] == 255) {
        d[0] = (uint8_t)(r + div255(d[0] * inv));
        d[1] = (uint8_t)(g + div255(d[1] * inv));
        d[2] = (uint8_t)(b + div255(d[2] * inv));
        return;
    }
    // Translucent destination: work in premultiplied form and divide back.
    uint32_t da = div255(d[3] * inv);
    uint32_t oa = a + da;
    if (oa == 0) return;
    uint32_t rr = r * 255 + d[0] * da, gg = g * 255 + d[1] * da, bb = b * 255 + d[2] * da;
    d[0] = (uint8_t)std::min<uint32_t>(255, (rr + oa / 2) / oa);
    d[1] = (uint8_t)std::min<uint32_t>(255, (gg + oa / 2) / oa);
    d[2] = (uint8_t)std::min<uint32_t>(255, (bb + oa / 2) / oa);
    d[3] = (uint8_t)oa;
}

// Interval of x (pixel-centre coordinate) where lo <= k*x + m < hi, intersected into [x0, x1).
inline void clipLinear(double k, double m, double lo, double hi, double& x0, double& x1) {
    if (std::fabs(k) < 1e-12) {
        if (m < lo || m >= hi) x1 = x0 - 1;  // empty
        return;
    }
    double a = (lo - m) / k, b = (hi - m) / k;
    if (a > b) std::swap(a, b);
    x0 = std::max(x0, a);
    x1 = std::min(x1, b);
}


}  // namespace

Canvas::Canvas(int width, int height) : m_w(width), m_h(height), m_pixels((size_t)width * height * 4, 0) {
    clear(Color4B(0, 0, 0, 255));
}

Color4B Canvas::pixelAt(int x, int yFromBottom) const {
    if (x < 0 || x >= m_w || yFromBottom < 0 || yFromBottom >= m_h) return Color4B(0, 0, 0, 0);
    const uint8_t* p = &m_pixels[((size_t)(m_h - 1 - yFromBottom) * m_w + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

void Canvas::clear(const Color4B& c) {
    uint32_t v;
    uint8_t px[4] = {c.r, c.g, c.b, c.a};
    std::memcpy(&v, px, 4);
    uint32_t* p = reinterpret_cast<uint32_t*>(m_pixels.data());
    std::fill(p, p + (size_t)m_w * m_h, v);
}

void Canvas::copyFrom(const Canvas& other) {
    if (other.m_w != m_w || other.m_h != m_h) return;
    m_pixels = other.m_pixels;
}

// Pixel rows are top first and a pixel's centre is at (x + 0.5, y + 0.5); world y grows upwards.
static Affine pixelToLocal(const Affine& localToWorld, int frameH) {
    Affine flip;
    flip.d = -1;
    flip.ty = (float)frameH;
    return localToWorld.inverse().concat(flip);
}

void Canvas::quadBounds(const Affine& m, float w, float h, int& xMin, int& yMin, int& xMax, int& yMax) const {
    Vec2 pts[4] = {m.apply(Vec2(0, 0)), m.apply(Vec2(w, 0)), m.apply(Vec2(0, h)), m.apply(Vec2(w, h))};
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (auto& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // World y to pixel rows (top first).
    xMin = std::max(0, (int)std::floor(minX));
    xMax = std::min(m_w, (int)std::ceil(maxX));
    yMin = std::max(0, (int)std::floor(m_h - maxY));
    yMax = std::min(m_h, (int)std::ceil(m_h - minY));
}

bool Canvas::rowSpan(const Affine& P, float u0, float v0, float u1, float v1, int row, int xMin, int xMax,
                     int& x0, int& x1) const {
    double cy = row + 0.5;
    double lo = xMin + 0.5, hi = xMax + 0.5;  // centre range to consider
    double a = lo - 1, b = hi + 1;
    clipLinear(P.a, (double)P.c * cy + P.tx, u0, u1, a, b);
    clipLinear(P.b, (double)P.d * cy + P.ty, v0, v1, a, b);
    if (b <= a) return false;
    // Pixels whose centre x + 0.5 lies in [a, b).
    x0 = std::max(xMin, (int)std::ceil(a - 0.5 - 1e-6));
    x1 = std::min(xMax, (int)std::ceil(b - 0.5 - 1e-6));
    return x1 > x0;
}

void Canvas::drawTexture(const Texture& tex, const Rect& src, const Affine& localToWorld, const Size& localSize,
                         const Color3B& tint, uint8_t opacity) {
    if (tex.getPixelsWide() <= 0 || tex.getPixelsHigh() <= 0) return;
    if (src.size.width <= 0 || src.size.height <= 0 || localSize.width <= 0 || localSize.height <= 0) return;
    if (opacity == 0 && !m_writingStencil) return;
    Affine toLocal = pixelToLocal(localToWorld, m_h);
    float det = localToWorld.a * localToWorld.d - localToWorld.b * localToWorld.c;
    if (std::fabs(det) < 1e-9f) return;
    Affine localToTexel;
    localToTexel.a = src.size.width / localSize.width;
    localToTexel.d = -src.size.height / localSize.height;
    localToTexel.tx = src.origin.x;
    localToTexel.ty = src.origin.y + src.size.height;
    Affine T = localToTexel.concat(toLocal);  // pixel centre -> texel coordinates

    int xMin, yMin, xMax, yMax;
    quadBounds(localToWorld, localSize.width, localSize.height, xMin, yMin, xMax, yMax);
    if (xMin >= xMax || yMin >= yMax) return;

    const int tw = tex.getPixelsWide(), th = tex.getPixelsHigh();
    const uint8_t* texels = tex.premultiplied();
    int sx0 = std::max(0, (int)std::floor(src.origin.x)), sy0 = std::max(0, (int)std::floor(src.origin.y));
    int sx1 = std::min(tw, (int)std::ceil(src.getMaxX())) - 1, sy1 = std::min(th, (int)std::ceil(src.getMaxY())) - 1;
    if (sx1 < sx0 || sy1 < sy0) return;

    const float eps = 1e-4f;
    bool exact = std::fabs(std::fabs(T.a) - 1) < eps && std::fabs(std::fabs(T.d) - 1) < eps &&
                 std::fabs(T.b) < eps && std::fabs(T.c) < eps;
    // Per-channel factors: tint times opacity for colour, opacity for alpha (premultiplied).
    uint32_t kr = div255(tint.r * (uint32_t)opacity), kg = div255(tint.g * (uint32_t)opacity),
             kb = div255(tint.b * (uint32_t)opacity), ka = opacity;
    bool plain = kr == 255 && kg == 255 && kb == 255 && ka == 255;
    const uint8_t* mask = activeMask();
    uint32_t thresh = m_alphaThreshold >= 1 ? 256 : (uint32_t)std::max(0.f, m_alphaThreshold * 255);

    for (int row = yMin; row < yMax; ++row) {
        int x0, x1;
        if (!rowSpan(T, (float)src.origin.x, (float)src.origin.y, src.getMaxX(), src.getMaxY(), row, xMin, xMax, x0, x1))
            continue;
        uint8_t* dst = &m_pixels[((size_t)row * m_w + x0) * 4];
        const uint8_t* mrow = mask ? mask + (size_t)row * m_w : nullptr;
        uint8_t* srow = m_writingStencil ? &m_stencil[(size_t)row * m_w] : nullptr;
        double cx = x0 + 0.5, cy = row + 0.5;
        double tu = T.a * cx + T.c * cy + T.tx, tv = T.b * cx + T.d * cy + T.ty;
        if (m_writingStencil && thresh == 256) {
            std::memset(srow + x0, 1, x1 - x0);
            continue;
        }
        if (exact) {
            int ty = std::min(sy1, std::max(sy0, (int)std::floor(tv)));
            int ix = (int)std::floor(tu);
            int step = T.a > 0 ? 1 : -1;
            const uint8_t* trow = texels + (size_t)ty * tw * 4;
            for (int x = x0; x < x1; ++x, ix += step, dst += 4) {
                int cxi = std::min(sx1, std::max(sx0, ix));
                const uint8_t* s = trow + cxi * 4;
                if (srow) {
                    if (div255(s[3] * ka) > thresh) srow[x] = 1;
                    continue;
                }
                if (mrow && !mrow[x]) continue;
                if (plain)
                    blendPremul(dst, s[0], s[1], s[2], s[3]);
                else
                    blendPremul(dst, div255(s[0] * kr), div255(s[1] * kg), div255(s[2] * kb), div255(s[3] * ka));
            }
            continue;
        }
        // Bilinear: sample at texel centres, 16.16 fixed point along the row.
        int32_t fu = (int32_t)std::lround((tu - 0.5) * 65536.0), fv = (int32_t)std::lround((tv - 0.5) * 65536.0);
        int32_t du = (int32_t)std::lround(T.a * 65536.0), dv = (int32_t)std::lround(T.b * 65536.0);
        for (int x = x0; x < x1; ++x, fu += du, fv += dv, dst += 4) {
            if (mrow && !mrow[x] && !srow) continue;
            int ix = fu >> 16, iy = fv >> 16;
            uint32_t wx = (fu >> 8) & 255, wy = (fv >> 8) & 255;
            int ax = std::min(sx1, std::max(sx0, ix)), bx = std::min(sx1, std::max(sx0, ix + 1));
            int ay = std::min(sy1, std::max(sy0, iy)), by = std::min(sy1, std::max(sy0, iy + 1));
            const uint8_t* p00 = texels + ((size_t)ay * tw + ax) * 4;
            const uint8_t* p10 = texels + ((size_t)ay * tw + bx) * 4;
            const uint8_t* p01 = texels + ((size_t)by * tw + ax) * 4;
            const uint8_t* p11 = texels + ((size_t)by * tw + bx) * 4;
            uint32_t w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy), w01 = (256 - wx) * wy, w11 = wx * wy;
            uint32_t c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = (p00[k] * w00 + p10[k] * w10 + p01[k] * w01 + p11[k] * w11 + 32768) >> 16;
            if (srow) {
                if (div255(c[3] * ka) > thresh) srow[x] = 1;
                continue;
            }
            if (plain)
                blendPremul(dst, c[0], c[1], c[2], c[3]);
            else
                blendPremul(dst, div255(c[0] * kr), div255(c[1] * kg), div255(c[2] * kb), div255(c[3] * ka));
        }
    }
}

void Canvas::fillRect(const Affine& localToWorld, const Size& size, const Color4B& color) {
    if (size.width <= 0 || size.height <= 0) return;
    if (color.a == 0 && !m_writingStencil) return;
    float det = localToWorld.a * localToWorld.d - localToWorld.b * localToWorld.c;
    if (std::fabs(det) < 1e-9f) return;
    Affine P = pixelToLocal(localToWorld, m_h);
    int xMin, yMin, xMax, yMax;
    quadBounds(localToWorld, size.width, size.height, xMin, yMin, xMax, yMax);
    uint32_t a = color.a;
    uint32_t r = div255(color.r * a), g = div255(color.g * a), b = div255(color.b * a);
    const uint8_t* mask = activeMask();
    bool stencilHit = m_alphaThreshold >= 1 || a > (uint32_t)std::max(0.f, m_alphaThreshold * 255);
    for (int row = yMin; row < yMax; ++row) {
        int x0, x1;
        if (!rowSpan(P, 0, 0, size.width, size.height, row, xMin, xMax, x0, x1)) continue;
        if (m_writingStencil) {
            if (stencilHit) std::memset(&m_stencil[(size_t)row * m_w + x0], 1, x1 - x0);
            continue;
        }
        uint8_t* dst = &m_pixels[((size_t)row * m_w + x0) * 4];
        const uint8_t* mrow = mask ? mask + (size_t)row * m_w : nullptr;
        for (int x = x0; x < x1; ++x, dst += 4) {
            if (mrow && !mrow[x]) continue;
            blendPremul(dst, r, g, b, a);
        }
    }
}

void Canvas::fillCircle(const Affine& m, const Vec2& center, float radius, const Color4B& color) {
    if (radius <= 0) return;
    if (color.a == 0 && !m_writingStencil) return;
    float det = m.a * m.d - m.b * m.c;
    if (std::fabs(det) < 1e-9f) return;
    Affine P = pixelToLocal(m, m_h);
    Vec2 c = m.apply(center);
    float ex = radius * std::sqrt(m.a * m.a + m.c * m.c) + 1, ey = radius * std::sqrt(m.b * m.b + m.d * m.d) + 1;
    int xMin = std::max(0, (int)std::floor(c.x - ex)), xMax = std::min(m_w, (int)std::ceil(c.x + ex));
    int yMin = std::max(0, (int)std::floor(m_h - c.y - ey)), yMax = std::min(m_h, (int)std::ceil(m_h - c.y + ey));
    float pixelsPerUnit = std::sqrt(std::fabs(det));
    const uint8_t* mask = activeMask();
    uint32_t thresh = m_alphaThreshold >= 1 ? 0 : (uint32_t)std::max(0.f, m_alphaThreshold * 255);
    for (int row = yMin; row < yMax; ++row) {
        float cy = row + 0.5f;
        uint8_t* dst = &m_pixels[((size_t)row * m_w + xMin) * 4];
        const uint8_t* mrow = mask ? mask + (size_t)row * m_w : nullptr;
        for (int x = xMin; x < xMax; ++x, dst += 4) {
            float cx = x + 0.5f;
            float lx = P.a * cx + P.c * cy + P.tx - center.x, ly = P.b * cx + P.d * cy + P.ty - center.y;
            float dist = std::sqrt(lx * lx + ly * ly);
            float cover = (radius - dist) * pixelsPerUnit + 0.5f;
            if (cover <= 0) continue;
            uint32_t cov = cover >= 1 ? 255 : (uint32_t)(cover * 255);
            if (m_writingStencil) {
                if (cov >= 128 && div255(cov * color.a) >= thresh) m_stencil[(size_t)row * m_w + x] = 1;
                continue;
            }
            if (mrow && !mrow[x]) continue;
            uint32_t a = div255(cov * color.a);
            blendPremul(dst, div255(color.r * a), div255(color.g * a), div255(color.b * a), a);
        }
    }
}

void Canvas::beginStencil(float alphaThreshold) {
    // A clipping node inside a stencil is not supported: the inner stencil restarts the mask.
    m_writingStencil = true;
    m_alphaThreshold = alphaThreshold;
    m_stencil.assign((size_t)m_w * m_h, 0);
}

void Canvas::beginClippedContent(bool inverted) {
    if (!m_writingStencil) return;
    m_writingStencil = false;
    std::vector<uint8_t> mask;
    if (!m_spare.empty()) {
        mask.swap(m_spare.back());
        m_spare.pop_back();
    }
    mask.resize((size_t)m_w * m_h);
    const uint8_t* parent = activeMask();
    size_t n = mask.size();
    if (parent) {
        for (size_t i = 0; i < n; ++i) mask[i] = parent[i] & (inverted ? m_stencil[i] ^ 1 : m_stencil[i]);
    } else if (inverted) {
        for (size_t i = 0; i < n; ++i) mask[i] = m_stencil[i] ^ 1;
    } else {
        std::memcpy(mask.data(), m_stencil.data(), n);
    }
    m_masks.push_back(std::move(mask));
    m_inverted.push_back(inverted);
}

void Canvas::endClip() {
    if (m_writingStencil) {  // stencil never closed: drop it
        m_writingStencil = false;
        return;
    }
    if (m_masks.empty()) return;
    m_spare.push_back(std::move(m_masks.back()));
    m_masks.pop_back();
    m_inverted.pop_back();
}

bool Canvas::savePNG(const std::string& path) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(m_pixels.data()), m_w, m_h, 32,
                                                        m_w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        log("canvas: cannot wrap the frame for saving: %s", SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        log("canvas: cannot write PNG: %s", SDL_GetError());
        logText("canvas: failed path " + path);
        return false;
    }
    return true;
}

}  // namespace ze
