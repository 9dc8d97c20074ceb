// Start-up of `zolt --headless`: time from spawning the process to the first answer (given once
// the first frame has been presented), time to a clean exit, and the peak resident memory.
// Targets: first frame under 300 ms, peak memory under 100 MB.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Sample {
    double firstFrameMs = -1, exitMs = -1, maxRssMb = -1;
};

Sample startOnce(const std::string& dataDir) {
    Sample s;
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return s;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        close(toChild[1]);
        close(fromChild[0]);
        execl(ZOLT_BIN, ZOLT_BIN, "--headless", "--data-dir", dataDir.c_str(), "--res-dir", ZOLT_RES_DIR,
              "--lang", "en", (char*)nullptr);
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    // The driver reads its first command only after the first frame is presented.
    const char* q = "get title\n";
    if (write(toChild[1], q, 10) == 10) {
        char c;
        pollfd p{fromChild[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(fromChild[0], &c, 1) == 1) {
            if (c == '\n') {
                s.firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                break;
            }
        }
    }
    if (write(toChild[1], "quit\n", 5) != 5) {
    }
    close(toChild[1]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    s.exitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    s.maxRssMb = ru.ru_maxrss / 1024.0;  // kilobytes on Linux
    close(fromChild[0]);
    return s;
}

void BM_HeadlessStartup(benchmark::State& state) {
    char tmpl[] = "/tmp/zolt-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    double first = 0, exitT = 0, rss = 0;
    int n = 0;
    for (auto _ : state) {
        Sample s = startOnce(dir);
        if (s.firstFrameMs < 0) {
            state.SkipWithError("zolt gave no answer");
            break;
        }
        state.SetIterationTime(s.firstFrameMs / 1000.0);
        first += s.firstFrameMs;
        exitT += s.exitMs;
        if (s.maxRssMb > rss) rss = s.maxRssMb;
        ++n;
    }
    if (n > 0) {
        state.counters["first_frame_ms"] = first / n;
        state.counters["start_to_exit_ms"] = exitT / n;
        state.counters["peak_rss_MB"] = rss;
    }
    std::string cmd = "rm -rf '" + dir + "'";
    (void)std::system(cmd.c_str());
}
BENCHMARK(BM_HeadlessStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
