// The software renderer: affine-mapped textures, rectangles and circles blended into an RGBA frame,
// with nested clip masks built from stencil draws.
#include "render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/Log.h"
#include "platform/Texture.h"
#include "render/CanvasRecorder.h"
#include "render/PngWriter.h"

namespace ze {

namespace {

inline uint32_t div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

inline uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// Interval of x (pixel-centre coordinate) where lo <= k*x + m < hi, intersected into [x0, x1).
inline void clipLinear(double k, double m, double lo, double hi, double& x0, double& x1) {
    if (std::fabs(k) < 1e-12) {
        if (m < lo || m >= hi) x1 = x0 - 1;  // empty
        return;
    }
    double a = (lo - m) / k, b = (hi - m) / k;
    if (a > b) std::swap(a, b);
    x0 = std::max(x0, a);
    x1 = std::min(x1, b);
}


}  // namespace

Canvas::Canvas(int width, int height) : m_w(width), m_h(height), m_pixels((size_t)width * height * 4, 0) {
    m_clip = PixelBox{0, 0, width, height};
    clear(Color4B(0, 0, 0, 255));
}

Canvas::Canvas() : m_w(0), m_h(0) {}

void Canvas::attach(Canvas& frame) {
    m_w = frame.m_w;
    m_h = frame.m_h;
    m_frame = &frame;
    m_clip = PixelBox{0, 0, m_w, m_h};
    m_masks.clear();
    m_inverted.clear();
    m_nestedInStencil.clear();
    m_writingStencil = false;
    m_alphaThreshold = 1;
}

// Workers that draw the bands of a frame besides the calling thread. Each keeps a part canvas
// (its clip masks and scratch rows) from one frame to the next.
class BandWorkers {
public:
    static BandWorkers& get() {
        static BandWorkers pool;
        return pool;
    }
    int maxBands() const { return m_maxBands; }
    void setMaxBands(int n) { m_maxBands = std::max(1, std::min(n, kMaxBands)); }

    // Runs job(part, i) for i in [0, n) on the workers and this thread; returns when all are done.
    void run(int n, const std::function<void(Canvas&, int)>& job) {
        std::unique_lock<std::mutex> lk(m_lock);
        startWorkers(n - 1);
        m_job = &job;
        m_count = n;
        m_next = 1;  // band 0 is drawn here
        m_done = 0;
        ++m_generation;
        lk.unlock();
        m_wake.notify_all();
        job(*m_parts[0], 0);
        lk.lock();
        ++m_done;
        while (true) {
            // Bands no worker has taken yet are drawn here too.
            if (m_next < m_count) {
                int i = m_next++;
                lk.unlock();
                job(*m_parts[0], i);
                lk.lock();
                ++m_done;
                continue;
            }
            if (m_done == m_count) break;
            m_finished.wait(lk);
        }
        m_job = nullptr;
    }

    ~BandWorkers() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

private:
    static constexpr int kMaxBands = 4;
    BandWorkers() {
        unsigned cores = std::thread::hardware_concurrency();
        m_maxBands = (int)std::max(1u, std::min<unsigned>(cores ? cores : 1, kMaxBands));
        m_parts.emplace_back(new Canvas());
    }

    // With the lock held.
    void startWorkers(int want) {
        while ((int)m_threads.size() < want) {
            size_t slot = m_parts.size();
            m_parts.emplace_back(new Canvas());
            try {
                m_threads.emplace_back(&BandWorkers::work, this, slot);
            } catch (...) {
                m_parts.pop_back();  // no thread: this one draws the bands the workers would have
                break;
            }
        }
    }

    void work(size_t slot) {
        std::unique_lock<std::mutex> lk(m_lock);
        unsigned long seen = m_generation;
        while (true) {
            m_wake.wait(lk, [&] { return m_stop || (m_generation != seen && m_job && m_next < m_count); });
            if (m_stop) return;
            while (m_job && m_next < m_count) {
                int i = m_next++;
                const std::function<void(Canvas&, int)>* job = m_job;
                Canvas* part = m_parts[slot].get();
                lk.unlock();
                (*job)(*part, i);
                lk.lock();
                if (++m_done == m_count) m_finished.notify_all();
            }
            seen = m_generation;
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake, m_finished;
    std::vector<std::thread> m_threads;
    std::vector<std::unique_ptr<Canvas>> m_parts;
    const std::function<void(Canvas&, int)>* m_job = nullptr;
    int m_count = 0, m_next = 0, m_done = 0;
    unsigned long m_generation = 0;
    bool m_stop = false;
    int m_maxBands = 1;
};

namespace {
std::mutex s_textureLock;
}  // namespace

void Canvas::setMaxBands(int bands) { BandWorkers::get().setMaxBands(bands); }
int Canvas::maxBands() { return BandWorkers::get().maxBands(); }

void Canvas::drawInBands(const PixelBox& box, const std::function<void(Canvas& part, const PixelBox& band)>& draw) {
    PixelBox b{std::max(0, box.x0), std::max(0, box.y0), std::min(m_w, box.x1), std::min(m_h, box.y1)};
    if (b.empty()) return;
    BandWorkers& pool = BandWorkers::get();
    // Bands of at least 48 rows and 64 K pixels: below that a thread's wake-up costs more than it saves.
    const int rowsH = b.y1 - b.y0;
    long area = (long)rowsH * (b.x1 - b.x0);
    int n = std::min<long>({(long)pool.maxBands(), (long)(rowsH / 48), area / 65536});
    if (n <= 1 || m_frame || m_recorder) {
        PixelBox old = m_clip;
        setClipBox(b);
        draw(*this, b);
        m_clip = old;
        return;
    }
    std::function<void(Canvas&, int)> job = [&](Canvas& part, int i) {
        part.attach(*this);
        PixelBox band{b.x0, b.y0 + (int)((long)rowsH * i / n), b.x1, b.y0 + (int)((long)rowsH * (i + 1) / n)};
        part.setClipBox(band);
        draw(part, band);
    };
    pool.run(n, job);
}

PixelBox Canvas::boxOf(const Rect& r) const {
    PixelBox b;
    if (r.size.width <= 0 || r.size.height <= 0) return b;
    // Outward to whole pixels, world y (up) to rows (top first); clamped before the int conversion.
    auto clampF = [](double v, int hi) { return std::min<double>(hi, std::max<double>(0, v)); };
    b.x0 = (int)clampF(std::floor(r.origin.x), m_w);
    b.x1 = (int)clampF(std::ceil((double)r.origin.x + r.size.width), m_w);
    b.y0 = (int)clampF(std::floor((double)m_h - r.origin.y - r.size.height), m_h);
    b.y1 = (int)clampF(std::ceil((double)m_h - r.origin.y), m_h);
    if (b.empty()) b = PixelBox();
    return b;
}

void Canvas::setClipRect(const Rect& world) { m_clip = boxOf(world); }

void Canvas::setClipBox(const PixelBox& box) {
    m_clip.x0 = std::max(0, std::min(m_w, box.x0));
    m_clip.x1 = std::max(0, std::min(m_w, box.x1));
    m_clip.y0 = std::max(0, std::min(m_h, box.y0));
    m_clip.y1 = std::max(0, std::min(m_h, box.y1));
    if (m_clip.empty()) m_clip = PixelBox();
}

void Canvas::resetClipRect() { m_clip = PixelBox{0, 0, m_w, m_h}; }

Color4B Canvas::pixelAt(int x, int yFromBottom) const {
    if (x < 0 || x >= m_w || yFromBottom < 0 || yFromBottom >= m_h) return Color4B(0, 0, 0, 0);
    const uint8_t* p = &pixels()[((size_t)(m_h - 1 - yFromBottom) * m_w + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

void Canvas::clear(const Color4B& c) {
    if (m_recorder) return m_recorder->clear(c);
    uint32_t v;
    uint8_t px[4] = {c.r, c.g, c.b, c.a};
    std::memcpy(&v, px, 4);
    uint32_t* p = reinterpret_cast<uint32_t*>(pixels());
    if (m_clip.empty()) return;
    if (m_clip.x0 == 0 && m_clip.x1 == m_w) {
        rows::fillPixels(p + (size_t)m_clip.y0 * m_w, (size_t)(m_clip.y1 - m_clip.y0) * m_w, v);
        return;
    }
    for (int row = m_clip.y0; row < m_clip.y1; ++row)
        rows::fillPixels(p + (size_t)row * m_w + m_clip.x0, (size_t)(m_clip.x1 - m_clip.x0), v);
}

void Canvas::copyFrom(const Canvas& other) {
    if (other.m_w != m_w || other.m_h != m_h) return;
    std::memcpy(pixels(), other.pixels(), (size_t)m_w * m_h * 4);
}

// Pixel rows are top first and a pixel's centre is at (x + 0.5, y + 0.5); world y grows upwards.
static Affine pixelToLocal(const Affine& localToWorld, int frameH) {
    Affine flip;
    flip.d = -1;
    flip.ty = (float)frameH;
    return localToWorld.inverse().concat(flip);
}

void Canvas::quadBounds(const Affine& m, float w, float h, int& xMin, int& yMin, int& xMax, int& yMax) const {
    Vec2 pts[4] = {m.apply(Vec2(0, 0)), m.apply(Vec2(w, 0)), m.apply(Vec2(0, h)), m.apply(Vec2(w, h))};
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (auto& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // World y to pixel rows (top first).
    xMin = std::max(0, (int)std::floor(minX));
    xMax = std::min(m_w, (int)std::ceil(maxX));
    yMin = std::max(0, (int)std::floor(m_h - maxY));
    yMax = std::min(m_h, (int)std::ceil(m_h - minY));
}

bool Canvas::rowSpan(const Affine& P, float u0, float v0, float u1, float v1, int row, int xMin, int xMax,
                     int& x0, int& x1) const {
    double cy = row + 0.5;
    double lo = xMin + 0.5, hi = xMax + 0.5;  // centre range to consider
    double a = lo - 1, b = hi + 1;
    clipLinear(P.a, (double)P.c * cy + P.tx, u0, u1, a, b);
    clipLinear(P.b, (double)P.d * cy + P.ty, v0, v1, a, b);
    if (b <= a) return false;
    // Pixels whose centre x + 0.5 lies in [a, b).
    x0 = std::max(xMin, (int)std::ceil(a - 0.5 - 1e-6));
    x1 = std::min(xMax, (int)std::ceil(b - 0.5 - 1e-6));
    return x1 > x0;
}

void Canvas::drawTexture(const Texture& tex, const Rect& src, const Affine& localToWorld, const Size& localSize,
                         const Color3B& tint, uint8_t opacity) {
    if (m_recorder) return m_recorder->drawTexture(tex, src, localToWorld, localSize, tint, opacity);
    if (tex.getPixelsWide() <= 0 || tex.getPixelsHigh() <= 0) return;
    if (src.size.width <= 0 || src.size.height <= 0 || localSize.width <= 0 || localSize.height <= 0) return;
    if (opacity == 0 && !m_writingStencil) return;
    Affine toLocal = pixelToLocal(localToWorld, m_h);
    float det = localToWorld.a * localToWorld.d - localToWorld.b * localToWorld.c;
    if (std::fabs(det) < 1e-9f) return;
    Affine localToTexel;
    localToTexel.a = src.size.width / localSize.width;
    localToTexel.d = -src.size.height / localSize.height;
    localToTexel.tx = src.origin.x;
    localToTexel.ty = src.origin.y + src.size.height;
    Affine T = localToTexel.concat(toLocal);  // pixel centre -> texel coordinates

    int xMin, yMin, xMax, yMax;
    quadBounds(localToWorld, localSize.width, localSize.height, xMin, yMin, xMax, yMax);
    if (xMin >= xMax || yMin >= yMax) return;

    const int tw = tex.getPixelsWide(), th = tex.getPixelsHigh();
    const uint8_t* texels;
    bool opaqueTex;
    if (m_frame) {
        // Bands draw at once and a picture is premultiplied on its first use: one at a time.
        std::lock_guard<std::mutex> g(s_textureLock);
        texels = tex.premultiplied();
        opaqueTex = tex.isOpaque();
    } else {
        texels = tex.premultiplied();
        opaqueTex = tex.isOpaque();
    }
    if (!texels) return;
    int sx0 = std::max(0, (int)std::floor(src.origin.x)), sy0 = std::max(0, (int)std::floor(src.origin.y));
    int sx1 = std::min(tw, (int)std::ceil(src.getMaxX())) - 1, sy1 = std::min(th, (int)std::ceil(src.getMaxY())) - 1;
    if (sx1 < sx0 || sy1 < sy0) return;

    const float eps = 1e-4f;
    const bool exact = std::fabs(std::fabs(T.a) - 1) < eps && std::fabs(std::fabs(T.d) - 1) < eps &&
                       std::fabs(T.b) < eps && std::fabs(T.c) < eps;
    // Per-channel factors: tint times opacity for colour, opacity for alpha (premultiplied).
    rows::Tint k;
    k.r = div255(tint.r * (uint32_t)opacity);
    k.g = div255(tint.g * (uint32_t)opacity);
    k.b = div255(tint.b * (uint32_t)opacity);
    k.a = opacity;
    const bool plain = k.plain();
    const uint8_t* mask = activeMask();
    const uint32_t thresh = m_alphaThreshold >= 1 ? 256 : (uint32_t)std::max(0.f, m_alphaThreshold * 255);
    const uint32_t* tex32 = reinterpret_cast<const uint32_t*>(texels);
    uint32_t* frame32 = reinterpret_cast<uint32_t*>(pixels());

    // Rotated or skewed pictures get soft edges: the quad grows by half a pixel and pixels near its
    // border are covered in proportion to their distance from it.
    const bool smooth = !exact && !m_writingStencil && (std::fabs(T.b) > eps || std::fabs(T.c) > eps);
    const float u0 = src.origin.x, v0 = src.origin.y, u1 = src.getMaxX(), v1 = src.getMaxY();
    const float gu = std::sqrt(T.a * T.a + T.c * T.c), gv = std::sqrt(T.b * T.b + T.d * T.d);
    float eu0 = u0, ev0 = v0, eu1 = u1, ev1 = v1;
    if (smooth) {
        eu0 -= 0.5f * gu;
        eu1 += 0.5f * gu;
        ev0 -= 0.5f * gv;
        ev1 += 0.5f * gv;
        xMin = std::max(0, xMin - 1);
        yMin = std::max(0, yMin - 1);
        xMax = std::min(m_w, xMax + 1);
        yMax = std::min(m_h, yMax + 1);
    }
    // Without rotation or skew every row covers the same columns and samples the same texel columns:
    // the span (and for a scaled picture the column taps) are worked out once, on the first row.
    const bool upright = T.c == 0 && std::fabs(T.b) < 1e-12;
    bool haveSpan = false;
    int spanX0 = 0, spanX1 = 0;
    bool tapsReady = false;
    int tapX0 = 0, tapCol0 = 0;

    // Spans and sample positions are worked out on the whole frame and only then cut to the clip
    // rectangle, so a clipped redraw gives exactly the pixels of a full one.
    const int cx0 = m_clip.x0, cx1 = m_clip.x1;
    yMin = std::max(yMin, m_clip.y0);
    yMax = std::min(yMax, m_clip.y1);
    for (int row = yMin; row < yMax; ++row) {
        int x0, x1;
        if (upright && haveSpan) {
            // Only whether the row is inside the quad depends on the row.
            double m = (double)T.d * (row + 0.5) + T.ty;
            if (m < ev0 || m >= ev1) continue;
            x0 = spanX0;
            x1 = spanX1;
        } else {
            if (!rowSpan(T, eu0, ev0, eu1, ev1, row, xMin, xMax, x0, x1)) continue;
            if (upright) {
                haveSpan = true;
                spanX0 = x0;
                spanX1 = x1;
            }
        }
        const uint8_t* mrow = mask ? mask + (size_t)row * m_w : nullptr;
        uint8_t* srow = m_writingStencil ? &m_stencil[(size_t)row * m_w] : nullptr;
        double cx = x0 + 0.5, cy = row + 0.5;
        double tu = T.a * cx + T.c * cy + T.tx, tv = T.b * cx + T.d * cy + T.ty;
        if (m_writingStencil && thresh == 256) {
            int a = std::max(x0, cx0), b = std::min(x1, cx1);
            if (b > a) std::memset(srow + a, 1, b - a);
            continue;
        }
        uint32_t* dst = frame32 + (size_t)row * m_w;
        if (exact) {
            int ty = std::min(sy1, std::max(sy0, (int)std::floor(tv)));
            int ix = (int)std::floor(tu);
            int step = T.a > 0 ? 1 : -1;
            // Keep the texel index inside the source columns without a test per pixel.
            if (step > 0) {
                if (ix < sx0) { x0 += sx0 - ix; ix = sx0; }
                x1 = std::min(x1, x0 + (sx1 - ix + 1));
            } else {
                if (ix > sx1) { x0 += ix - sx1; ix = sx1; }
                x1 = std::min(x1, x0 + (ix - sx0 + 1));
            }
            if (x0 < cx0) {
                ix += (cx0 - x0) * step;
                x0 = cx0;
            }
            x1 = std::min(x1, cx1);
            if (x1 <= x0) continue;
            const uint32_t* trow = tex32 + (size_t)ty * tw;
            if (srow) {
                for (int x = x0; x < x1; ++x, ix += step)
                    if (div255((trow[ix] >> 24) * k.a) > thresh) srow[x] = 1;
                continue;
            }
            if (plain && !mrow && step > 0 && opaqueTex) {
                std::memcpy(dst + x0, trow + ix, (size_t)(x1 - x0) * 4);  // an opaque picture is copied
                continue;
            }
            rows::texelRow(rows::Span{dst, mrow, x0, x1}, trow, ix, step, k);
            continue;
        }
        // Bilinear: sample at texel centres, 16.16 fixed point along the row.
        rows::Walk w;
        w.fu = (int32_t)std::lround((tu - 0.5) * 65536.0);
        w.fv = (int32_t)std::lround((tv - 0.5) * 65536.0);
        w.du = (int32_t)std::lround(T.a * 65536.0);
        w.dv = (int32_t)std::lround(T.b * 65536.0);
        rows::Edge e;
        e.on = smooth;
        e.eu = (float)tu;
        e.ev = (float)tv;
        e.su = T.a;
        e.sv = T.b;
        e.u0 = u0;
        e.v0 = v0;
        e.u1 = u1;
        e.v1 = v1;
        e.gu = gu;
        e.gv = gv;
        const int fullX0 = x0;
        if (x0 < cx0) {
            // Step to the clip edge as the loop would (the float sums one add at a time).
            int skip = cx0 - x0;
            w.fu += skip * w.du;
            w.fv += skip * w.dv;
            for (int i = 0; i < skip; ++i) {
                e.eu += e.su;
                e.ev += e.sv;
            }
            x0 = cx0;
        }
        x1 = std::min(x1, cx1);
        if (x1 <= x0) continue;
        const rows::Texels texSrc{tex32, tw, sx0, sy0, sx1, sy1};
        if (srow) {
            // Stencil: the untinted sample's alpha times opacity against the threshold; no mask.
            rows::Tint none;
            for (int x = x0; x < x1; ++x, w.fu += w.du, w.fv += w.dv) {
                int ix = w.fu >> 16, iy = w.fv >> 16;
                uint32_t wx = (w.fu >> 8) & 255, wy = (w.fv >> 8) & 255;
                int ax = std::min(sx1, std::max(sx0, ix)), bx = std::min(sx1, std::max(sx0, ix + 1));
                int ay = std::min(sy1, std::max(sy0, iy)), by = std::min(sy1, std::max(sy0, iy + 1));
                const uint32_t* r0 = tex32 + (size_t)ay * tw;
                const uint32_t* r1 = tex32 + (size_t)by * tw;
                uint32_t t = rows::bilinear(r0[ax], r0[bx], r1[ax], r1[bx], wx, wy, none);
                if (t >= 0x01000000u && div255((t >> 24) * k.a) > thresh) srow[x] = 1;
            }
            continue;
        }
        if (!upright || w.dv != 0) {
            rows::sampleRow(rows::Span{dst, mrow, x0, x1}, texSrc, w, e, k);
            continue;
        }
        // Upright and scaled: the row's two texel rows are mixed once per texel column, then each
        // pixel mixes two columns with its own weight (the same sums as sampling pixel by pixel).
        if (!tapsReady) {
            tapsReady = true;
            tapX0 = fullX0;
            int n = spanX1 - fullX0;
            m_taps.resize((size_t)std::max(0, n));
            int32_t fu = (int32_t)std::lround((tu - 0.5) * 65536.0);  // at the span start
            int lo = sx1, hi = sx0;
            for (int i = 0; i < n; ++i, fu += w.du) {
                int ix = fu >> 16;
                rows::Tap& t = m_taps[i];
                int a = std::min(sx1, std::max(sx0, ix)), b = std::min(sx1, std::max(sx0, ix + 1));
                t.a = a;
                t.w = b == a ? 0 : (fu >> 8) & 255;  // clamped to one column: that column exactly
                lo = std::min(lo, a);
                hi = std::max(hi, b);
            }
            tapCol0 = lo;
            for (rows::Tap& t : m_taps) t.a -= lo;
            // One entry more than the columns: the right neighbour of the last one, never weighed.
            m_mixed.assign((size_t)std::max(0, hi - lo + 2), 0);
        }
        int iy = w.fv >> 16;
        uint32_t wy = (w.fv >> 8) & 255;
        int ay = std::min(sy1, std::max(sy0, iy)), by = std::min(sy1, std::max(sy0, iy + 1));
        rows::mixRows(m_mixed.data(), tex32 + (size_t)ay * tw + tapCol0, tex32 + (size_t)by * tw + tapCol0,
                      (int)m_mixed.size() - 1, wy);
        rows::tapRow(rows::Span{dst, mrow, x0, x1}, m_mixed.data(), m_taps.data() + (x0 - tapX0), k);
    }
}

void Canvas::fillRect(const Affine& localToWorld, const Size& size, const Color4B& color) {
    if (m_recorder) return m_recorder->fillRect(localToWorld, size, color);
    if (size.width <= 0 || size.height <= 0) return;
    if (color.a == 0 && !m_writingStencil) return;
    float det = localToWorld.a * localToWorld.d - localToWorld.b * localToWorld.c;
    if (std::fabs(det) < 1e-9f) return;
    Affine P = pixelToLocal(localToWorld, m_h);
    int xMin, yMin, xMax, yMax;
    quadBounds(localToWorld, size.width, size.height, xMin, yMin, xMax, yMax);
    uint32_t a = color.a;
    uint32_t r = div255(color.r * a), g = div255(color.g * a), b = div255(color.b * a);
    const uint8_t* mask = activeMask();
    bool stencilHit = m_alphaThreshold >= 1 || a > (uint32_t)std::max(0.f, m_alphaThreshold * 255);
    uint32_t* frame32 = reinterpret_cast<uint32_t*>(pixels());
    yMin = std::max(yMin, m_clip.y0);
    yMax = std::min(yMax, m_clip.y1);
    for (int row = yMin; row < yMax; ++row) {
        int x0, x1;
        if (!rowSpan(P, 0, 0, size.width, size.height, row, xMin, xMax, x0, x1)) continue;
        x0 = std::max(x0, m_clip.x0);
        x1 = std::min(x1, m_clip.x1);
        if (x1 <= x0) continue;
        if (m_writingStencil) {
            if (stencilHit) std::memset(&m_stencil[(size_t)row * m_w + x0], 1, x1 - x0);
            continue;
        }
        const uint8_t* mrow = mask ? mask + (size_t)row * m_w : nullptr;
        rows::solidRow(rows::Span{frame32 + (size_t)row * m_w, mrow, x0, x1}, pack(r, g, b, a));
    }
}

void Canvas::fillCircle(const Affine& m, const Vec2& center, float radius, const Color4B& color) {
    if (m_recorder) return m_recorder->fillCircle(m, center, radius, color);
    if (radius <= 0) return;
    if (color.a == 0 && !m_writingStencil) return;
    float det = m.a * m.d - m.b * m.c;
    if (std::fabs(det) < 1e-9f) return;
    Affine P = pixelToLocal(m, m_h);
    Vec2 c = m.apply(center);
    float ex = radius * std::sqrt(m.a * m.a + m.c * m.c) + 1, ey = radius * std::sqrt(m.b * m.b + m.d * m.d) + 1;
    int xMin = std::max(0, (int)std::floor(c.x - ex)), xMax = std::min(m_w, (int)std::ceil(c.x + ex));
    int yMin = std::max(0, (int)std::floor(m_h - c.y - ey)), yMax = std::min(m_h, (int)std::ceil(m_h - c.y + ey));
    xMin = std::max(xMin, m_clip.x0);
    xMax = std::min(xMax, m_clip.x1);
    yMin = std::max(yMin, m_clip.y0);
    yMax = std::min(yMax, m_clip.y1);
    float pixelsPerUnit = std::sqrt(std::fabs(det));
    const uint8_t* mask = activeMask();
    uint32_t thresh = m_alphaThreshold >= 1 ? 0 : (uint32_t)std::max(0.f, m_alphaThreshold * 255);
    for (int row = yMin; row < yMax; ++row) {
        float cy = row + 0.5f;
        uint8_t* dst = &pixels()[((size_t)row * m_w + xMin) * 4];
        const uint8_t* mrow = mask ? mask + (size_t)row * m_w : nullptr;
        for (int x = xMin; x < xMax; ++x, dst += 4) {
            float cx = x + 0.5f;
            float lx = P.a * cx + P.c * cy + P.tx - center.x, ly = P.b * cx + P.d * cy + P.ty - center.y;
            float dist = std::sqrt(lx * lx + ly * ly);
            float cover = (radius - dist) * pixelsPerUnit + 0.5f;
            if (cover <= 0) continue;
            uint32_t cov = cover >= 1 ? 255 : (uint32_t)(cover * 255);
            if (m_writingStencil) {
                if (cov >= 128 && div255(cov * color.a) >= thresh) m_stencil[(size_t)row * m_w + x] = 1;
                continue;
            }
            if (mrow && !mrow[x]) continue;
            uint32_t a = div255(cov * color.a);
            rows::blendPixel(*reinterpret_cast<uint32_t*>(dst), pack(div255(color.r * a), div255(color.g * a),
                                                                     div255(color.b * a), a));
        }
    }
}

void Canvas::beginStencil(float alphaThreshold) {
    if (m_recorder) return m_recorder->beginStencil(alphaThreshold);
    if (m_writingStencil) {
        // A clipping node inside a stencil: its parts simply add to the enclosing stencil.
        m_nestedInStencil.push_back(true);
        return;
    }
    m_nestedInStencil.push_back(false);
    m_writingStencil = true;
    m_alphaThreshold = alphaThreshold;
    // Only the clip rectangle is ever read or drawn, so only it is cleared.
    m_stencil.resize((size_t)m_w * m_h);
    for (int row = m_clip.y0; row < m_clip.y1; ++row)
        std::memset(&m_stencil[(size_t)row * m_w + m_clip.x0], 0, m_clip.x1 - m_clip.x0);
}

void Canvas::beginClippedContent(bool inverted) {
    if (m_recorder) return m_recorder->beginClippedContent(inverted);
    if (m_nestedInStencil.empty() || m_nestedInStencil.back() || !m_writingStencil) return;
    m_writingStencil = false;
    std::vector<uint8_t> mask;
    if (!m_spare.empty()) {
        mask.swap(m_spare.back());
        m_spare.pop_back();
    }
    mask.resize((size_t)m_w * m_h);
    const uint8_t* parent = activeMask();
    // Inside the clip rectangle only: pixels outside it are neither drawn nor read.
    const size_t n = (size_t)(m_clip.x1 - m_clip.x0);
    for (int row = m_clip.y0; row < m_clip.y1; ++row) {
        size_t off = (size_t)row * m_w + m_clip.x0;
        uint8_t* m = mask.data() + off;
        const uint8_t* st = m_stencil.data() + off;
        if (parent) {
            const uint8_t* pa = parent + off;
            for (size_t i = 0; i < n; ++i) m[i] = pa[i] & (inverted ? st[i] ^ 1 : st[i]);
        } else if (inverted) {
            for (size_t i = 0; i < n; ++i) m[i] = st[i] ^ 1;
        } else {
            std::memcpy(m, st, n);
        }
    }
    m_masks.push_back(std::move(mask));
    m_inverted.push_back(inverted);
}

void Canvas::endClip() {
    if (m_recorder) return m_recorder->endClip();
    if (m_nestedInStencil.empty()) return;
    bool nested = m_nestedInStencil.back();
    m_nestedInStencil.pop_back();
    if (nested) return;
    if (m_writingStencil) {  // the stencil was never closed: drop it
        m_writingStencil = false;
        return;
    }
    if (m_masks.empty()) return;
    m_spare.push_back(std::move(m_masks.back()));
    m_masks.pop_back();
    m_inverted.pop_back();
}

bool Canvas::savePNG(const std::string& path) const { return writePNG(pixels(), m_w, m_h, path); }

}  // namespace ze
