// The data side of the ranking service behind one interface: players bound to devices,
// boards and best values, ranks and counts. One machine keeps an index in memory over an
// SQLite file; several servers share one Redis.
#ifndef ZOLT_RANK_BACKEND_H
#define ZOLT_RANK_BACKEND_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

// One row of a list reply: competition rank (1 = best, ties share it) and the player's
// chosen name ("" when none was chosen).
struct SRankRow {
    int32_t flag;
    int32_t value;
    int32_t rank;
    std::string name;
};

// One best value offered by a post: board key, the board's order character ('1' larger
// is better, '0' smaller is better) and the value.
struct SPostItem {
    std::string key;
    char order;
    int32_t value;
};

// Counts of the players strictly better than, equal to and worse than a value.
struct SRankCounts {
    int64_t better;
    int64_t equal;
    int64_t worse;
};

class IRankBackend {
public:
    virtual ~IRankBackend() {}

    // Reads (or connects to) the store; false with a reason when it cannot serve.
    virtual bool Load(std::string* error) = 0;

    // Writes answer through a callback once they are durable, possibly from another thread
    // and possibly before the call returns. Codes are the protocol's server codes.
    typedef std::function<void(int code, int32_t flag)> CreateDone;
    typedef std::function<void(int code)> RenameDone;
    // One code per item, in order: OK, NOT_BETTER, ORDER_MISMATCH or STORE_FAILED.
    typedef std::function<void(std::vector<unsigned char> codes)> PostDone;

    // The game flag bound to (game, device), made on first use.
    virtual void CreateUser(int32_t gameId, const std::string& devId, CreateDone done) = 0;
    // The flag must already be checked with CheckOwner.
    virtual void Rename(int32_t flag, const std::string& name, RenameDone done) = 0;
    // Keeps each value that beats the player's stored best under the board's order; a
    // board met for the first time is created with the item's order.
    virtual void Post(int32_t gameId, int32_t flag, const std::vector<SPostItem>& items, PostDone done) = 0;

    // The flag of (game, device): 0 when there is none, -1 when the store cannot tell.
    virtual int64_t FindFlag(int32_t gameId, const std::string& devId) = 0;
    // SRV_CODE_OK when `flag` is the flag of (game, device), SRV_CODE_FOREIGN_FLAG when
    // not, SRV_CODE_STORE_FAILED when the store cannot tell.
    virtual int CheckOwner(int32_t gameId, const std::string& devId, int32_t flag) = 0;
    // Rows at 0-based positions [from, to), best first, ties in the order they were
    // reached. A board nobody posted to is empty. False on a store failure.
    virtual bool Top(int32_t gameId, const std::string& key, size_t from, size_t to, std::vector<SRankRow>* out) = 0;
    // `count` rows around the player, slid at either end of the board to stay full. A
    // server code: SRV_CODE_NOT_RANKED when the player has no value there.
    virtual int Near(int32_t gameId, const std::string& key, int32_t flag, int count, std::vector<SRankRow>* out) = 0;
    // The board's counts around `value` (all 0 for a board nobody posted to).
    virtual bool Counts(int32_t gameId, const std::string& key, int32_t value, SRankCounts* out) = 0;

    // Sizes for start-up lines, caps and metrics; -1 when the store cannot tell.
    virtual int64_t PlayerCount(int32_t gameId) = 0;
    virtual int64_t BoardCount(int32_t gameId) = 0;
    virtual int64_t TotalPlayers() = 0;
    virtual int64_t TotalScores() = 0;
};

#endif
