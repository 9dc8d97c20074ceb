// fitText and fitLabel with the real fonts: what fits stays whole, what is a little long shrinks,
// what is far too long is cut at a character boundary with an ellipsis, inside the box.
#include <gtest/gtest.h>

#include <string>

#include "core/Label.h"
#include "platform/Font.h"
#include "ui/TextFit.h"
#include "ui/Widgets.h"

namespace {

const std::string kEllipsis = "\xE2\x80\xA6";

float widthOf(const std::string& text, float size) {
    ze::TextStyle style;
    style.fontSize = size;
    return ze::FontManager::getInstance()->measureText(text, style).width;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

struct FitCase {
    const char* what;
    std::string text;
    float widthAtFull;  // box width as a share of the text's width at the wanted size
    bool shrinks, cut;
};

TEST(TextFit, ShrinksThenCutsInsideTheBox) {
    const float size = 26, minSize = 18;
    const std::string latin = "Bob the Tester of Long Names";
    const std::string chinese = "\xe5\x90\x8d\xe5\xad\x97\xe5\xbe\x88\xe9\x95\xbf\xe7\x9a\x84\xe7\x8e\xa9\xe5\xae\xb6";
    const FitCase cases[] = {
        {"fits as it is", latin, 1.2f, false, false},
        {"a little long: smaller font", latin, 0.85f, true, false},
        {"far too long: cut", latin, 0.4f, true, true},
        {"Chinese, far too long: cut between characters", chinese, 0.4f, true, true},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        float box = widthOf(c.text, size) * c.widthAtFull;
        ze::TextStyle style;
        style.fontSize = size;
        ze::TextFitResult r = ze::fitText(c.text, style, box, 0, minSize);
        EXPECT_EQ(r.cut, c.cut);
        EXPECT_EQ(r.fontSize < size, c.shrinks);
        EXPECT_GE(r.fontSize, minSize);
        EXPECT_LE(widthOf(r.text, r.fontSize), box + 0.5f);
        if (c.cut) {
            EXPECT_TRUE(endsWith(r.text, kEllipsis)) << r.text;
            EXPECT_TRUE(validUtf8(r.text)) << r.text;
            EXPECT_GT(r.text.size(), kEllipsis.size()) << "a box of 40% keeps some of the text";
            EXPECT_FLOAT_EQ(r.fontSize, minSize);
        } else {
            EXPECT_EQ(r.text, c.text);
        }
    }
}

TEST(TextFit, LabelsTakeTheFittedTextAndSizeAndRefitFromTheFullText) {
    ze::Label* label = ze::Label::createWithSystemFont("", "", 26);
    label->retain();
    const std::string name(29, 'W');
    EXPECT_FALSE(ze::fitLabel(label, name, 26, 18, 200));
    EXPECT_LE(label->getContentSize().width, 200.5f);
    EXPECT_TRUE(endsWith(label->getString(), kEllipsis));
    // A short text later gets the wanted size back.
    EXPECT_TRUE(ze::fitLabel(label, "Ada", 26, 18, 200));
    EXPECT_EQ(label->getString(), "Ada");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 26);
    label->release();

    ze::ui::Text* text = ze::ui::Text::create("", "", 30);
    text->retain();
    EXPECT_FALSE(ze::fitLabel(text, name, 30, 20, 180));
    EXPECT_LE(text->getContentSize().width, 180.5f);
    text->release();
}

TEST(TextFit, WrappedTextInAFixedBoxIsCutWhereItsLinesRunOutOfTheBox) {
    // A description box of three lines: what is laid out must end inside it, so a long text ends
    // in the ellipsis instead of losing its last lines below the box.
    const float boxW = 340, boxH = 96, size = 26, minSize = 20;
    const std::string longText(
        "Nine by nine, four levels, no ads. A long description that goes on and on and on and would not fit "
        "in three lines of the box under any font size we allow.");
    ze::Label* label = ze::Label::createWithSystemFont("", "", size, ze::Size(boxW, boxH));
    label->retain();
    for (const std::string& text : {std::string("Line up five balls of a colour."), longText}) {
        SCOPED_TRACE(text);
        bool whole = ze::fitLabel(label, text, size, minSize, boxW, boxH);
        EXPECT_EQ(whole, text != longText);
        ze::TextStyle laid;
        laid.fontSize = label->getSystemFontSize();
        laid.box = ze::Size(boxW, 0);  // the lines as drawn, however many there are
        EXPECT_LE(ze::FontManager::getInstance()->measureText(label->getString(), laid).height, boxH + 0.5f);
        if (!whole) EXPECT_TRUE(endsWith(label->getString(), kEllipsis)) << label->getString();
    }
    label->release();
}

}  // namespace
