// Launch: for now a plain title screen with the game's name, until the start menu takes its place.
#include "AppDelegate.h"

#include "core/Director.h"
#include "core/Event.h"
#include "core/Label.h"
#include "core/Scene.h"
#include "platform/Audio.h"
#include "platform/HostMethods.h"
#include "platform/Language.h"

bool AppDelegate::applicationDidFinishLaunching() {
    ze::Director* director = ze::Director::getInstance();
    director->setDesignResolutionSize(720, 1280, ze::ResolutionPolicy::EXACT_FIT);
    director->setAnimationInterval(1.0 / 60);

    bool zh = ze::Language::getCurrentLanguage() == ze::LANG_CHINESE;
    ze::Scene* scene = ze::Scene::create();
    scene->setName("title_scene");
    ze::LayerColor* bg = ze::LayerColor::create(ze::Color4B(250, 248, 239, 255));
    bg->setName("title_background");
    scene->addChild(bg, -1);

    ze::Label* title = ze::Label::createWithSystemFont("Zolt", "", 150);
    title->setName("title");
    title->setTextColor(ze::Color4B(119, 110, 101, 255));
    title->setPosition(360, 760);
    scene->addChild(title);

    ze::Label* subtitle = ze::Label::createWithSystemFont(zh ? "数字益智游戏合集" : "A collection of number puzzles",
                                                          "", 40);
    subtitle->setName("subtitle");
    subtitle->setTextColor(ze::Color4B(143, 122, 102, 255));
    subtitle->setPosition(360, 620);
    scene->addChild(subtitle);

    // Back asks the host whether to leave, as every screen of the game does.
    ze::EventListenerKeyboard* keys = ze::EventListenerKeyboard::create();
    keys->onKeyReleased = [](int code, ze::Event*) {
        if (code != ze::KEY_BACK && code != ze::KEY_BACKSPACE) return;
        if (const ze::HostMethod* m =
                ze::HostMethods::getInstance()->find("com/velmora/game/GameActivity", "showExitGameStatic", "()V")) {
            ze::HostMethod ask = *m;
            ask({});
        } else {
            ze::Director::getInstance()->end();
        }
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);

    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    ze::Director::getInstance()->stopAnimation();
    ze::AudioEngine::getInstance()->pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    ze::Director::getInstance()->startAnimation();
    ze::AudioEngine::getInstance()->resumeAllEffects();
}
