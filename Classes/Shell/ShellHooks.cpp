// Entry points of the subsystems that plug into the shell; null until installed.
#include "Shell/ShellHooks.h"

void (*g_shellStartRankService)() = nullptr;
void (*g_shellPostGameOver)(int rankId, int bestScore, int score) = nullptr;
void (*g_shellTakePlacings)(std::vector<ShellRankPlacing>* out) = nullptr;
void (*g_shellPauseDropGame)() = nullptr;
