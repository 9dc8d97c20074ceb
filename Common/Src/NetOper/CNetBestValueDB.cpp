// The best-value cache. Every value reaches SQLite as a bound parameter; only fixed statement
// texts are compiled, so no board name can change what a statement means.
#include "NetOper/CNetBestValueDB.h"

#include <ctype.h>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/Log.h"

// The column order matters: Lookup reads Prop and BestValue by position, as columns 1 and 2 of a
// "select *". The primary key allows one row per board key.
const char* const CNetBestValueDB::kCreateSql =
    "CREATE TABLE `NetBestValue` (`HurdleKey` TEXT,`Prop` CHAR,'BestValue' INTEGER,PRIMARY KEY(HurdleKey));";

namespace {

const char* const kCountSql = "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='NetBestValue'";
const char* const kSelectSql = "select * from NetBestValue where HurdleKey=?1";
const char* const kInsertSql = "insert into NetBestValue (HurdleKey,Prop, BestValue) values (?1, ?2, ?3)";
// The key is parameter 3 here but parameter 1 in the insert, so RunQueued binds the two in
// different orders.
const char* const kUpdateSql = "update NetBestValue set Prop=?1, BestValue=?2 where HurdleKey=?3";
const char* const kDeleteSql = "delete from NetBestValue where HurdleKey=?1";

// The order character goes in as the bare digit it always was (a number the CHAR column keeps as
// its text); anything else as a one-character text.
int BindProp(sqlite3_stmt* st, int index, char prop) {
    // '1' is bound as 1, stored as the text "1" and read back by Lookup as '1'. The cast keeps a
    // negative char out of isdigit, where it would be undefined.
    if (isdigit(static_cast<unsigned char>(prop))) return sqlite3_bind_int(st, index, prop - '0');
    // SQLITE_TRANSIENT makes SQLite copy the byte; prop is a local that is gone before the
    // statement is stepped.
    return sqlite3_bind_text(st, index, &prop, 1, SQLITE_TRANSIENT);
}

int BindKey(sqlite3_stmt* st, int index, const std::string& key) {
    return sqlite3_bind_text(st, index, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

CNetBestValueDB::CNetBestValueDB(const std::string& path) {
    // Must be tested before sqlite3_open, which creates a missing file.
    bool existed = access(path.c_str(), F_OK) == 0;
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) {
        ze::log("sqlite3_open err, %s, %d", __FILE__, __LINE__);
        // A failed open can still leave a handle that has to be closed. The null m_db is what the
        // other methods test for.
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    if (!existed) {
        CreateTable();
        return;
    }
    // Stays 0 when the query fails, so the table creation is then tried as well; on an existing
    // table it just fails and is logged.
    int count = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, kCountSql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        count = sqlite3_column_int(st, 0);
    } else {
        ze::log("sqlite3_get_table err, %s, %d", __FILE__, __LINE__);
    }
    sqlite3_finalize(st);
    if (count < 1) CreateTable();
}

CNetBestValueDB::~CNetBestValueDB() {
    if (m_db) sqlite3_close(m_db);
}

void CNetBestValueDB::CreateTable() {
    char* err = nullptr;
    if (sqlite3_exec(m_db, kCreateSql, nullptr, nullptr, &err) != SQLITE_OK) {
        ze::log("sqlite3_exec err %s, %d", __FILE__, __LINE__);
    }
    sqlite3_free(err);
}

int CNetBestValueDB::Lookup(const std::string& hurdleKey, char* prop, int* value) {
    if (!m_db) {
        ze::log("sqlite3_get_table err, %s, %d", __FILE__, __LINE__);
        return -1;
    }
    sqlite3_stmt* st = nullptr;
    // Stays -1 unless the step gives a row or a clean end, so prepare, bind and step errors all
    // end as a failed look-up.
    int found = -1;
    if (sqlite3_prepare_v2(m_db, kSelectSql, -1, &st, nullptr) == SQLITE_OK && BindKey(st, 1, hurdleKey) == SQLITE_OK) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            // The text belongs to the statement and is valid only until it is finalized, so the
            // character is copied out here.
            const unsigned char* p = sqlite3_column_text(st, 1);
            *prop = p ? static_cast<char>(p[0]) : '\0';
            *value = sqlite3_column_int(st, 2);
            found = 1;
        } else if (rc == SQLITE_DONE) {
            found = 0;
        }
    }
    if (found < 0) ze::log("sqlite3_get_table err, %s, %d", __FILE__, __LINE__);
    sqlite3_finalize(st);
    return found;
}

void CNetBestValueDB::QueueInsert(const std::string& hurdleKey, char prop, int value) {
    m_queued.push_back(Statement{true, hurdleKey, prop, value});
}

// Touches only the queue. With 100 stored under order '1', a new 120 is queued here by
// SetBestValue and written once the server has answered; if RunQueued is never called, the row
// keeps 100.
void CNetBestValueDB::QueueUpdate(char prop, int value, const std::string& hurdleKey) {
    m_queued.push_back(Statement{false, hurdleKey, prop, value});
}

void CNetBestValueDB::RunQueued() {
    for (const Statement& s : m_queued) {
        // Without a database the remaining statements are dropped by the clear below.
        if (!m_db) break;
        sqlite3_stmt* st = nullptr;
        bool ok = sqlite3_prepare_v2(m_db, s.insert ? kInsertSql : kUpdateSql, -1, &st, nullptr) == SQLITE_OK;
        if (ok && s.insert) {
            ok = BindKey(st, 1, s.key) == SQLITE_OK && BindProp(st, 2, s.prop) == SQLITE_OK &&
                 sqlite3_bind_int(st, 3, s.value) == SQLITE_OK;
        } else if (ok) {
            ok = BindProp(st, 1, s.prop) == SQLITE_OK && sqlite3_bind_int(st, 2, s.value) == SQLITE_OK &&
                 BindKey(st, 3, s.key) == SQLITE_OK;
        }
        // Neither statement returns rows, so SQLITE_DONE is the success code. Each one commits by
        // itself, so a failure leaves the others in place.
        if (!ok || sqlite3_step(st) != SQLITE_DONE) ze::log("sqlite3_exec err %s, %d", __FILE__, __LINE__);
        sqlite3_finalize(st);
    }
    m_queued.clear();
}

// The key must be spelled as SetBestValue builds it, such as "1_2_name" for mode 1, sub 2.
// Deleting an absent key also ends in SQLITE_DONE and logs nothing; the next Lookup returns 0, so
// the next value is sent whatever its size.
void CNetBestValueDB::Forget(const std::string& hurdleKey) {
    if (!m_db) return;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(m_db, kDeleteSql, -1, &st, nullptr) == SQLITE_OK &&
              BindKey(st, 1, hurdleKey) == SQLITE_OK;
    if (!ok || sqlite3_step(st) != SQLITE_DONE) ze::log("sqlite3_exec err %s, %d", __FILE__, __LINE__);
    sqlite3_finalize(st);
}
