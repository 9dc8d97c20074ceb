// Bilinear scaling of the frame into window pixels, per box.
#include "backend/sdl/WindowScaler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/Canvas.h"

namespace ze {

namespace {
// The frame pixel at or before coordinate c (of n) and the weight, 0..256, of the one after it;
// at the edges the last pixel is used alone.
inline void tap(double c, int n, int& i, uint32_t& w) {
    i = (int)std::floor(c);
    w = (uint32_t)std::lround((c - i) * 256);
    if (i < 0) {
        i = 0;
        w = 0;
    }
    if (i >= n - 1) {
        i = n - 1;
        w = 0;
    }
}
}  // namespace

// A window pixel's centre (wx + 0.5) maps to frame coordinate (wx + 0.5 - l) * f / l - 0.5; the
// sample reads the two frame pixels around it.
bool WindowScaler::windowBoxOf(const PixelBox& b, int& x0, int& y0, int& x1, int& y1) const {
    if (b.empty() || lw <= 0 || lh <= 0 || fw <= 0 || fh <= 0) return false;
    double sx = (double)lw / fw, sy = (double)lh / fh;
    x0 = lx + std::max(0, (int)std::floor((b.x0 - 1) * sx) - 1);
    x1 = lx + std::min(lw, (int)std::ceil((b.x1 + 1) * sx) + 1);
    y0 = ly + std::max(0, (int)std::floor((b.y0 - 1) * sy) - 1);
    y1 = ly + std::min(lh, (int)std::ceil((b.y1 + 1) * sy) + 1);
    return x1 > x0 && y1 > y0;
}

void WindowScaler::scale(const uint8_t* rgba, uint32_t* window, int pitch, int x0, int y0, int x1, int y1) const {
    x0 = std::max(x0, lx);
    y0 = std::max(y0, ly);
    x1 = std::min(x1, lx + lw);
    y1 = std::min(y1, ly + lh);
    if (x1 <= x0 || y1 <= y0) return;
    const double kx = (double)fw / lw, ky = (double)fh / lh;
    // Columns: the left frame pixel and the weight (0..256) of the right one.
    std::vector<int> cx((size_t)(x1 - x0));
    std::vector<uint32_t> cw((size_t)(x1 - x0));
    for (int x = x0; x < x1; ++x) tap((x - lx + 0.5) * kx - 0.5, fw, cx[(size_t)(x - x0)], cw[(size_t)(x - x0)]);
    const uint32_t* px = reinterpret_cast<const uint32_t*>(rgba);
    for (int y = y0; y < y1; ++y) {
        int j;
        uint32_t wy;
        tap((y - ly + 0.5) * ky - 0.5, fh, j, wy);
        const uint32_t* r0 = px + (size_t)j * fw;
        const uint32_t* r1 = j + 1 < fh ? r0 + fw : r0;
        uint32_t* out = window + (size_t)y * pitch;
        for (int x = x0; x < x1; ++x) {
            size_t k = (size_t)(x - x0);
            int i = cx[k];
            uint32_t wx = cw[k];
            int i1 = i + 1 < fw ? i + 1 : i;
            // Two channels at a time (R and B, then G), in the frame's byte order R, G, B, A.
            auto lerp = [](uint32_t a, uint32_t b, uint32_t w) {
                uint32_t rb = (((a & 0x00FF00FF) * (256 - w) + (b & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
                uint32_t g = (((a & 0x0000FF00) * (256 - w) + (b & 0x0000FF00) * w) >> 8) & 0x0000FF00;
                return rb | g;
            };
            uint32_t top = lerp(r0[i], r0[i1], wx), bottom = lerp(r1[i], r1[i1], wx);
            uint32_t v = lerp(top, bottom, wy);
            uint32_t r = v & 255, g = (v >> 8) & 255, b = (v >> 16) & 255;
            out[x] = r << rShift | g << gShift | b << bShift | alphaBits;
        }
    }
}

}  // namespace ze
