// Draws its children only where its stencil node covers the screen (or only where it does not,
// when inverted).
#pragma once
#include "core/Node.h"

namespace ze {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    void setStencil(Node* stencil);
    Node* getStencil() const { return m_stencil; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    bool isInverted() const { return m_inverted; }
    // 1 (default): the stencil's shape counts whatever its alpha; below 1 only texels whose alpha
    // is above the threshold count.
    void setAlphaThreshold(float t) { m_alphaThreshold = t; }
    float getAlphaThreshold() const { return m_alphaThreshold; }

    void onEnter() override;
    void onExit() override;
    void visit(Canvas& canvas, const Affine& parentToWorld, bool parentDirty = false) override;

protected:
    ClippingNode() = default;
    ~ClippingNode() override;
    Node* m_stencil = nullptr;
    bool m_inverted = false;
    float m_alphaThreshold = 1;
};

}  // namespace ze
