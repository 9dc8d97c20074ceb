// The table of game modes and the constants and process-wide values shared by every mode and screen.
#pragma once
#include "core/Types.h"

// How a mode draws the value of a new tile (the table of modes gives each mode's rule).
enum SPAWN_RULE {
    SPAWN_CLASSIC = 0,       // 1 (70 %), 2 (20 %) and for the draw of 0: index 0 with zeroTiles 1, else 1
    SPAWN_DROP = 1,          // 1..6 uniform
    SPAWN_MERGE = 2,         // 1 (80 %), 2 (10 %), 3 (5 %), 4 (5 %)
    SPAWN_ONE_TO_THREE = 3,  // 1..3 uniform
    SPAWN_PILE = 4,          // BoardRules_DrawFromPile(lineUpPile)
};

// One mode of the game. Text fields point at constant UTF-8 strings; "" marks a field the mode
// does not use. Copied whole (plain assignment) into CurGameSet when a mode is opened.
struct GAME_SET {
    int gameId;
    const char* gameKey;
    const char* nameZh;
    const char* nameEn;
    const char* iconZh;
    const char* iconEn;
    const char* keyBestScore;
    const char* keyCurScore;
    const char* keyTarget;
    const char* keyPosition;
    const char* keyPositionPre;
    const char* keyCostTime;
    const char* keyStepCount;
    const char* keyLoadOld;
    const char* keyBuyUndo;
    const char* keyBuyHalf;
    const char* keyBuyPauseTime;
    int zeroTiles;
    int cols;
    int rows;
    int rankId;
};

extern const GAME_SET GAME_SET_MODE_44;
extern const GAME_SET GAME_SET_MODE_44S;
extern const GAME_SET GAME_SET_MODE_55;
extern const GAME_SET GAME_SET_MODE_TETRIS;
extern const GAME_SET GAME_SET_MODE_MERGE;
extern const GAME_SET GAME_SET_MODE_LINE;
extern const GAME_SET GAME_SET_MODE_LINEUP;
extern const GAME_SET GAME_SET_MODE_POP;

// The mode being played; starts as the 4x4 board, replaced by the start menu.
extern GAME_SET CurGameSet;

// Tile values by value index: 0, then 2^1 .. 2^16.
const int NUMBER_VALS_COUNT = 17;
const int MAX_VALUE_INDEX = 16;
extern const int NUMBER_VALS[NUMBER_VALS_COUNT];
extern const int NUMBER_VALS2[NUMBER_VALS_COUNT];

// Tile tints by value index.
extern const ze::Color3B BLOCK_COLORS[NUMBER_VALS_COUNT];

extern const ze::Color4B BG_COLOR_ZOLT;
extern const ze::Color3B BG_BLOCK_COLOR_ZOLT;
extern const ze::Color4B BG_COLOR_TETRIS;
extern const ze::Color3B BG_BLOCK_COLOR_TETRIS;

extern const char* const SOUND_MOVE;
extern const char* const SOUND_MERGE;
extern const char* const SOUND_FAIL;

// Share texts: "{0}" is the score, "{1}" the mode title. Each may be replaced by the remote
// parameter named by its _KEY.
extern const char* const ZH_SHARE1;
extern const char* const ZH_SHARE1_KEY;
extern const char* const EN_SHARE1;
extern const char* const EN_SHARE1_KEY;
extern const char* const ZH_SHARE2;
extern const char* const ZH_SHARE2_KEY;
extern const char* const EN_SHARE2;
extern const char* const EN_SHARE2_KEY;

extern const char* const RES_ROOT;
extern const char* const SOUNDOPEN_KEY;
extern const char* const SV_BUYITEM_COUNT_KEY;
extern const char* const UserGold_Key;
extern const char* const OVER_FLAG;
extern const char* const Guide_Map1;
extern const char* const s_pBtnName_Litimg;

extern bool Is_OpenSound;
extern int Cur_TotalScore;

// A grid cell: column from the left, row from the bottom. Cell arrays are column-major
// (cell (c, r) is entry c * rows + r).
struct MatrixPt {
    int col;
    int row;
};

enum MOVE_DIR {
    MOVE_TOP = 0,
    MOVE_BOTTOM = 1,
    MOVE_LEFT = 2,
    MOVE_RIGHT = 3,
};
