// Guide pages: one folder per mode and language, each page a 720 x 1280 picture that teaches
// one rule with mini boards, arrows, a hand and a short text.
#include "Catalogue.h"
#include "Widgets.h"

#include <cmath>
#include <functional>

namespace resgen {

namespace {

// Any language other than Lang::Zh gets the English text. The chosen pointer is returned as it is,
// so the string behind it must outlive its use; the texts passed here are string literals.
const char* pick(Lang l, const char* zh, const char* en) { return l == Lang::Zh ? zh : en; }

const Col kText = rgb(119, 96, 80);
const Col kArrow = rgb(246, 110, 60);
// In the before/after boards this yellow mostly marks tiles that arrived with the move, while
// kArrow marks the cells the player touches and the tile a merge leaves there. Keep the two
// colours apart, as the pictures have no legend.
const Col kNew = rgb(255, 196, 40);

using Scene = std::function<void(Canvas&, Lang)>;

// The text fields are bare pointers that own nothing. Pages are copied into drawing functions that
// run later, so the fields must point to string literals, as in all the page tables below. The
// scene gets the same 720 x 1280 canvas as the rest of the page and draws in page coordinates.
struct Page {
    const char *zhTitle, *enTitle;
    const char *zhBody, *enBody;
    Scene scene;
};

// Paints from back to front: background, heading, title, scene, text card, footer. The index
// counts from 1 and runs up to count, which decides both the "1/3" in the heading and the wording
// of the footer. The accent colours the background and, darkened, the title's shadow.
Canvas guidePage(Lang l, const Col& accent, const char* mode, int index, int count, const Page& p)
{
    Canvas c = bgGuide(accent);
    TextStyle head;
    head.lang = l;
    head.size = 28;
    head.color = Col{1, 1, 1, 0.92f};
    head.bold = l == Lang::En;
    // For the first of three classic pages in English this gives "Classic  ·  How to play 1/3".
    std::string h = std::string(mode) + "  ·  " + pick(l, "玩法 ", "How to play ") + std::to_string(index) + "/" +
                    std::to_string(count);
    drawText(c, h, head, 360, 58);
    TextStyle title;
    title.lang = l;
    title.size = 50;
    title.color = Col{1, 1, 1, 1};
    title.shadowColor = withAlpha(shade(accent, -0.6f), 0.6f);
    title.shadowDy = 3;
    title.shadowBlur = 2;
    const char* t = pick(l, p.zhTitle, p.enTitle);
    // The style goes in with its wished size of 50 and the result replaces that size. The limit of
    // 660 leaves 30 pixels free on each side of the 720 wide page.
    title.size = fitSize(t, title, 660, 30);
    drawText(c, t, title, 360, 126);

    // The scene comes before the card, so whatever it draws below y = 936 ends up under the nearly
    // opaque white of the card. Scenes therefore have the space between the title at 126 and the
    // card at 936.
    p.scene(c, l);

    // Text card under the picture.
    Shape card = roundRect(36, 936, 648, 204, 26);
    // The shadow has to be painted before the fill; the card is translucent, so the other order
    // would put the shadow on top of it.
    c.shadow(card, Col{0, 0, 0, 0.12f}, 8, 0, 4);
    c.fill(card, Col{1, 1, 1, 0.78f});
    TextStyle body;
    body.lang = l;
    // Each language has its own starting size, 32 for Chinese and 29 for English. The loop below
    // only ever makes it smaller.
    body.size = l == Lang::Zh ? 32 : 29;
    body.bold = l == Lang::En;
    body.color = kText;
    const char* b = pick(l, p.zhBody, p.enBody);
    // The lines are counted with the same style and the same width of 600 that drawParagraph gets
    // below. If one of the widths changes, the other must too, or the block is centred for the
    // wrong number of lines.
    int lines = static_cast<int>(wrapText(b, body, 600).size());
    // There are two limits. Text of more than three lines shrinks down to 27 at most, and only
    // text of more than four lines goes on down to 20. A Chinese text that takes four lines at 32
    // is tried at 31, 30 and so on; if it still needs four at 27, both conditions are false and it
    // stays there. At 20 the loop ends whatever the line count is.
    while ((lines > 4 && body.size > 20) || (lines > 3 && body.size > 27)) {
        --body.size;
        lines = static_cast<int>(wrapText(b, body, 600).size());
    }
    // The card runs from 936 to 1140, so its middle is 1038, and the block starts half its height
    // above that. Three lines at size 32 have a line height of 45.44 and a block of 136.32, which
    // starts at about 970. Four lines at 27 take 153.36 and still fit the card's 204.
    float lh = body.size * 1.42f;
    drawParagraph(c, b, body, 360, 1038 - lines * lh / 2, 600, lh);

    TextStyle foot;
    foot.lang = l;
    foot.size = 26;
    foot.bold = false;
    foot.color = withAlpha(kText, 0.75f);
    // Only the last page, where index equals count, invites the player to start the game. The line
    // sits at 1172, below the card's lower edge at 1140.
    drawText(c, index < count ? pick(l, "点击屏幕继续", "Tap to continue") : pick(l, "点击开始游戏", "Tap to play"), foot,
             360, 1172);
    return c;
}

// Caption over a mini board ("Before" / "After").
void caption(Canvas& c, Lang l, const char* zh, const char* en, float x, float y)
{
    // The x given is the middle of the text, so callers pass the centre of the board or button
    // that the caption belongs to.
    TextStyle st;
    st.lang = l;
    st.size = 28;
    st.color = kText;
    drawText(c, pick(l, zh, en), st, x, y);
}

// Two boards side by side with a big arrow between them; returns both boards.
std::pair<Board, Board> beforeAfter(Canvas& c, Lang l, int cols, int rows, const std::vector<int>& before,
                                    const std::vector<int>& after, float y)
{
    // The cell takes the smaller of the width and the height limit, so a board is at most 300
    // wide, including 16 for its border. For 4 x 4 that is min(71, 105) = 71 and a width of 4 * 71
    // + 16 = 300; for 6 x 8 it is min(47.3, 52.5), again 300 wide. A board needs roughly one and a
    // half times as many rows as columns before the height decides.
    float cell = std::min(284.0f / cols, 420.0f / rows);
    float bw = cols * cell + 16;
    // Each board is centred in its own 300 wide slot, at 24 and at 396, which leaves a margin of
    // 24 at both page edges and 72 between the slots for the arrow.
    float x1 = 24 + (300 - bw) / 2, x2 = 396 + (300 - bw) / 2;
    caption(c, l, "之前", "Before", x1 + bw / 2, y + 4);
    caption(c, l, "之后", "After", x2 + bw / 2, y + 4);
    // Both vectors hold cols * rows entries, row by row from the top, with -1 for an empty cell.
    // The boards begin 34 below y to make room for the captions.
    Board a = drawBoard(c, x1, y + 34, cell, cols, rows, before);
    Board b = drawBoard(c, x2, y + 34, cell, cols, rows, after);
    // The arrow points at half the height of the first board. Its span from 332 to 390 stays
    // inside the gap from 324 to 396, so even boards of full width are not touched.
    float my = y + 34 + a.h() / 2;
    drawArrow(c, 332, my, 390, my, 18, rgb(170, 150, 132));
    return {a, b};
}

// A row of tiles and symbols centred at y: entries >= 0 are tiles, negative ones symbols.
enum Sym { kPlus = -1, kEq = -2, kTo = -3, kTimes = -4 };
// Works in two passes: the first adds up the widths so that the row can be centred on x = 360, the
// second draws from left to right. Nothing checks the result against the page width, so a longer
// row needs a smaller size. An entry of 0 is a real tile, not a symbol.
void strip(Canvas& c, const std::vector<int>& items, float y, float size)
{
    float symW = size * 0.55f, gap = size * 0.12f;
    float total = 0;
    for (int it : items) total += (it >= 0 ? size : symW) + gap;
    // The loop adds a gap after the last item too, which is taken off again here. For {2, 2, 2,
    // kTo, 3} at size 110 the sum is 4 * 123.2 + 73.7 - 13.2 = 553.3, so the row starts at about
    // 83.
    total -= gap;
    float x = 360 - total / 2;
    TextStyle st;
    st.lang = Lang::En;
    st.size = static_cast<int>(size * 0.5f);
    st.color = kText;
    for (int it : items) {
        if (it >= 0) {
            // y is the middle of the row, while shapes and tiles are placed by their top left
            // corner, hence the half size taken off.
            c.shadow(roundRect(x, y - size / 2, size, size, size * 0.12f), Col{0, 0, 0, 0.2f}, 5, 0, 3);
            drawNumberTile(c, x, y - size / 2, size, it);
            x += size + gap;
        } else {
            // Any negative entry other than kPlus, kEq and kTo is drawn as "×".
            const char* s = it == kPlus ? "+" : it == kEq ? "=" : it == kTo ? "→" : "×";
            drawText(c, s, st, x + symW / 2, y);
            x += symW + gap;
        }
    }
}

void newMark(Canvas& c, const Board& b, int col, int row) { highlightCell(c, b, col, row, kNew); }

// A drawn finger path through cell centres; the numbers of the tiles under it stay readable.
void pathLine(Canvas& c, const Board& b, const std::vector<int>& vals, const std::vector<std::pair<int, int>>& cells)
{
    // The line's thickness follows the cell size, so the path keeps its proportions on boards of
    // other sizes. The list must hold at least one cell, as its first and last elements are read
    // without a check.
    float w = b.cell * 0.1f;
    Shape s = circle(b.cx(cells[0].first), b.cy(cells[0].second), w * 1.8f);
    // The segments are united into one shape before painting. Filled one by one, the translucent
    // colour would become darker at each joint and every segment would cast its own shadow on its
    // neighbour.
    for (size_t i = 1; i < cells.size(); ++i)
        s = unite(s, capsule(b.cx(cells[i - 1].first), b.cy(cells[i - 1].second), b.cx(cells[i].first),
                             b.cy(cells[i].second), w));
    c.shadow(s, Col{0, 0, 0, 0.3f}, 4, 0, 2);
    // A copy grown by 2.5 is filled in white first, so that a rim stays visible round the orange
    // path on tiles of any colour.
    c.fill(grow(s, 2.5f), Col{1, 1, 1, 0.9f});
    c.fill(s, withAlpha(kArrow, 0.9f));
    auto last = cells.back();
    // The last cell gets a white disc with an orange core, which shows where the finger is lifted
    // and so which way the path runs.
    c.fill(circle(b.cx(last.first), b.cy(last.second), w * 1.9f), Col{1, 1, 1, 0.95f});
    c.fill(circle(b.cx(last.first), b.cy(last.second), w * 1.2f), kArrow);
    for (auto p : cells) {
        // Cells are (column, row) pairs while the values lie row by row: cell {1, 2} on a board
        // with five columns is entry 2 * 5 + 1 = 11. Empty cells, which a path may cross in
        // lineupPages, have no number to repaint.
        int v = vals[static_cast<size_t>(p.second) * b.cols + p.first];
        if (v < 0) continue;
        TextStyle st;
        st.lang = Lang::En;
        st.size = static_cast<int>(b.cell * 0.36f);
        st.color = rgb(0, 0, 0);
        st.outline = 2.5f;
        st.outlineColor = Col{1, 1, 1, 0.95f};
        // The path covers the middle of the tile, so its number is written again a little above
        // the centre, with a white outline to stand out from whatever is below.
        drawText(c, std::to_string(tileValue(v)), st, b.cx(p.first), b.cy(p.second) - b.cell * 0.22f);
    }
}

// The board entries are tile indices, not the numbers the player sees: the texts further down pair
// index 1 with 2, index 2 with 4 and index 3 with 8. One step up in the index is therefore one
// doubling. The before and after boards are written by hand, so a change in one must be worked
// through in the other.
std::vector<Page> classicPages()
{
    return {
        {"滑动屏幕，移动所有方块", "Swipe to slide all tiles",
         "向上、下、左、右任意方向滑动，所有方块都会一直移动到底。每次移动后会出现一个新方块。",
         "Swipe up, down, left or right: every tile slides as far as it can. After each move a new tile appears.",
         [](Canvas& c, Lang l) {
             // This is a swipe to the right in which nothing merges: each row's single tile goes
             // to column 3, and a new tile appears at column 0, row 2, the cell marked below.
             auto ba = beforeAfter(c, l, 4, 4, {-1, 2, -1, -1, 1, -1, -1, -1, -1, -1, 3, -1, -1, 1, -1, -1},
                                   {-1, -1, -1, 2, -1, -1, -1, 1, 1, -1, -1, 3, -1, -1, -1, 1}, 240);
             const Board& a = ba.first;
             drawArrow(c, a.cx(0) - 10, a.cy(2) + a.cell * 0.5f, a.cx(3) + 20, a.cy(2) + a.cell * 0.5f, 20, kArrow);
             drawHand(c, a.cx(0) + 6, a.cy(3) + 6, 0.9f, false);
             newMark(c, ba.second, 0, 2);
             // Four arrows lead away from a touch point at (360, 800). The upright ones start only
             // 30 from it, so the disc of radius 34 must be painted after them to cover their
             // ends. The lowest tip is at 920, just above the text card.
             float y = 800;
             drawArrow(c, 360 - 70, y, 360 - 190, y, 22, kArrow);
             drawArrow(c, 360 + 70, y, 360 + 190, y, 22, kArrow);
             drawArrow(c, 360, y - 30, 360, y - 120, 22, kArrow);
             drawArrow(c, 360, y + 30, 360, y + 120, 22, kArrow);
             c.shadow(circle(360, y, 34), Col{0, 0, 0, 0.2f}, 5, 0, 3);
             c.fill(circle(360, y, 34), rgb(255, 255, 255));
             c.fill(circle(360, y, 22), tileColor(3));
         }},
        {"相同的数字合并", "Equal tiles merge",
         "两个相同的方块碰到一起就合并成一个，数字翻倍，得分增加新方块的数值。",
         "When two equal tiles meet they merge into one with double the value, and you score the new value.",
         [](Canvas& c, Lang l) {
             // A swipe to the left: the row 1, 1, 2, 2 becomes 2, 3 and the two 3s below become
             // one 4. The 2 made from the pair of 1s does not merge again within the same move.
             // The new tile arrives at column 3, row 0.
             auto ba = beforeAfter(c, l, 4, 4, {-1, -1, -1, -1, 1, 1, 2, 2, -1, 3, -1, 3, -1, -1, -1, 1},
                                   {-1, -1, -1, 1, 2, 3, -1, -1, 4, -1, -1, -1, 1, -1, -1, -1}, 240);
             const Board& a = ba.first;
             drawArrow(c, a.cx(3) + 10, a.cy(0), a.cx(0) - 20, a.cy(0), 20, kArrow);
             drawHand(c, a.cx(3) - 30, a.cy(0) + 14, 0.9f, false);
             newMark(c, ba.second, 3, 0);
             strip(c, {1, kPlus, 1, kEq, 2}, 700, 110);
             strip(c, {3, kPlus, 3, kEq, 4}, 850, 110);
         }},
        {"挑战更大的数字", "Aim for the big numbers",
         "棋盘填满且无法合并时游戏结束。卡住时可用金币购买悔步或变小道具。4*4+模式会出现0，它只能和0合并。",
         "The game ends when the board is full and nothing can merge. Stuck? Buy Undo or Smaller with gold. In 4*4+ "
         "a 0 tile only merges with another 0.",
         [](Canvas& c, Lang l) {
             // The glow fades to zero alpha at 190, which is also the radius of the circle it
             // fills, so no edge shows.
             c.fill(circle(360, 420, 190), radial(360, 420, 190, Col{1, 0.85f, 0.4f, 0.55f}, Col{1, 0.85f, 0.4f, 0}));
             for (int i = 0; i < 8; ++i) {
                 // The step of 0.785 is an eighth of a full turn, which spreads the eight stars
                 // evenly over an ellipse of 190 by 150. The big tile is painted later and covers
                 // the parts of the stars that reach under it.
                 float a = i * 0.785f + 0.3f;
                 drawStar(c, 360 + std::cos(a) * 190, 420 + std::sin(a) * 150, i % 2 ? 16 : 24, kNew);
             }
             c.shadow(roundRect(240, 300, 240, 240, 30), Col{0, 0, 0, 0.3f}, 10, 0, 8);
             drawNumberTile(c, 240, 300, 240, 12);
             // The button is drawn on its own canvas, with its symbol at (60, 54), and then copied
             // so that its middle lies at x. Kind 0 is the undo arrow, any other kind the "½". The
             // same sizes and colours are used for item_undo.png and item_half.png in addPictures,
             // so a change belongs in both places.
             auto item = [&](float x, const Col& base, int kind, const char* zh, const char* en) {
                 Canvas b = squareItemButton(base, [kind](Canvas& k) {
                     if (kind == 0) {
                         iconUndo(k, 60, 54, 32, Col{1, 1, 1, 1});
                     } else {
                         TextStyle st;
                         st.lang = Lang::En;
                         st.size = 64;
                         st.color = Col{1, 1, 1, 1};
                         drawText(k, "½", st, 60, 54);
                     }
                 });
                 c.draw(b, static_cast<int>(x - 60), 660);
                 caption(c, l, zh, en, x, 810);
             };
             item(200, rgb(70, 140, 214), 0, "悔步", "Undo");
             item(360, rgb(150, 104, 196), 1, "变小", "Smaller");
             c.shadow(roundRect(470, 665, 100, 100, 14), Col{0, 0, 0, 0.2f}, 5, 0, 3);
             drawNumberTile(c, 470, 665, 100, 0);
             caption(c, l, "0 方块", "0 tile", 520, 810);
         }},
    };
}

std::vector<Page> mergePages()
{
    return {
        {"点击一个空格", "Tap an empty cell",
         "点击空格后，上下左右四个方向上离它最近的相同数字会飞过来合体。",
         "Tap an empty cell: the nearest equal tiles in the four directions fly into it and merge.",
         [](Canvas& c, Lang l) {
             // The tap is at column 2, row 2. The nearest tile to the left, at column 0, and the
             // one above are both 2, so they join into a 3. The 1 at the top of column 2 then
             // moves down one cell towards the tap, and the new tile is at column 4, row 0.
             std::vector<int> before = {1, -1, 1, -1, -1, -1, 5, 2, -1, 3, 2, -1, -1, -1, -1,
                                        -1, 3, -1, 1, -1, 1, -1, -1, -1, 2};
             std::vector<int> after = {1, -1, -1, -1, 1, -1, 5, 1, -1, 3, -1, -1, 3, -1, -1,
                                       -1, 3, -1, 1, -1, 1, -1, -1, -1, 2};
             auto ba = beforeAfter(c, l, 5, 5, before, after, 240);
             const Board& a = ba.first;
             highlightCell(c, a, 2, 2, kArrow);
             drawArrow(c, a.cx(0) + a.cell * 0.42f, a.cy(2), a.cx(2) - a.cell * 0.05f, a.cy(2), 13, kArrow);
             drawArrow(c, a.cx(2), a.cy(1) + a.cell * 0.42f, a.cx(2), a.cy(2) + a.cell * 0.1f, 13, kArrow);
             drawHand(c, a.cx(2) + 4, a.cy(2) + 4, 0.75f, true);
             newMark(c, ba.second, 4, 0);
             strip(c, {2, kPlus, 2, kEq, 3}, 790, 120);
         }},
        {"连锁合体", "Chain merges",
         "合体后，同一条线上更远的相同数字会接着加入，形成连锁。其余方块向点击处靠拢。",
         "After a merge, further equal tiles along the same lines join in a chain. The other tiles close up towards "
         "the cell.",
         [](Canvas& c, Lang l) {
             // The 2s left and right of the tapped cell make a 3, which takes in the 3 at the far
             // left and becomes a 4.
             std::vector<int> before = {1, -1, -1, -1, 2, -1, 4, -1, 1, -1, 3, 2, -1, 2, -1,
                                        1, -1, -1, -1, 3, -1, 2, -1, 5, -1};
             std::vector<int> after = {1, -1, -1, 1, 2, -1, 4, -1, 1, -1, -1, -1, 4, -1, -1,
                                       1, -1, -1, -1, 3, -1, 2, -1, 5, -1};
             auto ba = beforeAfter(c, l, 5, 5, before, after, 240);
             const Board& a = ba.first;
             highlightCell(c, a, 2, 2, kArrow);
             drawArrow(c, a.cx(1) + a.cell * 0.4f, a.cy(2), a.cx(2) - a.cell * 0.02f, a.cy(2), 12, kArrow);
             drawArrow(c, a.cx(3) - a.cell * 0.4f, a.cy(2), a.cx(2) + a.cell * 0.02f, a.cy(2), 12, kArrow);
             // The second step of the chain has its own colour and runs half a cell lower, so that
             // it does not lie over the arrows of the first step.
             drawArrow(c, a.cx(0), a.cy(2) + a.cell * 0.5f, a.cx(2) - a.cell * 0.1f, a.cy(2) + a.cell * 0.5f, 11,
                       rgb(200, 70, 50));
             newMark(c, ba.second, 3, 0);
             // This row is about 701 wide and leaves less than 10 pixels on each side; another
             // item or a larger size would run off the page.
             strip(c, {2, kPlus, 2, kPlus, 3, kEq, 4}, 790, 110);
         }},
        {"别让棋盘填满", "Don't fill the board",
         "每次点击后会出现一个新方块。棋盘填满时游戏结束，尽量合成更大的数字！",
         "A new tile appears after every tap. The game ends when the board is full, so keep merging and build the "
         "biggest tile you can!",
         [](Canvas& c, Lang) {
             std::vector<int> v = {1, 3, 2, 5, 1, 2, -1, 4, 1, 3, 5, 1, 3, 2, 6, 1, 2, -1, 3, 2, 3, 4, 1, 2, 1};
             // A board of five cells of 90 plus the border of 16 is 466 wide, and taking off half
             // of that, 233, centres it. The two highlighted cells are the only empty ones left.
             Board b = drawBoard(c, 360 - 233, 270, 90, 5, 5, v);
             highlightCell(c, b, 1, 1, kArrow);
             highlightCell(c, b, 2, 3, kArrow);
             newMark(c, b, 4, 4);
             drawStar(c, b.cx(4) + 40, b.cy(4) - 40, 20, kNew);
         }},
    };
}

std::vector<Page> tetrisPages()
{
    return {
        {"控制下落的方块", "Steer the falling block",
         "左右拖动或点击某一列来移动方块，向下滑动让它直接落到底。",
         "Drag sideways or tap a column to move the block. Swipe down to drop it straight to the bottom.",
         [](Canvas& c, Lang) {
             // 48 entries are 6 columns by 8 rows. Row 7 is the floor, so the arrays below fill
             // only the two lowest rows. Column 3 is left empty for the falling block.
             std::vector<int> v(48, -1);
             int bottom[6] = {1, 3, 2, -1, 4, 2};
             int above[6] = {-1, 1, -1, -1, 3, -1};
             for (int k = 0; k < 6; ++k) {
                 v[7 * 6 + k] = bottom[k];
                 v[6 * 6 + k] = above[k];
             }
             // The board is placed left of the middle, from 144 to 532, so that the hand fits
             // beside it on the right.
             Board b = drawBoard(c, 360 - 176 - 40, 250, 62, 6, 8, v);
             drawBoardTile(c, b, 3, 2, 5);
             drawArrow(c, b.cx(3) - 40, b.cy(2), b.cx(1) - 10, b.cy(2), 16, kArrow);
             drawArrow(c, b.cx(3) + 40, b.cy(2), b.cx(5) + 10, b.cy(2), 16, kArrow);
             drawArrow(c, b.cx(3), b.cy(2) + 40, b.cx(3), b.cy(6) + 10, 16, kArrow);
             drawHand(c, b.cx(5) + 50, b.cy(2) + 8, 1.0f, false);
         }},
        {"相同方块合并", "Equal blocks combine",
         "方块落下后与相邻的相同方块合并：一个相邻翻倍，两个相邻变为四倍。",
         "A landed block combines with the equal blocks next to it: one neighbour doubles it, two make it four times "
         "bigger.",
         [](Canvas& c, Lang l) {
             // The 2 falling in column 2 lands between two 2s. Two neighbours raise its index by
             // two, from 2 to 4, which is four times the value, and the result stays in the column
             // where it landed. The 1 in column 5 touches none of them and does not change.
             std::vector<int> before(48, -1), after(48, -1);
             before[7 * 6 + 1] = 2;
             before[7 * 6 + 3] = 2;
             before[7 * 6 + 5] = 1;
             before[3 * 6 + 2] = 2;
             after[7 * 6 + 2] = 4;
             after[7 * 6 + 5] = 1;
             auto ba = beforeAfter(c, l, 6, 8, before, after, 230);
             const Board& a = ba.first;
             drawArrow(c, a.cx(2), a.cy(3) + 26, a.cx(2), a.cy(6) + 14, 12, kArrow);
             highlightCell(c, ba.second, 2, 7, kNew);
             strip(c, {2, kPlus, 2, kPlus, 2, kEq, 4}, 850, 100);
         }},
        {"连锁与结束", "Chains and game over",
         "合并后上方的方块会落下，还可能继续合并。顶部入口被堵住时游戏结束。暂停道具可让方块停止下落10秒。",
         "Blocks above a merge fall and may combine again. The game ends when the entry at the top is blocked. The "
         "pause item stops the fall for 10 s.",
         [](Canvas& c, Lang l) {
             // No two equal tiles touch on this board, and column 3 is filled up to row 1, right
             // under the entry cell that is marked in red.
             std::vector<int> v = {-1, -1, -1, -1, -1, -1, -1, -1, 2, 5, -1, -1, -1, 3, 4, 2, 1, -1, 2, 1, 3, 4, 2, -1,
                                   3,  2,  5,  1,  3,  2,  4, 5, 1, 3, 4,  1,  1, 3, 2, 5, 1, 3, 2, 4, 3, 1, 2, 4};
             Board b = drawBoard(c, 70, 250, 62, 6, 8, v);
             highlightCell(c, b, 3, 0, rgb(226, 60, 50));
             TextStyle st;
             st.lang = Lang::En;
             st.size = 40;
             st.color = rgb(226, 60, 50);
             drawText(c, "!", st, b.cx(3), b.cy(0));
             Canvas item = squareItemButton(rgb(32, 160, 156), [](Canvas& k) { iconHourglass(k, 60, 54, 32, Col{1, 1, 1, 1}); });
             c.draw(item, 540, 480);
             caption(c, l, "暂停10秒", "Pause 10 s", 600, 630);
         }},
    };
}

std::vector<Page> linePages()
{
    return {
        {"连接相同的数字", "Connect equal numbers",
         "手指划过上下左右相邻的相同数字，松开后它们在最后一格合成一个。",
         "Slide your finger over neighbouring equal tiles. Release and they join into one tile in the last cell.",
         [](Canvas& c, Lang l) {
             // The path runs over three 2s. The biggest power of two not above three is two, so
             // the last cell becomes a 3, one index higher. The two cells left behind get new
             // tiles in place, and nothing falls.
             std::vector<int> before = {1, 3, 2, 1, 4, 2, 2, 1, 3, 1, 3, 2, 4, 1, 2, 1, 3, 2, 4, 3, 2, 1, 3, 1, 2};
             std::vector<int> after = {1, 3, 2, 1, 4, 1, 3, 1, 3, 1, 3, 3, 4, 1, 2, 1, 3, 2, 4, 3, 2, 1, 3, 1, 2};
             auto ba = beforeAfter(c, l, 5, 5, before, after, 240);
             pathLine(c, ba.first, before, {{0, 1}, {1, 1}, {1, 2}});
             highlightCell(c, ba.second, 1, 2, kArrow);
             newMark(c, ba.second, 0, 1);
             newMark(c, ba.second, 1, 1);
             strip(c, {2, 2, 2, kTo, 3}, 790, 110);
         }},
        {"连得越长越好", "Longer lines score more",
         "结果 = 数字 × 不超过连线长度的最大2的幂：3个4得8，4个4得16。空位补上新数字，没有相邻的相同数字时游戏结束。",
         "Value × the biggest power of two not above the line length: three 4s make 8, four 4s make 16. Game over "
         "when no neighbours match.",
         [](Canvas& c, Lang l) {
             // Three tiles raise the index by one, four raise it by two, in line with the body
             // text and the small table below.
             strip(c, {2, 2, 2, kTo, 3}, 360, 110);
             strip(c, {2, 2, 2, 2, kTo, 4}, 560, 100);
             TextStyle st;
             st.lang = l;
             st.size = 34;
             st.color = kText;
             drawText(c, pick(l, "2-3个 ×2    4-7个 ×4    8个以上 ×8", "2-3 tiles ×2    4-7 ×4    8+ ×8"), st, 360, 760);
         }},
    };
}

std::vector<Page> lineupPages()
{
    return {
        {"连接递增的数字", "Connect doubling numbers",
         "从一个数字开始划线，下一个数字必须是目前最大值的两倍，空格可以直接经过。",
         "Start on a tile and draw a path: each next tile must be double the highest so far. Empty cells can be "
         "crossed.",
         [](Canvas& c, Lang l) {
             // The path goes 1, empty, 2, empty, 3: each tile is double the one before, and the
             // empty cells do not count. The end cell becomes 4, one step above the highest tile
             // on the way.
             std::vector<int> before = {-1, 1, -1, 3, -1, 1, -1, -1, -1, 2, -1, 2, -1, -1, -1,
                                        -1, -1, 3, -1, 1, 2, -1, -1, 1, -1};
             std::vector<int> after = {-1, 1, -1, 3, 1, -1, -1, -1, -1, 2, -1, -1, -1, -1, -1,
                                       1, -1, 4, -1, 1, 2, -1, -1, 1, -1};
             auto ba = beforeAfter(c, l, 5, 5, before, after, 240);
             pathLine(c, ba.first, before, {{0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}});
             highlightCell(c, ba.second, 2, 3, kArrow);
             newMark(c, ba.second, 4, 0);
             newMark(c, ba.second, 0, 3);
             strip(c, {1, kTo, 2, kTo, 3, kEq, 4}, 790, 100);
         }},
        {"移动与成长", "Move and grow",
         "松开后起点方块沿路线移动，吞掉路线上的数字，在终点变成最大值的两倍。每步后出现两个新数字。",
         "On release the first tile runs along the path, swallows the tiles and ends as double the highest. Two new "
         "tiles arrive after every move.",
         [](Canvas& c, Lang l) {
             // The path from column 0 to column 3 crosses only empty cells, so the 3 arrives
             // unchanged. Two new tiles follow here as well.
             std::vector<int> before = {-1, 1, -1, -1, 2, -1, -1, 2, -1, -1, 3, -1, -1, -1, 1,
                                        -1, 2, -1, -1, -1, 1, -1, -1, 3, -1};
             std::vector<int> after = {-1, 1, -1, -1, 2, -1, -1, 2, -1, -1, -1, -1, -1, 3, 1,
                                       -1, 2, -1, -1, 1, 1, 2, -1, 3, -1};
             auto ba = beforeAfter(c, l, 5, 5, before, after, 240);
             pathLine(c, ba.first, before, {{0, 2}, {1, 2}, {2, 2}, {3, 2}});
             highlightCell(c, ba.second, 3, 2, kArrow);
             newMark(c, ba.second, 4, 3);
             newMark(c, ba.second, 1, 4);
             strip(c, {3, kTo, 3}, 740, 110);
             caption(c, l, "只经过空格：只移动，不变大", "Over empty cells it only moves", 360, 850);
         }},
    };
}

std::vector<Page> popPages()
{
    return {
        {"点击一片相同的数字", "Tap a group of equal tiles",
         "点击相连的两个或更多相同数字，它们会合到点击的方块上，数字翻倍。",
         "Tap one of two or more connected equal tiles: the whole group gathers into the tapped tile, which doubles.",
         [](Canvas& c, Lang l) {
             // The four connected 1s gather at column 2, row 3 as a single 2; the size of the
             // group does not change that. In column 1 two cells become free, so the 2 above drops
             // two rows and two new tiles come in on top. Column 2 loses one cell and gets one new
             // tile.
             std::vector<int> before = {3, 2, 4, 1, 3, 2, 1, 3, 2, 4, 4, 1, 1, 3, 2, 3, 2, 1, 4, 1, 1, 3, 2, 2, 3};
             std::vector<int> after = {3, 3, 2, 1, 3, 2, 1, 4, 2, 4, 4, 2, 3, 3, 2, 3, 2, 2, 4, 1, 1, 3, 2, 2, 3};
             auto ba = beforeAfter(c, l, 5, 5, before, after, 240);
             const Board& a = ba.first;
             for (auto p : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 2}, {2, 3}})
                 highlightCell(c, a, p.first, p.second, kArrow);
             drawHand(c, a.cx(2) + 4, a.cy(3) + 4, 0.75f, true);
             highlightCell(c, ba.second, 2, 3, kArrow);
             newMark(c, ba.second, 1, 0);
             newMark(c, ba.second, 1, 1);
             newMark(c, ba.second, 2, 0);
             strip(c, {1, 1, 1, 1, kTo, 2}, 790, 100);
         }},
        {"得分与补充", "Score and refill",
         "得分 = 方块个数 × 数字。上方的方块会落下，顶部补充新数字。没有相邻的相同数字时游戏结束。",
         "You score group size × value. Tiles above fall down and new ones drop in at the top. The game ends when no "
         "neighbours match.",
         [](Canvas& c, Lang l) {
             strip(c, {1, 1, 1, 1, kTo, 2}, 360, 110);
             TextStyle st;
             st.lang = Lang::En;
             st.size = 80;
             // The gradient runs from 500 to 580, the height of size 80 text centred at 540, so
             // the digits show all of it.
             st.paint = vgrad(500, rgb(255, 210, 80), 580, rgb(240, 150, 30));
             st.outline = 4;
             st.outlineColor = rgb(160, 90, 30);
             st.shadowDy = 4;
             st.shadowBlur = 2;
             st.shadowColor = Col{0, 0, 0, 0.3f};
             drawText(c, "+8", st, 360, 540);
             TextStyle s2;
             s2.lang = l;
             s2.size = 32;
             s2.color = kText;
             drawText(c, pick(l, "4个 × 2 = 8分", "4 tiles × 2 = 8 points"), s2, 360, 630);
             // Falling tiles.
             for (int k = 0; k < 3; ++k) {
                 // The centres are 230, 360 and 490, evenly spread about the middle of the page.
                 float x = 230 + k * 130;
                 c.shadow(roundRect(x - 45, 700, 90, 90, 12), Col{0, 0, 0, 0.2f}, 5, 0, 3);
                 drawNumberTile(c, x - 45, 700, 90, 1 + k);
                 drawArrow(c, x, 800, x, 880, 14, rgb(170, 150, 132));
             }
         }},
    };
}

// Adds one catalogue entry per page and language, with a copy path for each. Nothing is drawn
// here; guidePage runs when the entry is written. Pages are numbered in the order of the vector,
// so moving a page in its table renames its file.
void addMode(Catalogue& cat, const char* folder, const Col& accent, const char* zhName, const char* enName,
             std::vector<Page> pages)
{
    int n = static_cast<int>(pages.size());
    for (int i = 0; i < n; ++i) {
        Page p = pages[i];
        // Found through the language search path ("guide_classic_zh/1.png") and, by the guide overlay,
        // under the resource root ("res-zolt/guide_classic_zh/"): the folder exists in both places.
        std::string page = std::to_string(i + 1) + ".png";
        // For the first classic page in English these become "res-zolt/en/guide_classic_en/1.png"
        // and "res-zolt/guide_classic_en/1.png".
        std::string path = std::string("res-zolt/%L/") + folder + "_%L/" + page;
        std::string copy = std::string("res-zolt/") + folder + "_%L/" + page;
        // The drawing function outlives this call, so it captures everything by value: its own
        // copies of the names, the page, the index and the accent colour, which the caller passes
        // as a temporary. A capture by reference would dangle.
        std::string zh = zhName, en = enName;
        cat.pngBoth(path, copy, [=](Lang l) { return guidePage(l, accent, l == Lang::Zh ? zh.c_str() : en.c_str(), i + 1, n, p); });
    }
}

}  // namespace

// The mode names are the ones on the start menu buttons in addPictures, and all accents but that
// of guide_pop equal those buttons' colours. Keep them in step when one side changes.
void addGuides(Catalogue& cat)
{
    addMode(cat, "guide_classic", rgb(242, 138, 60), "经典模式", "Classic", classicPages());
    addMode(cat, "guide_tetris", rgb(70, 140, 214), "下落模式", "Drop Block", tetrisPages());
    addMode(cat, "guide_merge", rgb(226, 86, 62), "合体模式", "Merge", mergePages());
    addMode(cat, "guide_line", rgb(32, 160, 156), "连线模式", "Line", linePages());
    addMode(cat, "guide_lineup", rgb(150, 104, 196), "连成一线", "Line Up", lineupPages());
    addMode(cat, "guide_pop", rgb(222, 160, 30), "合成一片", "Merge One", popPages());
}

}  // namespace resgen
