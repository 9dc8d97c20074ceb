// SQLite implementation of the ranking store.
#include "SqliteRankStore.h"

#include <stdio.h>

#include <algorithm>
#include <chrono>

namespace {

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS users("
    " flag INTEGER PRIMARY KEY, game_id INTEGER NOT NULL, device TEXT NOT NULL,"
    " name TEXT NOT NULL DEFAULT '', UNIQUE(game_id, device));"
    "CREATE TABLE IF NOT EXISTS boards("
    " id INTEGER PRIMARY KEY, game_id INTEGER NOT NULL, key TEXT NOT NULL,"
    " ord INTEGER NOT NULL, UNIQUE(game_id, key));"
    "CREATE TABLE IF NOT EXISTS scores("
    " board INTEGER NOT NULL, flag INTEGER NOT NULL, value INTEGER NOT NULL,"
    " seq INTEGER NOT NULL, PRIMARY KEY(board, flag)) WITHOUT ROWID;"
    // The last redo-log batch that this file holds.
    "CREATE TABLE IF NOT EXISTS redo(id INTEGER PRIMARY KEY CHECK(id = 1), lsn INTEGER NOT NULL);";

// How long the applier lets batches gather before writing them to SQLite: long enough that
// a busy board's pages are written once for many posts (each post changes a page of its
// own, and every page written reaches the disk twice, through SQLite's WAL and its
// checkpoint), short enough that the redo log and the batches held in memory stay small.
const std::chrono::milliseconds kApplyEvery(1000);
// Syncs that may be on their way to the disk at once: a disk takes a few together in little
// more time than one.
const int kSyncThreads = 4;
// How long a write waits for the applier when the redo log is full.
const std::chrono::seconds kFullLogWait(10);

// A batch as one redo record: counts, then fields, little-endian; strings with a 32-bit
// length.
class CBatchWriter {
public:
    explicit CBatchWriter(std::string* out) : m_out(out) {}
    void U8(uint8_t v) { m_out->push_back(static_cast<char>(v)); }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Text(const std::string& t)
    {
        U32(static_cast<uint32_t>(t.size()));
        m_out->append(t);
    }

private:
    std::string* m_out;
};

class CBatchReader {
public:
    explicit CBatchReader(const std::string& in) : m_in(in), m_at(0), m_ok(true) {}
    bool ok() const { return m_ok; }
    bool AtEnd() const { return m_at == m_in.size(); }
    uint8_t U8()
    {
        if (m_at >= m_in.size()) {
            m_ok = false;
            return 0;
        }
        return static_cast<uint8_t>(m_in[m_at++]);
    }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(U8()) << (8 * i);
        return v;
    }
    uint64_t U64()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(U8()) << (8 * i);
        return v;
    }
    // A count of items of at least `minBytes` each, refused when the rest cannot hold them.
    uint32_t Count(size_t minBytes)
    {
        uint32_t n = U32();
        if (m_ok && n > (m_in.size() - m_at) / minBytes)
            m_ok = false;
        return m_ok ? n : 0;
    }
    std::string Text()
    {
        uint32_t n = U32();
        if (!m_ok || n > m_in.size() - m_at) {
            m_ok = false;
            return std::string();
        }
        std::string t = m_in.substr(m_at, n);
        m_at += n;
        return t;
    }

private:
    const std::string& m_in;
    size_t m_at;
    bool m_ok;
};

std::string EncodeBatch(const StoreBatch& b)
{
    std::string out;
    out.reserve(16 + b.scores.size() * 24 + b.users.size() * 48);
    CBatchWriter w(&out);
    w.U32(static_cast<uint32_t>(b.boards.size()));
    for (const StoredBoard& x : b.boards) {
        w.U64(static_cast<uint64_t>(x.id));
        w.U32(static_cast<uint32_t>(x.gameId));
        w.Text(x.key);
        w.U8(static_cast<uint8_t>(x.order));
    }
    w.U32(static_cast<uint32_t>(b.users.size()));
    for (const StoredUser& x : b.users) {
        w.U32(static_cast<uint32_t>(x.flag));
        w.U32(static_cast<uint32_t>(x.gameId));
        w.Text(x.devId);
        w.Text(x.name);
    }
    w.U32(static_cast<uint32_t>(b.names.size()));
    for (const auto& x : b.names) {
        w.U32(static_cast<uint32_t>(x.first));
        w.Text(x.second);
    }
    w.U32(static_cast<uint32_t>(b.scores.size()));
    for (const StoredScore& x : b.scores) {
        w.U64(static_cast<uint64_t>(x.board));
        w.U32(static_cast<uint32_t>(x.flag));
        w.U32(static_cast<uint32_t>(x.value));
        w.U64(static_cast<uint64_t>(x.seq));
    }
    return out;
}

bool DecodeBatch(const std::string& in, StoreBatch* b)
{
    CBatchReader r(in);
    b->boards.resize(r.Count(17));
    for (StoredBoard& x : b->boards) {
        x.id = static_cast<int64_t>(r.U64());
        x.gameId = static_cast<int32_t>(r.U32());
        x.key = r.Text();
        x.order = static_cast<char>(r.U8());
    }
    b->users.resize(r.Count(16));
    for (StoredUser& x : b->users) {
        x.flag = static_cast<int32_t>(r.U32());
        x.gameId = static_cast<int32_t>(r.U32());
        x.devId = r.Text();
        x.name = r.Text();
    }
    b->names.resize(r.Count(8));
    for (auto& x : b->names) {
        x.first = static_cast<int32_t>(r.U32());
        x.second = r.Text();
    }
    b->scores.resize(r.Count(24));
    for (StoredScore& x : b->scores) {
        x.board = static_cast<int64_t>(r.U64());
        x.flag = static_cast<int32_t>(r.U32());
        x.value = static_cast<int32_t>(r.U32());
        x.seq = static_cast<int64_t>(r.U64());
    }
    return r.ok() && r.AtEnd();
}

// Rolls a transaction back unless it was committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db), m_open(false)
    {
        m_open = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction()
    {
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool ok() const { return m_open; }
    bool Commit()
    {
        if (!m_open)
            return false;
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        m_open = false;
        return true;
    }

private:
    sqlite3* m_db;
    bool m_open;
};

void BindText(sqlite3_stmt* s, int index, const std::string& text)
{
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The insert-user and put-score statements, reset and bound in column order.
void BindUser(sqlite3_stmt* s, const StoredUser& u)
{
    sqlite3_reset(s);
    sqlite3_bind_int(s, 1, u.flag);
    sqlite3_bind_int(s, 2, u.gameId);
    BindText(s, 3, u.devId);
    BindText(s, 4, u.name);
}

void BindScore(sqlite3_stmt* s, const StoredScore& sc)
{
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, sc.board);
    sqlite3_bind_int(s, 2, sc.flag);
    sqlite3_bind_int(s, 3, sc.value);
    sqlite3_bind_int64(s, 4, sc.seq);
}

// A text column, "" for NULL; assigned into a kept string, it reuses that string's room.
const char* ColumnText(sqlite3_stmt* s, int column)
{
    const unsigned char* t = sqlite3_column_text(s, column);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// Hands every row of a prepared query to `row`, then finalizes it; true when all were read.
template <class F>
bool EachRow(sqlite3_stmt* s, F row)
{
    if (!s)
        return false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        row(s);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

}  // namespace

struct CSqliteRankStore::InFlight {
    uint64_t lsn;  // done once this one is durable (for an empty batch: the write before it)
    StoreBatch batch;
    WriteDone done;
    bool refused;
};

CSqliteRankStore::CSqliteRankStore()
    : m_db(nullptr), m_insertUser(nullptr), m_updateName(nullptr), m_insertBoard(nullptr), m_putScore(nullptr),
      m_setApplied(nullptr), m_useRedo(false), m_writtenLsn(0), m_syncIssued(0), m_durableLsn(0),
      m_completing(false), m_broken(false), m_stopSync(false), m_appliedLsn(0), m_checkpointedLsn(0), m_queuedLsn(0),
      m_hurry(false), m_flushWaiters(0), m_fullSync(true), m_stop(false), m_applyFailing(false)
{
}

CSqliteRankStore::~CSqliteRankStore() { Close(); }

void CSqliteRankStore::Close()
{
    if (!m_syncers.empty()) {
        Flush();
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stopSync = true;
        }
        m_syncWake.notify_all();
        for (std::thread& t : m_syncers)
            t.join();
        m_syncers.clear();
    }
    if (m_applier.joinable()) {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stop = true;
        }
        m_wake.notify_one();
        m_applier.join();
    }
    m_redo.Close();
    m_useRedo = false;
    std::lock_guard<std::mutex> g(m_dbLock);
    sqlite3_stmt* stmts[] = {m_insertUser, m_updateName, m_insertBoard, m_putScore, m_setApplied};
    for (sqlite3_stmt* s : stmts)
        if (s)
            sqlite3_finalize(s);
    m_insertUser = m_updateName = m_insertBoard = m_putScore = m_setApplied = nullptr;
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

void CSqliteRankStore::LogError(const char* what)
{
    fprintf(stderr, "zolt-server: sqlite %s failed: %s\n", what, m_db ? sqlite3_errmsg(m_db) : "no database");
}

bool CSqliteRankStore::Exec(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "zolt-server: sqlite exec failed: %s\n", err ? err : "?");
        sqlite3_free(err);
        return false;
    }
    return true;
}

sqlite3_stmt* CSqliteRankStore::Prepare(const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK) {
        LogError("prepare");
        return nullptr;
    }
    return s;
}

bool CSqliteRankStore::Run(sqlite3_stmt* s, const char* what)
{
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        LogError(what);
        return false;
    }
    return true;
}

bool CSqliteRankStore::Open(const std::string& path, bool fullSync, std::string* error)
{
    Close();
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = m_db ? sqlite3_errmsg(m_db) : "cannot open";
        Close();
        return false;
    }
    sqlite3_busy_timeout(m_db, 5000);
    m_appliedLsn = 0;
    m_useRedo = path != ":memory:" && !path.empty() && path.compare(0, 5, "file:") != 0;
    m_fullSync = fullSync;
    // With the redo log, the file's own commits need no sync: what they hold is durable in
    // the log until a checkpoint (which syncs) has copied it into the file.
    bool ok = Exec("PRAGMA journal_mode=WAL;") &&
              Exec(fullSync && !m_useRedo ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;") && Exec(kSchema);
    if (ok) {
        m_insertUser = Prepare("INSERT INTO users(flag, game_id, device, name) VALUES(?1, ?2, ?3, ?4)");
        m_updateName = Prepare("UPDATE users SET name=?2 WHERE flag=?1");
        // A NULL id lets SQLite pick the next one.
        m_insertBoard = Prepare("INSERT INTO boards(id, game_id, key, ord) VALUES(?4, ?1, ?2, ?3)");
        m_putScore = Prepare(
            "INSERT INTO scores(board, flag, value, seq) VALUES(?1, ?2, ?3, ?4)"
            " ON CONFLICT(board, flag) DO UPDATE SET value=excluded.value, seq=excluded.seq");
        m_setApplied = Prepare("INSERT INTO redo(id, lsn) VALUES(1, ?1) ON CONFLICT(id) DO UPDATE SET lsn=excluded.lsn");
        ok = m_insertUser && m_updateName && m_insertBoard && m_putScore && m_setApplied;
    }
    if (ok) {
        sqlite3_stmt* s = Prepare("SELECT lsn FROM redo WHERE id = 1");
        ok = s != nullptr;
        if (s && sqlite3_step(s) == SQLITE_ROW)
            m_appliedLsn = static_cast<uint64_t>(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
    if (!ok) {
        if (error)
            *error = m_db ? sqlite3_errmsg(m_db) : "cannot open";
        Close();
        return false;
    }
    if (m_useRedo) {
        std::vector<SRedoRecord> records;
        std::string why;
        if (!m_redo.Open(path + "-redo", fullSync, &records, &why) || !Replay(records, &why)) {
            if (error)
                *error = "redo log " + why;
            Close();
            return false;
        }
        m_queuedLsn = m_writtenLsn = m_syncIssued = m_durableLsn = m_checkpointedLsn = m_appliedLsn;
        m_stop = m_stopSync = m_broken = m_completing = false;
        m_applier = std::thread([this] { ApplyLoop(); });
        for (int i = 0; i < kSyncThreads; ++i)
            m_syncers.emplace_back([this] { SyncLoop(); });
    }
    return true;
}

// Applies, in one transaction, the records that follow the file's last applied one. A record
// past a gap, or one that does not decode, stops the start: those writes were answered, and
// going on without them would lose them silently.
bool CSqliteRankStore::Replay(const std::vector<SRedoRecord>& records, std::string* error)
{
    std::vector<StoreBatch> batches;
    uint64_t last = m_appliedLsn;
    for (const SRedoRecord& r : records) {
        if (r.lsn <= m_appliedLsn)
            continue;  // already in the file (or a reused segment's leftover)
        if (r.lsn != last + 1) {
            *error = "has batch " + std::to_string(r.lsn) + " after " + std::to_string(last) +
                     ": it does not follow the database (remove the -redo files only if the database was restored "
                     "on purpose)";
            return false;
        }
        batches.emplace_back();
        if (!DecodeBatch(r.payload, &batches.back())) {
            *error = "batch " + std::to_string(r.lsn) + " does not decode";
            return false;
        }
        last = r.lsn;
    }
    if (!batches.empty()) {
        std::vector<const StoreBatch*> all;
        for (const StoreBatch& b : batches)
            all.push_back(&b);
        // Durably: the log is written over from its start next.
        std::lock_guard<std::mutex> g(m_dbLock);
        if (!CommitDurably(all, last)) {
            *error = "could not be applied to the database";
            return false;
        }
        fprintf(stderr, "zolt-server: redo log: applied what was answered before the last stop (%zu batch%s)\n",
                batches.size(), batches.size() == 1 ? "" : "es");
        m_appliedLsn = last;
    }
    m_redo.Restart(m_appliedLsn + 1);
    return true;
}

void CSqliteRankStore::ApplyLoop()
{
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
        m_wake.wait(g, [&] { return m_stop || m_hurry || !m_pending.empty(); });
        if (m_pending.empty()) {
            if (m_stop)
                return;
            m_hurry = false;
            if (m_checkpointedLsn < m_appliedLsn) {
                // A reader held the last checkpoint back; someone waits for it now.
                uint64_t applied = m_appliedLsn;
                g.unlock();
                bool checkpointed;
                {
                    std::lock_guard<std::mutex> d(m_dbLock);
                    checkpointed = Checkpoint();
                }
                g.lock();
                if (checkpointed)
                    m_checkpointedLsn = std::max(m_checkpointedLsn, applied);
            }
            m_applied.notify_all();
            continue;
        }
        // Let more batches gather, unless someone waits or the server stops.
        m_wake.wait_for(g, m_applyFailing ? std::chrono::milliseconds(1000) : kApplyEvery,
                        [&] { return m_stop || m_hurry || (m_flushWaiters > 0 && !m_applyFailing); });
        std::vector<std::pair<uint64_t, StoreBatch>> work;
        work.swap(m_pending);
        g.unlock();
        std::vector<const StoreBatch*> batches;
        for (const auto& w : work)
            batches.push_back(&w.second);
        bool ok, checkpointed = false;
        {
            std::lock_guard<std::mutex> d(m_dbLock);
            ok = Commit(batches, work.back().first);
            checkpointed = ok && Checkpoint();
        }
        g.lock();
        if (ok) {
            m_appliedLsn = work.back().first;
            if (checkpointed)
                m_checkpointedLsn = m_appliedLsn;
            if (m_applyFailing)
                fprintf(stderr, "zolt-server: the database takes writes again\n");
            m_applyFailing = false;
            if (m_pending.empty())
                m_hurry = false;
            m_applied.notify_all();
            continue;
        }
        // Kept in order, in front of what came since: the redo log holds them durably, and
        // they are tried again until the file takes them (or the next start replays them).
        if (!m_applyFailing)
            fprintf(stderr, "zolt-server: could not apply answered writes to the database; they stay in the redo log\n");
        m_applyFailing = true;
        m_hurry = false;
        work.insert(work.end(), std::make_move_iterator(m_pending.begin()), std::make_move_iterator(m_pending.end()));
        m_pending.swap(work);
        m_applied.notify_all();
        if (m_stop)
            return;
    }
}

bool CSqliteRankStore::Flush()
{
    if (!m_useRedo)
        return true;
    std::unique_lock<std::mutex> g(m_lock);
    // While anyone waits here the applier writes what comes without its pause. Settled also
    // means no done is running: a batch that Complete has taken off the queue is not done yet.
    ++m_flushWaiters;
    m_wake.notify_one();
    auto settled = [&] { return m_inFlight.empty() && !m_completing && m_appliedLsn >= m_queuedLsn; };
    m_applied.wait(g, [&] { return settled() || (m_inFlight.empty() && !m_completing && m_applyFailing); });
    --m_flushWaiters;
    return settled();
}

int64_t CSqliteRankStore::Unapplied()
{
    std::lock_guard<std::mutex> g(m_lock);
    return static_cast<int64_t>(m_queuedLsn - m_appliedLsn);
}

void CSqliteRankStore::SyncLoop()
{
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
        m_syncWake.wait(g, [&] { return m_stopSync || (!m_broken && m_writtenLsn > m_syncIssued); });
        if (m_broken || m_writtenLsn <= m_syncIssued) {
            if (m_stopSync)
                return;
            continue;
        }
        // Everything not known durable: a later sync that ends first then covers the
        // batches of an earlier one still running.
        uint64_t from = m_durableLsn + 1, to = m_writtenLsn;
        m_syncIssued = to;
        g.unlock();
        bool ok = m_redo.Sync(from, to);
        g.lock();
        if (ok) {
            m_durableLsn = std::max(m_durableLsn, to);
        } else if (!m_broken) {
            m_broken = true;
            fprintf(stderr, "zolt-server: the redo log could not be synced: writes are refused until restart\n");
        }
        Complete(g);
    }
}

void CSqliteRankStore::Complete(std::unique_lock<std::mutex>& g)
{
    if (m_completing)
        return;  // the thread doing it takes these too
    m_completing = true;
    bool toApply = false;
    while (!m_inFlight.empty()) {
        InFlight& f = m_inFlight.front();
        bool ok;
        if (f.refused || (m_broken && f.lsn > m_durableLsn))
            ok = false;
        else if (f.lsn <= m_durableLsn)
            ok = true;
        else
            break;
        InFlight e = std::move(f);
        m_inFlight.pop_front();
        bool apply = ok && !e.batch.Empty();
        if (apply)
            m_queuedLsn = e.lsn;  // counted as not yet in the file before anyone hears of it
        g.unlock();
        e.done(ok, e.batch);
        g.lock();
        if (apply) {
            // The applier waits for the first batch only (then lets more gather for a while):
            // waking it for each later one cost a context switch per batch for nothing.
            toApply = toApply || m_pending.empty();
            m_pending.emplace_back(e.lsn, std::move(e.batch));
        }
    }
    m_completing = false;
    if (toApply)
        m_wake.notify_one();
    m_applied.notify_all();
}

bool CSqliteRankStore::Refuse(std::unique_lock<std::mutex>& g, StoreBatch& batch, WriteDone& done)
{
    m_inFlight.push_back(InFlight{0, std::move(batch), std::move(done), true});
    Complete(g);
    return false;
}

bool CSqliteRankStore::Load(const std::function<void(const StoredBoard&)>& board,
                            const std::function<void(const StoredScore&)>& score,
                            const std::function<void(const StoredUser&)>& user)
{
    if (!Flush())
        return false;
    std::lock_guard<std::mutex> g(m_dbLock);
    bool ok = EachRow(Prepare("SELECT id, game_id, key, ord FROM boards"), [&](sqlite3_stmt* s) {
        StoredBoard b;
        b.id = sqlite3_column_int64(s, 0);
        b.gameId = sqlite3_column_int(s, 1);
        b.key = ColumnText(s, 2);
        b.order = static_cast<char>(sqlite3_column_int(s, 3));
        board(b);
    });
    ok = ok && EachRow(Prepare("SELECT board, flag, value, seq FROM scores"), [&](sqlite3_stmt* s) {
        StoredScore sc;
        sc.board = sqlite3_column_int64(s, 0);
        sc.flag = sqlite3_column_int(s, 1);
        sc.value = sqlite3_column_int(s, 2);
        sc.seq = sqlite3_column_int64(s, 3);
        score(sc);
    });
    StoredUser u;
    ok = ok && EachRow(Prepare("SELECT flag, game_id, device, name FROM users"), [&](sqlite3_stmt* s) {
        u.flag = sqlite3_column_int(s, 0);
        u.gameId = sqlite3_column_int(s, 1);
        u.devId = ColumnText(s, 2);
        u.name = ColumnText(s, 3);
        user(u);
    });
    return ok;
}

bool CSqliteRankStore::CountRows(size_t* users, size_t* scores)
{
    *users = *scores = 0;
    if (!Flush())
        return false;
    std::lock_guard<std::mutex> g(m_dbLock);
    const char* sql[2] = {"SELECT count(*) FROM users", "SELECT count(*) FROM scores"};
    size_t* out[2] = {users, scores};
    for (int i = 0; i < 2; ++i) {
        sqlite3_stmt* s = Prepare(sql[i]);
        if (!s)
            return false;
        if (sqlite3_step(s) == SQLITE_ROW)
            *out[i] = static_cast<size_t>(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
    return true;
}

bool CSqliteRankStore::UpdateName(int32_t flag, const std::string& name)
{
    sqlite3_reset(m_updateName);
    sqlite3_bind_int(m_updateName, 1, flag);
    BindText(m_updateName, 2, name);
    return Run(m_updateName, "update name");
}

bool CSqliteRankStore::InsertBoard(StoredBoard& board)
{
    StoreBatch b;
    b.boards.push_back(board);
    if (!Flush())
        return false;
    std::lock_guard<std::mutex> g(m_dbLock);
    if (!CommitDurably({&b}, 0))
        return false;
    board.id = sqlite3_last_insert_rowid(m_db);
    return true;
}

bool CSqliteRankStore::InsertBoardRow(StoredBoard& board)
{
    sqlite3_reset(m_insertBoard);
    sqlite3_bind_int(m_insertBoard, 1, board.gameId);
    BindText(m_insertBoard, 2, board.key);
    sqlite3_bind_int(m_insertBoard, 3, board.order);
    if (board.id != 0)
        sqlite3_bind_int64(m_insertBoard, 4, board.id);
    else
        sqlite3_bind_null(m_insertBoard, 4);
    if (!Run(m_insertBoard, "insert board"))
        return false;
    board.id = sqlite3_last_insert_rowid(m_db);
    return true;
}

bool CSqliteRankStore::Commit(const std::vector<const StoreBatch*>& batches, uint64_t lsn)
{
    Transaction tx(m_db);
    if (!tx.ok()) {
        LogError("begin");
        return false;
    }
    for (const StoreBatch* batch : batches) {
        for (const StoredBoard& b : batch->boards) {
            StoredBoard copy = b;
            if (!InsertBoardRow(copy))
                return false;
        }
        for (const StoredUser& u : batch->users) {
            BindUser(m_insertUser, u);
            if (!Run(m_insertUser, "insert user"))
                return false;
        }
        for (const auto& n : batch->names)
            if (!UpdateName(n.first, n.second))
                return false;
        for (const StoredScore& sc : batch->scores) {
            BindScore(m_putScore, sc);
            if (!Run(m_putScore, "put score"))
                return false;
        }
    }
    if (lsn != 0) {
        sqlite3_reset(m_setApplied);
        sqlite3_bind_int64(m_setApplied, 1, static_cast<sqlite3_int64>(lsn));
        if (!Run(m_setApplied, "record applied batch"))
            return false;
    }
    if (!tx.Commit()) {
        LogError("commit");
        return false;
    }
    return true;
}

bool CSqliteRankStore::CommitDurably(const std::vector<const StoreBatch*>& batches, uint64_t lsn)
{
    if (!m_useRedo || !m_fullSync)
        return Commit(batches, lsn);
    // A commit that syncs the WAL makes everything before it in the WAL durable as well.
    bool ok = Exec("PRAGMA synchronous=FULL;") && Commit(batches, lsn);
    Exec("PRAGMA synchronous=NORMAL;");
    return ok;
}

bool CSqliteRankStore::Checkpoint()
{
    int frames = -1, copied = -1;
    int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
    return rc == SQLITE_OK && frames == copied;
}

bool CSqliteRankStore::WriteDirect(const StoreBatch& batch, const WriteDone& done)
{
    bool ok = Flush();
    if (ok && !batch.Empty()) {
        std::lock_guard<std::mutex> d(m_dbLock);
        ok = CommitDurably({&batch}, 0);
    }
    done(ok, batch);
    return ok;
}

bool CSqliteRankStore::Write(StoreBatch batch, WriteDone done)
{
    if (!m_useRedo)
        return WriteDirect(batch, done);
    std::unique_lock<std::mutex> g(m_lock);
    if (batch.Empty()) {
        m_inFlight.push_back(InFlight{m_writtenLsn, std::move(batch), std::move(done), false});
        Complete(g);
        return true;
    }
    if (m_broken)
        return Refuse(g, batch, done);
    g.unlock();
    std::string payload = EncodeBatch(batch);
    if (!m_redo.Fits(payload.size()))
        return WriteDirect(batch, done);  // too large for the log
    g.lock();
    if (m_redo.NeedsOther(payload.size()) && m_redo.LastLsnOfOther() > m_checkpointedLsn) {
        // The log has come round to a segment whose batches are not yet durable in the file:
        // ask the applier again and again (a reader of the file can hold a checkpoint back).
        uint64_t need = m_redo.LastLsnOfOther();
        auto end = std::chrono::steady_clock::now() + kFullLogWait;
        while (m_checkpointedLsn < need && !m_applyFailing && std::chrono::steady_clock::now() < end) {
            m_hurry = true;
            m_wake.notify_one();
            m_applied.wait_for(g, std::chrono::milliseconds(50));
        }
    }
    uint64_t applied = m_checkpointedLsn;
    g.unlock();
    uint64_t lsn = m_redo.Append(payload, applied);
    g.lock();
    if (lsn == 0) {
        fprintf(stderr, "zolt-server: %s\n", m_redo.LastError().c_str());
        return Refuse(g, batch, done);
    }
    m_inFlight.push_back(InFlight{lsn, std::move(batch), std::move(done), false});
    m_writtenLsn = lsn;
    g.unlock();
    m_syncWake.notify_one();
    return true;
}

bool CSqliteRankStore::BulkInsert(const std::vector<StoredUser>& users, const std::vector<StoredScore>& scores)
{
    StoreBatch b;
    b.users = users;
    b.scores = scores;
    if (!Flush())
        return false;
    std::lock_guard<std::mutex> g(m_dbLock);
    return CommitDurably({&b}, 0);
}
