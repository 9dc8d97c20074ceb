// A text label in a system font; the text is drawn white and tinted by the label's text colour.
#pragma once
#include <string>

#include "core/Node.h"
#include "platform/Font.h"

namespace ze {

class Texture;

class Label : public Node {
public:
    // fontName such as "Arial" ("" for the default); box 0 x 0 for no wrapping.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& box = Size(),
                                       TextHAlignment h = TextHAlignment::LEFT,
                                       TextVAlignment v = TextVAlignment::TOP);
    static Label* create();
    // Labels are centred on their position.
    bool init() override;

    virtual void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setSystemFontName(const std::string& name);
    const std::string& getSystemFontName() const { return m_style.fontName; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return m_style.fontSize; }
    void setDimensions(float w, float h);
    Size getDimensions() const { return m_style.box; }
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return m_style.hAlign; }
    // Colour of the glyphs (the node colour tints as well).
    void setTextColor(const Color4B& c);
    const Color4B& getTextColor() const { return m_textColor; }

    // The content size follows the text; reading it lays the text out if needed.
    const Size& getContentSize() const override;
    void draw(Canvas& canvas, const Affine& nodeToWorld) override;
    // Lays the text out first so that the transform sees the current content size.
    void visit(Canvas& canvas, const Affine& parentToWorld, bool parentDirty = false) override;
    // The rendered text (white with alpha coverage); null for an empty text.
    Texture* getTexture() const;

protected:
    Label() = default;
    ~Label() override;
    void layoutIfNeeded() const;
    void markDirty() { m_dirty = true; }

    std::string m_text;
    TextStyle m_style;
    Color4B m_textColor{255, 255, 255, 255};
    mutable Texture* m_texture = nullptr;
    mutable bool m_dirty = true;
};

}  // namespace ze
