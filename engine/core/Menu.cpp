// Menus of picture items: the menu claims a touch that begins on an item and activates the item when
// the touch ends still over it.
#include "core/Menu.h"

#include "core/Director.h"
#include "core/Event.h"

namespace ze {

// Each item holds its pictures as child sprites and swaps their visibility to show the pressed
// state. The menu's single touch listener does the hit tests: a touch that begins on an item makes
// it m_active, moves toggle its pressed look, and the end of the touch activates it if it is still
// hit. The menu holds a reference on m_active from begin to end or cancel, so the item may leave
// the tree meanwhile.
MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::function<void(Ref*)>& callback) {
    Sprite* n = Sprite::create(normal);
    if (!n) return nullptr;
    MenuItemImage* item = new (std::nothrow) MenuItemImage();
    if (!item || !item->init()) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->m_callback = callback;
    item->m_normal = n;
    item->setContentSize(n->getContentSize());
    // Child positions count from the item's lower-left corner, so half the size is its middle: a
    // 100 x 40 picture goes to (50, 20).
    n->setPosition(n->getContentSize().width / 2, n->getContentSize().height / 2);
    item->addChild(n);
    if (!selected.empty()) {
        Sprite* s = Sprite::create(selected);
        // A selected picture that fails to load is not an error: m_selectedImg stays null and the
        // normal picture stays visible while pressed.
        if (s) {
            s->setPosition(n->getContentSize().width / 2, n->getContentSize().height / 2);
            s->setVisible(false);
            item->m_selectedImg = s;
            item->addChild(s);
        }
    }
    return item;
}

void MenuItemImage::activate() {
    if (!m_enabled) return;
    // The handler may remove the item: keep it alive for the call.
    RefPtr<MenuItemImage> keep(this);
    // Called through a copy, since the handler may replace m_callback with setCallback while it
    // runs.
    auto cb = m_callback;
    if (cb) cb(this);
}

void MenuItemImage::selected() {
    m_selected = true;
    if (m_selectedImg) {
        m_selectedImg->setVisible(true);
        m_normal->setVisible(false);
    }
}

void MenuItemImage::unselected() {
    m_selected = false;
    if (m_selectedImg) m_selectedImg->setVisible(false);
    if (m_normal) m_normal->setVisible(true);
}

Menu* Menu::create() { return create(std::vector<MenuItemImage*>{}); }

Menu* Menu::create(const std::vector<MenuItemImage*>& items) {
    Menu* m = new (std::nothrow) Menu();
    if (!m || !m->init()) {
        delete m;
        return nullptr;
    }
    m->autorelease();
    // An item listed twice is added once, because addChild refuses a node that already has a
    // parent.
    for (MenuItemImage* it : items)
        if (it) m->addItem(it);
    return m;
}

Menu::~Menu() {
    // A touch may still be in progress when the menu dies.
    if (m_active) m_active->release();
}

bool Menu::init() {
    // Covers the design area with its origin at the centre, so items placed at (0, 0) are centred.
    Size win = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(win);
    setPosition(win.width / 2, win.height / 2);

    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [this](Touch* t, Event*) {
        // Only one touch is followed at a time: while an item is active, a second finger is left
        // to the listeners behind.
        if (!m_enabled || !isVisibleInTree() || m_active) return false;
        MenuItemImage* item = itemForTouch(t->getLocation());
        if (!item) return false;
        m_active = item;
        item->retain();
        item->selected();
        return true;
    };
    l->onTouchMoved = [this](Touch* t, Event*) {
        if (!m_active) return;
        MenuItemImage* item = itemForTouch(t->getLocation());
        // Sliding off the item only drops the pressed look; sliding back restores it, as the touch
        // stays claimed.
        if (item == m_active) {
            if (!item->isSelected()) item->selected();
        } else if (m_active->isSelected()) {
            m_active->unselected();
        }
    };
    l->onTouchEnded = [this](Touch* t, Event*) {
        MenuItemImage* item = m_active;
        // Cleared before the handler can run: if that destroys the menu, ~Menu must not release
        // the same reference again.
        m_active = nullptr;
        if (!item) return;
        item->unselected();
        // The second hit test also rejects an item that was hidden or disabled during the touch.
        if (m_enabled && itemForTouch(t->getLocation()) == item) item->activate();
        item->release();
    };
    l->onTouchCancelled = [this](Touch*, Event*) {
        MenuItemImage* item = m_active;
        m_active = nullptr;
        if (!item) return;
        item->unselected();
        item->release();
    };
    // The lambdas capture a bare this, which holds because ~Node removes the listeners bound to
    // the node.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
    return true;
}

void Menu::addItem(MenuItemImage* item) {
    if (item) addChild(item);
}

MenuItemImage* Menu::itemForTouch(const Vec2& worldPoint) const {
    const auto& kids = getChildren();
    // Children are sorted back to front, so walking backwards lets the front-most of overlapping
    // items win.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // In the item's own space its scale, rotation and ancestors are already undone, so the
        // plain content size is the right box.
        Vec2 local = item->convertToNodeSpace(worldPoint);
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

}  // namespace ze
