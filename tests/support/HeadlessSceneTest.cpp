/*
 * Prepares the headless engine for scene tests and drives it by hand, one frame at a time.
 * openWorld sets up the resources, settings store and audio, and resetScenes brings the director,
 * settings and saved boards back to a fresh state between tests. The fixture's run and tap helpers
 * feed in a scene or a touch and then run a frame so its effects can show. All of this works on
 * engine singletons, so tests in one process share that state.
 */
#include "HeadlessSceneTest.h"

#include <cstdlib>

#include <unistd.h>

#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "TestFiles.h"
#include "driver/Driver.h"
#include "ze.h"

namespace zt {

const std::vector<std::string>& resourceSearchPaths() {
    static const std::vector<std::string> paths{"res-zolt/", "res-zolt/en/", "res-zolt/pub/", "PublicRes/en/",
                                                "PublicRes/pub/"};
    return paths;
}

void useResources(const std::string& writableDir) {
    ze::FileUtils* fu = ze::FileUtils::getInstance();
    fu->setResourceRoot(std::string(ZOLT_RES_DIR));
    fu->setSearchPaths(resourceSearchPaths());
    fu->setWritablePath(writableDir);
}

bool openWorld(const std::string& dir) {
    useResources(dir);
    if (!ze::Settings::getInstance()->open(dir)) return false;
    // The store's writer is stopped as the test process ends, before its temporary folder is
    // removed (a write after the removal would make the folder again).
    static bool s_closeAtExit = false;
    // openWorld may run more than once in a process, but the exit handler is registered only the
    // first time.
    if (!s_closeAtExit) {
        s_closeAtExit = true;
        atexit([]() { ze::Settings::getInstance()->close(); });
    }
    ze::AudioEngine::setInstance(std::unique_ptr<ze::AudioEngine>(new ze::RecordingAudio()));
    return true;
}

bool openGameWorld(std::string& dir, const char* prefix) {
    // A folder already set means an earlier suite opened the world, so the call succeeds without
    // touching it.
    if (!dir.empty()) return true;
    dir = makeTempDir(prefix);
    if (dir.empty() || !openWorld(dir)) return false;
    ze::Language::setOverride(0);
    initAppLangDict();
    return true;
}

void resetScenes(const std::string& dir) {
    ze::Director::reset();
    ze::Director::getInstance()->setDesignResolutionSize(720, 1280, ze::ResolutionPolicy::EXACT_FIT);
    ze::Settings* st = ze::Settings::getInstance();
    for (const std::string& k : st->keys()) st->deleteValueForKey(k);
    // Saved games are files beside the settings store, so emptying the store does not remove them.
    // Unlinking a file that does not exist fails without effect.
    for (const GAME_SET* m : {&GAME_SET_MODE_44, &GAME_SET_MODE_44S, &GAME_SET_MODE_55})
        unlink((dir + "/" + m->gameKey + ".data").c_str());
}

void runFrames(int n) {
    // Time moves only through these fixed steps: 30 frames are half a second, however long they
    // take to run.
    for (int i = 0; i < n; ++i) ze::Director::getInstance()->mainLoop(1.0 / 60);
}

void HeadlessSceneTest::run(ze::Scene* scene) {
    ze::Director* d = ze::Director::getInstance();
    // runWithScene is for a director that has no scene yet, as after resetScenes; later scenes
    // replace the running one.
    if (d->getRunningScene())
        d->replaceScene(scene);
    else
        d->runWithScene(scene);
    frames(1);
}

void HeadlessSceneTest::tapAt(float x, float y) {
    ze::EventDispatcher* ev = ze::Director::getInstance()->getEventDispatcher();
    // Both events share one touch id and point with no frame between them, so the touch cannot
    // turn into a drag or a long press.
    ev->dispatchTouchBegan(m_tapTouch, ze::Vec2(x, y));
    ev->dispatchTouchEnded(m_tapTouch, ze::Vec2(x, y));
    frames(1);
}

bool HeadlessSceneTest::tapName(const std::string& name) {
    ze::Node* n = ze::Driver::findFrontMost(name, true);
    if (!n) return false;
    const ze::Size& cs = n->getContentSize();
    // Half the content size is the centre in the node's own coordinates, (50, 20) for a 100x40
    // node; the conversion applies the position and scale of the node and its parents.
    ze::Vec2 c = n->convertToWorldSpace(ze::Vec2(cs.width / 2, cs.height / 2));
    tapAt(c.x, c.y);
    return true;
}

void HeadlessSceneTest::startLog() {
    // The old capture is dropped before the new one is made, so the two never overlap; on the
    // first call the pointer is null and delete does nothing.
    delete m_log;
    m_log = new ze::LogCapture();
}

void HeadlessSceneTest::stopLog() {
    delete m_log;
    m_log = nullptr;
}

}  // namespace zt
