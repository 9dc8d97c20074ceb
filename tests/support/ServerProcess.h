// One zolt-server process, started and waited for until it says on stdout that it listens.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace zt {

class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { stop(SIGKILL); }

    // Starts `bin args...` with stderr in the log file (appended, or truncated first) and waits up
    // to timeoutMs for its "zolt-server listening on HOST:PORT" line. A server that says anything
    // else, or nothing, is killed and false returned.
    bool start(const std::string& bin, const std::vector<std::string>& args, const std::string& log,
               bool truncateLog = false, int timeoutMs = 15000);
    // Sends the signal and waits; the raw wait status, or -1 when none was running.
    int stop(int sig = SIGKILL);
    bool running() const { return m_pid > 0; }
    // Freezes and thaws the process: while frozen the kernel still accepts connections into the
    // listen queue, but nothing is answered, so a client's request stays pending for as long as
    // a test needs.
    bool pause() const { return m_pid > 0 && ::kill(m_pid, SIGSTOP) == 0; }
    bool resume() const { return m_pid > 0 && ::kill(m_pid, SIGCONT) == 0; }
    bool alive() const { return m_pid > 0 && ::kill(m_pid, 0) == 0; }
    // The running process, -1 when none (for /proc figures of benchmarks).
    pid_t pid() const { return m_pid; }
    // Sends a signal without waiting (SIGHUP: reread the boards and apps files, reopen the log).
    bool signal(int sig) const { return m_pid > 0 && ::kill(m_pid, sig) == 0; }
    // For a server run with "--threads 1": opens a connection to the port (the ranking one, or the
    // apps one) that the server refuses at once (a zero frame length) and waits up to timeoutMs for
    // the refusal. Its one event loop takes the connection only after finishing every exchange
    // answered before, and a finished exchange is logged, so afterwards the log holds the lines of
    // every request answered so far. False when no refusal came.
    bool settle(unsigned short port, int timeoutMs = 15000) const;
    // The port from the listening line (the one asked for, or the system's choice for --port 0).
    unsigned short port() const { return m_port; }
    // The first line it printed.
    const std::string& banner() const { return m_banner; }

private:
    pid_t m_pid = -1;
    unsigned short m_port = 0;
    std::string m_banner;
};

// The first line of a server log that a sanitizer build of the server wrote a report into; "" when none.
std::string sanitizerReport(const std::string& logPath);

}  // namespace zt
