// The driver's frame-stats figures in a headless run: once they are asked for, every timed frame
// also brings the kept frame up to date, as a window's loop would, so drawing counts in them.
#include <gtest/gtest.h>

#include <sstream>

#include "RenderTestUtil.h"
#include "core/Action.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "core/Sprite.h"
#include "driver/Driver.h"
#include "platform/Application.h"
#include "render/KeptFrame.h"

using namespace ze;

namespace {

TEST(DriverFrameStats, FramesTimedForFrameStatsAreDrawn) {
    Director::reset();
    Scene* scene = Scene::create();
    Sprite* tile = Sprite::createWithTexture(zetest::solidTexture(60, 60, Color4B(200, 40, 40, 255)));
    tile->setPosition(200, 300);
    tile->runAction(RepeatForever::create(MoveBy::create(0.5f, Vec2(40, 0))));
    scene->addChild(tile);
    Director::getInstance()->runWithScene(scene);

    std::istringstream in;
    std::ostringstream out;
    Driver driver(in, out);
    driver.execute("frames 2");
    KeptFrame* kept = Engine::getInstance()->getFrame();
    unsigned long before = kept ? kept->redrawn() : 0;
    driver.execute("frame-stats");  // from here on the frames are timed
    driver.execute("frames 3");
    kept = Engine::getInstance()->getFrame();
    ASSERT_NE(kept, nullptr) << "the timed frames drew nothing";
    EXPECT_GT(kept->redrawn(), before);
    // What the moving tile looks like now is what a whole redraw gives.
    Canvas scratch(kept->width(), kept->height());
    EXPECT_EQ(kept->countDifferences(scratch), 0u);
    Director::reset();
}

}  // namespace
