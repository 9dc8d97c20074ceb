// Token buckets of zolt-server's abuse limits, in memory.
#include "RateLimiter.h"

#include <stdio.h>

#include <functional>
#include <vector>

#include "ServerLog.h"

// Turns each limit into a token bucket and answers whether one more action fits. The Allow methods
// name the bucket by a prefix letter and its subject, so four limits share one IRateState without
// mixing; CRateLimiter::Take turns a count per period into refill rate and burst, and the state
// does the arithmetic. In memory the buckets are spread over locked shards, and a shard that has
// reached its threshold is swept before it takes in a new bucket.
CMemoryRateState::CMemoryRateState() {}

bool CMemoryRateState::Take(const std::string& bucket, double perSecond, double burst, int64_t nowUs)
{
    Shard& s = m_shards[std::hash<std::string>()(bucket) % kShards];
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.buckets.find(bucket);
    if (it == s.buckets.end()) {
        if (s.buckets.size() >= s.sweepAt) {
            // Drop the buckets that are full again: forgetting them changes no answer.
            for (auto b = s.buckets.begin(); b != s.buckets.end();) {
                double t = b->second.tokens + (nowUs - b->second.lastUs) / 1e6 * b->second.perSecond;
                b = t >= b->second.burst ? s.buckets.erase(b) : std::next(b);
            }
            // Twice the survivors, so sweeps stay rare however large the shard is: 3000 left puts
            // the next one at 6000, 300 left at 1024.
            s.sweepAt = s.buckets.size() * 2 > 1024 ? s.buckets.size() * 2 : 1024;
        }
        it = s.buckets.emplace(bucket, Bucket{burst, nowUs, perSecond, burst}).first;
    }
    Bucket& b = it->second;
    // The clock is read before the lock is taken, so nowUs may be older than lastUs. Such a call
    // refills nothing and leaves the time alone, or the same interval would be credited twice.
    if (nowUs > b.lastUs) {
        b.tokens += (nowUs - b.lastUs) / 1e6 * perSecond;
        if (b.tokens > burst)
            b.tokens = burst;
        b.lastUs = nowUs;
    }
    b.perSecond = perSecond;
    b.burst = burst;
    if (b.tokens < 1.0)
        return false;
    b.tokens -= 1.0;
    return true;
}

size_t CMemoryRateState::Size()
{
    size_t n = 0;
    for (Shard& s : m_shards) {
        std::lock_guard<std::mutex> g(s.lock);
        n += s.buckets.size();
    }
    return n;
}

std::string RL_AddrText(uint32_t addr)
{
    char buf[16];
    snprintf(buf, sizeof(buf), "%u.%u.%u.%u", addr >> 24, (addr >> 16) & 255, (addr >> 8) & 255, addr & 255);
    return buf;
}

CRateLimiter::CRateLimiter(const SRateLimits& limits, std::shared_ptr<IRateState> state)
    : m_limits(limits), m_state(state ? state : std::make_shared<CMemoryRateState>())
{
}

bool CRateLimiter::Take(const std::string& bucket, long count, double periodSeconds)
{
    if (count <= 0)
        return true;
    // 30 posts per minute become 0.5 tokens a second with a burst of 30.
    return m_state->Take(bucket, count / periodSeconds, static_cast<double>(count), SL_NowUs());
}

bool CRateLimiter::AllowRequest(uint32_t addr)
{
    if (m_limits.requestsPerSecond <= 0)
        return true;
    return Take("q:" + RL_AddrText(addr), m_limits.requestsPerSecond, 1.0);
}

bool CRateLimiter::AllowPost(int32_t gameId, int32_t flag)
{
    if (m_limits.postsPerMinute <= 0)
        return true;
    return Take("p:" + std::to_string(gameId) + ":" + std::to_string(flag), m_limits.postsPerMinute, 60.0);
}

bool CRateLimiter::AllowRename(int32_t gameId, const std::string& devId)
{
    if (m_limits.renamesPerHour <= 0)
        return true;
    return Take("r:" + std::to_string(gameId) + ":" + devId, m_limits.renamesPerHour, 3600.0);
}

bool CRateLimiter::AllowNewPlayer(uint32_t addr)
{
    if (m_limits.newPlayersPerHour <= 0)
        return true;
    return Take("n:" + RL_AddrText(addr), m_limits.newPlayersPerHour, 3600.0);
}
