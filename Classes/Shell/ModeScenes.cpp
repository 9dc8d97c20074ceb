// Opening a mode's scene by its mode id.
#include "Shell/ModeScenes.h"

#include "Board/NZoltScene.h"
#include "Drop/TetrisScene.h"
#include "Modes/LineScene.h"
#include "Modes/LineUpScene.h"
#include "Modes/MergeScene.h"
#include "Modes/PopScene.h"
#include "core/Scene.h"

// Calls the createScene of one scene class per id. An id such as 0, 9 or -1 falls to NZoltScene,
// so no id is rejected; a null result is passed on.
ze::Scene* createModeScene(int gameId) {
    switch (gameId) {
        case 4: return TetrisScene::createScene();
        case 5: return MergeScene::createScene();
        case 6: return LineScene::createScene();
        case 7: return LineUpScene::createScene();
        case 8: return PopScene::createScene();
        default: return NZoltScene::createScene();
    }
}
