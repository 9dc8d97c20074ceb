// What a panel draws: its background colour with opacity, its stretched background picture, and
// clipping of its children.
#include <cstdlib>

#include "UiFixture.h"

using namespace ze;
using namespace ze::ui;
using zetest::UiTest;

namespace {

// Draws panels into one canvas of 720 x 1280 and samples pixels just inside and just outside their
// edges. Tests change a property of a panel already in the tree and render again, so they also
// show that the change takes effect on the next frame. Each render starts from opaque black, which
// makes black the sign that nothing was drawn and keeps an earlier frame from passing for a new
// one.
class LayoutDrawTest : public UiTest {
protected:
    Canvas m_canvas{720, 1280};
    void render(Node* root) {
        m_canvas.clear(Color4B(0, 0, 0, 255));
        root->visit(m_canvas, Affine::identity());
    }
    // The opacity given here belongs to the background colour alone and is separate from the
    // node's own opacity, which stays at its default.
    static Layout* solid(const Color3B& c, uint8_t opacity, const Size& size) {
        Layout* l = Layout::create();
        l->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        l->setBackGroundColor(c);
        l->setBackGroundColorOpacity(opacity);
        l->setContentSize(size);
        return l;
    }
};

::testing::AssertionResult near(Color4B got, Color4B want) {
    // Channels may differ by up to 3, so 125 to 131 passes for 128, which leaves room for rounding
    // in blending. Alpha is not compared.
    if (std::abs(got.r - want.r) <= 3 && std::abs(got.g - want.g) <= 3 && std::abs(got.b - want.b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << ") wanted (" << int(want.r) << ", " << int(want.g) << ", "
                                         << int(want.b) << ")";
}

TEST_F(LayoutDrawTest, BackgroundColourWithOpacity) {
    Node* root = Node::create();
    Layout* panel = solid(Color3B(255, 0, 0), 128, Size(200, 100));
    panel->setPosition(100, 100);
    root->addChild(panel);
    render(root);
    // Red at opacity 128 over black gives 255 * 128 / 255 = 128.
    EXPECT_TRUE(near(m_canvas.pixelAt(150, 150), Color4B(128, 0, 0, 255)));
    EXPECT_TRUE(near(m_canvas.pixelAt(50, 50), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(m_canvas.pixelAt(305, 150), Color4B(0, 0, 0, 255)));
    // The node's own opacity fades the background too.
    panel->setOpacity(0);
    render(root);
    EXPECT_TRUE(near(m_canvas.pixelAt(150, 150), Color4B(0, 0, 0, 255)));
    // No colour type, no fill.
    panel->setOpacity(255);
    // The node is opaque again by now, so a black pixel can only come from the missing colour
    // type.
    panel->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    render(root);
    EXPECT_TRUE(near(m_canvas.pixelAt(150, 150), Color4B(0, 0, 0, 255)));
}

TEST_F(LayoutDrawTest, BackgroundPictureIsStretched) {
    Node* root = Node::create();
    Layout* panel = Layout::create();
    panel->setContentSize(Size(200, 100));
    panel->setPosition(100, 100);
    panel->setBackGroundImage("green.png");  // 10 x 10
    root->addChild(panel);
    render(root);
    EXPECT_TRUE(near(m_canvas.pixelAt(105, 105), Color4B(0, 255, 0, 255)));
    // The two samples lie 5 pixels inside opposite corners. A 10 x 10 picture drawn at its own
    // size could not reach both.
    EXPECT_TRUE(near(m_canvas.pixelAt(295, 195), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(m_canvas.pixelAt(305, 150), Color4B(0, 0, 0, 255)));
    // An empty name takes the current picture away.
    panel->setBackGroundImage("");
    render(root);
    EXPECT_TRUE(near(m_canvas.pixelAt(150, 150), Color4B(0, 0, 0, 255)));
    // A missing picture leaves the panel empty rather than failing.
    panel->setBackGroundImage("no_such.png");
    render(root);
    EXPECT_TRUE(near(m_canvas.pixelAt(150, 150), Color4B(0, 0, 0, 255)));
}

TEST_F(LayoutDrawTest, ClippingCutsChildrenAtTheEdge) {
    Node* root = Node::create();
    Layout* frame = Layout::create();
    frame->setContentSize(Size(200, 100));
    frame->setPosition(100, 100);
    root->addChild(frame);
    Layout* big = solid(Color3B(0, 0, 255), 255, Size(400, 400));
    frame->addChild(big);
    render(root);
    // The child reaches from 100 to 500, past the frame's right edge at 300. This first frame
    // shows that it overflows without clipping, so the black at the same pixel later is the clip's
    // doing.
    EXPECT_TRUE(near(m_canvas.pixelAt(350, 150), Color4B(0, 0, 255, 255)));
    frame->setClippingEnabled(true);
    render(root);
    EXPECT_TRUE(near(m_canvas.pixelAt(150, 150), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(m_canvas.pixelAt(350, 150), Color4B(0, 0, 0, 255)));
    // This sample is above the frame's top edge at 200, so the cut is checked in both directions.
    EXPECT_TRUE(near(m_canvas.pixelAt(150, 250), Color4B(0, 0, 0, 255)));
    EXPECT_EQ(m_canvas.clipDepth(), 0u);
    // Something drawn after the clipped panel is not clipped.
    Layout* after = solid(Color3B(255, 255, 0), 255, Size(50, 50));
    after->setPosition(500, 500);
    root->addChild(after);
    render(root);
    // The new panel is visited after the clipped frame and lies wholly outside it, so a clip that
    // outlived the frame would leave this pixel black.
    EXPECT_TRUE(near(m_canvas.pixelAt(520, 520), Color4B(255, 255, 0, 255)));
}

}  // namespace
