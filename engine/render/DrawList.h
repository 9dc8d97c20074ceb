// The draw calls of one frame as a list: recorded from a canvas, compared with the previous frame's
// list to find the damaged pixels, and replayed onto the kept frame inside those boxes only.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Ref.h"
#include "platform/Texture.h"
#include "render/Canvas.h"
#include "render/CanvasRecorder.h"

namespace ze {

class DrawList : public CanvasRecorder {
public:
    // Pixel boxes are worked out for a frame of this size (the canvas the list is recorded from).
    void begin(int frameW, int frameH);
    // Closes the list: clip groups learn the box of everything drawn inside them.
    void end();
    size_t size() const { return m_ops.size(); }
    bool empty() const { return m_ops.empty(); }

    void clear(const Color4B& c) override;
    void drawTexture(const Texture& tex, const Rect& src, const Affine& localToWorld, const Size& localSize,
                     const Color3B& tint, uint8_t opacity) override;
    void fillRect(const Affine& localToWorld, const Size& size, const Color4B& color) override;
    void fillCircle(const Affine& localToWorld, const Vec2& center, float radius, const Color4B& color) override;
    void beginStencil(float alphaThreshold) override;
    void beginClippedContent(bool inverted) override;
    void endClip() override;

    // Boxes whose pixels may differ between a frame drawn from `before` and one drawn from `after`:
    // the boxes of the draws that are not common to both lists in the same order. Merged into a
    // few boxes; empty when both lists draw the same frame.
    static std::vector<PixelBox> damage(const DrawList& before, const DrawList& after);
    // Draws the list onto the canvas inside the box only (the canvas's clip rectangle is set to it
    // and reset afterwards); returns the number of draw calls made.
    size_t replay(Canvas& canvas, const PixelBox& box) const;
    // The whole list, unclipped.
    size_t replay(Canvas& canvas) const;

private:
    enum class Kind : uint8_t { Clear, Texture, Rect, Circle, Stencil, Content, EndClip };
    struct Op {
        Kind kind;
        RefPtr<ze::Texture> tex;  // kept alive so that an equal pointer next frame is the same picture
        Rect src;
        Affine m;
        Size size;
        Vec2 center;
        float radius = 0;
        Color4B color;  // fill colour, or tint and opacity of a texture
        float threshold = 0;
        bool inverted = false;
        size_t match = 0;  // the clip group's end (Stencil), its start (Content, EndClip)
        PixelBox box;      // every pixel the draw may touch
        uint64_t hash = 0;
    };
    static bool same(const Op& a, const Op& b);
    void push(Op& op);
    PixelBox quadBox(const Affine& m, float w, float h) const;
    static void diffRange(const DrawList& a, size_t a0, size_t a1, const DrawList& b, size_t b0, size_t b1,
                          std::vector<PixelBox>& out);

    int m_w = 0, m_h = 0;
    std::vector<Op> m_ops;
    std::vector<size_t> m_open;  // starts of the clip groups being recorded
};

}  // namespace ze
