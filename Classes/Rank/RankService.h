// Glue between the screens and the ranking service: the launch call, the game-over requests and
// the placings the game-over screen reads. Installed into the shell's hooks when the library loads.
#pragma once
#include <string>
#include <vector>

#include "Shell/ShellHooks.h"

const unsigned short RANK_SERVER_PORT = 6600;
const int RANK_GAME_ID = 9;

// Starts the ranking service with the server named by the setting "RankServerHost" (default
// 127.0.0.1), port 6600 and game id 9, and makes the boards' ranking button open the leaderboard.
// Engine thread, once at launch.
void Rank_Install();
// Server address the service uses: the setting "RankServerHost", else 127.0.0.1.
std::string Rank_ServerHost();
// Game over: posts the mode's best score and asks for the final score's placing.
void Rank_PostGameOver(int rankId, int bestScore, int score);
// Posts the mode's best score through the best-value cache (sent only when it improves on what the
// server acknowledged). A device the server does not know (resetIdentity) first gets a new user.
void Rank_PostBest(int rankId, int bestScore, bool resetIdentity = false);
// Moves every placing that has arrived, in queue order, into out and empties the list.
void Rank_TakePlacings(std::vector<ShellRankPlacing>* out);
