// The one-machine ranking backend: every player and board in a flat in-memory index,
// rebuilt from the store at start, with one writer thread that group-commits the writes.
#ifndef ZOLT_LOCAL_RANK_BACKEND_H
#define ZOLT_LOCAL_RANK_BACKEND_H

#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "GroupCommitWriter.h"
#include "RankBackend.h"
#include "RankBoard.h"
#include "RankStore.h"
#include "UserTable.h"

class CLocalRankBackend : public IRankBackend {
public:
    // The store must outlive the backend; the writer thread starts at once.
    explicit CLocalRankBackend(IRankStore* store);
    // Answers every write still queued, then stops the writer.
    ~CLocalRankBackend() override;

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

    // Heap bytes of the index (players and boards).
    size_t IndexBytes() const;
    // Called on a store thread after each durable write with its duration (from the end of
    // deciding) and row count (for metrics); set before serving.
    void SetCommitObserver(std::function<void(double seconds, size_t rows, bool ok)> fn) { m_onCommit = fn; }

private:
    enum JobKind { JOB_CREATE, JOB_RENAME, JOB_POST };
    struct Job {
        JobKind kind;
        int32_t gameId;
        int32_t flag;
        std::string text;  // device id or name
        std::vector<SPostItem> items;
        CreateDone create;
        RenameDone rename;
        PostDone post;
        // Outcome, decided by the writer before the commit.
        bool wrote;
        bool leansOnPending;  // decided against a write still in flight
        int code;
        std::vector<unsigned char> codes;
    };
    struct Overlay;

    void Submit(Job&& job);
    void RunBatch(std::vector<Job>& jobs);
    void Decide(Job& job, StoreBatch& writes, uint64_t tag);
    void Answer(std::vector<Job>& jobs, bool ok);
    void Apply(const StoreBatch& w);
    CRankBoard* FindBoard(int32_t gameId, const std::string& key) const;
    void FillRows(const std::vector<CRankBoard::Item>& items, std::vector<SRankRow>* out) const;

    IRankStore* m_store;
    mutable std::shared_mutex m_state;  // readers share it; the writer takes it to apply a commit
    CUserTable m_users;
    std::map<std::pair<int32_t, std::string>, std::unique_ptr<CRankBoard>> m_boards;
    std::unordered_map<int64_t, CRankBoard*> m_boardById;
    std::unordered_map<int32_t, int64_t> m_playersPerGame;
    std::unordered_map<int32_t, int64_t> m_boardsPerGame;
    size_t m_scoreCount;
    // Owned by the writer thread (and Load, before it serves).
    int64_t m_nextSeq;
    int64_t m_nextBoardId;
    std::mt19937_64 m_rng;
    std::unique_ptr<Overlay> m_overlay;
    uint64_t m_batchTag;                // the last batch decided
    std::function<void(double, size_t, bool)> m_onCommit;
    // Batches handed to the store and not yet done; the last one done.
    std::atomic<uint64_t> m_doneTag;
    std::mutex m_flightLock;
    std::condition_variable m_flightDone;
    int m_inFlight;

    CGroupCommitWriter<Job> m_writer;
};

#endif
