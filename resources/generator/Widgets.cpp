// Drawing of tiles, boards, buttons, icons, arrows, the hand and the backgrounds.
#include "Widgets.h"

#include <algorithm>
#include <cmath>

namespace resgen {

namespace {

// Indexed by tile exponent: entry 0 is the zero tile and entry k colours the value 2^k, so entry
// 11 is the 2048 tile. tileColor clamps to the last index, 16, so a longer table needs that limit
// raised with it.
const int kTileRgb[17][3] = {{139, 139, 122}, {242, 219, 177}, {239, 174, 115}, {239, 142, 82}, {247, 121, 0},
                             {230, 89, 58},   {244, 234, 166}, {228, 227, 152}, {238, 217, 118}, {238, 198, 0},
                             {162, 235, 233}, {120, 234, 231}, {8, 229, 222},   {29, 167, 163},  {0, 160, 255},
                             {0, 100, 255},   {15, 254, 36}};

const float kPi = 3.14159265f;

// Small deterministic random numbers for decorations.
struct Rng {
    unsigned long long s;
    // The unsigned seed is widened to 64 bits by the multiplication, and any overflow wraps, which
    // is well defined for unsigned types. The added constant gives seed 0 a non-zero starting
    // state.
    explicit Rng(unsigned seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    float next()
    {
        // splitmix64: well spread even for neighbouring seeds.
        unsigned long long z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Keeps the top 24 bits and divides by 2^24. A float holds 24 bits exactly, so the result
        // is at least 0 and never rounds up to 1, which the colour choice in decoTiles relies on.
        return (z >> 40) / 16777216.0f;
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

Shape rotated(const Shape& s, float angle, float px, float py)
{
    // Rotates the shape by angle (radians, clockwise on screen) about (px, py).
    Shape o;
    // The distance function is copied into the lambda, so the returned shape stays usable after s
    // is gone.
    DistFn f = s.dist;
    float ca = std::cos(angle), sa = std::sin(angle);
    // The sampled point is turned backwards and looked up in the unrotated shape. With a quarter
    // turn, the pixel one unit below the pivot reads the old shape one unit to its right, so what
    // was on the right ends up below, which is clockwise with y pointing down.
    o.dist = [=](float x, float y) {
        float dx = x - px, dy = y - py;
        return f(px + dx * ca + dy * sa, py - dx * sa + dy * ca);
    };
    // The farthest corner of the old box from the pivot gives a radius that holds the shape at any
    // angle. A 10 by 10 square turned about its centre gets r = 7.07, so its new box is about 14.1
    // wide: roomier than needed, but it cannot clip.
    float r = 0;
    for (float cx : {s.x0, s.x1})
        for (float cy : {s.y0, s.y1}) r = std::max(r, std::hypot(cx - px, cy - py));
    o.x0 = px - r; o.y0 = py - r; o.x1 = px + r; o.y1 = py + r;
    return o;
}

// Each tile takes its random numbers in a fixed order: size, x, y, angle, then a colour if
// colourful is set. Adding, removing or reordering a draw moves the later tiles in every
// background that uses this function.
void decoTiles(Canvas& c, unsigned seed, int count, float alpha, bool colourful, float minS, float maxS,
               float yFrom, float yTo)
{
    // Jittered grid, three per row, so the decorations spread evenly.
    Rng rng(seed);
    // Rounds up, so 7 tiles get 3 rows with the last one part filled. A count of 0 draws nothing
    // because the loop does not run.
    int rows = (count + 2) / 3;
    float cw = c.width() / 3.0f, ch = (yTo - yFrom) / rows;
    for (int i = 0; i < count; ++i) {
        float s = rng.range(minS, maxS);
        // The jitter places the tile's centre between 15% and 85% of its column, and half the size
        // is then taken off to get the left edge. On a 720 wide canvas a centre can be at 36, so a
        // 110 pixel tile may start at -19 and run off the picture.
        float x = (i % 3 + rng.range(0.15f, 0.85f)) * cw - s / 2;
        float y = yFrom + (i / 3 + rng.range(0.15f, 0.85f)) * ch - s / 2;
        float ang = rng.range(-0.35f, 0.35f);
        // next() stays below 1, so the index runs from 1 to 9 and leaves out the zero tile's grey
        // and the colours from 1024 upwards.
        Col col = colourful ? tileColor(1 + static_cast<int>(rng.next() * 9)) : Col{1, 1, 1, 1};
        Shape sh = rotated(roundRect(x, y, s, s, s * 0.18f), ang, x + s / 2, y + s / 2);
        c.shadow(sh, Col{0, 0, 0, alpha * 0.25f}, s * 0.08f, 0, s * 0.05f);
        c.fill(sh, withAlpha(col, alpha));
    }
}

}  // namespace

Col tileColor(int idx)
{
    // Indexes outside the table share the nearest end: -1 gets the colour of 0 and 17 that of 16.
    // tileValue has no such upper limit, so a larger tile still shows its own number.
    idx = std::max(0, std::min(16, idx));
    return rgb(kTileRgb[idx][0], kTileRgb[idx][1], kTileRgb[idx][2]);
}

// The index is a power of two exponent: 1 gives 2 and 11 gives 2048. It must stay below 31 for the
// result to fit a 32-bit int.
int tileValue(int idx) { return idx <= 0 ? 0 : (1 << idx); }
Col boardColor() { return rgb(186, 174, 164); }
Col cellColor() { return rgb(205, 190, 180); }

void drawTileBody(Canvas& c, float x, float y, float size, const Col& tint, float radius)
{
    // Scales brightness but leaves alpha alone, so a translucent tint stays equally translucent on
    // the rim and the face.
    auto t = [&](float v) { return Col{v * tint.r, v * tint.g, v * tint.b, tint.a}; };
    Shape body = roundRect(x, y, size, size, radius);
    // Bottom rim slightly darker, face almost white with a faint top-to-bottom fall-off,
    // so that a tinted tile keeps its colour and still reads as a raised square.
    c.fill(body, t(0.86f));
    // The face sits slightly high on the body. For size 100 it leaves 2 pixels at each side, 1.5
    // at the top and 5.5 at the bottom, and that wider bottom strip is the visible rim.
    Shape face = roundRect(x + size * 0.02f, y + size * 0.015f, size * 0.96f, size * 0.93f, radius * 0.9f);
    Col top = t(1.0f), bottom = t(0.965f);
    c.fill(face, vgrad(y, top, y + size, bottom));
    // Shrinking the face first keeps the shine off the edge; the square-cornered rectangle then
    // cuts it to the top 45%. Its alpha follows the tint's alpha so that faded tiles do not keep a
    // full-strength shine.
    Shape gloss = intersect(grow(face, -size * 0.03f), roundRect(x, y, size, size * 0.45f, 0));
    c.fill(gloss, vgrad(y, Col{1, 1, 1, 0.35f * tint.a}, y + size * 0.45f, Col{1, 1, 1, 0}));
}

void drawNumberTile(Canvas& c, float x, float y, float size, int idx)
{
    float r = size * 0.12f;
    // A negative index means an empty cell and gets no number. Index 0 is different: it draws a
    // real tile showing "0".
    if (idx < 0) {
        drawTileBody(c, x, y, size, cellColor(), r);
        return;
    }
    drawTileBody(c, x, y, size, tileColor(idx), r);
    std::string txt = std::to_string(tileValue(idx));
    TextStyle st;
    st.lang = Lang::En;
    st.size = static_cast<int>(size * 0.45f);
    st.color = rgb(0, 0, 0);
    // The size set above is the upper limit for the fit. A 100 pixel tile starts from 45 and
    // shrinks when the digits are wider than 80, so short numbers share one size and long ones get
    // smaller.
    st.size = fitSize(txt, st, static_cast<int>(size * 0.8f));
    // The face runs from 1.5% to 94.5% of the tile, so its middle is at 48%, and the number is
    // centred there instead of on the body.
    drawText(c, txt, st, x + size / 2, y + size * 0.48f);
}

// Paints the panel, an empty cell at each position, and then the tiles on top. The returned Board
// carries the geometry that drawBoardTile and highlightCell need to hit the same cells later.
Board drawBoard(Canvas& c, float x, float y, float cell, int cols, int rows, const std::vector<int>& vals)
{
    Board b;
    b.x = x; b.y = y; b.cell = cell; b.cols = cols; b.rows = rows;
    Shape panel = roundRect(x, y, b.w(), b.h(), 14);
    c.shadow(panel, Col{0, 0, 0, 0.22f}, 10, 0, 6);
    c.fill(panel, boardColor());
    // The gap is left on both sides of a cell, so a 100 pixel cell shows an 88 pixel square with
    // 12 pixels between neighbours.
    float gap = cell * 0.06f;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k) {
            float cx = b.cx(k) - cell / 2 + gap, cy = b.cy(r) - cell / 2 + gap;
            drawNumberTile(c, cx, cy, cell - 2 * gap, -1);
            // Values are stored row by row. A vector shorter than cols * rows is accepted:
            // positions past its end stay empty, as do negative values. Tiles are inset by one
            // more pixel, so a thin line of cell colour frames them.
            size_t i = static_cast<size_t>(r) * cols + k;
            if (i < vals.size() && vals[i] >= 0) drawNumberTile(c, cx + 1, cy + 1, cell - 2 * gap - 2, vals[i]);
        }
    return b;
}

void drawBoardTile(Canvas& c, const Board& b, int col, int row, int idx)
{
    float gap = b.cell * 0.06f;
    // Repeats the inset arithmetic of drawBoard, so a tile added later covers one already there
    // exactly. Change both together.
    drawNumberTile(c, b.cx(col) - b.cell / 2 + gap + 1, b.cy(row) - b.cell / 2 + gap + 1, b.cell - 2 * gap - 2, idx);
}

void highlightCell(Canvas& c, const Board& b, int col, int row, const Col& k)
{
    // Half the gap used for cells, so the frame starts outside the tile. For a 100 pixel cell it
    // covers 3 to 8 pixels from the cell edge, while the empty square begins at 6. The frame's
    // thickness is a fixed 5 pixels at any cell size.
    float gap = b.cell * 0.03f;
    Shape outer = roundRect(b.cx(col) - b.cell / 2 + gap, b.cy(row) - b.cell / 2 + gap, b.cell - 2 * gap,
                            b.cell - 2 * gap, b.cell * 0.16f);
    Shape frame = subtract(outer, grow(outer, -5));
    c.shadow(frame, withAlpha(k, 0.5f), 6, 0, 0);
    c.fill(frame, k);
}

void drawButton(Canvas& c, float x, float y, float w, float h, const Col& base, bool pressed, float radius)
{
    // The lip is the dark strip below the face, 8% of the height but at least 4 pixels, which
    // takes over below a height of 50. The margins that follow keep room for the shadow inside the
    // given w by h.
    float lip = std::max(4.0f, h * 0.08f);
    float mx = 4, top = 2, bottomMargin = 8;
    float bx = x + mx, bw = w - 2 * mx;
    float by = y + top, bh = h - top - bottomMargin;
    // Pressing lowers the top edge while the bottom of the dark base stays put, so the face sinks
    // into the lip. At h = 100 the lip is 8 and the face moves 5.6, leaving 2.4 of the strip
    // visible.
    float press = pressed ? lip * 0.7f : 0;
    Shape whole = roundRect(bx, by + press, bw, bh - press, radius);
    c.shadow(whole, Col{0, 0, 0, pressed ? 0.18f : 0.28f}, pressed ? 3 : 5, 0, pressed ? 2 : 4);
    c.fill(whole, shade(base, -0.38f));
    Shape body = roundRect(bx, by + press, bw, bh - lip, radius);
    Col b = pressed ? shade(base, -0.12f) : base;
    c.fill(body, vgrad(by + press, shade(b, 0.22f), by + bh - lip, shade(b, -0.06f)));
    Shape inner = grow(body, -2.5f);
    Shape rim = subtract(body, inner);
    c.fill(rim, withAlpha(shade(b, 0.45f), 0.45f));
    Shape gloss = intersect(grow(body, -4), roundRect(bx, by + press, bw, (bh - lip) * 0.48f, 0));
    c.fill(gloss, vgrad(by + press, Col{1, 1, 1, 0.30f}, by + press + (bh - lip) * 0.48f, Col{1, 1, 1, 0.04f}));
}

Canvas textButton(int w, int h, const Col& base, const std::string& label, Lang lang, bool pressed, int fontSize)
{
    Canvas c(w, h);
    float radius = std::min(h * 0.32f, 32.0f);
    drawButton(c, 0, 0, w, h, base, pressed, radius);
    TextStyle st;
    st.lang = lang;
    st.size = fontSize;
    st.color = Col{1, 1, 1, 1};
    st.shadowColor = withAlpha(shade(base, -0.6f), 0.6f);
    st.shadowDy = 2;
    st.shadowBlur = 1;
    // Leaves 20 pixels free on each side of the label. fontSize is therefore a maximum, and labels
    // of different lengths on equal buttons can come out in different sizes.
    st.size = fitSize(label, st, w - 40);
    float lip = std::max(4.0f, h * 0.08f);
    // Finds the middle of the face from drawButton's own numbers: top margin 2, both margins
    // together 10, the lip and the press shift. At h = 100 this gives 43, or 48.6 when pressed. If
    // those values change there, the label drifts off centre unless they change here too.
    float faceMid = 2 + (h - 10 - lip) / 2 + (pressed ? lip * 0.7f : 0);
    drawText(c, label, st, w / 2.0f, faceMid);
    return c;
}

Canvas squareItemButton(const Col& base, const std::function<void(Canvas&)>& icon)
{
    Canvas c(120, 120);
    drawButton(c, 0, 0, 120, 120, base, false, 28);
    // The icon gets its own canvas so that its outline can be used twice: tinted dark, 2 pixels
    // lower and at 45%, as a shadow, then in its own colours on top. The callback draws in 120 by
    // 120 coordinates and must not be empty, since calling an empty std::function throws.
    Canvas ic(120, 120);
    icon(ic);
    Canvas dark = ic;
    dark.multiply(shade(base, -0.7f));
    c.draw(dark, 0, 2, 0.45f);
    c.draw(ic, 0, 0);
    return c;
}

Canvas roundIconButton(int size, const Col& base, const IconFn& icon)
{
    Canvas c(size, size);
    // The disc is smaller than the canvas to leave room for the shadow. At size 100 the dark base
    // spans y 5 to 95 and the face 3 to 91, so 4 pixels of base show below the face as a lip.
    float r = size / 2.0f - 5;
    float cx = size / 2.0f, cy = size / 2.0f - 2;
    c.shadow(circle(cx, cy + 2, r), Col{0, 0, 0, 0.3f}, 4, 0, 2);
    c.fill(circle(cx, cy + 2, r), shade(base, -0.38f));
    Shape face = circle(cx, cy - 1, r - 1);
    c.fill(face, vgrad(cy - r, shade(base, 0.25f), cy + r, shade(base, -0.08f)));
    c.fill(subtract(face, grow(face, -2.5f)), withAlpha(shade(base, 0.5f), 0.5f));
    Shape gloss = intersect(grow(face, -4), roundRect(cx - r, cy - r, 2 * r, r * 0.9f, 0));
    c.fill(gloss, vgrad(cy - r, Col{1, 1, 1, 0.3f}, cy, Col{1, 1, 1, 0.03f}));
    // Icon with a faint shadow for depth.
    Canvas ic(size, size);
    icon(ic, cx, cy - 1, r * 0.52f, Col{1, 1, 1, 1});
    Canvas shadowed(size, size);
    Canvas dark = ic;
    dark.multiply(shade(base, -0.7f));
    shadowed.draw(dark, 0, 2, 0.45f);
    shadowed.draw(ic, 0, 0);
    c.draw(shadowed, 0, 0);
    return c;
}

void iconSpeaker(Canvas& c, float cx, float cy, float s, const Col& col, bool on)
{
    float x = cx - s * 0.75f;
    c.fill(roundRect(x - s * 0.25f, cy - s * 0.32f, s * 0.5f, s * 0.64f, s * 0.08f), col);
    c.fill(polygon({x + s * 0.1f, cy - s * 0.32f, x + s * 0.62f, cy - s * 0.8f, x + s * 0.62f, cy + s * 0.8f,
                    x + s * 0.1f, cy + s * 0.32f}),
           col);
    float ax = x + s * 0.7f;
    if (on) {
        for (int k = 0; k < 2; ++k) {
            // Two waves, at 0.45 and 0.87 of s. The triangle cuts each ring to a wedge of about 39
            // degrees either side of horizontal and reaches 2s out, far enough that its straight
            // far side does not trim the outer wave.
            float rr = s * (0.45f + 0.42f * k);
            Shape arc = intersect(ring(ax, cy, rr, s * 0.16f),
                                  polygon({ax, cy, ax + 2 * s, cy - 1.6f * s, ax + 2 * s, cy + 1.6f * s}));
            c.fill(arc, col);
        }
    } else {
        float ox = ax + s * 0.62f;
        c.fill(capsule(ox - s * 0.38f, cy - s * 0.38f, ox + s * 0.38f, cy + s * 0.38f, s * 0.1f), col);
        c.fill(capsule(ox - s * 0.38f, cy + s * 0.38f, ox + s * 0.38f, cy - s * 0.38f, s * 0.1f), col);
    }
}

void iconQuestion(Canvas& c, float cx, float cy, float s, const Col& col)
{
    TextStyle st;
    st.lang = Lang::En;
    st.size = static_cast<int>(s * 2.1f);
    st.color = col;
    drawText(c, "?", st, cx, cy);
}

void iconTrophy(Canvas& c, float cx, float cy, float s, const Col& col)
{
    // The rectangle cuts the circle flat at 0.85 s above the centre; its lower edge lies below the
    // circle, so the round bottom of the cup is kept. The bar joined on next squares off the rim.
    Shape cup = intersect(circle(cx, cy - s * 0.55f, s * 0.62f), roundRect(cx - s, cy - s * 0.85f, 2 * s, s, 0));
    cup = unite(cup, roundRect(cx - s * 0.62f, cy - s * 0.85f, s * 1.24f, s * 0.32f, s * 0.05f));
    c.fill(cup, col);
    // Each handle is a ring with its inner side removed by a rectangle that begins just inside the
    // ring's centre, leaving the outer half. The right handle mirrors the left.
    c.fill(subtract(ring(cx - s * 0.62f, cy - s * 0.42f, s * 0.26f, s * 0.12f), roundRect(cx - s * 0.6f, cy - s, s, 2 * s, 0)),
           col);
    c.fill(subtract(ring(cx + s * 0.62f, cy - s * 0.42f, s * 0.26f, s * 0.12f), roundRect(cx - s * 0.4f, cy - s, s, 2 * s, 0)),
           col);
    c.fill(roundRect(cx - s * 0.1f, cy, s * 0.2f, s * 0.45f, 0), col);
    c.fill(roundRect(cx - s * 0.45f, cy + s * 0.42f, s * 0.9f, s * 0.22f, s * 0.06f), col);
    c.fill(roundRect(cx - s * 0.6f, cy + s * 0.62f, s * 1.2f, s * 0.24f, s * 0.08f), col);
}

void iconPause(Canvas& c, float cx, float cy, float s, const Col& col)
{
    c.fill(roundRect(cx - s * 0.6f, cy - s * 0.72f, s * 0.42f, s * 1.44f, s * 0.1f), col);
    c.fill(roundRect(cx + s * 0.18f, cy - s * 0.72f, s * 0.42f, s * 1.44f, s * 0.1f), col);
}

void iconPlay(Canvas& c, float cx, float cy, float s, const Col& col)
{
    // The triangle reaches further right than left so that its centre of mass, not its bounding
    // box, is close to cx; otherwise it would look shifted to the left.
    c.fill(grow(polygon({cx - s * 0.42f, cy - s * 0.68f, cx + s * 0.72f, cy, cx - s * 0.42f, cy + s * 0.68f}), s * 0.08f),
           col);
}

void iconShare(Canvas& c, float cx, float cy, float s, const Col& col)
{
    float ax = cx + s * 0.5f, ay = cy - s * 0.55f, bx = cx - s * 0.55f, by = cy, dx = cx + s * 0.5f, dy = cy + s * 0.55f;
    c.fill(capsule(ax, ay, bx, by, s * 0.09f), col);
    c.fill(capsule(dx, dy, bx, by, s * 0.09f), col);
    // The circles come last to cover the ends of the lines. Naming the pair type on the first
    // element is what lets the compiler deduce the type of the whole list.
    for (auto p : {std::pair<float, float>{ax, ay}, {bx, by}, {dx, dy}}) c.fill(circle(p.first, p.second, s * 0.27f), col);
}

void iconBubble(Canvas& c, float cx, float cy, float s, const Col& col)
{
    Shape b = unite(roundRect(cx - s * 0.85f, cy - s * 0.7f, s * 1.7f, s * 1.15f, s * 0.3f),
                    polygon({cx - s * 0.45f, cy + s * 0.3f, cx - s * 0.05f, cy + s * 0.3f, cx - s * 0.55f, cy + s * 0.85f}));
    c.fill(b, col);
    Col hole{0, 0, 0, 0};
    (void)hole;
    // Three dots cut as darker marks: draw them in a translucent dark tone so they read on any base.
    for (int k = -1; k <= 1; ++k) c.fill(circle(cx + k * s * 0.42f, cy - s * 0.12f, s * 0.13f), Col{0, 0, 0, 0.35f});
}

void iconHome(Canvas& c, float cx, float cy, float s, const Col& col)
{
    c.fill(grow(polygon({cx, cy - s * 0.85f, cx + s * 0.85f, cy - s * 0.05f, cx - s * 0.85f, cy - s * 0.05f}), s * 0.06f),
           col);
    Shape house = roundRect(cx - s * 0.58f, cy - s * 0.15f, s * 1.16f, s * 0.95f, s * 0.08f);
    // The door is cut out, so whatever lies behind the icon shows through. It extends below the
    // house, which keeps its rounded lower corners out of sight and gives a doorway open at the
    // bottom.
    c.fill(subtract(house, roundRect(cx - s * 0.18f, cy + s * 0.3f, s * 0.36f, s * 0.6f, s * 0.06f)), col);
}

void iconBack(Canvas& c, float cx, float cy, float s, const Col& col)
{
    // capsule takes a radius, so the strokes are 0.4 s thick and their round ends reach 0.2 s past
    // the end points.
    float w = s * 0.2f;
    c.fill(capsule(cx - s * 0.55f, cy, cx + s * 0.65f, cy, w), col);
    c.fill(capsule(cx - s * 0.55f, cy, cx - s * 0.05f, cy - s * 0.55f, w), col);
    c.fill(capsule(cx - s * 0.55f, cy, cx - s * 0.05f, cy + s * 0.55f, w), col);
}

void iconUndo(Canvas& c, float cx, float cy, float s, const Col& col)
{
    // Counter-clockwise arc (bottom and upper-left open towards the head) ending in a head on the right.
    Shape arc = intersect(ring(cx - s * 0.05f, cy + s * 0.1f, s * 0.62f, s * 0.26f),
                          unite(roundRect(cx - 2 * s, cy + s * 0.1f, 4 * s, 2 * s, 0),
                                roundRect(cx - 2 * s - s * 0.05f, cy - 2 * s, 2 * s, 4 * s, 0)));
    c.fill(arc, col);
    // The clip leaves three quarters of the ring, with the upper right quarter open. The head's
    // base is centred on the ring's right end (-0.05 + 0.62 = 0.57) and points up into that
    // opening.
    float hx = cx + s * 0.57f, hy = cy + s * 0.1f;
    c.fill(polygon({hx - s * 0.45f, hy, hx + s * 0.45f, hy, hx, hy - s * 0.55f}), col);
}

void iconHourglass(Canvas& c, float cx, float cy, float s, const Col& col)
{
    c.fill(roundRect(cx - s * 0.65f, cy - s * 0.9f, s * 1.3f, s * 0.2f, s * 0.08f), col);
    c.fill(roundRect(cx - s * 0.65f, cy + s * 0.7f, s * 1.3f, s * 0.2f, s * 0.08f), col);
    Shape glass = unite(polygon({cx - s * 0.5f, cy - s * 0.7f, cx + s * 0.5f, cy - s * 0.7f, cx + s * 0.1f, cy, cx - s * 0.1f, cy}),
                        polygon({cx - s * 0.1f, cy, cx + s * 0.1f, cy, cx + s * 0.5f, cy + s * 0.7f, cx - s * 0.5f, cy + s * 0.7f}));
    // Subtracting the shrunken shape leaves an outline 0.1 s thick. The neck is 0.2 s wide, so the
    // walls meet there and the two chambers stay separate.
    c.fill(subtract(glass, grow(glass, -s * 0.1f)), col);
    c.fill(polygon({cx - s * 0.3f, cy - s * 0.45f, cx + s * 0.3f, cy - s * 0.45f, cx, cy - s * 0.05f}), col);
    c.fill(polygon({cx, cy + s * 0.25f, cx + s * 0.36f, cy + s * 0.62f, cx - s * 0.36f, cy + s * 0.62f}), col);
}

void drawCoin(Canvas& c, float cx, float cy, float r)
{
    c.shadow(circle(cx, cy, r), Col{0, 0, 0, 0.3f}, r * 0.12f, 0, r * 0.08f);
    c.fill(circle(cx, cy, r), rgb(196, 132, 20));
    // The face is raised a little, so the dark edge is uneven: for r = 50 it is 1 pixel at the top
    // and 5 at the bottom, which gives the coin thickness.
    c.fill(circle(cx, cy - r * 0.04f, r * 0.94f), vgrad(cy - r, rgb(255, 226, 110), cy + r, rgb(236, 160, 30)));
    c.fill(ring(cx, cy, r * 0.7f, r * 0.08f), withAlpha(rgb(196, 132, 20), 0.7f));
    drawStar(c, cx, cy, r * 0.45f, rgb(255, 246, 200));
    c.fill(intersect(circle(cx, cy, r * 0.9f), roundRect(cx - r, cy - r, 2 * r, r * 0.8f, 0)), Col{1, 1, 1, 0.18f});
}

void drawStar(Canvas& c, float cx, float cy, float r, const Col& col)
{
    std::vector<float> pts;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up and steps 36 degrees, with even points on the outer radius and odd
        // ones at 45% of it, so one tip always points upwards.
        float a = -kPi / 2 + i * kPi / 5;
        float rr = (i % 2 == 0) ? r : r * 0.45f;
        pts.push_back(cx + rr * std::cos(a));
        pts.push_back(cy + rr * std::sin(a));
    }
    c.fill(grow(polygon(pts), r * 0.04f), col);
}

void drawMedal(Canvas& c, float cx, float cy, float r, const Col& metal, int number)
{
    // Ribbon tails behind the disc.
    c.fill(polygon({cx - r * 0.75f, cy + r * 0.2f, cx - r * 0.15f, cy + r * 0.4f, cx - r * 0.35f, cy + r * 1.05f,
                    cx - r * 0.6f, cy + r * 0.85f, cx - r * 0.8f, cy + r * 1.0f}),
           rgb(214, 64, 52));
    c.fill(polygon({cx + r * 0.75f, cy + r * 0.2f, cx + r * 0.15f, cy + r * 0.4f, cx + r * 0.35f, cy + r * 1.05f,
                    cx + r * 0.6f, cy + r * 0.85f, cx + r * 0.8f, cy + r * 1.0f}),
           rgb(52, 110, 200));
    float dy = -r * 0.1f;
    c.shadow(circle(cx, cy + dy, r * 0.78f), Col{0, 0, 0, 0.35f}, r * 0.1f, 0, r * 0.06f);
    c.fill(circle(cx, cy + dy, r * 0.78f), shade(metal, -0.35f));
    c.fill(circle(cx, cy + dy - r * 0.03f, r * 0.72f), vgrad(cy - r, shade(metal, 0.45f), cy + r * 0.7f, shade(metal, -0.1f)));
    c.fill(ring(cx, cy + dy, r * 0.56f, r * 0.06f), withAlpha(shade(metal, -0.3f), 0.6f));
    TextStyle st;
    st.lang = Lang::En;
    // The size depends on r alone and fitSize is not used, so more digits make the text wider
    // across the disc.
    st.size = static_cast<int>(r * 0.85f);
    st.color = Col{1, 1, 1, 1};
    st.shadowColor = withAlpha(shade(metal, -0.6f), 0.8f);
    st.shadowDy = 1.5f;
    drawText(c, std::to_string(number), st, cx, cy + dy);
}

void drawArrow(Canvas& c, float x0, float y0, float x1, float y1, float width, const Col& col)
{
    float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // Very short arrows are skipped, which also prevents the division by a zero length when both
    // ends coincide.
    if (len < 1) return;
    float ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    float head = width * 1.9f, hw = width * 1.25f, sw = width / 2;
    // The point where the shaft meets the head. With width 20 the head is 38 long and 50 across on
    // a shaft 20 thick, so an arrow needs to be longer than 1.9 widths for any shaft to show.
    float bx = x1 - ux * head, by = y1 - uy * head;
    Shape a = polygon({x0 + nx * sw, y0 + ny * sw, bx + nx * sw, by + ny * sw, bx + nx * hw, by + ny * hw, x1, y1,
                       bx - nx * hw, by - ny * hw, bx - nx * sw, by - ny * sw, x0 - nx * sw, y0 - ny * sw});
    Shape rounded = grow(a, width * 0.12f);
    c.shadow(rounded, Col{0, 0, 0, 0.3f}, width * 0.35f, 0, width * 0.2f);
    // The white border is drawn first and the colour over it. Both growths push the tip past (x1,
    // y1): for width 20 by 2.4 pixels for the colour and 5.6 with the border.
    c.fill(grow(rounded, width * 0.16f), Col{1, 1, 1, 1});
    c.fill(rounded, col);
}

void drawHand(Canvas& c, float tx, float ty, float scale, bool pressed)
{
    float s = scale;
    // Built pointing straight up with the tip at (tx, ty), then turned so it points up-left.
    Shape finger = capsule(tx, ty + 9 * s, tx, ty + 44 * s, 9 * s);
    Shape palm = roundRect(tx - 11 * s, ty + 38 * s, 42 * s, 40 * s, 13 * s);
    Shape k1 = capsule(tx + 9 * s, ty + 46 * s, tx + 9 * s, ty + 52 * s, 8 * s);
    Shape k2 = capsule(tx + 19 * s, ty + 48 * s, tx + 19 * s, ty + 54 * s, 8 * s);
    Shape k3 = capsule(tx + 28 * s, ty + 51 * s, tx + 28 * s, ty + 57 * s, 7 * s);
    Shape thumb = capsule(tx - 10 * s, ty + 64 * s, tx - 19 * s, ty + 50 * s, 7 * s);
    Shape hand = unite(unite(unite(finger, palm), unite(k1, k2)), unite(k3, thumb));
    Shape cuff = roundRect(tx - 12 * s, ty + 76 * s, 44 * s, 13 * s, 4 * s);
    float ang = -0.5f;
    Shape h = rotated(hand, ang, tx, ty);
    // The cuff is kept apart from the hand because it has another colour, but must use the same
    // angle and pivot to stay attached. Since the pivot is the fingertip, the turn leaves the tip
    // at (tx, ty).
    Shape cf = rotated(cuff, ang, tx, ty);
    // A pressed hand casts its shadow closer, so it seems to touch the surface. The finger itself
    // does not move, and callers can keep the same target point.
    float sh = pressed ? 2 * s : 5 * s;
    c.shadow(unite(h, cf), Col{0, 0, 0, 0.35f}, 3 * s, sh, sh);
    // The outline is the joined shape grown by 2.2 units and painted before the fills, so no dark
    // seam appears between hand and cuff.
    c.fill(grow(unite(h, cf), 2.2f * s), rgb(70, 60, 55));
    c.fill(cf, rgb(78, 140, 214));
    c.fill(h, vgrad(ty, rgb(255, 255, 255), ty + 80 * s, rgb(236, 228, 222)));
    // Finger creases.
    Shape crease = rotated(unite(capsule(tx + 14 * s, ty + 44 * s, tx + 14 * s, ty + 49 * s, 0.9f * s),
                                 capsule(tx + 24 * s, ty + 47 * s, tx + 24 * s, ty + 52 * s, 0.9f * s)),
                           ang, tx, ty);
    c.fill(crease, withAlpha(rgb(70, 60, 55), 0.6f));
}

void drawDialogBox(Canvas& c, float x, float y, float w, float h, float radius)
{
    Shape box = roundRect(x, y, w, h, radius);
    c.shadow(box, Col{0, 0, 0, 0.35f}, 12, 0, 8);
    c.fill(box, rgb(143, 122, 102));
    Shape face = roundRect(x + 6, y + 6, w - 12, h - 12, radius - 4);
    c.fill(face, vgrad(y, rgb(253, 249, 240), y + h, rgb(240, 230, 216)));
    c.fill(subtract(face, grow(face, -2)), Col{1, 1, 1, 0.7f});
}

Canvas bgPlay()
{
    Canvas c(720, 1280);
    c.fillAll(vgrad(0, rgb(251, 248, 240), 1280, rgb(238, 228, 214)));
    decoTiles(c, 7, 6, 0.35f, false, 50, 110, -30, 300);
    // Drawn after the tiles so that it darkens them too. The corners are about 734 pixels from the
    // centre, inside the radius of 900, so they stop short of the gradient's end.
    c.fillAll(radial(360, 640, 900, Col{0, 0, 0, 0}, Col{0.3f, 0.2f, 0.1f, 0.12f}));
    c.grain(0.012f, 3);
    return c;
}

Canvas bgStart()
{
    Canvas c(720, 1280);
    c.fillAll(vgrad(0, rgb(255, 240, 214), 1280, rgb(244, 196, 160)));
    c.fillAll(radial(360, 300, 700, Col{1, 1, 1, 0.45f}, Col{1, 1, 1, 0}));
    // decoTiles has its own generator, so changing these circles does not move the tiles. The 12
    // circles fill a grid of 3 by 4 fields, each 240 by 320, which covers the canvas.
    Rng rng(5);
    for (int i = 0; i < 12; ++i) {
        float r = rng.range(30, 110);
        float x = (i % 3 + rng.range(0.1f, 0.9f)) * 240, y = (i / 3 + rng.range(0.1f, 0.9f)) * 320;
        c.fill(circle(x, y, r), Col{1, 1, 1, rng.range(0.06f, 0.13f)});
    }
    decoTiles(c, 21, 9, 0.22f, true, 50, 120, -30, 1300);
    return c;
}

Canvas bgOver()
{
    Canvas c(720, 1280);
    c.fillAll(vgrad(0, rgb(104, 86, 74), 1280, rgb(52, 42, 37)));
    c.fillAll(radial(360, 380, 620, Col{1.0f, 0.78f, 0.5f, 0.28f}, Col{1.0f, 0.78f, 0.5f, 0}));
    // Soft rays from the glow.
    for (int i = 0; i < 12; ++i) {
        float a = i * kPi / 6 + 0.2f;
        // The farthest corner is about 969 pixels from the glow's centre, so rays of 1400 end
        // outside the picture. Their gradient fades out at 900, and repeating the colour with zero
        // alpha keeps the hue while it fades.
        float x2 = 360 + std::cos(a) * 1400, y2 = 380 + std::sin(a) * 1400;
        float x3 = 360 + std::cos(a + 0.12f) * 1400, y3 = 380 + std::sin(a + 0.12f) * 1400;
        c.fill(polygon({360, 380, x2, y2, x3, y3}), radial(360, 380, 900, Col{1, 0.9f, 0.7f, 0.045f}, Col{1, 0.9f, 0.7f, 0}));
    }
    decoTiles(c, 31, 10, 0.14f, true, 40, 100, -30, 1300);
    return c;
}

Canvas bgRank()
{
    Canvas c(720, 1280);
    c.fillAll(vgrad(0, rgb(128, 106, 90), 1280, rgb(70, 57, 49)));
    c.fillAll(radial(360, 120, 700, Col{1.0f, 0.85f, 0.6f, 0.22f}, Col{1.0f, 0.85f, 0.6f, 0}));
    decoTiles(c, 41, 8, 0.08f, false, 50, 120, -30, 1300);
    return c;
}

Canvas bgGuide(const Col& accent)
{
    Canvas c(720, 1280);
    c.fillAll(vgrad(0, rgb(252, 247, 238), 1280, rgb(240, 229, 214)));
    // The band starts outside the canvas to hide its upper corners and most of the rounding below:
    // at x = 0 its lower edge is near y = 197 instead of 200.
    c.fill(roundRect(-40, -60, 800, 260, 60), vgrad(-60, shade(accent, 0.1f), 200, shade(accent, -0.08f)));
    c.fill(roundRect(-40, 170, 800, 12, 6), withAlpha(shade(accent, -0.3f), 0.25f));
    decoTiles(c, 51, 5, 0.12f, false, 50, 110, -30, 160);
    return c;
}

}  // namespace resgen
