// The controls the grid boards and the drop board share: the key-to-direction map of the slide
// keys, the sound switch and the leaderboard button. The boards' own reactions to keys are theirs.
#include "Board/BoardControls.h"

#include "Board/BoardHooks.h"
#include "Shell/GameDefine.h"
#include "core/Director.h"
#include "platform/Settings.h"
#include "ui/Widgets.h"

bool BoardControls_KeyDirection(int keyCode, MOVE_DIR* dir) {
    switch (keyCode) {
        case ze::KEY_LEFT:
        case ze::KEY_A: *dir = MOVE_LEFT; return true;
        case ze::KEY_RIGHT:
        case ze::KEY_D: *dir = MOVE_RIGHT; return true;
        case ze::KEY_UP:
        case ze::KEY_W: *dir = MOVE_TOP; return true;
        case ze::KEY_DOWN:
        case ze::KEY_S: *dir = MOVE_BOTTOM; return true;
        default: return false;
    }
}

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
