// The checks zolt-server makes before it creates or writes anything for a request: known games
// and boards, plausible values, rate limits and growth caps. Each refusal is counted under its
// reason in the metrics; the answer code goes back to the client.
#ifndef ZOLT_REQUEST_GUARD_H
#define ZOLT_REQUEST_GUARD_H

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "BoardsConfig.h"
#include "RateLimiter.h"
#include "RequestHandler.h"

struct SGuardLimits {
    SRateLimits rates;
    int64_t maxPlayersPerGame = 10000000;  // 0: no cap
    int64_t maxBoardsPerGame = 64;         // 0: no cap
};

class CRequestGuard {
public:
    // `boards` serves the games and boards it lists; `rateState` null keeps the buckets in memory.
    CRequestGuard(CBoards* boards, const SGuardLimits& limits, std::shared_ptr<IRateState> rateState = nullptr);
    // Answers every held reply at once.
    ~CRequestGuard();

    // How long a rate-limited reply is held back: a client over its rate waits for its refusal,
    // so one source cannot make the server answer refusals as fast as it can ask (its connections
    // are capped per address, and each is held this long).
    static const int kLimitedReplyDelayMs = 500;
    // `done`, wrapped so that a rate-limited reply reaches it kLimitedReplyDelayMs later, from the
    // guard's own thread; any other reply passes at once.
    ReplyFn HoldLimitedReplies(ReplyFn done);

    const SGuardLimits& Limits() const { return m_limits; }
    CBoards* Boards() { return m_boards; }

    // Every request from `peer`, before it is read further: SRV_CODE_OK or SRV_CODE_RATE_LIMITED.
    int CheckRequest(uint32_t peer);
    // SRV_CODE_OK or SRV_CODE_UNKNOWN_GAME.
    int CheckGame(int32_t gameId);
    // A board named by a query: SRV_CODE_OK, SRV_CODE_UNKNOWN_GAME or SRV_CODE_UNKNOWN_BOARD.
    int CheckBoard(int32_t gameId, const std::string& key);
    // One record of a post: the board must be served, its order character the board's, and the
    // value inside the board's range (else SRV_CODE_OUT_OF_RANGE, counted as a tamper attempt).
    int CheckPoint(int32_t gameId, const std::string& key, char order, int32_t value);
    // A post, a rename: the per-device buckets.
    int CheckPost(int32_t gameId, int32_t flag);
    int CheckRename(int32_t gameId, const std::string& devId);
    // A CreateUser that would make a new player: the per-address bucket and the game's cap
    // (`players` is the game's count now, -1 when unknown).
    int CheckNewPlayer(uint32_t peer, int32_t gameId, int64_t players);
    // A post that would open a board of the game for the first time (`boards` as above).
    int CheckNewBoard(int32_t gameId, int64_t boards);
    // Counts a name refused by the name rules.
    void CountBadName();

private:
    struct Held {
        int64_t dueUs;
        ReplyFn done;
        SReply reply;
    };
    void ReleaseLoop();

    CBoards* m_boards;
    SGuardLimits m_limits;
    CRateLimiter m_rates;
    std::mutex m_heldLock;
    std::condition_variable m_heldCv;
    std::deque<Held> m_held;  // in due order: every reply is held equally long
    bool m_stop = false;
    std::thread m_releaser;   // started with the first held reply
};

// True for Unicode format characters (general category Cf, which holds the bidirectional
// embeddings, overrides and isolates such as U+202E) and the other bidirectional marks: they
// can make a name on the leaderboard read as something else, or hide text.
bool RG_IsFormatChar(uint32_t cp);

#endif
