// The start menu: the mode buttons (opened through the table of modes), gold, share, feedback and
// the more-apps button. The modes themselves are in their scene files.
#include "Screens/StartSceneNZolt.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "AppDelegate.h"
#include "BaseHelper/BaseHelper.h"
#include "BaseHelper/ShareHelper.h"
#include "BaseHelperAndroid/BaseHelperAndroid.h"
#include "Gold/MyUserHelper.h"
#include "Gold/Reward.h"
#include "Public/CommendApp.h"
#include "Public/MoreExcitingScene.h"
#include "Shell/CUserDefaultConfig.h"
#include "Shell/GameDefine.h"
#include "Shell/ModeTable.h"
#include "VelmoraAd.h"
#include "core/Director.h"
#include "core/Event.h"
#include "platform/Log.h"
#include "ui/LayoutReader.h"

namespace {

// Button lookups in this file go through here, so the layout name is written once. The result may
// be null when the layout lacks the button, so callers check it before attaching a listener.
ze::ui::Button* findButton(ze::ui::Widget* parent, const char* name) {
    return ze::ui::seekWidgetAs<ze::ui::Button>(parent, name, "NZoltStartLayer.json");
}

// Language 1 selects the zh picture and any other value the en one. A null button is ignored, so
// callers can pass the result of a lookup without checking it.
void setPicture(ze::ui::Button* b, const char* zh, const char* en) {
    if (b) b->loadTextures(velmora::common::getSystemLanguage() == 1 ? zh : en, "", "");
}

}  // namespace

// The start tag and name go on the scene, not on the layer. If the layer cannot be created, the
// scene is still returned, but without a menu in it.
ze::Scene* StartSceneNZolt::createScene() {
    ze::Scene* scene = ze::Scene::create();
    scene->setTag(SCENE_TAG_START);
    scene->setName("start_scene");
    StartSceneNZolt* layer = StartSceneNZolt::create();
    if (layer) scene->addChild(layer);
    return scene;
}

// Fails when the base layer fails or when initUI leaves m_pRoot null, which is how a layout that
// did not load is reported. scheduleUpdate makes update run each frame, and that keeps the gold
// number current.
bool StartSceneNZolt::init() {
    if (!ze::Layer::init()) return false;
    setName("start_layer");
    scheduleUpdate();
    ze::EventListenerKeyboard* keys = ze::EventListenerKeyboard::create();
    // The lambda holds a bare this, so the listener must not outlive the layer. It is registered
    // against this node for that reason too.
    keys->onKeyReleased = [this](int code, ze::Event* e) { onKeyReleased(code, e); };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    initUI();
    return m_pRoot != nullptr;
}

// Loads the layout, then binds fields, pictures and listeners to the widgets found by name. Only a
// missing root stops it; a missing button or panel leaves its field null, and the rest of the menu
// still works.
void StartSceneNZolt::initUI() {
    std::string error;
    m_pRoot = ze::ui::LayoutReader::widgetFromJsonFile("NZoltStartLayer.json", &error);
    if (!m_pRoot) {
        ze::logText("start menu: " + error);
        return;
    }
    addChild(m_pRoot);

    using namespace std::placeholders;
    auto onStart = [this](ze::Ref* s, ze::ui::TouchEventType t) { startCallback(s, t); };

    // The mode buttons: the main row in pl_menus, whose pictures follow the language, and the board
    // sizes in pl_menu2 that the classic button shows. Every one of them goes to startCallback.
    struct StartButton {
        // A pointer to member, so one static table serves every instance: the loop writes the
        // widget it finds into this object's own field.
        ze::ui::Button* StartSceneNZolt::*member;
        bool inMenu2;
        const char* name;
        // Null means the button keeps the picture from the layout; the loop tests only this field,
        // so pictureEn must be set whenever this one is.
        const char* pictureZh;
        const char* pictureEn;
    };
    // The names do two jobs: they find the widget in the layout, and startCallback later reads
    // them back from the tapped node to choose the mode. A new mode button needs a row here and an
    // entry in the table of modes under the same name.
    static const StartButton kStartButtons[] = {
        {&StartSceneNZolt::m_pBtnMTetris, false, "btn_mtetris", "level_tetris_zh_ios.png", "level_tetris_en_ios.png"},
        {&StartSceneNZolt::m_pBtnMMerge, false, "btn_mmerge", "level_merge_zh.png", "level_merge_en.png"},
        {&StartSceneNZolt::m_pBtnMLine, false, "btn_mline", "level_line_zh.png", "level_line_en.png"},
        {&StartSceneNZolt::m_pBtnMLineUp, false, "btn_mlineup", "level_lineup_zh.png", "level_lineup_en.png"},
        {&StartSceneNZolt::m_pBtnMPop, false, "btn_mpop", "level_pop_zh.png", "level_pop_en.png"},
        {&StartSceneNZolt::m_pBtnMClassic, false, "btn_mclassic", "level_classic_zh.png", "level_classic_en.png"},
        {&StartSceneNZolt::m_pBtnM44, true, "btn_m44", nullptr, nullptr},
        {&StartSceneNZolt::m_pBtnM44s, true, "btn_m44s", nullptr, nullptr},
        {&StartSceneNZolt::m_pBtnM55, true, "btn_m55", nullptr, nullptr},
    };
    // Both panels must be found before the loop, which searches one or the other according to
    // inMenu2.
    m_pMenus = ze::ui::seekWidgetByName(m_pRoot, "pl_menus");
    m_pMenu2 = ze::ui::seekWidgetByName(m_pRoot, "pl_menu2");
    for (const StartButton& sb : kStartButtons) {
        ze::ui::Button* b = findButton(sb.inMenu2 ? m_pMenu2 : m_pMenus, sb.name);
        // Stored before the null test, so the field reflects what the layout really holds.
        this->*sb.member = b;
        if (!b) continue;
        b->addTouchEventListener(onStart);
        if (sb.pictureZh) setPicture(b, sb.pictureZh, sb.pictureEn);
    }
    m_pBtnShare = findButton(m_pRoot, "btn_share");
    m_pBtnFeedback = findButton(m_pRoot, "btn_feedback");
    if (m_pBtnShare)
        m_pBtnShare->addTouchEventListener([this](ze::Ref* s, ze::ui::TouchEventType t) { shareCallback(s, t); });
    if (m_pBtnFeedback)
        m_pBtnFeedback->addTouchEventListener(
            [this](ze::Ref* s, ze::ui::TouchEventType t) { feedbackCallback(s, t); });
    // The panel receives touches only to close itself: a tap on it runs the same toggle as the
    // classic button.
    if (m_pMenu2)
        m_pMenu2->addTouchEventListener([this](ze::Ref* s, ze::ui::TouchEventType t) { hiddenMenu2Callback(s, t); });

    m_pBtnMore = findButton(m_pRoot, "btn_more");
    if (m_pBtnMore) {
        // Starts hidden; showMoreGameCallBack reveals it if the query says so.
        m_pBtnMore->setVisible(false);
        m_pBtnMore->addTouchEventListener([this](ze::Ref* s, ze::ui::TouchEventType t) { moreGameCallback(s, t); });
    }
    // Handed to the scheduler with no delay, so the query is not made from inside initUI.
    scheduleOnce([this](float dt) { showMoreGameCallBack(dt); }, 0, "show_more_game");

    // Stands outside the null check above because setPicture accepts a null button.
    setPicture(m_pBtnMore, "btn_more.png", "btn_more_en.png");

    // The pop-up starts closed, so the first tap on the classic button opens it.
    if (m_pMenu2) m_pMenu2->setVisible(false);

    // The background covers exactly the root, whatever the picture's own size.
    ze::ui::ImageView* bg = ze::ui::ImageView::create("bg_start.png");
    if (bg) {
        bg->setName("img_start_bg");
        ze::Size pic = bg->getContentSize();
        ze::Size root = m_pRoot->getContentSize();
        // Width and height are scaled separately: a 360x640 picture on a 720x1600 root gets 2 and
        // 2.5, so it fills the root even if its proportions change. The size test prevents a
        // division by zero.
        if (pic.width > 0 && pic.height > 0) bg->setScale(root.width / pic.width, root.height / pic.height);
        // Anchored at its lower left corner, so the scaled picture grows up and to the right from
        // the layer's origin instead of around its centre.
        bg->setAnchorPoint(ze::Vec2(0, 0));
        addChild(bg, 0);
    }
    // The background was added after the root at order 0, so the root is raised to 1 to be drawn
    // over it.
    m_pRoot->setLocalZOrder(1);
    if (auto* rootLayout = dynamic_cast<ze::ui::Layout*>(m_pRoot)) {
        // The root's own fill would cover the picture behind it, so it is made fully transparent.
        // Only a Layout has this fill, hence the cast.
        rootLayout->setBackGroundColorOpacity(0);
    }

    ze::ui::Widget* gold = ze::ui::seekWidgetByName(m_pRoot, "pl_gold");
    if (gold) {
        // Stays null if the panel or the label is missing, and refreshUI then does nothing.
        m_pTxtGoldNum = dynamic_cast<ze::ui::Text*>(ze::ui::seekWidgetByName(gold, "txt_gold_num"));
        gold->setTouchEnabled(true);
        gold->addTouchEventListener([this](ze::Ref* s, ze::ui::TouchEventType t) { goldCallback(s, t); });
    }

    velmora::common::android::createPubLogo(this, ze::Vec2(180, 1200), ze::Size(300, 100), 1, ze::Vec2(0.5f, 0.5f));
}

// These steps belong to entering the screen, not to building it, so they run on each entry while
// init runs once per layer.
void StartSceneNZolt::onEnter() {
    ze::Layer::onEnter();
    VelmoraAd::hideBanner();
    velmora::common::checkComment(commentReward, COMMENT_REWARD_INTERVAL);
}

void StartSceneNZolt::update(float dt) { refreshUI(); }

// Polls the balance instead of waiting for a notice, so code that pays or spends gold need not
// know about this label.
void StartSceneNZolt::refreshUI() {
    if (!m_pTxtGoldNum) return;
    char buf[32];
    snprintf(buf, sizeof buf, "%d", MyUserHelper::getInstance()->getTotalUserGold());
    // The label is written only when the number differs, which spares it a text change on every
    // frame.
    if (m_pTxtGoldNum->getString() != buf) m_pTxtGoldNum->setString(buf);
}

// Shared by all mode buttons, which it tells apart by node name. For a real mode the order is:
// copy its record, build its scene, number a first visit, then switch scenes. Unknown names are
// ignored.
void StartSceneNZolt::startCallback(ze::Ref* sender, ze::ui::TouchEventType type) {
    if (type != ze::ui::TouchEventType::ENDED) return;
    ze::Node* node = dynamic_cast<ze::Node*>(sender);
    if (!node) return;
    const std::string& name = node->getName();
    // Handled before the table lookup because this button opens the board sizes instead of a mode.
    if (name == "btn_mclassic") {
        showOrHiddenModeClassic();
        return;
    }
    const MODE_ENTRY* mode = Mode_FindByButton(name.c_str());
    if (!mode) return;

    // Copied before createScene, so whatever runs while the new scene is built already sees the
    // chosen mode.
    CurGameSet = *mode->set;
    ze::Scene* scene = mode->createScene();
    if (!scene) return;
    // The first visit of a kind of mode takes the next click-order number.
    CUserDefaultConfig* cfg = CUserDefaultConfig::GetInstance();
    // The mode entry holds pointers to a config member and to its setter, so this code names no
    // particular mode. Zero means not opened yet; later visits keep their number.
    if (cfg->*(mode->clickOrder) == 0) {
        int m = 0;
        // Takes the highest number given so far: with orders 2, 0 and 1, opening the mode that has
        // 0 gives it 3. The first mode ever opened gets 1.
        for (const MODE_ENTRY& e : Mode_All()) m = std::max(m, cfg->*(e.clickOrder));
        (cfg->*(mode->setClickOrder))(m + 1);
    }
    ze::Director::getInstance()->replaceScene(scene, 1.0f);
    velmora::common::onEvent(CurGameSet.gameKey);
}

void StartSceneNZolt::showOrHiddenModeClassic() {
    if (m_pMenu2) m_pMenu2->setVisible(!m_pMenu2->isVisible());
}

void StartSceneNZolt::hiddenMenu2Callback(ze::Ref* sender, ze::ui::TouchEventType type) {
    if (type == ze::ui::TouchEventType::ENDED) showOrHiddenModeClassic();
}

void StartSceneNZolt::shareCallback(ze::Ref* sender, ze::ui::TouchEventType type) {
    if (type == ze::ui::TouchEventType::ENDED) shareApp(-1);
}

void StartSceneNZolt::feedbackCallback(ze::Ref* sender, ze::ui::TouchEventType type) {
    if (type == ze::ui::TouchEventType::ENDED) velmora::common::showFeedback();
}

void StartSceneNZolt::goldCallback(ze::Ref* sender, ze::ui::TouchEventType type) {
    if (type == ze::ui::TouchEventType::ENDED) showGoldGet();
}

// Pushed, not replaced, so this menu stays on the scene stack underneath and comes back when the
// pushed scene is popped.
void StartSceneNZolt::moreGameCallback(ze::Ref* sender, ze::ui::TouchEventType type) {
    if (type != ze::ui::TouchEventType::ENDED) return;
    ze::Scene* scene = CMoreExcitingScene::create();
    if (scene) ze::Director::getInstance()->pushScene(scene);
}

void StartSceneNZolt::showMoreGameCallBack(float dt) {
    // The answer comes from the previous query (cache file); this call refreshes it in the background.
    const char* version = velmora::common::getAppVersion();
    // strtod stops at the first character that cannot continue the number, so "2.1.3" gives 2.1. A
    // null version counts as 0.
    float v = (float)strtod(version ? version : "0", nullptr);
    // The query stands first in the condition, so it is made even when the layout has no such
    // button. A negative answer changes nothing, as the button is already hidden.
    if (GetOpenAppInfo(velmora::common::getAppPkgName(), v) && m_pBtnMore) m_pBtnMore->setVisible(true);
}

// Backspace does the same as the back key, which gives keyboards without one a way to reach the
// exit prompt.
void StartSceneNZolt::onKeyReleased(int keyCode, ze::Event* event) {
    if (keyCode == ze::KEY_BACK || keyCode == ze::KEY_BACKSPACE) velmora::common::showExitGame();
}
