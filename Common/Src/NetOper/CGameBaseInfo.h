// The ranking facade of the screens: the player's identity (game flag and leaderboard name) and
// one call per leaderboard request, each turned into a command record for the ranking worker.
#pragma once
#include <stdint.h>

#include <string>

#include "NetOper/NetOperCmd.h"

// The player's identity as the server knows it.
struct _game_base_info {
    int32_t gameFlag;
    char userName[NET_USERNAME_LEN];
};

class CGameBaseInfo {
public:
    // Server address, port, game id: starts the ranking worker and, when this device has no game
    // flag yet, queues a user creation. Engine thread, once at launch.
    static void Start(const char* address, unsigned short port, int gameId);

    // Store functions of the worker's handlers (any thread): the in-memory copy changes at once
    // under the identity lock; the settings store is written on the engine thread's next frame.
    static void SaveGameFlag(int flag);
    static void SaveGameUserName(const char* name);

    static int GetGameFlag();
    static int GetGameId();
    // "GameUserName" from the settings store with the in-memory name as default (engine thread).
    static std::string GetGameUserName();
    // The in-memory name (any thread).
    static std::string GetMemoryUserName();

    // Queues the record `data` points to; the follow-up of a user creation.
    static int CmdCallBack(void* data);

    static void SendCmdForGameFlag(int (*callback)(void*), void* data);
    // 0 queued, -1 deferred behind a new user creation.
    static int SendCmdForModifyName(const char* name);
    static int SendCmdForSetBestValue(_best_value* values, int count);
    static int SendCmdForGetMyRank(int mode, int sub, int count, const char* board);
    static int SendCmdForGetTotalRank(int mode, int sub, int last, const char* board);
    // 0 queued; -1 and nothing queued while there is no game flag.
    static int SendCmdForGetScoreRank(int mode, int sub, int score, char order, const char* board);

private:
    static void FillHead(_net_oper_cmd& cmd, int kind);
    static int Dispatch(const _net_oper_cmd& cmd);
};
