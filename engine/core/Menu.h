// A menu of picture items: a touch that begins and ends on an item activates it.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Sprite.h"

namespace ze {

class EventListenerTouchOneByOne;

class MenuItemImage : public Node {
public:
    // Null when the normal picture cannot be loaded.
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::function<void(Ref*)>& callback);
    void setCallback(const std::function<void(Ref*)>& cb) { m_callback = cb; }
    void activate();
    void selected();
    void unselected();
    bool isSelected() const { return m_selected; }
    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }
    Sprite* getNormalImage() const { return m_normal; }
    Sprite* getSelectedImage() const { return m_selectedImg; }

protected:
    MenuItemImage() = default;
    Sprite* m_normal = nullptr;
    Sprite* m_selectedImg = nullptr;
    std::function<void(Ref*)> m_callback;
    bool m_selected = false, m_enabled = true;
};

// The menu is a node whose children are items; it claims (and swallows) a touch that begins on an
// enabled, visible item while the menu is visible in the tree.
class Menu : public Node {
public:
    static Menu* create();
    static Menu* create(const std::vector<MenuItemImage*>& items);
    template <class... I>
    static Menu* create(MenuItemImage* first, I*... rest) { return create(std::vector<MenuItemImage*>{first, rest...}); }
    bool init() override;
    void addItem(MenuItemImage* item);
    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }

protected:
    Menu() = default;
    ~Menu() override;
    MenuItemImage* itemForTouch(const Vec2& worldPoint) const;
    MenuItemImage* m_active = nullptr;
    bool m_enabled = true;
};

}  // namespace ze
