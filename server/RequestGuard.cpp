// zolt-server's request checks: boards, ranges, limits and caps.
#include "RequestGuard.h"

#include "Metrics.h"
#include "RankProto.h"
#include "Refusals.h"
#include "ServerLog.h"

namespace {

// Counts the reason and hands the code back, so a check can refuse within one return statement.
int Refuse(ERefusal reason, int code)
{
    CServerMetrics::Get().CountRefusal(reason);
    return code;
}

}  // namespace

CRequestGuard::CRequestGuard(CBoards* boards, const SGuardLimits& limits, std::shared_ptr<IRateState> rateState)
    : m_boards(boards), m_limits(limits), m_rates(limits.rates, rateState)
{
}

CRequestGuard::~CRequestGuard()
{
    {
        // Set under the lock, so ReleaseLoop cannot test the flag, miss the change and then sleep
        // through the notification.
        std::lock_guard<std::mutex> g(m_heldLock);
        m_stop = true;
    }
    m_heldCv.notify_all();
    // Joinable only if a reply was ever held. The join has to finish before the queue, lock and
    // condition variable the loop uses are destroyed.
    if (m_releaser.joinable())
        m_releaser.join();
}

ReplyFn CRequestGuard::HoldLimitedReplies(ReplyFn done)
{
    // Captures the guard by pointer, so the wrapped function must not be called once the guard is
    // gone. It is mutable because holding a reply moves `done` out, which makes it good for one
    // answer.
    return [this, done](SReply r) mutable {
        if (r.code != SRV_CODE_RATE_LIMITED)
            return done(std::move(r));
        {
            std::lock_guard<std::mutex> g(m_heldLock);
            if (!m_stop) {
                // The clock is read under the lock and the delay is constant (500 ms is 500000
                // us), so appending keeps the queue sorted by due time.
                m_held.push_back(Held{SL_NowUs() + kLimitedReplyDelayMs * 1000LL, std::move(done), std::move(r)});
                if (!m_releaser.joinable())
                    m_releaser = std::thread([this] { ReleaseLoop(); });
                m_heldCv.notify_one();
                return;
            }
        }
        // Reached when the guard is already stopping: the reply goes out undelayed on the caller's
        // thread, with the lock released.
        done(std::move(r));
    };
}

void CRequestGuard::ReleaseLoop()
{
    std::unique_lock<std::mutex> l(m_heldLock);
    for (;;) {
        // Looking at the front is enough because it is due first. Once m_stop is set, due times no
        // longer count and the loop drains the whole queue.
        while (!m_held.empty() && (m_stop || m_held.front().dueUs <= SL_NowUs())) {
            Held h = std::move(m_held.front());
            m_held.pop_front();
            // `done` runs without the lock, so it may take its time or cause another reply to be
            // held without a deadlock.
            l.unlock();
            h.done(std::move(h.reply));
            l.lock();
        }
        if (m_stop)
            return;
        // A new reply or a stop ends either wait early, and the loop then tests everything again.
        // If the front fell due since the test above, the wait time is zero or negative and
        // wait_for returns at once.
        if (m_held.empty())
            m_heldCv.wait(l);
        else
            m_heldCv.wait_for(l, std::chrono::microseconds(m_held.front().dueUs - SL_NowUs()));
    }
}

int CRequestGuard::CheckRequest(uint32_t peer)
{
    return m_rates.AllowRequest(peer) ? SRV_CODE_OK : Refuse(REFUSAL_RATE_LIMITED, SRV_CODE_RATE_LIMITED);
}

int CRequestGuard::CheckGame(int32_t gameId)
{
    // Without a boards configuration every game passes.
    if (!m_boards || m_boards->Current()->HasGame(gameId))
        return SRV_CODE_OK;
    return Refuse(REFUSAL_UNKNOWN_GAME, SRV_CODE_UNKNOWN_GAME);
}

int CRequestGuard::CheckBoard(int32_t gameId, const std::string& key)
{
    if (!m_boards)
        return SRV_CODE_OK;
    std::shared_ptr<const SBoardsConfig> cfg = m_boards->Current();
    if (!cfg->HasGame(gameId))
        return Refuse(REFUSAL_UNKNOWN_GAME, SRV_CODE_UNKNOWN_GAME);
    if (!cfg->Find(gameId, key))
        return Refuse(REFUSAL_UNKNOWN_BOARD, SRV_CODE_UNKNOWN_BOARD);
    return SRV_CODE_OK;
}

int CRequestGuard::CheckPoint(int32_t gameId, const std::string& key, char order, int32_t value)
{
    if (!m_boards)
        return SRV_CODE_OK;
    // One snapshot serves both lookups, and holding it keeps this configuration alive while the
    // rule is read, even if a reload swaps in another.
    std::shared_ptr<const SBoardsConfig> cfg = m_boards->Current();
    if (!cfg->HasGame(gameId))
        return Refuse(REFUSAL_UNKNOWN_GAME, SRV_CODE_UNKNOWN_GAME);
    const SBoardRule* rule = cfg->Find(gameId, key);
    if (!rule)
        return Refuse(REFUSAL_UNKNOWN_BOARD, SRV_CODE_UNKNOWN_BOARD);
    // Returned without Refuse, so a wrong order character does not appear in the refusal counts.
    if (order != rule->order)
        return SRV_CODE_ORDER_MISMATCH;
    // Both bounds are allowed: with min 0 and max 100, the values 0 and 100 pass and 101 is
    // refused.
    if (value < rule->min || value > rule->max)
        return Refuse(REFUSAL_OUT_OF_RANGE, SRV_CODE_OUT_OF_RANGE);
    return SRV_CODE_OK;
}

int CRequestGuard::CheckPost(int32_t gameId, int32_t flag)
{
    // The rate-limited code is the one HoldLimitedReplies delays; a full game or an unknown board
    // is answered at once.
    return m_rates.AllowPost(gameId, flag) ? SRV_CODE_OK : Refuse(REFUSAL_RATE_LIMITED, SRV_CODE_RATE_LIMITED);
}

int CRequestGuard::CheckRename(int32_t gameId, const std::string& devId)
{
    return m_rates.AllowRename(gameId, devId) ? SRV_CODE_OK : Refuse(REFUSAL_RATE_LIMITED, SRV_CODE_RATE_LIMITED);
}

// With a cap of 100, a count of 99 lets one more player in and 100 refuses. An unknown count of -1
// never reaches the cap, so the address's bucket alone decides.
int CRequestGuard::CheckNewPlayer(uint32_t peer, int32_t gameId, int64_t players)
{
    (void)gameId;
    // The cap first: a full game spends nobody's tokens.
    if (m_limits.maxPlayersPerGame > 0 && players >= m_limits.maxPlayersPerGame)
        return Refuse(REFUSAL_GAME_FULL, SRV_CODE_GAME_FULL);
    return m_rates.AllowNewPlayer(peer) ? SRV_CODE_OK : Refuse(REFUSAL_RATE_LIMITED, SRV_CODE_RATE_LIMITED);
}

int CRequestGuard::CheckNewBoard(int32_t gameId, int64_t boards)
{
    (void)gameId;
    // The count excludes the board about to be opened, hence >=: with a cap of 64, the 64th board
    // passes at count 63 and the next is refused.
    if (m_limits.maxBoardsPerGame > 0 && boards >= m_limits.maxBoardsPerGame)
        return Refuse(REFUSAL_GAME_FULL, SRV_CODE_GAME_FULL);
    return SRV_CODE_OK;
}

void CRequestGuard::CountBadName()
{
    CServerMetrics::Get().CountRefusal(REFUSAL_BAD_NAME);
}

bool RG_IsFormatChar(uint32_t cp)
{
    // Category Cf of Unicode 15, as ranges, plus the two bidirectional marks outside it
    // (U+061C is in Cf already; U+200E/U+200F too). Sorted by start.
    static const uint32_t kRanges[][2] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    // Both ends of a range belong to it: U+200D lies within 200B to 200F and matches, while U+2065
    // falls in the gap after 2064 and does not.
    for (const auto& r : kRanges)
        if (cp >= r[0] && cp <= r[1])
            return true;
    return false;
}
