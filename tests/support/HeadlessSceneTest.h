// The headless engine as the scene tests set it up: the generated resources on the usual search
// paths, a writable folder and settings store in a temporary folder, recording audio, the director
// at the 720x1280 design size; frames, taps on points and on named nodes, and the toasts logged.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"

namespace ze {
class Scene;
}

namespace zt {

// The search paths of the game's resources, English first.
const std::vector<std::string>& resourceSearchPaths();
// The file utils on the generated resources (ZOLT_RES_DIR) and the usual search paths, the folder
// as the writable one.
void useResources(const std::string& writableDir);
// useResources, the settings store opened in the folder and recording audio installed; false when
// the store cannot be opened.
bool openWorld(const std::string& dir);
// A suite's world, made once per process: a new folder /tmp/<prefix>-XXXXXX in `dir` (left as it
// is when already set), the world opened there, and the game's texts in English.
bool openGameWorld(std::string& dir, const char* prefix);
// A fresh director at the design size, the settings store emptied and the saved games of the
// classic boards in the folder removed.
void resetScenes(const std::string& dir);
// Runs n engine frames of 1/60 s.
void runFrames(int n);

class HeadlessSceneTest : public ::testing::Test {
protected:
    void frames(int n = 1) { runFrames(n); }
    void seconds(float s) { frames(int(s * 60 + 0.5f)); }
    // Runs the scene (replacing the running one) and one frame.
    void run(ze::Scene* scene);
    // A touch down and up at the point with the tap touch id, then a frame.
    void tapAt(float x, float y);
    // Taps the centre of the front-most visible node with that name; false when there is none.
    bool tapName(const std::string& name);
    // A new capture of the log (the old one dropped), and its end.
    void startLog();
    void stopLog();
    bool toasted(const std::string& text) const { return m_log->contains("showHint=" + text); }

    int m_tapTouch = 2;
    ze::LogCapture* m_log = nullptr;
};

}  // namespace zt
