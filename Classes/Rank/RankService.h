// Glue between the screens and the ranking service: the launch call, the game-over requests and
// the share of players beaten, kept here so that each screen needs one line.
#pragma once
#include <string>

// Starts the ranking service with the server named by the setting "RankServerHost" (default
// 127.0.0.1), port 6600 and game id 9, and makes the boards' ranking button open the leaderboard.
// Engine thread, once at launch.
void Rank_Install();
// Server address the service uses: the setting "RankServerHost", else 127.0.0.1.
std::string Rank_ServerHost();

// Game over: posts the mode's stored best score (the final score when there is none) and asks for
// the final score's placing.
void Rank_PostGameOver(int finalScore);
// Takes every placing that has arrived since the last call (under the results lock) and gives the
// text of the last one, "beats N% of players"; false when none arrived.
bool Rank_TakeBeatText(std::string* text);
// The share of players a placing beats, in whole percent (0 when there is nobody to beat).
int Rank_BeatPercent(int better, int worse, int equal);

const unsigned short RANK_SERVER_PORT = 6600;
const int RANK_GAME_ID = 9;
