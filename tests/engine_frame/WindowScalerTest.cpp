// The window's copy of the frame: scaling only the window pixels a damaged box reaches leaves the
// window as scaling the whole new frame would, at any window size and letterbox.
#include <gtest/gtest.h>

#include <vector>

#include "backend/sdl/WindowScaler.h"
#include "render/Canvas.h"

using namespace ze;

namespace {

// Checks partial scaling by building the same window picture in two ways. A generated frame is
// scaled whole, one box of it is changed, and only the window area reported for that box is scaled
// again over the old picture. The result must equal a full scaling of the changed frame in every
// window pixel. This runs for each pairing of window size and box.
std::vector<uint8_t> pattern(int w, int h, int seed) {
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[((size_t)y * w + x) * 4];
            p[0] = (uint8_t)(x * 7 + seed);
            p[1] = (uint8_t)(y * 3 + seed * 5);
            p[2] = (uint8_t)((x ^ y) + seed);
            p[3] = 255;
        }
    return px;
}

TEST(WindowScaler, DamagedBoxesGiveTheWholeScaleOfTheNewFrame) {
    const int fw = 72, fh = 128;
    struct Window {
        int w, h;
    } windows[] = {{45, 80}, {72, 128}, {100, 90}, {144, 300}};
    // Single pixels at two opposite corners, an inner box, and a full row and column one pixel
    // thick, where rounding at the edges matters most.
    const PixelBox boxes[] = {{0, 0, 1, 1}, {71, 127, 72, 128}, {10, 20, 30, 25}, {0, 60, 72, 61}, {35, 0, 36, 128}};
    for (const Window& win : windows) {
        WindowScaler sc;
        sc.fw = fw;
        sc.fh = fh;
        // Letterboxed at 9:16 as the backend does it.
        if ((long)win.w * fh > (long)win.h * fw) {
            sc.lh = win.h;
            sc.lw = win.h * fw / fh;
        } else {
            sc.lw = win.w;
            sc.lh = win.w * fh / fw;
        }
        sc.lx = (win.w - sc.lw) / 2;
        sc.ly = (win.h - sc.lh) / 2;
        for (const PixelBox& box : boxes) {
            std::vector<uint8_t> before = pattern(fw, fh, 1), after = before;
            // Seeds 1 and 90 shift red and blue by 89 and green by 189 modulo 256, so every pixel
            // inside the box really changes.
            std::vector<uint8_t> changed = pattern(fw, fh, 90);
            for (int y = box.y0; y < box.y1; ++y)
                for (int x = box.x0; x < box.x1; ++x)
                    for (int k = 0; k < 4; ++k)
                        after[((size_t)y * fw + x) * 4 + k] = changed[((size_t)y * fw + x) * 4 + k];
            std::vector<uint32_t> kept((size_t)win.w * win.h, 0), whole((size_t)win.w * win.h, 0);
            sc.scale(before.data(), kept.data(), win.w, 0, 0, win.w, win.h);
            sc.scale(after.data(), whole.data(), win.w, 0, 0, win.w, win.h);
            int x0, y0, x1, y1;
            ASSERT_TRUE(sc.windowBoxOf(box, x0, y0, x1, y1));
            sc.scale(after.data(), kept.data(), win.w, x0, y0, x1, y1);
            size_t diff = 0;
            for (size_t i = 0; i < kept.size(); ++i) diff += kept[i] != whole[i];
            EXPECT_EQ(diff, 0u) << win.w << "x" << win.h << " box " << box.x0 << "," << box.y0;
        }
    }
}

}  // namespace
