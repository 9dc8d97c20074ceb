// Redrawing only the damaged boxes of a kept frame gives the pixels of a whole redraw, for every kind
// of change a scene goes through; an unchanged scene draws nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "RenderTestUtil.h"
#include "core/Action.h"
#include "core/ClippingNode.h"
#include "core/Director.h"
#include "core/DrawNode.h"
#include "core/Label.h"
#include "core/Ref.h"
#include "core/Scene.h"
#include "core/Sprite.h"
#include "render/KeptFrame.h"

using namespace ze;
using zetest::solidTexture;

namespace {

// Builds one scene with plain tiles, a hidden sprite, a label, drawn shapes and a clipped sprite,
// then steps the director and a kept frame side by side. After a step the kept frame repairs
// itself, and its pixels are counted against a full drawing of the same scene. One test runs a
// table of changes, each on a freshly built scene, and also bounds how many pixels were redrawn.
// The other makes changes that alter no pixel and expects no drawing at all. The director's frame
// has to come before the kept frame's update, since that is when actions and timers move the
// nodes.
const double kDt = 1.0 / 60;

// Rounded tile with translucent corners and a gradient, so that blending and edges show.
Texture* tileTexture(int size, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px((size_t)size * size * 4);
    float rad = size * 0.25f;
    // Alpha falls with the distance from the pixel centre to the nearest point of an inner square,
    // inset by the corner radius. With size 64 the radius is 16: pixel (0,0) is about 21.9 away
    // from (16,16), which clamps to alpha 0, while pixel (0,32) is 15.5 away and gets exactly 1.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float cx = std::min(std::max(x + 0.5f, rad), size - rad), cy = std::min(std::max(y + 0.5f, rad), size - rad);
            float a = std::min(1.f, std::max(0.f, rad - std::hypot(x + 0.5f - cx, y + 0.5f - cy) + 0.5f));
            uint8_t* p = &px[((size_t)y * size + x) * 4];
            // Red fades down the tile to about half: for size 64 and r 240 it is 240 in the top
            // row and 123 in the bottom one.
            p[0] = (uint8_t)(r * (size - y / 2) / size);
            p[1] = g;
            p[2] = b;
            p[3] = (uint8_t)(a * 255);
        }
    return Texture::createWithPixels(size, size, std::move(px));
}

// Members are public because the case lambdas reach them through a FrameDamageTest&, which the
// derived test classes could not do if they were protected.
class FrameDamageTest : public ::testing::Test {
public:
    void SetUp() override {
        Director::reset();
        scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(20, 30, 60, 255)));
        tileA = Sprite::createWithTexture(tileTexture(64, 240, 200, 40));
        tileA->setPosition(200, 300);
        scene->addChild(tileA);
        tileB = Sprite::createWithTexture(solidTexture(50, 40, Color4B(200, 40, 40, 255)));
        tileB->setPosition(230, 320);
        scene->addChild(tileB);
        hidden = Sprite::createWithTexture(tileTexture(40, 40, 250, 250));
        hidden->setPosition(600, 1100);
        hidden->setVisible(false);
        scene->addChild(hidden);
        label = Label::createWithSystemFont("Score 12", "", 40);
        label->setPosition(360, 900);
        scene->addChild(label);
        shapes = DrawNode::create();
        shapes->drawDot(Vec2(500, 200), 30, Color4F(0.2f, 0.9f, 0.3f, 0.8f));
        shapes->drawSolidRect(Vec2(560, 150), Vec2(640, 260), Color4F(1, 1, 1, 0.5f));
        scene->addChild(shapes);
        stencil = DrawNode::create();
        stencil->drawSolidRect(Vec2(400, 500), Vec2(600, 700), Color4F(1, 1, 1, 1));
        clip = ClippingNode::create(stencil);
        clipped = Sprite::createWithTexture(tileTexture(120, 90, 160, 250));
        clipped->setPosition(590, 600);  // half inside the stencil
        clip->addChild(clipped);
        scene->addChild(clip);
        Director::getInstance()->runWithScene(scene);
        // A director frame runs before the first update, so the scene is already running when the
        // kept frame is first drawn. That first drawing is the baseline: what is redrawn later
        // comes from the change under test.
        Director::getInstance()->mainLoop(kDt);
        frame.reset(new KeptFrame(720, 1280));
        ASSERT_TRUE(frame->update());
    }
    void TearDown() override {
        // The kept frame goes first, while the scene it was drawn from is still there. The node
        // pointers are not cleared, so they must not be used again until SetUp has assigned them.
        frame.reset();
        Director::reset();
    }
    // One frame of the director, then the kept frame brought up to date and compared with a whole
    // redraw of the same scene.
    void stepAndCompare(const std::string& what) {
        Director::getInstance()->mainLoop(kDt);
        // The result is not checked, because some compared frames have nothing left to draw: the
        // 0.25 s move ends after 15 of its 18 frames.
        frame->update();
        EXPECT_EQ(frame->countDifferences(scratch), 0u) << what;
    }

    // Plain pointers into the running scene, without ownership; SetUp replaces them all.
    Scene* scene = nullptr;
    Sprite *tileA = nullptr, *tileB = nullptr, *hidden = nullptr, *clipped = nullptr;
    Label* label = nullptr;
    DrawNode *shapes = nullptr, *stencil = nullptr;
    ClippingNode* clip = nullptr;
    std::unique_ptr<KeptFrame> frame;
    // Must have the kept frame's size, since the two are compared pixel by pixel.
    Canvas scratch{720, 1280};
};

TEST_F(FrameDamageTest, DamagedRedrawEqualsWholeRedraw) {
    struct Case {
        const char* name;
        // Takes the fixture as an argument instead of capturing nodes, because the nodes are
        // rebuilt for each case after the table has been made.
        std::function<void(FrameDamageTest&)> change;
        int frames;    // frames run after the change, each compared
        bool partial;  // the change redraws a small part of the frame only
    };
    const Case cases[] = {
        {"move", [](FrameDamageTest& t) { t.tileA->setPosition(260, 340); }, 1, true},
        {"hide", [](FrameDamageTest& t) { t.tileB->setVisible(false); }, 1, true},
        {"show", [](FrameDamageTest& t) { t.hidden->setVisible(true); }, 1, true},
        {"recolour", [](FrameDamageTest& t) { t.tileA->setColor(Color3B(255, 128, 0)); }, 1, true},
        {"retext", [](FrameDamageTest& t) { t.label->setString("Score 123456"); }, 1, true},
        {"remove", [](FrameDamageTest& t) { t.tileB->removeFromParent(); }, 1, true},
        {"add", [](FrameDamageTest& t) {
             Sprite* s = Sprite::createWithTexture(tileTexture(30, 10, 250, 10));
             s->setPosition(215, 310);  // between and over the two tiles
             t.scene->addChild(s, 0);
         }, 1, true},
        {"reorder behind", [](FrameDamageTest& t) { t.tileB->setLocalZOrder(-1); }, 1, true},
        {"running action", [](FrameDamageTest& t) { t.tileA->runAction(MoveBy::create(0.25f, Vec2(90, 40))); }, 18, true},
        {"pulse", [](FrameDamageTest& t) {
             t.tileB->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.1f, 1.2f), ScaleTo::create(0.1f, 1))));
         }, 14, true},
        {"fade", [](FrameDamageTest& t) { t.label->runAction(FadeTo::create(0.2f, 40)); }, 14, true},
        {"clipped child moves", [](FrameDamageTest& t) { t.clipped->runAction(MoveBy::create(0.1f, Vec2(-60, 30))); }, 8, true},
        {"stencil moves", [](FrameDamageTest& t) { t.stencil->setPosition(-50, -40); }, 1, true},
        {"clip inverted", [](FrameDamageTest& t) { t.clip->setInverted(true); }, 1, false},
        {"scene fade", [](FrameDamageTest& t) {
             Scene* next = Scene::create();
             next->addChild(LayerColor::create(Color4B(90, 10, 10, 255)));
             Director::getInstance()->replaceScene(next, 0.2f);
         }, 16, false},
    };
    for (const Case& c : cases) {
        // The framework has already called SetUp once and will call TearDown once more at the end,
        // so both must bear being repeated.
        SetUp();
        // The counter is a running total that already holds the first full drawing, so only the
        // difference belongs to the change.
        unsigned long long before = frame->pixelsRedrawn();
        c.change(*this);
        for (int i = 0; i < c.frames; ++i) stepAndCompare(std::string(c.name) + " frame " + std::to_string(i));
        unsigned long long redrawn = frame->pixelsRedrawn() - before;
        EXPECT_GT(redrawn, 0u) << c.name << ": the change was not redrawn";
        if (c.partial) {
            // On average less than a quarter of the frame per step: 230400 of 921600 pixels, or
            // 4147200 over the 18 frames of the running action.
            EXPECT_LT(redrawn, 720ull * 1280 * c.frames / 4) << c.name << ": redrew too much";
        }
        TearDown();
    }
}

TEST_F(FrameDamageTest, UnchangedSceneDrawsNothing) {
    unsigned long calls = frame->drawCalls();
    // Frames go by, a timer runs, an action moves a hidden node, a node is set to what it is.
    tileA->scheduleOnce([](float) {}, 0.05f, "tick");
    hidden->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    tileB->setPosition(tileB->getPosition());
    // Ten frames are about 0.167 s, enough for the 0.05 s timer to fire and the 0.1 s action to
    // finish inside the loop.
    for (int i = 0; i < 10; ++i) {
        Director::getInstance()->mainLoop(kDt);
        EXPECT_FALSE(frame->update()) << "frame " << i;
    }
    EXPECT_EQ(frame->drawCalls(), calls);
    EXPECT_TRUE(frame->damaged().empty());
    // Invalidating redraws all of it, once.
    frame->invalidate();
    EXPECT_TRUE(frame->update());
    EXPECT_FALSE(frame->update());
}

}  // namespace
