// The software renderer: affine-mapped textures, rectangles and circles blended into an RGBA frame,
// with nested clip masks built from stencil draws.
#include "render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Log.h"
#include "platform/Texture.h"
#include "render/CanvasRecorder.h"
#include "render/PngWriter.h"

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

// Packed forms on one 32-bit pixel (R in the low byte, A in the high byte on a little-endian
// machine, as the frame's bytes are R, G, B, A).
__attribute__((always_inline)) inline uint32_t lerp32(uint32_t a, uint32_t b, uint32_t w) {  // w in 0..255
    uint32_t iw = 256 - w;
    uint32_t rb = ((a & 0x00FF00FF) * iw + (b & 0x00FF00FF) * w) >> 8;
    uint32_t ga = (((a >> 8) & 0x00FF00FF) * iw + ((b >> 8) & 0x00FF00FF) * w) >> 8;
    return (rb & 0x00FF00FF) | ((ga & 0x00FF00FF) << 8);
}

// Premultiplied source over a straight-alpha destination pixel.
__attribute__((always_inline)) inline void blend32(uint32_t& d, uint32_t s) {
    uint32_t a = s >> 24;
    if (a == 0) return;
    if (a == 255) {
        d = s;
        return;
    }
    if ((d >> 24) == 255) {
        // Opaque destination: d * (255 - a) / 255 + s on two channels at a time; alpha stays 255.
        uint32_t inv = 255 - a;
        uint32_t rb = (d & 0x00FF00FF) * inv + 0x00800080;
        rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        uint32_t ga = ((d >> 8) & 0x00FF00FF) * inv + 0x00800080;
        ga = ((ga + ((ga >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        d = s + (rb | (ga << 8));
        return;
    }
    uint8_t* p = reinterpret_cast<uint8_t*>(&d);
    blendPremul(p, s & 255, (s >> 8) & 255, (s >> 16) & 255, a);
}

// Tint and opacity factors (0..255 per channel) applied to a premultiplied pixel.
struct TintTable {
    uint32_t kr = 255, kg = 255, kb = 255, ka = 255;
    void fill(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { kr = r; kg = g; kb = b; ka = a; }
    __attribute__((always_inline)) uint32_t apply(uint32_t p) const {
        return div255((p & 255) * kr) | div255(((p >> 8) & 255) * kg) << 8 | div255(((p >> 16) & 255) * kb) << 16 |
               div255((p >> 24) * ka) << 24;
    }
};

// One row of an unscaled copy: texels trow[ix], ix += step, onto dst[x0..x1).
template <bool Tinted, bool Masked>
void exactRow(uint32_t* dst, const uint32_t* trow, int ix, int step, int x0, int x1, const uint8_t* mrow,
              const TintTable& tint) {
    for (int x = x0; x < x1; ++x, ix += step) {
        if (Masked && !mrow[x]) continue;
        uint32_t t = trow[ix];
        if (t < 0x01000000u) continue;  // transparent texel
        if (Tinted) t = tint.apply(t);
        blend32(dst[x], t);
    }
}

#if defined(__SSE2__)
// Four pixels at a time for an unmasked, left-to-right copy: tint in 16-bit lanes, then the
// source-over blend onto opaque destination pixels (others go through the scalar path).
inline __m128i div255x8(__m128i v) {
    v = _mm_add_epi16(v, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
}

void exactRowSimd(uint32_t* dst, const uint32_t* trow, int ix, int x0, int x1, const uint8_t* mrow, bool tinted,
                  uint32_t kr, uint32_t kg, uint32_t kb, uint32_t ka, const TintTable& tint) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_set_epi16((short)ka, (short)kb, (short)kg, (short)kr, (short)ka, (short)kb, (short)kg,
                                    (short)kr);
    const __m128i alphaMask = _mm_set1_epi32((int)0xFF000000);
    const __m128i c255 = _mm_set1_epi16(255);
    int x = x0;
    for (; x + 4 <= x1; x += 4, ix += 4) {
        if (mrow) {
            uint32_t m4;
            std::memcpy(&m4, mrow + x, 4);
            if (m4 == 0) continue;
            if (m4 != 0x01010101u) {  // partly masked: pixel by pixel
                for (int i = 0; i < 4; ++i) {
                    if (!mrow[x + i]) continue;
                    uint32_t t = trow[ix + i];
                    if (tinted) t = tint.apply(t);
                    blend32(dst[x + i], t);
                }
                continue;
            }
        }
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(trow + ix));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), zero)) == 0xFFFF) continue;
        __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
        if (tinted) {
            slo = div255x8(_mm_mullo_epi16(slo, k));
            shi = div255x8(_mm_mullo_epi16(shi, k));
            s = _mm_packus_epi16(slo, shi);
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), s);  // four opaque pixels
            continue;
        }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alphaMask), alphaMask)) != 0xFFFF) {
            for (int i = 0; i < 4; ++i) {
                uint32_t t = trow[ix + i];
                if (tinted) t = tint.apply(t);
                blend32(dst[x + i], t);
            }
            continue;
        }
        __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF);
        __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF);
        __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
        dlo = _mm_add_epi16(slo, div255x8(_mm_mullo_epi16(dlo, _mm_sub_epi16(c255, alo))));
        dhi = _mm_add_epi16(shi, div255x8(_mm_mullo_epi16(dhi, _mm_sub_epi16(c255, ahi))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(dlo, dhi));
    }
    for (; x < x1; ++x, ++ix) {
        uint32_t t = trow[ix];
        if (t < 0x01000000u || (mrow && !mrow[x])) continue;
        if (tinted) t = tint.apply(t);
        blend32(dst[x], t);
    }
}

// One bilinear sample: top and bottom texel pairs blended vertically, then horizontally, in
// 16-bit lanes (weights 0..256 keep every product below 65536).
__attribute__((always_inline)) inline uint32_t bilinearSimd(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11,
                                                            uint32_t wx, uint32_t wy, bool tinted, __m128i k) {
    const __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128((int)p00), _mm_cvtsi32_si128((int)p10)), zero);
    __m128i bot = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128((int)p01), _mm_cvtsi32_si128((int)p11)), zero);
    __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16((short)(256 - wy))),
                                             _mm_mullo_epi16(bot, _mm_set1_epi16((short)wy))), 8);
    __m128i w = _mm_set_epi16((short)wx, (short)wx, (short)wx, (short)wx, (short)(256 - wx), (short)(256 - wx),
                              (short)(256 - wx), (short)(256 - wx));
    __m128i h = _mm_mullo_epi16(v, w);
    h = _mm_srli_epi16(_mm_add_epi16(h, _mm_srli_si128(h, 8)), 8);
    if (tinted) h = div255x8(_mm_mullo_epi16(h, k));
    return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(h, zero));
}
#endif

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
    m_clip = PixelBox{0, 0, width, height};
    clear(Color4B(0, 0, 0, 255));
}

PixelBox Canvas::boxOf(const Rect& r) const {
    PixelBox b;
    if (r.size.width <= 0 || r.size.height <= 0) return b;
    // Outward to whole pixels, world y (up) to rows (top first); clamped before the int conversion.
    auto clampF = [](double v, int hi) { return std::min<double>(hi, std::max<double>(0, v)); };
    b.x0 = (int)clampF(std::floor(r.origin.x), m_w);
    b.x1 = (int)clampF(std::ceil((double)r.origin.x + r.size.width), m_w);
    b.y0 = (int)clampF(std::floor((double)m_h - r.origin.y - r.size.height), m_h);
    b.y1 = (int)clampF(std::ceil((double)m_h - r.origin.y), m_h);
    if (b.empty()) b = PixelBox();
    return b;
}

void Canvas::setClipRect(const Rect& world) { m_clip = boxOf(world); }

void Canvas::setClipBox(const PixelBox& box) {
    m_clip.x0 = std::max(0, std::min(m_w, box.x0));
    m_clip.x1 = std::max(0, std::min(m_w, box.x1));
    m_clip.y0 = std::max(0, std::min(m_h, box.y0));
    m_clip.y1 = std::max(0, std::min(m_h, box.y1));
    if (m_clip.empty()) m_clip = PixelBox();
}

void Canvas::resetClipRect() { m_clip = PixelBox{0, 0, m_w, m_h}; }

Color4B Canvas::pixelAt(int x, int yFromBottom) const {
    if (x < 0 || x >= m_w || yFromBottom < 0 || yFromBottom >= m_h) return Color4B(0, 0, 0, 0);
    const uint8_t* p = &m_pixels[((size_t)(m_h - 1 - yFromBottom) * m_w + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

void Canvas::clear(const Color4B& c) {
    if (m_recorder) return m_recorder->clear(c);
    uint32_t v;
    uint8_t px[4] = {c.r, c.g, c.b, c.a};
    std::memcpy(&v, px, 4);
    uint32_t* p = reinterpret_cast<uint32_t*>(m_pixels.data());
    if (m_clip.x0 == 0 && m_clip.x1 == m_w) {
        std::fill(p + (size_t)m_clip.y0 * m_w, p + (size_t)m_clip.y1 * m_w, v);
        return;
    }
    for (int row = m_clip.y0; row < m_clip.y1; ++row)
        std::fill(p + (size_t)row * m_w + m_clip.x0, p + (size_t)row * m_w + m_clip.x1, v);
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
    if (m_recorder) return m_recorder->drawTexture(tex, src, localToWorld, localSize, tint, opacity);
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

    const bool opaqueTex = tex.isOpaque();
    TintTable table;
    table.fill(kr, kg, kb, ka);
#if defined(__SSE2__)
    const __m128i kvec = _mm_set_epi16((short)ka, (short)kb, (short)kg, (short)kr, (short)ka, (short)kb, (short)kg,
                                       (short)kr);
#endif
    const uint32_t* tex32 = reinterpret_cast<const uint32_t*>(texels);
    uint32_t* frame32 = reinterpret_cast<uint32_t*>(m_pixels.data());
    // Rotated or skewed pictures get soft edges: the quad grows by half a pixel and pixels near its
    // border are covered in proportion to their distance from it.
    const bool smooth = !exact && !m_writingStencil && (std::fabs(T.b) > eps || std::fabs(T.c) > eps);
    const float u0 = src.origin.x, v0 = src.origin.y, u1 = src.getMaxX(), v1 = src.getMaxY();
    const float gu = std::sqrt(T.a * T.a + T.c * T.c), gv = std::sqrt(T.b * T.b + T.d * T.d);
    float eu0 = u0, ev0 = v0, eu1 = u1, ev1 = v1;
    if (smooth) {
        eu0 -= 0.5f * gu;
        eu1 += 0.5f * gu;
        ev0 -= 0.5f * gv;
        ev1 += 0.5f * gv;
        xMin = std::max(0, xMin - 1);
        yMin = std::max(0, yMin - 1);
        xMax = std::min(m_w, xMax + 1);
        yMax = std::min(m_h, yMax + 1);
    }
    // Spans and sample positions are worked out on the whole frame and only then cut to the clip
    // rectangle, so a clipped redraw gives exactly the pixels of a full one.
    const int cx0 = m_clip.x0, cx1 = m_clip.x1;
    yMin = std::max(yMin, m_clip.y0);
    yMax = std::min(yMax, m_clip.y1);
    for (int row = yMin; row < yMax; ++row) {
        int x0, x1;
        if (!rowSpan(T, eu0, ev0, eu1, ev1, row, xMin, xMax, x0, x1)) continue;
        const uint8_t* mrow = mask ? mask + (size_t)row * m_w : nullptr;
        uint8_t* srow = m_writingStencil ? &m_stencil[(size_t)row * m_w] : nullptr;
        double cx = x0 + 0.5, cy = row + 0.5;
        double tu = T.a * cx + T.c * cy + T.tx, tv = T.b * cx + T.d * cy + T.ty;
        if (m_writingStencil && thresh == 256) {
            int a = std::max(x0, cx0), b = std::min(x1, cx1);
            if (b > a) std::memset(srow + a, 1, b - a);
            continue;
        }
        uint32_t* dst = frame32 + (size_t)row * m_w;
        if (exact) {
            int ty = std::min(sy1, std::max(sy0, (int)std::floor(tv)));
            int ix = (int)std::floor(tu);
            int step = T.a > 0 ? 1 : -1;
            // Keep the texel index inside the source columns without a test per pixel.
            if (step > 0) {
                if (ix < sx0) { x0 += sx0 - ix; ix = sx0; }
                x1 = std::min(x1, x0 + (sx1 - ix + 1));
            } else {
                if (ix > sx1) { x0 += ix - sx1; ix = sx1; }
                x1 = std::min(x1, x0 + (ix - sx0 + 1));
            }
            if (x0 < cx0) {
                ix += (cx0 - x0) * step;
                x0 = cx0;
            }
            x1 = std::min(x1, cx1);
            if (x1 <= x0) continue;
            const uint32_t* trow = tex32 + (size_t)ty * tw;
            if (srow) {
                for (int x = x0; x < x1; ++x, ix += step)
                    if (div255((trow[ix] >> 24) * ka) > thresh) srow[x] = 1;
                continue;
            }
            if (plain && !mrow && step > 0 && opaqueTex) {
                std::memcpy(dst + x0, trow + ix, (size_t)(x1 - x0) * 4);
                continue;
            }
#if defined(__SSE2__)
            if (step > 0) {
                exactRowSimd(dst, trow, ix, x0, x1, mrow, !plain, kr, kg, kb, ka, table);
                continue;
            }
#endif
            if (plain) {
                if (mrow) exactRow<false, true>(dst, trow, ix, step, x0, x1, mrow, table);
                else exactRow<false, false>(dst, trow, ix, step, x0, x1, mrow, table);
            } else {
                if (mrow) exactRow<true, true>(dst, trow, ix, step, x0, x1, mrow, table);
                else exactRow<true, false>(dst, trow, ix, step, x0, x1, mrow, table);
            }
            continue;
        }
        // Bilinear: sample at texel centres, 16.16 fixed point along the row.
        int32_t fu = (int32_t)std::lround((tu - 0.5) * 65536.0), fv = (int32_t)std::lround((tv - 0.5) * 65536.0);
        int32_t du = (int32_t)std::lround(T.a * 65536.0), dv = (int32_t)std::lround(T.b * 65536.0);
        float eu = (float)tu, ev = (float)tv;  // for the edge coverage
        if (x0 < cx0) {
            // Step to the clip edge as the loop would (the float sums one add at a time).
            int skip = cx0 - x0;
            fu += skip * du;
            fv += skip * dv;
            for (int i = 0; i < skip; ++i) {
                eu += T.a;
                ev += T.b;
            }
            x0 = cx0;
        }
        x1 = std::min(x1, cx1);
        for (int x = x0; x < x1; ++x, fu += du, fv += dv, eu += T.a, ev += T.b) {
            if (mrow && !mrow[x] && !srow) continue;
            int ix = fu >> 16, iy = fv >> 16;
            uint32_t wx = (fu >> 8) & 255, wy = (fv >> 8) & 255;
            int ax = std::min(sx1, std::max(sx0, ix)), bx = std::min(sx1, std::max(sx0, ix + 1));
            int ay = std::min(sy1, std::max(sy0, iy)), by = std::min(sy1, std::max(sy0, iy + 1));
            const uint32_t* r0 = tex32 + (size_t)ay * tw;
            const uint32_t* r1 = tex32 + (size_t)by * tw;
#if defined(__SSE2__)
            uint32_t t = bilinearSimd(r0[ax], r0[bx], r1[ax], r1[bx], wx, wy, !plain && !srow, kvec);
#else
            uint32_t t = lerp32(lerp32(r0[ax], r0[bx], wx), lerp32(r1[ax], r1[bx], wx), wy);
            if (!plain && !srow) t = table.apply(t);
#endif
            if (t < 0x01000000u) continue;
            if (srow) {
                if (div255((t >> 24) * ka) > thresh) srow[x] = 1;
                continue;
            }
            if (smooth) {
                float cu = std::min(eu - u0, u1 - eu) / gu + 0.5f, cv = std::min(ev - v0, v1 - ev) / gv + 0.5f;
                if (cu < 1 || cv < 1) {
                    uint32_t c = (uint32_t)(std::max(0.f, std::min(1.f, cu)) * std::max(0.f, std::min(1.f, cv)) * 256);
                    uint32_t rb = (((t & 0x00FF00FF) * c) >> 8) & 0x00FF00FF;
                    uint32_t ga = ((((t >> 8) & 0x00FF00FF) * c) >> 8) & 0x00FF00FF;
                    t = rb | (ga << 8);
                    if (t < 0x01000000u) continue;
                }
            }
            blend32(dst[x], t);
        }
    }
}

void Canvas::fillRect(const Affine& localToWorld, const Size& size, const Color4B& color) {
    if (m_recorder) return m_recorder->fillRect(localToWorld, size, color);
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
    yMin = std::max(yMin, m_clip.y0);
    yMax = std::min(yMax, m_clip.y1);
    for (int row = yMin; row < yMax; ++row) {
        int x0, x1;
        if (!rowSpan(P, 0, 0, size.width, size.height, row, xMin, xMax, x0, x1)) continue;
        x0 = std::max(x0, m_clip.x0);
        x1 = std::min(x1, m_clip.x1);
        if (x1 <= x0) continue;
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
    if (m_recorder) return m_recorder->fillCircle(m, center, radius, color);
    if (radius <= 0) return;
    if (color.a == 0 && !m_writingStencil) return;
    float det = m.a * m.d - m.b * m.c;
    if (std::fabs(det) < 1e-9f) return;
    Affine P = pixelToLocal(m, m_h);
    Vec2 c = m.apply(center);
    float ex = radius * std::sqrt(m.a * m.a + m.c * m.c) + 1, ey = radius * std::sqrt(m.b * m.b + m.d * m.d) + 1;
    int xMin = std::max(0, (int)std::floor(c.x - ex)), xMax = std::min(m_w, (int)std::ceil(c.x + ex));
    int yMin = std::max(0, (int)std::floor(m_h - c.y - ey)), yMax = std::min(m_h, (int)std::ceil(m_h - c.y + ey));
    xMin = std::max(xMin, m_clip.x0);
    xMax = std::min(xMax, m_clip.x1);
    yMin = std::max(yMin, m_clip.y0);
    yMax = std::min(yMax, m_clip.y1);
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
    if (m_recorder) return m_recorder->beginStencil(alphaThreshold);
    if (m_writingStencil) {
        // A clipping node inside a stencil: its parts simply add to the enclosing stencil.
        m_nestedInStencil.push_back(true);
        return;
    }
    m_nestedInStencil.push_back(false);
    m_writingStencil = true;
    m_alphaThreshold = alphaThreshold;
    // Only the clip rectangle is ever read or drawn, so only it is cleared.
    m_stencil.resize((size_t)m_w * m_h);
    for (int row = m_clip.y0; row < m_clip.y1; ++row)
        std::memset(&m_stencil[(size_t)row * m_w + m_clip.x0], 0, m_clip.x1 - m_clip.x0);
}

void Canvas::beginClippedContent(bool inverted) {
    if (m_recorder) return m_recorder->beginClippedContent(inverted);
    if (m_nestedInStencil.empty() || m_nestedInStencil.back() || !m_writingStencil) return;
    m_writingStencil = false;
    std::vector<uint8_t> mask;
    if (!m_spare.empty()) {
        mask.swap(m_spare.back());
        m_spare.pop_back();
    }
    mask.resize((size_t)m_w * m_h);
    const uint8_t* parent = activeMask();
    // Inside the clip rectangle only: pixels outside it are neither drawn nor read.
    const size_t n = (size_t)(m_clip.x1 - m_clip.x0);
    for (int row = m_clip.y0; row < m_clip.y1; ++row) {
        size_t off = (size_t)row * m_w + m_clip.x0;
        uint8_t* m = mask.data() + off;
        const uint8_t* st = m_stencil.data() + off;
        if (parent) {
            const uint8_t* pa = parent + off;
            for (size_t i = 0; i < n; ++i) m[i] = pa[i] & (inverted ? st[i] ^ 1 : st[i]);
        } else if (inverted) {
            for (size_t i = 0; i < n; ++i) m[i] = st[i] ^ 1;
        } else {
            std::memcpy(m, st, n);
        }
    }
    m_masks.push_back(std::move(mask));
    m_inverted.push_back(inverted);
}

void Canvas::endClip() {
    if (m_recorder) return m_recorder->endClip();
    if (m_nestedInStencil.empty()) return;
    bool nested = m_nestedInStencil.back();
    m_nestedInStencil.pop_back();
    if (nested) return;
    if (m_writingStencil) {  // the stencil was never closed: drop it
        m_writingStencil = false;
        return;
    }
    if (m_masks.empty()) return;
    m_spare.push_back(std::move(m_masks.back()));
    m_masks.pop_back();
    m_inverted.pop_back();
}

bool Canvas::savePNG(const std::string& path) const { return writePNG(m_pixels.data(), m_w, m_h, path); }

}  // namespace ze
