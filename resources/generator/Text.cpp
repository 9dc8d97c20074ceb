// Font lookup by family name through fontconfig and text drawing with SDL_ttf.
#include "Text.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

namespace resgen {

namespace {

// Where a face lives: a file, plus the face's index inside it, since one font collection file can
// hold several.
struct FontFile {
    std::string path;
    int index = 0;
};

// Filled by initFonts and read by fontFor without a lock, so initFonts must finish before other
// threads draw or measure text.
FontFile g_latinBold, g_latin, g_cjk;
// Each worker thread keeps its own font objects; opening and closing faces touches the
// library shared by all of them, so those two steps are serialised.
thread_local std::map<std::string, TTF_Font*> g_cache;
std::mutex g_faceMutex;

// A font can list several family names, for instance in different languages, so each is compared,
// ignoring case, until fontconfig has no more.
bool familyMatches(FcPattern* m, const char* family)
{
    FcChar8* fam = nullptr;
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(fam), family) == 0) return true;
    return false;
}

// Asks fontconfig for a family (and style); fills out and returns true when the match really
// is that family rather than a stand-in.
bool findFont(const char* family, const char* style, FontFile& out)
{
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (style) FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    // Both substitutions must come before FcFontMatch, which expects a pattern completed with the
    // configured rules and defaults.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!m) return false;
    // FcFontMatch returns the closest font it has, even from another family, so a non-null result
    // does not yet mean success.
    bool ok = familyMatches(m, family);
    FcChar8* file = nullptr;
    int index = 0;
    if (ok && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(m, FC_INDEX, 0, &index);
        // The file string belongs to m, so it is copied before m is destroyed below. out stays
        // unchanged on failure.
        out.path = reinterpret_cast<const char*>(file);
        out.index = index;
    } else {
        ok = false;
    }
    FcPatternDestroy(m);
    return ok;
}

// Returns this thread's font for the style, opening it on first use. The cache keeps ownership, so
// callers must not close it. A failed open returns null and is not cached, so the next call tries
// again.
TTF_Font* fontFor(const TextStyle& st)
{
    const FontFile& f = st.lang == Lang::Zh ? g_cjk : (st.bold ? g_latinBold : g_latin);
    // Chinese uses one file for both weights and gets its bold from a style set on the font
    // object. The "b" keeps bold and regular apart; sharing one object would turn regular text
    // bold. Latin weights differ by path or, after the fallback, share a face.
    std::string key = f.path + "#" + std::to_string(f.index) + "#" + std::to_string(st.size) +
                      (st.bold && st.lang == Lang::Zh ? "b" : "");
    auto it = g_cache.find(key);
    if (it != g_cache.end()) return it->second;
    TTF_Font* font = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_faceMutex);
        font = TTF_OpenFontIndex(f.path.c_str(), st.size, f.index);
    }
    if (!font) {
        std::fprintf(stderr, "zolt-resgen: cannot open font %s: %s\n", f.path.c_str(), TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (st.bold && st.lang == Lang::Zh) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    g_cache[key] = font;
    return font;
}

// Coverage mask of rendered text.
struct Mask {
    int w = 0, h = 0;
    // Row by row, w * h values from 0 to 1. at() reads as empty outside the mask, so the filters
    // below can look past its edges.
    std::vector<float> a;
    float at(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : a[y * w + x]; }
};

// Draws the text in white and keeps just its alpha, with pad empty pixels on every side for
// outline and shadow to spread into. Empty text or any failure gives a mask with w = 0, which
// drawText and drawParagraph test for.
Mask renderMask(const std::string& text, const TextStyle& st, int pad)
{
    Mask m;
    TTF_Font* font = fontFor(st);
    if (!font || text.empty()) return m;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return m;
    // RGBA32 fixes the byte order in memory, so alpha is byte 3 of each pixel on any machine.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!conv) return m;
    m.w = conv->w + 2 * pad;
    m.h = conv->h + 2 * pad;
    m.a.assign(static_cast<size_t>(m.w) * m.h, 0.0f);
    for (int y = 0; y < conv->h; ++y) {
        // Rows are pitch bytes apart, which can be more than 4 * w.
        const Uint8* row = static_cast<const Uint8*>(conv->pixels) + y * conv->pitch;
        for (int x = 0; x < conv->w; ++x) m.a[(y + pad) * m.w + x + pad] = row[x * 4 + 3] / 255.0f;
    }
    SDL_FreeSurface(conv);
    return m;
}

// Thickens glyphs by r pixels for the outline: each pixel takes the strongest weighted coverage
// around it. The mask keeps its size, so without enough padding the outline would be cut off. The
// work grows with the square of r.
Mask dilate(const Mask& m, float r)
{
    Mask o = m;
    int ir = static_cast<int>(std::ceil(r));
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float best = 0;
            for (int dy = -ir; dy <= ir; ++dy)
                for (int dx = -ir; dx <= ir; ++dx) {
                    // Full weight inside the radius with a one-pixel soft rim: for r = 2, distance
                    // 1 weighs 1, distance 2 weighs 0.5 and distance 3 weighs 0.
                    float wgt = clampf(r + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0, 1);
                    if (wgt <= 0) continue;
                    best = std::max(best, m.at(x + dx, y + dy) * wgt);
                }
            o.a[y * m.w + x] = best;
        }
    return o;
}

// Two rounds of a horizontal then a vertical average, which is smoother than a single box.
// Together they spread coverage by 2 * r pixels, the reason padFor doubles shadowBlur.
void boxBlur(Mask& m, int r)
{
    if (r <= 0) return;
    std::vector<float> tmp(m.a.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                float s = 0;
                for (int k = -r; k <= r; ++k) s += m.at(x + k, y);
                // Always divides by the full window, so pixels beyond the edge count as empty and
                // the blur fades out there.
                tmp[y * m.w + x] = s / (2 * r + 1);
            }
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                float s = 0;
                for (int k = -r; k <= r; ++k) {
                    int yy = y + k;
                    if (yy >= 0 && yy < m.h) s += tmp[yy * m.w + x];
                }
                m.a[y * m.w + x] = s / (2 * r + 1);
            }
    }
}

// Blends paint into the canvas through the mask. The paint is sampled at pixel centres in canvas
// coordinates, so a gradient must be set up for the place where the text lands, not relative to
// the text.
void stamp(Canvas& c, const Mask& m, int left, int top, const Paint& p, float alphaScale = 1.0f)
{
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float cov = m.a[y * m.w + x] * alphaScale;
            if (cov <= 0.002f) continue;
            int cx = left + x, cy = top + y;
            c.blend(cx, cy, p(cx + 0.5f, cy + 0.5f), cov);
        }
}

// Room for everything drawMask adds, plus 2 spare pixels. Outline 2, blur 3 and offsets 1 and 2
// give 2 + 6 + 2 + 2 = 12.
int padFor(const TextStyle& st)
{
    return static_cast<int>(std::ceil(st.outline + st.shadowBlur * 2 + std::max(std::fabs(st.shadowDx),
                                                                                 std::fabs(st.shadowDy)))) + 2;
}

// Draws a mask whose unpadded top-left lands at (left, top).
void drawMask(Canvas& c, const Mask& glyphs, const TextStyle& st, int left, int top, int pad)
{
    // pad must be the value glyphs was rendered with, or the text shifts.
    left -= pad;
    top -= pad;
    // The shadow is cast by the outlined shape, not the bare glyphs. Layers go back to front:
    // shadow, outline, then fill, where st.paint takes precedence over st.color.
    Mask body = st.outline > 0 ? dilate(glyphs, st.outline) : glyphs;
    if (st.shadowBlur > 0 || st.shadowDx != 0 || st.shadowDy != 0) {
        Mask sh = body;
        boxBlur(sh, static_cast<int>(std::lround(st.shadowBlur)));
        stamp(c, sh, left + static_cast<int>(std::lround(st.shadowDx)), top + static_cast<int>(std::lround(st.shadowDy)),
              solid(st.shadowColor));
    }
    if (st.outline > 0) stamp(c, body, left, top, solid(st.outlineColor));
    stamp(c, glyphs, left, top, st.paint ? st.paint : solid(st.color));
}

// The box of visible pixels; x1 and y1 lie one past the last, so x1 - x0 is the width.
struct Ink {
    int x0, y0, x1, y1;
};

Ink inkBox(const Mask& m)
{
    // Starts inside out so the first visible pixel sets all four sides. If none passes the
    // threshold, the whole mask is used instead.
    Ink k{m.w, m.h, 0, 0};
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.a[y * m.w + x] > 0.05f) {
                k.x0 = std::min(k.x0, x); k.x1 = std::max(k.x1, x + 1);
                k.y0 = std::min(k.y0, y); k.y1 = std::max(k.y1, y + 1);
            }
    if (k.x0 >= k.x1) k = Ink{0, 0, m.w, m.h};
    return k;
}

// Decodes the UTF-8 code point starting at s[i]; advances i.
unsigned nextCodepoint(const std::string& s, size_t& i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 0xE4 >> 4 is 14, so three bytes. E4 B8 AD decodes
    // to 0x4E2D.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    unsigned cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    // On a sequence cut short by the end of the string, i can pass s.size(). Callers must compare
    // with <, and substr shortens the piece.
    i += n;
    return cp;
}

// Closing punctuation, full-width and ASCII, that wrapText keeps at the end of a line even when
// the line grows too wide.
bool noLineStart(unsigned cp)
{
    static const unsigned closers[] = {0xFF0C, 0x3002, 0xFF01, 0xFF1F, 0x3001, 0xFF1A, 0xFF1B, 0xFF09, 0x201D,
                                       0x2019, 0x2026, '%', ',', '.', '!', '?', ':', ';', ')'};
    for (unsigned k : closers)
        if (k == cp) return true;
    return false;
}

std::string trimmed(const std::string& s)
{
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

}  // namespace

const char* langCode(Lang l) { return l == Lang::Zh ? "zh" : "en"; }

// Reports each missing required family before returning false, so one run shows them all. TTF_Init
// is reached when both required families were found.
bool initFonts()
{
    if (!FcInit()) {
        std::fprintf(stderr, "zolt-resgen: fontconfig failed to start\n");
        return false;
    }
    bool ok = true;
    if (!findFont("DejaVu Sans", "Bold", g_latinBold)) {
        std::fprintf(stderr, "zolt-resgen: font family 'DejaVu Sans' (Bold) not found (package fonts-dejavu-core)\n");
        ok = false;
    }
    // The regular face is optional: without it, plain Latin text is drawn in bold.
    if (!findFont("DejaVu Sans", "Book", g_latin)) g_latin = g_latinBold;
    if (!findFont("WenQuanYi Micro Hei", nullptr, g_cjk)) {
        std::fprintf(stderr, "zolt-resgen: font family 'WenQuanYi Micro Hei' not found (package fonts-wqy-microhei)\n");
        ok = false;
    }
    if (ok && TTF_Init() != 0) {
        std::fprintf(stderr, "zolt-resgen: SDL_ttf: %s\n", TTF_GetError());
        ok = false;
    }
    return ok;
}

// The cache belongs to the calling thread and holds raw pointers, so each thread that used text
// must call this before it ends; the map's own destructor would not close the fonts.
void releaseThreadFonts()
{
    std::lock_guard<std::mutex> lock(g_faceMutex);
    for (auto& kv : g_cache) TTF_CloseFont(kv.second);
    g_cache.clear();
}

void closeFonts()
{
    // Fonts must be closed before TTF_Quit. This covers the calling thread alone, so other threads
    // have to release theirs first.
    releaseThreadFonts();
    TTF_Quit();
}

// Width without the outline. Returns 0 on failure too, which fitSize and wrapText then take as
// narrow.
int textWidth(const std::string& text, const TextStyle& st)
{
    TTF_Font* font = fontFor(st);
    int w = 0, h = 0;
    if (!font || text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Shrinks its own copy of the style one step at a time, counting the outline on both sides. The
// result can still be too wide once minSize is reached. Every size tried stays in the font cache.
int fitSize(const std::string& text, TextStyle st, int maxWidth, int minSize)
{
    while (st.size > minSize && textWidth(text, st) + 2 * st.outline > maxWidth) --st.size;
    return st.size;
}

void drawText(Canvas& c, const std::string& text, const TextStyle& st, float x, float y, float ax, float ay)
{
    // A first render without padding measures the visible ink, so placement ignores blank space
    // around the glyphs. With x = 100, ink from 4 to 64 and ax = 0.5, left is 100 - 4 - 30 = 66
    // and the ink covers 70 to 130, centred on x.
    Mask m = renderMask(text, st, 0);
    if (m.w == 0) return;
    Ink k = inkBox(m);
    int left = static_cast<int>(std::lround(x - k.x0 - (k.x1 - k.x0) * ax));
    int top = static_cast<int>(std::lround(y - k.y0 - (k.y1 - k.y0) * ay));
    int pad = padFor(st);
    Mask padded = renderMask(text, st, pad);
    drawMask(c, padded, st, left, top, pad);
}

// Fills each line greedily with tokens. A word wider than maxWidth is not split but stays whole on
// its line.
std::vector<std::string> wrapText(const std::string& text, const TextStyle& st, int maxWidth)
{
    // Tokens: a Latin word, a single space, a single CJK character, or a line break.
    std::vector<std::string> tokens;
    // The first code point of each token, kept in step with tokens.
    std::vector<unsigned> first;
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        unsigned cp = nextCodepoint(text, i);
        if (cp == '\n' || cp == ' ' || cp >= 0x2E80) {
            tokens.push_back(text.substr(start, i - start));
            first.push_back(cp);
            continue;
        }
        while (i < text.size()) {
            // Looks ahead with j so that the character ending the word is left for the next round.
            size_t j = i;
            unsigned nx = nextCodepoint(text, j);
            if (nx == '\n' || nx == ' ' || nx >= 0x2E80) break;
            i = j;
        }
        tokens.push_back(text.substr(start, i - start));
        first.push_back(cp);
    }
    std::vector<std::string> lines;
    std::string line;
    for (size_t t = 0; t < tokens.size(); ++t) {
        if (first[t] == '\n') {
            // Pushed even when empty, so a blank line in the text stays a blank line.
            lines.push_back(trimmed(line));
            line.clear();
            continue;
        }
        std::string cand = line + tokens[t];
        // A token joins the line if nothing is there yet, if the result fits, or if it may not
        // start a line. Widths are measured trimmed, so a trailing space does not force a break.
        if (trimmed(line).empty() || textWidth(trimmed(cand), st) <= maxWidth || noLineStart(first[t])) {
            line = cand;
        } else if (first[t] == ' ') {
            // Reached when the line is already too wide by itself. It ends here and the space is
            // dropped.
            lines.push_back(trimmed(line));
            line.clear();
        } else {
            lines.push_back(trimmed(line));
            line = tokens[t];
        }
    }
    if (!trimmed(line).empty()) lines.push_back(trimmed(line));
    return lines;
}

// align sets which part of each line sits at x: 0 its left edge, 0.5 its middle, 1 its right edge.
// Returns the y just below the last line, so blocks can be stacked.
float drawParagraph(Canvas& c, const std::string& text, const TextStyle& st, float x, float y, int maxWidth,
                    float lineHeight, float align)
{
    std::vector<std::string> lines = wrapText(text, st, maxWidth);
    TTF_Font* font = fontFor(st);
    int fh = font ? TTF_FontHeight(font) : st.size;
    int pad = padFor(st);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Blank lines draw nothing but still take up their height, because positions come from i.
        if (lines[i].empty()) continue;
        Mask m = renderMask(lines[i], st, pad);
        if (m.w == 0) continue;
        int w = m.w - 2 * pad;
        int left = static_cast<int>(std::lround(x - w * align));
        // Centres the font's height in the line: lineHeight 40 and fh 30 leave 5 pixels above.
        int top = static_cast<int>(std::lround(y + i * lineHeight + (lineHeight - fh) / 2));
        drawMask(c, m, st, left, top, pad);
    }
    return y + lines.size() * lineHeight;
}

}  // namespace resgen
