// Pixel tests of the software renderer: fills, textures, tint and opacity, clip masks, PNG files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "RenderTestUtil.h"
#include "core/Ref.h"

using namespace ze;
using zetest::solidTexture;

namespace {

Affine translate(float x, float y) {
    Affine a;
    a.tx = x;
    a.ty = y;
    return a;
}

Affine rotateDeg(float deg, float cx, float cy) {
    float r = deg * 3.14159265f / 180;
    Affine a;
    a.a = std::cos(r);
    a.b = std::sin(r);
    a.c = -std::sin(r);
    a.d = std::cos(r);
    a.tx = cx;
    a.ty = cy;
    return a;
}

bool same(Color4B a, Color4B b, int tol = 0) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

::testing::AssertionResult pixelIs(const Canvas& c, int x, int y, Color4B want, int tol = 0) {
    Color4B got = c.pixelAt(x, y);
    if (same(got, want, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << (int)got.r << "," << (int)got.g
                                         << "," << (int)got.b << "," << (int)got.a << " want " << (int)want.r << ","
                                         << (int)want.g << "," << (int)want.b << "," << (int)want.a;
}

const Color4B kBlack(0, 0, 0, 255), kWhite(255, 255, 255, 255), kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255);

int countColor(const Canvas& c, Color4B col, int tol = 0) {
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) n += same(c.pixelAt(x, y), col, tol);
    return n;
}

}  // namespace

TEST(Canvas, FillRectCoversExactlyItsPixels) {
    Canvas c(64, 64);
    c.clear(kBlack);
    c.fillRect(translate(10, 20), Size(30, 8), kRed);
    EXPECT_EQ(countColor(c, kRed), 30 * 8);
    EXPECT_TRUE(pixelIs(c, 10, 20, kRed));
    EXPECT_TRUE(pixelIs(c, 39, 27, kRed));
    EXPECT_TRUE(pixelIs(c, 9, 20, kBlack));
    EXPECT_TRUE(pixelIs(c, 40, 20, kBlack));
    EXPECT_TRUE(pixelIs(c, 10, 19, kBlack));
    EXPECT_TRUE(pixelIs(c, 10, 28, kBlack));
    // Rows are stored top first: world y 20 is row 64 - 1 - 20.
    const uint8_t* row = c.pixels() + (size_t)(63 - 20) * 64 * 4;
    EXPECT_EQ(row[10 * 4], 255);
}

TEST(Canvas, BlendingOfFillsAndTextures) {
    struct Case {
        const char* what;
        Color4B dst;
        Color4B texel;
        Color3B tint;
        uint8_t opacity;
        Color4B want;
    } cases[] = {
        {"opaque copy", kBlack, Color4B(10, 20, 30, 255), Color3B(255, 255, 255), 255, Color4B(10, 20, 30, 255)},
        {"tint multiplies", kBlack, kWhite, Color3B(255, 128, 0), 255, Color4B(255, 128, 0, 255)},
        {"opacity scales", kBlack, kWhite, Color3B(255, 255, 255), 128, Color4B(128, 128, 128, 255)},
        {"tint and opacity", kWhite, kWhite, Color3B(255, 0, 0), 128, Color4B(255, 127, 127, 255)},
        {"half alpha texel", kBlue, Color4B(255, 0, 0, 128), Color3B(255, 255, 255), 255, Color4B(128, 0, 127, 255)},
        {"transparent texel", kBlue, Color4B(255, 255, 255, 0), Color3B(255, 255, 255), 255, kBlue},
        {"translucent frame", Color4B(0, 0, 0, 0), Color4B(200, 100, 50, 128), Color3B(255, 255, 255), 255,
         Color4B(200, 100, 50, 128)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas c(16, 16);
        c.clear(k.dst);
        Texture* t = solidTexture(4, 4, k.texel);
        c.drawTexture(*t, Rect(0, 0, 4, 4), translate(4, 4), Size(4, 4), k.tint, k.opacity);
        EXPECT_TRUE(pixelIs(c, 5, 5, k.want, 1));
        EXPECT_TRUE(pixelIs(c, 3, 5, k.dst));
        // The same colour as a fill (tint and opacity folded into the colour).
        Canvas f(16, 16);
        f.clear(k.dst);
        Color4B fc((uint8_t)(k.texel.r * k.tint.r / 255), (uint8_t)(k.texel.g * k.tint.g / 255),
                   (uint8_t)(k.texel.b * k.tint.b / 255), (uint8_t)((k.texel.a * k.opacity + 127) / 255));
        f.fillRect(translate(4, 4), Size(4, 4), fc);
        EXPECT_TRUE(pixelIs(f, 5, 5, k.want, 2));
    }
}

TEST(Canvas, UnscaledTextureIsCopiedExactlyTheRightWayUp) {
    // 3 x 2 texels, top row first: distinct colours so any flip or shift shows.
    std::vector<uint8_t> px;
    Color4B cols[6] = {Color4B(1, 0, 0, 255), Color4B(2, 0, 0, 255), Color4B(3, 0, 0, 255),
                       Color4B(4, 0, 0, 255), Color4B(5, 0, 0, 255), Color4B(6, 0, 0, 255)};
    for (auto& k : cols) px.insert(px.end(), {k.r, k.g, k.b, k.a});
    Texture* t = Texture::createWithPixels(3, 2, px);
    ASSERT_NE(t, nullptr);
    Canvas c(8, 8);
    c.clear(kBlack);
    c.drawTexture(*t, Rect(0, 0, 3, 2), translate(2, 3), Size(3, 2), Color3B(255, 255, 255), 255);
    // The top texel row lands on the upper pixel row (world y 4).
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.pixelAt(2 + i, 4).r, i + 1);
        EXPECT_EQ(c.pixelAt(2 + i, 3).r, i + 4);
    }
    // A sub-rectangle: only the right column.
    Canvas s(8, 8);
    s.clear(kBlack);
    s.drawTexture(*t, Rect(2, 0, 1, 2), translate(0, 0), Size(1, 2), Color3B(255, 255, 255), 255);
    EXPECT_EQ(s.pixelAt(0, 1).r, 3);
    EXPECT_EQ(s.pixelAt(0, 0).r, 6);
    EXPECT_EQ(s.pixelAt(1, 0).r, 0);
    // Mirrored (scale x -1) is still an exact copy.
    Canvas m(8, 8);
    m.clear(kBlack);
    Affine flip;
    flip.a = -1;
    flip.tx = 3;
    m.drawTexture(*t, Rect(0, 0, 3, 2), flip, Size(3, 2), Color3B(255, 255, 255), 255);
    EXPECT_EQ(m.pixelAt(0, 1).r, 3);
    EXPECT_EQ(m.pixelAt(2, 1).r, 1);
}

TEST(Canvas, ScaledTextureIsSmoothWithoutDarkFringes) {
    // One opaque red texel among transparent black ones: a straight-alpha filter would blend the
    // black into the edge; the renderer must keep the edge red (pink over white).
    std::vector<uint8_t> px(4 * 4 * 4, 0);
    px[(1 * 4 + 1) * 4] = 255;
    px[(1 * 4 + 1) * 4 + 3] = 255;
    Texture* t = Texture::createWithPixels(4, 4, px);
    Canvas c(64, 64);
    c.clear(kWhite);
    Affine scale;
    scale.a = scale.d = 10;
    c.drawTexture(*t, Rect(0, 0, 4, 4), scale, Size(4, 4), Color3B(255, 255, 255), 255);
    int partial = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            Color4B p = c.pixelAt(x, y);
            ASSERT_GE(p.r, 254) << x << "," << y;  // never darker than the red or the white
            EXPECT_LE(std::abs(p.g - p.b), 1);
            if (p.g > 10 && p.g < 245) ++partial;
        }
    EXPECT_GT(partial, 20);  // a gradient, not nearest-neighbour blocks
    // The texel's centre (world 15, 25) is pure red.
    EXPECT_TRUE(pixelIs(c, 15, 24, kRed, 30));
}

TEST(Canvas, RotatedAndSkewedQuadsStayInsideTheirShape) {
    Canvas c(64, 64);
    c.clear(kBlack);
    Texture* t = solidTexture(20, 20, kRed);
    // 45 degrees about (32, 32): the square's local origin sits at the centre.
    Affine m = rotateDeg(45, 32, 32).concat(translate(-10, -10));
    c.drawTexture(*t, Rect(0, 0, 20, 20), m, Size(20, 20), Color3B(255, 255, 255), 255);
    EXPECT_TRUE(pixelIs(c, 32, 32, kRed));
    EXPECT_TRUE(pixelIs(c, 32, 42, kRed));              // along the diagonal, inside (half diagonal 14.1)
    EXPECT_TRUE(pixelIs(c, 32 + 12, 32 + 12, kBlack));  // bounding-box corner, outside the diamond
    // Slanted edges are soft, and the covered area stays that of the square.
    double area = 0;
    int partial = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            Color4B p = c.pixelAt(x, y);
            ASSERT_EQ(p.g, 0);
            area += p.r / 255.0;
            partial += p.r > 0 && p.r < 255;
        }
    EXPECT_NEAR(area, 400, 8);
    EXPECT_GT(partial, 40);
    // Skew x by 45 degrees: a parallelogram whose top is shifted right by its height.
    Canvas s(64, 64);
    s.clear(kBlack);
    Affine sk;
    sk.c = 1;  // x' = x + y
    sk.tx = 5;
    sk.ty = 5;
    s.fillRect(sk, Size(10, 10), kRed);
    EXPECT_TRUE(pixelIs(s, 6, 5, kRed));
    EXPECT_TRUE(pixelIs(s, 6, 14, kBlack));
    EXPECT_TRUE(pixelIs(s, 20, 14, kRed));
    EXPECT_NEAR(countColor(s, kRed), 100, 10);
}

TEST(Canvas, CircleHasSoftEdge) {
    Canvas c(64, 64);
    c.clear(kBlack);
    c.fillCircle(Affine(), Vec2(32, 32), 10, kWhite);
    EXPECT_TRUE(pixelIs(c, 32, 32, kWhite));
    EXPECT_TRUE(pixelIs(c, 32, 44, kBlack));
    int partial = 0, full = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int v = c.pixelAt(x, y).r;
            partial += v > 0 && v < 255;
            full += v == 255;
        }
    EXPECT_GT(partial, 30);
    EXPECT_NEAR(full + partial / 2.0, 3.14159 * 100, 25);
}

namespace {

// Draws a full-frame white fill inside the given clip set-up and returns the frame.
struct ClipCase {
    const char* what;
    float threshold;
    bool inverted;
    Color4B stencilColor;
    int wantInside;   // pixels of the 10x10 stencil square
    int wantOutside;  // pixels outside it (64*64 - 100)
};

}  // namespace

TEST(Canvas, ClipWithStencilRectangle) {
    const int outside = 64 * 64 - 100;
    ClipCase cases[] = {
        {"normal", 1, false, kRed, 100, 0},
        {"inverted", 1, true, kRed, 0, outside},
        {"transparent panel counts at threshold 1", 1, false, Color4B(0, 0, 0, 0), 100, 0},
        {"transparent panel ignored below threshold 1", 0.5f, false, Color4B(0, 0, 0, 0), 0, 0},
        {"translucent panel above threshold", 0.1f, false, Color4B(0, 0, 0, 100), 100, 0},
        {"inverted transparent panel", 1, true, Color4B(0, 0, 0, 0), 0, outside},
    };
    for (const ClipCase& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas c(64, 64);
        c.clear(kBlack);
        c.beginStencil(k.threshold);
        c.fillRect(translate(20, 20), Size(10, 10), k.stencilColor);
        c.beginClippedContent(k.inverted);
        c.fillRect(Affine(), Size(64, 64), kWhite);
        c.endClip();
        EXPECT_EQ(c.clipDepth(), 0u);
        int in = 0, out = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                bool inside = x >= 20 && x < 30 && y >= 20 && y < 30;
                bool white = same(c.pixelAt(x, y), kWhite);
                (inside ? in : out) += white;
            }
        EXPECT_EQ(in, k.wantInside);
        EXPECT_EQ(out, k.wantOutside);
        // Stencil draws never paint the frame.
        EXPECT_EQ(countColor(c, kRed), 0);
        // After endClip drawing is unclipped again.
        c.fillRect(Affine(), Size(64, 64), kBlue);
        EXPECT_EQ(countColor(c, kBlue), 64 * 64);
    }
}

TEST(Canvas, TextureStencilUsesTexelAlphaBelowThreshold) {
    // Left half opaque, right half transparent.
    std::vector<uint8_t> px(8 * 8 * 4, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) px[(y * 8 + x) * 4 + 3] = 255;
    Texture* t = Texture::createWithPixels(8, 8, px);
    for (float threshold : {1.0f, 0.5f}) {
        Canvas c(32, 32);
        c.clear(kBlack);
        c.beginStencil(threshold);
        c.drawTexture(*t, Rect(0, 0, 8, 8), translate(8, 8), Size(8, 8), Color3B(255, 255, 255), 255);
        c.beginClippedContent(false);
        c.fillRect(Affine(), Size(32, 32), kWhite);
        c.endClip();
        EXPECT_EQ(countColor(c, kWhite), threshold >= 1 ? 64 : 32) << threshold;
        EXPECT_TRUE(pixelIs(c, 9, 9, kWhite));
    }
}

TEST(Canvas, NestedClipsIntersect) {
    Canvas c(64, 64);
    c.clear(kBlack);
    // Outer: the left half. Inner, inverted: everything but a band of rows 20..29.
    c.beginStencil(1);
    c.fillRect(Affine(), Size(32, 64), kRed);
    c.beginClippedContent(false);
    c.fillRect(translate(0, 0), Size(64, 4), kBlue);  // content of the outer clip only
    c.beginStencil(1);
    c.fillRect(translate(0, 20), Size(64, 10), kRed);
    c.beginClippedContent(true);
    EXPECT_EQ(c.clipDepth(), 2u);
    c.fillRect(Affine(), Size(64, 64), kWhite);
    c.endClip();
    // Back in the outer clip only.
    c.fillRect(translate(0, 60), Size(64, 4), kBlue);
    c.endClip();
    EXPECT_EQ(c.clipDepth(), 0u);
    EXPECT_TRUE(pixelIs(c, 10, 10, kWhite));
    EXPECT_TRUE(pixelIs(c, 10, 25, kBlack));  // cut out by the inverted inner clip
    EXPECT_TRUE(pixelIs(c, 40, 10, kBlack));  // outside the outer clip
    EXPECT_TRUE(pixelIs(c, 10, 62, kBlue));
    EXPECT_TRUE(pixelIs(c, 40, 62, kBlack));
    EXPECT_TRUE(pixelIs(c, 31, 2, kWhite));
    EXPECT_TRUE(pixelIs(c, 32, 2, kBlack));
    EXPECT_EQ(countColor(c, kWhite), 32 * (64 - 10) - 32 * 4);
}

TEST(Canvas, ClipInsideAStencilAddsToIt) {
    Canvas c(64, 64);
    c.clear(kBlack);
    c.beginStencil(1);
    c.fillRect(translate(0, 0), Size(10, 10), kRed);
    c.beginStencil(1);  // a clipping node that is part of the stencil
    c.fillRect(translate(20, 0), Size(10, 10), kRed);
    c.beginClippedContent(false);
    c.fillRect(translate(40, 0), Size(10, 10), kRed);
    c.endClip();
    EXPECT_EQ(c.clipDepth(), 1u);
    c.beginClippedContent(false);
    c.fillRect(Affine(), Size(64, 64), kWhite);
    c.endClip();
    EXPECT_EQ(c.clipDepth(), 0u);
    EXPECT_EQ(countColor(c, kWhite), 300);
    // Unbalanced calls do not break later drawing.
    c.endClip();
    c.beginClippedContent(true);
    c.fillRect(Affine(), Size(64, 64), kBlue);
    EXPECT_EQ(countColor(c, kBlue), 64 * 64);
}

TEST(Canvas, PngRoundTripAndFailure) {
    zetest::TempDir dir;
    Canvas c(40, 30);
    c.clear(Color4B(10, 20, 30, 255));
    c.fillRect(translate(5, 5), Size(10, 7), Color4B(200, 100, 50, 255));
    c.fillCircle(Affine(), Vec2(30, 15), 6, Color4B(0, 255, 0, 160));
    std::string path = dir.file("frame.png");
    ASSERT_TRUE(c.savePNG(path));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodeImage(bytes, w, h, rgba));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), c.pixels()));
    EXPECT_FALSE(c.savePNG(dir.file("no/such/folder/frame.png")));
}
