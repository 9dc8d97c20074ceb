// Row loops of the software renderer. Every SSE2 loop has a portable twin computing the same
// integer steps in the same order (vertical before horizontal mixing, division by 255 rounded the
// same way), so a frame is the same bit for bit whichever runs.
#include "render/PixelRows.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ze {
namespace rows {

namespace {

#if defined(__SSE2__)
// Every public row function that has an SSE2 twin reads this switch on each call, and useSimd sets
// it. It is a plain bool, so change it only while no other thread is drawing rows.
bool g_simd = true;
#else
bool g_simd = false;
#endif

// Divides by 255 to the nearest integer without a division, for x up to 255 * 255. For x = 12700
// (100 * 127): 12828 + 50 = 12878, and 12878 >> 8 = 50, where 12700 / 255 is 49.8. The largest
// intermediate value is 65153 + 254 = 65407, which is why div255x8 can take the same steps in
// 16-bit lanes.
inline uint32_t div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Premultiplied source (r, g, b scaled by a) over a straight-alpha destination pixel in bytes.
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
    // An opaque destination needs no division by the resulting alpha. No clamp is needed either as
    // long as the source is really premultiplied: r <= a and the scaled destination is at most 255
    // - a, so the sum stays within 255.
    if (d[3] == 255) {
        d[0] = (uint8_t)(r + div255(d[0] * inv));
        d[1] = (uint8_t)(g + div255(d[1] * inv));
        d[2] = (uint8_t)(b + div255(d[2] * inv));
        return;
    }
    // Translucent destination: work in premultiplied form and divide back.
    uint32_t da = div255(d[3] * inv);
    // da is what remains of the destination's alpha under the source, and oa is the combined
    // alpha. Half-covering red (r = 128, a = 128) over black with alpha 128 gives da = 64 and oa =
    // 192.
    uint32_t oa = a + da;
    if (oa == 0) return;
    // Both terms are colour times alpha on a 0..255 * 255 scale, so dividing by oa returns a
    // straight colour. In the example above rr = 128 * 255 = 32640, and 32640 / 192 = 170 is
    // stored with alpha 192. The oa / 2 added below rounds to nearest; the clamp only matters if a
    // source channel exceeds its alpha.
    uint32_t rr = r * 255 + d[0] * da, gg = g * 255 + d[1] * da, bb = b * 255 + d[2] * da;
    d[0] = (uint8_t)std::min<uint32_t>(255, (rr + oa / 2) / oa);
    d[1] = (uint8_t)std::min<uint32_t>(255, (gg + oa / 2) / oa);
    d[2] = (uint8_t)std::min<uint32_t>(255, (bb + oa / 2) / oa);
    d[3] = (uint8_t)oa;
}

// Blends one packed pixel: alpha in the top byte, red in the lowest. The source must be
// premultiplied. Alpha 0 leaves the destination alone whatever the colour bits hold, so callers
// may pass empty pixels.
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
        // Red and blue sit in separate 16-bit fields, and each product plus 128 is at most 255 *
        // 254 + 128 = 64898, so nothing carries into the neighbour. This and the next line are
        // div255 done on both fields at once.
        uint32_t rb = (d & 0x00FF00FF) * inv + 0x00800080;
        rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        uint32_t ga = ((d >> 8) & 0x00FF00FF) * inv + 0x00800080;
        ga = ((ga + ((ga >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        // The plain addition cannot carry between bytes because each source channel is at most a
        // and each scaled one at most 255 - a. Alpha works out as a + (255 - a) = 255, so the
        // pixel stays opaque.
        d = s + (rb | (ga << 8));
        return;
    }
    // The byte view must find red at the lowest address, which holds on a little-endian machine.
    blendPremul(reinterpret_cast<uint8_t*>(&d), s & 255, (s >> 8) & 255, (s >> 16) & 255, a);
}

// Multiplies all four channels, alpha included. The result stays premultiplied when no colour
// factor of the tint exceeds k.a, and the blends rely on that. With all factors at 128, a channel
// of 255 becomes 128.
__attribute__((always_inline)) inline uint32_t tintOf(uint32_t p, const Tint& k) {
    return div255((p & 255) * k.r) | div255(((p >> 8) & 255) * k.g) << 8 | div255(((p >> 16) & 255) * k.b) << 16 |
           div255((p >> 24) * k.a) << 24;
}

// (a * (256 - w) + b * w) >> 8 on each channel.
__attribute__((always_inline)) inline uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
    // The weights add up to 256, so a field reaches at most 255 * 256 = 65280 and two channels can
    // share one 32-bit word. The shift truncates: 100 and 200 at w = 64 give 32000 >> 8 = 125. w =
    // 0 returns a exactly and w = 256 returns b.
    uint32_t iw = 256 - w;
    uint32_t rb = ((a & 0x00FF00FF) * iw + (b & 0x00FF00FF) * w) >> 8;
    uint32_t ga = (((a >> 8) & 0x00FF00FF) * iw + ((b >> 8) & 0x00FF00FF) * w) >> 8;
    return (rb & 0x00FF00FF) | ((ga & 0x00FF00FF) << 8);
}

// Scales every channel by c / 256 (edge coverage).
__attribute__((always_inline)) inline uint32_t cover(uint32_t t, uint32_t c) {
    // Colour and alpha shrink by the same factor, so the pixel stays premultiplied. The result is
    // truncated: 255 at c = 128 becomes 127, while c = 256 changes nothing.
    uint32_t rb = (((t & 0x00FF00FF) * c) >> 8) & 0x00FF00FF;
    uint32_t ga = ((((t >> 8) & 0x00FF00FF) * c) >> 8) & 0x00FF00FF;
    return rb | (ga << 8);
}

// Edge coverage 0..256 of the pixel at (eu, ev); 256 inside.
__attribute__((always_inline)) inline uint32_t edgeCoverage(const Edge& e, float eu, float ev) {
    // The distance to the nearer border, measured in units of gu or gv, becomes a ramp from 0 at
    // half a unit outside to 1 at half a unit inside. A pixel exactly on one border and well
    // inside the other pair gets 0.5 * 256 = 128; one exactly on a corner gets 64.
    float cu = std::min(eu - e.u0, e.u1 - eu) / e.gu + 0.5f, cv = std::min(ev - e.v0, e.v1 - ev) / e.gv + 0.5f;
    if (cu >= 1 && cv >= 1) return 256;
    return (uint32_t)(std::max(0.f, std::min(1.f, cu)) * std::max(0.f, std::min(1.f, cv)) * 256);
}

// src is indexed by ix, not by x: ix belongs to s.x0 and moves by step for every pixel, masked
// ones included, so a step of -1 reads the texels backwards. The mask and dst are indexed by x
// itself.
void texelRowPortable(const Span& s, const uint32_t* src, int ix, int step, const Tint& k) {
    const bool plain = k.plain();
    for (int x = s.x0; x < s.x1; ++x, ix += step) {
        if (s.mask && !s.mask[x]) continue;
        uint32_t t = src[ix];
        if (t < 0x01000000u) continue;  // transparent texel
        if (!plain) t = tintOf(t, k);
        blend32(s.dst[x], t);
    }
}

void solidRowPortable(const Span& s, uint32_t c) {
    for (int x = s.x0; x < s.x1; ++x)
        if (!s.mask || s.mask[x]) blend32(s.dst[x], c);
}

void mixRowsPortable(uint32_t* out, const uint32_t* top, const uint32_t* bottom, int n, uint32_t wy) {
    for (int i = 0; i < n; ++i) out[i] = mix(top[i], bottom[i], wy);
}

// taps[0] belongs to s.x0 and the pointer advances for masked pixels too. Each tap reads columns a
// and a + 1 of v, so v must hold one entry beyond the largest a.
void tapRowPortable(const Span& s, const uint32_t* v, const Tap* taps, const Tint& k) {
    const bool plain = k.plain();
    for (int x = s.x0; x < s.x1; ++x, ++taps) {
        if (s.mask && !s.mask[x]) continue;
        uint32_t t = mix(v[taps->a], v[taps->a + 1], taps->w);
        if (!plain) t = tintOf(t, k);
        // Tested after tinting, since a faint texel can round down to alpha 0 once the tint is
        // applied.
        if (t < 0x01000000u) continue;
        blend32(s.dst[x], t);
    }
}

uint32_t bilinearPortable(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t wx, uint32_t wy,
                          const Tint& k) {
    // Each mix truncates, so mixing horizontally first could give a different last bit. The SIMD
    // versions keep this order for that reason.
    uint32_t t = mix(mix(p00, p01, wy), mix(p10, p11, wy), wx);
    return k.plain() ? t : tintOf(t, k);
}

#if defined(__SSE2__)
// div255 on eight unsigned 16-bit lanes. Lane values may go up to 65025, where the sum peaks at
// 65407 and still fits; the shifts must be logical ones because such values have the top bit set.
inline __m128i div255x8(__m128i v) {
    v = _mm_add_epi16(v, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
}

inline __m128i tintVector(const Tint& k) {
    // The arguments run from the highest lane down, so the lanes read r, g, b, a, r, g, b, a from
    // the bottom, the order of two pixels' bytes after unpacking.
    return _mm_set_epi16((short)k.a, (short)k.b, (short)k.g, (short)k.r, (short)k.a, (short)k.b, (short)k.g,
                         (short)k.r);
}

// True when all four pixels have exactly this alpha; the colour bits are masked off first.
inline bool allAlpha(__m128i v, int value) {
    const __m128i alphaMask = _mm_set1_epi32((int)0xFF000000);
    const __m128i want = _mm_set1_epi32((int)((uint32_t)value << 24));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, alphaMask), want)) == 0xFFFF;
}

// Four source pixels s (premultiplied, tinted) over dst[0..4): opaque or empty groups at once, an
// opaque destination with SIMD arithmetic, anything else pixel by pixel.
__attribute__((always_inline)) inline void blend4(uint32_t* dst, __m128i s) {
    if (allAlpha(s, 0)) return;
    if (allAlpha(s, 255)) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), s);
        return;
    }
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    // One destination pixel that is not opaque is enough to send the whole group through blend32,
    // because the arithmetic below has no division by a resulting alpha.
    if (!allAlpha(d, 255)) {
        alignas(16) uint32_t px[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(px), s);
        for (int i = 0; i < 4; ++i) blend32(dst[i], px[i]);
        return;
    }
    const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255);
    __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    // 0xFF copies lane 3 of each half, the alpha, over that pixel's four lanes. Empty and opaque
    // pixels may be mixed in the group: alpha 0 scales the destination by 255 / 255 and adds zero
    // colour, alpha 255 scales it to 0 and leaves the source.
    __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF);
    __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF);
    __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
    dlo = _mm_add_epi16(slo, div255x8(_mm_mullo_epi16(dlo, _mm_sub_epi16(c255, alo))));
    dhi = _mm_add_epi16(shi, div255x8(_mm_mullo_epi16(dhi, _mm_sub_epi16(c255, ahi))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(dlo, dhi));
}

// Mask bytes of four pixels: 0 none drawable, 1 all drawable, 2 some.
inline int maskGroup(const uint8_t* mask, int x) {
    // Mask bytes are expected to be 0 or 1. Another nonzero value still draws, but the group is
    // then reported as 2 and goes pixel by pixel. The memcpy reads four bytes at any alignment.
    if (!mask) return 1;
    uint32_t m4;
    std::memcpy(&m4, mask + x, 4);
    return m4 == 0 ? 0 : m4 == 0x01010101u ? 1 : 2;
}

// Only for texels read left to right one by one, since four neighbours are loaded at once. The
// loop header moves x and ix together, so each continue keeps them in step.
void texelRowSimd(const Span& s, const uint32_t* src, int ix, const Tint& k) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i kv = tintVector(k);
    const bool tinted = !k.plain();
    int x = s.x0;
    for (; x + 4 <= s.x1; x += 4, ix += 4) {
        int m = maskGroup(s.mask, x);
        if (m == 0) continue;
        if (m == 2) {
            for (int i = 0; i < 4; ++i) {
                if (!s.mask[x + i]) continue;
                uint32_t t = src[ix + i];
                // No test for an empty texel is needed here: tinting keeps alpha 0 at 0, and
                // blend32 then returns without writing.
                blend32(s.dst[x + i], tinted ? tintOf(t, k) : t);
            }
            continue;
        }
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + ix));
        if (allAlpha(v, 0)) continue;
        if (tinted) {
            __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), kv));
            __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), kv));
            v = _mm_packus_epi16(lo, hi);
        }
        blend4(s.dst + x, v);
    }
    // The last one to three pixels, which a four-pixel load or store would overrun.
    for (; x < s.x1; ++x, ++ix) {
        uint32_t t = src[ix];
        if (t < 0x01000000u || (s.mask && !s.mask[x])) continue;
        blend32(s.dst[x], tinted ? tintOf(t, k) : t);
    }
}

// A group takes one of four ways: skipped, stored outright when the colour is opaque, blended in
// lanes over an opaque destination, or handed to blend32 for a partial mask or a translucent
// destination.
void solidRowSimd(const Span& s, uint32_t c) {
    const __m128i v = _mm_set1_epi32((int)c);
    const bool opaque = (c >> 24) == 255;
    // The colour's lanes and 255 - alpha, worked out once for the row.
    const __m128i zero = _mm_setzero_si128();
    const __m128i c16 = _mm_unpacklo_epi8(v, zero);
    // Spreads the alpha over each pixel's lanes and subtracts it from 255. Both halves of a group
    // can use the same vector because all four source pixels are the same colour.
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflehi_epi16(_mm_shufflelo_epi16(c16, 0xFF), 0xFF));
    int x = s.x0;
    for (; x + 4 <= s.x1; x += 4) {
        int m = maskGroup(s.mask, x);
        if (m == 0) continue;
        if (m == 2) {
            for (int i = 0; i < 4; ++i)
                if (s.mask[x + i]) blend32(s.dst[x + i], c);
            continue;
        }
        __m128i* p = reinterpret_cast<__m128i*>(s.dst + x);
        if (opaque) {
            _mm_storeu_si128(p, v);
            continue;
        }
        __m128i d = _mm_loadu_si128(p);
        if (!allAlpha(d, 255)) {
            for (int i = 0; i < 4; ++i) blend32(s.dst[x + i], c);
            continue;
        }
        __m128i lo = _mm_add_epi16(c16, div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv)));
        __m128i hi = _mm_add_epi16(c16, div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv)));
        _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
    }
    for (; x < s.x1; ++x)
        if (!s.mask || s.mask[x]) blend32(s.dst[x], c);
}

void mixRowsSimd(uint32_t* out, const uint32_t* top, const uint32_t* bottom, int n, uint32_t wy) {
    const __m128i zero = _mm_setzero_si128();
    // wy runs from 0 to 256, both ends included. The low 16 bits of each product are the whole
    // product, as 255 * 256 = 65280, and the two weighted products together never exceed that
    // either.
    const __m128i w1 = _mm_set1_epi16((short)wy), w0 = _mm_set1_epi16((short)(256 - wy));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), w0),
                                                  _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w1)), 8);
        __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), w0),
                                                  _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), w1)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) out[i] = mix(top[i], bottom[i], wy);
}

// Two pixels' horizontal mixes in 16-bit lanes: taps t0 (low half) and t1 (high half), each
// reading its two neighbouring columns with one 8-byte load.
__attribute__((always_inline)) inline __m128i tapPair(const uint32_t* v, const Tap& t0, const Tap& t1) {
    const __m128i zero = _mm_setzero_si128();
    __m128i cols = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + t0.a)),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + t1.a)));
    // The two loads arrive as a0 b0 a1 b1. Reordering puts both left columns in the low half and
    // both right columns in the high half, so one unpack each separates them.
    cols = _mm_shuffle_epi32(cols, _MM_SHUFFLE(3, 1, 2, 0));  // a0 a1 b0 b1
    __m128i a = _mm_unpacklo_epi8(cols, zero), b = _mm_unpackhi_epi8(cols, zero);
    // A weight of up to 256 needs nine bits, so two fit in one 32-bit word. The two unpacks then
    // repeat t0.w over lanes 0-3 and t1.w over lanes 4-7, one pixel each.
    __m128i wb = _mm_cvtsi32_si128((int)(t0.w | t1.w << 16));
    wb = _mm_unpacklo_epi16(wb, wb);
    wb = _mm_unpacklo_epi32(wb, wb);
    __m128i wa = _mm_sub_epi16(_mm_set1_epi16(256), wb);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), 8);
}

void tapRowSimd(const Span& s, const uint32_t* v, const Tap* taps, const Tint& k) {
    const __m128i kv = tintVector(k);
    const bool tinted = !k.plain();
    int x = s.x0;
    for (; x + 4 <= s.x1; x += 4, taps += 4) {
        int m = maskGroup(s.mask, x);
        if (m == 0) continue;
        // All four taps are read even when the mask lets only some of them draw, so the entries of
        // masked pixels must also point at readable columns.
        __m128i lo = tapPair(v, taps[0], taps[1]), hi = tapPair(v, taps[2], taps[3]);
        if (tinted) {
            lo = div255x8(_mm_mullo_epi16(lo, kv));
            hi = div255x8(_mm_mullo_epi16(hi, kv));
        }
        __m128i px = _mm_packus_epi16(lo, hi);
        if (m == 2) {
            alignas(16) uint32_t p[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(p), px);
            for (int i = 0; i < 4; ++i)
                if (s.mask[x + i]) blend32(s.dst[x + i], p[i]);
            continue;
        }
        blend4(s.dst + x, px);
    }
    for (; x < s.x1; ++x, ++taps) {
        if (s.mask && !s.mask[x]) continue;
        uint32_t t = mix(v[taps->a], v[taps->a + 1], taps->w);
        if (tinted) t = tintOf(t, k);
        // No check for alpha 0 is needed before the call: blend32 ignores such a pixel.
        blend32(s.dst[x], t);
    }
}

// One bilinear sample: top and bottom texel pairs mixed vertically, then horizontally, in 16-bit
// lanes (weights 0..256 keep every product below 65536).
__attribute__((always_inline)) inline uint32_t bilinearSimd(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11,
                                                            uint32_t wx, uint32_t wy, bool tinted, __m128i k) {
    const __m128i zero = _mm_setzero_si128();
    // The left texel takes lanes 0-3 and the right one lanes 4-7, so a single multiply mixes both
    // columns vertically.
    __m128i top = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128((int)p00), _mm_cvtsi32_si128((int)p10)), zero);
    __m128i bot = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128((int)p01), _mm_cvtsi32_si128((int)p11)), zero);
    __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16((short)(256 - wy))),
                                             _mm_mullo_epi16(bot, _mm_set1_epi16((short)wy))), 8);
    __m128i w = _mm_set_epi16((short)wx, (short)wx, (short)wx, (short)wx, (short)(256 - wx), (short)(256 - wx),
                              (short)(256 - wx), (short)(256 - wx));
    __m128i h = _mm_mullo_epi16(v, w);
    // Shifting by 8 bytes brings the right column's weighted lanes down onto the left's, and the
    // low half of the sum is the mixed pixel. What is left in the upper half is dropped by the
    // final 32-bit extraction.
    h = _mm_srli_epi16(_mm_add_epi16(h, _mm_srli_si128(h, 8)), 8);
    if (tinted) h = div255x8(_mm_mullo_epi16(h, k));
    return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(h, zero));
}
#endif

// What one pixel of a rotated draw reads: its four texels, the weights and the edge coverage
// (256 inside, 0 for a masked pixel).
struct Taps {
    // sampleRowImpl fills one of these per pixel. The weights are 0..255 towards the second texel
    // of a pair: p10 and p11 lie to the right of p00 and p01, and p01 and p11 lie on the lower
    // row.
    uint32_t p00, p10, p01, p11, wx, wy, c;
};

#if defined(__SSE2__)
// Two pixels' samples in 16-bit lanes (pixel a low, b high): texel pairs mixed vertically, then
// horizontally, tinted and covered: the steps of bilinearSimd, two pixels per instruction.
__attribute__((always_inline)) inline __m128i samplePair(const Taps& a, const Taps& b, bool tinted, __m128i kv) {
    const __m128i zero = _mm_setzero_si128();
    auto pair = [&](uint32_t x, uint32_t y) __attribute__((always_inline)) {
        return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128((int)x), _mm_cvtsi32_si128((int)y)), zero);
    };
    auto lanes = [&](uint32_t x, uint32_t y) __attribute__((always_inline)) {  // x in lanes 0-3, y in 4-7
        __m128i v = _mm_cvtsi32_si128((int)(x | y << 16));
        v = _mm_unpacklo_epi16(v, v);
        return _mm_unpacklo_epi32(v, v);
    };
    const __m128i c256 = _mm_set1_epi16(256);
    __m128i wy = lanes(a.wy, b.wy), iwy = _mm_sub_epi16(c256, wy);
    __m128i v0 = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(pair(a.p00, b.p00), iwy), _mm_mullo_epi16(pair(a.p01, b.p01), wy)), 8);
    __m128i v1 = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(pair(a.p10, b.p10), iwy), _mm_mullo_epi16(pair(a.p11, b.p11), wy)), 8);
    __m128i wx = lanes(a.wx, b.wx);
    __m128i h = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v0, _mm_sub_epi16(c256, wx)), _mm_mullo_epi16(v1, wx)), 8);
    if (tinted) h = div255x8(_mm_mullo_epi16(h, kv));
    // Coverage comes after the tint, as in the single-pixel path, because both steps round.
    // Coverage 0 clears all lanes, and blend4 leaves the destination as it is under such a pixel.
    return _mm_srli_epi16(_mm_mullo_epi16(h, lanes(a.c, b.c)), 8);
}
#endif

// The three flags are compile-time constants, so an unmasked or hard-edged row carries no test for
// them in its loop. w and e are copies, which lets the walk advance without touching the caller's.
template <bool Simd, bool Masked, bool Soft>
void sampleRowImpl(const Span& s, const Texels& t, Walk w, Edge e, const Tint& k) {
    const bool tinted = !k.plain();
#if defined(__SSE2__)
    const __m128i kv = tintVector(k);
#endif
    // Pixels at least this far inside every border are fully covered: a distance d >= half * (1 +
    // 2^-20) divides to at least 0.5 however it rounds, so the coverage test can be skipped for them.
    const float inU = 0.5f * e.gu * (1 + 1.0f / (1 << 20)), inV = 0.5f * e.gv * (1 + 1.0f / (1 << 20));
    // Texel positions whose four taps need no clamping.
    const int tx0 = t.x0, ty0 = t.y0, tx1 = t.x1, ty1 = t.y1;
    // x1 and y1 are the last usable positions, not one past them. In unsigned arithmetic one
    // comparison checks both ends: with x0 = 0 and x1 = 63, ix = 62 passes and reads 62 and 63,
    // while 63 and -1 fail and are clamped to 63, 63 and 0, 0.
    const unsigned spanX = (unsigned)(tx1 - tx0), spanY = (unsigned)(ty1 - ty0);
    const uint32_t* px = t.px;
    const size_t stride = (size_t)t.stride;
    const uint8_t* mask = s.mask;
    uint32_t* dst = s.dst;
    float eu = e.eu, ev = e.ev;  // summed one step at a time, as the edge test has always seen them
    // The pixel's taps, then a step along the row.
    auto taps = [&](int x) __attribute__((always_inline)) -> Taps {
        Taps q;
        // The position is fixed point with 16 fraction bits, of which the upper eight become the
        // weight: 0x28000 is texel 2 with weight 128, halfway to texel 3.
        int ix = w.fu >> 16, iy = w.fv >> 16;
        q.wx = (w.fu >> 8) & 255;
        q.wy = (w.fv >> 8) & 255;
        int ax, bx, ay, by;
        if ((unsigned)(ix - tx0) < spanX && (unsigned)(iy - ty0) < spanY) {
            ax = ix;
            bx = ix + 1;
            ay = iy;
            by = iy + 1;
        } else {
            ax = std::min(tx1, std::max(tx0, ix));
            bx = std::min(tx1, std::max(tx0, ix + 1));
            ay = std::min(ty1, std::max(ty0, iy));
            by = std::min(ty1, std::max(ty0, iy + 1));
        }
        const uint32_t* r0 = px + (size_t)ay * stride;
        const uint32_t* r1 = px + (size_t)by * stride;
        q.p00 = r0[ax];
        q.p10 = r0[bx];
        q.p01 = r1[ax];
        q.p11 = r1[bx];
        q.c = 256;
        // The texels were already read by now, which is harmless for a masked pixel because its
        // positions are clamped like the others.
        if (Masked && !mask[x]) {
            q.c = 0;
        } else if (Soft) {
            float du0 = eu - e.u0, du1 = e.u1 - eu, dv0 = ev - e.v0, dv1 = e.v1 - ev;
            if (!(du0 >= inU && du1 >= inU && dv0 >= inV && dv1 >= inV)) q.c = edgeCoverage(e, eu, ev);
        }
        // Every pixel takes this step, masked or not; skipping it would shift the rest of the row
        // against its texels and its edges.
        w.fu += w.du;
        w.fv += w.dv;
        eu += e.su;
        ev += e.sv;
        return q;
    };
    int x = s.x0;
#if defined(__SSE2__)
    if (Simd) {
        for (; x + 4 <= s.x1; x += 4) {
            // The order matters, since each call advances the shared walk. Separate declarators
            // are evaluated left to right, which arguments of one function call would not
            // guarantee.
            Taps q0 = taps(x), q1 = taps(x + 1), q2 = taps(x + 2), q3 = taps(x + 3);
            // Zero coverage also comes from pixels outside a soft edge. Skipping is fine here
            // because the walk has already moved on by four.
            if ((q0.c | q1.c | q2.c | q3.c) == 0) continue;  // all masked
            blend4(dst + x, _mm_packus_epi16(samplePair(q0, q1, tinted, kv), samplePair(q2, q3, tinted, kv)));
        }
    }
#endif
    // Pixel by pixel: the same sums one at a time (0 where nothing is drawn: blending 0 leaves the
    // pixel as it is).
    for (; x < s.x1; ++x) {
        Taps q = taps(x);
        if (q.c == 0) continue;
        uint32_t p;
#if defined(__SSE2__)
        if (Simd) p = bilinearSimd(q.p00, q.p10, q.p01, q.p11, q.wx, q.wy, tinted, kv);
        else
#endif
            p = bilinearPortable(q.p00, q.p10, q.p01, q.p11, q.wx, q.wy, k);
        if (q.c < 256) p = cover(p, q.c);
        // Coverage can truncate a faint alpha to 0, so the test comes last.
        if (p >= 0x01000000u) blend32(dst[x], p);
    }
}

template <bool Simd>
void sampleRowPick(const Span& s, const Texels& t, Walk w, Edge e, const Tint& k) {
    // Settles the mask and soft-edge questions once per row and picks the matching instance of the
    // loop.
    if (s.mask) {
        if (e.on) sampleRowImpl<Simd, true, true>(s, t, w, e, k);
        else sampleRowImpl<Simd, true, false>(s, t, w, e, k);
    } else {
        if (e.on) sampleRowImpl<Simd, false, true>(s, t, w, e, k);
        else sampleRowImpl<Simd, false, false>(s, t, w, e, k);
    }
}

}  // namespace

uint32_t Tint::apply(uint32_t texel) const { return tintOf(texel, *this); }

void texelRow(const Span& s, const uint32_t* src, int ix, int step, const Tint& k) {
    if (s.x1 <= s.x0) return;
#if defined(__SSE2__)
    // The SSE2 loop loads consecutive texels, so mirrored or skipping rows (any step other than 1)
    // take the portable loop whatever the switch says.
    if (g_simd && step == 1) return texelRowSimd(s, src, ix, k);
#endif
    texelRowPortable(s, src, ix, step, k);
}

void solidRow(const Span& s, uint32_t premul) {
    // A colour with alpha 0 would change nothing. Below 0x01000000 means just that, as alpha is
    // the top byte.
    if (s.x1 <= s.x0 || premul < 0x01000000u) return;
#if defined(__SSE2__)
    if (g_simd) return solidRowSimd(s, premul);
#endif
    solidRowPortable(s, premul);
}

void mixRows(uint32_t* out, const uint32_t* top, const uint32_t* bottom, int n, uint32_t wy) {
#if defined(__SSE2__)
    if (g_simd) return mixRowsSimd(out, top, bottom, n, wy);
#endif
    mixRowsPortable(out, top, bottom, n, wy);
}

void tapRow(const Span& s, const uint32_t* v, const Tap* taps, const Tint& k) {
    if (s.x1 <= s.x0) return;
#if defined(__SSE2__)
    if (g_simd) return tapRowSimd(s, v, taps, k);
#endif
    tapRowPortable(s, v, taps, k);
}

// An empty span needs no check: both loops test x against s.x1 before reading anything.
void sampleRow(const Span& s, const Texels& t, Walk w, Edge e, const Tint& k) {
#if defined(__SSE2__)
    if (g_simd) return sampleRowPick<true>(s, t, w, e, k);
#endif
    sampleRowPick<false>(s, t, w, e, k);
}

uint32_t bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t wx, uint32_t wy, const Tint& k) {
#if defined(__SSE2__)
    if (g_simd) return bilinearSimd(p00, p10, p01, p11, wx, wy, !k.plain(), tintVector(k));
#endif
    return bilinearPortable(p00, p10, p01, p11, wx, wy, k);
}

void blendPixel(uint32_t& d, uint32_t s) { blend32(d, s); }

// Overwrites the pixels with v as it is, alpha included, without blending. The second loop writes
// the remainder after the groups of four, or everything when SIMD is off.
void fillPixels(uint32_t* dst, size_t n, uint32_t v) {
    size_t i = 0;
#if defined(__SSE2__)
    if (g_simd) {
        const __m128i q = _mm_set1_epi32((int)v);
        for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), q);
    }
#endif
    for (; i < n; ++i) dst[i] = v;
}

bool simdBuiltIn() {
#if defined(__SSE2__)
    return true;
#else
    return false;
#endif
}

// Asking for SIMD in a build without SSE2 leaves the portable loops in use. Turning it off makes
// the public functions run the portable twins, so the two can be compared on the same input.
void useSimd(bool on) { g_simd = on && simdBuiltIn(); }

}  // namespace rows
}  // namespace ze
