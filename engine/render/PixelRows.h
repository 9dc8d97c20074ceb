// The canvas's row loops: texels tinted and blended onto a span of frame pixels, and the two passes
// of separable bilinear sampling. SSE2 where the build has it, with a portable version that gives
// the same pixels bit for bit (tests run both).
#pragma once
#include <cstddef>
#include <cstdint>

namespace ze {
namespace rows {

// One draw's colour factors, 0..255 each: tint times opacity for the colour channels, opacity for
// alpha. They multiply premultiplied texels.
struct Tint {
    uint32_t r = 255, g = 255, b = 255, a = 255;
    bool plain() const { return (r & g & b & a) == 255; }
    uint32_t apply(uint32_t texel) const;
};

// The pixels of one frame row that a draw covers, x0 <= x < x1, with the clip mask's row (null when
// no mask is open; 0 = not drawable). Pixels are packed R, G, B, A bytes (R in the low byte).
struct Span {
    uint32_t* dst;
    const uint8_t* mask;
    int x0, x1;
};

// A pixel's horizontal bilinear taps: columns a and a + 1, with the weight 0..255 of the second (0
// where the sample is clamped to one column: the mix is then column a exactly).
struct Tap {
    int32_t a;
    uint32_t w;
};

// Texels src[ix], src[ix + step], ... for the pixels of the span: tinted, then blended over the frame.
void texelRow(const Span& s, const uint32_t* src, int ix, int step, const Tint& k);
// One premultiplied colour blended over the pixels of the span.
void solidRow(const Span& s, uint32_t premul);
// Vertical bilinear pass over n texels: (top * (256 - wy) + bottom * wy) >> 8 per channel.
void mixRows(uint32_t* out, const uint32_t* top, const uint32_t* bottom, int n, uint32_t wy);
// Horizontal pass for the span: pixel x mixes v[t.a] and v[t.a + 1] with t = taps[x - s.x0] as
// (v[a] * (256 - w) + v[a + 1] * w) >> 8 per channel, then tinted and blended. v has an entry past
// the last column a tap names.
void tapRow(const Span& s, const uint32_t* v, const Tap* taps, const Tint& k);
// One bilinear sample from the four texels, as the two passes give it, tinted.
uint32_t bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t wx, uint32_t wy, const Tint& k);
// A premultiplied source pixel over a straight-alpha frame pixel.
void blendPixel(uint32_t& d, uint32_t s);
// Fills n pixels with one value.
void fillPixels(uint32_t* dst, size_t n, uint32_t v);

// The texels a bilinear sample reads: premultiplied, `stride` per row; samples are clamped to the
// source rectangle's texels x0..x1, y0..y1 (inclusive).
struct Texels {
    const uint32_t* px;
    int stride;
    int x0, y0, x1, y1;
};
// Where the span's first pixel centre falls in the texture, in 16.16 fixed point less half a texel,
// and the step per pixel.
struct Walk {
    int32_t fu, fv, du, dv;
};
// The soft border of a rotated quad: the first pixel centre in texel units (eu, ev) with its float
// step per pixel (su, sv), the source rectangle u0..u1 x v0..v1 and the texel lengths of a pixel
// (gu, gv). Pixels within half a pixel of the border are covered in proportion.
struct Edge {
    bool on = false;
    float eu = 0, ev = 0, su = 0, sv = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0, gu = 1, gv = 1;
};
// Bilinear samples along a walk for the pixels of the span, tinted, edge-covered and blended.
void sampleRow(const Span& s, const Texels& t, Walk w, Edge e, const Tint& k);

// The SSE2 loops are used when built in and switched on (the default); off, the portable ones run.
bool simdBuiltIn();
void useSimd(bool on);

}  // namespace rows
}  // namespace ze
