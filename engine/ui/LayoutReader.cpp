// Reads JSON layout files into widget trees. Bad input of any kind ends in a null tree and a
// message naming the file, the widget's place in the tree and the fault.
#include "ui/LayoutReader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>

#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "ui/Widgets.h"

namespace ze {
namespace ui {

namespace {

using rapidjson::Value;

// Widgets nested deeper than this are refused (real layouts stay below ten).
constexpr int kMaxDepth = 64;

// Turns one parsed document into widgets by walking the JSON recursively from build(). Failure
// travels as null or false, while the text of the first fault waits in m_error for the caller.
// Members are looked up by key and never listed, so a misspelled or unknown member is passed over
// silently and the default stands. m_error is never cleared, so use a fresh Builder for each
// document.
class Builder {
public:
    explicit Builder(const std::string& source) : m_source(source) {}
    const std::string& error() const { return m_error; }

    // Depth first: create the widget, set its own content, then the common members, then its
    // children. path holds only the place in the tree, such as root.children[2]; the type and name
    // are added in a separate string, so they don't pile up in the paths of deeper widgets. One
    // bad descendant makes the whole result null.
    Widget* build(const Value& v, const std::string& path, int depth) {
        // The root is built at depth 1, so a widget at depth 64 is accepted and one at 65 refused.
        // This bounds the recursion of build() itself, which the iterative parser does not.
        if (depth > kMaxDepth) return fail(path, "widgets nested deeper than " + std::to_string(kMaxDepth));
        if (!v.IsObject()) return fail(path, "a widget must be a JSON object");
        auto typeIt = v.FindMember("type");
        if (typeIt == v.MemberEnd()) return fail(path, "member \"type\" is missing");
        if (!typeIt->value.IsString()) return fail(path, "member \"type\" must be a string");
        std::string type = typeIt->value.GetString();

        Widget* w = nullptr;
        // The type string picks the class here and later decides the static_casts in readContent,
        // attach and the ScrollView step below. A new type therefore has to be added consistently
        // in this chain, in isPanelKind and in readContent.
        if (type == "Panel") w = Layout::create();
        else if (type == "Button") w = Button::create();
        else if (type == "Image") w = ImageView::create();
        else if (type == "Text") w = Text::create();
        else if (type == "PageView") w = PageView::create();
        else if (type == "ScrollView") w = ScrollView::create();
        else if (type == "Widget") w = Widget::create();
        else return fail(path, "unknown widget type \"" + type + "\"");
        if (!w) return fail(path, "could not create a " + type);

        std::string where = path + " (" + type;
        auto nameIt = v.FindMember("name");
        // A name that is not a string is merely left out of the label here; readCommon reports it
        // as a type error.
        if (nameIt != v.MemberEnd() && nameIt->value.IsString())
            where += " \"" + std::string(nameIt->value.GetString()) + "\"";
        where += ")";

        // Content goes first because readCommon takes the widget's current size as the default for
        // w and h, and textures loaded by then can have set it. Explicit sizes are applied
        // afterwards and so have the last word.
        if (!readContent(v, type, w, where)) return nullptr;
        if (!readCommon(v, type, w, where)) return nullptr;
        // Runs after readCommon, so the inner size used as the default is the one the scroll view
        // holds once its own size is set, and before any child is attached.
        if (type == "ScrollView" && !readInner(v, static_cast<ScrollView*>(w), where)) return nullptr;

        auto childrenIt = v.FindMember("children");
        if (childrenIt != v.MemberEnd()) {
            if (!childrenIt->value.IsArray()) return fail(where, "member \"children\" must be an array");
            const Value& arr = childrenIt->value;
            for (rapidjson::SizeType i = 0; i < arr.Size(); ++i) {
                Widget* child = build(arr[i], path + ".children[" + std::to_string(i) + "]", depth + 1);
                // The child has already recorded its own message, with its own path, so nothing is
                // added on the way up.
                if (!child) return nullptr;
                attach(w, type, child, arr[i]);
            }
        }
        return w;
    }

    // Keeps only the first message. Returns a null Widget* so that build() can report and leave in
    // one statement.
    Widget* fail(const std::string& where, const std::string& what) {
        if (m_error.empty()) m_error = m_source + ": " + where + ": " + what;
        return nullptr;
    }

private:
    // The types that readContent may cast to Layout and whose anchor defaults to the bottom-left
    // corner instead of the centre.
    static bool isPanelKind(const std::string& t) { return t == "Panel" || t == "PageView" || t == "ScrollView"; }

    void attach(Widget* parent, const std::string& type, Widget* child, const Value& childJson) {
        // readCommon has already stored the JSON "z" in the child; it is read back because
        // addChild takes the order as an argument.
        int z = child->getLocalZOrder();
        if (type == "PageView") {
            auto* page = dynamic_cast<Layout*>(child);
            // Reading "type" without checks is fine here: build() returned a child, so the member
            // exists and is a string.
            std::string childType = childJson["type"].GetString();
            // Only a plain Panel becomes a page. A PageView or ScrollView may also be a Layout,
            // but like a Button it is added as an ordinary child.
            if (page && childType == "Panel") {
                static_cast<PageView*>(parent)->addPage(page);
                return;
            }
        }
        parent->addChild(child, z);  // a scroll view puts it into its inner container
    }

    // ---- typed member access: absent is fine, present with the wrong type is an error ----------
    bool number(const Value& v, const char* key, const std::string& where, float& out) {
        // FindMember yields the first match, so of duplicate keys the first one counts. When the
        // key is absent, out is left untouched; callers rely on this by filling it with the
        // default beforehand.
        auto it = v.FindMember(key);
        if (it == v.MemberEnd()) return true;
        if (!it->value.IsNumber()) return typeError(where, key, "a number");
        out = (float)it->value.GetDouble();
        return true;
    }
    bool integer(const Value& v, const char* key, const std::string& where, int& out) {
        auto it = v.FindMember(key);
        if (it == v.MemberEnd()) return true;
        // IsInt looks at how the number was written and at its range: 3 passes, while 3.0 and
        // 3000000000 are refused.
        if (!it->value.IsInt()) return typeError(where, key, "an integer");
        out = it->value.GetInt();
        return true;
    }
    bool byteValue(const Value& v, const char* key, const std::string& where, int& out) {
        auto it = v.FindMember(key);
        if (it == v.MemberEnd()) return true;
        // The range is checked here because callers narrow the result to uint8_t, where 256 would
        // otherwise wrap to 0.
        if (!it->value.IsInt() || it->value.GetInt() < 0 || it->value.GetInt() > 255)
            return typeError(where, key, "an integer from 0 to 255");
        out = it->value.GetInt();
        return true;
    }
    bool boolean(const Value& v, const char* key, const std::string& where, bool& out) {
        auto it = v.FindMember(key);
        if (it == v.MemberEnd()) return true;
        if (!it->value.IsBool()) return typeError(where, key, "true or false");
        out = it->value.GetBool();
        return true;
    }
    bool string(const Value& v, const char* key, const std::string& where, std::string& out) {
        auto it = v.FindMember(key);
        if (it == v.MemberEnd()) return true;
        if (!it->value.IsString()) return typeError(where, key, "a string");
        // Copies by length, so a string with an escaped zero character inside is kept whole.
        out.assign(it->value.GetString(), it->value.GetStringLength());
        return true;
    }
    // [r, g, b] (or [r, g, b, a] when allowAlpha), each 0..255.
    bool color(const Value& v, const char* key, const std::string& where, Color4B& out, bool allowAlpha,
               bool* present = nullptr) {
        // present lets a caller tell an absent colour from a given one, so that the widget's own
        // colour is left alone. out and present are set only after the whole array has passed.
        auto it = v.FindMember(key);
        if (present) *present = false;
        if (it == v.MemberEnd()) return true;
        const Value& a = it->value;
        const char* want = allowAlpha ? "an array [r, g, b] or [r, g, b, a] of integers 0..255"
                                      : "an array [r, g, b] of integers 0..255";
        if (!a.IsArray() || (a.Size() != 3 && !(allowAlpha && a.Size() == 4))) return typeError(where, key, want);
        // Alpha starts at 255, so [10, 20, 30] gives an opaque colour, and [10, 20, 30, 128]
        // replaces it.
        int c[4] = {255, 255, 255, 255};
        for (rapidjson::SizeType i = 0; i < a.Size(); ++i) {
            if (!a[i].IsInt() || a[i].GetInt() < 0 || a[i].GetInt() > 255) return typeError(where, key, want);
            c[i] = a[i].GetInt();
        }
        out = Color4B((uint8_t)c[0], (uint8_t)c[1], (uint8_t)c[2], (uint8_t)c[3]);
        if (present) *present = true;
        return true;
    }
    // Returns false, so the readers can use it directly as their result; the message itself is
    // stored through fail().
    bool typeError(const std::string& where, const char* key, const char* want) {
        fail(where, std::string("member \"") + key + "\" must be " + want);
        return false;
    }

    // ---- members of each kind ---------------------------------------------------------------
    bool readContent(const Value& v, const std::string& type, Widget* w, const std::string& where) {
        // Each branch reads and type-checks its members before it calls the first setter. The ||
        // chains stop at the first bad member, which is the one reported. A plain Widget matches
        // no branch and has no content of its own.
        if (isPanelKind(type)) {
            auto* l = static_cast<Layout*>(w);
            Color4B bg;
            bool hasBg = false;
            int bgOpacity = 255;
            std::string bgImage;
            // The default is whatever the freshly created widget uses, so leaving out "clip"
            // changes nothing.
            bool clip = l->isClippingEnabled();
            if (!color(v, "bgColor", where, bg, false, &hasBg) || !byteValue(v, "bgOpacity", where, bgOpacity) ||
                !string(v, "bgImage", where, bgImage) || !boolean(v, "clip", where, clip))
                return false;
            if (hasBg) {
                l->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
                l->setBackGroundColor(Color3B(bg.r, bg.g, bg.b));
            }
            // Set even without a bgColor. This is the opacity of the background colour alone,
            // separate from the common "opacity" member.
            l->setBackGroundColorOpacity((uint8_t)bgOpacity);
            if (!bgImage.empty()) l->setBackGroundImage(bgImage);
            l->setClippingEnabled(clip);
        } else if (type == "Button") {
            auto* b = static_cast<Button*>(w);
            std::string normal, pressed, disabled, title, fontName;
            float fontSize = 24;
            Color4B titleColor;
            bool hasTitleColor = false;
            if (!string(v, "normal", where, normal) || !string(v, "pressed", where, pressed) ||
                !string(v, "disabled", where, disabled) || !string(v, "title", where, title) ||
                !string(v, "fontName", where, fontName) || !number(v, "fontSize", where, fontSize) ||
                !color(v, "titleColor", where, titleColor, false, &hasTitleColor))
                return false;
            // Pictures that are not given are passed as empty strings.
            b->loadTextures(normal, pressed, disabled);
            b->setTitleFontName(fontName);
            b->setTitleFontSize(fontSize);
            if (hasTitleColor) b->setTitleColor(Color3B(titleColor.r, titleColor.g, titleColor.b));
            b->setTitleText(title);
        } else if (type == "Image") {
            std::string image;
            if (!string(v, "image", where, image)) return false;
            if (!image.empty()) static_cast<ImageView*>(w)->loadTexture(image);
        } else if (type == "Text") {
            auto* t = static_cast<Text*>(w);
            std::string text, fontName, hAlign, vAlign;
            float fontSize = 24, areaW = 0, areaH = 0;
            Color4B textColor;
            bool hasColor = false;
            if (!string(v, "text", where, text) || !string(v, "fontName", where, fontName) ||
                !number(v, "fontSize", where, fontSize) || !color(v, "textColor", where, textColor, true, &hasColor) ||
                !string(v, "hAlign", where, hAlign) || !string(v, "vAlign", where, vAlign) ||
                !number(v, "areaW", where, areaW) || !number(v, "areaH", where, areaH))
                return false;
            t->setFontName(fontName);
            t->setFontSize(fontSize);
            if (hasColor) t->setTextColor(textColor);
            // An absent or empty word keeps the widget's alignment; any other unknown word is an
            // error.
            if (!hAlign.empty()) {
                if (hAlign == "left") t->setTextHorizontalAlignment(TextHAlignment::LEFT);
                else if (hAlign == "center") t->setTextHorizontalAlignment(TextHAlignment::CENTER);
                else if (hAlign == "right") t->setTextHorizontalAlignment(TextHAlignment::RIGHT);
                else return typeError(where, "hAlign", "\"left\", \"center\" or \"right\"");
            }
            if (!vAlign.empty()) {
                if (vAlign == "top") t->setTextVerticalAlignment(TextVAlignment::TOP);
                else if (vAlign == "center") t->setTextVerticalAlignment(TextVAlignment::CENTER);
                else if (vAlign == "bottom") t->setTextVerticalAlignment(TextVAlignment::BOTTOM);
                else return typeError(where, "vAlign", "\"top\", \"center\" or \"bottom\"");
            }
            // One positive side is enough: areaW 200 alone gives an area of 200 x 0. With neither
            // given, the area is not touched.
            if (areaW > 0 || areaH > 0) t->setTextAreaSize(Size(areaW, areaH));
            t->setString(text);
        }
        return true;
    }

    // Members shared by all types. The defaults are set up first, then everything is read, and
    // only when all of it is valid are the setters called.
    bool readCommon(const Value& v, const std::string& type, Widget* w, const std::string& where) {
        std::string name;
        int tag = -1, z = 0, opacity = 255;
        float x = 0, y = 0;
        float anchorDefault = isPanelKind(type) ? 0.0f : 0.5f;
        float ax = anchorDefault, ay = anchorDefault;
        float scale = 1, sx = 1, sy = 1;
        bool visible = true;
        // Touch is on by default for the types that react to it themselves; "touchEnabled"
        // overrides this either way.
        bool touch = type == "Button" || type == "PageView" || type == "ScrollView";
        Color4B tint;
        bool hasTint = false;
        // The current size fills in a missing side: for a 100 x 40 picture, "w": 50 alone gives 50
        // x 40.
        Size size = w->getContentSize();
        float width = size.width, height = size.height;
        if (!string(v, "name", where, name) || !integer(v, "tag", where, tag) || !number(v, "x", where, x) ||
            !number(v, "y", where, y) || !number(v, "w", where, width) || !number(v, "h", where, height) ||
            !number(v, "anchorX", where, ax) || !number(v, "anchorY", where, ay) ||
            !number(v, "scale", where, scale) || !integer(v, "z", where, z) ||
            !boolean(v, "visible", where, visible) || !boolean(v, "touchEnabled", where, touch) ||
            !byteValue(v, "opacity", where, opacity) || !color(v, "color", where, tint, false, &hasTint))
            return false;
        // scaleX and scaleY override "scale" per axis, so they must be read after it: scale 2 with
        // scaleX 3 gives 3 across and 2 up.
        sx = sy = scale;
        if (!number(v, "scaleX", where, sx) || !number(v, "scaleY", where, sy)) return false;
        if (width < 0 || height < 0) return typeError(where, width < 0 ? "w" : "h", "a number >= 0");

        w->setName(name);
        w->setTag(tag);
        // Text sizes itself from its words; pictures size their widget unless w/h are given.
        if (type != "Text" && (v.HasMember("w") || v.HasMember("h"))) w->setContentSize(Size(width, height));
        w->setAnchorPoint(Vec2(ax, ay));
        w->setPosition(x, y);
        w->setScale(sx, sy);
        w->setLocalZOrder(z);
        w->setVisible(visible);
        w->setTouchEnabled(touch);
        w->setOpacity((uint8_t)opacity);
        if (hasTint) w->setColor(Color3B(tint.r, tint.g, tint.b));
        return true;
    }

    // Each inner side that is not given keeps its current length.
    bool readInner(const Value& v, ScrollView* s, const std::string& where) {
        Size inner = s->getInnerContainerSize();
        float iw = inner.width, ih = inner.height;
        if (!number(v, "innerW", where, iw) || !number(v, "innerH", where, ih)) return false;
        s->setInnerContainerSize(Size(iw, ih));
        return true;
    }

    std::string m_source;
    std::string m_error;
};

void lineAndColumn(const std::string& text, size_t offset, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Common exit for failures: the message is always logged, and also copied out when the caller
// passed a string. Returns null for the caller to pass on.
Widget* report(const std::string& message, std::string* error) {
    logText("LayoutReader: " + message);
    if (error) *error = message;
    return nullptr;
}

}  // namespace

Widget* LayoutReader::widgetFromJsonText(const std::string& text, std::string* error, const std::string& sourceName) {
    // Cleared at the start, so an empty string after the call means success even if the caller
    // reuses it.
    if (error) error->clear();
    rapidjson::Document doc;
    // The iterative parser keeps deeply nested input off the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    // Empty text and anything but white space after the root value also end up here.
    if (doc.HasParseError()) {
        size_t offset = doc.GetErrorOffset(), line, column;
        lineAndColumn(text, offset, line, column);
        char pos[96];
        std::snprintf(pos, sizeof pos, "malformed JSON at offset %zu (line %zu, column %zu): ", offset, line, column);
        return report(sourceName + ": " + pos + rapidjson::GetParseError_En(doc.GetParseError()), error);
    }
    if (!doc.IsObject()) return report(sourceName + ": the root of a layout must be a JSON object", error);
    Builder builder(sourceName);
    Widget* root = builder.build(doc, "root", 1);
    // Every null from build() has gone through fail(), so the message is never empty here.
    if (!root) return report(builder.error(), error);
    return root;
}

Widget* LayoutReader::widgetFromJsonFile(const std::string& fileName, std::string* error) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(fileName);
    if (full.empty()) return report(fileName + ": layout file not found on the search paths", error);
    bool ok = false;
    // ok tells an unreadable file from an empty one; the latter goes on to the parser and is
    // reported as malformed JSON.
    std::string text = files->getStringFromFile(full, &ok);
    if (!ok) return report(fileName + ": layout file could not be read", error);
    // Messages carry the name the caller gave, not the resolved full path.
    return widgetFromJsonText(text, error, fileName);
}

}  // namespace ui
}  // namespace ze
