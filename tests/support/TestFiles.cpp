/*
 * Gives tests temporary folders, whole-file access, a monotonic clock and a port kept bound. Each
 * folder that is to be removed goes into a list guarded by a mutex, which an atexit handler walks
 * when the process ends. Waiting for text is a loop of whole-file reads and short sleeps against a
 * deadline.
 */
#include "TestFiles.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace zt {

namespace {

// Folders made by this test process, removed when it ends (ZOLT_KEEP_TEST_DIRS=1 keeps them for a
// look afterwards). Only the process that made them removes them, never a forked child.
std::mutex s_madeLock;
std::vector<std::string>* s_made = nullptr;
pid_t s_maker = 0;

void removeMadeDirs() {
    // A forked child inherits the list and the atexit registration, so its own normal exit runs
    // this handler too.
    if (getpid() != s_maker) return;
    std::lock_guard<std::mutex> lock(s_madeLock);
    for (const std::string& d : *s_made) removeTree(d);
}

}  // namespace

std::string makeTempDir(const std::string& prefix) {
    std::string t = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    const char* d = mkdtemp(buf.data());
    if (!d) return "";
    const char* keep = getenv("ZOLT_KEEP_TEST_DIRS");
    if (!(keep && *keep && strcmp(keep, "0") != 0)) {
        std::lock_guard<std::mutex> lock(s_madeLock);
        if (!s_made) {
            s_made = new std::vector<std::string>();  // outlives every static destructor
            s_maker = getpid();
            atexit(&removeMadeDirs);
        }
        s_made->push_back(d);
    }
    return d;
}

void removeTree(const std::string& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string savedGamePayload(const std::string& path) {
    std::string raw = readFile(path);
    if (raw.size() < 8) return "";
    // The unsigned char casts keep bytes from 0x80 up from being sign-extended into the higher
    // ones. Bytes 5, 0, 0, 0 give n = 5: the payload starts at 4, "over" at 9, and the file needs
    // at least 13 bytes.
    unsigned n = (unsigned char)raw[0] | (unsigned char)raw[1] << 8 | (unsigned char)raw[2] << 16 |
                 (unsigned)(unsigned char)raw[3] << 24;
    if (raw.size() < 8 + size_t(n) || raw.compare(4 + n, 4, "over") != 0) return "";
    return raw.substr(4, n);
}

int64_t nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void sleepMs(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

std::string waitForText(const std::string& path, const std::vector<std::string>& texts, int timeoutMs) {
    int64_t end = nowMs() + timeoutMs;
    while (true) {
        std::string all = readFile(path);
        bool every = true;
        for (const std::string& t : texts) every = every && all.find(t) != std::string::npos;
        // The deadline is checked after a read, so even a timeout of 0 reads the file once.
        if (every || nowMs() >= end) return all;
        sleepMs(10);
    }
}

HeldPort::HeldPort(Mode mode, const std::string& addr, unsigned short port) {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return;
    int one = 1;
    // Address reuse has to be set before the bind to count for it.
    if (mode == ForServer) setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    socklen_t len = sizeof a;
    // getsockname turns a requested port 0 into the one the system chose. If a step fails, m_port
    // stays 0 and ok() is false.
    if (inet_pton(AF_INET, addr.c_str(), &a.sin_addr) == 1 && bind(m_fd, (sockaddr*)&a, sizeof a) == 0 &&
        getsockname(m_fd, (sockaddr*)&a, &len) == 0)
        m_port = ntohs(a.sin_port);
}

HeldPort::~HeldPort() {
    if (m_fd >= 0) close(m_fd);
}

}  // namespace zt
