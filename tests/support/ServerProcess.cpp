#include "ServerProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "ChildProcess.h"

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
    close(out[1]);
    if (err >= 0) close(err);
    LineReader reader(out[0]);
    if (m_pid > 0) reader.next(&m_banner, timeoutMs);
    close(out[0]);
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

}  // namespace zt
