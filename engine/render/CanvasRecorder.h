// A receiver for a canvas's draw calls: while one is set on a canvas, the canvas hands every draw to
// it instead of painting, so a frame can be listed, compared with the last one and replayed.
#pragma once
#include <cstdint>

#include "core/Types.h"

namespace ze {

class Texture;

class CanvasRecorder {
public:
    virtual ~CanvasRecorder() = default;
    virtual void clear(const Color4B& c) = 0;
    virtual void drawTexture(const Texture& tex, const Rect& src, const Affine& localToWorld, const Size& localSize,
                             const Color3B& tint, uint8_t opacity) = 0;
    virtual void fillRect(const Affine& localToWorld, const Size& size, const Color4B& color) = 0;
    virtual void fillCircle(const Affine& localToWorld, const Vec2& center, float radius, const Color4B& color) = 0;
    virtual void beginStencil(float alphaThreshold) = 0;
    virtual void beginClippedContent(bool inverted) = 0;
    virtual void endClip() = 0;
};

}  // namespace ze
