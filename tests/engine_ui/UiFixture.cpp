/*
 * Gives widget tests pictures on disk and a fresh running scene. The suite set-up fills a
 * temporary directory and keeps its path in s_dir, which each test's SetUp makes the resource root
 * and the suite tear-down deletes. Touch helpers call the event dispatcher directly and let no
 * time pass, so a test must call frames() for animations to advance.
 */
#include "UiFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

namespace zetest {

std::string UiTest::s_dir;

bool writePng(const std::string& path, int w, int h, ze::Color4B c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The pitch is the row length in bytes and may exceed w * 4, so rows are stepped by
            // it.
            uint8_t* p = px + y * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

void UiTest::SetUpTestSuite() {
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char tmpl[] = "/tmp/zolt-ui-XXXXXX";
    char* dir = mkdtemp(tmpl);
    ASSERT_NE(dir, nullptr);
    s_dir = dir;
    ASSERT_TRUE(writePng(s_dir + "/btn_n.png", 100, 40, {200, 0, 0, 255}));
    ASSERT_TRUE(writePng(s_dir + "/btn_p.png", 100, 40, {0, 200, 0, 255}));
    ASSERT_TRUE(writePng(s_dir + "/btn_d.png", 80, 30, {90, 90, 90, 255}));
    ASSERT_TRUE(writePng(s_dir + "/green.png", 10, 10, {0, 255, 0, 255}));
}

void UiTest::TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(s_dir, ec);
}

void UiTest::SetUp() {
    ze::Director::reset();
    ze::FileUtils::getInstance()->setResourceRoot(s_dir);
    ze::FileUtils::getInstance()->setSearchPaths({});
    m_scene = ze::Scene::create();
    ze::Director::getInstance()->runWithScene(m_scene);
    frames();
}

void UiTest::TearDown() {
    ze::Director::reset();
    ze::AutoreleasePool::drain();
}

void UiTest::frames(int n) {
    for (int i = 0; i < n; ++i) ze::Director::getInstance()->mainLoop(1.0 / 60);
}

void UiTest::down(float x, float y, int id) {
    ze::Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(id, ze::Vec2(x, y));
}
void UiTest::move(float x, float y, int id) {
    ze::Director::getInstance()->getEventDispatcher()->dispatchTouchMoved(id, ze::Vec2(x, y));
}
void UiTest::up(float x, float y, int id) {
    ze::Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(id, ze::Vec2(x, y));
}

void UiTest::drag(float x1, float y1, float x2, float y2, int steps, int id) {
    down(x1, y1, id);
    for (int i = 1; i <= steps; ++i) {
        // Runs from 1/steps to 1, so the last move already reaches the end point before the finger
        // lifts. The cast prevents integer division.
        float t = (float)i / steps;
        move(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, id);
    }
    up(x2, y2, id);
}

}  // namespace zetest
