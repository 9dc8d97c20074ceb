// The fixed-size command records the screens queue for the ranking worker, and the result
// records the worker hands back. Records are plain data: copied whole into and out of the queue.
#pragma once
#include <stdint.h>

const int NET_DEVID_LEN = 48;
const int NET_BOARD_LEN = 32;
const int NET_NEWNAME_LEN = 32;
const int NET_USERNAME_LEN = 64;
const int NET_MAX_BEST_VALUES = 8;

enum ENetOperKind {
    NET_OPER_GET_GAME_ID = 1,
    NET_OPER_MODIFY_USERNAME = 2,
    NET_OPER_SET_BESTVALUE = 3,
    NET_OPER_GET_MYRANK = 5,
    NET_OPER_GET_TOTALRANK = 6,
    NET_OPER_GET_SCORERANK = 7,
};

// Common part of every kind but 1. The handlers use the facade's game id, not this copy.
struct _cmd_head {
    int32_t kind;
    int32_t gameId;
    int32_t gameFlag;
    char devId[NET_DEVID_LEN];
};

// Kind 1: the device id follows the kind directly.
struct _cmd_get_game_id {
    int32_t kind;
    char devId[NET_DEVID_LEN];
    void (*store)(int);
    int (*callback)(void*);
    void* data;  // heap copy of the deferred _net_oper_cmd, or null
};

struct _cmd_modify_username {
    _cmd_head head;
    char userName[NET_NEWNAME_LEN];
    void (*store)(const char*);
};

struct _cmd_best_slot {
    int32_t mode;
    int32_t sub;
    int32_t value;
    char board[NET_BOARD_LEN];
    char order;
};

struct _cmd_set_bestvalue {
    _cmd_head head;
    _cmd_best_slot slots[NET_MAX_BEST_VALUES];
    int32_t count;
};

struct _cmd_get_myrank {
    _cmd_head head;
    int32_t mode;
    int32_t sub;
    char board[NET_BOARD_LEN];
    char userName[NET_USERNAME_LEN];
    int32_t count;
};

struct _cmd_get_totalrank {
    _cmd_head head;
    int32_t mode;
    int32_t sub;
    char board[NET_BOARD_LEN];
    char userName[NET_USERNAME_LEN];
    int32_t last;
};

struct _cmd_get_mycrank {
    _cmd_head head;
    int32_t mode;
    int32_t sub;
    char board[NET_BOARD_LEN];
    char userName[NET_USERNAME_LEN];
    char order;
    int32_t score;
};

// One record for every kind; all members start with the kind.
union _net_oper_cmd {
    int32_t kind;
    _cmd_head head;
    _cmd_get_game_id gameId;
    _cmd_modify_username modifyName;
    _cmd_set_bestvalue bestValue;
    _cmd_get_myrank myRank;
    _cmd_get_totalrank totalRank;
    _cmd_get_mycrank scoreRank;
};

// What a caller posts at game over.
struct _best_value {
    int32_t mode;
    int32_t sub;
    int32_t value;
    char board[NET_BOARD_LEN];
    char order;
};

// One entry of a list answer; kind 5 (around the player) or 6 (top list).
struct _cmd_res_rank {
    int32_t kind;
    int32_t rank;
    int32_t value;
    char userName[NET_USERNAME_LEN];
    char own;  // '1' on the player's own entry
};

// Answer to a score placing: players better, worse and equal.
struct _net_res_mycrank {
    int32_t better;
    int32_t worse;
    int32_t equal;
};
