// The game's application delegate: what the engine runs at launch and when the app leaves or
// returns to the foreground.
#pragma once
#include "platform/Application.h"

class AppDelegate : public ze::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
