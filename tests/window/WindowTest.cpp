// The game in a real SDL window on a private X server (Xvfb), driven with the system's own input
// through xdotool: arrow keys slide the board (a held key once), Escape and Enter answer the exit
// question, F11 switches full screen, and the window's size, place and full-screen state are kept
// between runs. Each test starts its own X server on a free display and stops it.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include <chrono>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "TestFiles.h"

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Exits within ms, or false.
bool waitExit(pid_t pid, int ms, int* code) {
    for (int64_t end = zt::nowMs() + ms; zt::nowMs() < end; sleepMs(20)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            *code = zt::exitCode(status);
            return true;
        }
    }
    return false;
}

// Polls the condition until it holds or ms pass.
bool waitUntil(const std::function<bool()>& cond, int ms) {
    for (int64_t end = zt::nowMs() + ms; zt::nowMs() < end; sleepMs(50))
        if (cond()) return true;
    return cond();
}

void stopProcess(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int code;
    if (!waitExit(pid, 3000, &code)) {
        kill(pid, SIGKILL);
        zt::waitStatus(pid);
    }
}

// A private X server on a display of its own choosing, for this test only.
class XServer {
public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_pid = zt::spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1024x1024x24", "-nolisten", "tcp",
                           "-noreset"},
                          -1, fds[1], -1);
        close(fds[1]);
        zt::LineReader reader(fds[0]);
        std::string line;
        bool ok = m_pid > 0 && reader.next(&line, 10000) && !line.empty();
        close(fds[0]);
        if (!ok) return false;
        m_display = ":" + line;
        setenv("DISPLAY", m_display.c_str(), 1);
        return true;
    }
    ~XServer() { stopProcess(m_pid); }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(access("/usr/bin/Xvfb", X_OK), 0) << "the xvfb package is needed";
        ASSERT_EQ(access("/usr/bin/xdotool", X_OK), 0) << "the xdotool package is needed";
        ASSERT_TRUE(m_x.start());
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_dir = zt::makeTempDir("zolt-window");
        ASSERT_FALSE(m_dir.empty());
        m_data = m_dir + "/data";
        ASSERT_EQ(mkdir(m_data.c_str(), 0755), 0);
    }
    void TearDown() override {
        stopProcess(m_game);
        zt::removeTree(m_dir);
    }
    // xdotool with the arguments; what it printed.
    std::string xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/xdotool");
        zt::RunResult r = zt::runToFiles(args, m_dir + "/xdo.out", m_dir + "/xdo.err");
        return r.out;
    }
    // The game in a window; its window id once it is shown.
    bool startGame() {
        int out = zt::openOutput(m_dir + "/game.out", false), err = zt::openOutput(m_dir + "/game.err", false);
        m_game = zt::spawn({ZOLT_BIN, "--data-dir", m_data, "--res-dir", ZOLT_RES_DIR, "--lang", "en", "--seed", "3"},
                           -1, out, err);
        close(out);
        close(err);
        for (int i = 0; i < 100 && m_game > 0; ++i, sleepMs(100)) {
            std::string id = xdo({"search", "--name", "^Zolt$"});
            if (!id.empty()) {
                m_window = id.substr(0, id.find('\n'));
                xdo({"windowfocus", m_window});
                // The start menu is up once the game has told the host it started; its fade-in
                // then takes a moment (input during a transition is dropped).
                if (!waitUntil([this]() { return log().find("host: game started") != std::string::npos; }, 20000))
                    return false;
                sleepMs(1000);
                return true;
            }
        }
        return false;
    }
    // Place and size of the window.
    void geometry(int* w, int* h, int* x = nullptr, int* y = nullptr) {
        std::string g = xdo({"getwindowgeometry", "--shell", m_window});
        auto field = [&](const char* name) {
            size_t at = g.find(name);
            return at == std::string::npos ? -1 : std::atoi(g.c_str() + at + strlen(name));
        };
        *w = field("WIDTH=");
        *h = field("HEIGHT=");
        if (x) *x = field("\nX=");
        if (y) *y = field("\nY=");
    }
    // A click at a point in design units (720 x 1280, origin bottom left), through the letterbox.
    void clickDesign(float x, float y) {
        int w, h;
        geometry(&w, &h);
        float scale = std::min(w / 720.f, h / 1280.f);
        float ox = (w - 720 * scale) / 2, oy = (h - 1280 * scale) / 2;
        xdo({"mousemove", "--window", m_window, std::to_string((int)(ox + x * scale)),
             std::to_string((int)(oy + (1280 - y) * scale))});
        xdo({"click", "1"});
    }
    void key(const std::string& name) { xdo({"key", name}); }
    std::string log() { return zt::readFile(m_dir + "/game.err"); }
    // Escape on the start menu asks whether to leave; Enter says yes. The exit code.
    int quitFromStartMenu() {
        key("Escape");
        sleepMs(500);
        key("Return");
        int code = -1;
        if (!waitExit(m_game, 10000, &code)) return -1;
        m_game = -1;
        return code;
    }
    rapidjson::Document settings() {
        rapidjson::Document d;
        std::string text = zt::readFile(m_data + "/settings.json");
        d.Parse(text.c_str());
        return d;
    }

    XServer m_x;
    std::string m_dir, m_data, m_window;
    pid_t m_game = -1;
};

// The saved classic 4x4 game: "position4" of the payload.
std::string savedBoard(const std::string& file) {
    std::string raw = zt::readFile(file);
    if (raw.size() < 8) return "";
    unsigned n = (unsigned char)raw[0] | (unsigned char)raw[1] << 8 | (unsigned char)raw[2] << 16 |
                 (unsigned)(unsigned char)raw[3] << 24;
    if (raw.size() < 8 + size_t(n)) return "";
    rapidjson::Document d;
    d.Parse(raw.c_str() + 4, n);
    return d.IsObject() && d.HasMember("position4") ? std::string(d["position4"].GetString()) + " score " +
                                                          std::to_string(d["curscore4"].GetInt())
                                                    : "";
}

// A 4x4 game in play with 2, 2, 4 along the bottom row (left slides merge them), its best set so
// that no guide opens.
void craftBoard(const std::string& data) {
    std::string cells = "1,-1,-1,-1,1,-1,-1,-1,2,-1,-1,-1,-1,-1,-1,-1";
    std::string payload = "{\"positionPre4\":\"" + cells + "\",\"position4\":\"" + cells +
                          "\",\"curscore4\":0,\"target4\":10,\"costtime4\":1.0,\"stepcount4\":1}";
    std::string file;
    for (int i = 0; i < 4; ++i) file += (char)((payload.size() >> (8 * i)) & 0xff);
    file += payload + "over";
    zt::writeFile(data + "/model4.data", file);
    zt::writeFile(data + "/settings.json", "{\"highScoreLabel4\":100,\"model4\":1}");
}

TEST_F(WindowTest, ArrowKeysSlideTheBoardAndAHeldKeySlidesOnce) {
    craftBoard(m_data);
    // The same two slides through the driver's key path, for the board they must give.
    std::string expectDir = m_dir + "/expect";
    ASSERT_EQ(mkdir(expectDir.c_str(), 0755), 0);
    craftBoard(expectDir);
    zt::writeFile(m_dir + "/expect.txt",
                  "tap-name btn_mclassic\nwait 0.5\ntap-name btn_m44\nwait 1.5\npress left\nwait 0.5\n"
                  "press left\nwait 0.5\nquit\n");
    zt::RunResult headless = zt::runToFiles({ZOLT_BIN, "--headless", "--data-dir", expectDir, "--res-dir", ZOLT_RES_DIR,
                                             "--lang", "en", "--seed", "3", "--script", m_dir + "/expect.txt"},
                                            m_dir + "/expect.out", m_dir + "/expect.err");
    ASSERT_EQ(headless.code, 0) << headless.err;
    std::string expected = savedBoard(expectDir + "/model4.data");
    ASSERT_NE(expected.find("score 12"), std::string::npos) << expected;  // 2+2, then 4+4

    ASSERT_TRUE(startGame());
    // Waits are generous: a loaded machine (or a sanitizer build) draws frames slowly.
    clickDesign(360, 830);  // classic
    sleepMs(1200);
    clickDesign(160, 830);  // 4x4, through a one-second fade
    ASSERT_TRUE(waitUntil([this]() { return zt::readFile(m_data + "/analytics.jsonl").find("\"model4\"") !=
                                            std::string::npos; },
                          10000))
        << "the 4x4 board did not open";
    sleepMs(2000);
    key("Left");
    sleepMs(700);
    // Held for over a second: the system repeats the key many times.
    xdo({"keydown", "Left"});
    sleepMs(1300);
    xdo({"keyup", "Left"});
    sleepMs(700);
    key("Escape");  // the board's back: the start menu
    sleepMs(1500);
    EXPECT_EQ(quitFromStartMenu(), 0) << log();
    EXPECT_EQ(savedBoard(m_data + "/model4.data"), expected);
}

TEST_F(WindowTest, FullScreenAndTheWindowPlaceAreKeptBetweenRuns) {
    // Run 1: the player gives the window a size and a place.
    ASSERT_TRUE(startGame());
    xdo({"windowsize", "--sync", m_window, "360", "640"});
    xdo({"windowmove", "--sync", m_window, "40", "30"});
    sleepMs(300);
    ASSERT_EQ(quitFromStartMenu(), 0) << log();
    rapidjson::Document s = settings();
    ASSERT_TRUE(s.IsObject() && s.HasMember("WindowW") && s.HasMember("WindowFullscreen"));
    EXPECT_FALSE(s["WindowFullscreen"].GetBool());
    EXPECT_EQ(s["WindowW"].GetInt(), 360);
    EXPECT_EQ(s["WindowH"].GetInt(), 640);
    EXPECT_EQ(s["WindowX"].GetInt(), 40);
    EXPECT_EQ(s["WindowY"].GetInt(), 30);

    // Run 2: the window comes back there; F11 goes full screen, and the windowed size stays the
    // one to come back to (not the display's).
    ASSERT_TRUE(startGame());
    int w, h, x, y;
    geometry(&w, &h, &x, &y);
    EXPECT_EQ(w, 360);
    EXPECT_EQ(h, 640);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    key("F11");
    sleepMs(500);
    ASSERT_EQ(quitFromStartMenu(), 0);
    s = settings();
    EXPECT_TRUE(s["WindowFullscreen"].GetBool());
    EXPECT_EQ(s["WindowW"].GetInt(), 360);
    EXPECT_EQ(s["WindowH"].GetInt(), 640);

    // Run 3: opened in full screen; F11 leaves it, and that is kept too. (Xvfb has no window
    // manager, so the X window itself keeps its size throughout; the game's own state is checked.)
    ASSERT_TRUE(startGame());
    key("F11");
    sleepMs(500);
    ASSERT_EQ(quitFromStartMenu(), 0);
    s = settings();
    EXPECT_FALSE(s["WindowFullscreen"].GetBool());
    EXPECT_EQ(s["WindowW"].GetInt(), 360);
    EXPECT_EQ(s["WindowH"].GetInt(), 640);
}

}  // namespace
