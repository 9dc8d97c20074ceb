// The widget kinds: layout (panel), button, image, text, page view and vertical scroll view.
#include "ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "core/Action.h"
#include "core/Event.h"
#include "core/Label.h"
#include "core/Sprite.h"
#include "platform/Log.h"
#include "platform/Texture.h"
#include "render/Canvas.h"

namespace ze {
namespace ui {

// ------------------------------------------------------------------------------------ Layout

bool Layout::init() {
    // Implements the concrete widgets on top of Widget. Button, ImageView and Text wrap private
    // child nodes and keep these in step with their own content size. PageView and ScrollView keep
    // their contents in one inner node and scroll by moving it. Touches reach these two through
    // their own onTouch handlers or, when the touch began on a widget inside them, through
    // interceptTouchEvent; both ways lead to the same dragBegan, dragMoved and dragEnded. A move
    // beyond kTapSlop makes a drag out of a tap and takes the touch away from the inner widget.
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    return true;
}

Layout::~Layout() {
    if (m_bgTexture) m_bgTexture->release();
}

void Layout::setBackGroundColorType(BackGroundColorType t) { m_bgType = t; }
void Layout::setBackGroundColor(const Color3B& c) { m_bgColor = c; }
void Layout::setBackGroundColorOpacity(uint8_t o) { m_bgOpacity = o; }

void Layout::setBackGroundImage(const std::string& file) {
    // The old picture goes first, so an empty or missing file name leaves the panel without one.
    if (m_bgTexture) {
        m_bgTexture->release();
        m_bgTexture = nullptr;
    }
    m_bgFile = file;
    if (file.empty()) return;
    m_bgTexture = TextureCache::getInstance()->addImage(file);
    if (m_bgTexture) {
        m_bgTexture->retain();
    } else {
        log("Layout: background picture %s not found", file.c_str());
    }
}

void Layout::setContentSize(const Size& s) { Widget::setContentSize(s); }

void Layout::draw(Canvas& canvas, const Affine& nodeToWorld) {
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    uint8_t opacity = getDisplayedOpacity();
    if (m_bgType == BackGroundColorType::SOLID) {
        // The panel's own background opacity is scaled by the displayed one, rounding down: 128
        // and 128 give 16384 / 255 = 64. The picture below uses the displayed opacity alone.
        unsigned a = (unsigned)m_bgOpacity * opacity / 255;
        if (a > 0) canvas.fillRect(nodeToWorld, size, Color4B(m_bgColor, (uint8_t)a));
    }
    if (m_bgTexture && m_bgTexture->getPixelsWide() > 0 && m_bgTexture->getPixelsHigh() > 0) {
        float tw = (float)m_bgTexture->getPixelsWide(), th = (float)m_bgTexture->getPixelsHigh();
        // The quad keeps the texture's size and the transform does the stretching: a 100x50
        // picture on a 400x100 panel gets a = 4 and d = 2, so proportions are not kept.
        Affine stretch;
        stretch.a = size.width / tw;
        stretch.d = size.height / th;
        canvas.drawTexture(*m_bgTexture, Rect(0, 0, tw, th), nodeToWorld.concat(stretch), Size(tw, th),
                           getDisplayedColor(), opacity);
    }
}

void Layout::visit(Canvas& canvas, const Affine& parentToWorld, bool parentDirty) {
    if (!isVisible()) return;
    if (!m_clipping) {
        Widget::visit(canvas, parentToWorld, parentDirty);
        return;
    }
    // The mask needs the panel's world transform before Widget::visit runs, so it is worked out
    // here from the same parent transform.
    Affine toWorld = parentToWorld.concat(getNodeToParentTransform());
    canvas.beginStencil(1);
    // This rectangle is the mask, not a visible fill; its white has no effect on the panel's look.
    // What Widget::visit draws next is limited to it until endClip.
    canvas.fillRect(toWorld, getContentSize(), Color4B(255, 255, 255, 255));
    canvas.beginClippedContent(false);
    Widget::visit(canvas, parentToWorld, parentDirty);
    canvas.endClip();
}

// ------------------------------------------------------------------------------------ Button

Button* Button::create() {
    Button* b = new (std::nothrow) Button();
    if (b && b->init()) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    Button* b = create();
    if (b) b->loadTextures(normal, pressed, disabled);
    return b;
}

bool Button::init() {
    if (!Widget::init()) return false;
    m_picture = Sprite::create();
    m_title = Label::createWithSystemFont("", "", 24);
    if (!m_picture || !m_title) return false;
    m_picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Stays hidden until refreshPicture has a picture to show.
    m_picture->setVisible(false);
    m_title->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Negative and positive z put the picture below and the title above children added at the
    // default z of 0.
    addChild(m_picture, -1);
    addChild(m_title, 1);
    setCascadeColorEnabled(true);
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    m_normalFile = normal;
    m_pressedFile = pressed;
    m_disabledFile = disabled;
    refreshPicture();
}

void Button::loadTextureNormal(const std::string& file) {
    m_normalFile = file;
    refreshPicture();
}

void Button::loadTexturePressed(const std::string& file) {
    m_pressedFile = file;
    refreshPicture();
}

void Button::loadTextureDisabled(const std::string& file) {
    m_disabledFile = file;
    refreshPicture();
}

void Button::setTitleText(const std::string& text) { m_title->setString(text); }
std::string Button::getTitleText() const { return m_title->getString(); }
void Button::setTitleFontSize(float size) { m_title->setSystemFontSize(size); }
void Button::setTitleFontName(const std::string& name) { m_title->setSystemFontName(name); }
void Button::setTitleColor(const Color3B& c) { m_title->setTextColor(Color4B(c, 255)); }

void Button::setEnabled(bool on) {
    Widget::setEnabled(on);
    // Dropping the press here keeps the button from looking held when it is enabled again before
    // the finger lifts.
    if (!on) m_pressed = false;
    refreshPicture();
}

void Button::setBright(bool on) {
    Widget::setBright(on);
    refreshPicture();
}

void Button::setContentSize(const Size& s) {
    // An explicit size ends the sizing by picture; from now on layoutRenderers stretches the
    // pictures to this size.
    m_sizeFromPicture = false;
    Widget::setContentSize(s);
    layoutRenderers();
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    m_sizeFromPicture = ignore;
    refreshPicture();
}

// Picks the picture for the current state, then the size, then the placement. The order matters,
// as layoutRenderers scales the picture just chosen to the size just set. Every change of state or
// file name has to end here to become visible.
void Button::refreshPicture() {
    std::string file = m_normalFile;
    // A disabled or non-bright button without a disabled picture falls back to the normal one. The
    // pressed picture also needs m_highlighted, so it gives way to the normal one while the finger
    // is outside the button.
    if ((!m_enabled || !m_bright) && !m_disabledFile.empty()) {
        file = m_disabledFile;
    } else if (m_enabled && m_pressed && m_highlighted && !m_pressedFile.empty()) {
        file = m_pressedFile;
    }
    if (file.empty()) {
        m_picture->setVisible(false);
    } else if (file != m_picture->getFileName()) {
        if (m_picture->setTexture(file)) {
            m_picture->setVisible(true);
        } else {
            log("Button: picture %s not found", file.c_str());
            m_picture->setVisible(false);
        }
    } else {
        m_picture->setVisible(true);
    }
    // The size follows the normal picture even while another one is shown, so the touch area does
    // not change during a press.
    if (m_sizeFromPicture) {
        Size s;
        if (!m_normalFile.empty()) {
            if (Texture* t = TextureCache::getInstance()->addImage(m_normalFile)) s = t->getContentSize();
        }
        // The base version is called on purpose: Button::setContentSize would clear
        // m_sizeFromPicture.
        Widget::setContentSize(s);
    }
    layoutRenderers();
}

void Button::layoutRenderers() {
    const Size& size = getContentSize();
    m_picture->setPosition(size.width / 2, size.height / 2);
    m_title->setPosition(size.width / 2, size.height / 2);
    float sx = 1, sy = 1;
    Texture* tex = m_picture->getTexture();
    // A button set to 200x60 with a 100x30 picture gets the factors 2 and 2. When the size comes
    // from the picture, the normal picture stays at 1.
    if (!m_sizeFromPicture && tex && tex->getPixelsWide() > 0 && tex->getPixelsHigh() > 0) {
        sx = size.width / tex->getPixelsWide();
        sy = size.height / tex->getPixelsHigh();
    } else if (m_sizeFromPicture && tex && tex->getPixelsWide() > 0 && tex->getPixelsHigh() > 0 &&
               !m_normalFile.empty() && m_picture->getFileName() != m_normalFile) {
        // Pressed or disabled pictures of another size are fitted to the normal one.
        sx = size.width / tex->getPixelsWide();
        sy = size.height / tex->getPixelsHigh();
    }
    // Without a pressed picture the button grows a little while held.
    bool zoom = m_enabled && m_pressed && m_highlighted && m_pressedFile.empty();
    float z = zoom ? 1.0f + m_zoomScale : 1.0f;
    // Just the child nodes are zoomed; the content size, and with it the hit rectangle, stays as
    // it was.
    m_picture->setScale(sx * z, sy * z);
    m_title->setScale(z);
}

bool Button::onTouchBegan(Touch* touch, Event* event) {
    if (!Widget::onTouchBegan(touch, event)) return false;
    // Set after the base call, which decides whether the touch is claimed and sets m_highlighted,
    // the other half of the pressed look.
    m_pressed = true;
    refreshPicture();
    return true;
}

void Button::onTouchMoved(Touch* touch, Event* event) {
    Widget::onTouchMoved(touch, event);
    // The base call may have changed m_highlighted, because the finger crossed the edge or a
    // scrolling ancestor took the touch over.
    refreshPicture();
}

void Button::onTouchEnded(Touch* touch, Event* event) {
    // Cleared before the base call runs the listener, so a callback that refreshes the button
    // already draws it released.
    m_pressed = false;
    Widget::onTouchEnded(touch, event);
    refreshPicture();
}

void Button::onTouchCancelled(Touch* touch, Event* event) {
    m_pressed = false;
    Widget::onTouchCancelled(touch, event);
    refreshPicture();
}

void Button::onExit() {
    m_pressed = false;
    Widget::onExit();
    // Comes after the base call, which clears m_highlighted, so the button is back to its resting
    // look when it enters a scene again.
    refreshPicture();
}

// --------------------------------------------------------------------------------- ImageView

ImageView* ImageView::create() {
    ImageView* v = new (std::nothrow) ImageView();
    if (v && v->init()) {
        v->autorelease();
        return v;
    }
    delete v;
    return nullptr;
}

ImageView* ImageView::create(const std::string& file) {
    ImageView* v = create();
    if (v) v->loadTexture(file);
    return v;
}

bool ImageView::init() {
    if (!Widget::init()) return false;
    m_sprite = Sprite::create();
    if (!m_sprite) return false;
    m_sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_sprite->setVisible(false);
    addChild(m_sprite, -1);
    setCascadeColorEnabled(true);
    return true;
}

void ImageView::loadTexture(const std::string& file) {
    m_file = file;
    bool ok = !file.empty() && m_sprite->setTexture(file);
    if (!ok && !file.empty()) log("ImageView: picture %s not found", file.c_str());
    // Visibility doubles as the record that the last load worked; ignoreContentAdaptWithSize
    // relies on it.
    m_sprite->setVisible(ok);
    if (m_sizeFromPicture) {
        Texture* t = ok ? m_sprite->getTexture() : nullptr;
        // Without a picture the widget gets a default Size. The base call leaves m_sizeFromPicture
        // set, so the next picture sizes the widget again.
        Widget::setContentSize(t ? t->getContentSize() : Size());
    }
    layoutRenderer();
}

void ImageView::setContentSize(const Size& s) {
    m_sizeFromPicture = false;
    Widget::setContentSize(s);
    layoutRenderer();
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    m_sizeFromPicture = ignore;
    if (ignore) {
        Texture* t = m_sprite->getTexture();
        // A hidden sprite may still hold the texture of an earlier load, so the texture alone does
        // not prove that there is a picture to take the size from.
        Widget::setContentSize(t && m_sprite->isVisible() ? t->getContentSize() : Size());
    }
    layoutRenderer();
}

void ImageView::layoutRenderer() {
    const Size& size = getContentSize();
    m_sprite->setPosition(size.width / 2, size.height / 2);
    Texture* t = m_sprite->getTexture();
    // Width and height are fitted separately: a 50x50 picture in a 200x100 view is scaled by 4 and
    // 2.
    if (!m_sizeFromPicture && t && t->getPixelsWide() > 0 && t->getPixelsHigh() > 0) {
        m_sprite->setScale(size.width / t->getPixelsWide(), size.height / t->getPixelsHigh());
    } else {
        m_sprite->setScale(1);
    }
}

// -------------------------------------------------------------------------------------- Text

Text* Text::create() {
    Text* t = new (std::nothrow) Text();
    if (t && t->init()) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

Text* Text::create(const std::string& text, const std::string& font, float size) {
    Text* t = create();
    if (!t) return nullptr;
    // The font goes straight to the label, so the size is synced once, by setString at the end.
    t->m_label->setSystemFontName(font);
    t->m_label->setSystemFontSize(size);
    t->setString(text);
    return t;
}

bool Text::init() {
    if (!Widget::init()) return false;
    m_label = Label::createWithSystemFont("", "", 24);
    if (!m_label) return false;
    m_label->setAnchorPoint(Vec2(0, 0));
    m_label->setPosition(0, 0);
    addChild(m_label);
    setCascadeColorEnabled(true);
    syncSize();
    return true;
}

void Text::syncSize() const {
    // The widget's rectangle is the label's; the label sits at its bottom-left corner.
    const Size& s = m_label->getContentSize();
    // Written through Node and past const, because the const getter calls this too. The comparison
    // skips the write when nothing has changed.
    if (s != m_contentSize) const_cast<Text*>(this)->Node::setContentSize(s);
}

const Size& Text::getContentSize() const {
    // Syncing on every read also picks up changes made on the label directly, past this class's
    // setters. The null test covers calls made before init has created the label.
    if (m_label) syncSize();
    return m_contentSize;
}

void Text::setString(const std::string& text) {
    m_label->setString(text);
    syncSize();
}

const std::string& Text::getString() const { return m_label->getString(); }

void Text::setFontSize(float size) {
    m_label->setSystemFontSize(size);
    syncSize();
}

float Text::getFontSize() const { return m_label->getSystemFontSize(); }

void Text::setFontName(const std::string& name) {
    m_label->setSystemFontName(name);
    syncSize();
}

void Text::setTextColor(const Color4B& c) { m_label->setTextColor(c); }

void Text::setTextAreaSize(const Size& s) {
    m_label->setDimensions(s.width, s.height);
    syncSize();
}

void Text::setTextHorizontalAlignment(TextHAlignment h) {
    m_label->setHorizontalAlignment(h);
    syncSize();
}

void Text::setTextVerticalAlignment(TextVAlignment v) {
    m_label->setVerticalAlignment(v);
    syncSize();
}

// ---------------------------------------------------------------------------------- PageView

bool PageView::init() {
    if (!Layout::init()) return false;
    m_container = Node::create();
    if (!m_container) return false;
    Layout::addChild(m_container);
    setClippingEnabled(true);
    setTouchEnabled(true);
    // Page turns are animated in update, so they need the per-frame call.
    scheduleUpdate();
    return true;
}

PageView::~PageView() {
    // Gives back the references taken in addPage.
    for (Layout* p : m_pages) p->release();
}

void PageView::addPage(Layout* page) {
    // A page added twice would be retained twice and take up two places in the row.
    if (!page || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end()) return;
    // Retained before it leaves its old parent, whose reference may be the last one.
    page->retain();
    m_pages.push_back(page);
    if (page->getParent()) page->removeFromParentAndCleanup(false);
    m_container->addChild(page);
    layoutPages();
}

void PageView::removeAllPages() {
    for (Layout* p : m_pages) {
        p->removeFromParent();
        p->release();
    }
    m_pages.clear();
    m_current = 0;
    // Reset along with m_current, so that emptying the view is not reported as a page turn.
    m_reported = 0;
    m_offset = m_targetOffset = 0;
    m_animating = false;
    applyOffset();
}

void PageView::setContentSize(const Size& s) {
    Layout::setContentSize(s);
    // The container does not exist yet when a size is set before or during the base init.
    if (m_container) {
        layoutPages();
        // A resize shows the current page at once, without a turn: on page 2, a width going from
        // 300 to 400 moves the offset from 600 to 800.
        m_offset = m_targetOffset = m_current * s.width;
        m_animating = false;
        applyOffset();
    }
}

void PageView::layoutPages() {
    const Size& size = getContentSize();
    for (size_t i = 0; i < m_pages.size(); ++i) {
        Layout* page = m_pages[i];
        page->setContentSize(size);
        const Vec2& a = page->getAnchorPoint();
        // Pages stand side by side, and the anchor term makes up for pages not anchored at their
        // corner. At width 320, page 1 goes to x = 320 with anchor 0 and to x = 480 with anchor
        // 0.5.
        page->setPosition(i * size.width + a.x * size.width, a.y * size.height);
    }
}

void PageView::applyOffset() {
    // The offset grows to the right, so the container moves left by it.
    if (m_container) m_container->setPosition(-m_offset, 0);
}

void PageView::scrollToPage(long index) {
    if (m_pages.empty()) return;
    // With three pages, 7 becomes 2 and -1 becomes 0. The empty case has returned above, since it
    // has no valid index to clamp to.
    index = std::max(0L, std::min(index, (long)m_pages.size() - 1));
    // The current page changes right away, while the callback waits until update has finished the
    // turn.
    m_current = index;
    m_targetOffset = index * getContentSize().width;
    // Starting from the present offset lets a released drag or an interrupted turn go on without a
    // jump.
    m_animFrom = m_offset;
    m_animTime = 0;
    m_animating = true;
}

void PageView::update(float dt) {
    // While a finger drags, the offset belongs to dragMoved.
    if (!m_animating || m_dragging) return;
    m_animTime += dt;
    float t = std::min(1.0f, m_animTime / kTurnSeconds);
    // Fast at first, then slowing down: halfway through the time, t = 0.5 gives 0.75, so a turn
    // from 0 to 320 stands at 240.
    float eased = 1 - (1 - t) * (1 - t);
    m_offset = m_animFrom + (m_targetOffset - m_animFrom) * eased;
    if (t >= 1) {
        m_offset = m_targetOffset;
        m_animating = false;
    }
    applyOffset();
    // Reported once the turn is over, and just for a page other than the last one reported; a drag
    // that springs back to its page stays silent.
    if (!m_animating && m_reported != m_current) {
        m_reported = m_current;
        if (m_pageCallback) {
            // The callback may drop the last other reference to this page view.
            RefPtr<PageView> keep(this);
            PageCallback cb = m_pageCallback;
            cb(this, EventType::TURNING);
        }
    }
}

void PageView::onExit() {
    // A drag cut off by leaving the scene would otherwise leave the view resting between two
    // pages. The turn set up here plays when updates run.
    if (m_dragging) scrollToPage(m_current);
    m_touchId = -1;
    m_dragging = false;
    m_childClaimed = false;
    Layout::onExit();
}

void PageView::dragBegan(Touch* touch) {
    // One finger turns the pages (the same id again means its earlier touch was lost).
    if (m_touchId >= 0 && m_touchId != touch->getId()) return;
    m_touchId = touch->getId();
    m_dragStartX = touch->getLocation().x;
    m_dragStartOffset = m_offset;
    m_dragging = false;
}

void PageView::dragMoved(Touch* touch, Widget* child) {
    if (touch->getId() != m_touchId) return;
    float dx = touch->getLocation().x - m_dragStartX;
    if (!m_dragging) {
        // Movement up to kTapSlop still counts as a tap, so the inner widget keeps its touch and
        // the pages stand still.
        if (std::fabs(dx) <= kTapSlop) return;
        m_dragging = true;
        // The inner widget reports CANCELED, so a swipe that starts on a button does not press it.
        // There is no child when the touch began on the page view itself.
        if (child) child->stealTouch();
    }
    float maxOffset = m_pages.empty() ? 0 : (m_pages.size() - 1) * getContentSize().width;
    // Measured from the start of the touch and held between the first and last page. With three
    // pages of 320, a drag of -100 from offset 320 gives 420, and the offset cannot pass 640.
    m_offset = std::max(0.0f, std::min(maxOffset, m_dragStartOffset - dx));
    applyOffset();
}

void PageView::dragEnded(Touch* touch) {
    if (touch->getId() != m_touchId) return;
    m_touchId = -1;
    m_childClaimed = false;
    if (!m_dragging) return;  // a tap: the page's own handler decides what happens
    m_dragging = false;
    float w = getContentSize().width;
    float dx = touch->getLocation().x - m_dragStartX;
    // The nearest page wins by default: offset 420 at width 320 is 1.31, which rounds to page 1.
    long index = w > 0 ? std::lround(m_offset / w) : 0;
    // A drag of a sixth of the page turns it even when it did not pass the middle.
    long from = w > 0 ? std::lround(m_dragStartOffset / w) : 0;
    // In that example the start page is also 1, and 100 is more than 320 / 6 = 53.3, so the index
    // becomes 2. A step past either end is caught by the clamp in scrollToPage.
    if (index == from && std::fabs(dx) > w / 6) index = from + (dx < 0 ? 1 : -1);
    scrollToPage(index);
}

bool PageView::onTouchBegan(Touch* touch, Event* event) {
    if (!Layout::onTouchBegan(touch, event)) return false;
    dragBegan(touch);
    return true;
}

void PageView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    dragMoved(touch, nullptr);
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    dragEnded(touch);
}

void PageView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    // A cancelled drag is settled like a finished one, so the view still comes to rest on a page.
    dragEnded(touch);
}

void PageView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // Turning touch off or disabling the view also stops drags that begin on widgets inside it.
    if (sender == this || !m_touchEnabled || !m_enabled) return;
    switch (type) {
        case TouchEventType::BEGAN:
            if (m_touchId < 0) m_childClaimed = true;
            dragBegan(touch);
            break;
        // The sender goes along so that dragMoved can take the touch away from it.
        case TouchEventType::MOVED: dragMoved(touch, sender); break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED: dragEnded(touch); break;
    }
}

// -------------------------------------------------------------------------------- ScrollView

bool ScrollView::init() {
    if (!Layout::init()) return false;
    m_inner = Layout::create();
    if (!m_inner) return false;
    m_inner->setAnchorPoint(Vec2(0, 0));
    // Has to be the Layout version: m_inner is already set, so this class's own addChild would try
    // to add the container to itself.
    Layout::addChild(m_inner, 0);
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

void ScrollView::addChild(Node* child) {
    // Callers' children land in the moving container; until that exists they go to the view
    // itself. The overloads below follow the same rule.
    if (m_inner) m_inner->addChild(child); else Layout::addChild(child);
}
void ScrollView::addChild(Node* child, int z) {
    if (m_inner) m_inner->addChild(child, z); else Layout::addChild(child, z);
}
void ScrollView::addChild(Node* child, int z, int tag) {
    if (m_inner) m_inner->addChild(child, z, tag); else Layout::addChild(child, z, tag);
}
void ScrollView::addChild(Node* child, int z, const std::string& name) {
    if (m_inner) m_inner->addChild(child, z, name); else Layout::addChild(child, z, name);
}
void ScrollView::removeAllChildren() {
    // Empties the container but keeps it, as the other methods depend on it.
    if (m_inner) m_inner->removeAllChildren();
}

void ScrollView::setContentSize(const Size& s) {
    Layout::setContentSize(s);
    if (m_inner) {
        const Size& in = m_inner->getContentSize();
        // The container is kept at least as large as the view, which is what makes minY in
        // clampInner zero or less. A larger size set before is kept.
        m_inner->setContentSize(Size(std::max(in.width, s.width), std::max(in.height, s.height)));
        jumpToTop();
    }
}

void ScrollView::setInnerContainerSize(const Size& s) {
    const Size& view = getContentSize();
    // A smaller request is raised to the view's size: asking for a height of 300 in a view 400
    // high gives 400, and nothing scrolls.
    m_inner->setContentSize(Size(std::max(s.width, view.width), std::max(s.height, view.height)));
    jumpToTop();
}

Size ScrollView::getInnerContainerSize() const { return m_inner->getContentSize(); }

void ScrollView::clampInner() {
    float minY = getContentSize().height - m_inner->getContentSize().height;  // <= 0
    // With a view 400 high and contents 1000 high, y runs from -600, where the top shows, to 0,
    // where the bottom shows.
    float y = std::max(minY, std::min(0.0f, m_inner->getPositionY()));
    m_inner->setPosition(0, y);
}

void ScrollView::jumpToTop() {
    // A scrollToTop still running would go on moving the container after the jump.
    m_inner->stopAllActions();
    m_inner->setPosition(0, getContentSize().height - m_inner->getContentSize().height);
}

void ScrollView::jumpToBottom() {
    m_inner->stopAllActions();
    m_inner->setPosition(0, 0);
}

void ScrollView::scrollToTop(float seconds) {
    m_inner->stopAllActions();
    Vec2 top(0, getContentSize().height - m_inner->getContentSize().height);
    if (seconds <= 0) {
        m_inner->setPosition(top);
        return;
    }
    // The target is worked out now, from the present sizes. A jump, a new scroll or a finger
    // coming down stops the action.
    m_inner->runAction(MoveTo::create(seconds, top));
}

void ScrollView::onExit() {
    // The end of the touch may not arrive after leaving the scene, and a leftover id would make
    // dragBegan turn away other fingers. Unlike a page view, no position needs settling.
    m_touchId = -1;
    m_dragging = false;
    Layout::onExit();
}

void ScrollView::dragBegan(Touch* touch) {
    if (m_touchId >= 0 && m_touchId != touch->getId()) return;
    m_touchId = touch->getId();
    // Stopped before the start position is read, so a touch catches moving contents where they are
    // and the action does not work against the drag.
    m_inner->stopAllActions();
    m_dragStartY = touch->getLocation().y;
    m_innerStartY = m_inner->getPositionY();
    m_dragging = false;
}

void ScrollView::dragMoved(Touch* touch, Widget* child) {
    if (touch->getId() != m_touchId) return;
    float dy = touch->getLocation().y - m_dragStartY;
    if (!m_dragging) {
        // Only vertical travel counts, so a sideways swipe does not scroll here and can still turn
        // the pages of a page view around this one.
        if (std::fabs(dy) <= kTapSlop) return;
        m_dragging = true;
        if (child) child->stealTouch();
    }
    // Set from the start position plus the whole travel, then clamped: from -600, a finger 50 up
    // gives -550. Pulled past an end, the contents stay there until the finger has come back by
    // the excess.
    m_inner->setPosition(0, m_innerStartY + dy);
    clampInner();
}

void ScrollView::dragEnded(Touch* touch) {
    if (touch->getId() != m_touchId) return;
    // Frees the view for the next finger. The contents stay where the drag left them, with no
    // glide afterwards.
    m_touchId = -1;
    m_dragging = false;
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    if (!Layout::onTouchBegan(touch, event)) return false;
    dragBegan(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    // No child to take the touch from, as it began on the scroll view itself.
    dragMoved(touch, nullptr);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    dragEnded(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    dragEnded(touch);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (sender == this || !m_touchEnabled || !m_enabled) return;
    switch (type) {
        case TouchEventType::BEGAN: dragBegan(touch); break;
        // Passes the touched widget on, so that a drag starting on a button cancels its press once
        // the contents begin to move.
        case TouchEventType::MOVED: dragMoved(touch, sender); break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED: dragEnded(touch); break;
    }
}

}  // namespace ui
}  // namespace ze
