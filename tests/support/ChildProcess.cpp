/*
 * Starts programs with fork and execv, hands them their standard streams and collects their output
 * and exit status. runToFiles joins the pieces: it opens both files, spawns, closes its own
 * descriptors, waits, and only then reads the files back. LineReader serves callers that talk to a
 * running child through a descriptor instead. A spawned pid has to be passed to waitStatus once,
 * or the ended child stays behind as a zombie.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "TestFiles.h"

namespace zt {

int openOutput(const std::string& path, bool append) {
    if (path.empty()) return open("/dev/null", O_WRONLY | O_CLOEXEC);
    return open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
}

pid_t spawn(const std::vector<std::string>& argv, int in, int out, int err) {
    if (argv.empty()) return -1;
    // Everything the child needs is made before the fork: a test with threads of its own (a peer,
    // a worker) may fork while one of them holds the allocator's lock, and the child would wait
    // for it forever.
    std::vector<std::string> args = argv;
    // These pointers lead into the strings of args, so args must not change from here to execv,
    // which also needs the closing null pointer.
    std::vector<char*> cargv;
    for (std::string& a : args) cargv.push_back(&a[0]);
    cargv.push_back(nullptr);
    pid_t pid = fork();
    if (pid != 0) return pid;
    int null = open("/dev/null", O_RDWR);
    // dup2 leaves close-on-exec off on the copies, so streams 0 to 2 survive execv while the
    // O_CLOEXEC originals close.
    dup2(in >= 0 ? in : null, 0);
    dup2(out >= 0 ? out : null, 1);
    dup2(err >= 0 ? err : null, 2);
    execv(cargv[0], cargv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process; 127 is the shell's code for a command that cannot be run.
    _exit(127);
}

int waitStatus(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A child that returned 3 gives 3; one killed by SIGKILL (9) gives 128 + 9 = 137.
int exitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

bool LineReader::next(std::string* line, int timeoutMs) {
    line->clear();
    while (true) {
        // The buffer is searched before the descriptor is read: if "a\nb\n" arrives in one read,
        // the second call returns "b" without waiting.
        size_t nl = m_buf.find('\n');
        if (nl != std::string::npos) {
            *line = m_buf.substr(0, nl);
            m_buf.erase(0, nl + 1);
            return true;
        }
        if (m_fd < 0) return false;
        pollfd p{m_fd, POLLIN, 0};
        // The limit applies to each wait, so every chunk that arrives starts it anew.
        int ready = poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[4096];
        ssize_t n = read(m_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        m_buf.append(chunk, (size_t)n);
    }
}

std::vector<std::string> RunResult::lines() const {
    std::vector<std::string> v;
    std::istringstream in(out);
    std::string l;
    while (std::getline(in, l)) v.push_back(l);
    return v;
}

RunResult runToFiles(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath) {
    RunResult r;
    int out = openOutput(outPath, false), err = openOutput(errPath, false);
    pid_t pid = spawn(argv, -1, out, err);
    if (out >= 0) close(out);
    if (err >= 0) close(err);
    if (pid < 0) return r;
    r.code = exitCode(waitStatus(pid));
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

}  // namespace zt
