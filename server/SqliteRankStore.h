// SQLite implementation of the ranking store: one file in WAL mode; a batch of writes is
// committed (and synced, unless the operator chose otherwise) before any of it is answered.
#ifndef ZOLT_SQLITE_RANK_STORE_H
#define ZOLT_SQLITE_RANK_STORE_H

#include <sqlite3.h>

#include <string>

#include "RankStore.h"

class CSqliteRankStore : public IRankStore {
public:
    CSqliteRankStore();
    ~CSqliteRankStore() override;

    // Opens (creating when missing) the file; fullSync false trades power-loss safety
    // for speed (a killed process still loses nothing that was committed).
    bool Open(const std::string& path, bool fullSync, std::string* error);
    void Close();

    bool Load(const std::function<void(const StoredBoard&)>& board,
              const std::function<void(const StoredScore&)>& score,
              const std::function<void(const StoredUser&)>& user) override;
    bool CountRows(size_t* users, size_t* scores) override;
    bool InsertBoard(StoredBoard& board) override;
    bool Write(const StoreBatch& batch) override;
    bool BulkInsert(const std::vector<StoredUser>& users, const std::vector<StoredScore>& scores) override;

private:
    bool Exec(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);
    // Steps a bound write statement once and resets it; false, logged as `what`, unless done.
    bool Run(sqlite3_stmt* s, const char* what);
    void LogError(const char* what);
    bool UpdateName(int32_t flag, const std::string& name);

    sqlite3* m_db;
    sqlite3_stmt* m_insertUser;
    sqlite3_stmt* m_updateName;
    sqlite3_stmt* m_insertBoard;
    sqlite3_stmt* m_putScore;
};

#endif
