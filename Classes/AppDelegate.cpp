// Launch: platform start-up, search paths and preloads, texts, first-run data, the wiring of every
// upward hook, the ranking service, the window and the start menu, then the daily report; and the
// background/foreground handlers. No screen, rule or ranking exchange lives here; the engine's host runs it.
#include "AppDelegate.h"

#include <cstdio>

#include "BaseHelper/BaseHelper.h"
#include "Board/BoardHooks.h"
#include "Drop/TetrisScene.h"
#include "GuideUI/CGuideUI.h"
#include "Gold/MyUserHelper.h"
#include "Gold/Reward.h"
#include "PubFunc/PUB_Function.h"
#include "Rank/RankScene.h"
#include "Rank/RankService.h"
#include "Shell/CUserDefaultConfig.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "Screens/OverScene.h"
#include "Shell/ShellHooks.h"
#include "Screens/StartSceneNZolt.h"
#include "Shell/StatHelper.h"
#include "UserGameHelper.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "platform/Audio.h"
#include "platform/FileUtils.h"
#include "platform/Language.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Texture.h"

namespace {

const char* const kLastPlayDateKey = "user_lastPlayDate";

bool isPlayTag(int tag) {
    return tag == SCENE_TAG_CLASSIC || tag == SCENE_TAG_TETRIS || tag == SCENE_TAG_LINE || tag == SCENE_TAG_LINEUP ||
           tag == SCENE_TAG_POP;
}

int runningSceneTag() {
    ze::Scene* s = ze::Director::getInstance()->getRunningScene();
    return s ? s->getTag() : -1;
}

// One launch-report event: "click<order>" or "noclick", labelled with the mode key.
void reportClickOrder(int order, const char* key) {
    char id[32];
    if (order != 0) snprintf(id, sizeof id, "click%d", order);
    else snprintf(id, sizeof id, "noclick");
    velmora::common::onEvent(id, key);
    ze::log("%s, %s", id, key);
}

}  // namespace

void AppDelegate::languageSearchPaths(int lang, std::vector<std::string>* out) {
    const char* code = lang == 1 ? "zh" : "en";
    char buf[256];
    snprintf(buf, sizeof buf, "%s/%s/", RES_ROOT, code);
    out->push_back(buf);
    snprintf(buf, sizeof buf, "%s/pub/", RES_ROOT);
    out->push_back(buf);
    out->push_back(std::string("PublicRes/") + code + "/");
    out->push_back("PublicRes/pub/");
}

void AppDelegate::preloadNames(int lang, std::vector<std::string>* out) {
    out->push_back("bg_start.png");
    out->push_back("bg_play.jpg");
    const char* sfx = lang == 1 ? "_zh" : "_en";
    static const char* const kGuides[][2] = {
        {"guide_classic", "1"}, {"guide_classic", "2"}, {"guide_classic", "3"},
        {"guide_merge", "1"},   {"guide_merge", "2"},   {"guide_merge", "3"},
        {"guide_tetris", "3"},  {"guide_tetris", "1"},  {"guide_tetris", "2"},
    };
    for (const auto& g : kGuides) out->push_back(std::string(g[0]) + sfx + "/" + g[1] + ".png");
}

void AppDelegate::initResource() {
    ze::FileUtils* files = ze::FileUtils::getInstance();
    files->addSearchPath(RES_ROOT);
    std::vector<std::string> paths;
    languageSearchPaths(ze::Language::getCurrentLanguage(), &paths);
    for (const std::string& p : paths) files->addSearchPath(p);

    std::vector<std::string> preload;
    preloadNames(velmora::common::getSystemLanguage(), &preload);
    for (const std::string& name : preload)
        ze::TextureCache::getInstance()->addImageAsync(name, &AppDelegate::loadImgCallBack);
}

void AppDelegate::loadImgCallBack(ze::Texture* texture) {}

void AppDelegate::initUserData() {
    ze::Settings* st = ze::Settings::getInstance();
    Is_OpenSound = st->getBoolForKey(SOUNDOPEN_KEY, true);
    if (st->getStringForKey(kLastPlayDateKey, "").empty()) {
        MyUserHelper::getInstance()->setTotalUserGold(300);
        st->setStringForKey(kLastPlayDateKey, PUB_TmToStr(PUB_GetCurrentTime(), "%Y-%m-%d %H:%M:%S"));
        CUserDefaultConfig::GetInstance()->SetNewUser(1);
    }
}

ze::Scene* AppDelegate::getStartScene() { return StartSceneNZolt::createScene(); }

void AppDelegate::installHooks() {
    // Every upward call of the game is wired here and only here: the host's native entry points,
    // the shell's calls into the ranking service and the drop mode, and the screens the boards
    // lead to.
    g_nativeShareAppHandler = nativeShareAppTarget;
    g_nativeAfterCommentHandler = nativeAfterCommentTarget;
    g_shellStartRankService = &Rank_Install;
    g_shellPostGameOver = &Rank_PostGameOver;
    g_shellTakePlacings = &Rank_TakePlacings;
    g_shellPauseDropGame = &TetrisScene::pauseRunningGame;
    BoardHooks::overScene = []() { return OverScene::createScene(); };
    BoardHooks::startScene = []() { return AppDelegate::getStartScene(); };
    BoardHooks::rankScene = []() { return RankScene::createScene(); };
    BoardHooks::showGuide = [](ze::Node* parent, std::function<void()> onClose) -> ze::Node* {
        return showGuidUI(parent, onClose);
    };
    BoardHooks::shareApp = [](int score) { shareApp(score); };
}

bool AppDelegate::applicationDidFinishLaunching() {
    // 1. Host start-up; the launch goes on whatever it answers.
    velmora::common::initApp();
    // 2-4.
    initResource();
    initAppLangDict();
    initUserData();
    installHooks();
    // 5. The ranking service.
    if (g_shellStartRankService) g_shellStartRankService();

    // 6. Window.
    ze::Director* director = ze::Director::getInstance();
    if (!director->hasOpenGLView()) director->setOpenGLView(true);
    director->setDesignResolutionSize(720, 1280, ze::ResolutionPolicy::EXACT_FIT);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    // 7.
    director->runWithScene(getStartScene());

    // 8. The daily report of a new user: in which order the modes were first tried.
    CUserDefaultConfig* cfg = CUserDefaultConfig::GetInstance();
    int newUser = cfg->m_nNewUser;
    bool newDay = Stat_ByDay();
    if (newUser != 0 && newDay) {
        reportClickOrder(cfg->m_nClickOrderHechengYipian, GAME_SET_MODE_POP.gameKey);
        reportClickOrder(cfg->m_nClickOrderShuziHeti, GAME_SET_MODE_MERGE.gameKey);
        reportClickOrder(cfg->m_nClickOrderTianjiangShuzi, GAME_SET_MODE_TETRIS.gameKey);
        reportClickOrder(cfg->m_nClickOrderShangxiaZuoYou, GAME_SET_MODE_44.gameKey);
        reportClickOrder(cfg->m_nClickOrderTongbingXianglian, GAME_SET_MODE_LINE.gameKey);
        reportClickOrder(cfg->m_nClickOrderLianchengYixian, GAME_SET_MODE_LINEUP.gameKey);
    }
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    ze::Director::getInstance()->stopAnimation();
    ze::AudioEngine::getInstance()->end();
    int tag = runningSceneTag();
    if (isPlayTag(tag)) Stat_GameStopTime(CurGameSet.gameKey);
    // The drop mode pauses itself only when a game is in play.
    if (tag == SCENE_TAG_TETRIS && g_shellPauseDropGame) g_shellPauseDropGame();
}

void AppDelegate::applicationWillEnterForeground() {
    ze::Director::getInstance()->startAnimation();
    ze::AudioEngine::getInstance()->resumeBackgroundMusic();
    ze::AudioEngine::getInstance()->resumeAllEffects();
    if (isPlayTag(runningSceneTag())) Stat_GameStartTime(CurGameSet.gameKey);
}
