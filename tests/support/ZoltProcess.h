// A running `zolt --headless` with its standard input and output on pipes: commands of the
// automation driver go in one line at a time, and each query's one-line JSON answer comes back.
#pragma once
#include <sys/types.h>

#include <rapidjson/document.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace zt {

// On a parsed answer of `get` or `tap-name`: whether the node was there, and its text ("" when
// absent or without one).
bool found(const rapidjson::Document& answer);
std::string text(const rapidjson::Document& answer);

class ZoltProcess {
public:
    ZoltProcess() = default;
    ZoltProcess(const ZoltProcess&) = delete;
    ZoltProcess& operator=(const ZoltProcess&) = delete;
    // Kills the process when it is still running.
    ~ZoltProcess();

    // Starts `bin args...`; stderr goes to the file (appended or truncated; "" for /dev/null).
    bool start(const std::string& bin, const std::vector<std::string>& args, const std::string& stderrPath = "",
               bool appendStderr = true);
    bool ok() const { return m_pid > 0 && m_to >= 0 && m_from >= 0; }

    // A command without an answer.
    void send(const std::string& cmd);
    // The next line printed, without its newline; false at the end or after timeoutMs (-1: none).
    bool readLine(std::string* line, int timeoutMs = -1);
    // A command and its one-line answer, parsed; an empty object when none came or it is not JSON.
    rapidjson::Document ask(const std::string& cmd);

    // Queries on a node by name: found, visible, its text ("" when absent or without one).
    bool found(const std::string& name);
    bool visible(const std::string& name);
    std::string text(const std::string& name);
    // tap-name; whether the node was there.
    bool tap(const std::string& name);
    // A value of the settings store as text: strings as they are, integers in decimal, "?" for
    // other kinds, "" when absent.
    std::string setting(const std::string& key);
    // The ranking worker runs on real time while frames are game time: run frames and give it a
    // moment, until the condition holds or the limit passes.
    bool waitFor(const std::function<bool()>& cond, int realMs = 10000);

    // quit, stdin closed, then the raw wait status.
    int quitStatus();
    // quit, then the exit code (-1 when it did not exit by itself).
    int quit();
    // SIGKILL and wait.
    void kill();

private:
    void closePipes();
    pid_t m_pid = -1;
    int m_to = -1;
    int m_from = -1;
    LineReader m_reader;
};

// The arguments of `zolt --headless` on a data folder; resDir and the extra ones when given.
std::vector<std::string> headlessArgs(const std::string& dataDir, const std::string& lang, int seed,
                                      const std::string& resDir = "", const std::vector<std::string>& extra = {});

// A first visit of a board opens the guide: taps through its pages (at most five).
void tapThroughGuide(ZoltProcess& z);

// Swipes a 4x4 board, mostly down and left so the big tiles stay in a corner, in rounds of twenty
// until the game-over layer is there (at most 300 rounds); whether it came. The generator goes on
// from where the last call left it.
bool swipeUntilGameOver(ZoltProcess& z, std::mt19937& rng);

}  // namespace zt
