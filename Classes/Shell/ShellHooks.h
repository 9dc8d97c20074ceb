// Entry points the shell calls into subsystems above it: the ranking service and the drop mode.
// AppDelegate::installHooks sets them all at launch; a null one (a test without the launch) makes
// the shell skip that step.
#pragma once
#include <vector>

// One score-placing answer of the ranking service: its three counts in the order the server sends
// them; the share of players beaten is b / (a + b + c).
struct ShellRankPlacing {
    int a;
    int b;
    int c;
};

// Launch step 5: start the ranking service (server address from the settings, port 6600, game 9).
extern void (*g_shellStartRankService)();
// Game-over entry: post the mode's best value and ask for the placing of the final score.
extern void (*g_shellPostGameOver)(int rankId, int bestScore, int score);
// Every frame of the game-over screen: move the queued placings (in queue order) into out and empty
// the queue, under the ranking service's result lock.
extern void (*g_shellTakePlacings)(std::vector<ShellRankPlacing>* out);
// Background handler: pause the running drop game when it is in play.
extern void (*g_shellPauseDropGame)();
