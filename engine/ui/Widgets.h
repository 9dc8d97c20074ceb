// The widget kinds the screens use: panel (layout), button, image, text, page view, scroll view.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Types.h"
#include "ui/Widget.h"

namespace ze {
class Sprite;
class Label;
class LayerColor;
namespace ui {

// A rectangle with an optional solid background colour and background picture.
class Layout : public Widget {
public:
    ZE_CREATE_FUNC(Layout)
    bool init() override;
    enum class BackGroundColorType { NONE, SOLID };
    void setBackGroundColorType(BackGroundColorType t);
    void setBackGroundColor(const Color3B& c);
    void setBackGroundColorOpacity(uint8_t o);
    const Color3B& getBackGroundColor() const { return m_bgColor; }
    uint8_t getBackGroundColorOpacity() const { return m_bgOpacity; }
    // Stretched over the layout's size; "" removes it.
    void setBackGroundImage(const std::string& file);
    const std::string& getBackGroundImageFile() const { return m_bgFile; }
    // Children outside the layout's rectangle are cut off.
    void setClippingEnabled(bool on) { m_clipping = on; }
    bool isClippingEnabled() const { return m_clipping; }
    void setContentSize(const Size& s) override;
    void draw(Canvas& canvas, const Affine& nodeToWorld) override;
    void visit(Canvas& canvas, const Affine& parentToWorld, bool parentDirty = false) override;
    std::string getDescription() const override { return "Layout"; }

protected:
    BackGroundColorType m_bgType = BackGroundColorType::NONE;
    Color3B m_bgColor{255, 255, 255};
    uint8_t m_bgOpacity = 255;
    std::string m_bgFile;
    Sprite* m_bgSprite = nullptr;
    bool m_clipping = false;
};

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;
    // "" keeps no picture for that state (the normal one is shown instead).
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);
    const std::string& getNormalFile() const { return m_normalFile; }
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontSize(float size);
    void setTitleFontName(const std::string& name);
    void setTitleColor(const Color3B& c);
    Label* getTitleRenderer() const { return m_title; }
    // Scale of the picture while pressed when there is no pressed picture.
    void setZoomScale(float s) { m_zoomScale = s; }
    void setEnabled(bool on) override;
    void setBright(bool on) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    std::string getDescription() const override { return "Button"; }

protected:
    void refreshPicture();
    std::string m_normalFile, m_pressedFile, m_disabledFile;
    Sprite* m_picture = nullptr;
    Label* m_title = nullptr;
    float m_zoomScale = 0.1f;
    bool m_pressed = false;
    bool m_sizeFromPicture = true;
};

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& file);
    bool init() override;
    void loadTexture(const std::string& file);
    const std::string& getFile() const { return m_file; }
    Sprite* getRenderer() const { return m_sprite; }
    std::string getDescription() const override { return "ImageView"; }

protected:
    std::string m_file;
    Sprite* m_sprite = nullptr;
};

class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& font, float size);
    bool init() override;
    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontSize(float size);
    float getFontSize() const;
    void setFontName(const std::string& name);
    void setTextColor(const Color4B& c);
    void setTextAreaSize(const Size& s);
    void setTextHorizontalAlignment(TextHAlignment h);
    void setTextVerticalAlignment(TextVAlignment v);
    Label* getVirtualRenderer() const { return m_label; }
    const Size& getContentSize() const override;
    std::string getDescription() const override { return "Text"; }

protected:
    Label* m_label = nullptr;
};

// Pages side by side; a horizontal drag turns them, reporting the turn to the listener.
class PageView : public Layout {
public:
    enum class EventType { TURNING };
    using PageCallback = std::function<void(Ref* sender, EventType)>;
    ZE_CREATE_FUNC(PageView)
    bool init() override;
    void addPage(Layout* page);
    void removeAllPages();
    const std::vector<Layout*>& getPages() const { return m_pages; }
    size_t getPageCount() const { return m_pages.size(); }
    // Scrolls to the page (animated over a short time); out-of-range indexes are clamped.
    void scrollToPage(long index);
    long getCurrentPageIndex() const { return m_current; }
    void addEventListener(const PageCallback& cb) { m_pageCallback = cb; }
    void setContentSize(const Size& s) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void update(float dt) override;
    std::string getDescription() const override { return "PageView"; }

protected:
    void layoutPages();
    std::vector<Layout*> m_pages;
    Node* m_container = nullptr;
    long m_current = 0;
    PageCallback m_pageCallback;
    float m_offset = 0, m_targetOffset = 0;
    bool m_dragging = false;
    bool m_childClaimed = false;
};

// A vertically scrolling view over an inner container.
class ScrollView : public Layout {
public:
    ZE_CREATE_FUNC(ScrollView)
    bool init() override;
    Layout* getInnerContainer() const { return m_inner; }
    void setInnerContainerSize(const Size& s);
    Size getInnerContainerSize() const;
    void jumpToTop();
    void jumpToBottom();
    void scrollToTop(float seconds);
    void setContentSize(const Size& s) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    std::string getDescription() const override { return "ScrollView"; }

protected:
    void clampInner();
    Layout* m_inner = nullptr;
};

}  // namespace ui
}  // namespace ze
