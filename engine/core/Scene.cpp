// Scenes, layers and colour layers: full-design-area nodes placed by their bottom-left corner.
#include "core/Scene.h"

#include "core/Director.h"
#include "render/Canvas.h"

namespace ze {

namespace {
// Both init() methods use this. With the anchor ignored for position, the centre anchor does not
// shift the node: for a 960x640 window size, getAnchorPointInPoints() gives (480, 320) while the
// bottom-left corner stays at the position. The size is read once, here.
void coverDesignArea(Node* n) {
    n->setIgnoreAnchorPointForPosition(true);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setContentSize(Director::getInstance()->getWinSize());
}
}  // namespace

bool Scene::init() {
    coverDesignArea(this);
    return true;
}

bool Layer::init() {
    coverDesignArea(this);
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new (std::nothrow) LayerColor();
    if (l && l->initWithColor(color, width, height)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Must follow Layer::init(), which has just set the full design size; the requested size
    // replaces it.
    setContentSize(Size(width, height));
    // The alpha goes into the node's opacity, so draw() can rebuild the fill from the displayed
    // colour and opacity.
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Canvas& canvas, const Affine& nodeToWorld) {
    if (m_displayedOpacity == 0) return;
    canvas.fillRect(nodeToWorld, m_contentSize, Color4B(m_displayedColor, m_displayedOpacity));
}

}  // namespace ze
