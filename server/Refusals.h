// What zolt-server refuses for the open internet: the answer codes of those refusals and the
// reasons under which they are counted and logged.
#ifndef ZOLT_REFUSALS_H
#define ZOLT_REFUSALS_H

// Answer codes of the refusals, after the protocol's own codes (0 to 10; 5 and 7 are the
// client's). The client reads every one of them as a failed exchange.
enum eRefusalCode : int {
    SRV_CODE_UNKNOWN_GAME = 11,   // the game id is not one this server serves
    SRV_CODE_UNKNOWN_BOARD = 12,  // (per record, or a query) the board key is not served for the game
    SRV_CODE_OUT_OF_RANGE = 13,   // (per record) the value lies outside the board's plausible range
    SRV_CODE_RATE_LIMITED = 14,   // too many requests of this kind from this device or address
    SRV_CODE_GAME_FULL = 15,      // the game holds as many players (or boards) as it may
};

// Reasons of zolt_refusals_total{reason}; the order is that of RF_ReasonName.
enum ERefusal {
    REFUSAL_BAD_FRAME = 0,
    REFUSAL_UNKNOWN_GAME,
    REFUSAL_UNKNOWN_BOARD,
    REFUSAL_OUT_OF_RANGE,
    REFUSAL_RATE_LIMITED,
    REFUSAL_ADDR_CAP,
    REFUSAL_GLOBAL_CAP,
    REFUSAL_BAD_NAME,
    REFUSAL_GAME_FULL,
    REFUSAL_COUNT
};

inline const char* RF_ReasonName(int r)
{
    static const char* const kNames[REFUSAL_COUNT] = {"bad_frame",    "unknown_game", "unknown_board",
                                                      "out_of_range", "rate_limited", "addr_cap",
                                                      "global_cap",   "bad_name",     "game_full"};
    return r >= 0 && r < REFUSAL_COUNT ? kNames[r] : "other";
}

#endif
