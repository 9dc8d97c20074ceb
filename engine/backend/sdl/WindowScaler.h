// Scales the design-sized RGBA frame into a window's 32-bit pixels (bilinear), whole or only the
// window pixels a damaged box of the frame reaches, so a present writes what changed and no more.
#pragma once
#include <cstdint>

namespace ze {

struct PixelBox;

struct WindowScaler {
    // Frame of fw x fh RGBA bytes shown in the window rectangle (lx, ly, lw, lh).
    int fw = 0, fh = 0;
    int lx = 0, ly = 0, lw = 0, lh = 0;
    // Bit positions of red, green and blue in a window pixel, and bits always set (opaque alpha).
    int rShift = 16, gShift = 8, bShift = 0;
    uint32_t alphaBits = 0;

    // The window pixels (x0, y0)-(x1, y1), half open, that sampling reads from the frame box;
    // false when the box reaches none.
    bool windowBoxOf(const PixelBox& frameBox, int& x0, int& y0, int& x1, int& y1) const;
    // Fills the window pixels (x0, y0)-(x1, y1) inside the frame rectangle from the frame;
    // `pitch` is the window's row length in pixels.
    void scale(const uint8_t* rgba, uint32_t* window, int pitch, int x0, int y0, int x1, int y1) const;
};

}  // namespace ze
