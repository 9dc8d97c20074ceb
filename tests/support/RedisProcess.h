// A redis-server of the test's own: Debian's binary on a free loopback port, with its
// folder under the test's scratch folder, every write synced (appendfsync always).
#pragma once
#include <sys/types.h>

#include <string>

namespace zt {

class RedisProcess {
public:
    RedisProcess() = default;
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;
    ~RedisProcess() { stop(); }

    // The server binary, or "" when redis-server is not installed.
    static std::string binary();
    // Starts it with its data and log in `dir` and waits until it answers PING; on `port`
    // when given (a restart where its clients expect it), else on a free one.
    bool start(const std::string& dir, unsigned short port = 0, int timeoutMs = 15000);
    void stop();
    unsigned short port() const { return m_port; }
    // "redis://127.0.0.1:PORT" (database 0, or the one given).
    std::string url(int db = 0) const;

private:
    pid_t m_pid = -1;
    unsigned short m_port = 0;
};

}  // namespace zt
