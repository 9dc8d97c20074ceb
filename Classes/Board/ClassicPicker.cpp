// The classic-board picker: the three classic boards as buttons, the screen the boards fall back to
// when no start or game-over screen is wired. It plays nothing itself.
#include "Board/ClassicPicker.h"

#include <algorithm>

#include "BaseHelper/BaseHelper.h"
#include "Board/NZoltScene.h"
#include "Gold/MyUserHelper.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/Label.h"
#include "core/Scene.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/HostMethods.h"
#include "platform/Settings.h"
#include "ui/Widgets.h"

namespace {

// Builds the title screen and turns a tap on one of its buttons into a running board. createScene
// does the launch setup, lays out background, texts and back key, and hands the scene to attachTo,
// which adds the buttons and can also be called with a scene made elsewhere. A button calls
// openMode, which copies the chosen mode into the global CurGameSet before it asks NZoltScene for
// a scene, because the board reads its size and its keys from there. Both ways in call
// ensureLaunchBasics, whose static flag lets the setup run one time.
bool hasSearchPath(const std::string& p) {
    const std::vector<std::string>& paths = ze::FileUtils::getInstance()->getSearchPaths();
    return std::find(paths.begin(), paths.end(), p) != paths.end();
}

// The comparison is on the exact text, so a path counts as present only with the same trailing
// slash.
void addPathOnce(const std::string& p) {
    if (!hasSearchPath(p)) ze::FileUtils::getInstance()->addSearchPath(p);
}

}  // namespace

void ClassicPicker::ensureLaunchBasics() {
    static bool s_done = false;
    if (s_done) return;
    // Set before the work, so a second call returns at once even if it comes while the first is
    // still running.
    s_done = true;
    bool zh = velmora::common::getSystemLanguage() == 1;
    std::string root = RES_ROOT;
    addPathOnce(root + "/");
    addPathOnce(root + (zh ? "/zh/" : "/en/"));
    addPathOnce(root + "/pub/");
    addPathOnce(zh ? "PublicRes/zh/" : "PublicRes/en/");
    addPathOnce("PublicRes/pub/");
    // A null Ln_ScoreStr is taken as the sign that the texts have not been loaded yet.
    if (!Ln_ScoreStr) initAppLangDict();

    ze::Settings* st = ze::Settings::getInstance();
    Is_OpenSound = st->getBoolForKey(SOUNDOPEN_KEY, true);
    // No stored play date means a first run: the gold total is set to 300, not raised by it, and
    // the date is written straight away so that the next launch does not reset the gold.
    if (st->getStringForKey("user_lastPlayDate", "").empty()) {
        MyUserHelper::getInstance()->setTotalUserGold(300);
        st->setStringForKey("user_lastPlayDate", PUB_TmToStr(PUB_GetCurrentTime(), "%Y-%m-%d %H:%M:%S"));
    }
    const ze::EngineConfig& cfg = ze::Engine::getInstance()->getConfig();
    // Without a seed in the configuration the random numbers are left as they are.
    if (cfg.hasSeed) PUB_SeedRand(cfg.seed);
}

// Compares the id with the three mode records; an unknown id returns before CurGameSet is touched.
bool ClassicPicker::openMode(int gameId) {
    const GAME_SET* mode = nullptr;
    if (gameId == GAME_SET_MODE_44.gameId) mode = &GAME_SET_MODE_44;
    else if (gameId == GAME_SET_MODE_44S.gameId) mode = &GAME_SET_MODE_44S;
    else if (gameId == GAME_SET_MODE_55.gameId) mode = &GAME_SET_MODE_55;
    if (!mode) return false;
    CurGameSet = *mode;
    ze::Scene* board = NZoltScene::createScene();
    // On failure the present scene stays on screen, since replaceScene is not reached.
    if (!board) {
        velmora::common::showToast(velmora::common::getSystemLanguage() == 1 ? "棋盘无法打开" : "The board cannot open");
        return false;
    }
    ze::Director::getInstance()->replaceScene(board, 1.0f);
    return true;
}

// The setup runs even for a null scene, which then comes back as null.
ze::Scene* ClassicPicker::attachTo(ze::Scene* scene) {
    ensureLaunchBasics();
    if (!scene) return nullptr;
    ze::Node* picker = ze::Node::create();
    picker->setName("classic_picker");
    struct Entry {
        const char* name;
        const char* picture;
        int gameId;
        float x;
    };
    // The third value must equal the gameId of a mode record, or openMode refuses the tap. The x
    // values lie 210 apart around 360, the x of the title.
    const Entry entries[] = {{"btn_pick44", "level_44.png", 1, 150},
                             {"btn_pick44s", "level_44s.png", 2, 360},
                             {"btn_pick55", "level_55.png", 3, 570}};
    for (const Entry& e : entries) {
        ze::ui::Button* b = ze::ui::Button::create(e.picture);
        b->setName(e.name);
        b->setPosition(e.x, 420);
        // The listener outlives the loop, so it captures a copy of the id and not the entry.
        int id = e.gameId;
        b->addTouchEventListener([id](ze::Ref*, ze::ui::TouchEventType t) {
            if (t == ze::ui::TouchEventType::ENDED) ClassicPicker::openMode(id);
        });
        picker->addChild(b);
    }
    scene->addChild(picker, 10);
    return scene;
}

ze::Scene* ClassicPicker::createScene() {
    ensureLaunchBasics();
    bool zh = velmora::common::getSystemLanguage() == 1;
    ze::Scene* scene = ze::Scene::create();
    scene->setName("title_scene");
    scene->setTag(0);
    ze::LayerColor* bg = ze::LayerColor::create(ze::Color4B(250, 248, 239, 255));
    bg->setName("title_background");
    scene->addChild(bg, -1);
    ze::Label* title = ze::Label::createWithSystemFont("Zolt", "", 150);
    title->setName("title");
    title->setTextColor(ze::Color4B(119, 110, 101, 255));
    title->setPosition(360, 760);
    scene->addChild(title);
    ze::Label* subtitle =
        ze::Label::createWithSystemFont(zh ? "数字益智游戏合集" : "A collection of number puzzles", "", 40);
    subtitle->setName("subtitle");
    subtitle->setTextColor(ze::Color4B(143, 122, 102, 255));
    subtitle->setPosition(360, 620);
    scene->addChild(subtitle);

    // Back asks the host whether to leave, as on the first screen.
    ze::EventListenerKeyboard* keys = ze::EventListenerKeyboard::create();
    keys->onKeyReleased = [](int code, ze::Event*) {
        if (code != ze::KEY_BACK && code != ze::KEY_BACKSPACE) return;
        // The exit question belongs to the host activity; where that method is not found, the
        // director is ended directly.
        if (ze::HostMethods::getInstance()->find("com/velmora/game/GameActivity", "showExitGameStatic", "()V"))
            velmora::common::showExitGame();
        else
            ze::Director::getInstance()->end();
    };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    return attachTo(scene);
}
