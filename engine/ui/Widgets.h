// The widget kinds the screens use: panel (layout), button, image, text, page view, scroll view.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Types.h"
#include "platform/Font.h"
#include "ui/Widget.h"

namespace ze {
class Texture;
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
    ~Layout() override;
    BackGroundColorType m_bgType = BackGroundColorType::NONE;
    Color3B m_bgColor{255, 255, 255};
    uint8_t m_bgOpacity = 255;
    std::string m_bgFile;
    Sprite* m_bgSprite = nullptr;  // unused: the background picture is drawn directly
    Texture* m_bgTexture = nullptr;  // retained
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
    // The sprite showing the current state's picture (tests, effects).
    Sprite* getPictureRenderer() const { return m_picture; }
    // An explicit size stretches the pictures over it; ignoreContentAdaptWithSize(true) goes back
    // to the normal picture's size.
    void setContentSize(const Size& s) override;
    void ignoreContentAdaptWithSize(bool ignore);
    // Scale of the picture while pressed when there is no pressed picture.
    void setZoomScale(float s) { m_zoomScale = s; }
    void setEnabled(bool on) override;
    void setBright(bool on) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;
    std::string getDescription() const override { return "Button"; }

protected:
    void refreshPicture();
    void layoutRenderers();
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
    // An explicit size stretches the picture over it.
    void setContentSize(const Size& s) override;
    void ignoreContentAdaptWithSize(bool ignore);
    std::string getDescription() const override { return "ImageView"; }

protected:
    void layoutRenderer();
    std::string m_file;
    Sprite* m_sprite = nullptr;
    bool m_sizeFromPicture = true;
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
    void syncSize() const;
    Label* m_label = nullptr;
};

// Pages side by side; a horizontal drag turns them, reporting the turn to the listener once the
// turn's scroll has ended. Touch-enabled pages (and widgets on them) still get their own touches:
// the page view follows their touches through interceptTouchEvent, and only once a touch has moved
// more than kTapSlop sideways does it take the touch over (the widget then hears CANCELED).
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
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    // A scene change drops touches without a word: a drag in progress is forgotten here.
    void onExit() override;
    std::string getDescription() const override { return "PageView"; }
    // Seconds a turn takes; a drag longer than this many units counts as a drag, not a tap.
    static constexpr float kTurnSeconds = 0.25f;
    static constexpr float kTapSlop = 10.0f;

protected:
    ~PageView() override;
    void layoutPages();
    void applyOffset();
    void dragBegan(Touch* touch);
    void dragMoved(Touch* touch, Widget* child);
    void dragEnded(Touch* touch);
    std::vector<Layout*> m_pages;
    Node* m_container = nullptr;
    long m_current = 0;
    PageCallback m_pageCallback;
    float m_offset = 0, m_targetOffset = 0;
    bool m_dragging = false;
    bool m_childClaimed = false;
    int m_touchId = -1;  // touch being followed, -1 when none
    float m_dragStartX = 0, m_dragStartOffset = 0;
    bool m_animating = false;
    float m_animFrom = 0, m_animTime = 0;
    long m_reported = 0;  // index last reported with TURNING
};

// A vertically scrolling view over an inner container (top of the content shown first, no
// scrolling past either end). Widgets inside keep their taps; a vertical move of more than kTapSlop
// turns the touch into a scroll, as in the page view.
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
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeAllChildren() override;
    void onExit() override;
    std::string getDescription() const override { return "ScrollView"; }
    static constexpr float kTapSlop = 10.0f;

protected:
    void clampInner();
    void dragBegan(Touch* touch);
    void dragMoved(Touch* touch, Widget* child);
    void dragEnded(Touch* touch);
    Layout* m_inner = nullptr;
    int m_touchId = -1;
    float m_dragStartY = 0, m_innerStartY = 0;
    bool m_dragging = false;
};

}  // namespace ui
}  // namespace ze
