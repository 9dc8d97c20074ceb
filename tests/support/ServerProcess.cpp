/*
 * Runs a server as a child process and learns its port from the first line it prints. start() ends
 * any earlier process, reads that line through a pipe and kills the child if no port comes out of
 * it. stop() clears only the pid, so the port and banner of the last start remain readable for a
 * restart on the same port. settle() uses a connection of its own to wait until the server has
 * caught up, and sanitizerReport searches the log file.
 */
#include "ServerProcess.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "ChildProcess.h"
#include "TestFiles.h"

namespace zt {

bool ServerProcess::start(const std::string& bin, const std::vector<std::string>& args, const std::string& log,
                          bool truncateLog, int timeoutMs) {
    stop(SIGKILL);
    m_port = 0;
    m_banner.clear();
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    int err = openOutput(log, !truncateLog);
    std::vector<std::string> argv{bin};
    argv.insert(argv.end(), args.begin(), args.end());
    m_pid = spawn(argv, -1, out[1], err);
    // The child now holds the only write end, so if it dies before printing, the reader sees the
    // end of the stream at once instead of waiting out the limit.
    close(out[1]);
    if (err >= 0) close(err);
    LineReader reader(out[0]);
    if (m_pid > 0) reader.next(&m_banner, timeoutMs);
    close(out[0]);
    // The port follows the last colon, so colons within the host do no harm: a line ending in
    // ":7001" gives 7001. Without the listening text the port stays 0, which counts as failure.
    size_t colon = m_banner.rfind(':');
    if (m_banner.find("listening on") != std::string::npos && colon != std::string::npos)
        m_port = static_cast<unsigned short>(atoi(m_banner.c_str() + colon + 1));
    if (m_port == 0) {
        stop(SIGKILL);  // the address is taken, or the server failed
        return false;
    }
    return true;
}

int ServerProcess::stop(int sig) {
    int status = -1;
    if (m_pid > 0) {
        ::kill(m_pid, sig);
        status = waitStatus(m_pid);
        m_pid = -1;
    }
    return status;
}

bool ServerProcess::settle(unsigned short port, int timeoutMs) const {
    if (m_pid <= 0) return false;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Four zero bytes form a frame header announcing length 0.
    const unsigned char zeroLength[4] = {0, 0, 0, 0};
    bool refused = false;
    if (connect(fd, (sockaddr*)&a, sizeof a) == 0 && send(fd, zeroLength, 4, MSG_NOSIGNAL) == 4) {
        int64_t end = nowMs() + timeoutMs;
        while (!refused) {
            // The deadline is fixed before the loop, so bytes that arrive before the refusal are
            // dropped without extending the wait.
            int64_t left = end - nowMs();
            if (left <= 0) break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, (int)left) <= 0) break;
            char buf[64];
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            // An orderly close (0 bytes) and a reset both count as the refusal.
            refused = n == 0 || (n < 0 && errno == ECONNRESET);
            if (n < 0 && !refused) break;
        }
    }
    close(fd);
    return refused;
}

std::string sanitizerReport(const std::string& logPath) {
    std::string all = readFile(logPath);
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\n', at);
        // The last line may lack a newline; it then runs to the end of the text.
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(at, end - at);
        // Undefined-behaviour reports say "runtime error" on lines that need not contain the word
        // "Sanitizer", so both are looked for.
        if (line.find("Sanitizer") != std::string::npos || line.find("runtime error") != std::string::npos) return line;
        at = end + 1;
    }
    return "";
}

}  // namespace zt
