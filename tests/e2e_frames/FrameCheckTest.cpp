// Every screen of a play-through (start menu, exit question, mode menu, each mode with its guide, a
// move, the leaderboard, the paused drop mode) as the headless game keeps its frame: redrawing only
// the damaged boxes of each frame leaves the same pixels as drawing the scene whole, frame after
// frame and in every screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestFiles.h"

namespace {

std::string guideAndBoard() {
    // The guide pages go on with a tap anywhere; below the board a tap does nothing.
    std::string s = "frames 80\n";
    for (int i = 0; i < 3; ++i) s += "tap 360 60\nframes 50\n";
    return s;
}

// Runs the script with every fourth frame (and every screenshot) checked; the number of frames
// compared, after checking that none differed.
int runChecked(const std::string& dir, const std::string& name, const std::string& script, std::string* out) {
    zt::writeFile(dir + "/" + name + ".txt", script + "quit\n");
    setenv("ZOLT_FRAME_CHECK", "4", 1);
    zt::RunResult r = zt::runToFiles({ZOLT_BIN, "--headless", "--data-dir", dir + "/data", "--res-dir", ZOLT_RES_DIR,
                                      "--lang", "en", "--seed", "7", "--script", dir + "/" + name + ".txt"},
                                     dir + "/" + name + ".out", dir + "/" + name + ".err");
    unsetenv("ZOLT_FRAME_CHECK");
    EXPECT_EQ(r.code, 0) << name << ": " << r.err;
    EXPECT_EQ(r.err.find("pixels of the kept frame differ"), std::string::npos) << name << ": " << r.err;
    std::smatch m;
    if (!std::regex_search(r.err, m, std::regex("frame: (\\d+) kept frames compared with a whole redraw, (\\d+) differed"))) {
        ADD_FAILURE() << name << ": no frame check summary in " << r.err;
        return 0;
    }
    EXPECT_EQ(m[2], "0") << name;
    *out = r.out;
    return std::stoi(m[1]);
}

TEST(FrameCheck, DamagedRedrawsEqualWholeRedrawsOnEveryScreen) {
    std::string dir = zt::makeTempDir("zolt-frames");
    ASSERT_FALSE(dir.empty());
    struct Run {
        const char* name;
        std::string script;
        std::vector<const char*> pressed;  // buttons the run must have found
    };
    std::vector<Run> runs = {
        {"classic",
         "frames 10\nscreenshot " + dir + "/start.png\ntap-name btn_mclassic\nframes 30\nscreenshot " + dir +
             "/modes.png\ntap-name btn_m44\n" + guideAndBoard() + "swipe 200 800 600 800\nframes 30\nscreenshot " +
             dir + "/board.png\ntap-name btn_ranking\nframes 90\nscreenshot " + dir + "/rank.png\nkey 6\nframes 40\n",
         {"btn_mclassic", "btn_m44", "btn_ranking"}},
    };
    // The exit question over the start menu; the drop mode paused.
    runs.push_back({"exit", "frames 10\nkey 6\nframes 30\nscreenshot " + dir + "/exit.png\n", {}});
    runs.push_back({"pause", "frames 10\ntap-name btn_mtetris\n" + guideAndBoard() + "press p\nframes 30\nscreenshot " +
                                 dir + "/pause.png\n",
                    {"btn_mtetris"}});
    for (const char* m : {"btn_mmerge", "btn_mline", "btn_mlineup", "btn_mpop", "btn_mtetris"})
        runs.push_back({m, std::string("frames 10\ntap-name ") + m + "\n" + guideAndBoard() + "screenshot " + dir + "/" +
                               m + ".png\n", {m}});
    int checked = 0;
    for (const Run& run : runs) {
        std::string out;
        checked += runChecked(dir, run.name, run.script, &out);
        for (const char* b : run.pressed)
            EXPECT_NE(out.find(std::string("{\"name\":\"") + b + "\",\"found\":true"), std::string::npos) << b;
        std::string shot = run.pressed.size() > 1 ? "rank" : run.name;
        EXPECT_FALSE(zt::readFile(dir + "/" + shot + ".png").empty()) << run.name;
    }
    EXPECT_GT(checked, 300);
}

}  // namespace
