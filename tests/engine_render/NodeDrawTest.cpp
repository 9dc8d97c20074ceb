// Drawables in the node tree: sprite geometry, clipping nodes, drawing nodes, menus, and a test
// scene written as a PNG (set ZOLT_RENDER_SNAPSHOT to keep it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "RenderTestUtil.h"
#include "core/ClippingNode.h"
#include "core/Director.h"
#include "core/DrawNode.h"
#include "core/Event.h"
#include "core/Label.h"
#include "core/Menu.h"
#include "core/Scene.h"
#include "core/Sprite.h"
#include "platform/FileUtils.h"

using namespace ze;
using zetest::solidTexture;

namespace {

// Draws small node trees into in-memory canvases and checks single pixels, so a wrong anchor,
// scale or clip edge shows up as a wrong colour at a known place. Most tests build nodes by hand
// and call visit on the root with an identity transform. The menu test goes through the shared
// director and its event dispatcher instead, because touches need a running scene. Nodes and
// textures come from create calls and are never deleted here; the tests end by draining the
// autorelease pool or resetting the director.
const Color4B kBlack(0, 0, 0, 255), kWhite(255, 255, 255, 255), kRed(255, 0, 0, 255);

// Rounded tile with a vertical gradient and transparent corners.
Texture* tileTexture(int size) {
    std::vector<uint8_t> px((size_t)size * size * 4);
    // The corner radius is a fifth of the side, so 19.2 for a tile of 96.
    float r = size * 0.2f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Clamping the pixel centre to the rectangle inset by r gives the nearest point of
            // that inner rectangle. In a corner this is the centre of the rounding circle,
            // elsewhere a point straight across from the edge or the pixel itself, so one distance
            // test serves the whole tile.
            float cx = std::min(std::max(x + 0.5f, r), size - r), cy = std::min(std::max(y + 0.5f, r), size - r);
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Alpha falls from 1 to 0 across one pixel around the radius, which smooths the
            // corner. For size 96, pixel (0, 0) has d of about 26.4 and gets 0, while (48, 0) has
            // d of about 18.7 and stays opaque.
            float a = std::min(1.f, std::max(0.f, r - d + 0.5f));
            uint8_t* p = &px[((size_t)y * size + x) * 4];
            // Multiplying before the integer division keeps the gradient: for size 96 the grey
            // runs from 255 in row 0 to 166 in row 95. Dividing y by size first would give 0 in
            // every row.
            p[0] = p[1] = p[2] = (uint8_t)(255 - 90 * y / size);
            p[3] = (uint8_t)(a * 255);
        }
    return Texture::createWithPixels(size, size, px);
}

}  // namespace

TEST(SpriteNode, GeometryFromTextureAndRect) {
    Texture* t = solidTexture(40, 30, kRed);
    Sprite* s = Sprite::createWithTexture(t);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(40, 30));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    Sprite* part = Sprite::createWithTexture(t, Rect(10, 5, 8, 6));
    EXPECT_EQ(part->getContentSize(), Size(8, 6));
    EXPECT_EQ(part->getTextureRect().origin, Vec2(10, 5));
    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), Size());
    // A sprite created without a picture has no size until a texture is set, and then takes the
    // size of the whole texture.
    empty->setTexture(t);
    EXPECT_EQ(empty->getContentSize(), Size(40, 30));
    EXPECT_EQ(Sprite::create("no-such-picture.png"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);

    // Drawn centred on its position, scaled about its anchor.
    Canvas c(200, 200);
    c.clear(kBlack);
    s->setPosition(100, 50);
    s->setScale(2);
    s->visit(c, Affine());
    // The 40 x 30 picture at scale 2 is 80 x 60 around (100, 50), so it fills columns 60 to 139
    // and rows 20 to 79. The checks sit on the outermost filled pixels and on the first ones
    // beyond them.
    EXPECT_EQ(c.pixelAt(60, 20), kRed);
    EXPECT_EQ(c.pixelAt(139, 79), kRed);
    EXPECT_EQ(c.pixelAt(59, 50), kBlack);
    EXPECT_EQ(c.pixelAt(140, 50), kBlack);
    EXPECT_EQ(c.pixelAt(100, 80), kBlack);
    // Invisible sprites and opacity 0 draw nothing.
    Canvas c2(200, 200);
    c2.clear(kBlack);
    s->setOpacity(0);
    s->visit(c2, Affine());
    // Opacity goes back to full before the sprite is hidden, so the second visit can only stay
    // black because of visibility.
    s->setOpacity(255);
    s->setVisible(false);
    s->visit(c2, Affine());
    EXPECT_EQ(c2.pixelAt(100, 50), kBlack);
    AutoreleasePool::drain();
}

TEST(ClippingNodeTree, TransparentPanelStencilAndInvertedMode) {
    for (int kind = 0; kind < 4; ++kind) {
        // The low bit picks inverted mode and kind < 2 picks the stencil type, so the four rounds
        // cover each pairing; kind 3 is the plain sized node, inverted.
        bool inverted = kind & 1;
        // The stencil is a fully transparent shape, or a node that draws nothing but has a size:
        // either way its geometry clips.
        Node* panel;
        if (kind < 2) {
            DrawNode* d = DrawNode::create();
            d->drawSolidRect(Vec2(0, 0), Vec2(50, 50), Color4F(0, 0, 0, 0));
            panel = d;
        } else {
            panel = Node::create();
            panel->setContentSize(Size(50, 50));
        }
        panel->setPosition(25, 25);
        ClippingNode* clip = ClippingNode::create(panel);
        clip->setInverted(inverted);
        Sprite* content = Sprite::createWithTexture(solidTexture(100, 100, kWhite));
        content->setPosition(50, 50);
        clip->addChild(content);
        Canvas c(100, 100);
        c.clear(kBlack);
        clip->visit(c, Affine());
        // A clip left open by visit would go on masking whatever is drawn to this canvas next.
        EXPECT_EQ(c.clipDepth(), 0u);
        int white = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) white += c.pixelAt(x, y) == kWhite;
        // The content covers the whole canvas, so the count gives the exact clip area: 50 x 50 =
        // 2500 pixels inside, 7500 when inverted. An edge off by one pixel changes the count even
        // where the two samples below still pass.
        EXPECT_EQ(white, inverted ? 10000 - 2500 : 2500);
        EXPECT_EQ(c.pixelAt(30, 30) == kWhite, !inverted);
        EXPECT_EQ(c.pixelAt(10, 10) == kWhite, inverted);
        AutoreleasePool::drain();
    }
}

TEST(MenuNode, ActivatesWhenTouchEndsOnTheItem) {
    zetest::TempDir dir;
    Canvas pic(60, 40);
    pic.clear(kRed);
    ASSERT_TRUE(pic.savePNG(dir.file("item.png")));
    // The item loads its picture by name, so the resource root has to point at the temporary
    // folder before the item is created.
    FileUtils::getInstance()->setResourceRoot(dir.path());
    Director::reset();
    Scene* scene = Scene::create();
    int activations = 0;
    MenuItemImage* item = MenuItemImage::create("item.png", "item.png", [&](Ref*) { ++activations; });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(MenuItemImage::create("missing.png", "", nullptr), nullptr);
    item->setPosition(0, 0);  // the menu's origin is the centre of the design area
    Menu* menu = Menu::create(item);
    scene->addChild(menu);
    // A listener behind the menu sees only touches the menu does not swallow.
    int behind = 0;
    auto* back = EventListenerTouchOneByOne::create();
    // Returning false leaves the touch unclaimed, so this listener counts touches without taking
    // part in them.
    back->onTouchBegan = [&](Touch*, Event*) { ++behind; return false; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(back, scene);
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop(1.0 / 60);
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();

    d->dispatchTouchBegan(1, Vec2(360, 640));
    EXPECT_TRUE(item->isSelected());
    // The picture is 60 x 40, so an end 10 units right and up of the press is still on the item
    // and counts as a tap.
    d->dispatchTouchEnded(1, Vec2(370, 650));
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(behind, 0);

    d->dispatchTouchBegan(2, Vec2(360, 640));
    d->dispatchTouchMoved(2, Vec2(600, 640));
    // Dragging off the item deselects it at once, before the touch ends.
    EXPECT_FALSE(item->isSelected());
    d->dispatchTouchEnded(2, Vec2(600, 640));  // ended off the item
    EXPECT_EQ(activations, 1);

    d->dispatchTouchBegan(3, Vec2(100, 100));  // misses: not claimed
    // Ending on the item is not enough: the press missed it, so the menu never took this touch and
    // the listener behind got it.
    d->dispatchTouchEnded(3, Vec2(360, 640));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(behind, 1);

    item->setEnabled(false);
    d->dispatchTouchBegan(4, Vec2(360, 640));
    d->dispatchTouchEnded(4, Vec2(360, 640));
    EXPECT_EQ(activations, 1);
    // The item and listener callbacks hold references to this function's counters, so the shared
    // director is reset while those are still alive.
    Director::reset();
}

TEST(SceneSnapshot, TestSceneDraws) {
    Canvas c(720, 1280);
    c.clear(Color4B(30, 36, 48, 255));
    Node* root = Node::create();
    Texture* tile = tileTexture(96);
    const Color3B tints[] = {Color3B(238, 228, 218), Color3B(242, 177, 121), Color3B(246, 94, 59),
                             Color3B(237, 204, 97), Color3B(120, 200, 120), Color3B(100, 160, 240)};
    for (int i = 0; i < 6; ++i) {
        Sprite* s = Sprite::createWithTexture(tile);
        // Three columns 250 apart and two rows 150 apart; i = 4 lands at (360, 970).
        s->setPosition(110 + (i % 3) * 250, 1120 - (i / 3) * 150);
        s->setColor(tints[i]);
        if (i == 1) s->setScale(1.4f);
        if (i == 2) s->setRotation(20);
        if (i == 3) s->setSkewX(25);
        if (i == 4) s->setOpacity(128);
        if (i == 5) s->setScale(0.6f, 1.2f);
        Label* n = Label::createWithSystemFont(std::to_string(2 << i), "Arial", 40);
        n->setTextColor(Color4B(60, 50, 40, 255));
        // The middle of the 96-pixel tile in the sprite's own space, so the number turns, scales
        // and skews with its tile.
        n->setPosition(48, 48);
        s->addChild(n);
        root->addChild(s);
    }
    // A circle-clipped picture and an inverted clip beside it.
    DrawNode* dot = DrawNode::create();
    dot->drawDot(Vec2(0, 0), 110, Color4F(1, 1, 1, 1));
    dot->setPosition(200, 700);
    ClippingNode* clip = ClippingNode::create(dot);
    Sprite* big = Sprite::createWithTexture(tile);
    // The tile becomes 288 wide, reaching 144 from its centre and so past the 110 radius of the
    // dot. The visible edge is therefore the clip's and not the picture's.
    big->setScale(3);
    big->setColor(Color3B(246, 94, 59));
    big->setPosition(200, 700);
    clip->addChild(big);
    root->addChild(clip);
    DrawNode* hole = DrawNode::create();
    hole->drawSolidRect(Vec2(0, 0), Vec2(120, 120), Color4F(0, 0, 0, 0));
    // The hole spans 460 to 580 by 640 to 760, leaving a 40-pixel border of the panel on each
    // side.
    hole->setPosition(460, 640);
    ClippingNode* inv = ClippingNode::create(hole);
    inv->setInverted(true);
    DrawNode* panel = DrawNode::create();
    panel->drawSolidRect(Vec2(420, 600), Vec2(620, 800), Color4F(0.3f, 0.6f, 1, 0.8f));
    inv->addChild(panel);
    root->addChild(inv);

    Label* en = Label::createWithSystemFont("Zolt: join equal numbers!", "Arial", 44);
    en->setPosition(360, 500);
    root->addChild(en);
    Label* zh = Label::createWithSystemFont("合并相同的数字，挑战最高分", "", 44);
    zh->setTextColor(Color4B(255, 220, 120, 255));
    zh->setPosition(360, 430);
    root->addChild(zh);
    Label* wrapEn = Label::createWithSystemFont(
        "Slide the tiles to merge them. When two tiles with the same number touch, they join into one.", "Arial",
        28, Size(600, 0), TextHAlignment::CENTER);
    wrapEn->setPosition(360, 300);
    root->addChild(wrapEn);
    Label* wrapZh = Label::createWithSystemFont("滑动方块让相同的数字合并在一起，得到更大的数字，看看你能走多远。",
                                                "", 30, Size(420, 0), TextHAlignment::LEFT);
    wrapZh->setTextColor(Color4B(180, 230, 180, 255));
    wrapZh->setPosition(360, 150);
    root->addChild(wrapZh);
    DrawNode* dots = DrawNode::create();
    for (int i = 0; i < 8; ++i) dots->drawDot(Vec2(80 + i * 80, 40), 6 + i * 2, Color4F(1, 1, 1, 0.3f + i * 0.1f));
    root->addChild(dots);

    root->visit(c, Affine());
    EXPECT_EQ(c.clipDepth(), 0u);
    // Inside the circle the big tile shows; outside it does not.
    EXPECT_FALSE(c.pixelAt(200, 700) == Color4B(30, 36, 48, 255));
    // 130 above the centre is outside the circle but still within the tile's 144, so only the clip
    // can leave background here.
    EXPECT_EQ(c.pixelAt(200, 700 + 130), Color4B(30, 36, 48, 255));
    // The inverted clip leaves a hole of the background in the panel.
    EXPECT_EQ(c.pixelAt(520, 700), Color4B(30, 36, 48, 255));
    EXPECT_FALSE(c.pixelAt(600, 780) == Color4B(30, 36, 48, 255));
    EXPECT_GE(wrapEn->getContentSize().height, 2 * 28);
    const char* keep = std::getenv("ZOLT_RENDER_SNAPSHOT");
    zetest::TempDir dir;
    // An unset or empty variable sends the picture to the temporary folder, which is removed when
    // dir goes out of scope.
    EXPECT_TRUE(c.savePNG(keep && *keep ? std::string(keep) : dir.file("scene.png")));
    AutoreleasePool::drain();
}
