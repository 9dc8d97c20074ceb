// Storage interface of the ranking server's local index: the durable home of users, boards
// and best values. One writer thread makes every write call.
#ifndef ZOLT_RANK_STORE_H
#define ZOLT_RANK_STORE_H

#include <stdint.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct StoredUser {
    int32_t flag;
    int32_t gameId;
    std::string devId;
    std::string name;  // "" until the player picks one
};

struct StoredBoard {
    int64_t id;
    int32_t gameId;
    std::string key;
    char order;  // '1' larger is better, '0' smaller is better
};

struct StoredScore {
    int64_t board;
    int32_t flag;
    int32_t value;
    int64_t seq;  // when the value was reached; earlier wins a tie in list order
};

// Everything one group commit writes, in one transaction. Boards carry the ids the index
// gave them.
struct StoreBatch {
    std::vector<StoredBoard> boards;
    std::vector<StoredUser> users;
    std::vector<std::pair<int32_t, std::string>> names;  // flag, new name
    std::vector<StoredScore> scores;                    // inserted or replaced
    bool Empty() const { return boards.empty() && users.empty() && names.empty() && scores.empty(); }
};

class IRankStore {
public:
    virtual ~IRankStore() {}
    // Streams every stored row to the callbacks: boards first, then scores, then users.
    virtual bool Load(const std::function<void(const StoredBoard&)>& board,
                      const std::function<void(const StoredScore&)>& score,
                      const std::function<void(const StoredUser&)>& user) = 0;
    // Row counts, so that memory can be sized before loading; false leaves them 0.
    virtual bool CountRows(size_t* users, size_t* scores) = 0;
    // Stores a new board and fills in its id (or keeps the id given, when not 0).
    virtual bool InsertBoard(StoredBoard& board) = 0;
    // Writes the whole batch durably, all or none: new players, names, best values (inserted
    // or replaced), then calls `done(true, batch)`, or `done(false, batch)` when it could
    // not. The writer goes on with its next batch meanwhile: `done` runs on a store thread
    // (or inside Write), once per batch, in the order of the calls. An empty batch is done
    // once the batches before it are. Returns false when the batch was refused at once (its
    // `done` still follows, in order, with false).
    using WriteDone = std::function<void(bool ok, const StoreBatch& batch)>;
    virtual bool Write(StoreBatch batch, WriteDone done) = 0;
    // The same for seeding benchmark data.
    virtual bool BulkInsert(const std::vector<StoredUser>& users, const std::vector<StoredScore>& scores) = 0;
};

#endif
