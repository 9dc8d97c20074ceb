// Scenes (the roots the director runs), layers and colour layers.
#pragma once
#include "core/Node.h"

namespace ze {

// A scene covers the design area; its bottom-left corner sits at its position.
class Scene : public Node {
public:
    ZE_CREATE_FUNC(Scene)
    bool init() override;
};

// A layer covers the design area like a scene.
class Layer : public Node {
public:
    ZE_CREATE_FUNC(Layer)
    bool init() override;
};

// A layer filled with one colour (its opacity is the colour's alpha).
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Canvas& canvas, const Affine& nodeToWorld) override;
};

}  // namespace ze
