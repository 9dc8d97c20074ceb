// The table of modes and the lookups over it, beside the screens because it names every mode's
// scene. It holds what differs between the modes and is not in their GAME_SET record; the rules
// and the screens of a mode live in its own files.
#include "Shell/ModeTable.h"

#include <cstring>

#include "Board/NZoltScene.h"
#include "Board/Rules/BoardRules.h"
#include "Drop/TetrisScene.h"
#include "Modes/LineScene.h"
#include "Modes/LineUpScene.h"
#include "Modes/MergeScene.h"
#include "Modes/PopScene.h"
#include "core/Scene.h"

namespace {

using C = CUserDefaultConfig;

// The vector is built on the first call and is const afterwards, so the pointers and references
// the lookups hand out stay valid while the program runs.
const std::vector<MODE_ENTRY>& table() {
    // The first row doubles as the fallback of Mode_Get, so reordering the rows changes what an
    // unknown id opens. Rows 1 to 3 share scene, spawn rule, guide and click-order members, so a
    // click-order change made in one of them shows in the other two.
    static const std::vector<MODE_ENTRY> s_modes = {
        {1, &GAME_SET_MODE_44, "btn_m44", NZoltScene::createScene, SPAWN_CLASSIC, "/guide_classic", 1000,
         &C::m_nClickOrderShangxiaZuoYou, &C::SetClickOrderShangxiaZuoYou},
        {2, &GAME_SET_MODE_44S, "btn_m44s", NZoltScene::createScene, SPAWN_CLASSIC, "/guide_classic", 500,
         &C::m_nClickOrderShangxiaZuoYou, &C::SetClickOrderShangxiaZuoYou},
        {3, &GAME_SET_MODE_55, "btn_m55", NZoltScene::createScene, SPAWN_CLASSIC, "/guide_classic", 2000,
         &C::m_nClickOrderShangxiaZuoYou, &C::SetClickOrderShangxiaZuoYou},
        {4, &GAME_SET_MODE_TETRIS, "btn_mtetris", TetrisScene::createScene, SPAWN_DROP, "/guide_tetris", 5000,
         &C::m_nClickOrderTianjiangShuzi, &C::SetClickOrderTianjiangShuzi},
        {5, &GAME_SET_MODE_MERGE, "btn_mmerge", MergeScene::createScene, SPAWN_MERGE, "/guide_merge", 1000,
         &C::m_nClickOrderShuziHeti, &C::SetClickOrderShuziHeti},
        {6, &GAME_SET_MODE_LINE, "btn_mline", LineScene::createScene, SPAWN_ONE_TO_THREE, "/guide_line", 5000,
         &C::m_nClickOrderTongbingXianglian, &C::SetClickOrderTongbingXianglian},
        {7, &GAME_SET_MODE_LINEUP, "btn_mlineup", LineUpScene::createScene, SPAWN_PILE, "/guide_lineup", 8000,
         &C::m_nClickOrderLianchengYixian, &C::SetClickOrderLianchengYixian},
        {8, &GAME_SET_MODE_POP, "btn_mpop", PopScene::createScene, SPAWN_ONE_TO_THREE, "/guide_pop", 10000,
         &C::m_nClickOrderHechengYipian, &C::SetClickOrderHechengYipian},
    };
    return s_modes;
}

}  // namespace

const std::vector<MODE_ENTRY>& Mode_All() { return table(); }

// Scans the rows in order and gives null for an id without a row, such as 0 or 9; callers that
// can't handle null use Mode_Get.
const MODE_ENTRY* Mode_Find(int gameId) {
    for (const MODE_ENTRY& m : table())
        if (m.gameId == gameId) return &m;
    return nullptr;
}

// Never fails: an unknown id gets the first row, so Mode_Get(0) answers with mode 1.
const MODE_ENTRY& Mode_Get(int gameId) {
    const MODE_ENTRY* m = Mode_Find(gameId);
    return m ? *m : table().front();
}

// Compares the text, not the pointer, and case counts. The null check comes first because strcmp
// must not be given null.
const MODE_ENTRY* Mode_FindByButton(const char* name) {
    if (!name) return nullptr;
    for (const MODE_ENTRY& m : table())
        if (std::strcmp(m.button, name) == 0) return &m;
    return nullptr;
}

// An unknown id opens the scene of mode 1, through the fallback in Mode_Get.
ze::Scene* createModeScene(int gameId) { return Mode_Get(gameId).createScene(); }

// The pile is passed by reference, so the caller owns it and must keep it between draws if the
// rule is to carry it on.
int Mode_DrawSpawnIndex(int gameId, int zeroTiles, std::vector<int>& lineUpPile) {
    return BoardRules_DrawSpawn(Mode_Get(gameId).spawnRule, zeroTiles, lineUpPile);
}
