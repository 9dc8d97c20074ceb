// The engine log: whole lines on standard error under one lock, copied to any live LogCapture.
#include "platform/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/Utf8.h"

namespace ze {

namespace {

struct CaptureState {
    std::mutex mutex;
    std::vector<std::vector<std::string>*> sinks;
};

CaptureState& state() {
    static CaptureState* s = new CaptureState;  // never destroyed: threads may log during exit
    return *s;
}

}  // namespace

void logText(const std::string& text) {
    // Each entry is one line: a message that brings its own line end would leave an empty one.
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Messages carry outside text (server texts, names, URLs, file contents): a control byte in it
    // must neither start a forged line nor drive the terminal.
    line = escapeControlBytes(line);
    CaptureState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::string out = line;
    out.push_back('\n');
    fwrite(out.data(), 1, out.size(), stderr);
    fflush(stderr);
    for (auto* sink : s.sinks) sink->push_back(line);
}

void log(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0) return;
    if ((size_t)n < sizeof buf) {
        logText(std::string(buf, (size_t)n));
        return;
    }
    std::string big((size_t)n + 1, '\0');
    va_start(ap, format);
    vsnprintf(&big[0], big.size(), format, ap);
    va_end(ap);
    big.resize((size_t)n);
    logText(big);
}

LogCapture::LogCapture() : m_lines(new std::vector<std::string>) {
    CaptureState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sinks.push_back(m_lines);
}

LogCapture::~LogCapture() {
    CaptureState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), m_lines), s.sinks.end());
    }
    delete m_lines;
}

std::vector<std::string> LogCapture::lines() const {
    CaptureState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return *m_lines;
}

bool LogCapture::contains(const std::string& needle) const {
    for (const auto& l : lines())
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    CaptureState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    m_lines->clear();
}

}  // namespace ze
