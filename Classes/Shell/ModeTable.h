// The table of the game's modes keyed by game id: for each, its record, its start-menu button, its
// scene, its spawn rule, its guide pictures, its reward divisor and its click-order key. Declared
// here, below the boards; defined with the scenes in Screens/ModeTable.cpp. Adding a mode is one
// entry there (plus its rules file, its scene file and their tests).
#pragma once
#include <vector>

#include "Shell/CUserDefaultConfig.h"
#include "Shell/GameDefine.h"

namespace ze {
class Scene;
}

struct MODE_ENTRY {
    int gameId;
    const GAME_SET* set;
    const char* button;       // the start menu's button that opens the mode
    ze::Scene* (*createScene)();
    SPAWN_RULE spawnRule;
    const char* guideFolder;  // under RES_ROOT, before the language's "_zh/" or "_en/"
    int rewardDivisor;        // gold for a finished game: score / rewardDivisor
    // The order in which the player first opened this kind of mode (shared by the classic boards).
    int CUserDefaultConfig::*clickOrder;
    void (CUserDefaultConfig::*setClickOrder)(int);
};

// Every mode, in game id order.
const std::vector<MODE_ENTRY>& Mode_All();
// The mode with that game id, or null.
const MODE_ENTRY* Mode_Find(int gameId);
// The mode with that game id; the 4x4 board for an unknown id.
const MODE_ENTRY& Mode_Get(int gameId);
// The mode opened by the start-menu button of that name, or null.
const MODE_ENTRY* Mode_FindByButton(const char* name);

// The scene of the mode with that gameId (an unknown id opens the classic boards), or null when
// the scene cannot be built.
ze::Scene* createModeScene(int gameId);
// Value index of a newly spawned tile for the mode with that game id (its spawn rule).
int Mode_DrawSpawnIndex(int gameId, int zeroTiles, std::vector<int>& lineUpPile);
