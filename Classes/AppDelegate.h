// The game's application delegate: what the engine runs at launch and when the app leaves or
// returns to the foreground.
#pragma once
#include <string>
#include <vector>

#include "platform/Application.h"

namespace ze {
class Scene;
class Texture;
}  // namespace ze

class AppDelegate : public ze::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    void initResource();
    void initUserData();
    // Static: a preload may complete after the object that started it is gone (tests build several).
    static void loadImgCallBack(ze::Texture* texture);
    // A new start menu: the first scene and where every home button leads.
    static ze::Scene* getStartScene();

    // The search paths and preload names for a language code (1 Chinese, anything else English).
    static void languageSearchPaths(int lang, std::vector<std::string>* out);
    static void preloadNames(int lang, std::vector<std::string>* out);
    // Connects the boards, the host's native calls and the share menu to the screens of the shell.
    static void installHooks();
};
