// The shared ranking backend on Redis, its rate-limit buckets and the copy from SQLite.
#include "RedisRankBackend.h"

#include <hiredis/hiredis.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <random>
#include <unordered_map>

#include "FlatHash.h"
#include "RankProto.h"

// Keys, all under "zolt:":
//   boards:GAME         hash   board key -> order character
//   z:GAME:KEY          zset   member "SEQ16HEX:FLAG", score = the value, negated on boards
//                              where larger is better, so that ascending order is best first
//                              and equal values list the earlier-reached one first
//   m:GAME:KEY          hash   flag -> the player's member in z:GAME:KEY
//   u:FLAG              hash   game, dev, name
//   d:GAME:DEVICE       string the device's flag
//   players:GAME, players, scores, seq   counters
//   rate:BUCKET         hash   tokens, ts (seconds, Redis's clock)

namespace {

// Keeps players, boards, values and rate buckets in Redis, where Lua scripts make each
// read-and-write step atomic among several servers. CRedisLink lends out pooled connections and
// runs commands, scripts and pipelines on them. Creates, renames and posts are queued to m_writer,
// sent together by RunWrites and answered through callbacks, while reads run on the calling
// thread. Two local caches, flag owners and board orders, save round trips and hold only facts the
// scripts do not change once set. The migration fills an empty database with the same key layout.
struct ReplyFree {
    void operator()(redisReply* r) const
    {
        if (r)
            freeReplyObject(r);
    }
};
typedef std::unique_ptr<redisReply, ReplyFree> Reply;

// Shared by the top and near scripts; `from` is a zero-based position and must not be negative.
// Equal scores share a rank: -90, -80, -80, -70 rank 1, 2, 2, 4. The first row needs ZCOUNT,
// because a list starting at the second -80 is at position 2 yet has rank 2, not 3. Later rows
// take position plus one when the score changes.
const char* kRows =
    "local function rows(zk, order, from, to)\n"
    "  local items = redis.call('ZRANGE', zk, from, to, 'WITHSCORES')\n"
    "  local out = {}\n"
    "  local rank, prev = 0, nil\n"
    "  for i = 1, #items, 2 do\n"
    "    local score = tonumber(items[i + 1])\n"
    "    local pos = from + (i - 1) / 2\n"
    "    if prev == nil then\n"
    "      rank = redis.call('ZCOUNT', zk, '-inf', '(' .. items[i + 1]) + 1\n"
    "    elseif score ~= prev then\n"
    "      rank = pos + 1\n"
    "    end\n"
    "    prev = score\n"
    "    local flag = string.match(items[i], ':(%-?%d+)$')\n"
    "    local value = score\n"
    "    if order == '1' then value = -score end\n"
    "    out[#out + 1] = tonumber(flag)\n"
    "    out[#out + 1] = value\n"
    "    out[#out + 1] = rank\n"
    "    out[#out + 1] = redis.call('HGET', 'zolt:u:' .. flag, 'name') or ''\n"
    "  end\n"
    "  return out\n"
    "end\n";

// ARGV: game, device, a fresh random flag. Returns {flag, made}; {0, 0} when the fresh
// flag is taken (the caller draws another).
const char* kCreate =
    "local dk = 'zolt:d:' .. ARGV[1] .. ':' .. ARGV[2]\n"
    "local f = redis.call('GET', dk)\n"
    "if f then return {tonumber(f), 0} end\n"
    "local uk = 'zolt:u:' .. ARGV[3]\n"
    "if redis.call('EXISTS', uk) == 1 then return {0, 0} end\n"
    "redis.call('SET', dk, ARGV[3])\n"
    "redis.call('HSET', uk, 'game', ARGV[1], 'dev', ARGV[2], 'name', '')\n"
    "redis.call('INCR', 'zolt:players:' .. ARGV[1])\n"
    "redis.call('INCR', 'zolt:players')\n"
    "return {tonumber(ARGV[3]), 1}\n";

// ARGV: flag, name. 0, or 3 for an unknown flag.
const char* kRename =
    "local uk = 'zolt:u:' .. ARGV[1]\n"
    "if redis.call('EXISTS', uk) == 0 then return 3 end\n"
    "redis.call('HSET', uk, 'name', ARGV[2])\n"
    "return 0\n";

// ARGV: game, flag, n, then n times key, order, value. One code per item.
const char* kPost =
    "local game, flag = ARGV[1], ARGV[2]\n"
    "local out = {}\n"
    "for i = 0, tonumber(ARGV[3]) - 1 do\n"
    "  local key, order, value = ARGV[4 + i * 3], ARGV[5 + i * 3], tonumber(ARGV[6 + i * 3])\n"
    "  local bk = 'zolt:boards:' .. game\n"
    "  local have = redis.call('HGET', bk, key)\n"
    "  if not have then\n"
    "    redis.call('HSET', bk, key, order)\n"
    "    have = order\n"
    "  end\n"
    "  if have ~= order then\n"
    "    out[#out + 1] = 6\n"
    "  else\n"
    "    local nv = value\n"
    "    if order == '1' then nv = -value end\n"
    "    local mk = 'zolt:m:' .. game .. ':' .. key\n"
    "    local zk = 'zolt:z:' .. game .. ':' .. key\n"
    "    local old = redis.call('HGET', mk, flag)\n"
    "    if old and nv >= tonumber(redis.call('ZSCORE', zk, old)) then\n"
    "      out[#out + 1] = 10\n"
    "    else\n"
    "      local member = string.format('%016x:%s', redis.call('INCR', 'zolt:seq'), flag)\n"
    "      if old then redis.call('ZREM', zk, old) else redis.call('INCR', 'zolt:scores') end\n"
    "      redis.call('ZADD', zk, nv, member)\n"
    "      redis.call('HSET', mk, flag, member)\n"
    "      out[#out + 1] = 0\n"
    "    end\n"
    "  end\n"
    "end\n"
    "return out\n";

// ARGV: game, key, first position, last position.
const char* kTop =
    "local order = redis.call('HGET', 'zolt:boards:' .. ARGV[1], ARGV[2])\n"
    "if not order then return {} end\n"
    "return rows('zolt:z:' .. ARGV[1] .. ':' .. ARGV[2], order, tonumber(ARGV[3]), tonumber(ARGV[4]))\n";

// ARGV: game, key, flag, count. Nil when the player has no value there.
const char* kNear =
    "local order = redis.call('HGET', 'zolt:boards:' .. ARGV[1], ARGV[2])\n"
    "if not order then return false end\n"
    "local member = redis.call('HGET', 'zolt:m:' .. ARGV[1] .. ':' .. ARGV[2], ARGV[3])\n"
    "if not member then return false end\n"
    "local zk = 'zolt:z:' .. ARGV[1] .. ':' .. ARGV[2]\n"
    "local pos = redis.call('ZRANK', zk, member)\n"
    "local size = redis.call('ZCARD', zk)\n"
    "local k = tonumber(ARGV[4])\n"
    "local start = pos - math.floor(k / 2)\n"
    "if start > size - k then start = size - k end\n"
    "if start < 0 then start = 0 end\n"
    "return rows(zk, order, start, start + k - 1)\n";

// ARGV: bucket, tokens per second, burst. 1 when a token was taken.
const char* kTake =
    "local k = 'zolt:rate:' .. ARGV[1]\n"
    "local t = redis.call('TIME')\n"
    "local now = tonumber(t[1]) + tonumber(t[2]) / 1000000\n"
    "local rate, burst = tonumber(ARGV[2]), tonumber(ARGV[3])\n"
    "local h = redis.call('HMGET', k, 'tokens', 'ts')\n"
    "local tokens, ts = tonumber(h[1]), tonumber(h[2])\n"
    "if not tokens then tokens, ts = burst, now end\n"
    "tokens = math.min(burst, tokens + math.max(0, now - ts) * rate)\n"
    "local ok = 0\n"
    "if tokens >= 1 then tokens, ok = tokens - 1, 1 end\n"
    "redis.call('HSET', k, 'tokens', string.format('%.6f', tokens), 'ts', string.format('%.6f', now))\n"
    "redis.call('PEXPIRE', k, math.ceil(burst / rate * 1000) + 1000)\n"
    "return ok\n";

std::string ScriptSource(int which)
{
    switch (which) {
    // The device key is looked up first, so a repeated request gets the flag of the first one and
    // creates nothing. Both keys and the counters change in one script, so no other client sees a
    // flag without its owner.
    case CRedisLink::SCRIPT_CREATE:
        return kCreate;
    case CRedisLink::SCRIPT_RENAME:
        return kRename;
    // An item counts only if its stored form is strictly lower than the old one: where larger is
    // better, 100 is held as -100, so 120 (-120) replaces it, while 100 again or 90 answers 10.
    // The old member must be removed, because the new one has another sequence number and the
    // player would be listed twice. The first post to a board fixes its order; an item with a
    // different order answers 6.
    case CRedisLink::SCRIPT_POST:
        return kPost;
    // kRows must come first, since it defines the local function that the script calls. An unknown
    // board gives an empty list.
    case CRedisLink::SCRIPT_TOP:
        return std::string(kRows) + kTop;
    // The window is centred on the player, then shifted to stay on the board. With 10 entries and
    // count 5, position 9 gives start 7, then 5, so 5 to 9 are listed; position 0 gives -2, then
    // 0. The test against 0 comes last, because on a board shorter than count the first shift
    // itself goes negative.
    case CRedisLink::SCRIPT_NEAR:
        return std::string(kRows) + kNear;
    // SCRIPT_TAKE lands here. The key expires one second after the bucket would be full again:
    // burst 30 at 0.5 tokens a second gives 61000 ms. Losing it then changes no answer, because a
    // missing bucket starts full.
    default:
        return kTake;
    }
}

// Lengths go along with the pointers, so names and device ids may hold spaces or zero bytes. Null
// means the connection failed, with the reason in c->errstr; otherwise the caller owns the reply.
redisReply* SendArgv(redisContext* c, const std::vector<std::string>& argv)
{
    std::vector<const char*> p;
    std::vector<size_t> n;
    for (const std::string& a : argv) {
        p.push_back(a.data());
        n.push_back(a.size());
    }
    return static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), p.data(), n.data()));
}

std::string Num(int64_t v) { return std::to_string(v); }

std::string BoardTail(int32_t gameId, const std::string& key) { return Num(gameId) + ":" + key; }

// Rows of a list script: flag, value, rank, name per row.
bool ParseRows(const redisReply* r, std::vector<SRankRow>* out)
{
    if (!r || r->type != REDIS_REPLY_ARRAY || r->elements % 4 != 0)
        return false;
    for (size_t i = 0; i + 3 < r->elements; i += 4) {
        const redisReply* const* e = r->element + i;
        if (e[0]->type != REDIS_REPLY_INTEGER || e[1]->type != REDIS_REPLY_INTEGER || e[2]->type != REDIS_REPLY_INTEGER ||
            e[3]->type != REDIS_REPLY_STRING)
            return false;
        out->push_back(SRankRow{static_cast<int32_t>(e[0]->integer), static_cast<int32_t>(e[1]->integer),
                                static_cast<int32_t>(e[2]->integer), std::string(e[3]->str, e[3]->len)});
    }
    return true;
}

}  // namespace

// After the scheme, "cache:7000/2" gives host cache, port 7000 and database 2; without a slash the
// database is 0, but a slash with nothing after it is refused. *out may be partly filled when the
// result is false.
bool SRV_ParseRedisUrl(const std::string& url, SRedisAddress* out, std::string* error)
{
    const std::string scheme = "redis://";
    if (url.compare(0, scheme.size(), scheme) != 0) {
        *error = "not a redis:// address: " + url;
        return false;
    }
    std::string rest = url.substr(scheme.size());
    out->db = 0;
    size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        std::string db = rest.substr(slash + 1);
        char* end = nullptr;
        long v = strtol(db.c_str(), &end, 10);
        if (db.empty() || *end || v < 0 || v > 1000000) {
            *error = "bad database number in " + url;
            return false;
        }
        out->db = static_cast<int>(v);
        rest = rest.substr(0, slash);
    }
    size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        *error = "no HOST:PORT in " + url;
        return false;
    }
    out->host = rest.substr(0, colon);
    char* end = nullptr;
    std::string port = rest.substr(colon + 1);
    long p = strtol(port.c_str(), &end, 10);
    if (port.empty() || *end || p < 1 || p > 65535) {
        *error = "bad port in " + url;
        return false;
    }
    out->port = static_cast<int>(p);
    return true;
}

namespace {

int64_t NowMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const int64_t kRetryAfterMs = 500;

}  // namespace

CRedisLink::CRedisLink(const SRedisAddress& addr) : m_addr(addr), m_down(false), m_retryAtMs(0) {}

CRedisLink::~CRedisLink()
{
    for (redisContext* c : m_idle)
        redisFree(c);
}

// Hands out an idle connection or opens a new one, which the caller has to itself until Release.
// The lock covers only the pool, so a slow connect does not hold up threads that take or return
// idle connections. Nothing caps the number of connections.
redisContext* CRedisLink::Acquire(std::string* error)
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_idle.empty()) {
            redisContext* c = m_idle.back();
            m_idle.pop_back();
            return c;
        }
    }
    // After a failed connect, callers are refused at once for 500 ms instead of each waiting out
    // the two-second timeout. Idle connections are handed out before this test, so they stay
    // usable during the pause.
    if (m_down && NowMs() < m_retryAtMs) {
        *error = "unreachable a moment ago";
        return nullptr;
    }
    struct timeval tv = {2, 0};
    redisContext* c = redisConnectWithTimeout(m_addr.host.c_str(), m_addr.port, tv);
    if (!c || c->err) {
        *error = c ? c->errstr : "cannot allocate a connection";
        if (c)
            redisFree(c);
        m_retryAtMs = NowMs() + kRetryAfterMs;
        m_down = true;
        return nullptr;
    }
    m_down = false;
    redisSetTimeout(c, tv);
    // The selected database belongs to the connection, so choosing it once here holds for each
    // later loan from the pool. Connections start in database 0, which needs no command.
    if (m_addr.db != 0) {
        Reply r(SendArgv(c, {"SELECT", Num(m_addr.db)}));
        if (!r || r->type == REDIS_REPLY_ERROR) {
            *error = r ? std::string(r->str, r->len) : c->errstr;
            redisFree(c);
            return nullptr;
        }
    }
    return c;
}

// A connection that failed in mid-exchange must not return to the pool: a late reply could be
// taken for the answer to the next command. Callers read c->errstr before this call, because it
// may free c.
void CRedisLink::Release(redisContext* c, bool broken)
{
    if (broken || c->err) {
        redisFree(c);
        return;
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_idle.push_back(c);
}

bool CRedisLink::Check(std::string* error)
{
    redisContext* c = Acquire(error);
    if (!c)
        return false;
    Reply r(SendArgv(c, {"PING"}));
    bool ok = r && r->type != REDIS_REPLY_ERROR;
    if (!ok)
        *error = r ? std::string(r->str, r->len) : c->errstr;
    Release(c, !r);
    return ok;
}

redisReply* CRedisLink::Command(const std::vector<std::string>& argv)
{
    std::string err;
    redisContext* c = Acquire(&err);
    if (!c) {
        fprintf(stderr, "zolt-server: redis connect failed: %s\n", err.c_str());
        return nullptr;
    }
    redisReply* r = SendArgv(c, argv);
    if (!r)
        fprintf(stderr, "zolt-server: redis %s failed: %s\n", argv[0].c_str(), c->errstr);
    Release(c, !r);
    if (r && r->type == REDIS_REPLY_ERROR) {
        fprintf(stderr, "zolt-server: redis %s failed: %.*s\n", argv[0].c_str(), static_cast<int>(r->len), r->str);
        freeReplyObject(r);
        return nullptr;
    }
    return r;
}

// Runs a script by its hash, which spares sending the source each time. Repeating the call is
// harmless, since NOSCRIPT means that nothing was run. Any other error, or a second NOSCRIPT, is
// logged and ends as null.
redisReply* CRedisLink::Script(int which, const std::vector<std::string>& args)
{
    std::string err;
    redisContext* c = Acquire(&err);
    if (!c) {
        fprintf(stderr, "zolt-server: redis connect failed: %s\n", err.c_str());
        return nullptr;
    }
    redisReply* r = nullptr;
    for (int round = 0; round < 2; ++round) {
        // Sha may borrow a second connection while c is held, and it locks m_lock. The guard at
        // the end of the round is released before the next round gets here, so the two do not
        // deadlock.
        std::vector<std::string> argv = {"EVALSHA", Sha(which), "0"};
        argv.insert(argv.end(), args.begin(), args.end());
        if (r)
            freeReplyObject(r);
        r = SendArgv(c, argv);
        // A Redis that restarted or failed over has forgotten the script: load it once more.
        if (!r || r->type != REDIS_REPLY_ERROR || strncmp(r->str, "NOSCRIPT", 8) != 0)
            break;
        std::lock_guard<std::mutex> g(m_lock);
        m_sha[which].clear();
    }
    if (!r)
        fprintf(stderr, "zolt-server: redis script failed: %s\n", c->errstr);
    Release(c, !r);
    if (r && r->type == REDIS_REPLY_ERROR) {
        fprintf(stderr, "zolt-server: redis script failed: %.*s\n", static_cast<int>(r->len), r->str);
        freeReplyObject(r);
        return nullptr;
    }
    return r;
}

// Queues the commands in hiredis's output buffer and then reads the replies in the same order,
// saving a round trip per command. On false the slots not reached stay null, the filled ones still
// belong to the caller, and the connection must be released as broken because replies may be
// outstanding.
bool CRedisLink::Exchange(redisContext* c, const std::vector<std::vector<std::string>>& commands,
                          std::vector<redisReply*>* replies)
{
    for (const std::vector<std::string>& argv : commands) {
        std::vector<const char*> p;
        std::vector<size_t> n;
        for (const std::string& a : argv) {
            p.push_back(a.data());
            n.push_back(a.size());
        }
        redisAppendCommandArgv(c, static_cast<int>(argv.size()), p.data(), n.data());
    }
    replies->assign(commands.size(), nullptr);
    for (size_t i = 0; i < commands.size(); ++i) {
        void* raw = nullptr;
        if (redisGetReply(c, &raw) != REDIS_OK)
            return false;
        (*replies)[i] = static_cast<redisReply*>(raw);
    }
    return true;
}

// MULTI and EXEC keep other clients' commands from running in between. The earlier replies only
// say that a command was queued and are dropped; the results are the elements of EXEC's array, one
// per command in order. The result is null when the exchange broke off or EXEC was refused.
redisReply* CRedisLink::Transaction(const std::vector<std::vector<std::string>>& commands)
{
    std::vector<std::vector<std::string>> all = {{"MULTI"}};
    all.insert(all.end(), commands.begin(), commands.end());
    all.push_back({"EXEC"});
    std::string err;
    redisContext* c = Acquire(&err);
    if (!c) {
        fprintf(stderr, "zolt-server: redis connect failed: %s\n", err.c_str());
        return nullptr;
    }
    std::vector<redisReply*> replies;
    bool sent = Exchange(c, all, &replies);
    if (!sent)
        fprintf(stderr, "zolt-server: redis transaction failed: %s\n", c->errstr);
    Release(c, !sent);
    redisReply* result = replies.back();
    replies.pop_back();
    for (redisReply* r : replies)
        if (r)
            freeReplyObject(r);
    if (result && result->type != REDIS_REPLY_ARRAY) {
        fprintf(stderr, "zolt-server: redis transaction failed: %.*s\n", static_cast<int>(result->len), result->str);
        freeReplyObject(result);
        return nullptr;
    }
    return result;
}

// Not a transaction: when one command fails, the others may still have run. Only the first error
// is reported, but the loop goes on so that each reply is freed.
bool CRedisLink::Pipeline(const std::vector<std::vector<std::string>>& commands, std::string* error)
{
    redisContext* c = Acquire(error);
    if (!c)
        return false;
    std::vector<redisReply*> replies;
    bool sent = Exchange(c, commands, &replies);
    if (!sent)
        *error = c->errstr;
    bool ok = sent;
    for (redisReply* raw : replies) {
        Reply r(raw);
        if (ok && r && r->type == REDIS_REPLY_ERROR) {
            *error = std::string(r->str, r->len);
            ok = false;
        }
    }
    Release(c, !sent);
    return ok;
}

// The source is loaded outside the lock because Command reaches Acquire and Release, which take
// m_lock themselves, and a std::mutex cannot be locked twice by one thread. Two threads may load
// the same script at once; both get the same hash, as it depends on the text alone.
std::string CRedisLink::Sha(int which)
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_sha[which].empty())
            return m_sha[which];
    }
    Reply loaded(Command({"SCRIPT", "LOAD", ScriptSource(which)}));
    if (!loaded || loaded->type != REDIS_REPLY_STRING)
        return "";
    std::lock_guard<std::mutex> g(m_lock);
    m_sha[which] = std::string(loaded->str, loaded->len);
    return m_sha[which];
}

// Leaves one reply per call, in call order, for the caller to free; null stands for a failed call.
// When the connection breaks midway, Redis may have carried out calls whose replies are missing,
// so null does not prove that nothing was written.
void CRedisLink::Scripts(const std::vector<std::pair<int, std::vector<std::string>>>& calls,
                         std::vector<redisReply*>* replies)
{
    replies->assign(calls.size(), nullptr);
    std::vector<std::vector<std::string>> commands;
    for (const auto& call : calls) {
        std::vector<std::string> argv = {"EVALSHA", Sha(call.first), "0"};
        argv.insert(argv.end(), call.second.begin(), call.second.end());
        commands.push_back(std::move(argv));
    }
    std::string err;
    redisContext* c = Acquire(&err);
    if (!c) {
        fprintf(stderr, "zolt-server: redis connect failed: %s\n", err.c_str());
        return;
    }
    bool sent = Exchange(c, commands, replies);
    if (!sent)
        fprintf(stderr, "zolt-server: redis writes failed: %s\n", c->errstr);
    Release(c, !sent);
    for (size_t i = 0; i < calls.size(); ++i) {
        redisReply*& r = (*replies)[i];
        if (!r || r->type != REDIS_REPLY_ERROR)
            continue;
        bool forgotten = strncmp(r->str, "NOSCRIPT", 8) == 0;
        if (!forgotten)
            fprintf(stderr, "zolt-server: redis script failed: %.*s\n", static_cast<int>(r->len), r->str);
        freeReplyObject(r);
        // A Redis that restarted or failed over has forgotten the script: this one call again,
        // which loads it anew.
        r = forgotten ? Script(calls[i].first, calls[i].second) : nullptr;
    }
}

namespace {

// Each flag has one possible slot among 65536. Two flags that share it push each other out, which
// costs another Redis read but gives no wrong answer, since KnownOwner compares the whole flag.
const size_t kOwnerSlots = 1 << 16;

}  // namespace

CRedisRankBackend::CRedisRankBackend(const SRedisAddress& addr)
    : m_link(addr), m_key{SRV_RandomKey64(), SRV_RandomKey64()}, m_owners(kOwnerSlots, OwnerSlot{0, 0, 0}),
      m_writer([this](std::vector<WriteJob>& jobs) { RunWrites(jobs); })
{
}

// The writer is stopped while the link and the owner cache still exist, because jobs reach both
// through `this`.
CRedisRankBackend::~CRedisRankBackend() { m_writer.Stop(); }

// Sends the gathered jobs as one pipeline in their order; job i gets reply i, or null on failure.
// The reply is freed once done returns, so a callback must copy what it keeps.
void CRedisRankBackend::RunWrites(std::vector<WriteJob>& jobs)
{
    std::vector<std::pair<int, std::vector<std::string>>> calls;
    for (WriteJob& j : jobs)
        calls.emplace_back(j.script, std::move(j.args));
    std::vector<redisReply*> replies;
    m_link.Scripts(calls, &replies);
    for (size_t i = 0; i < jobs.size(); ++i) {
        Reply r(replies[i]);
        jobs[i].done(r.get());
    }
}

// False only means not cached. A cached owner stays valid because kCreate refuses a flag already
// in use and kRename touches only the name. An unused slot holds flag 0, which CheckOwner turns
// away before asking here.
bool CRedisRankBackend::KnownOwner(int32_t gameId, const std::string& devId, int32_t flag)
{
    uint64_t dev = SRV_SipHash(m_key, devId.data(), devId.size());
    std::lock_guard<std::mutex> g(m_ownerLock);
    const OwnerSlot& s = m_owners[SRV_MixHash(static_cast<uint32_t>(flag)) % kOwnerSlots];
    return s.flag == flag && s.gameId == gameId && s.dev == dev;
}

void CRedisRankBackend::RememberOwner(int32_t gameId, const std::string& devId, int32_t flag)
{
    uint64_t dev = SRV_SipHash(m_key, devId.data(), devId.size());
    std::lock_guard<std::mutex> g(m_ownerLock);
    m_owners[SRV_MixHash(static_cast<uint32_t>(flag)) % kOwnerSlots] = OwnerSlot{flag, gameId, dev};
}

bool CRedisRankBackend::Load(std::string* error) { return m_link.Check(error); }

void CRedisRankBackend::CreateUser(int32_t gameId, const std::string& devId, CreateDone done)
{
    CreateAttempt(gameId, devId, std::move(done), 0);
}

// Draws a flag from 1 to 2147483647 and lets kCreate claim it; 0 is left out because the script
// uses it to say that the draw was taken. After 16 taken draws the request fails instead of going
// on without end.
void CRedisRankBackend::CreateAttempt(int32_t gameId, const std::string& devId, CreateDone done, int attempt)
{
    // Random rather than sequential, so a flag tells nothing about how many players exist.
    thread_local std::mt19937_64 rng(std::random_device{}());
    int32_t flag;
    do
        flag = static_cast<int32_t>(rng() & 0x7FFFFFFF);
    while (flag == 0);
    m_writer.Submit(WriteJob{CRedisLink::SCRIPT_CREATE, {Num(gameId), devId, Num(flag)},
                    [this, gameId, devId, done, attempt](redisReply* r) {
                        if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != 2 ||
                            r->element[0]->type != REDIS_REPLY_INTEGER)
                            return done(SRV_CODE_STORE_FAILED, 0);
                        int32_t got = static_cast<int32_t>(r->element[0]->integer);
                        if (got != 0) {
                            RememberOwner(gameId, devId, got);
                            return done(SRV_CODE_OK, got);
                        }
                        // The fresh flag belongs to someone else already: draw another.
                        if (attempt + 1 < 16)
                            return CreateAttempt(gameId, devId, done, attempt + 1);
                        done(SRV_CODE_STORE_FAILED, 0);
                    }});
}

void CRedisRankBackend::Rename(int32_t flag, const std::string& name, RenameDone done)
{
    m_writer.Submit(WriteJob{CRedisLink::SCRIPT_RENAME, {Num(flag), name}, [done](redisReply* r) {
                        if (!r || r->type != REDIS_REPLY_INTEGER)
                            return done(SRV_CODE_STORE_FAILED);
                        done(r->integer == 0 ? SRV_CODE_OK : SRV_CODE_FOREIGN_FLAG);
                    }});
}

// The script reads a flat list: two items become game, flag, 2 and then key, order, value twice,
// nine arguments in all, so the second key is ARGV[7]. Any change to this layout must be made in
// kPost too.
void CRedisRankBackend::Post(int32_t gameId, int32_t flag, const std::vector<SPostItem>& items, PostDone done)
{
    std::vector<std::string> args = {Num(gameId), Num(flag), Num(static_cast<int64_t>(items.size()))};
    for (const SPostItem& it : items) {
        args.push_back(it.key);
        args.push_back(std::string(1, it.order));
        args.push_back(Num(it.value));
    }
    size_t n = items.size();
    m_writer.Submit(WriteJob{CRedisLink::SCRIPT_POST, std::move(args), [done, n](redisReply* r) {
                        // Each item starts as failed, so a null reply or one of the wrong length
                        // still yields one code per item.
                        std::vector<unsigned char> codes(n, static_cast<unsigned char>(SRV_CODE_STORE_FAILED));
                        if (r && r->type == REDIS_REPLY_ARRAY && r->elements == n)
                            for (size_t i = 0; i < n; ++i)
                                if (r->element[i]->type == REDIS_REPLY_INTEGER)
                                    codes[i] = static_cast<unsigned char>(r->element[i]->integer);
                        done(codes);
                    }});
}

// Answers -1 when Redis failed, 0 when the device has no flag, and otherwise the flag. 0 is free
// for this because CreateAttempt does not draw it.
int64_t CRedisRankBackend::FindFlag(int32_t gameId, const std::string& devId)
{
    Reply r(m_link.Command({"GET", "zolt:d:" + Num(gameId) + ":" + devId}));
    if (!r)
        return -1;
    if (r->type == REDIS_REPLY_NIL)
        return 0;
    return r->type == REDIS_REPLY_STRING ? strtoll(r->str, nullptr, 10) : -1;
}

// Asks the cache first, then the user hash. Only a match is remembered, so a refused pair is
// looked up again each time and a flag created through another server is recognised at once.
int CRedisRankBackend::CheckOwner(int32_t gameId, const std::string& devId, int32_t flag)
{
    if (flag == 0)
        return SRV_CODE_FOREIGN_FLAG;
    if (KnownOwner(gameId, devId, flag))
        return SRV_CODE_OK;
    Reply r(m_link.Command({"HMGET", "zolt:u:" + Num(flag), "game", "dev"}));
    if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != 2)
        return SRV_CODE_STORE_FAILED;
    const redisReply* g = r->element[0];
    const redisReply* d = r->element[1];
    // HMGET answers nil for the fields of a missing hash, so an unknown flag ends here as foreign
    // and not as a store failure.
    if (g->type != REDIS_REPLY_STRING || d->type != REDIS_REPLY_STRING)
        return SRV_CODE_FOREIGN_FLAG;
    if (std::string(g->str, g->len) != Num(gameId) || std::string(d->str, d->len) != devId)
        return SRV_CODE_FOREIGN_FLAG;
    RememberOwner(gameId, devId, flag);
    return SRV_CODE_OK;
}

// Turns the half-open range into the inclusive one ZRANGE wants: from 0 to 10 asks for positions 0
// to 9. The early return matters, because 0 and 0 would become 0 and -1, which Redis reads as the
// whole set.
bool CRedisRankBackend::Top(int32_t gameId, const std::string& key, size_t from, size_t to, std::vector<SRankRow>* out)
{
    if (to <= from)
        return true;
    Reply r(m_link.Script(CRedisLink::SCRIPT_TOP,
                          {Num(gameId), key, Num(static_cast<int64_t>(from)), Num(static_cast<int64_t>(to) - 1)}));
    return ParseRows(r.get(), out);
}

int CRedisRankBackend::Near(int32_t gameId, const std::string& key, int32_t flag, int count, std::vector<SRankRow>* out)
{
    Reply r(m_link.Script(CRedisLink::SCRIPT_NEAR, {Num(gameId), key, Num(flag), Num(count)}));
    if (!r)
        return SRV_CODE_STORE_FAILED;
    // The script's false arrives as nil, both for an unknown board and for a player without a
    // value on it.
    if (r->type == REDIS_REPLY_NIL)
        return SRV_CODE_NOT_RANKED;
    return ParseRows(r.get(), out) ? SRV_CODE_OK : SRV_CODE_STORE_FAILED;
}

// Answers the order character, 0 when there is no such board, or -1 when Redis failed. Orders are
// cached for good, since kPost sets one only where none exists; a missing board is not cached,
// because a later post may create it.
int CRedisRankBackend::BoardOrder(int32_t gameId, const std::string& key)
{
    {
        std::lock_guard<std::mutex> g(m_orderLock);
        auto it = m_orders.find(std::make_pair(gameId, key));
        if (it != m_orders.end())
            return it->second;
    }
    Reply r(m_link.Command({"HGET", "zolt:boards:" + Num(gameId), key}));
    if (!r)
        return -1;
    if (r->type != REDIS_REPLY_STRING || r->len != 1)
        return 0;
    std::lock_guard<std::mutex> g(m_orderLock);
    m_orders[std::make_pair(gameId, key)] = r->str[0];
    return r->str[0];
}

// An unknown board succeeds with three zeros; false means that Redis failed. With values 150, 120,
// 120, 90 where larger is better, 120 gives 1 better, 2 equal and 4 - 1 - 2 = 1 worse.
bool CRedisRankBackend::Counts(int32_t gameId, const std::string& key, int32_t value, SRankCounts* out)
{
    *out = SRankCounts{0, 0, 0};
    int order = BoardOrder(gameId, key);
    if (order <= 0)
        return order == 0;
    // Three counts of one moment: a transaction, cheaper for Redis than a script.
    std::string zk = "zolt:z:" + BoardTail(gameId, key);
    // Widened before negating, because the negative of the smallest int32 does not fit in 32 bits.
    // The "(" in the first ZCOUNT leaves out nv itself: scores below -120 are exactly the values
    // above 120.
    std::string nv = Num(order == '1' ? -static_cast<int64_t>(value) : value);
    Reply r(m_link.Transaction({{"ZCOUNT", zk, "-inf", "(" + nv}, {"ZCOUNT", zk, nv, nv}, {"ZCARD", zk}}));
    if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != 3)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (r->element[i]->type != REDIS_REPLY_INTEGER)
            return false;
    int64_t better = r->element[0]->integer, equal = r->element[1]->integer;
    *out = SRankCounts{better, equal, r->element[2]->integer - better - equal};
    return true;
}

// GET delivers a counter as a string and HLEN as an integer, so both are accepted. A key that does
// not exist yet counts as 0, and -1 means failure.
int64_t CRedisRankBackend::Integer(const std::vector<std::string>& argv)
{
    Reply r(m_link.Command(argv));
    if (!r)
        return -1;
    if (r->type == REDIS_REPLY_INTEGER)
        return r->integer;
    if (r->type == REDIS_REPLY_STRING)
        return strtoll(r->str, nullptr, 10);
    return r->type == REDIS_REPLY_NIL ? 0 : -1;
}

int64_t CRedisRankBackend::PlayerCount(int32_t gameId) { return Integer({"GET", "zolt:players:" + Num(gameId)}); }
int64_t CRedisRankBackend::BoardCount(int32_t gameId) { return Integer({"HLEN", "zolt:boards:" + Num(gameId)}); }
int64_t CRedisRankBackend::TotalPlayers() { return Integer({"GET", "zolt:players"}); }
int64_t CRedisRankBackend::TotalScores() { return Integer({"GET", "zolt:scores"}); }

bool CRedisRateState::Take(const std::string& bucket, double perSecond, double burst, int64_t nowUs)
{
    (void)nowUs;  // Redis's clock, shared by every server, refills the bucket
    char rate[32], cap[32];
    snprintf(rate, sizeof(rate), "%.9g", perSecond);
    snprintf(cap, sizeof(cap), "%.9g", burst);
    Reply r(m_link.Script(CRedisLink::SCRIPT_TAKE, {bucket, rate, cap}));
    // A Redis that cannot answer does not lock honest players out.
    return !r || r->type != REDIS_REPLY_INTEGER || r->integer == 1;
}

bool SRV_MigrateToRedis(IRankStore& from, CRedisLink& to, std::string* error, size_t* players, size_t* scores)
{
    *players = *scores = 0;
    {
        Reply r(to.Command({"EXISTS", "zolt:seq", "zolt:players", "zolt:scores"}));
        if (!r || r->type != REDIS_REPLY_INTEGER) {
            *error = "redis does not answer";
            return false;
        }
        if (r->integer != 0) {
            *error = "the redis database already holds a leaderboard; copy into an empty one";
            return false;
        }
    }
    struct Board {
        std::string tail;
        char order;
    };
    // Filled by the first callback and read by the second, which relies on Load streaming boards
    // before scores.
    std::unordered_map<int64_t, Board> boards;
    std::map<int32_t, int64_t> playersPerGame;
    std::vector<std::vector<std::string>> batch;
    int64_t maxSeq = 0;
    bool ok = true;
    auto flush = [&](bool force) {
        if (!ok || batch.empty() || (!force && batch.size() < 20000))
            return;
        ok = to.Pipeline(batch, error);
        batch.clear();
    };
    bool read = from.Load(
        [&](const StoredBoard& b) {
            boards[b.id] = Board{BoardTail(b.gameId, b.key), b.order};
            batch.push_back({"HSET", "zolt:boards:" + Num(b.gameId), b.key, std::string(1, b.order)});
        },
        [&](const StoredScore& sc) {
            auto it = boards.find(sc.board);
            if (it == boards.end())
                return;
            char member[40];
            // The same member form as in kPost: sequence 26 and flag 7 give "000000000000001a:7".
            // Redis orders equal scores by member text, and the zero padding makes that order
            // match the sequence numbers.
            snprintf(member, sizeof(member), "%016llx:%d", static_cast<unsigned long long>(sc.seq), sc.flag);
            int64_t nv = it->second.order == '1' ? -static_cast<int64_t>(sc.value) : sc.value;
            batch.push_back({"ZADD", "zolt:z:" + it->second.tail, Num(nv), member});
            batch.push_back({"HSET", "zolt:m:" + it->second.tail, Num(sc.flag), member});
            // Posts made after the copy must get higher numbers than the copied rows, or they
            // would win ties against earlier values. With zolt:seq set to the maximum, the next
            // INCR gives one more.
            maxSeq = std::max(maxSeq, sc.seq);
            ++*scores;
            flush(false);
        },
        [&](const StoredUser& u) {
            batch.push_back({"HSET", "zolt:u:" + Num(u.flag), "game", Num(u.gameId), "dev", u.devId, "name", u.name});
            batch.push_back({"SET", "zolt:d:" + Num(u.gameId) + ":" + u.devId, Num(u.flag)});
            ++playersPerGame[u.gameId];
            ++*players;
            flush(false);
        });
    // When a pipeline has already failed, its own message is kept.
    if (!read && ok)
        *error = "the store could not be read";
    if (!read || !ok)
        return false;
    for (const auto& g : playersPerGame)
        batch.push_back({"SET", "zolt:players:" + Num(g.first), Num(g.second)});
    batch.push_back({"SET", "zolt:players", Num(static_cast<int64_t>(*players))});
    batch.push_back({"SET", "zolt:scores", Num(static_cast<int64_t>(*scores))});
    // The counters go last: a copy cut short leaves none, so it may simply be run again
    // (every other write repeats harmlessly).
    batch.push_back({"SET", "zolt:seq", Num(maxSeq)});
    flush(true);
    return ok;
}
