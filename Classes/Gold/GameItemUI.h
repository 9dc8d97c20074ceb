// The item dialog: the item's name, description, price and the player's gold, with OK and cancel.
// A layer over the screen that owns it; hidden and shown, never rebuilt. While shown, Enter or
// Space is OK and Escape is cancel.
#pragma once
#include <functional>
#include <string>

#include "Gold/GameItem.h"
#include "core/Scene.h"
#include "ui/Widgets.h"

class GameItemUI : public ze::Layer {
public:
    ZE_CREATE_FUNC(GameItemUI)
    // A new dialog at (0, 0) added to parent with local z-order 200.
    static GameItemUI* getInstance(ze::Node* parent);

    bool init() override;
    virtual bool initUI();
    void showGameItem(const GAME_ITEM& item, const std::string& priceText, std::function<void()> ok,
                      std::function<void()> cancel);
    void showGameItem2(const std::string& title, const std::string& info, const std::string& memo,
                       const std::string& picture, const std::string& priceText, std::function<void()> ok,
                       std::function<void()> cancel);
    void hiddenUI();

    void okCallBack(ze::Ref* sender, ze::ui::TouchEventType type);
    void cancelCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    void goldCallback(ze::Ref* sender, ze::ui::TouchEventType type);

    ze::ui::Widget* getRootWidget() const { return m_pRoot; }

protected:
    GameItemUI() = default;

    ze::ui::Widget* m_pRoot = nullptr;
    ze::ui::Text* m_pTitle = nullptr;
    ze::ui::Text* m_pInfo = nullptr;
    ze::ui::Text* m_pMemo = nullptr;
    ze::ui::Text* m_pUserGold = nullptr;
    ze::ui::Text* m_pPrice = nullptr;
    ze::ui::ImageView* m_pItemImg = nullptr;
    ze::ui::Button* m_pBtnOk = nullptr;
    ze::ui::Button* m_pBtnCancel = nullptr;
    std::function<void()> m_okCallback;
    std::function<void()> m_cancelCallback;
};
