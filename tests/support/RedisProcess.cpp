// A redis-server of the test's own on a free loopback port.
#include "RedisProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "ChildProcess.h"
#include "TestFiles.h"

namespace zt {

namespace {

// A port nothing listens on now (Redis cannot pick its own: port 0 turns TCP off).
unsigned short freePort() {
    // Binding with port 0 lets the system choose a free port, and getsockname reads which one.
    // Closing the socket gives the port up again, so the number is not reserved for the caller.
    // The result is 0 when binding fails.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    unsigned short port = 0;
    if (bind(fd, (sockaddr*)&a, sizeof a) == 0 && getsockname(fd, (sockaddr*)&a, &len) == 0) port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// A successful connect is not enough: while Redis is still loading its data it accepts connections
// but answers PING with an error. Only "+PONG" counts as ready.
bool answersPing(unsigned short port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = false;
    if (connect(fd, (sockaddr*)&a, sizeof a) == 0 && send(fd, "PING\r\n", 6, MSG_NOSIGNAL) == 6) {
        // Waits at most a second, so a listener that stays silent cannot hang the start.
        pollfd p{fd, POLLIN, 0};
        char buf[16] = {0};
        if (poll(&p, 1, 1000) > 0 && recv(fd, buf, sizeof buf - 1, 0) > 0) ok = strncmp(buf, "+PONG", 5) == 0;
    }
    close(fd);
    return ok;
}

}  // namespace

std::string RedisProcess::binary() {
    for (const char* p : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
        if (access(p, X_OK) == 0) return p;
    return "";
}

bool RedisProcess::start(const std::string& dir, unsigned short wanted, int timeoutMs) {
    stop();
    std::string bin = binary();
    if (bin.empty()) return false;
    // Another process may take the free port between the probe and the start: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A wanted port is tried again on every attempt, while a free one is probed anew each
        // time.
        unsigned short port = wanted ? wanted : freePort();
        if (port == 0) continue;
        // The empty save rule turns snapshots off, so the append-only file in the folder is what a
        // restart on the same folder loads. Without daemonizing, the spawned pid is the server
        // itself, which stop() needs for its signal and wait.
        std::vector<std::string> argv{bin,           "--port",        std::to_string(port), "--bind",     "127.0.0.1",
                                      "--dir",       dir,             "--save",             "",           "--appendonly",
                                      "yes",         "--appendfsync", "always",             "--daemonize", "no",
                                      "--protected-mode", "yes"};
        int log = openOutput(dir + "/redis.log", true);
        // Standard output and error share one appending descriptor, so the log keeps the text of
        // earlier starts.
        m_pid = spawn(argv, -1, log, log);
        if (log >= 0) close(log);
        if (m_pid <= 0) return false;
        // Each attempt has the full time limit and asks again every 20 ms.
        for (int64_t end = nowMs() + timeoutMs; nowMs() < end; sleepMs(20)) {
            if (answersPing(port)) {
                m_port = port;
                return true;
            }
            if (::kill(m_pid, 0) != 0) break;
        }
        stop();
    }
    return false;
}

void RedisProcess::stop() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        // SIGTERM asks Redis to shut down in order. Waiting for its end means the port and the
        // folder are no longer in use when start() launches the next one.
        waitStatus(m_pid);
        m_pid = -1;
    }
    m_port = 0;
}

std::string RedisProcess::url(int db) const {
    std::string u = "redis://127.0.0.1:" + std::to_string(m_port);
    // Database 0 is the default and needs no path; database 2 adds "/2".
    if (db != 0) u += "/" + std::to_string(db);
    return u;
}

}  // namespace zt
