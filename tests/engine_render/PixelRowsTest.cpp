// The SSE2 row loops and their portable twins give the same frame bit for bit: a table of draws
// (plain, mirrored, scaled, rotated, tinted, faded, clipped by masks, over opaque and translucent
// frames, widths that leave odd pixels at the end of a row) is drawn both ways and compared.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RenderTestUtil.h"
#include "core/Ref.h"
#include "render/PixelRows.h"

using namespace ze;

namespace {

using zetest::patternTexture;
using zetest::placed;


struct Place {
    float x, y, deg, sx, sy;
};

const Place kPlaces[] = {{3, 4, 0, 1, 1},         {40.5f, 3.5f, 0, -1, 1}, {2, 50, 0, 1, -1},
                         {50, 50, 0, 0.73f, 0.73f}, {5, 20, 0, 1.37f, 0.9f}, {30, 10, 17, 1, 1},
                         {70, 45, -110, 1.3f, 0.8f}};
const struct Look {
    Color3B tint;
    uint8_t opacity;
} kLooks[] = {{Color3B(255, 255, 255), 255}, {Color3B(200, 120, 255), 255}, {Color3B(255, 255, 255), 90}};

// One case: a picture placed and coloured, fills over it, and the picture again inside a circle
// mask, mirrored and turned the other way.
void drawCase(Canvas& c, Texture* tex, const Place& p, const Look& l, const Color4B& bg) {
    c.clear(bg);
    Size sz((float)tex->getPixelsWide(), (float)tex->getPixelsHigh());
    c.drawTexture(*tex, Rect(0, 0, sz.width, sz.height), placed(p.x, p.y, p.deg, p.sx, p.sy), sz, l.tint,
                  l.opacity);
    c.fillRect(placed(p.y, p.x, p.deg, 1, 1), Size(23, 11), Color4B(20, 200, 90, l.opacity));
    c.fillCircle(Affine(), Vec2(p.x + 20, p.y + 20), 9.5f, Color4B(250, 250, 20, l.opacity));
    c.beginStencil(1);
    c.fillCircle(Affine(), Vec2(45, 40), 26, Color4B(0, 0, 0, 255));
    c.beginClippedContent(false);
    c.drawTexture(*tex, Rect(2, 3, sz.width - 5, sz.height - 4), placed(p.y + 5, p.x, -p.deg, -p.sx, p.sy),
                  Size(sz.width - 5, sz.height - 4), l.tint, l.opacity);
    c.endClip();
}

}  // namespace

TEST(PixelRows, SimdAndPortableLoopsDrawTheSameFrames) {
    if (!rows::simdBuiltIn()) GTEST_SKIP() << "no SSE2 in this build";
    Texture* tex[3] = {patternTexture(41, 37, 0), patternTexture(38, 38, 1), patternTexture(29, 33, 2)};
    const Color4B backgrounds[] = {Color4B(200, 180, 160, 255), Color4B(0, 0, 0, 0), Color4B(40, 90, 200, 140)};
    // Frames of 93 columns: rows end on odd pixels past the four-pixel groups.
    Canvas simd(93, 90), portable(93, 90);
    int cases = 0, differ = 0;
    for (Texture* t : tex)
        for (const Place& p : kPlaces)
            for (const Look& l : kLooks)
                for (const Color4B& bg : backgrounds) {
                    rows::useSimd(true);
                    drawCase(simd, t, p, l, bg);
                    rows::useSimd(false);
                    drawCase(portable, t, p, l, bg);
                    rows::useSimd(true);
                    ++cases;
                    if (!std::equal(simd.pixels(), simd.pixels() + 93 * 90 * 4, portable.pixels())) {
                        ++differ;
                        ADD_FAILURE() << "picture " << t->getPixelsWide() << " at " << p.x << "," << p.y << " turned "
                                      << p.deg << " scaled " << p.sx << "x" << p.sy << " opacity " << (int)l.opacity
                                      << " over alpha " << (int)bg.a;
                    }
                }
    EXPECT_EQ(differ, 0) << "of " << cases;
    AutoreleasePool::drain();
}
