// Values of the GAME_SET records and the shared constants (value tables, colours, sounds, keys).
// What else differs between the modes is in the table of modes (Screens/ModeTable.cpp).
#include "Shell/GameDefine.h"

// Written once and used for both the record and the start value of CurGameSet, so that both are
// constant-initialised and no other file's start-up code can see CurGameSet empty.
#define ZOLT_MODE_44_FIELDS                                                                            \
    {1, "model4", "4*4", "4*4", "ico4.png", "ico4.png",                                                  \
     "highScoreLabel4", "curscore4", "target4", "position4", "positionPre4", "costtime4", "stepcount4", \
     "loadold4", "buyundo4", "buyhalf4", "",                                                            \
     0, 4, 4, 1}

// The initialisers are positional, so a new GAME_SET field must be added at the same place in
// every record. The last four numbers are zeroTiles, cols, rows and rankId: here 0, a 4 by 4
// board, and 1.
const GAME_SET GAME_SET_MODE_44 = ZOLT_MODE_44_FIELDS;

// The same board size as the 4x4 record but with zeroTiles 1, the only record that sets it. Its
// own key names keep its saved values apart from those of the plain 4x4 board.
const GAME_SET GAME_SET_MODE_44S = {
    2, "model4plus", "4*4+", "4*4+", "ico44.png", "ico44.png",
    "highScoreLabel44", "curscore44", "target44", "position44", "positionPre44", "costtime44", "stepcount44",
    "loadold44", "buyundo44", "buyhalf44", "",
    1, 4, 4, 2};

const GAME_SET GAME_SET_MODE_55 = {
    3, "model5", "5*5", "5*5", "ico5.png", "ico5.png",
    "highScoreLabel5", "curscore5", "target5", "position5", "positionPre5", "costtime5", "stepcount5",
    "loadold5", "buyundo5", "buyhalf5", "",
    0, 5, 5, 3};

// The one record whose board is not square, and the one with a keyBuyPauseTime. With 6 columns of
// 8 rows, cell (2, 3) is entry 2 * 8 + 3 = 19 and the last cell is 47; multiplying by cols instead
// of rows would pick wrong cells. There is no key for a current score or a target, so code shared
// by the modes must allow for empty names.
const GAME_SET GAME_SET_MODE_TETRIS = {
    4, "tetris", "下落模式", "DropBlock", "", "",
    "bestScore", "", "", "positionT", "positionPreT", "costtimeT", "stepcountT",
    "loadoldT", "buyundoT", "buyhalfT", "buypausetimeT",
    0, 6, 8, 4};

// The gameKey is also the settings key of this mode's click order, so renaming it would lose the
// stored number.
const GAME_SET GAME_SET_MODE_MERGE = {
    5, "merge", "合体模式", "merge", "icoM.png", "icoM_en.png",
    "bestscoreM", "curscoreM", "targetM", "positionM", "positionPreM", "costtimeM", "stepcountM",
    "loadoldM", "buyundoM", "buyhalfM", "",
    0, 5, 5, 5};

const GAME_SET GAME_SET_MODE_LINE = {
    6, "line", "连线模式", "line", "icoL.png", "icoL_en.png",
    "bestscoreL", "curscoreL", "targetL", "positionL", "positionPreL", "costtimeL", "stepcountL",
    "loadoldL", "buyundoL", "buyhalfL", "",
    0, 5, 5, 6};

// The keys end in LU where the line mode's end in L; they must stay different, or the two modes
// would overwrite each other's values.
const GAME_SET GAME_SET_MODE_LINEUP = {
    7, "lineup", "连成一线", "lineup", "icoLU.png", "icoLU_en.png",
    "bestscoreLU", "curscoreLU", "targetLU", "positionLU", "positionPreLU", "costtimeLU", "stepcountLU",
    "loadoldLU", "buyundoLU", "buyhalfLU", "",
    0, 5, 5, 7};

// In all eight records gameId and rankId are the same number, yet they are separate fields and
// should not be swapped in code.
const GAME_SET GAME_SET_MODE_POP = {
    8, "pop", "合成一片", "merge one", "icoP.png", "icoP_en.png",
    "bestscoreP", "curscoreP", "targetP", "positionP", "positionPreP", "costtimeP", "stepcountP",
    "loadoldP", "buyundoP", "buyhalfP", "",
    0, 5, 5, 8};

GAME_SET CurGameSet = ZOLT_MODE_44_FIELDS;

// From index 1 on, entry i is 2 to the power i, so index 11 is 2048. Index 0 is the exception,
// with 0 instead of 1, so a shift by the index is no substitute for the table there.
const int NUMBER_VALS[NUMBER_VALS_COUNT] = {0,    2,    4,    8,     16,    32,    64,    128,  256,
                                            512,  1024, 2048, 4096,  8192,  16384, 32768, 65536};
// A separate array with the same 17 values; editing one does not change the other.
const int NUMBER_VALS2[NUMBER_VALS_COUNT] = {0,    2,    4,    8,     16,    32,    64,    128,  256,
                                             512,  1024, 2048, 4096,  8192,  16384, 32768, 65536};

// Runs parallel to NUMBER_VALS: entry 11, (120, 234, 231), tints the 2048 tile. Inserting a colour
// in the middle would shift the tint of every later value.
const ze::Color3B BLOCK_COLORS[NUMBER_VALS_COUNT] = {
    ze::Color3B(139, 139, 122), ze::Color3B(242, 219, 177), ze::Color3B(239, 174, 115),
    ze::Color3B(239, 142, 82),  ze::Color3B(247, 121, 0),   ze::Color3B(230, 89, 58),
    ze::Color3B(244, 234, 166), ze::Color3B(228, 227, 152), ze::Color3B(238, 217, 118),
    ze::Color3B(238, 198, 0),   ze::Color3B(162, 235, 233), ze::Color3B(120, 234, 231),
    ze::Color3B(8, 229, 222),   ze::Color3B(29, 167, 163),  ze::Color3B(0, 160, 255),
    ze::Color3B(0, 100, 255),   ze::Color3B(15, 254, 36),
};

const ze::Color4B BG_COLOR_ZOLT(186, 174, 164, 255);
const ze::Color3B BG_BLOCK_COLOR_ZOLT(205, 190, 180);
// Equal to the ZOLT pair above but declared separately, so either look can change alone.
const ze::Color4B BG_COLOR_TETRIS(186, 174, 164, 255);
const ze::Color3B BG_BLOCK_COLOR_TETRIS(205, 190, 180);

const char* const SOUND_MOVE = "sounds/move.mp3";
const char* const SOUND_MERGE = "sounds/merge.mp3";
const char* const SOUND_FAIL = "sounds/gameover.mp3";

const char* const ZH_SHARE1 = "一起来挑战Zolt吧";
const char* const ZH_SHARE1_KEY = "ZhShare1";
const char* const EN_SHARE1 = "come to challenge Zolt !";
const char* const EN_SHARE1_KEY = "EnShare1";
// Here {1} comes before {0}, while the English text has them the other way round, so the filling
// must go by the number in the braces and not by position.
const char* const ZH_SHARE2 = "我在Zolt({1})中获得了{0}分，有兴趣的来挑战下";
const char* const ZH_SHARE2_KEY = "ZhShare2";
const char* const EN_SHARE2 = "I got {0} scores in the Zolt({1}), come to challenge!";
const char* const EN_SHARE2_KEY = "EnShare2";

const char* const RES_ROOT = "res-zolt";
const char* const SOUNDOPEN_KEY = "OpenSound";
const char* const SV_BUYITEM_COUNT_KEY = "BuyItemCount";
const char* const UserGold_Key = "User_Gold";
const char* const OVER_FLAG = "over";
const char* const Guide_Map1 = "5,2,4,2,3,2,1,1,1,2,3,1,1,1,3,2,1,1,1,2,3,2,3,2,1";
const char* const s_pBtnName_Litimg = "Litimg";

// Plain mutable state shared by the whole process. It starts as false, and the score below as 0,
// whatever was saved earlier, until some code assigns them.
bool Is_OpenSound = false;
int Cur_TotalScore = 0;
