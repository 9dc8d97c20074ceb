// Clipping node: its stencil node marks a mask, then its children draw inside (or outside) it.
#include "core/ClippingNode.h"

#include "render/Canvas.h"

namespace ze {

// With the default threshold a stencil counts by its shape: every visible node of the stencil tree
// marks its content rectangle, so a panel with no background (or a fully transparent one) clips.
static void markGeometry(Canvas& canvas, Node* node, const Affine& parentToWorld) {
    if (!node->isVisible()) return;
    Affine world = parentToWorld.concat(node->getNodeToParentTransform());
    const Size& size = node->getContentSize();
    if (size.width > 0 && size.height > 0) canvas.fillRect(world, size, Color4B(0, 0, 0, 0));
    for (Node* child : node->getChildren()) markGeometry(canvas, child, world);
}

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* n = new (std::nothrow) ClippingNode();
    if (n && n->init()) {
        n->setStencil(stencil);
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

ClippingNode::~ClippingNode() {
    if (m_stencil) {
        if (m_stencil->isRunning()) {
            m_stencil->onExitTransitionDidStart();
            m_stencil->onExit();
        }
        m_stencil->release();
    }
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == m_stencil) return;
    if (stencil) stencil->retain();
    if (m_stencil) {
        if (m_stencil->isRunning()) {
            m_stencil->onExitTransitionDidStart();
            m_stencil->onExit();
        }
        m_stencil->release();
    }
    m_stencil = stencil;
    if (m_stencil && isRunning()) {
        m_stencil->onEnter();
        m_stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (m_stencil && !m_stencil->isRunning()) m_stencil->onEnter();
}

void ClippingNode::onExit() {
    if (m_stencil && m_stencil->isRunning()) m_stencil->onExit();
    Node::onExit();
}

void ClippingNode::visit(Canvas& canvas, const Affine& parentToWorld, bool parentDirty) {
    if (!isVisible()) return;
    if (!m_stencil) {
        // No stencil: nothing is inside the mask; inverted, everything is.
        if (m_inverted) Node::visit(canvas, parentToWorld, parentDirty);
        return;
    }
    Affine world = parentToWorld.concat(getNodeToParentTransform());
    canvas.beginStencil(m_alphaThreshold);
    m_stencil->visit(canvas, world, true);
    if (m_alphaThreshold >= 1) markGeometry(canvas, m_stencil, world);
    canvas.beginClippedContent(m_inverted);
    Node::visit(canvas, parentToWorld, parentDirty);
    canvas.endClip();
}

}  // namespace ze
