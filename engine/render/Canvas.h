// The software renderer: a design-sized RGBA frame that every drawable paints into. Both backends
// use it: the window uploads it to the screen, the headless backend writes it to PNG files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Types.h"
#include "render/PixelRows.h"

namespace ze {

class Texture;
class CanvasRecorder;

// A box of whole pixels, rows top first, half-open: x0 <= x < x1 and y0 <= row < y1.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const PixelBox& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return m_w; }
    int height() const { return m_h; }
    // Pixels as R, G, B, A bytes, top row first (opaque after clear()).
    const uint8_t* pixels() const { return m_frame ? m_frame->m_pixels.data() : m_pixels.data(); }
    uint8_t* pixels() { return m_frame ? m_frame->m_pixels.data() : m_pixels.data(); }
    Color4B pixelAt(int x, int yFromBottom) const;

    void clear(const Color4B& c);
    // Draws the texels src (texture pixels, origin top-left) of tex onto the quad that the transform
    // maps from local (0,0)-(src.w,src.h) (origin bottom-left, in design units). The colour multiplies
    // the texels; opacity 0..255 scales alpha. Bilinear sampling when scaled or skewed.
    void drawTexture(const Texture& tex, const Rect& src, const Affine& localToWorld, const Size& localSize,
                     const Color3B& tint, uint8_t opacity);
    // Fills the local rectangle (0,0)-(size) mapped by the transform.
    void fillRect(const Affine& localToWorld, const Size& size, const Color4B& color);
    // Fills a circle: centre and radius in local units mapped by the transform.
    void fillCircle(const Affine& localToWorld, const Vec2& center, float radius, const Color4B& color);

    // Clipping. Between beginStencil() and beginClippedContent(), draws only mark the stencil mask:
    // every pixel a draw covers counts (alphaThreshold >= 1), or only pixels whose alpha exceeds
    // alphaThreshold x 255. Then content draws are kept inside the mask (outside when inverted)
    // until endClip(). Clips nest.
    void beginStencil(float alphaThreshold);
    void beginClippedContent(bool inverted);
    void endClip();

    // Clip rectangle. Every draw and clear() touches only pixels inside it, with the same values a
    // whole-frame draw gives them, so a damaged region can be redrawn alone. The world rectangle is in
    // design units, origin bottom-left (as node bounding boxes), widened to the whole pixels it
    // touches. Change it between frames, not while a clip mask is open (clipDepth() > 0).
    void setClipRect(const Rect& world);
    void setClipBox(const PixelBox& box);  // clamped to the frame
    void resetClipRect();                  // the whole frame again
    const PixelBox& clipBox() const { return m_clip; }
    // The pixels a world rectangle touches, clamped to the frame.
    PixelBox boxOf(const Rect& world) const;

    // Draws a box of the frame in horizontal bands at once, on a few threads: draw(part, band) runs
    // once per band, where part is a canvas over this frame's pixels with clip masks of its own.
    // Clipped draws give the pixels of whole-frame ones, so the frame is the same as drawn in one
    // go. draw may only read what the bands share. A small box is drawn in one band, here.
    void drawInBands(const PixelBox& box, const std::function<void(Canvas& part, const PixelBox& band)>& draw);
    // The most bands a box is split into (1 draws on the calling thread only; by default the
    // number of cores, at most 4).
    static void setMaxBands(int bands);
    static int maxBands();

    // While a recorder is set, every draw, clear and clip call goes to it and nothing is painted.
    void setRecorder(CanvasRecorder* recorder) { m_recorder = recorder; }
    CanvasRecorder* recorder() const { return m_recorder; }

    // Writes the frame as a PNG file; false with a log line on failure.
    bool savePNG(const std::string& path) const;

    // Number of clips open (beginStencil not yet matched by endClip).
    size_t clipDepth() const { return m_nestedInStencil.size(); }
    // Copies another frame of the same size (backends keep the last presented frame).
    void copyFrom(const Canvas& other);

private:
    // Pixel-centre to local mapping of a draw, and the local rectangle it covers.
    bool rowSpan(const Affine& pixToLocal, float u0, float v0, float u1, float v1, int row, int xMin,
                 int xMax, int& x0, int& x1) const;
    void quadBounds(const Affine& localToWorld, float w, float h, int& xMin, int& yMin, int& xMax,
                    int& yMax) const;
    const uint8_t* activeMask() const { return m_masks.empty() ? nullptr : m_masks.back().data(); }

    friend class BandWorkers;
    Canvas();  // a part canvas, attached to a frame before use
    void attach(Canvas& frame);

    int m_w, m_h;
    PixelBox m_clip;
    Canvas* m_frame = nullptr;  // for a part canvas, the frame whose pixels it draws
    CanvasRecorder* m_recorder = nullptr;
    std::vector<uint8_t> m_pixels;
    std::vector<std::vector<uint8_t>> m_masks;  // active clip masks (1 = drawable)
    std::vector<uint8_t> m_stencil;             // mask under construction
    std::vector<bool> m_inverted;
    std::vector<std::vector<uint8_t>> m_spare;  // mask buffers kept for reuse
    // One entry per open clip: true for a clip begun while a stencil was being drawn, which is
    // ignored (its drawing goes into the enclosing stencil).
    std::vector<bool> m_nestedInStencil;
    std::vector<rows::Tap> m_taps;   // column taps of the upright scaled picture being drawn
    std::vector<uint32_t> m_mixed;   // its two texel rows mixed for the current frame row
    bool m_writingStencil = false;
    float m_alphaThreshold = 1;
};

}  // namespace ze
