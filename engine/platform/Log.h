// The engine log: one line per message on standard error (control bytes escaped as \xNN), also
// kept by a capture for tests.
#pragma once
#include <string>
#include <vector>

namespace ze {

// printf-style; the format must be a literal of the caller's (never outside text).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logText(const std::string& line);

// Collects log lines while it lives (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    bool contains(const std::string& needle) const;
    void clear();

private:
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string>* m_lines;  // written under the log's lock
};

}  // namespace ze
