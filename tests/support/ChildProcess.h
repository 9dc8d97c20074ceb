// Child processes of the tests: started with their standard streams on pipes, files or /dev/null,
// read line by line with a time limit, and waited for.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace zt {

// A descriptor for writing to the file (appended or truncated, close-on-exec); /dev/null for "".
int openOutput(const std::string& path, bool append);
// Starts argv[0] with argv; its stdin, stdout and stderr become the descriptors given (-1:
// /dev/null). Every other descriptor the test opened close-on-exec stays out of the child.
// Returns the pid, or -1.
pid_t spawn(const std::vector<std::string>& argv, int in, int out, int err);
// Waits for the process; its raw wait status.
int waitStatus(pid_t pid);
// The exit code of a wait status; 128 + the signal for a process that was killed.
int exitCode(int status);

// Lines read from a descriptor, one at a time, keeping what came after the newline.
class LineReader {
public:
    explicit LineReader(int fd = -1) : m_fd(fd) {}
    void reset(int fd) {
        m_fd = fd;
        m_buf.clear();
    }
    // The next line without its newline; false at the end of the stream or when nothing more
    // arrived for timeoutMs (-1: no limit).
    bool next(std::string* line, int timeoutMs = -1);

private:
    int m_fd;
    std::string m_buf;
};

// What a process run to its end wrote, and its exit code.
struct RunResult {
    int code = -1;
    std::string out, err;
    std::vector<std::string> lines() const;
};
// Runs argv with stdin on /dev/null and stdout and stderr in the two files, to its end.
RunResult runToFiles(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath);

}  // namespace zt
