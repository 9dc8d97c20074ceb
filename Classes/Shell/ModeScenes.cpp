// Opening a mode's scene by its mode id. A mode joins the build when its scene header appears.
#include "Shell/ModeScenes.h"

#include "BaseHelper/BaseHelper.h"
#include "core/Scene.h"

#if __has_include("Board/NZoltScene.h")
#include "Board/NZoltScene.h"
#define ZOLT_HAS_CLASSIC 1
#endif
#if __has_include("Drop/TetrisScene.h")
#include "Drop/TetrisScene.h"
#define ZOLT_HAS_DROP 1
#endif
#if __has_include("Modes/MergeScene.h")
#include "Modes/MergeScene.h"
#define ZOLT_HAS_MERGE 1
#endif
#if __has_include("Modes/LineScene.h")
#include "Modes/LineScene.h"
#define ZOLT_HAS_LINE 1
#endif
#if __has_include("Modes/LineUpScene.h")
#include "Modes/LineUpScene.h"
#define ZOLT_HAS_LINEUP 1
#endif
#if __has_include("Modes/PopScene.h")
#include "Modes/PopScene.h"
#define ZOLT_HAS_POP 1
#endif

bool isModeAvailable(int gameId) {
    switch (gameId) {
        case 4:
#ifdef ZOLT_HAS_DROP
            return true;
#else
            return false;
#endif
        case 5:
#ifdef ZOLT_HAS_MERGE
            return true;
#else
            return false;
#endif
        case 6:
#ifdef ZOLT_HAS_LINE
            return true;
#else
            return false;
#endif
        case 7:
#ifdef ZOLT_HAS_LINEUP
            return true;
#else
            return false;
#endif
        case 8:
#ifdef ZOLT_HAS_POP
            return true;
#else
            return false;
#endif
        default:
#ifdef ZOLT_HAS_CLASSIC
            return true;
#else
            return false;
#endif
    }
}

ze::Scene* createModeScene(int gameId) {
#ifdef ZOLT_HAS_DROP
    if (gameId == 4) return TetrisScene::createScene();
#endif
#ifdef ZOLT_HAS_MERGE
    if (gameId == 5) return MergeScene::createScene();
#endif
#ifdef ZOLT_HAS_LINE
    if (gameId == 6) return LineScene::createScene();
#endif
#ifdef ZOLT_HAS_LINEUP
    if (gameId == 7) return LineUpScene::createScene();
#endif
#ifdef ZOLT_HAS_POP
    if (gameId == 8) return PopScene::createScene();
#endif
    if (gameId >= 4 && gameId <= 8) return nullptr;
#ifdef ZOLT_HAS_CLASSIC
    return NZoltScene::createScene();
#else
    return nullptr;
#endif
}

void showModeComingToast() {
    velmora::common::showToast(velmora::common::getSystemLanguage() == 1 ? "该模式即将推出，敬请期待"
                                                                         : "This mode is coming soon");
}
