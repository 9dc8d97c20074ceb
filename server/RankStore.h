// Storage interface of the ranking server: the durable home of users, boards and best
// values. The service serialises every call, so a store needs no locking of its own.
#ifndef ZOLT_RANK_STORE_H
#define ZOLT_RANK_STORE_H

#include <stdint.h>

#include <functional>
#include <string>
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

class IRankStore {
public:
    virtual ~IRankStore() {}
    // Streams every stored row to the callbacks: boards first, then scores, then users.
    virtual bool Load(const std::function<void(const StoredBoard&)>& board,
                      const std::function<void(const StoredScore&)>& score,
                      const std::function<void(const StoredUser&)>& user) = 0;
    // Row counts, so that memory can be sized before loading; false leaves them 0.
    virtual bool CountRows(size_t* users, size_t* scores) = 0;
    // The flag of (game id, device id); 0 when there is none, -1 on a store failure.
    virtual int64_t FindUser(int32_t gameId, const std::string& devId) = 0;
    virtual bool InsertUser(const StoredUser& user) = 0;
    virtual bool UpdateName(int32_t flag, const std::string& name) = 0;
    // Stores a new board and fills in its id.
    virtual bool InsertBoard(StoredBoard& board) = 0;
    // Stores (or replaces) the given best values, all or none.
    virtual bool PutScores(const std::vector<StoredScore>& scores) = 0;
    // Bulk insert used for seeding benchmark data, in one transaction.
    virtual bool BulkInsert(const std::vector<StoredUser>& users, const std::vector<StoredScore>& scores) = 0;
};

#endif
