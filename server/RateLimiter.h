// zolt-server's abuse limits as token buckets: posts per device flag, renames per device, new
// players and requests per source address. The bucket state sits behind IRateState so that
// several servers sharing one store can share it too.
#ifndef ZOLT_RATE_LIMITER_H
#define ZOLT_RATE_LIMITER_H

#include <stdint.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// Where the buckets live. A bucket holds at most `burst` tokens and gains `perSecond` tokens a
// second; Take removes one token when there is one and answers whether it did. A bucket never
// seen before starts full. Implementations must be safe to call from every event-loop thread.
class IRateState {
public:
    virtual ~IRateState() {}
    virtual bool Take(const std::string& bucket, double perSecond, double burst, int64_t nowUs) = 0;
};

// Buckets in this process's memory, in shards with a lock each. Buckets that have refilled are
// dropped now and then, so memory follows the sources active in the last minutes, not all ever seen.
class CMemoryRateState : public IRateState {
public:
    CMemoryRateState();
    bool Take(const std::string& bucket, double perSecond, double burst, int64_t nowUs) override;
    size_t Size();

private:
    struct Bucket {
        double tokens;
        int64_t lastUs;
        double perSecond;
        double burst;
    };
    struct Shard {
        std::mutex lock;
        std::unordered_map<std::string, Bucket> buckets;
        size_t sweepAt = 1024;  // size at which full buckets are swept
    };
    static const int kShards = 16;
    Shard m_shards[kShards];
};

// The limits, each a count per period; 0 switches that limit off.
struct SRateLimits {
    long postsPerMinute = 30;       // score posts per device flag
    long renamesPerHour = 20;       // renames per device
    long newPlayersPerHour = 200;   // new players per source address
    long requestsPerSecond = 200;   // requests of any kind per source address
};

class CRateLimiter {
public:
    // Null state: buckets in memory.
    explicit CRateLimiter(const SRateLimits& limits, std::shared_ptr<IRateState> state = nullptr);
    const SRateLimits& Limits() const { return m_limits; }

    bool AllowRequest(uint32_t addr);
    bool AllowPost(int32_t gameId, int32_t flag);
    bool AllowRename(int32_t gameId, const std::string& devId);
    bool AllowNewPlayer(uint32_t addr);

private:
    bool Take(const std::string& bucket, long count, double periodSeconds);

    SRateLimits m_limits;
    std::shared_ptr<IRateState> m_state;
};

// Dotted quad of an address in host order.
std::string RL_AddrText(uint32_t addr);

#endif
