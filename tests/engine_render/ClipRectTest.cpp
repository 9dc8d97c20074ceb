// The canvas clip rectangle: a redraw limited to a box gives exactly the pixels of a full redraw
// inside it and leaves every pixel outside it alone, for every kind of draw and for clip masks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "RenderTestUtil.h"
#include "core/Ref.h"

using namespace ze;

namespace {

using zetest::patternTexture;
using zetest::placed;


// One drawing recipe, replayed on several canvases. It has to give the same pixels on each run and
// close each clip it opens, since the results are compared byte for byte and the clip depth must
// be back at 0.
struct Case {
    const char* name;
    std::function<void(Canvas&, Texture*)> draw;
};

// Tinting by 255 in each channel leaves the texel colours as they are.
const Color3B kWhite3(255, 255, 255);

std::vector<Case> cases() {
    return {
        {"unscaled picture", [](Canvas& c, Texture* t) {
             c.drawTexture(*t, Rect(0, 0, 40, 40), placed(13, 9, 0, 1, 1), Size(40, 40), kWhite3, 255);
         }},
        {"tinted, faded, mirrored and off the edge", [](Canvas& c, Texture* t) {
             // With x scale -1 the picture runs leftwards from 70 to 30. The second draw starts at
             // -11, so its first 11 columns fall off the left edge and the source offset has to
             // follow.
             c.drawTexture(*t, Rect(0, 0, 40, 40), placed(70, 30, 0, -1, 1), Size(40, 40), Color3B(200, 90, 255),
                           170);
             c.drawTexture(*t, Rect(4, 4, 30, 30), placed(-11, 52, 0, 1, 1), Size(30, 30), kWhite3, 255);
         }},
        {"scaled", [](Canvas& c, Texture* t) {
             c.drawTexture(*t, Rect(0, 0, 40, 40), placed(5.3f, 7.7f, 0, 1.37f, 0.81f), Size(40, 40),
                           Color3B(255, 220, 180), 230);
         }},
        {"rotated with soft edges", [](Canvas& c, Texture* t) {
             c.drawTexture(*t, Rect(0, 0, 40, 40), placed(40, 3, 27, 1.2f, 1.2f), Size(40, 40), kWhite3, 255);
             c.drawTexture(*t, Rect(0, 0, 40, 40), placed(60, 40, -113, 0.7f, 0.9f), Size(40, 40), kWhite3, 140);
         }},
        {"rectangles and circles", [](Canvas& c, Texture*) {
             c.fillRect(placed(3.5f, 4.25f, 0, 1, 1), Size(50.5f, 20.3f), Color4B(30, 200, 90, 160));
             c.fillRect(placed(50, 10, 33, 1, 1), Size(30, 14), Color4B(230, 20, 90, 255));
             c.fillCircle(placed(0, 0, 0, 1, 1), Vec2(45.3f, 41.7f), 17.6f, Color4B(255, 255, 0, 120));
         }},
        {"rectangle stencil and inverted texture stencil", [](Canvas& c, Texture* t) {
             // At threshold 1 even a fully transparent fill counts as stencil, so this rectangle
             // still opens the clip.
             c.beginStencil(1);
             c.fillRect(placed(10, 10, 20, 1, 1), Size(50, 40), Color4B(0, 0, 0, 0));
             c.beginClippedContent(false);
             c.drawTexture(*t, Rect(0, 0, 40, 40), placed(0, 0, 0, 2.2f, 2.2f), Size(40, 40), kWhite3, 255);
             c.endClip();
             // Below 1 the texel alpha decides, so the picture's own shape is the mask; inverted,
             // the fill goes everywhere but there.
             c.beginStencil(0.5f);
             c.drawTexture(*t, Rect(0, 0, 40, 40), placed(30, 20, 0, 1, 1), Size(40, 40), kWhite3, 255);
             c.beginClippedContent(true);
             c.fillRect(placed(0, 0, 0, 1, 1), Size(90, 90), Color4B(0, 0, 200, 128));
             c.endClip();
         }},
        {"nested clips", [](Canvas& c, Texture* t) {
             // The inner stencil is drawn as content of the outer clip, so the picture shows only
             // where both agree: inside the circle and between x 20 and 50.
             c.beginStencil(1);
             c.fillCircle(placed(0, 0, 0, 1, 1), Vec2(40, 40), 30, Color4B(0, 0, 0, 255));
             c.beginClippedContent(false);
             c.beginStencil(1);
             c.fillRect(placed(20, 0, 0, 1, 1), Size(30, 80), Color4B(0, 0, 0, 0));
             c.beginClippedContent(false);
             c.drawTexture(*t, Rect(0, 0, 40, 40), placed(5, 5, 10, 1.8f, 1.8f), Size(40, 40), kWhite3, 255);
             c.endClip();
             c.endClip();
         }},
    };
}

}  // namespace

TEST(CanvasClipRect, ClippedRedrawEqualsFullRedrawInsideAndKeepsTheRest) {
    Texture* tex = patternTexture(40, 40, 1);
    const Color4B bg(20, 30, 40, 255), old(250, 5, 128, 255);
    // Boxes cutting through edges, a rotated picture's soft border and the clip masks.
    const PixelBox boxes[] = {{0, 0, 90, 90}, {17, 23, 51, 60}, {0, 40, 1, 41}, {44, 0, 90, 37}, {61, 63, 90, 90}};
    for (const Case& k : cases()) {
        // The reference: the same recipe drawn once with no clip box.
        Canvas full(90, 90);
        full.clear(bg);
        k.draw(full, tex);
        for (const PixelBox& b : boxes) {
            Canvas part(90, 90);
            // A colour unlike the background marks pixels that must stay untouched. The box is set
            // before the second clear, so a clear that ignored the clip would show up outside it.
            part.clear(old);
            part.setClipBox(b);
            part.clear(bg);
            k.draw(part, tex);
            EXPECT_EQ(part.clipDepth(), 0u);
            int wrong = 0;
            for (int row = 0; row < 90; ++row)
                for (int x = 0; x < 90; ++x) {
                    // Boxes are half-open and count rows from the top, like the pixel storage, so
                    // {0, 40, 1, 41} is the single pixel at column 0, row 40.
                    bool inside = x >= b.x0 && x < b.x1 && row >= b.y0 && row < b.y1;
                    const uint8_t* got = part.pixels() + ((size_t)row * 90 + x) * 4;
                    // Outside the box the wanted pixel is the old colour, read as four bytes from
                    // r on, which relies on Color4B keeping r, g, b and a next to each other.
                    const uint8_t* want = inside ? full.pixels() + ((size_t)row * 90 + x) * 4 : &old.r;
                    if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2] || got[3] != want[3]) ++wrong;
                }
            // One check on the count gives one message per box instead of up to 8100.
            EXPECT_EQ(wrong, 0) << k.name << " in box " << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1;
        }
    }
    // Nothing here retains the texture, so the pool is drained only after the last draw that uses
    // it.
    AutoreleasePool::drain();
}

// Low edges round down and high edges up, so no touched pixel is lost: world y 5.2 to 5.5 in a
// frame 50 high is rows 44.5 to 44.8, which becomes 44 to 45.
TEST(CanvasClipRect, WorldRectanglesBecomeWholePixelsInsideTheFrame) {
    Canvas c(100, 50);
    struct Row {
        Rect world;
        PixelBox want;
    } rows[] = {
        {Rect(10, 5, 20, 10), {10, 35, 30, 45}},           // y up: world 5..15 is rows 35..45
        {Rect(10.5f, 5.2f, 0.2f, 0.3f), {10, 44, 11, 45}},  // a sliver still touches its pixel
        {Rect(-20, -20, 50, 30), {0, 40, 30, 50}},          // cut to the frame
        {Rect(200, 10, 5, 5), {}},                          // outside: empty
        {Rect(10, 10, 0, 5), {}},                           // no area
    };
    for (const Row& r : rows) {
        // Each call replaces the clip instead of narrowing it: the third row expects a larger box
        // than the second left behind. Both empty cases must equal a default PixelBox.
        c.setClipRect(r.world);
        EXPECT_EQ(c.clipBox(), r.want) << r.world.origin.x << "," << r.world.origin.y;
    }
    // An empty clip draws nothing; a reset clip is the whole frame again.
    c.resetClipRect();
    c.clear(Color4B(1, 2, 3, 255));
    c.setClipRect(Rect(200, 10, 5, 5));
    c.clear(Color4B(9, 9, 9, 255));
    c.fillRect(Affine(), Size(100, 50), Color4B(255, 0, 0, 255));
    // Still the 1 of the first clear: neither the clear to 9 nor the red fill got through the
    // empty clip.
    EXPECT_EQ(c.pixelAt(50, 25).r, 1);
    c.resetClipRect();
    EXPECT_EQ(c.clipBox(), (PixelBox{0, 0, 100, 50}));
    c.fillRect(Affine(), Size(100, 50), Color4B(255, 0, 0, 255));
    EXPECT_EQ(c.pixelAt(50, 25).r, 255);
}

TEST(CanvasClipRect, BandsDrawnAtOnceGiveTheFrameOfOneDraw) {
    Texture* tex = patternTexture(40, 40, 1);
    // Draws across every band boundary: a turned and a scaled picture over the frame, a clip mask
    // of a circle with a picture inside, fills; and the small cases in one corner.
    auto scene = [&](Canvas& c) {
        c.clear(Color4B(20, 30, 40, 255));
        c.drawTexture(*tex, Rect(0, 0, 40, 40), placed(40, 30, 0, 7.3f, 15.1f), Size(40, 40), kWhite3, 255);
        c.drawTexture(*tex, Rect(0, 0, 40, 40), placed(250, 20, 31, 5.5f, 9.5f), Size(40, 40),
                      Color3B(120, 200, 255), 200);
        c.fillRect(placed(10, 100, 12, 1, 1), Size(300, 25), Color4B(200, 40, 90, 150));
        c.beginStencil(1);
        c.fillCircle(Affine(), Vec2(180, 330), 150, Color4B(0, 0, 0, 255));
        c.beginClippedContent(false);
        c.drawTexture(*tex, Rect(0, 0, 40, 40), placed(60, 150, -20, 6, 6), Size(40, 40), kWhite3, 230);
        c.endClip();
        // These recipes stay near the world origin, so they fill one corner of the larger frame.
        for (const Case& k : cases()) k.draw(c, tex);
    };
    Canvas whole(360, 640);
    scene(whole);
    // The band limit is static and so shared by all canvases; it is put back at the end to keep
    // later tests unaffected.
    const int before = Canvas::maxBands();
    for (int bands : {1, 2, 3, 4}) {
        Canvas::setMaxBands(bands);
        Canvas banded(360, 640);
        // The scene paints the whole frame, so a row that no band covered would keep this colour
        // and fail the comparison.
        banded.clear(Color4B(250, 5, 128, 255));
        const PixelBox box{0, 0, 360, 640};
        // Each call runs the entire scene on the canvas it is given, and that canvas's clip box
        // cuts it down to one band. Drawing to the outer canvas instead would bypass the band.
        banded.drawInBands(box, [&](Canvas& part, const PixelBox& band) {
            EXPECT_EQ(part.clipBox(), band);
            scene(part);
        });
        EXPECT_EQ(banded.clipBox(), box);
        // All 360 * 640 * 4 = 921600 bytes must match with no tolerance, so a seam that is off by
        // one level fails.
        EXPECT_TRUE(std::equal(whole.pixels(), whole.pixels() + 360 * 640 * 4, banded.pixels())) << bands << " bands";
    }
    Canvas::setMaxBands(before);
    AutoreleasePool::drain();
}
