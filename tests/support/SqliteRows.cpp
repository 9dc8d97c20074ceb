/*
 * Opens the file, counts one table's rows and closes it again within the call.
 */
#include "SqliteRows.h"

#include <sqlite3.h>

namespace zt {

int64_t countRows(const std::string& file, const std::string& table) {
    sqlite3* db = nullptr;
    int64_t n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        std::string q = "SELECT count(*) FROM " + table;
        if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    // sqlite3_open_v2 can leave a handle to release even when it fails, so both paths close it.
    sqlite3_close(db);
    return n;
}

}  // namespace zt
