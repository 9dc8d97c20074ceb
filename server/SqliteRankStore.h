// SQLite implementation of the ranking store: one file in WAL mode, with a redo log beside
// it (PATH-redo.0 and PATH-redo.1). A batch of writes is appended to the redo log and synced
// (unless the operator chose otherwise) before it is done; several sync threads let the sync
// of one batch start while the one before is still on its way to the disk, and batches are
// done strictly in order. An applier thread then writes the batches into SQLite in large
// transactions, each of which also records the last batch it holds. Opening replays what
// the log has beyond that, so a killed server loses no answered write.
//
// A failed sync leaves the log's state on disk unknown: the store then refuses every
// write until it is opened again (the batches in flight fail too).
#ifndef ZOLT_SQLITE_RANK_STORE_H
#define ZOLT_SQLITE_RANK_STORE_H

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RankStore.h"
#include "RedoLog.h"

class CSqliteRankStore : public IRankStore {
public:
    CSqliteRankStore();
    ~CSqliteRankStore() override;

    // Opens (creating when missing) the file and its redo log, and applies what the log
    // holds beyond the file. fullSync false trades power-loss safety for speed (a killed
    // process still loses nothing that was answered). ":memory:" has no redo log.
    bool Open(const std::string& path, bool fullSync, std::string* error);
    // Applies what is pending, then closes.
    void Close();

    bool Load(const std::function<void(const StoredBoard&)>& board,
              const std::function<void(const StoredScore&)>& score,
              const std::function<void(const StoredUser&)>& user) override;
    bool CountRows(size_t* users, size_t* scores) override;
    bool InsertBoard(StoredBoard& board) override;
    bool Write(StoreBatch batch, WriteDone done) override;
    bool BulkInsert(const std::vector<StoredUser>& users, const std::vector<StoredScore>& scores) override;

    // Waits until every batch written so far is done and in the SQLite file; false if the
    // file refuses it.
    bool Flush();
    // Batches done (answered) and not yet committed to the SQLite file.
    int64_t Unapplied();

private:
    bool Exec(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);
    // Steps a bound write statement once and resets it; false, logged as `what`, unless done.
    bool Run(sqlite3_stmt* s, const char* what);
    void LogError(const char* what);
    bool UpdateName(int32_t flag, const std::string& name);
    bool InsertBoardRow(StoredBoard& board);
    // One transaction with every batch, recording `lsn` as applied when it is not 0.
    bool Commit(const std::vector<const StoreBatch*>& batches, uint64_t lsn);
    // Straight into SQLite, durably, once everything before it is there (no log, or a batch
    // too large for it); then done.
    bool WriteDirect(const StoreBatch& batch, const WriteDone& done);
    // Commit, synced even though the file's own commits otherwise are not.
    bool CommitDurably(const std::vector<const StoreBatch*>& batches, uint64_t lsn);
    // Copies the WAL into the file (syncing both); true when all of it was copied.
    bool Checkpoint();
    bool Replay(const std::vector<SRedoRecord>& records, std::string* error);
    void ApplyLoop();
    void SyncLoop();
    struct InFlight;
    // Hands out, in order, every batch at the front that is durable or has failed; one thread
    // at a time does it, the others leave it to that one. Called with m_lock held.
    void Complete(std::unique_lock<std::mutex>& g);
    bool Refuse(std::unique_lock<std::mutex>& g, StoreBatch& batch, WriteDone& done);

    sqlite3* m_db;
    sqlite3_stmt* m_insertUser;
    sqlite3_stmt* m_updateName;
    sqlite3_stmt* m_insertBoard;
    sqlite3_stmt* m_putScore;
    sqlite3_stmt* m_setApplied;
    std::mutex m_dbLock;  // the connection: the applier thread and the direct calls

    bool m_useRedo;
    CRedoLog m_redo;  // written by the Write caller only
    std::thread m_applier;
    std::mutex m_lock;  // guards what follows
    std::condition_variable m_wake;     // the applier's
    std::condition_variable m_applied;  // Flush and a full redo log wait on it
    std::condition_variable m_syncWake;  // the sync threads'
    std::vector<std::thread> m_syncers;
    std::deque<InFlight> m_inFlight;     // written (or refused), not yet done
    uint64_t m_writtenLsn;               // the last batch appended to the log
    uint64_t m_syncIssued;               // the last one a sync was started for
    uint64_t m_durableLsn;               // the last one known durable
    bool m_completing;
    bool m_broken;                       // a sync failed: refuse writes
    bool m_stopSync;
    std::vector<std::pair<uint64_t, StoreBatch>> m_pending;  // done, not yet in SQLite
    uint64_t m_appliedLsn;       // the last batch committed to SQLite
    uint64_t m_checkpointedLsn;  // the last one durable there (its redo record may go)
    uint64_t m_queuedLsn;   // the last batch handed to the applier
    bool m_hurry;           // apply now, someone waits
    int m_flushWaiters;     // threads in Flush: apply without the pause while there are any
    bool m_fullSync;
    bool m_stop;
    bool m_applyFailing;
};

#endif
