// zolt-server's log lines, the log file and its reopening, and the burst summaries of refusals.
#include "ServerLog.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace {

std::atomic<int> s_level{LOG_INFO};
std::atomic<int> s_fd{2};
// Set by SL_RequestReopen, perhaps in a signal handler, and taken by the next enabled log line.
std::atomic<bool> s_reopenWanted{false};
std::mutex s_fileLock;  // guards s_path and the swap of s_fd
std::string s_path;

// Opens the log file for appending; -1 with errno set on failure.
int OpenLogFile(const std::string& path)
{
    return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
}

void WriteLine(const std::string& line)
{
    int fd = s_fd.load();
    const char* p = line.data();
    size_t left = line.size();
    // One write normally takes the whole line. After a short one, say 60 of 100 bytes, the loop
    // goes on with the remaining 40.
    while (left > 0) {
        ssize_t w = write(fd, p, left);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;  // nowhere else to report a failing log
        p += w;
        left -= static_cast<size_t>(w);
    }
}

void ReopenIfWanted()
{
    // The exchange gives the request to a single thread. It is used up even if reopening fails, so
    // another try needs a new request.
    if (!s_reopenWanted.exchange(false))
        return;
    std::string failure;
    {
        std::lock_guard<std::mutex> g(s_fileLock);
        if (s_path.empty())
            return;
        // The new file takes the old one's descriptor number in one step, so a line being
        // written on another thread goes to the old file or the new one, never to a closed or
        // reused descriptor.
        int fd = OpenLogFile(s_path);
        // O_CLOEXEC is passed again because a duplicated descriptor does not inherit that flag.
        if (fd < 0 || dup3(fd, s_fd.load(), O_CLOEXEC) < 0)
            failure = "cannot reopen the log file " + s_path + ": " + strerror(errno) + "; writing on to the old one";
        // After dup3 the log's own number refers to the new file, so this second descriptor is
        // surplus.
        if (fd >= 0)
            close(fd);
    }
    // Written directly, since SL_Log would come back into this function; the message therefore
    // also appears at every log level.
    if (!failure.empty())
        WriteLine("zolt-server: " + SL_Escape(failure.data(), failure.size()) + "\n");
}

}  // namespace

int64_t SL_NowUs()
{
    // The monotonic clock does not jump when the system time is set; its values serve for
    // differences, not as dates.
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bool SL_ParseLevel(const char* text, ELogLevel* out)
{
    // The index becomes the level, so the order must match ELogLevel: "warn" at 1 is LOG_WARN. An
    // unknown or null text leaves *out untouched.
    static const char* const kNames[] = {"error", "warn", "info", "debug"};
    for (int i = 0; i < 4; ++i)
        if (text && strcmp(text, kNames[i]) == 0) {
            *out = static_cast<ELogLevel>(i);
            return true;
        }
    return false;
}

void SL_SetLevel(ELogLevel level)
{
    s_level.store(level);
}

bool SL_Enabled(ELogLevel level)
{
    // A lower number is more severe: at LOG_INFO (2), LOG_WARN (1) passes and LOG_DEBUG (3) does
    // not.
    return static_cast<int>(level) <= s_level.load(std::memory_order_relaxed);
}

bool SL_OpenFile(const std::string& path, std::string* error)
{
    int fd = 2;
    if (!path.empty()) {
        // Opened before anything is changed, so a failure leaves the current log in use.
        fd = OpenLogFile(path);
        if (fd < 0) {
            *error = path + ": " + strerror(errno);
            return false;
        }
    }
    std::lock_guard<std::mutex> g(s_fileLock);
    s_path = path;
    int old = s_fd.exchange(fd);
    // Descriptors up to 2 are the standard streams and stay open. A thread still writing to the
    // old number would lose its line here, which is why this call belongs before other threads
    // log.
    if (old > 2)
        close(old);
    return true;
}

void SL_RequestReopen()
{
    s_reopenWanted.store(true);
}

std::string SL_Escape(const char* text, size_t len)
{
    std::string out;
    out.reserve(len);
    for (size_t i = 0; i < len; ++i) {
        // Unsigned, because a negative char would count as below 0x20 and UTF-8 bytes from 0x80 up
        // would be escaped.
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so a client that sends the four characters \x0a gets
        // \x5cx0a in the log, distinct from a real line feed.
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char esc[8];
            snprintf(esc, sizeof(esc), "\\x%02x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void SL_Log(ELogLevel level, const char* fmt, ...)
{
    if (!SL_Enabled(level))
        return;
    ReopenIfWanted();
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    if (n < 0)
        return;
    // vsnprintf returns the untruncated length: for 3000 the buffer holds 1023 characters, for 500
    // it holds all of them. Escaping comes afterwards and may lengthen the line again.
    size_t len = static_cast<size_t>(n) < sizeof(buf) ? static_cast<size_t>(n) : sizeof(buf) - 1;
    WriteLine("zolt-server: " + SL_Escape(buf, len) + "\n");
}

CRefusalLog& CRefusalLog::Get()
{
    static CRefusalLog s_log;
    return s_log;
}

void CRefusalLog::Note(const char* what, const std::string& source)
{
    int64_t now = SL_NowUs();
    bool first = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Reason and source together form the key, so one source refused for two reasons has two
        // separate bursts.
        std::string id = std::string(what) + ' ' + source;
        auto it = m_bursts.find(id);
        if (it == m_bursts.end()) {
            // Count and logged both start at 1 because the first refusal gets its own line below;
            // Flush reports only what exceeds that.
            m_bursts.emplace(id, Burst{what, source, now, now, 1, 1});
            first = true;
        } else {
            it->second.lastUs = now;
            ++it->second.count;
        }
    }
    if (first)
        SL_Log(LOG_WARN, "refused reason=%s from=%s", what, source.c_str());
}

void CRefusalLog::Flush(int64_t nowUs, bool all)
{
    std::vector<Burst> done;
    std::vector<Burst> ongoing;
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (auto it = m_bursts.begin(); it != m_bursts.end();) {
            Burst& b = it->second;
            bool quiet = all || nowUs - b.lastUs >= 1000000;
            if (quiet) {
                // A lone refusal has count 1 and logged 1, so it is dropped without a second line.
                if (b.count > b.logged)
                    done.push_back(b);
                it = m_bursts.erase(it);
                continue;
            }
            if (b.count > b.logged && nowUs - b.firstUs >= 10000000) {
                // Copied before logged is updated, so the copy still holds the difference: with
                // 501 counted and 1 logged it reports 500. The entry then starts a new ten-second
                // span.
                ongoing.push_back(b);
                b.logged = b.count;
                b.firstUs = nowUs;
            }
            ++it;
        }
    }
    // Logged from copies after the lock is released, so a slow log file does not hold up Note.
    for (const Burst& b : done)
        SL_Log(LOG_WARN, "refused reason=%s from=%s count=%lld in %.1f s (burst over)", b.what, b.source.c_str(),
               static_cast<long long>(b.count - b.logged), (b.lastUs - b.firstUs) / 1e6);
    for (const Burst& b : ongoing)
        SL_Log(LOG_WARN, "refused reason=%s from=%s count=%lld in the last 10 s (flood goes on)", b.what,
               b.source.c_str(), static_cast<long long>(b.count - b.logged));
}

void CRefusalLog::Start()
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] {
        std::unique_lock<std::mutex> l(m_lock);
        while (!m_stop) {
            m_wake.wait_for(l, std::chrono::milliseconds(250));
            // Flush takes m_lock itself, so it must be free here; the wait above releases it as
            // well, which lets Note in.
            l.unlock();
            Flush(SL_NowUs());
            l.lock();
        }
    });
}

void CRefusalLog::Stop()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    // Joined outside the lock, which the thread needs in order to leave its loop. The last Flush
    // then reports every remaining burst, quiet or not.
    if (m_thread.joinable())
        m_thread.join();
    Flush(SL_NowUs(), true);
}
