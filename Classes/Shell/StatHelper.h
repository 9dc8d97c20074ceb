// Analytics helpers of the game: start and game-over counts, play time, and the once-per-UTC-day check.
#pragma once

// Tick count (ms) when the current game started or resumed; 0 while no game is timed.
extern int s_play_s_time;

void Stat_GameStartTimes(const char* name);
void Stat_GameOverTimes(const char* name);
void Stat_GameStartTime(const char* name);
// Sends "playtime" with the time since Stat_GameStartTime; nothing when no game is timed.
void Stat_GameStopTime(const char* name);
// True once per new UTC day (false on the very first run).
bool Stat_ByDay();
