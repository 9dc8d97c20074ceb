// The game-over screen: score, best, reward, the share of players beaten, replay and home. The
// ranking exchange behind the placing is the ranking service's.
#include "Screens/OverScene.h"

#include "AppDelegate.h"
#include "BaseHelper/BaseHelper.h"
#include "GameReputationLayer.h"
#include "Gold/MyUserHelper.h"
#include "Gold/Reward.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "Shell/ModeTable.h"
#include "Shell/ShellHooks.h"
#include "Screens/StartSceneNZolt.h"
#include "VelmoraAd.h"
#include "core/Director.h"
#include "core/Event.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "ui/LayoutReader.h"

namespace {

ze::ui::Button* findButton(ze::ui::Widget* parent, const char* name) {
    return ze::ui::seekWidgetAs<ze::ui::Button>(parent, name, "OverLayer.json");
}

ze::ui::Text* findText(ze::ui::Widget* parent, const char* name) {
    return ze::ui::seekWidgetAs<ze::ui::Text>(parent, name, "OverLayer.json");
}

}  // namespace

// If the layer can't be created, the caller still gets a named and tagged scene, only without
// content.
ze::Scene* OverScene::createScene() {
    ze::Scene* scene = ze::Scene::create();
    scene->setName("over_scene");
    OverScene* layer = OverScene::create();
    if (layer) scene->addChild(layer);
    scene->setTag(SCENE_TAG_OVER);
    return scene;
}

// Fails when the layout can't be loaded, since initUI then leaves m_pRoot null. The scheduled
// update is what later polls for placings.
bool OverScene::init() {
    if (!ze::Layer::init()) return false;
    setName("over_layer");
    ze::EventListenerKeyboard* keys = ze::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](int code, ze::Event* e) { onKeyReleased(code, e); };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    initUI();
    scheduleUpdate();
    return m_pRoot != nullptr;
}

void OverScene::initUI() {
    std::string error;
    ze::ui::Widget* root = ze::ui::LayoutReader::widgetFromJsonFile("OverLayer.json", &error);
    if (!root) {
        ze::logText("game over: " + error);
        return;
    }
    // The root has to be a child before the lookup by tag below can find it.
    addChild(root);
    m_pRoot = dynamic_cast<ze::ui::Widget*>(getChildByTag(ROOT_TAG));
    if (!m_pRoot) {
        ze::log("game over: the layout's root has no tag %d", ROOT_TAG);
        // A layout with another root tag still works: the loaded widget itself becomes the root.
        m_pRoot = root;
    }

    ze::ui::Widget* menus = ze::ui::seekWidgetByName(m_pRoot, "pl_menus");
    ze::ui::Button* restart = findButton(menus, "btn_restart");
    ze::ui::Button* home = findButton(menus, "btn_gohome");
    ze::ui::Button* share = findButton(menus, "btn_share");
    if (restart)
        restart->addTouchEventListener([this](ze::Ref* s, ze::ui::TouchEventType t) { restartCallback(s, t); });
    if (home) home->addTouchEventListener([this](ze::Ref* s, ze::ui::TouchEventType t) { goHomeCallback(s, t); });
    if (share) share->addTouchEventListener([this](ze::Ref* s, ze::ui::TouchEventType t) { shareCallback(s, t); });

    ze::ui::Widget* score = ze::ui::seekWidgetByName(m_pRoot, "pl_score");
    m_pTxtScore = findText(score, "txt_score");
    m_pTxtScoreNum = findText(score, "txt_score_num");
    m_pTxtRewardGold = findText(score, "txt_reward_gold");
    m_pTxtBeat = findText(score, "txt_beat");
    // Stays hidden until RecvResult has a percentage to show.
    if (m_pTxtBeat) m_pTxtBeat->setVisible(false);

    // Arms the payout that onEnter makes and then disarms.
    m_bReward = true;

    // The two trailing spaces keep the caption apart from the number, which centreScoreTexts
    // places directly after it.
    if (m_pTxtScore) m_pTxtScore->setString(std::string(Ln_ScoreStr) + "  ");
    if (restart) restart->setTitleText(Ln_ReStartStr);
    if (home) home->setTitleText(Ln_RetrunListStr);
    if (share) share->setTitleText(Ln_ShareStr);

    if (auto* layout = dynamic_cast<ze::ui::Layout*>(m_pRoot)) layout->setBackGroundImage("bg_over.png");
    if (auto* title = dynamic_cast<ze::ui::ImageView*>(ze::ui::seekWidgetByName(m_pRoot, "img_over_title")))
        title->loadTexture(velmora::common::getSystemLanguage() == 1 ? "over_title_zh.png" : "over_title_en.png");
}

// Centres caption and number as one pair on x = 360, taking both positions as centres. With widths
// 100 and 60 and the caption at 200, h is 80 and d is 130: the caption moves to 330 and the number
// to 410, so the pair spans 280 to 440. The old caption position cancels out, so a repeated call
// gives the same result.
void OverScene::centreScoreTexts(ze::Node* caption, ze::Node* number) {
    if (!caption || !number) return;
    int w1 = (int)caption->getContentSize().width;
    int w2 = (int)number->getContentSize().width;
    int x1 = (int)caption->getPositionX();
    int h = (w1 + w2) / 2;
    int d = (w1 / 2 - x1 - h) + 360;
    number->setPositionX(float(x1 + h + d));
    caption->setPositionX(caption->getPositionX() + d);
}

void OverScene::onEnter() {
    ze::Layer::onEnter();
    // Without a stored best, this game's score is used as the best and posted as such.
    int best = ze::Settings::getInstance()->getIntegerForKey(CurGameSet.keyBestScore, Cur_TotalScore);
    // The leaderboard requests go out through the ranking service once it is part of the build.
    if (g_shellPostGameOver) g_shellPostGameOver(CurGameSet.rankId, best, Cur_TotalScore);

    if (m_pTxtScoreNum) {
        char buf[32];
        snprintf(buf, sizeof buf, "%d", Cur_TotalScore);
        m_pTxtScoreNum->setString(buf);
    }
    // Must follow setString, because the centring reads the width of the number just set.
    centreScoreTexts(m_pTxtScore, m_pTxtScoreNum);

    if (m_bReward) {
        int gold = calRewardGold(Cur_TotalScore);
        // A reward of zero or less leaves the balance alone, but the reward line below is still
        // shown.
        if (gold > 0) MyUserHelper::getInstance()->changeUserGold(gold);
        m_nRewardGold = gold;
        if (m_pTxtRewardGold) {
            char buf[64];
            snprintf(buf, sizeof buf, Ln_RewardGold, gold);
            m_pTxtRewardGold->setString(buf);
            m_pTxtRewardGold->setVisible(true);
            // The coin sits just left of the reward line, the pair centred on the screen.
            if (ze::Node* coin = ze::ui::seekWidgetByName(m_pRoot, "img_reward_coin")) {
                float coinW = coin->getContentSize().width * coin->getScaleX();
                float textW = m_pTxtRewardGold->getContentSize().width;
                // Half the pair's total width left of 360. A coin 40 wide and a text 148 wide make
                // 200 with the gap of 12, so left is 260, the coin's centre 280 and the text's
                // centre 386.
                float left = 360 - (coinW + 12 + textW) / 2;
                coin->setPositionX(left + coinW / 2);
                m_pTxtRewardGold->setPositionX(left + coinW + 12 + textW / 2);
            }
        }
        // Paid once, even if the scene is entered again.
        m_bReward = false;
    }
    // On a second entry this hides the earlier percentage until a new placing arrives.
    if (m_pTxtBeat) m_pTxtBeat->setVisible(false);
    VelmoraAd::hideBanner();
}

void OverScene::onEnterTransitionDidFinish() {
    ze::Layer::onEnterTransitionDidFinish();
    // The interstitial is requested only when the dialog call returns 0; with any other result
    // this visit goes without it.
    if (GameReputationLayer::showReputationDialog(this, 3, 3) == 0) VelmoraAd::showInterstitial(1);
}

void OverScene::update(float dt) { RecvResult(); }

// Turns a placing into the percentage of players beaten. The ranking service fills a, b and c with
// the better, worse and equal counts, so 30, 60 and 10 give 60. Equal scores enlarge the total but
// don't count as beaten. Adding as doubles keeps large counts from overflowing.
int OverScene::beatPercent(const ShellRankPlacing& r) {
    double sum = double(r.a) + double(r.b) + double(r.c);
    // With no players counted there is nothing to divide by, so the answer is 0.
    if (sum == 0) return 0;
    double share = double(r.b) / sum * 100;
    // The counts come from the network: a reply with negative or inconsistent counts must not show
    // "-300%" nor overflow the conversion to int.
    if (!(share > 0)) return 0;
    // Inconsistent counts end here too: a = -4, b = 5 and c = 0 give 500, shown as 100.
    if (share >= 100) return 100;
    // Rounds down, so 99.5 shows as 99.
    return int(share);
}

// Runs on every update and does nothing while the hook is unset.
void OverScene::RecvResult() {
    if (!g_shellTakePlacings) return;
    std::vector<ShellRankPlacing> placings;
    // Taking the placings empties the service's list, so each is handled once. If several arrive
    // together, the last one's text remains.
    g_shellTakePlacings(&placings);
    for (const ShellRankPlacing& r : placings) {
        int p = beatPercent(r);
        char buf[30];
        snprintf(buf, sizeof buf, Ln_BeatCountStr, p);
        if (m_pTxtBeat) {
            m_pTxtBeat->setString(buf);
            m_pTxtBeat->setVisible(true);
        }
    }
}

void OverScene::restartCallback(ze::Ref* sender, ze::ui::TouchEventType type) {
    // A touch reports several stages; acting on ENDED alone gives one scene change per tap.
    if (type != ze::ui::TouchEventType::ENDED) return;
    ze::Scene* scene = createModeScene(CurGameSet.gameId);
    if (scene) ze::Director::getInstance()->replaceScene(scene, 1.0f);
}

void OverScene::goHomeCallback(ze::Ref* sender, ze::ui::TouchEventType type) {
    if (type != ze::ui::TouchEventType::ENDED) return;
    ze::Director::getInstance()->replaceScene(AppDelegate::getStartScene(), 1.0f);
}

void OverScene::shareCallback(ze::Ref* sender, ze::ui::TouchEventType type) {
    if (type == ze::ui::TouchEventType::ENDED) shareApp(Cur_TotalScore);
}

void OverScene::onKeyReleased(int keyCode, ze::Event* event) {
    if (keyCode != ze::KEY_BACK && keyCode != ze::KEY_BACKSPACE) return;
    // The rate prompt is modal: the back key answers it with "no" before it leaves the screen.
    if (auto* prompt = dynamic_cast<GameReputationLayer*>(getChildByName("reputation_dialog"))) {
        // The return below makes one key press answer the prompt without also leaving the screen.
        prompt->menuNoCallback(prompt);
        return;
    }
    // Passes ENDED because goHomeCallback ignores every other touch stage.
    goHomeCallback(this, ze::ui::TouchEventType::ENDED);
}
