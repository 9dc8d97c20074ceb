// Text rendering: Latin and Chinese glyphs, line breaking in a box, relayout on changes, one
// rasterisation per text and style.
#include <gtest/gtest.h>

#include "core/Label.h"
#include "core/Ref.h"
#include "platform/Font.h"
#include "platform/Texture.h"

using namespace ze;

namespace {

// Counts pixels more than half covered, so faint edge pixels alone do not pass for a glyph.
int inkPixels(const Texture* t) {
    int n = 0;
    for (int i = 0; i < t->getPixelsWide() * t->getPixelsHigh(); ++i) n += t->data()[i * 4 + 3] > 128;
    return n;
}

// Alpha alone describes the picture, because the glyph colour is white throughout.
std::vector<uint8_t> alphaOf(const Texture* t) {
    std::vector<uint8_t> a;
    for (int i = 0; i < t->getPixelsWide() * t->getPixelsHigh(); ++i) a.push_back(t->data()[i * 4 + 3]);
    return a;
}

// A box width of 0 means no wrapping, and a height of 0 lets the height follow the number of
// lines.
TextStyle style(float size, Size box = Size()) {
    TextStyle s;
    s.fontSize = size;
    s.box = box;
    return s;
}

}  // namespace

TEST(Font, LatinAndChineseTextRender) {
    for (const char* text : {"Score 1024", "最高分", "Level 3 关卡"}) {
        Texture* t = FontManager::getInstance()->renderText(text, style(32));
        ASSERT_NE(t, nullptr) << text;
        EXPECT_GT(inkPixels(t), 40) << text;
        EXPECT_GE(t->getPixelsHigh(), 32) << text;
        // Glyphs are white; coverage is in the alpha.
        const uint8_t* px = t->data();
        // Stops at the first pixel with any coverage, often a faint edge one. Its red must still
        // be 255, so colour is not scaled by alpha.
        size_t inked = 0;
        while (inked < (size_t)t->getPixelsWide() * t->getPixelsHigh() && px[inked * 4 + 3] == 0) ++inked;
        EXPECT_EQ(px[inked * 4], 255) << text;
    }
    // Distinct Chinese characters give distinct pictures (a missing glyph draws the same box).
    Texture* a = FontManager::getInstance()->renderText("中", style(40));
    Texture* b = FontManager::getInstance()->renderText("国", style(40));
    ASSERT_TRUE(a && b);
    EXPECT_NE(alphaOf(a), alphaOf(b));
    // Names of the usual sans fonts and the default all work.
    for (const char* name : {"", "Arial", "sans-serif", "No Such Font Family"}) {
        TextStyle s = style(20);
        s.fontName = name;
        EXPECT_NE(FontManager::getInstance()->renderText("Ok", s), nullptr) << name;
    }
    // Empty text gives no texture at all, not an empty one, so callers have to expect null.
    EXPECT_EQ(FontManager::getInstance()->renderText("", style(20)), nullptr);
    AutoreleasePool::drain();
}

TEST(Font, LinesBreakInsideTheBox) {
    FontManager* fm = FontManager::getInstance();
    // The measured line height is the unit for counting lines below; the check after it also keeps
    // the division from using a zero height.
    float line = fm->measureText("Ag", style(24)).height;
    ASSERT_GT(line, 20);
    // Box widths are built from a measured word, so the cases hold whatever font is found. At
    // helloW + 4 a second word cannot fit, giving 3 lines; at 2.5 times helloW two words and a
    // space fit but three do not, giving 2. The 13 Chinese characters, each about 24 wide, go four
    // to a line in 98, giving 4 + 4 + 4 + 1.
    float helloW = fm->measureText("hello", style(24)).width;
    struct Case {
        const char* what;
        const char* text;
        float boxW;
        int lines;
    } cases[] = {
        {"no box: one line", "hello world again", 0, 1},
        {"newlines", "one\ntwo\n\nfour", 0, 4},
        {"breaks at spaces", "hello hello hello", helloW + 4, 3},
        {"two words fit", "hello hello hello", helloW * 2.5f, 2},
        {"CJK without spaces", "中文没有空格也要在框里换行", 24 * 4 + 2, 4},
        {"mixed", "Tap 开始游戏 to play", 24 * 4, 0},
        {"long word is cut", "abcdefghijklmnopqrstuvwxyz", helloW, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Size s = fm->measureText(k.text, style(24, Size(k.boxW, 0)));
        int lines = (int)std::lround(s.height / line);
        // A count of 0 marks cases whose exact breaks depend on the font; they only have to wrap
        // to three lines or more.
        if (k.lines > 0)
            EXPECT_EQ(lines, k.lines);
        else
            EXPECT_GE(lines, 3);
        if (k.boxW > 0) {
            // With a box the width reported is the box's, not that of the longest line.
            EXPECT_EQ(s.width, k.boxW);
            // Every line's ink stays inside the box.
            Texture* t = fm->renderText(k.text, style(24, Size(k.boxW, 0)));
            ASSERT_NE(t, nullptr);
            // A texture has whole pixels, so a fractional box width is rounded up.
            EXPECT_EQ(t->getPixelsWide(), (int)std::ceil(k.boxW));
        }
    }
    // A fixed box keeps its size whatever the text.
    Size fixed = fm->measureText("中文没有空格也要在框里换行", style(24, Size(100, 300)));
    EXPECT_EQ(fixed, Size(100, 300));
    AutoreleasePool::drain();
}

TEST(Font, AlignmentInsideTheBox) {
    auto inkColumns = [](const Texture* t, int& first, int& last) {
        // Start values that any ink replaces; a blank texture would leave first greater than last.
        first = t->getPixelsWide();
        last = -1;
        for (int y = 0; y < t->getPixelsHigh(); ++y)
            for (int x = 0; x < t->getPixelsWide(); ++x)
                if (t->data()[(y * t->getPixelsWide() + x) * 4 + 3] > 0) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
    };
    int f[3], l[3];
    TextHAlignment al[3] = {TextHAlignment::LEFT, TextHAlignment::CENTER, TextHAlignment::RIGHT};
    for (int i = 0; i < 3; ++i) {
        TextStyle s = style(24, Size(300, 40));
        s.hAlign = al[i];
        Texture* t = FontManager::getInstance()->renderText("Hi", s);
        ASSERT_NE(t, nullptr);
        inkColumns(t, f[i], l[i]);
    }
    EXPECT_LT(f[0], 10);
    // The middle of the ink should be near 300 / 2 = 150; the slack allows for the uneven space
    // around the letters.
    EXPECT_NEAR((f[1] + l[1]) / 2.0, 150, 6);
    EXPECT_GT(l[2], 288);
    AutoreleasePool::drain();
}

TEST(LabelNode, ContentSizeFollowsTextAndFont) {
    Label* l = Label::createWithSystemFont("Hello", "Arial", 24);
    ASSERT_NE(l, nullptr);
    // Keeps the label alive independently of the pool until the release at the end.
    l->retain();
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
    Size small = l->getContentSize();
    EXPECT_GT(small.width, 30);
    l->setSystemFontSize(48);
    Size big = l->getContentSize();
    // The size doubles from 24 to 48, but 1.7 is asked for, since glyph widths and heights may
    // round.
    EXPECT_GT(big.width, small.width * 1.7f);
    EXPECT_GT(big.height, small.height * 1.7f);
    l->setString("Hello, world");
    EXPECT_GT(l->getContentSize().width, big.width);
    ASSERT_NE(l->getTexture(), nullptr);
    EXPECT_EQ(l->getTexture()->getContentSize(), l->getContentSize());
    l->setDimensions(120, 0);
    // The width is fixed at 120 and the height left free, so the text has to wrap and the label
    // grows taller.
    EXPECT_EQ(l->getContentSize().width, 120);
    EXPECT_GT(l->getContentSize().height, big.height * 1.5f);  // wrapped to two lines
    l->setString("");
    EXPECT_EQ(l->getTexture(), nullptr);
    l->release();
    AutoreleasePool::drain();
}

TEST(Font, TrailingSpacesTakeRoomOnlyWithoutABox) {
    FontManager* fm = FontManager::getInstance();
    float bare = fm->measureText("Score", style(32)).width;
    float spaced = fm->measureText("Score  ", style(32)).width;
    EXPECT_GT(spaced, bare + 8) << "two spaces after a word keep their room";
    // In a box they would only push the centred line aside.
    TextStyle boxed = style(32, Size(400, 0));
    boxed.hAlign = TextHAlignment::CENTER;
    Texture* a = fm->renderText("Score", boxed);
    Texture* b = fm->renderText("Score  ", boxed);
    ASSERT_TRUE(a && b);
    // Counting the spaces would move the centred word left by half their width; comparing every
    // alpha value catches even a shift of one pixel.
    EXPECT_EQ(alphaOf(a), alphaOf(b));
    AutoreleasePool::drain();
}

TEST(Font, EachTextAndStyleIsRasterisedOnce) {
    FontManager* fm = FontManager::getInstance();
    // The font manager is shared with the other tests, so the cache is emptied to make the counts
    // below exact.
    fm->clearCache();
    // Labels with the same text and style share one picture; any part of the style makes another.
    Label* a = Label::createWithSystemFont("2048", "Arial", 36);
    Label* b = Label::createWithSystemFont("2048", "Arial", 36);
    Label* c = Label::createWithSystemFont("2048", "Arial", 40);
    Label* d = Label::createWithSystemFont("2048", "Arial", 36, Size(120, 50), TextHAlignment::CENTER);
    for (Label* l : {a, b, c, d}) l->retain();
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_NE(a->getTexture(), c->getTexture());
    EXPECT_NE(a->getTexture(), d->getTexture());
    // Four labels but three pictures: a and b share one, c differs in size and d in its box and
    // alignment.
    EXPECT_EQ(fm->cachedTexts(), 3u);
    // A score going back to an earlier value finds it drawn already.
    Texture* first = a->getTexture();
    a->setString("4096");
    a->setString("2048");
    EXPECT_EQ(a->getTexture(), first);

    // Past the budget the texts no label holds go ("4096" now); held ones stay and still draw.
    AutoreleasePool::drain();
    // Draining first leaves the labels as the holders that count. Setting the text to 4096 had
    // made a fourth picture, so dropping it brings the count back to 3.
    fm->setCacheBudget(0);
    EXPECT_EQ(fm->cachedTexts(), 3u);
    c->release();
    d->release();
    AutoreleasePool::drain();
    fm->setCacheBudget(0);
    // With c and d released, only the picture shared by a and b is still held.
    EXPECT_EQ(fm->cachedTexts(), 1u);
    EXPECT_EQ(b->getTexture(), first);
    EXPECT_GT(inkPixels(first), 50);
    // Raises the budget again, so later tests do not run with a shared cache that may keep nothing
    // spare.
    fm->setCacheBudget(1u << 20);
    a->release();
    b->release();
    AutoreleasePool::drain();
}
