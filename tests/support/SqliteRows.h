// Row counts of an SQLite file, read as another process would: read-only, beside whatever
// program has the file open.
#ifndef ZOLT_TEST_SQLITE_ROWS_H
#define ZOLT_TEST_SQLITE_ROWS_H

#include <stdint.h>

#include <string>

namespace zt {

// Rows of `table` in the file; -1 when the file or the table cannot be read.
int64_t countRows(const std::string& file, const std::string& table);

}  // namespace zt

#endif
