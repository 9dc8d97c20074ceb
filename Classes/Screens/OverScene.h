// The game-over screen: final score, gold reward, the share of players beaten, restart, home, share.
#pragma once
#include "core/Scene.h"
#include "ui/Widgets.h"

struct ShellRankPlacing;

class OverScene : public ze::Layer {
public:
    ZE_CREATE_FUNC(OverScene)
    // A new scene (tag 9) every time.
    static ze::Scene* createScene();
    // Tag of the layout's root widget.
    static const int ROOT_TAG = 70;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    void RecvResult();
    void onKeyReleased(int keyCode, ze::Event* event);

    virtual void initUI();
    virtual void goHomeCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    virtual void restartCallback(ze::Ref* sender, ze::ui::TouchEventType type);
    virtual void shareCallback(ze::Ref* sender, ze::ui::TouchEventType type);

    // Share of players beaten, 0 to 100, from the three counts of one placing answer.
    static int beatPercent(const ShellRankPlacing& placing);
    // Places the caption and the number side by side, touching, centred on x = 360.
    static void centreScoreTexts(ze::Node* caption, ze::Node* number);

    ze::ui::Widget* getRoot() const { return m_pRoot; }
    // Gold paid on entry (tests).
    int getRewardGold() const { return m_nRewardGold; }

protected:
    OverScene() = default;

    ze::ui::Widget* m_pRoot = nullptr;
    ze::ui::Text* m_pTxtScore = nullptr;
    ze::ui::Text* m_pTxtScoreNum = nullptr;
    ze::ui::Text* m_pTxtRewardGold = nullptr;
    ze::ui::Text* m_pTxtBeat = nullptr;
    ze::ui::Widget* m_pReserved1 = nullptr;
    ze::ui::Widget* m_pReserved2 = nullptr;
    bool m_bReward = false;
    int m_nRewardGold = 0;
};
