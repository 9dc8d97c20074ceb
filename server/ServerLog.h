// zolt-server's log: levels, standard error or a file that SIGHUP reopens (for logrotate), control
// bytes escaped, and floods of refusals summarised per source instead of one line each.
#ifndef ZOLT_SERVER_LOG_H
#define ZOLT_SERVER_LOG_H

#include <stdint.h>

#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <condition_variable>

enum ELogLevel { LOG_ERROR = 0, LOG_WARN = 1, LOG_INFO = 2, LOG_DEBUG = 3 };

// "error", "warn", "info" or "debug".
bool SL_ParseLevel(const char* text, ELogLevel* out);
void SL_SetLevel(ELogLevel level);
bool SL_Enabled(ELogLevel level);
// Sends the log to a file (appended, created when missing); an empty path means standard error.
// Called at start, before other threads log.
bool SL_OpenFile(const std::string& path, std::string* error);
// Async-signal-safe: the file is reopened before the next line is written.
void SL_RequestReopen();
// One line "zolt-server: <text>" when the level is enabled, written with one write(2) so that
// lines of several threads never interleave. Bytes below 0x20 and 0x7F in the text are written
// as \xNN, so nothing a client sends can forge a line or a terminal sequence.
void SL_Log(ELogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The escaping SL_Log applies.
std::string SL_Escape(const char* text, size_t len);

// Refusals of one kind from one source are logged as bursts: the first one at once, then one
// line per burst saying how many were refused, when the source has been quiet for a second or at
// least every ten seconds while the flood lasts. Memory is bounded by the sources refused in the
// last seconds.
class CRefusalLog {
public:
    static CRefusalLog& Get();
    // `what` is a fixed text (the refusal reason), `source` the address or device refused.
    void Note(const char* what, const std::string& source);
    // Logs the bursts that are over (or long enough); `nowUs` on the monotonic clock.
    void Flush(int64_t nowUs, bool all = false);
    // A thread that flushes every 250 ms until Stop().
    void Start();
    void Stop();

private:
    struct Burst {
        const char* what;
        std::string source;
        int64_t firstUs;
        int64_t lastUs;
        int64_t count;   // refused since the burst began
        int64_t logged;  // of those, already reported
    };
    std::mutex m_lock;
    std::unordered_map<std::string, Burst> m_bursts;
    std::thread m_thread;
    std::condition_variable m_wake;
    bool m_stop = false;
};

int64_t SL_NowUs();

#endif
