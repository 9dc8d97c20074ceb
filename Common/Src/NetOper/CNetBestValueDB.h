// The best-value cache "NetBestValue.db": which best value the ranking server has acknowledged for
// each board, so that a game over only sends a value that improves on it. Ranking worker only;
// opened for one handler call and closed at its end.
#pragma once
#include <string>
#include <vector>

struct sqlite3;

class CNetBestValueDB {
public:
    // Opens the file, creating it and the table NetBestValue when they are missing. Failures are
    // logged; the object then answers every look-up as failed.
    explicit CNetBestValueDB(const std::string& path);
    ~CNetBestValueDB();

    // 1 with the stored order character and value, 0 when the key has no row, -1 when the
    // look-up failed.
    int Lookup(const std::string& hurdleKey, char* prop, int* value);
    // Statements kept for after the server's answer, run in the order they were queued.
    void QueueInsert(const std::string& hurdleKey, char prop, int value);
    void QueueUpdate(char prop, int value, const std::string& hurdleKey);
    size_t QueuedCount() const { return m_queued.size(); }
    // Runs the queued statements; their failures are logged and skipped.
    void RunQueued();
    // Drops the key's row at once (the server said it holds no value for it).
    void Forget(const std::string& hurdleKey);

    static const char* const kCreateSql;

private:
    CNetBestValueDB(const CNetBestValueDB&) = delete;
    CNetBestValueDB& operator=(const CNetBestValueDB&) = delete;
    void CreateTable();

    struct Statement {
        bool insert;
        std::string key;
        char prop;
        int value;
    };
    sqlite3* m_db = nullptr;
    std::vector<Statement> m_queued;
};
