// Frame draw lists: recording, the damage between two frames (common draws matched in order, the
// rest damaged), and clipped replay.
#include "render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace ze {

namespace {

// Folds v into h so that the order of the calls matters: the same values mixed in another order
// give another hash.
inline uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
// Returns the bit pattern, not the number, widened to 64 bits so that callers can shift a second
// value into the upper half. 0.0 and -0.0 therefore hash differently although they compare equal.
inline uint64_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline uint64_t hashAffine(uint64_t h, const Affine& m) {
    h = mix(h, bits(m.a) | bits(m.b) << 32);
    h = mix(h, bits(m.c) | bits(m.d) << 32);
    return mix(h, bits(m.tx) | bits(m.ty) << 32);
}
inline bool sameAffine(const Affine& x, const Affine& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}
inline uint64_t packColor(const Color4B& c) { return uint64_t(c.r) | uint64_t(c.g) << 8 | uint64_t(c.b) << 16 | uint64_t(c.a) << 24; }

// An empty box adds nothing. Without the two early returns, a default box at 0,0 would stretch
// every union to the top-left corner of the frame.
inline PixelBox unite(const PixelBox& a, const PixelBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Boxes are half-open, so two that only share an edge do not touch: columns 0..10 and 10..20 have
// no pixel in common.
inline bool touches(const PixelBox& a, const PixelBox& b) {
    return !a.empty() && !b.empty() && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}
inline long area(const PixelBox& b) { return b.empty() ? 0 : long(b.x1 - b.x0) * long(b.y1 - b.y0); }

// Two damaged boxes are drawn as one when that costs little more than drawing both: replaying a
// box walks the whole list, so a few larger boxes beat many small ones.
const long kMergeSlack = 48 * 48;
const size_t kMaxBoxes = 8;

// Adds b while keeping the boxes apart: no two in the list touch or are cheap to merge. Two 10x10
// boxes at x 0 and x 50 merge, as their union of 600 pixels is below 200 + 2304. Two 100x100 boxes
// at x 0 and x 200 stay separate, as 30000 exceeds 20000 + 2304.
void addBox(std::vector<PixelBox>& boxes, PixelBox b) {
    if (b.empty()) return;
    for (;;) {
        bool merged = false;
        for (size_t i = 0; i < boxes.size(); ++i) {
            PixelBox u = unite(boxes[i], b);
            if (touches(boxes[i], b) || area(u) <= area(boxes[i]) + area(b) + kMergeSlack) {
                b = u;
                // The grown box may now reach boxes that were passed over before, so the scan
                // starts again. Each merge removes one box, which ends the loop.
                boxes.erase(boxes.begin() + long(i));
                merged = true;
                break;
            }
        }
        if (!merged) break;
    }
    boxes.push_back(b);
    while (boxes.size() > kMaxBoxes) {
        // Merge the pair that grows least.
        size_t bi = 0, bj = 1;
        // Negative means no pair seen yet. Real growth is above kMergeSlack here, because cheaper
        // pairs were already merged.
        long best = -1;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                long grow = area(unite(boxes[i], boxes[j])) - area(boxes[i]) - area(boxes[j]);
                if (best < 0 || grow < best) {
                    best = grow;
                    bi = i;
                    bj = j;
                }
            }
        PixelBox u = unite(boxes[bi], boxes[bj]);
        // bj is greater than bi, so erasing it first leaves index bi valid.
        boxes.erase(boxes.begin() + long(bj));
        boxes.erase(boxes.begin() + long(bi));
        // Goes through addBox again because the union may touch other boxes. Two boxes left and at
        // most one comes back, so the list shrinks.
        addBox(boxes, u);
    }
}

}  // namespace

// Must come before recording: the frame size set here clamps and flips the box of each draw.
void DrawList::begin(int frameW, int frameH) {
    m_w = frameW;
    m_h = frameH;
    m_ops.clear();
    m_open.clear();
}

void DrawList::end() {
    // A group left open (a stencil never closed) covers the rest of the list.
    while (!m_open.empty()) endClip();
}

// Bounding box in frame rows of a transformed w by h rectangle. In a frame 100 high, world y
// 10..20 becomes rows 79..91: the top edge gives 100 - 20 - 1, the bottom edge 100 - 10 + 1.
PixelBox DrawList::quadBox(const Affine& m, float w, float h) const {
    Rect r = m.boundsOf(Size(w, h));
    // World y grows upwards, rows go down; one pixel of margin for sampling at the edges.
    PixelBox b;
    b.x0 = std::max(0, (int)std::floor(r.getMinX()) - 1);
    b.x1 = std::min(m_w, (int)std::ceil(r.getMaxX()) + 1);
    b.y0 = std::max(0, (int)std::floor(m_h - r.getMaxY()) - 1);
    b.y1 = std::min(m_h, (int)std::ceil(m_h - r.getMinY()) + 1);
    if (b.empty()) b = PixelBox();
    return b;
}

// Hashes what the op draws and moves it into the list, so the caller's op is spent afterwards. Box
// and match stay out of the hash: match is a list index, which would shift whenever an earlier
// draw is added or removed.
void DrawList::push(Op& op) {
    uint64_t h = mix(0, uint64_t(op.kind));
    h = mix(h, reinterpret_cast<uintptr_t>(op.tex.get()));
    h = mix(h, bits(op.src.origin.x) | bits(op.src.origin.y) << 32);
    h = mix(h, bits(op.src.size.width) | bits(op.src.size.height) << 32);
    h = hashAffine(h, op.m);
    h = mix(h, bits(op.size.width) | bits(op.size.height) << 32);
    h = mix(h, bits(op.center.x) | bits(op.center.y) << 32);
    h = mix(h, bits(op.radius) | packColor(op.color) << 32);
    h = mix(h, bits(op.threshold) | uint64_t(op.inverted) << 32);
    op.hash = h;
    m_ops.push_back(std::move(op));
}

void DrawList::clear(const Color4B& c) {
    // Value-initialised, here and in the other recorders, because push() hashes fields this kind
    // does not use; they must be equal from frame to frame.
    Op op{};
    op.kind = Kind::Clear;
    op.color = c;
    op.box = PixelBox{0, 0, m_w, m_h};
    push(op);
}

void DrawList::drawTexture(const Texture& tex, const Rect& src, const Affine& localToWorld, const Size& localSize,
                           const Color3B& tint, uint8_t opacity) {
    Op op{};
    op.kind = Kind::Texture;
    // The texture's address is its identity in both the hash and same().
    op.tex.reset(const_cast<Texture*>(&tex));
    op.src = src;
    op.m = localToWorld;
    op.size = localSize;
    op.color = Color4B(tint, opacity);
    op.box = quadBox(localToWorld, localSize.width, localSize.height);
    push(op);
}

void DrawList::fillRect(const Affine& localToWorld, const Size& size, const Color4B& color) {
    Op op{};
    op.kind = Kind::Rect;
    op.m = localToWorld;
    op.size = size;
    op.color = color;
    op.box = quadBox(localToWorld, size.width, size.height);
    push(op);
}

void DrawList::fillCircle(const Affine& m, const Vec2& center, float radius, const Color4B& color) {
    Op op{};
    op.kind = Kind::Circle;
    op.m = m;
    op.center = center;
    op.radius = radius;
    op.color = color;
    Vec2 c = m.apply(center);
    // Half extents of the transformed circle: the radius times the length of the matrix row for
    // that axis, plus two pixels of margin. With a = 2, c = 0 and radius 5, ex is 12.
    float ex = radius * std::sqrt(m.a * m.a + m.c * m.c) + 2, ey = radius * std::sqrt(m.b * m.b + m.d * m.d) + 2;
    PixelBox b;
    b.x0 = std::max(0, (int)std::floor(c.x - ex));
    b.x1 = std::min(m_w, (int)std::ceil(c.x + ex));
    b.y0 = std::max(0, (int)std::floor(m_h - c.y - ey));
    b.y1 = std::min(m_h, (int)std::ceil(m_h - c.y + ey));
    // The negated test also rejects a NaN radius, which radius <= 0 would let through.
    op.box = b.empty() || !(radius > 0) ? PixelBox() : b;
    push(op);
}

void DrawList::beginStencil(float alphaThreshold) {
    Op op{};
    op.kind = Kind::Stencil;
    op.threshold = alphaThreshold;
    // Stores the index the op is about to get, so this has to precede push().
    m_open.push_back(m_ops.size());
    push(op);
}

void DrawList::beginClippedContent(bool inverted) {
    Op op{};
    op.kind = Kind::Content;
    op.inverted = inverted;
    // Remembers the innermost open group, so that endClip() can tell this op from the content
    // marks of nested groups.
    op.match = m_open.empty() ? 0 : m_open.back();
    push(op);
}

// Closes the innermost group and links its two ends. With the stencil at index 3 and three ops
// after it, this op lands at 7: op 3 gets match 7 and this one match 3.
void DrawList::endClip() {
    Op op{};
    op.kind = Kind::EndClip;
    if (m_open.empty()) {  // unbalanced: the canvas ignores it too
        push(op);
        return;
    }
    size_t start = m_open.back();
    m_open.pop_back();
    PixelBox box;
    // Nested groups are covered too, since their ops lie in the same range.
    for (size_t i = start + 1; i < m_ops.size(); ++i) box = unite(box, m_ops[i].box);
    op.match = start;
    op.box = box;
    m_ops[start].match = m_ops.size();
    m_ops[start].box = box;
    // The clip ops carry the box of the whole group, so a changed threshold or inversion damages
    // everything the group can paint.
    for (size_t i = start + 1; i < m_ops.size(); ++i)
        if (m_ops[i].kind == Kind::Content && m_ops[i].match == start) m_ops[i].box = box;
    push(op);
}

// The hash rejects most differing pairs cheaply; the fields are still compared because different
// draws can share a hash. Clip ops compare only their own setting, as changed draws inside a group
// are damaged by themselves.
bool DrawList::same(const Op& a, const Op& b) {
    if (a.hash != b.hash || a.kind != b.kind) return false;
    switch (a.kind) {
        case Kind::Clear: return a.color == b.color;
        case Kind::Texture:
            return a.tex.get() == b.tex.get() && a.src.origin == b.src.origin && a.src.size == b.src.size &&
                   sameAffine(a.m, b.m) && a.size == b.size && a.color == b.color;
        case Kind::Rect: return sameAffine(a.m, b.m) && a.size == b.size && a.color == b.color;
        case Kind::Circle:
            return sameAffine(a.m, b.m) && a.center == b.center && a.radius == b.radius && a.color == b.color;
        case Kind::Stencil: return a.threshold == b.threshold;
        case Kind::Content: return a.inverted == b.inverted;
        case Kind::EndClip: return true;
    }
    return false;
}

// Matched draws keep their order in both lists, so at any pixel covered only by matched draws both
// frames paint the same sequence: the pixel is unchanged. Every unmatched draw's box is damaged.
// Matching: common ends first, then draws that occur once in each side, longest run in order,
// recursing between them (a patience diff).
void DrawList::diffRange(const DrawList& A, size_t a0, size_t a1, const DrawList& B, size_t b0, size_t b1,
                         std::vector<PixelBox>& out) {
    const std::vector<Op>& a = A.m_ops;
    const std::vector<Op>& b = B.m_ops;
    while (a0 < a1 && b0 < b1 && same(a[a0], b[b0])) ++a0, ++b0;
    while (a0 < a1 && b0 < b1 && same(a[a1 - 1], b[b1 - 1])) --a1, --b1;
    // One side is used up, so the rest was added or removed. Old boxes count as well as new ones:
    // pixels a removed draw leaves behind need repainting.
    if (a0 == a1 || b0 == b1) {
        for (size_t i = a0; i < a1; ++i) addBox(out, a[i].box);
        for (size_t i = b0; i < b1; ++i) addBox(out, b[i].box);
        return;
    }
    struct Count {
        int na = 0, nb = 0;
        // Later duplicates overwrite the index, so it identifies a draw only where its count is 1.
        size_t ia = 0, ib = 0;
    };
    std::unordered_map<uint64_t, Count> counts;
    counts.reserve((a1 - a0) + (b1 - b0));
    for (size_t i = a0; i < a1; ++i) {
        Count& c = counts[a[i].hash];
        ++c.na;
        c.ia = i;
    }
    for (size_t i = b0; i < b1; ++i) {
        Count& c = counts[b[i].hash];
        ++c.nb;
        c.ib = i;
    }
    std::vector<std::pair<size_t, size_t>> pairs;  // (index in a, index in b)
    for (size_t i = a0; i < a1; ++i) {
        const Count& c = counts[a[i].hash];
        // A hash collision within one side only raises the count and costs an anchor; one across
        // the sides is caught by same().
        if (c.na == 1 && c.nb == 1 && same(a[i], b[c.ib])) pairs.emplace_back(i, c.ib);
    }
    // Longest increasing run of b indexes (pairs are in a order already).
    std::vector<size_t> tails, prev(pairs.size(), SIZE_MAX), tailIdx;
    // tails[p] is the smallest b index that ends an increasing run of p + 1 pairs, and tailIdx[p]
    // is its pair. For b indexes 4, 1, 2, tails goes from [4] to [1] to [1, 2], so the run kept is
    // 1, 2.
    for (size_t k = 0; k < pairs.size(); ++k) {
        size_t v = pairs[k].second;
        size_t pos = size_t(std::lower_bound(tails.begin(), tails.end(), v) - tails.begin());
        if (pos == tails.size()) {
            tails.push_back(v);
            tailIdx.push_back(k);
        } else {
            tails[pos] = v;
            tailIdx[pos] = k;
        }
        prev[k] = pos > 0 ? tailIdx[pos - 1] : SIZE_MAX;
    }
    if (tails.empty()) {
        for (size_t i = a0; i < a1; ++i) addBox(out, a[i].box);
        for (size_t i = b0; i < b1; ++i) addBox(out, b[i].box);
        return;
    }
    std::vector<std::pair<size_t, size_t>> anchors;
    // Follows the links from the last pair of the longest run, which yields the anchors backwards.
    for (size_t k = tailIdx.back(); k != SIZE_MAX; k = prev[k]) anchors.push_back(pairs[k]);
    std::reverse(anchors.begin(), anchors.end());
    size_t pa = a0, pb = b0;
    for (const auto& an : anchors) {
        // Anchors belong to neither sub-range, so ranges shrink and the recursion ends. A draw
        // repeated in the full range may be unique within a gap and match there.
        diffRange(A, pa, an.first, B, pb, an.second, out);
        pa = an.first + 1;
        pb = an.second + 1;
    }
    diffRange(A, pa, a1, B, pb, b1, out);
}

// Returns separate boxes that cover every pixel that may differ between the frames; an empty
// result means there is nothing to redraw. Frames of different size are damaged whole.
std::vector<PixelBox> DrawList::damage(const DrawList& before, const DrawList& after) {
    std::vector<PixelBox> out;
    if (before.m_w != after.m_w || before.m_h != after.m_h) {
        out.push_back(PixelBox{0, 0, after.m_w, after.m_h});
        return out;
    }
    diffRange(before, 0, before.m_ops.size(), after, 0, after.m_ops.size(), out);
    for (PixelBox& b : out) {
        b.x0 = std::max(0, b.x0);
        b.y0 = std::max(0, b.y0);
        b.x1 = std::min(after.m_w, b.x1);
        b.y1 = std::min(after.m_h, b.y1);
    }
    out.erase(std::remove_if(out.begin(), out.end(), [](const PixelBox& b) { return b.empty(); }), out.end());
    return out;
}

// Repaints one box in recorded order and returns the number of clears and draws issued, not
// counting clip calls. Groups must be closed by end() first, since the canvas's clip box may not
// change while a clip is open.
size_t DrawList::replay(Canvas& canvas, const PixelBox& box) const {
    if (box.empty()) return 0;
    canvas.setClipBox(box);
    size_t calls = 0;
    for (size_t i = 0; i < m_ops.size(); ++i) {
        const Op& op = m_ops[i];
        switch (op.kind) {
            case Kind::Clear:
                canvas.clear(op.color);
                ++calls;
                break;
            case Kind::Texture:
                // Skipping is also right for draws that mark a stencil: the mask pixels they would
                // set lie outside the box.
                if (!touches(op.box, box)) break;
                canvas.drawTexture(*op.tex.get(), op.src, op.m, op.size, Color3B(op.color.r, op.color.g, op.color.b),
                                   op.color.a);
                ++calls;
                break;
            case Kind::Rect:
                if (!touches(op.box, box)) break;
                canvas.fillRect(op.m, op.size, op.color);
                ++calls;
                break;
            case Kind::Circle:
                if (!touches(op.box, box)) break;
                canvas.fillCircle(op.m, op.center, op.radius, op.color);
                ++calls;
                break;
            case Kind::Stencil:
                // A clip group wholly outside the box changes none of its pixels.
                if (op.match > i && !touches(op.box, box)) {
                    // Jumps to the matching EndClip, which the loop's increment then steps over,
                    // so begin and end are skipped together and the canvas stays balanced.
                    i = op.match;
                    break;
                }
                canvas.beginStencil(op.threshold);
                break;
            case Kind::Content: canvas.beginClippedContent(op.inverted); break;
            case Kind::EndClip: canvas.endClip(); break;
        }
    }
    canvas.resetClipRect();
    return calls;
}

size_t DrawList::replay(Canvas& canvas) const { return replay(canvas, PixelBox{0, 0, canvas.width(), canvas.height()}); }

}  // namespace ze
