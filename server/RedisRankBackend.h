// The shared ranking backend: every player, board and best value in one Redis, so that
// any number of zolt-server processes answer as one. Each read-then-write is one Lua
// script, run atomically by Redis; ranks and counts come from Redis's sorted sets.
#ifndef ZOLT_REDIS_RANK_BACKEND_H
#define ZOLT_REDIS_RANK_BACKEND_H

#include <stdint.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GroupCommitWriter.h"
#include "RankBackend.h"
#include "RankStore.h"
#include "RateLimiter.h"

struct redisContext;
struct redisReply;

// Where a Redis is: "redis://HOST:PORT[/DB]".
struct SRedisAddress {
    std::string host;
    int port;
    int db;
};
bool SRV_ParseRedisUrl(const std::string& url, SRedisAddress* out, std::string* error);

// A pool of connections to one Redis, one per thread at a time, with the server's scripts.
class CRedisLink {
public:
    explicit CRedisLink(const SRedisAddress& addr);
    ~CRedisLink();
    // Checks that Redis answers (a PING).
    bool Check(std::string* error);
    // Runs a script with string arguments (no keys declared: the scripts name their own
    // keys, so one Redis, with replicas, not a cluster). Null on a failure, logged.
    redisReply* Script(int which, const std::vector<std::string>& args);
    // A plain command; null on a failure, logged.
    redisReply* Command(const std::vector<std::string>& argv);
    // Runs the commands as one MULTI/EXEC transaction down one connection: EXEC's reply (one
    // element per command), or null on a failure, logged. The caller frees it.
    redisReply* Transaction(const std::vector<std::vector<std::string>>& commands);
    // Sends many commands down one connection and reads every reply; false on any error.
    bool Pipeline(const std::vector<std::vector<std::string>>& commands, std::string* error);
    // Runs many scripts down one connection, so that Redis takes them in one go (and, with
    // appendfsync always, syncs them together). One reply each, null for a failure; the
    // caller frees them.
    void Scripts(const std::vector<std::pair<int, std::vector<std::string>>>& calls, std::vector<redisReply*>* replies);

    enum { SCRIPT_CREATE, SCRIPT_RENAME, SCRIPT_POST, SCRIPT_TOP, SCRIPT_NEAR, SCRIPT_TAKE, SCRIPT_COUNT };

private:
    redisContext* Acquire(std::string* error);
    void Release(redisContext* c, bool broken);
    // Sends every command, then reads every reply (null past a broken connection); false
    // when the connection broke.
    bool Exchange(redisContext* c, const std::vector<std::vector<std::string>>& commands,
                  std::vector<redisReply*>* replies);
    std::string Sha(int which);

    SRedisAddress m_addr;
    // After a failed connection attempt, new ones fail at once for a moment, so that an event
    // loop does not wait out a connect timeout on every request while Redis is away.
    std::atomic<bool> m_down;
    std::atomic<int64_t> m_retryAtMs;
    std::mutex m_lock;
    std::vector<redisContext*> m_idle;
    std::string m_sha[SCRIPT_COUNT];
};

class CRedisRankBackend : public IRankBackend {
public:
    // Starts the writer thread.
    explicit CRedisRankBackend(const SRedisAddress& addr);
    // Answers every write still queued, then stops the writer.
    ~CRedisRankBackend() override;

    bool Load(std::string* error) override;
    void CreateUser(int32_t gameId, const std::string& devId, CreateDone done) override;
    void Rename(int32_t flag, const std::string& name, RenameDone done) override;
    void Post(int32_t gameId, int32_t flag, const std::vector<SPostItem>& items, PostDone done) override;
    int64_t FindFlag(int32_t gameId, const std::string& devId) override;
    int CheckOwner(int32_t gameId, const std::string& devId, int32_t flag) override;
    bool Top(int32_t gameId, const std::string& key, size_t from, size_t to, std::vector<SRankRow>* out) override;
    int Near(int32_t gameId, const std::string& key, int32_t flag, int count, std::vector<SRankRow>* out) override;
    bool Counts(int32_t gameId, const std::string& key, int32_t value, SRankCounts* out) override;
    int64_t PlayerCount(int32_t gameId) override;
    int64_t BoardCount(int32_t gameId) override;
    int64_t TotalPlayers() override;
    int64_t TotalScores() override;

    CRedisLink& Link() { return m_link; }

private:
    // Writes go to one writer thread, which sends every write waiting at that moment down one
    // connection and answers each from its reply: the event loops never wait for Redis's disk.
    struct WriteJob {
        int script;
        std::vector<std::string> args;
        std::function<void(redisReply*)> done;  // null reply on a failure
    };
    void RunWrites(std::vector<WriteJob>& jobs);
    void CreateAttempt(int32_t gameId, const std::string& devId, CreateDone done, int attempt);
    int64_t Integer(const std::vector<std::string>& argv);
    // Owners already seen: a flag's game and device never change once made, so a flag shown
    // to belong to a device once needs no round trip to Redis again. A small fixed table of
    // device digests; a slot is simply overwritten by a newer flag.
    struct OwnerSlot {
        int32_t flag;
        int32_t gameId;
        uint64_t dev;
    };
    // A board's order character never changes once the board exists either: '0' or '1',
    // 0 for a board nobody posted to, -1 when Redis cannot tell.
    int BoardOrder(int32_t gameId, const std::string& key);
    bool KnownOwner(int32_t gameId, const std::string& devId, int32_t flag);
    void RememberOwner(int32_t gameId, const std::string& devId, int32_t flag);

    CRedisLink m_link;
    uint64_t m_key[2];
    std::mutex m_ownerLock;
    std::vector<OwnerSlot> m_owners;
    std::mutex m_orderLock;
    std::map<std::pair<int32_t, std::string>, char> m_orders;  // only the boards of the boards file get here
    CGroupCommitWriter<WriteJob> m_writer;
};

// Rate-limit buckets in the same Redis, so that every server counts against one budget.
// Redis's own clock refills them, so the servers' clocks need not agree.
class CRedisRateState : public IRateState {
public:
    explicit CRedisRateState(CRedisLink& link) : m_link(link) {}
    bool Take(const std::string& bucket, double perSecond, double burst, int64_t nowUs) override;

private:
    CRedisLink& m_link;
};

// Copies a leaderboard from a store into an empty Redis; false with a reason.
bool SRV_MigrateToRedis(IRankStore& from, CRedisLink& to, std::string* error, size_t* players, size_t* scores);

#endif
