// Process benchmarks' plumbing: starting zolt (headless on pipes, or in a window of a private
// Xvfb), waiting for a line of its log, reading its processor time and peak memory from /proc,
// evicting its files from the page cache for a cold start, and the median of runs.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zb {

inline double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline std::string tempDir(const char* prefix) {
    std::string t = std::string("/tmp/") + prefix + "-XXXXXX";
    std::vector<char> b(t.begin(), t.end());
    b.push_back(0);
    return mkdtemp(b.data()) ? std::string(b.data()) : std::string();
}

inline void removeTree(const std::string& dir) {
    if (dir.size() > 5) (void)std::system(("rm -rf '" + dir + "'").c_str());
}

// Drops the pages of the file (or of every file under the folder) from the page cache, so that
// the next start reads them from the disk as a first start after boot would.
inline void evict(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        DIR* d = opendir(path.c_str());
        if (!d) return;
        while (dirent* e = readdir(d)) {
            if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
            evict(path + "/" + e->d_name);
        }
        closedir(d);
        return;
    }
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// A child process with its standard input, output and error on pipes.
struct Child {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;
    double startedMs = 0;
    std::string errText, outText;

    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
        int toChild[2], fromChild[2], answers[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0 || pipe(answers) != 0) return false;
        startedMs = nowMs();
        pid = fork();
        if (pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 2);
            dup2(answers[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            close(answers[0]);
            for (const std::string& e : env) putenv(strdup(e.c_str()));
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        close(answers[1]);
        in = toChild[1];
        err = fromChild[0];
        out = answers[0];
        return pid > 0;
    }
    // Reads the log until a line holding `text` arrives; the time it arrived (ms since start), or -1.
    double waitFor(const std::string& text, int timeoutMs = 20000) {
        double until = nowMs() + timeoutMs;
        char buf[4096];
        size_t scanned = 0;
        while (nowMs() < until) {
            pollfd p{err, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t n = read(err, buf, sizeof buf);
            if (n <= 0) return -1;
            double at = nowMs() - startedMs;
            errText.append(buf, (size_t)n);
            size_t from = scanned > text.size() ? scanned - text.size() : 0;
            if (errText.find(text, from) != std::string::npos) return at;
            scanned = errText.size();
        }
        return -1;
    }
    void send(const std::string& line) {
        if (in >= 0 && write(in, line.data(), line.size()) < 0) {
        }
    }
    // Keeps the pipes from filling while the child runs on; answers are kept.
    void drain() {
        char buf[4096];
        pollfd p{err, POLLIN, 0};
        while (poll(&p, 1, 0) > 0 && read(err, buf, sizeof buf) > 0) {
        }
        pollfd q{out, POLLIN, 0};
        ssize_t n;
        while (poll(&q, 1, 0) > 0 && (n = read(out, buf, sizeof buf)) > 0) outText.append(buf, (size_t)n);
    }
    // Waits until the answers hold `text` (the driver answers in order); false after the timeout.
    bool waitAnswer(const std::string& text, int timeoutMs = 60000) {
        double until = nowMs() + timeoutMs;
        while (nowMs() < until) {
            drain();
            if (outText.find(text) != std::string::npos) return true;
            sleepFor(20);
        }
        return false;
    }
    static void sleepFor(int ms) { usleep((useconds_t)ms * 1000); }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int st;
        waitpid(pid, &st, 0);
        pid = -1;
        if (in >= 0) close(in);
        if (err >= 0) close(err);
        if (out >= 0) close(out);
        in = err = out = -1;
    }
    ~Child() { stop(); }
};

// User plus system processor seconds of the process (all its threads), from /proc.
inline double cpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    double ut = 0, st = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) ut = std::atof(field.c_str());
        if (i == 15) st = std::atof(field.c_str());
    }
    return (ut + st) / (double)sysconf(_SC_CLK_TCK);
}

// Peak resident memory of the process so far (VmHWM), in MB.
inline double peakMb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

// An Xvfb of our own on the first free display it finds; stopped with the object.
struct Xvfb {
    pid_t pid = -1;
    std::string display;
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {0};
        pollfd p{fds[0], POLLIN, 0};
        ssize_t n = poll(&p, 1, 10000) > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
        close(fds[0]);
        if (n <= 0) return false;
        display = std::string(":") + std::to_string(std::atoi(buf));
        return true;
    }
    ~Xvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int st;
            waitpid(pid, &st, 0);
        }
    }
};

// One left click at a design point (720 x 1280, origin bottom-left) in the game's 450 x 800 window.
inline bool clickDesign(const std::string& display, double x, double y) {
    std::string cmd = "DISPLAY=" + display + " xdotool search --sync --limit 1 --name '^Zolt$' mousemove --window %1 " +
                      std::to_string((int)(x * 450 / 720)) + " " + std::to_string((int)((1280 - y) * 800 / 1280)) +
                      " click 1 >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// A key pressed and released in the game's window (xdotool key names: Escape, Return, ...).
inline bool keyInWindow(const std::string& display, const std::string& key) {
    std::string cmd = "DISPLAY=" + display + " xdotool search --sync --limit 1 --name '^Zolt$' key --window %1 " + key +
                      " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline void sleepMs(int ms) { usleep((useconds_t)ms * 1000); }

}  // namespace zb
