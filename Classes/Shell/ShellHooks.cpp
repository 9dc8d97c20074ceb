// Storage of the shell's entry points into the ranking service and the drop mode; they are set by
// AppDelegate::installHooks, not here.
#include "Shell/ShellHooks.h"

void (*g_shellStartRankService)() = nullptr;
void (*g_shellPostGameOver)(int rankId, int bestScore, int score) = nullptr;
void (*g_shellTakePlacings)(std::vector<ShellRankPlacing>* out) = nullptr;
void (*g_shellPauseDropGame)() = nullptr;
