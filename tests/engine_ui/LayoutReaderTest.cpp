// The JSON layout reader: a full tree with every member kind, and bad input of every sort giving a
// message instead of a tree (or a crash).
#include <fstream>

#include "UiFixture.h"

using namespace ze;
using namespace ze::ui;
using zetest::UiTest;

namespace {

// Feeds layouts to LayoutReader as text and as files, then inspects either the widget tree or the
// message it leaves. One shared layout serves the text and file tests, while a table of faulty
// inputs covers the failures. UiTest puts the pictures on disk and starts a scene before each
// test, and several sizes expected here are simply the sizes of those pictures.
class LayoutReaderTest : public UiTest {};

// What the layout leaves out is tested as much as what it states: btn_ok and img have no "w" or
// "h", the pages have no size, and most widgets have no anchor or touch flag. Adding such a member
// here would stop the matching default from being checked.
const char* kLayout = R"({
  "type": "Panel", "name": "root", "tag": 70, "w": 720, "h": 1280,
  "bgColor": [10, 20, 30], "bgOpacity": 128, "bgImage": "green.png",
  "children": [
    {"type": "Panel", "name": "pl_menus", "x": 100, "y": 200, "w": 300, "h": 400, "clip": true,
     "children": [
       {"type": "Button", "name": "btn_ok", "tag": 3, "x": 150, "y": 50, "normal": "btn_n.png",
        "pressed": "btn_p.png", "title": "OK", "fontSize": 20, "titleColor": [1, 2, 3]},
       {"type": "Button", "name": "btn_sized", "w": 200, "h": 80, "normal": "btn_n.png"}
     ]},
    {"type": "Image", "name": "img", "image": "btn_d.png", "anchorX": 0, "anchorY": 0,
     "scaleX": 2, "visible": false, "z": 5},
    {"type": "Text", "name": "txt", "text": "Hello", "fontSize": 30, "opacity": 100,
     "color": [255, 0, 0], "textColor": [9, 8, 7, 200], "hAlign": "center"},
    {"type": "ScrollView", "name": "sv", "w": 300, "h": 200, "innerH": 600,
     "children": [{"type": "Widget", "name": "row", "w": 10, "h": 10, "touchEnabled": true}]},
    {"type": "PageView", "name": "pv", "w": 720, "h": 1280,
     "children": [{"type": "Panel", "name": "p1"}, {"type": "Panel", "name": "p2", "bgImage": "green.png"}]}
  ]
})";

TEST_F(LayoutReaderTest, BuildsTheTreeWithEveryMember) {
    std::string err;
    // The third argument names the source of the text. It serves as a label for messages, so no
    // start.json has to exist.
    Widget* root = LayoutReader::widgetFromJsonText(kLayout, &err, "start.json");
    ASSERT_NE(root, nullptr) << err;
    EXPECT_TRUE(err.empty());
    EXPECT_EQ(root->getTag(), 70);
    EXPECT_EQ(root->getContentSize(), Size(720, 1280));
    // No anchor is given in the layout, so this is the panel's default corner anchor. The button
    // below defaults to its centre instead.
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));
    auto* rootPanel = dynamic_cast<Layout*>(root);
    ASSERT_NE(rootPanel, nullptr);
    EXPECT_EQ(rootPanel->getBackGroundColor(), Color3B(10, 20, 30));
    EXPECT_EQ(rootPanel->getBackGroundColorOpacity(), 128);
    EXPECT_EQ(rootPanel->getBackGroundImageFile(), "green.png");
    EXPECT_FALSE(root->isTouchEnabled());

    // The cast gives null both for a missing name and for a widget of another kind, so the
    // assertion after it covers both before the pointer is used.
    auto* menus = dynamic_cast<Layout*>(root->seekWidgetByName("pl_menus"));
    ASSERT_NE(menus, nullptr);
    EXPECT_TRUE(menus->isClippingEnabled());
    EXPECT_EQ(menus->getPosition(), Vec2(100, 200));

    // Found from the root through the panel; the picture gives the size.
    auto* ok = dynamic_cast<Button*>(root->seekWidgetByName("btn_ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getParent(), menus);
    EXPECT_EQ(ok->getTag(), 3);
    EXPECT_EQ(ok->getPosition(), Vec2(150, 50));
    EXPECT_EQ(ok->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // 100x40 is the size of btn_n.png, as the layout gives this button no size. btn_sized uses the
    // same picture but states 200x80, which wins.
    EXPECT_EQ(ok->getContentSize(), Size(100, 40));
    EXPECT_EQ(ok->getTitleText(), "OK");
    EXPECT_EQ(ok->getTitleRenderer()->getSystemFontSize(), 20);
    // Three numbers in the layout leave the alpha at 255. The text's "textColor" has a fourth
    // number, 200, which is kept as its alpha.
    EXPECT_EQ(ok->getTitleRenderer()->getTextColor(), Color4B(1, 2, 3, 255));
    EXPECT_TRUE(ok->isTouchEnabled());
    // The typed lookup: the widget of that kind, else nothing (no root, another kind, no name).
    EXPECT_EQ(seekWidgetAs<Button>(root, "btn_ok", "test.json"), ok);
    EXPECT_EQ(seekWidgetAs<Text>(root, "btn_ok", "test.json"), nullptr);
    EXPECT_EQ(seekWidgetAs<Button>(root, "btn_none"), nullptr);
    EXPECT_EQ(seekWidgetAs<Button>(nullptr, "btn_ok", "test.json"), nullptr);
    auto* sized = dynamic_cast<Button*>(root->seekWidgetByName("btn_sized"));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->getContentSize(), Size(200, 80));

    auto* img = dynamic_cast<ImageView*>(root->seekWidgetByName("img"));
    ASSERT_NE(img, nullptr);
    // The size of btn_d.png, unscaled: "scaleX" 2 changes the scale and leaves the content size
    // alone.
    EXPECT_EQ(img->getContentSize(), Size(80, 30));
    EXPECT_FALSE(img->isVisible());
    EXPECT_EQ(img->getLocalZOrder(), 5);
    EXPECT_EQ(img->getScaleX(), 2);
    EXPECT_EQ(img->getScaleY(), 1);
    EXPECT_EQ(img->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FALSE(img->isTouchEnabled());

    auto* txt = dynamic_cast<Text*>(root->seekWidgetByName("txt"));
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->getString(), "Hello");
    EXPECT_EQ(txt->getFontSize(), 30);
    EXPECT_EQ(txt->getOpacity(), 100);
    // "color" and "textColor" are separate members: the first lands on the widget, the second on
    // the label that draws the text.
    EXPECT_EQ(txt->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(txt->getVirtualRenderer()->getTextColor(), Color4B(9, 8, 7, 200));
    EXPECT_EQ(txt->getVirtualRenderer()->getHorizontalAlignment(), TextHAlignment::CENTER);
    // Compared with the label and not with fixed numbers, since the measured text depends on the
    // font.
    EXPECT_EQ(txt->getContentSize(), txt->getVirtualRenderer()->getContentSize());

    auto* sv = dynamic_cast<ScrollView*>(root->seekWidgetByName("sv"));
    ASSERT_NE(sv, nullptr);
    EXPECT_TRUE(sv->isTouchEnabled());
    // Only "innerH" is given, so the inner width falls back to the view's own 300.
    EXPECT_EQ(sv->getInnerContainerSize(), Size(300, 600));
    Widget* row = root->seekWidgetByName("row");
    ASSERT_NE(row, nullptr);
    // Children of a scroll view go into its inner container, so the parent is not the view itself.
    // The search by name from the root still finds them.
    EXPECT_EQ(row->getParent(), sv->getInnerContainer());
    EXPECT_TRUE(row->isTouchEnabled());

    auto* pv = dynamic_cast<PageView*>(root->seekWidgetByName("pv"));
    ASSERT_NE(pv, nullptr);
    ASSERT_EQ(pv->getPageCount(), 2u);
    EXPECT_EQ(pv->getPages()[1]->getName(), "p2");
    // p2 has no size and takes the page view's. Its 10x10 background picture does not size it.
    EXPECT_EQ(pv->getPages()[1]->getContentSize(), Size(720, 1280));
}

TEST_F(LayoutReaderTest, ReadsAFileFromTheSearchPaths) {
    {
        // s_dir is the resource root set for each test, so the bare name is enough to find the
        // file. The inner scope closes the stream, which flushes the text to disk before the
        // reader opens it.
        std::ofstream f(s_dir + "/Layer.json");
        f << kLayout;
    }
    std::string err;
    Widget* root = LayoutReader::widgetFromJsonFile("Layer.json", &err);
    ASSERT_NE(root, nullptr) << err;
    EXPECT_NE(root->seekWidgetByName("btn_ok"), nullptr);

    {
        std::ofstream f(s_dir + "/Broken.json");
        // The doubled comma is on the third line of the text, which is the line the message must
        // name.
        f << "{\n  \"type\": \"Panel\",\n  \"w\": 10,,\n}";
    }
    EXPECT_EQ(LayoutReader::widgetFromJsonFile("Broken.json", &err), nullptr);
    EXPECT_NE(err.find("Broken.json"), std::string::npos) << err;
    EXPECT_NE(err.find("line 3"), std::string::npos) << err;

    EXPECT_EQ(LayoutReader::widgetFromJsonFile("NoSuchLayer.json", &err), nullptr);
    EXPECT_NE(err.find("NoSuchLayer.json"), std::string::npos) << err;
    EXPECT_NE(err.find("not found"), std::string::npos) << err;
    // The error pointer is optional.
    EXPECT_EQ(LayoutReader::widgetFromJsonFile("NoSuchLayer.json"), nullptr);
}

// Wraps one Widget in the given number of Panels, so nested(2) is Panel, Panel, Widget. Each
// opening adds an object and an array, closed in reverse order by "]}"; a depth of 0 gives the
// lone Widget.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"type":"Panel","children":[)";
    s += R"({"type":"Widget"})";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

TEST_F(LayoutReaderTest, BadInputGivesAClearError) {
    struct Case {
        const char* what;
        std::string json;
        std::vector<std::string> expect;  // substrings of the message
    };
    // Paths in the messages count children from 0, so Knob, first child of the second child, is
    // root.children[1].children[0]. Offsets also count from 0: the object in the trailing garbage
    // case fills 0 to 15, the space is 16 and the x is 17. The last two cases nest brackets far
    // deeper than any layout and must end in a message, not exhaust the stack; the closed one is
    // valid JSON and so fails only at the root check.
    const std::vector<Case> cases = {
        {"unknown type", R"({"type":"Slider"})", {"unknown widget type \"Slider\"", "root"}},
        {"unknown type deep", R"({"type":"Panel","children":[{"type":"Text"},{"type":"Panel","children":[{"type":"Knob"}]}]})",
         {"root.children[1].children[0]", "\"Knob\""}},
        {"missing type", R"({"name":"x"})", {"\"type\" is missing"}},
        {"type not a string", R"({"type":3})", {"\"type\" must be a string"}},
        {"truncated", R"({"type":"Panel",)", {"malformed JSON at offset"}},
        {"trailing garbage", R"({"type":"Panel"} x)", {"malformed JSON", "offset 17"}},
        {"empty", "", {"malformed JSON", "empty"}},
        {"root array", "[]", {"root of a layout must be a JSON object"}},
        {"x as text", R"({"type":"Panel","children":[{"type":"Button","name":"btn_ok","x":"10"}]})",
         {"root.children[0] (Button \"btn_ok\")", "\"x\" must be a number"}},
        {"fractional tag", R"({"type":"Panel","tag":1.5})", {"\"tag\" must be an integer"}},
        {"children object", R"({"type":"Panel","children":{}})", {"\"children\" must be an array"}},
        {"child not object", R"({"type":"Panel","children":[3]})", {"root.children[0]", "JSON object"}},
        {"short colour", R"({"type":"Panel","color":[1,2]})", {"\"color\" must be an array"}},
        {"colour out of range", R"({"type":"Panel","bgColor":[1,2,256]})", {"\"bgColor\""}},
        {"opacity out of range", R"({"type":"Image","opacity":300})", {"\"opacity\""}},
        {"visible as text", R"({"type":"Panel","visible":"yes"})", {"\"visible\" must be true or false"}},
        {"name not a string", R"({"type":"Panel","name":7})", {"\"name\" must be a string"}},
        {"unknown alignment", R"({"type":"Text","hAlign":"middle"})", {"\"hAlign\""}},
        {"negative size", R"({"type":"Panel","w":-5})", {"\"w\""}},
        {"picture name not text", R"({"type":"Button","normal":false})", {"\"normal\" must be a string"}},
        {"inner size as text", R"({"type":"ScrollView","innerH":"lots"})", {"\"innerH\""}},
        {"widgets nested too deep", nested(100), {"nested deeper"}},
        {"brackets without end", std::string(200000, '['), {"malformed JSON"}},
        {"arrays nested deep", std::string(100000, '[') + std::string(100000, ']'), {"root of a layout"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh string for each case, so a message left by the previous one cannot satisfy the
        // checks.
        std::string err;
        EXPECT_EQ(LayoutReader::widgetFromJsonText(c.json, &err, "bad.json"), nullptr);
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix.
        EXPECT_EQ(err.rfind("bad.json: ", 0), 0u) << err;
        for (const std::string& e : c.expect) EXPECT_NE(err.find(e), std::string::npos) << err;
    }
    // Nesting below the limit is fine.
    std::string err;
    // Together with nested(100) above, this places the depth limit between the two without fixing
    // its exact value.
    Widget* deep = LayoutReader::widgetFromJsonText(nested(40), &err);
    ASSERT_NE(deep, nullptr) << err;
}

}  // namespace
