// System-font labels: the text is laid out and rendered lazily, when it is drawn or measured.
#include "core/Label.h"

#include "platform/Texture.h"
#include "render/Canvas.h"

namespace ze {

// Setters only store the new value and mark the label dirty when it differs from the old one, so
// repeated calls with the same text cost nothing. The first visit, draw, size or texture query
// after that runs layoutIfNeeded, which replaces the cached texture and copies its size into the
// node. The text colour stays outside this cache: draw multiplies it in as a tint, so recolouring
// needs no new texture.
bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

Label* Label::create() {
    Label* l = new (std::nothrow) Label();
    if (l && l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& box, TextHAlignment h, TextVAlignment v) {
    Label* l = create();
    if (!l) return nullptr;
    // Fields are written directly, without markDirty, because a new label starts out dirty.
    l->m_text = text;
    l->m_style.fontName = fontName;
    l->m_style.fontSize = fontSize;
    l->m_style.box = box;
    l->m_style.hAlign = h;
    l->m_style.vAlign = v;
    return l;
}

Label::~Label() {
    // Gives back the reference taken in layoutIfNeeded.
    if (m_texture) m_texture->release();
}

void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    markDirty();
}

void Label::setSystemFontName(const std::string& name) {
    if (name == m_style.fontName) return;
    m_style.fontName = name;
    markDirty();
}

void Label::setSystemFontSize(float size) {
    if (size == m_style.fontSize) return;
    m_style.fontSize = size;
    markDirty();
}

void Label::setDimensions(float w, float h) {
    if (m_style.box == Size(w, h)) return;
    m_style.box = Size(w, h);
    markDirty();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    if (h == m_style.hAlign) return;
    m_style.hAlign = h;
    markDirty();
}

void Label::setVerticalAlignment(TextVAlignment v) {
    if (v == m_style.vAlign) return;
    m_style.vAlign = v;
    markDirty();
}

void Label::setTextColor(const Color4B& c) { m_textColor = c; }

void Label::layoutIfNeeded() const {
    if (!m_dirty) return;
    // Cleared even if no texture comes back, so a text that renders to nothing is not tried again
    // on every frame, only after the next change.
    m_dirty = false;
    if (m_texture) {
        m_texture->release();
        m_texture = nullptr;
    }
    Texture* tex = FontManager::getInstance()->renderText(m_text, m_style);
    Size size;
    if (tex) {
        tex->retain();
        m_texture = tex;
        size = tex->getContentSize();
    } else {
        // Without a texture the node still gets a measured size, so layout code that reads it
        // keeps working.
        size = FontManager::getInstance()->measureText(m_text, m_style);
    }
    // The content size is the node's own field: keep it in step so the transform and hit tests see it.
    const_cast<Label*>(this)->Node::setContentSize(size);
}

const Size& Label::getContentSize() const {
    layoutIfNeeded();
    return m_contentSize;
}

Texture* Label::getTexture() const {
    layoutIfNeeded();
    return m_texture;
}

void Label::visit(Canvas& canvas, const Affine& parentToWorld, bool parentDirty) {
    layoutIfNeeded();
    Node::visit(canvas, parentToWorld, parentDirty);
}

void Label::draw(Canvas& canvas, const Affine& nodeToWorld) {
    layoutIfNeeded();
    if (!m_texture) return;
    const Color3B& dc = getDisplayedColor();
    // Adding 127 before dividing by 255 rounds to the nearest value: 200 and 128 give (25600 +
    // 127) / 255 = 100, and a factor of 255 leaves the other one unchanged.
    Color3B tint((uint8_t)((m_textColor.r * dc.r + 127) / 255), (uint8_t)((m_textColor.g * dc.g + 127) / 255),
                 (uint8_t)((m_textColor.b * dc.b + 127) / 255));
    uint8_t op = (uint8_t)((m_textColor.a * getDisplayedOpacity() + 127) / 255);
    Size ts = m_texture->getContentSize();
    canvas.drawTexture(*m_texture, Rect(0, 0, ts.width, ts.height), nodeToWorld, ts, tint, op);
}

}  // namespace ze
