#include "Board/BoardControls.h"

#include "Board/BoardHooks.h"
#include "Shell/GameDefine.h"
#include "core/Director.h"
#include "platform/Settings.h"
#include "ui/Widgets.h"

void BoardControls_ShowSound(ze::ui::Button* button) {
    if (button) button->loadTextures(Is_OpenSound ? "sound_on.png" : "sound_off.png", "", "");
}

void BoardControls_FlipSound(ze::ui::Button* button) {
    Is_OpenSound = !Is_OpenSound;
    BoardControls_ShowSound(button);
    ze::Settings::getInstance()->setBoolForKey(SOUNDOPEN_KEY, Is_OpenSound);
}

void BoardControls_OpenRanking() {
    ze::Scene* rank = BoardHooks::rankScene ? BoardHooks::rankScene() : nullptr;
    if (rank) ze::Director::getInstance()->pushScene(rank, 1.0f);
}
