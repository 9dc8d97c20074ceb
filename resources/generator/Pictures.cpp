// The pictures of the screens: tiles, badges, buttons, panels, leaderboard, common-code pictures.
#include "Catalogue.h"
#include "Sounds.h"
#include "Widgets.h"

#include <cmath>

namespace resgen {

// Replaces every "%L", so a pattern may have it in both the folder and the file name. A pattern
// without it comes back unchanged.
std::string forLang(const std::string& pattern, Lang l)
{
    std::string out = pattern;
    // The search starts from the beginning each time and ends when nothing is found, which relies
    // on the language code itself not containing "%L".
    for (size_t p; (p = out.find("%L")) != std::string::npos;) out.replace(p, 2, langCode(l));
    return out;
}

// Only records the work: the picture is drawn when the stored function is called, and a failed
// save is passed on as false. The draw function is kept inside the entry, so it must not refer to
// locals of the code that registers it. Paths are not checked for duplicates.
void Catalogue::png(const std::string& path, std::function<Canvas()> draw)
{
    m_items.push_back({path, [draw](const std::string& full) { return draw().savePng(full); }, {}});
}

void Catalogue::jpg(const std::string& path, std::function<Canvas()> draw, int quality)
{
    // The quality is captured along with the draw function, since it too is needed only when the
    // file is written.
    m_items.push_back({path, [draw, quality](const std::string& full) { return draw().saveJpg(full, quality); }, {}});
}

// Makes two separate entries, Chinese first, each with its language fixed in the lambda. The
// pattern needs at least one "%L", or both entries would get the same path.
void Catalogue::pngBoth(const std::string& pattern, std::function<Canvas(Lang)> draw)
{
    for (Lang l : {Lang::Zh, Lang::En}) png(forLang(pattern, l), [draw, l] { return draw(l); });
}

void Catalogue::pngBoth(const std::string& pattern, const std::string& copyPattern, std::function<Canvas(Lang)> draw)
{
    for (Lang l : {Lang::Zh, Lang::En}) {
        png(forLang(pattern, l), [draw, l] { return draw(l); });
        // back() is the entry that png has just added. Nothing may be added between these two
        // lines, or the copy path would go to the wrong entry.
        m_items.back().alsoAt.push_back(forLang(copyPattern, l));
    }
}

void Catalogue::sound(const std::string& path, std::function<std::vector<float>()> synth)
{
    // The samples are computed at writing time, like the pictures, and the result of writeSound
    // becomes the result of the entry.
    m_items.push_back({path, [synth](const std::string& full) { return writeSound(full, synth()); }, {}});
}

void addSounds(Catalogue& cat)
{
    // The synth functions are passed, not called, so registering a sound costs next to nothing.
    cat.sound("res-zolt/pub/sounds/move.mp3", synthMove);
    cat.sound("res-zolt/pub/sounds/merge.mp3", synthMerge);
    cat.sound("res-zolt/pub/sounds/gameover.mp3", synthGameOver);
}

namespace {

// Both source files have this helper in their unnamed namespaces, so the two do not clash when
// linked.
const char* pick(Lang l, const char* zh, const char* en) { return l == Lang::Zh ? zh : en; }

// White text whose shadow is a darkened form of the colour it stands on, so that it suits any
// button. Callers take this as a start and change the size, outline or weight afterwards.
TextStyle labelStyle(Lang l, int size, const Col& shadowBase)
{
    TextStyle st;
    st.lang = l;
    st.size = size;
    st.color = Col{1, 1, 1, 1};
    st.shadowColor = withAlpha(shade(shadowBase, -0.6f), 0.65f);
    st.shadowDy = 2;
    st.shadowBlur = 1;
    return st;
}

// Palette of the buttons.
Col cOrange() { return rgb(242, 138, 60); }
Col cGreen() { return rgb(104, 178, 76); }
Col cBlue() { return rgb(70, 140, 214); }
Col cGrey() { return rgb(150, 140, 132); }
Col cBrown() { return rgb(143, 122, 102); }
Col cGold() { return rgb(232, 172, 38); }
Col cTeal() { return rgb(32, 160, 156); }
Col cPurple() { return rgb(150, 104, 196); }
Col cRed() { return rgb(226, 86, 62); }

// The body is plain white and the radius is given in pixels, so it has to be scaled along with the
// size.
Canvas tilePicture(int size, float radius)
{
    Canvas c(size, size);
    drawTileBody(c, 0, 0, static_cast<float>(size), Col{1, 1, 1, 1}, radius);
    return c;
}

// Mode badge: a big game tile with one or two lines of text.
Canvas modeBadge(const Col& base, Lang l, const std::string& line1, const std::string& line2)
{
    // The tile is 156 wide on a canvas of 180, which leaves room at the sides and below for the
    // shadow.
    Canvas c(180, 180);
    Shape sh = roundRect(12, 10, 156, 156, 26);
    c.shadow(sh, Col{0, 0, 0, 0.3f}, 7, 0, 5);
    drawTileBody(c, 12, 10, 156, base, 26);
    TextStyle st = labelStyle(l, line2.empty() ? 56 : 48, base);
    st.outline = 2;
    st.outlineColor = withAlpha(shade(base, -0.35f), 0.9f);
    // An empty second line selects the layout with one larger, centred line; this is how the table
    // of badges asks for "Merge" but "Line" over "Up".
    if (line2.empty()) {
        st.size = fitSize(line1, st, 136);
        drawText(c, line1, st, 90, 86);
    } else {
        TextStyle a = st, b = st;
        a.size = fitSize(line1, st, 136);
        b.size = fitSize(line2, st, 136);
        // Both lines take the smaller of the two fitted sizes, so that a short word does not look
        // bigger than the one it is paired with. With 48 and 40 both become 40 and sit 24.8 above
        // and below the middle.
        int sz = std::min(a.size, b.size);
        a.size = b.size = sz;
        drawText(c, line1, a, 90, 86 - sz * 0.62f);
        drawText(c, line2, b, 90, 86 + sz * 0.62f);
    }
    return c;
}

// Start-menu mode button: a tile icon at the left, title and a short subtitle.
Canvas levelButton(const Col& base, Lang l, const std::string& title, const std::string& sub, int tileIdx,
                   const std::string& glyph)
{
    // The fixed positions below, such as the text start at 138, belong to this size of 560 x 130.
    const int w = 560, h = 130;
    Canvas c(w, h);
    drawButton(c, 0, 0, w, h, base, false, 34);
    // The contents are centred on the upper part of the button and not on the canvas: 2 + (130 -
    // 10 - 10.4) / 2 is 56.8 instead of 65. The tile and both lines of text are placed from this
    // value, so they move together.
    float faceMid = 2 + (h - 10 - 10.4f) / 2;
    float ts = 84;
    float tx = 26, ty = faceMid - ts / 2;
    c.shadow(roundRect(tx, ty, ts, ts, 12), Col{0, 0, 0, 0.25f}, 4, 0, 3);
    drawNumberTile(c, tx, ty, ts, tileIdx);
    // With an empty glyph the lower right corner of the tile stays bare.
    if (!glyph.empty()) {
        TextStyle g;
        g.lang = Lang::En;
        g.size = 30;
        g.color = Col{1, 1, 1, 1};
        g.outline = 3;
        g.outlineColor = shade(base, -0.35f);
        drawText(c, glyph, g, tx + ts - 6, ty + ts - 8);
    }
    TextStyle t = labelStyle(l, 46, base);
    // The limit is 560 - 170 = 390, so text that starts at 138 ends by 528, short of the button's
    // right edge. The arguments 0.0f and 0.5f make x the left end of the text instead of its
    // middle.
    t.size = fitSize(title, t, w - 170);
    drawText(c, title, t, 138, faceMid - 16, 0.0f, 0.5f);
    TextStyle s = labelStyle(l, 24, base);
    s.color = Col{1, 1, 1, 0.88f};
    s.bold = l == Lang::Zh ? false : true;
    s.size = fitSize(sub, s, w - 170);
    drawText(c, sub, s, 139, faceMid + 26, 0.0f, 0.5f);
    return c;
}

// Draws one line of text on a transparent canvas. The rim colour is the only part of the look that
// the caller chooses.
Canvas headingText(int w, int h, const std::string& text, Lang l, int size, const Col& rim)
{
    Canvas c(w, h);
    TextStyle st;
    st.lang = l;
    st.size = size;
    // The gradient covers the middle three fifths of the height, from 24 to 96 on a canvas of 120,
    // where the letters are.
    st.paint = vgrad(h * 0.2f, rgb(255, 250, 236), h * 0.8f, rgb(255, 220, 160));
    st.outline = 5;
    st.outlineColor = rim;
    st.shadowBlur = 3;
    st.shadowDy = 5;
    st.shadowColor = Col{0, 0, 0, 0.4f};
    // This comes last, once the other settings are in place. The 30 taken off the width leave 15
    // on each side for the outline and shadow.
    st.size = fitSize(text, st, w - 30);
    drawText(c, text, st, w / 2.0f, h / 2.0f);
    return c;
}

// Builds each letter in three steps: an upright tile on a canvas of its own, a turned copy of that
// canvas, and the copy placed on the logo. Turning the finished tile keeps letter, outline and
// shadow together.
Canvas logoPicture()
{
    Canvas c(600, 220);
    const char* letters[4] = {"Z", "o", "l", "t"};
    const int tint[4] = {3, 5, 9, 13};
    // The angles are in radians, so the largest, -0.12, is about seven degrees.
    const float rot[4] = {-0.12f, 0.06f, -0.05f, 0.1f};
    for (int i = 0; i < 4; ++i) {
        // The tiles are 138 apart and 122 wide, which leaves 16 between them; the last ends at 564
        // of 600. Every second one sits 10 lower.
        float s = 122, x = 28 + i * 138, y = 46 + (i % 2) * 10;
        // Each letter sits on its own slightly turned game tile.
        Canvas t(170, 170);
        Shape sh = roundRect(24, 24, s, s, 22);
        t.shadow(sh, Col{0, 0, 0, 0.3f}, 8, 0, 6);
        // With an offset of 24 and a size of 122 the tile's middle is at 85, the centre of the 170
        // wide canvas and the point it is turned about. The margin also keeps the turned corners
        // on the canvas: at 0.12 they reach about 68 from the centre, and 85 are available.
        drawTileBody(t, 24, 24, s, tileColor(tint[i]), 22);
        TextStyle st;
        st.lang = Lang::En;
        st.size = 92;
        st.color = Col{1, 1, 1, 1};
        st.outline = 3;
        st.outlineColor = shade(tileColor(tint[i]), -0.4f);
        st.shadowDy = 3;
        st.shadowColor = Col{0, 0, 0, 0.3f};
        drawText(t, letters[i], st, 85, 83);
        // Rotate by resampling: nearest is enough at this size thanks to the smooth source.
        Canvas r(170, 170);
        float ca = std::cos(rot[i]), sa = std::sin(rot[i]);
        // Goes over the target pixels and looks up where each one comes from, which is the
        // rotation run backwards. Moving the source pixels forwards instead would leave holes in
        // the result.
        for (int yy = 0; yy < 170; ++yy)
            for (int xx = 0; xx < 170; ++xx) {
                // The half pixel makes the distances run between pixel centres; without it the
                // picture would shift slightly as it turns.
                float dx = xx + 0.5f - 85, dy = yy + 0.5f - 85;
                float sx = 85 + dx * ca + dy * sa, sy = 85 - dx * sa + dy * ca;
                // Bilinear sample.
                int ix = static_cast<int>(std::floor(sx - 0.5f)), iy = static_cast<int>(std::floor(sy - 0.5f));
                // These are the distances from the upper left of the four nearest pixel centres,
                // from 0 up to 1, and they serve as blending weights.
                float fx = sx - 0.5f - ix, fy = sy - 0.5f - iy;
                Col acc{0, 0, 0, 0};
                float wsum = 0;
                // Bit 0 of k steps to the right and bit 1 steps down, so the four values visit the
                // 2 x 2 block of neighbours.
                for (int k = 0; k < 4; ++k) {
                    int px = ix + (k & 1), py = iy + (k >> 1);
                    // Neighbours outside the canvas add nothing, so they count as transparent.
                    if (px < 0 || py < 0 || px >= 170 || py >= 170) continue;
                    // The four weights add up to 1. With fx = 0.25 and fy = 0.5 they are 0.375,
                    // 0.125, 0.375 and 0.125.
                    float wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
                    Col v = t.get(px, py);
                    // Colours are weighted by their alpha, so the colour stored in a transparent
                    // pixel does not bleed into the edge. Half an opaque white pixel and half an
                    // empty one give r = 0.5 and a = 0.5, and the division below turns that back
                    // into white at half cover.
                    acc.r += v.r * v.a * wgt; acc.g += v.g * v.a * wgt; acc.b += v.b * v.a * wgt; acc.a += v.a * wgt;
                    wsum += wgt;
                }
                (void)wsum;
                // The threshold skips empty pixels and also keeps the division away from zero.
                if (acc.a > 0.001f) r.blend(xx, yy, Col{acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, 1}, acc.a);
            }
        // The tile starts 24 inside its canvas, so that offset is taken off to put its unturned
        // corner at (x, y).
        c.draw(r, static_cast<int>(x - 24), static_cast<int>(y - 24));
    }
    return c;
}

Canvas pubLogo()
{
    Canvas c(300, 100);
    Shape pill = roundRect(6, 8, 288, 82, 41);
    c.shadow(pill, Col{0, 0, 0, 0.3f}, 5, 0, 3);
    c.fill(pill, vgrad(8, rgb(92, 74, 64), 90, rgb(60, 48, 42)));
    // Cutting a copy shrunk by 2 out of the shape leaves a rim 2 wide along its inner edge. The
    // panels and rows below use the same trick.
    c.fill(subtract(pill, grow(pill, -2)), Col{1, 1, 1, 0.25f});
    drawTileBody(c, 24, 24, 50, tileColor(4), 9);
    TextStyle m;
    m.lang = Lang::En;
    m.size = 30;
    m.color = Col{1, 1, 1, 1};
    drawText(c, "V", m, 49, 49);
    TextStyle st;
    st.lang = Lang::En;
    st.size = 34;
    st.color = rgb(255, 236, 210);
    drawText(c, "VELMORA", st, 90, 42, 0.0f, 0.5f);
    // The second line starts from a copy of the first line's style, so font settings added above
    // carry over to it.
    TextStyle g = st;
    g.size = 17;
    g.bold = false;
    g.color = rgb(240, 200, 160);
    drawText(c, "G A M E S", g, 92, 70, 0.0f, 0.5f);
    return c;
}

// Both kinds of row have the same size and outline and differ only in their fill: opaque orange
// for the player's own row, faint translucent white for the others, through which the panel shows.
Canvas rankRow(bool mine)
{
    Canvas c(640, 68);
    Shape row = roundRect(3, 3, 634, 60, 16);
    c.shadow(row, Col{0, 0, 0, 0.25f}, 4, 0, 2);
    if (mine) {
        c.fill(row, vgrad(3, rgb(250, 166, 84), 63, rgb(226, 116, 50)));
        c.fill(subtract(row, grow(row, -2.5f)), Col{1, 0.95f, 0.8f, 0.8f});
    } else {
        c.fill(row, vgrad(3, Col{1, 1, 1, 0.2f}, 63, Col{1, 1, 1, 0.12f}));
        c.fill(subtract(row, grow(row, -2)), Col{1, 1, 1, 0.25f});
    }
    // Intersecting the shrunken row with a band 26 high keeps the highlight to the upper part and
    // inside the rounded corners.
    c.fill(intersect(grow(row, -3), roundRect(0, 0, 640, 26, 0)), Col{1, 1, 1, 0.08f});
    return c;
}

Canvas reputationBox(Lang l)
{
    Canvas c(600, 520);
    drawDialogBox(c, 10, 6, 580, 500, 34);
    TextStyle t;
    t.lang = l;
    t.size = 46;
    t.color = rgb(119, 96, 80);
    drawText(c, pick(l, "喜欢Zolt吗？", "Enjoying Zolt?"), t, 300, 54);
    for (int i = 0; i < 5; ++i) {
        // The five stars are centred on 300, from 160 to 440 in steps of 70.
        float cx = 300 + (i - 2) * 70;
        c.shadow(circle(cx, 118, 22), Col{0, 0, 0, 0.15f}, 6, 0, 3);
        // The smaller bright star is painted over a larger dark one and 2 higher, which leaves a
        // rim that is thicker at the bottom.
        drawStar(c, cx, 116, 30, rgb(196, 132, 20));
        drawStar(c, cx, 114, 26, rgb(255, 204, 60));
    }
    TextStyle m;
    m.lang = l;
    m.size = 28;
    m.bold = l == Lang::En;
    m.color = rgb(140, 120, 104);
    drawParagraph(c, pick(l, "给我们一个五星好评吧，还能领取金币奖励！", "Give us five stars in the store and earn free gold!"),
                  m, 300, 156, 500, 38);
    return c;
}

}  // namespace

// Only fills the catalogue; no picture is drawn in here. The lambdas run later, when the locals of
// this function may be gone, so they capture what they need by value. A path under "pub" is shared
// by both languages unless the same picture is also registered under "en".
void addPictures(Catalogue& cat)
{
    // Tiles: nearly white so that the run-time tint shows the tile colour.
    cat.png("res-zolt/pub/block.png", [] { return tilePicture(160, 20); });
    // The radius is an eighth of the side, as for the larger tile (20 of 160, 15 of 120), so both
    // have the same shape.
    cat.png("res-zolt/pub/block2.png", [] { return tilePicture(120, 15); });

    cat.jpg("res-zolt/pub/bg_play.jpg", bgPlay, 92);
    cat.png("res-zolt/pub/bg_start.png", bgStart);
    cat.png("res-zolt/pub/bg_over.png", bgOver);

    // Mode badges of the board screen.
    cat.png("res-zolt/pub/ico4.png", [] { return modeBadge(tileColor(3), Lang::En, "4×4", ""); });
    // The tints 3, 5 and 4 of these three badges return in classicTint below, so that the button
    // and badge of a board have the same colour.
    cat.png("res-zolt/pub/ico44.png", [] { return modeBadge(tileColor(5), Lang::En, "4×4+", ""); });
    cat.png("res-zolt/pub/ico5.png", [] { return modeBadge(tileColor(4), Lang::En, "5×5", ""); });
    // An empty zh2 or en2 makes modeBadge use its layout with a single line.
    struct Badge {
        const char* stem;
        int tint;
        const char *zh1, *zh2, *en1, *en2;
    };
    const Badge badges[] = {{"icoM", 9, "合体", "模式", "Merge", ""},
                            {"icoL", 13, "连线", "模式", "Line", ""},
                            {"icoLU", 15, "连成", "一线", "Line", "Up"},
                            {"icoP", 5, "合成", "一片", "Merge", "One"}};
    for (const Badge& b : badges) {
        Badge bb = b;
        // The Chinese picture goes to "pub" without a suffix and the English one to "en" with
        // "_en". The two paths do not come from one pattern, so pngBoth cannot be used; btn_more
        // and newname follow the same scheme.
        cat.png(std::string("res-zolt/pub/") + b.stem + ".png",
                [bb] { return modeBadge(tileColor(bb.tint), Lang::Zh, bb.zh1, bb.zh2); });
        cat.png(std::string("res-zolt/en/") + b.stem + "_en.png",
                [bb] { return modeBadge(tileColor(bb.tint), Lang::En, bb.en1, bb.en2); });
    }

    // Start menu.
    struct Level {
        const char* name;
        Col base;
        const char *zh, *zhSub, *en, *enSub;
        int tile;
        const char* glyph;
    };
    // The names hold "%L" as well as the folder, so the first entry becomes
    // "res-zolt/zh/level_classic_zh.png" and "res-zolt/en/level_classic_en.png". The number near
    // the end is the index of the tile shown on the button.
    const Level levels[] = {
        {"level_classic_%L.png", cOrange(), "经典模式", "滑动屏幕，相同数字合并", "Classic", "Swipe and merge equal tiles", 8, ""},
        {"level_tetris_%L_ios.png", cBlue(), "下落模式", "移动下落的方块，相同合并", "Drop Block", "Steer the falling blocks", 9, ""},
        {"level_merge_%L.png", cRed(), "合体模式", "点击空格，相同数字飞来合体", "Merge", "Tap an empty cell to merge", 6, ""},
        {"level_line_%L.png", cTeal(), "连线模式", "把相同数字连成一线", "Line", "Draw a line over equal tiles", 4, ""},
        {"level_lineup_%L.png", cPurple(), "连成一线", "把递增的数字连成一线", "Line Up", "Draw a line of doubling tiles", 5, ""},
        {"level_pop_%L.png", cGold(), "合成一片", "点击相同的一片数字", "Merge One", "Tap a group of equal tiles", 10, ""},
    };
    for (const Level& lv : levels) {
        Level v = lv;
        // The entry is captured as a copy because the table is a local array. Its text pointers
        // stay valid, as they point to literals.
        cat.pngBoth(std::string("res-zolt/%L/") + v.name, [v](Lang l) {
            return levelButton(v.base, l, pick(l, v.zh, v.en), pick(l, v.zhSub, v.enSub), v.tile, v.glyph);
        });
    }
    cat.png("res-zolt/pub/btn_more.png", [] { return textButton(240, 88, cRed(), "更多游戏", Lang::Zh, false, 34); });
    cat.png("res-zolt/en/btn_more_en.png", [] { return textButton(240, 88, cRed(), "More Games", Lang::En, false, 30); });
    const char* classic[3][2] = {{"level_44.png", "4×4"}, {"level_44s.png", "4×4+"}, {"level_55.png", "5×5"}};
    const int classicTint[3] = {3, 5, 4};
    for (int i = 0; i < 3; ++i) {
        std::string label = classic[i][1];
        // The colour is worked out now and captured, a little darker than the tile it stands for.
        Col base = shade(tileColor(classicTint[i]), -0.08f);
        cat.png(std::string("res-zolt/pub/") + classic[i][0],
                [label, base] { return textButton(180, 130, base, label, Lang::En, false, 50); });
    }
    cat.png("res-zolt/pub/panel_menu2.png", [] {
        Canvas c(620, 200);
        drawDialogBox(c, 8, 4, 604, 186, 30);
        return c;
    });
    cat.png("res-zolt/pub/logo.png", logoPicture);

    // Generic text buttons, titles come from the code.
    struct Generic {
        const char* name;
        Col base;
    };
    // Each colour yields a pair such as btn_orange.png and btn_orange_press.png. Both have the
    // same size, so one can replace the other without moving the text on top.
    const Generic generic[] = {{"orange", cOrange()}, {"green", cGreen()}, {"blue", cBlue()}, {"grey", cGrey()},
                               {"brown", cBrown()}};
    for (const Generic& g : generic) {
        Col base = g.base;
        cat.png(std::string("res-zolt/pub/btn_") + g.name + ".png", [base] {
            Canvas c(280, 100);
            drawButton(c, 0, 0, 280, 100, base, false, 30);
            return c;
        });
        cat.png(std::string("res-zolt/pub/btn_") + g.name + "_press.png", [base] {
            Canvas c(280, 100);
            drawButton(c, 0, 0, 280, 100, base, true, 30);
            return c;
        });
    }

    // Round icon buttons.
    cat.png("res-zolt/pub/sound_on.png", [] {
        // The icon function gets its centre, size and colour from roundIconButton. Both sound
        // pictures shift the speaker left by the same share of its size, so it stays in place when
        // they are swapped.
        return roundIconButton(96, cGreen(), [](Canvas& c, float x, float y, float s, const Col& k) {
            iconSpeaker(c, x - s * 0.15f, y, s, k, true);
        });
    });
    cat.png("res-zolt/pub/sound_off.png", [] {
        return roundIconButton(96, cGrey(), [](Canvas& c, float x, float y, float s, const Col& k) {
            iconSpeaker(c, x - s * 0.15f, y, s, k, false);
        });
    });
    struct IconButton {
        const char* name;
        Col base;
        IconFn icon;
    };
    // The file name, the colour and the icon function of a button stand together, so a new button
    // needs only one more line.
    const IconButton icons[] = {
        {"btn_help.png", cBlue(), iconQuestion},
        {"btn_ranking.png", cGold(), iconTrophy},
        {"btn_pause.png", cOrange(), iconPause},
        {"btn_play.png", cGreen(), iconPlay},
        {"btn_share.png", cTeal(), iconShare},
        {"btn_feedback.png", cPurple(), iconBubble},
        {"btn_home.png", cOrange(), iconHome},
        {"btn_back.png", cBrown(), iconBack},
    };
    for (const IconButton& ib : icons) {
        IconButton b = ib;
        cat.png(std::string("res-zolt/pub/") + b.name, [b] { return roundIconButton(96, b.base, b.icon); });
    }

    // Items.
    cat.png("res-zolt/pub/item_undo.png", [] {
        return squareItemButton(cBlue(), [](Canvas& c) { iconUndo(c, 60, 54, 32, Col{1, 1, 1, 1}); });
    });
    cat.png("res-zolt/pub/item_half.png", [] {
        return squareItemButton(cPurple(), [](Canvas& c) {
            TextStyle st;
            st.lang = Lang::En;
            st.size = 64;
            st.color = Col{1, 1, 1, 1};
            drawText(c, "½", st, 60, 54);
        });
    });
    cat.png("res-zolt/pub/item_pausetime.png", [] {
        // The pause page in tetrisPages draws this same button, with the same colour and hourglass
        // position, to show the player what to look for.
        return squareItemButton(cTeal(), [](Canvas& c) { iconHourglass(c, 60, 54, 32, Col{1, 1, 1, 1}); });
    });
    cat.pngBoth("res-zolt/%L/item_btn_shiyong_%L.png",
                [](Lang l) { return textButton(240, 90, cGreen(), pick(l, "使用", "Use"), l, false, 40); });
    cat.pngBoth("res-zolt/%L/item_btn_quxiao_%L.png",
                [](Lang l) { return textButton(240, 90, cGrey(), pick(l, "取消", "Cancel"), l, false, 40); });

    // Gold, panels and dialogs.
    cat.png("res-zolt/pub/gold_coin.png", [] {
        Canvas c(64, 64);
        drawCoin(c, 32, 31, 27);
        return c;
    });
    cat.png("res-zolt/pub/panel_gold.png", [] {
        Canvas c(240, 72);
        Shape pill = roundRect(4, 6, 232, 60, 30);
        c.shadow(pill, Col{0, 0, 0, 0.25f}, 4, 0, 2);
        // The gradient starts and ends at the pill's own top and bottom, 6 and 66, so the full
        // range of both browns is visible.
        c.fill(pill, vgrad(6, rgb(120, 100, 86), 66, rgb(92, 76, 66)));
        c.fill(subtract(pill, grow(pill, -2)), Col{1, 1, 1, 0.22f});
        drawCoin(c, 36, 35, 25);
        return c;
    });
    cat.png("res-zolt/pub/panel_score.png", [] {
        // The score and best-score panels: a deep warm brown (the gold panel's family) under the
        // light caption and the white number, at least 4.5:1 for both (the resource check
        // measures it).
        Canvas c(220, 110);
        Shape p = roundRect(4, 3, 212, 100, 18);
        c.shadow(p, Col{0, 0, 0, 0.22f}, 4, 0, 3);
        c.fill(p, vgrad(3, rgb(112, 94, 80), 103, rgb(90, 75, 64)));
        c.fill(subtract(p, grow(p, -2)), Col{1, 1, 1, 0.22f});
        return c;
    });
    cat.png("res-zolt/pub/dialog_bg.png", [] {
        Canvas c(600, 420);
        drawDialogBox(c, 14, 8, 572, 394, 34);
        return c;
    });
    cat.png("res-zolt/pub/input_bg.png", [] {
        Canvas c(440, 72);
        Shape p = roundRect(2, 2, 436, 68, 16);
        c.fill(p, rgb(96, 80, 70));
        // The inner field is inset by 2 at the sides and bottom but by 3 at the top, and goes from
        // dark to light downwards. That makes it look sunk into the panel.
        c.fill(roundRect(4, 5, 432, 63, 14), vgrad(5, rgb(70, 58, 51), 68, rgb(104, 88, 78)));
        return c;
    });
    cat.pngBoth("res-zolt/%L/over_title_%L.png",
                [](Lang l) { return headingText(520, 120, pick(l, "游戏结束", "Game Over"), l, 80, rgb(196, 92, 40)); });
    cat.pngBoth("res-zolt/%L/pause_title_%L.png",
                [](Lang l) { return headingText(400, 100, pick(l, "暂停", "Paused"), l, 66, rgb(60, 120, 190)); });

    // Guide tips.
    cat.png("res-zolt/pub/guide/finger.png", [] {
        Canvas c(100, 100);
        // The last argument is false for the hands that drag in the guide scenes and true for
        // those that tap, so only finger2 below shows a tap.
        drawHand(c, 6, 6, 0.95f, false);
        return c;
    });
    cat.png("res-zolt/pub/guide/finger1.png", [] {
        Canvas c(100, 100);
        drawHand(c, 15, 15, 0.85f, false);
        return c;
    });
    cat.png("res-zolt/pub/guide/finger2.png", [] {
        Canvas c(100, 100);
        // The rings are centred at (15, 15), close to where the hand is placed, and are painted
        // first so that the hand covers them.
        c.fill(ring(15, 15, 12, 3), Col{1, 1, 1, 0.9f});
        c.fill(ring(15, 15, 12, 6), Col{1, 0.8f, 0.3f, 0.35f});
        drawHand(c, 17, 17, 0.82f, true);
        return c;
    });

    // Leaderboard.
    cat.png("res-zolt/pub/ranklist/bg.png", bgRank);
    cat.png("res-zolt/pub/ranklist/itemBg.png", [] { return rankRow(false); });
    cat.png("res-zolt/pub/ranklist/myItemBg.png", [] { return rankRow(true); });
    const Col medals[3] = {rgb(240, 190, 40), rgb(190, 196, 204), rgb(205, 127, 60)};
    for (int i = 0; i < 3; ++i) {
        // Colour and number are copied for each round, since i has moved on by the time the medal
        // is drawn. The files count from 1.
        Col m = medals[i];
        int n = i + 1;
        cat.png("res-zolt/pub/ranklist/no" + std::to_string(n) + ".png", [m, n] {
            Canvas c(60, 60);
            drawMedal(c, 30, 28, 27, m, n);
            return c;
        });
    }
    cat.png("res-zolt/pub/ranklist/rankingNormal.png", [] {
        Canvas c(260, 84);
        drawButton(c, 0, 0, 260, 84, cBrown(), false, 26);
        return c;
    });
    cat.png("res-zolt/pub/ranklist/rankingPress.png", [] {
        Canvas c(260, 84);
        // The pressed state differs in colour as well as in shape, brown against orange, at an
        // unchanged size.
        drawButton(c, 0, 0, 260, 84, cOrange(), true, 26);
        return c;
    });
    cat.png("res-zolt/pub/ranklist/panel.png", [] {
        Canvas c(680, 860);
        Shape p = roundRect(6, 4, 668, 848, 30);
        c.shadow(p, Col{0, 0, 0, 0.3f}, 10, 0, 6);
        // The fill is translucent, so the background of the leaderboard stays visible through it,
        // slightly less so towards the bottom.
        c.fill(p, vgrad(4, Col{0.2f, 0.15f, 0.12f, 0.45f}, 852, Col{0.15f, 0.11f, 0.09f, 0.55f}));
        c.fill(subtract(p, grow(p, -2)), Col{1, 1, 1, 0.2f});
        return c;
    });
    // One function serves both languages. It is captured by value in the two entries below, as
    // this local variable does not last until they are drawn.
    auto newName = [](Lang l) {
        Canvas c(360, 70);
        TextStyle st;
        st.lang = l;
        st.size = 40;
        st.color = rgb(119, 96, 80);
        st.size = fitSize(pick(l, "请输入新名字", "New Name"), st, 340);
        drawText(c, pick(l, "请输入新名字", "New Name"), st, 180, 35);
        return c;
    };
    cat.png("res-zolt/pub/ranklist/rename/newname.png", [newName] { return newName(Lang::Zh); });
    cat.png("res-zolt/en/ranklist/rename/newname_en.png", [newName] { return newName(Lang::En); });
    cat.png("res-zolt/pub/ranklist/rename/cursor.png", [] {
        Canvas c(4, 36);
        c.fill(roundRect(0, 0, 4, 36, 2), Col{1, 1, 1, 1});
        return c;
    });

    // Common code: publisher logo, prompt overlay, rate prompt, more-apps wall.
    cat.png("PublicRes/pub/PubLogo.png", pubLogo);
    cat.png("PublicRes/pub/guide/bantouming.png", [] {
        Canvas c(720, 1280);
        // Black at 63 percent over a full page of 720 x 1280, which dims whatever lies underneath.
        c.fillAll(solid(Col{0, 0, 0, 0.63f}));
        return c;
    });
    // reputationBox already takes a language, so it is passed directly and needs no lambda.
    cat.pngBoth("PublicRes/%L/reputation/pass_barrier_reputation_bg_%L.png", reputationBox);
    cat.pngBoth("PublicRes/%L/reputation/pass_barrier_reputation_yes_%L.png", [](Lang l) {
        return textButton(400, 84, cGreen(), pick(l, "五星好评 领金币", "Rate & Get Gold"), l, false, 36);
    });
    cat.pngBoth("PublicRes/%L/reputation/pass_barrier_reputation_yes2_%L.png",
                [](Lang l) { return textButton(400, 84, cGreen(), pick(l, "去评价", "Rate Now"), l, false, 36); });
    cat.pngBoth("PublicRes/%L/reputation/pass_barrier_reputation_no_%L.png",
                [](Lang l) { return textButton(400, 84, cGrey(), pick(l, "以后再说", "Not Now"), l, false, 36); });

    cat.jpg("PublicRes/pub/MoreExciting/Bg.jpg", [] {
        Canvas c(720, 1280);
        // The whole canvas is filled with opaque colour first, as a JPEG has no transparency.
        c.fillAll(vgrad(0, rgb(250, 247, 241), 1280, rgb(240, 232, 222)));
        // The band begins outside the canvas at the top and sides, so its upper corners and side
        // edges are cut off and it reads as a header that ends at y = 210.
        Shape band = roundRect(-20, -40, 760, 250, 30);
        c.shadow(band, Col{0, 0, 0, 0.25f}, 10, 0, 5);
        c.fill(band, vgrad(0, rgb(248, 160, 80), 210, rgb(228, 112, 52)));
        c.fill(circle(620, 40, 120), Col{1, 1, 1, 0.08f});
        c.fill(circle(90, 190, 80), Col{1, 1, 1, 0.06f});
        c.grain(0.01f, 9);
        return c;
    }, 92);
    cat.png("PublicRes/pub/MoreExciting/Back.png", [] { return roundIconButton(96, cBrown(), iconBack); });
    cat.png("PublicRes/pub/MoreExciting/Line.png", [] {
        Canvas c(680, 4);
        c.fill(roundRect(0, 1, 680, 2, 1), [](float x, float) {
            // The line fades out over 120 pixels at each end. At x = 60 t is 0.5 and the alpha
            // 0.225; from 120 on t is held at 1 and the alpha stays at 0.45.
            float t = std::min(x, 680 - x) / 120.0f;
            return Col{0.55f, 0.47f, 0.4f, 0.45f * std::min(1.0f, t)};
        });
        return c;
    });
    // Here only the folder has "%L", so both languages use the same file name in different
    // folders.
    cat.pngBoth("PublicRes/%L/MoreExciting/Title.png", [](Lang l) {
        Canvas c(420, 90);
        TextStyle st;
        st.lang = l;
        st.size = 58;
        st.color = Col{1, 1, 1, 1};
        st.shadowColor = Col{0.45f, 0.18f, 0.05f, 0.6f};
        st.shadowDy = 3;
        st.shadowBlur = 2;
        st.size = fitSize(pick(l, "精彩推荐", "More Games"), st, 400);
        drawText(c, pick(l, "精彩推荐", "More Games"), st, 210, 45);
        return c;
    });
    cat.pngBoth("PublicRes/%L/MoreExciting/DownLoad.png",
                [](Lang l) { return textButton(150, 66, cGreen(), pick(l, "下载", "Get"), l, false, 32); });
}

}  // namespace resgen
