// The start menu: one button per mode family, the classic-board pop-up, the gold balance, share,
// feedback and the more-apps button.
#pragma once
#include "core/Scene.h"
#include "ui/Widgets.h"

// Scene tags the lifecycle handlers read.
enum SceneTag {
    // The values are written out and 3 is not used, so adding a tag must not renumber the others:
    // code may compare against the plain numbers.
    SCENE_TAG_START = 0,
    SCENE_TAG_CLASSIC = 1,
    SCENE_TAG_TETRIS = 2,
    SCENE_TAG_LINE = 4,
    SCENE_TAG_MERGE = 5,
    SCENE_TAG_LINEUP = 6,
    SCENE_TAG_POP = 7,
    SCENE_TAG_RANK = 8,
    SCENE_TAG_OVER = 9,
};

// The menu layer. init builds everything through initUI; afterwards update refreshes the gold
// number and the callbacks react to touches. A mode is chosen by the name of the tapped button,
// not by the pointer fields below.
class StartSceneNZolt : public ze::Layer {
public:
    ZE_CREATE_FUNC(StartSceneNZolt)
    // A new scene with a new menu every time.
    static ze::Scene* createScene();

    bool init() override;
    virtual void initUI();
    void onEnter() override;
    void update(float dt) override;
    void refreshUI();

    void startCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    // A toggle, not a setter: calling it twice leaves the pop-up as it was.
    void showOrHiddenModeClassic();
    void hiddenMenu2Callback(ze::Ref* sender, ze::ui::TouchEventType type);
    void shareCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    void feedbackCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    void goldCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    void moreGameCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    void showMoreGameCallBack(float dt);
    void onKeyReleased(int keyCode, ze::Event* event);

    // Null until initUI has loaded the layout.
    ze::ui::Widget* getRoot() const { return m_pRoot; }
    ze::ui::Widget* getMenu2() const { return m_pMenu2; }

protected:
    StartSceneNZolt() = default;

    // This and the fields below point at widgets held by the node tree and are not deleted here.
    // Each one may be null if its widget was not found.
    ze::ui::Widget* m_pRoot = nullptr;
    ze::ui::Button* m_pBtnM44 = nullptr;
    ze::ui::Button* m_pBtnM44s = nullptr;
    ze::ui::Button* m_pBtnM55 = nullptr;
    ze::ui::Button* m_pBtnMTetris = nullptr;
    ze::ui::Button* m_pBtnMClassic = nullptr;
    ze::ui::Button* m_pBtnMMerge = nullptr;
    ze::ui::Button* m_pBtnMLine = nullptr;
    ze::ui::Button* m_pBtnMLineUp = nullptr;
    ze::ui::Button* m_pBtnMPop = nullptr;
    ze::ui::Button* m_pBtnShare = nullptr;
    ze::ui::Button* m_pBtnFeedback = nullptr;
    ze::ui::Button* m_pBtnMore = nullptr;
    ze::ui::Widget* m_pMenus = nullptr;
    ze::ui::Widget* m_pMenu2 = nullptr;
    ze::ui::Text* m_pTxtGoldNum = nullptr;
};
