/*
 * Runs the game as a child process and talks to it over two pipes. start makes the pipes and
 * spawns the binary, send writes one command line, and ask sends a command and parses the next
 * line that comes back. Answers are paired with queries by order alone, so an unread line would be
 * taken for the answer to the next query. quitStatus and kill both reap the child and clear m_pid,
 * which makes a later kill, the destructor's included, do nothing.
 */
#include "ZoltProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestFiles.h"

namespace zt {

ZoltProcess::~ZoltProcess() {
    closePipes();
    kill();
}

bool ZoltProcess::start(const std::string& bin, const std::vector<std::string>& args, const std::string& stderrPath,
                        bool appendStderr) {
    int in[2], out[2];
    // Close-on-exec keeps the pipe ends out of other programs this process starts; a stray copy of
    // a write end would hold back the end of file.
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    int err = openOutput(stderrPath, appendStderr);
    std::vector<std::string> argv{bin};
    argv.insert(argv.end(), args.begin(), args.end());
    m_pid = spawn(argv, in[0], out[1], err);
    // The child's ends are closed here, or the parent's own copy of out[1] would keep the reader
    // from ever seeing the end of the output.
    close(in[0]);
    close(out[1]);
    if (err >= 0) close(err);
    m_to = in[1];
    m_from = out[0];
    m_reader.reset(m_from);
    // A child that went away must not end the test with SIGPIPE on the next command.
    signal(SIGPIPE, SIG_IGN);
    return ok();
}

void ZoltProcess::send(const std::string& cmd) {
    if (m_to < 0) return;
    std::string line = cmd + "\n";
    size_t done = 0;
    // write may take only part of the line, so the loop goes on from what was done. On an error
    // the rest is dropped without a report.
    while (done < line.size()) {
        ssize_t n = write(m_to, line.data() + done, line.size() - done);
        if (n <= 0) return;
        done += (size_t)n;
    }
}

bool ZoltProcess::readLine(std::string* line, int timeoutMs) { return m_reader.next(line, timeoutMs); }

rapidjson::Document ZoltProcess::ask(const std::string& cmd) {
    send(cmd);
    rapidjson::Document d;
    std::string line;
    if (!readLine(&line)) {
        d.SetObject();
        return d;
    }
    d.Parse(line.c_str());
    if (d.HasParseError()) d.SetObject();
    return d;
}

bool found(const rapidjson::Document& d) { return d.IsObject() && d.HasMember("found") && d["found"].GetBool(); }

std::string text(const rapidjson::Document& d) {
    return found(d) && d.HasMember("text") && d["text"].IsString() ? d["text"].GetString() : "";
}

// The zt:: is needed: inside the class the member of the same name hides the free function.
bool ZoltProcess::found(const std::string& name) { return zt::found(ask("get " + name)); }

bool ZoltProcess::visible(const std::string& name) {
    rapidjson::Document d = ask("get " + name);
    return d.HasMember("visible") && d["visible"].GetBool();
}

std::string ZoltProcess::text(const std::string& name) { return zt::text(ask("get " + name)); }

bool ZoltProcess::tap(const std::string& name) { return zt::found(ask("tap-name " + name)); }

std::string ZoltProcess::setting(const std::string& key) {
    rapidjson::Document s = ask("settings");
    if (!s.IsObject() || !s.HasMember(key.c_str())) return "";
    const rapidjson::Value& v = s[key.c_str()];
    return v.IsString() ? v.GetString() : (v.IsInt() ? std::to_string(v.GetInt()) : "?");
}

bool ZoltProcess::waitFor(const std::function<bool()>& cond, int realMs) {
    // Only the sleeps count towards the limit: 10000 ms gives 200 rounds, and the time spent in
    // cond comes on top. The condition gets one last check after the loop.
    for (int t = 0; t < realMs; t += 50) {
        if (cond()) return true;
        send("wait 0.05");
        sleepMs(50);
    }
    return cond();
}

int ZoltProcess::quitStatus() {
    send("quit");
    if (m_to >= 0) close(m_to);
    m_to = -1;
    if (m_pid <= 0) return -1;
    int status = waitStatus(m_pid);
    m_pid = -1;
    return status;
}

int ZoltProcess::quit() {
    int status = quitStatus();
    // A child ended by a signal has no exit code, so it gives -1 just as a missing child does.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ZoltProcess::kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    // Waiting after SIGKILL reaps the child, so no zombie stays behind.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void ZoltProcess::closePipes() {
    if (m_to >= 0) close(m_to);
    if (m_from >= 0) close(m_from);
    m_to = m_from = -1;
    m_reader.reset(-1);
}

std::vector<std::string> headlessArgs(const std::string& dataDir, const std::string& lang, int seed,
                                      const std::string& resDir, const std::vector<std::string>& extra) {
    std::vector<std::string> a{"--headless", "--data-dir", dataDir};
    if (!resDir.empty()) {
        a.push_back("--res-dir");
        a.push_back(resDir);
    }
    a.insert(a.end(), {"--lang", lang, "--seed", std::to_string(seed)});
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

void tapThroughGuide(ZoltProcess& z) {
    for (int i = 0; i < 5 && z.visible("guide_ui"); ++i) {
        z.send("tap 360 640");
        z.send("wait 0.5");
    }
}

bool swipeUntilGameOver(ZoltProcess& z, std::mt19937& rng) {
    const char* swipes[] = {"swipe 360 560 360 300", "swipe 520 450 200 450", "swipe 200 450 520 450",
                            "swipe 360 300 360 560"};
    const unsigned weights[] = {45, 40, 12, 3};
    bool over = false;
    for (int round = 0; round < 300 && !over; ++round) {
        // The weights add up to 100, so a draw of 0 to 99 always stops within the table. For r =
        // 90, taking off 45 and then 40 leaves 5, which is below 12, so k = 2 and the third swipe
        // is sent.
        for (int i = 0; i < 20; ++i) {
            unsigned r = rng() % 100, k = 0;
            while (r >= weights[k]) r -= weights[k++];
            z.send(swipes[k]);
            z.send("wait 0.12");
        }
        // A dead board hands over to the game-over screen two seconds later, through a fade.
        over = z.found("over_layer");
    }
    return over;
}

}  // namespace zt

