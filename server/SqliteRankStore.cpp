// SQLite implementation of the ranking store.
#include "SqliteRankStore.h"

#include <stdio.h>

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
    " seq INTEGER NOT NULL, PRIMARY KEY(board, flag)) WITHOUT ROWID;";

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

CSqliteRankStore::CSqliteRankStore()
    : m_db(nullptr), m_insertUser(nullptr), m_updateName(nullptr), m_insertBoard(nullptr),
      m_putScore(nullptr)
{
}

CSqliteRankStore::~CSqliteRankStore() { Close(); }

void CSqliteRankStore::Close()
{
    sqlite3_stmt* stmts[] = {m_insertUser, m_updateName, m_insertBoard, m_putScore};
    for (sqlite3_stmt* s : stmts)
        if (s)
            sqlite3_finalize(s);
    m_insertUser = m_updateName = m_insertBoard = m_putScore = nullptr;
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
    bool ok = Exec("PRAGMA journal_mode=WAL;") && Exec(fullSync ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;") &&
              Exec(kSchema);
    if (ok) {
        m_insertUser = Prepare("INSERT INTO users(flag, game_id, device, name) VALUES(?1, ?2, ?3, ?4)");
        m_updateName = Prepare("UPDATE users SET name=?2 WHERE flag=?1");
        // A NULL id lets SQLite pick the next one.
        m_insertBoard = Prepare("INSERT INTO boards(id, game_id, key, ord) VALUES(?4, ?1, ?2, ?3)");
        m_putScore = Prepare(
            "INSERT INTO scores(board, flag, value, seq) VALUES(?1, ?2, ?3, ?4)"
            " ON CONFLICT(board, flag) DO UPDATE SET value=excluded.value, seq=excluded.seq");
        ok = m_insertUser && m_updateName && m_insertBoard && m_putScore;
    }
    if (!ok) {
        if (error)
            *error = m_db ? sqlite3_errmsg(m_db) : "cannot open";
        Close();
    }
    return ok;
}

bool CSqliteRankStore::Load(const std::function<void(const StoredBoard&)>& board,
                            const std::function<void(const StoredScore&)>& score,
                            const std::function<void(const StoredUser&)>& user)
{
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

bool CSqliteRankStore::Write(const StoreBatch& batch)
{
    if (batch.Empty())
        return true;
    Transaction tx(m_db);
    if (!tx.ok()) {
        LogError("begin");
        return false;
    }
    for (const StoredBoard& b : batch.boards) {
        StoredBoard copy = b;
        if (!InsertBoard(copy))
            return false;
    }
    for (const StoredUser& u : batch.users) {
        BindUser(m_insertUser, u);
        if (!Run(m_insertUser, "insert user"))
            return false;
    }
    for (const auto& n : batch.names)
        if (!UpdateName(n.first, n.second))
            return false;
    for (const StoredScore& sc : batch.scores) {
        BindScore(m_putScore, sc);
        if (!Run(m_putScore, "put score"))
            return false;
    }
    if (!tx.Commit()) {
        LogError("commit");
        return false;
    }
    return true;
}

bool CSqliteRankStore::BulkInsert(const std::vector<StoredUser>& users, const std::vector<StoredScore>& scores)
{
    StoreBatch b;
    b.users = users;
    b.scores = scores;
    return Write(b);
}
