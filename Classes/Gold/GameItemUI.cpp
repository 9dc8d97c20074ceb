// The item dialog: title, text, picture and price of one item, the player's gold, and its keys
// (Enter/Space buy, Escape closes). It only reports the choice: the price rule is GameItem's, and
// charging the gold and using the item are left to the board that opened it.
#include "Gold/GameItemUI.h"

#include "BaseHelper/BaseHelper.h"
#include "Gold/MyUserHelper.h"
#include "VelmoraAd.h"
#include "core/Director.h"
#include "core/Event.h"
#include "platform/Log.h"
#include "ui/LayoutReader.h"

using ze::ui::TouchEventType;

GameItemUI* GameItemUI::getInstance(ze::Node* parent) {
    GameItemUI* ui = GameItemUI::create();
    if (!ui) return nullptr;
    ui->setPosition(0, 0);
    if (parent) parent->addChild(ui, 200);
    return ui;
}

bool GameItemUI::init() {
    if (!ze::Layer::init()) return false;
    // While shown the dialog has the keyboard: Enter or Space buys, Escape closes without charge,
    // and the board behind hears no key.
    auto* keys = ze::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](int, ze::Event* ev) {
        if (isVisibleInTree()) ev->stopPropagation();
    };
    keys->onKeyReleased = [this](int code, ze::Event* ev) {
        if (!isVisibleInTree()) return;
        ev->stopPropagation();
        if (code == ze::KEY_ENTER || code == ze::KEY_SPACE) okCallBack(this, TouchEventType::ENDED);
        else if (code == ze::KEY_BACK || code == ze::KEY_BACKSPACE) cancelCallback(this, TouchEventType::ENDED);
    };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return initUI();
}

bool GameItemUI::initUI() {
    std::string error;
    m_pRoot = ze::ui::LayoutReader::widgetFromJsonFile("GameItemLayer.json", &error);
    if (!m_pRoot) {
        ze::log("GameItemUI: %s", error.c_str());
        return false;
    }
    addChild(m_pRoot);
    m_pPrice = ze::ui::seekWidgetAs<ze::ui::Text>(m_pRoot, "txt_item_price");
    m_pUserGold = ze::ui::seekWidgetAs<ze::ui::Text>(m_pRoot, "txt_user_gold");
    m_pBtnOk = ze::ui::seekWidgetAs<ze::ui::Button>(m_pRoot, "btn_ok");
    m_pBtnCancel = ze::ui::seekWidgetAs<ze::ui::Button>(m_pRoot, "btn_cancel");
    m_pItemImg = ze::ui::seekWidgetAs<ze::ui::ImageView>(m_pRoot, "img_item");
    m_pTitle = ze::ui::seekWidgetAs<ze::ui::Text>(m_pRoot, "txt_item_title");
    m_pInfo = ze::ui::seekWidgetAs<ze::ui::Text>(m_pRoot, "txt_item_info");
    m_pMemo = ze::ui::seekWidgetAs<ze::ui::Text>(m_pRoot, "txt_item_memo");

    if (m_pMemo) {
        if (!VelmoraAd::isSupportAdsWall()) {
            m_pMemo->setVisible(false);
        } else {
            m_pMemo->setTouchEnabled(true);
            m_pMemo->addTouchEventListener(
                [this](ze::Ref* s, TouchEventType t) { goldCallback(s, t); });
        }
    }
    bool zh = velmora::common::getSystemLanguage() == 1;
    if (m_pBtnOk) {
        m_pBtnOk->loadTextures(zh ? "item_btn_shiyong_zh.png" : "item_btn_shiyong_en.png", "", "");
        m_pBtnOk->addTouchEventListener([this](ze::Ref* s, TouchEventType t) { okCallBack(s, t); });
    }
    if (m_pBtnCancel) {
        m_pBtnCancel->loadTextures(zh ? "item_btn_quxiao_zh.png" : "item_btn_quxiao_en.png", "", "");
        m_pBtnCancel->addTouchEventListener([this](ze::Ref* s, TouchEventType t) { cancelCallback(s, t); });
    }
    hiddenUI();
    return true;
}

void GameItemUI::showGameItem(const GAME_ITEM& item, const std::string& priceText, std::function<void()> ok,
                              std::function<void()> cancel) {
    bool zh = velmora::common::getSystemLanguage() == 1;
    showGameItem2(zh ? item.titleZh : item.titleEn, zh ? item.infoZh : item.infoEn, zh ? item.memoZh : item.memoEn,
                  item.picture ? item.picture : "", priceText, std::move(ok), std::move(cancel));
}

void GameItemUI::showGameItem2(const std::string& title, const std::string& info, const std::string& memo,
                               const std::string& picture, const std::string& priceText, std::function<void()> ok,
                               std::function<void()> cancel) {
    if (m_pTitle) m_pTitle->setString(title);
    if (m_pInfo) m_pInfo->setString(info);
    if (m_pMemo) m_pMemo->setString(memo);
    if (m_pPrice) m_pPrice->setString(priceText);
    if (m_pUserGold) m_pUserGold->setString(std::to_string(MyUserHelper::getInstance()->getTotalUserGold()));
    if (m_pItemImg && !picture.empty()) m_pItemImg->loadTexture(picture);
    m_okCallback = std::move(ok);
    m_cancelCallback = std::move(cancel);
    setVisible(true);
}

void GameItemUI::hiddenUI() { setVisible(false); }

void GameItemUI::okCallBack(ze::Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // The callback may show the dialog again (a toast, a new offer): hide first would undo that,
    // so keep a copy, run it, then hide as the dialog promises.
    std::function<void()> fn = m_okCallback;
    if (fn) fn();
    hiddenUI();
}

void GameItemUI::cancelCallback(ze::Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    std::function<void()> fn = m_cancelCallback;
    if (fn) fn();
    hiddenUI();
}

void GameItemUI::goldCallback(ze::Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    showGoldGet();
    hiddenUI();
}
