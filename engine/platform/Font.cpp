// Text layout and rendering with SDL_ttf: fonts found through fontconfig, a CJK font for glyphs the
// Latin font lacks (chosen per character), greedy line breaking inside a box width.
#include "platform/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "platform/Texture.h"
#include "core/Ref.h"

namespace ze {

namespace {

// Turns UTF-8 text into a white texture. layoutText gets the faces from FontStore, gives each
// character a face and breaks the paragraphs into lines; boxSize settles the size and rasterise
// draws the lines. measureText stops at the size, so measuring and drawing share one layout.
// renderText puts a cache in front, whose mutex is not held while rasterising, so the key is
// looked up again before it is stored. FontStore owns the opened faces, and Fonts only borrows
// them.
const char* kDefaultFamily = "DejaVu Sans";
const char* kCjkFamily = "WenQuanYi Micro Hei";

// The index picks one face inside a collection file. Ordering by path, then index, lets the struct
// be a map key and keeps two faces of one file apart.
struct FontFile {
    std::string path;
    int index = 0;
    bool operator<(const FontFile& o) const { return path != o.path ? path < o.path : index < o.index; }
    bool operator==(const FontFile& o) const { return path == o.path && index == o.index; }
};

// Fontconfig answers with the nearest font it knows, so a family that is not installed can still
// yield a file of another family.
bool fontconfigMatch(const std::string& family, FontFile& out) {
    static bool inited = FcInit();
    if (!inited) return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)family.c_str());
    // Both substitutions must run before FcFontMatch, which otherwise matches against an
    // incomplete pattern.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!match) return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        // The string belongs to the match pattern, so it is copied out before the pattern is
        // destroyed.
        out.path = (const char*)file;
        int idx = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &idx) != FcResultMatch) idx = 0;
        out.index = idx;
    }
    FcPatternDestroy(match);
    return ok;
}

// Decides only where a line may break, not which face draws the character: layoutText asks the
// faces for that. Hangul is in the ranges, so Korean text also breaks between syllables.
bool isCjk(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that must not start a line: it stays with the character before it.
bool noBreakBefore(uint32_t c) {
    static const uint32_t list[] = {0xFF0C, 0x3002, 0xFF01, 0xFF1F, 0x3001, 0xFF1B, 0xFF1A, 0xFF09, 0x300D,
                                    0x300F, 0x300B, 0x3009, 0x2026, 0x201D, 0x2019, ',', '.', '!', '?', ';', ':', ')'};
    return std::find(std::begin(list), std::end(list), c) != std::end(list);
}

// Malformed input never fails, it yields U+FFFD. For E4 B8 AD the lead byte gives 4 and length 3,
// then the value grows to 0x138 and to 0x4E2D.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = (unsigned char)s[i];
        uint32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
        else if ((c >> 3) == 30) { cp = c & 0x07; len = 4; }
        else { out.push_back(0xFFFD); ++i; continue; }
        // A sequence cut off by the end of the text gives one U+FFFD and ends the decoding.
        if (i + len > n) { out.push_back(0xFFFD); break; }
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = (unsigned char)s[i + k];
            if ((cc >> 6) != 2) { bad = true; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is skipped, so decoding picks up again at the next byte: C3 28 gives
        // U+FFFD and then '('.
        if (bad) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += len;
    }
    return out;
}

void appendUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) s += (char)cp;
    else if (cp < 0x800) { s += (char)(0xC0 | (cp >> 6)); s += (char)(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
        s += (char)(0xE0 | (cp >> 12)); s += (char)(0x80 | ((cp >> 6) & 0x3F)); s += (char)(0x80 | (cp & 0x3F));
    } else {
        s += (char)(0xF0 | (cp >> 18)); s += (char)(0x80 | ((cp >> 12) & 0x3F));
        s += (char)(0x80 | ((cp >> 6) & 0x3F)); s += (char)(0x80 | (cp & 0x3F));
    }
}

// The font number indexes both Fonts::face and Layout::ascentOf.
struct Glyph {
    uint32_t cp;
    int font;  // 0 primary, 1 fallback
};
using Line = std::vector<Glyph>;

// After a successful fontsFor, face[0] is set, while face[1] is null when there is no separate
// fallback; check it before use.
struct Fonts {
    TTF_Font* face[2] = {nullptr, nullptr};
};

class FontStore {
public:
    static FontStore& get() {
        static FontStore s;
        return s;
    }

    bool fontsFor(const TextStyle& style, Fonts& out) {
        if (!ensureInit()) return false;
        // SDL_ttf takes whole sizes here, so 23.5 becomes 24, and anything that rounds below 1
        // becomes 1.
        int px = std::max(1, (int)std::lround(style.fontSize));
        FontFile primary;
        if (!resolve(style.fontName, primary)) return false;
        out.face[0] = open(primary, px);
        if (!out.face[0]) return false;
        FontFile cjk;
        out.face[1] = nullptr;
        // A missing fallback is no failure: the text is then drawn with the primary face alone. No
        // second face is opened when both names resolve to the same file and index.
        if (resolve(kCjkFamily, cjk) && !(cjk == primary)) out.face[1] = open(cjk, px);
        return true;
    }

private:
    bool ensureInit() {
        if (m_init) return m_ok;
        // Set before the attempt, so a failed start is remembered and logged once instead of being
        // tried for each text.
        m_init = true;
        m_ok = TTF_WasInit() || TTF_Init() == 0;
        if (!m_ok) log("font: SDL_ttf cannot start: %s", TTF_GetError());
        return m_ok;
    }

    // Maps a style's font name to a file, by search path for names ending in .ttf, .otf or .ttc in
    // any case, otherwise by fontconfig. A named file that is not found falls back to the default
    // family.
    bool resolve(const std::string& name, FontFile& out) {
        auto it = m_files.find(name);
        if (it != m_files.end()) {
            out = it->second;
            return !out.path.empty();
        }
        std::string family = name;
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        bool isFile = lower.size() > 4 && (lower.compare(lower.size() - 4, 4, ".ttf") == 0 ||
                                           lower.compare(lower.size() - 4, 4, ".otf") == 0 ||
                                           lower.compare(lower.size() - 4, 4, ".ttc") == 0);
        FontFile f;
        if (isFile) f.path = FileUtils::getInstance()->fullPathForFilename(name);
        if (f.path.empty()) {
            // The common sans names all mean our default face, so text looks the same on every machine.
            if (lower.empty() || lower == "arial" || lower == "helvetica" || lower == "sans" ||
                lower == "sans-serif" || isFile)
                family = kDefaultFamily;
            if (!fontconfigMatch(family, f)) f.path.clear();
        }
        if (f.path.empty()) logText("font: no font found for \"" + name + "\"");
        // Failures are stored too, as an empty path, so a missing font is searched for and logged
        // once per name.
        m_files[name] = f;
        out = f;
        return !f.path.empty();
    }

    TTF_Font* open(const FontFile& f, int px) {
        auto key = std::make_pair(f, px);
        auto it = m_open.find(key);
        if (it != m_open.end()) return it->second;
        TTF_Font* font = TTF_OpenFontIndex(f.path.c_str(), px, f.index);
        if (!font) logText("font: cannot open " + f.path + ": " + TTF_GetError());
        // A null face is kept as well, so a file that cannot be opened is not tried again at this
        // size.
        m_open[key] = font;
        return font;
    }

    bool m_init = false, m_ok = false;
    std::map<std::string, FontFile> m_files;
    std::map<std::pair<FontFile, int>, TTF_Font*> m_open;
};

// Lines laid out for a style: glyphs per line and the metrics to place them.
struct Layout {
    std::vector<Line> lines;
    std::vector<int> widths;
    // Every line uses the same height and baseline. ascentOf[1] stays 0 unless some character uses
    // the fallback face.
    int lineHeight = 0, ascent = 0;
    int ascentOf[2] = {0, 0};
    int maxWidth = 0;
};

// Measures the glyphs from "from" up to but not including "to", adding up stretches that share a
// face. rasterise splits lines in the same way, so the widths used for alignment agree with what
// is drawn. A stretch that cannot be measured adds nothing.
int runWidth(const Fonts& fonts, const Line& line, size_t from, size_t to) {
    int total = 0;
    size_t i = from;
    while (i < to) {
        int f = line[i].font;
        std::string run;
        while (i < to && line[i].font == f) appendUtf8(run, line[i++].cp);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(fonts.face[f], run.c_str(), &w, &h) == 0) total += w;
    }
    return total;
}

int lineWidth(const Fonts& fonts, const Line& line) {
    size_t end = line.size();
    while (end > 0 && line[end - 1].cp == ' ') --end;  // trailing spaces take no room
    return runWidth(fonts, line, 0, end);
}

// Appends at least one line per paragraph, so an empty one keeps its blank line. With characters
// 10 wide and a box of 30, "ab cd" would take 50: the space is dropped, "ab" is emitted and "cd"
// starts the next line.
void breakParagraph(const Fonts& fonts, const Line& para, int boxW, std::vector<Line>& out) {
    if (boxW <= 0 || para.empty()) {
        out.push_back(para);
        return;
    }
    // Tokens: a CJK character alone, a run of spaces, or a word; closing punctuation stays attached.
    std::vector<Line> tokens;
    for (const Glyph& g : para) {
        bool space = g.cp == ' ';
        bool cjk = isCjk(g.cp);
        // Tested before the CJK rule, because full-width punctuation is itself in the CJK ranges
        // and would otherwise become a token of its own.
        if (!tokens.empty() && !space && noBreakBefore(g.cp) && tokens.back().back().cp != ' ') {
            tokens.back().push_back(g);
            continue;
        }
        // Only neighbours of the same kind join, and CJK characters never do: "Hi" followed by a
        // space and two ideographs makes four tokens.
        bool join = !tokens.empty() && !cjk && !isCjk(tokens.back().back().cp) &&
                    ((tokens.back().back().cp == ' ') == space);
        if (join)
            tokens.back().push_back(g);
        else
            tokens.push_back(Line{g});
    }
    Line cur;
    for (const Line& tok : tokens) {
        Line cand = cur;
        cand.insert(cand.end(), tok.begin(), tok.end());
        // An empty line takes the token whatever its width; the loop below then cuts it if needed.
        // Trailing spaces are not measured, so a space after a word that just fits causes no
        // break.
        if (cur.empty() || lineWidth(fonts, cand) <= boxW) {
            cur.swap(cand);
        } else {
            while (!cur.empty() && cur.back().cp == ' ') cur.pop_back();
            out.push_back(cur);
            cur.clear();
            if (tok.front().cp != ' ') cur = tok;
        }
        // A word wider than the box is cut between characters.
        while (cur.size() > 1 && lineWidth(fonts, cur) > boxW) {
            // At least one glyph leaves on each pass, so the loop ends even when the box is
            // narrower than a character. Seven characters of width 10 in a box of 30 give lines of
            // 3 and 3, and the last one stays in cur for following tokens to join.
            size_t keep = 1;
            while (keep + 1 < cur.size() && runWidth(fonts, cur, 0, keep + 1) <= boxW) ++keep;
            out.push_back(Line(cur.begin(), cur.begin() + keep));
            cur.erase(cur.begin(), cur.begin() + keep);
        }
    }
    while (!cur.empty() && cur.back().cp == ' ') cur.pop_back();
    out.push_back(cur);
}

// Expects a fresh Layout, since lines and widths are appended to it. Returns false only when no
// primary face is available.
bool layoutText(const std::string& utf8, const TextStyle& style, Fonts& fonts, Layout& lay) {
    if (!FontStore::get().fontsFor(style, fonts)) return false;
    std::vector<uint32_t> cps = decodeUtf8(utf8);
    bool usesFallback = false;
    std::vector<Line> paragraphs(1);
    for (uint32_t cp : cps) {
        // Dropping the carriage return makes "\r\n" a single line break. A text ending in '\n'
        // still gets an empty last line.
        if (cp == '\r') continue;
        if (cp == '\n') {
            paragraphs.emplace_back();
            continue;
        }
        if (cp == '\t') cp = ' ';
        int f = 0;
        // The fallback is chosen only if it has the glyph and the primary lacks it; a character
        // missing from both stays with the primary.
        if (fonts.face[1] && !TTF_GlyphIsProvided32(fonts.face[0], cp) && TTF_GlyphIsProvided32(fonts.face[1], cp)) {
            f = 1;
            usesFallback = true;
        }
        paragraphs.back().push_back({cp, f});
    }
    int boxW = style.box.width > 0 ? (int)std::floor(style.box.width) : 0;
    for (const Line& p : paragraphs) breakParagraph(fonts, p, boxW, lay.lines);
    lay.ascentOf[0] = TTF_FontAscent(fonts.face[0]);
    lay.ascent = lay.ascentOf[0];
    // SDL_ttf reports the descent as a negative number below the baseline, hence the sign change.
    int descent = -TTF_FontDescent(fonts.face[0]);
    lay.lineHeight = TTF_FontLineSkip(fonts.face[0]);
    // Fallback metrics count only when the face is used, so purely Latin text keeps its own line
    // spacing.
    if (usesFallback) {
        lay.ascentOf[1] = TTF_FontAscent(fonts.face[1]);
        lay.ascent = std::max(lay.ascent, lay.ascentOf[1]);
        descent = std::max(descent, -TTF_FontDescent(fonts.face[1]));
        lay.lineHeight = std::max(lay.lineHeight, TTF_FontLineSkip(fonts.face[1]));
    }
    // Faces share a baseline, so neither face's own spacing may be enough. Ascents of 20 and 24
    // with descents of 8 and 4 need 24 + 8 = 32, although each face alone needs only 28.
    lay.lineHeight = std::max(lay.lineHeight, lay.ascent + descent);
    for (const Line& l : lay.lines) {
        // Without a box nothing wraps, so spaces at the end of the text are the caller's and
        // take their room (a label followed by another one keeps its gap).
        lay.widths.push_back(boxW > 0 ? lineWidth(fonts, l) : runWidth(fonts, l, 0, l.size()));
        lay.maxWidth = std::max(lay.maxWidth, lay.widths.back());
    }
    return true;
}

// Each side is settled separately: a box of 200 x 0 around three lines of height 30 gives 200 x
// 90.
Size boxSize(const Layout& lay, const TextStyle& style) {
    float w = style.box.width > 0 ? style.box.width : (float)lay.maxWidth;
    float h = style.box.height > 0 ? style.box.height : (float)(lay.lineHeight * (int)lay.lines.size());
    return Size(w, h);
}

}  // namespace

FontManager* FontManager::getInstance() {
    static FontManager m;
    return &m;
}

// Rendered texts by style and text, most recently used at the front of the list.
struct FontManager::Cache {
    // The cache owns one reference to tex. The iterator points at this entry's key in order, so
    // entries and order must always change together.
    struct Entry {
        Texture* tex;
        size_t bytes;
        std::list<std::string>::iterator use;
    };
    std::mutex lock;
    std::unordered_map<std::string, Entry> entries;
    std::list<std::string> order;
    size_t bytes = 0, budget = 1u << 20;

    // The numbers and alignments form a prefix of fixed length, and the zero byte separates font
    // name from text, so "A" with "BC" and "AB" with "C" get different keys.
    static std::string key(const std::string& text, const TextStyle& st) {
        std::string k;
        k.reserve(text.size() + st.fontName.size() + 24);
        float nums[3] = {st.fontSize, st.box.width, st.box.height};
        k.append(reinterpret_cast<const char*>(nums), sizeof nums);
        k.push_back((char)st.hAlign);
        k.push_back((char)st.vAlign);
        k.append(st.fontName);
        k.push_back('\0');
        k.append(text);
        return k;
    }
    // Texts a label still holds cost nothing extra: only the ones nothing but the cache holds count
    // against the budget, and the least recently used of those go first.
    void trim() {
        // A reference count of 1 means that only the cache's own reference is left. The caller
        // must hold the lock.
        size_t unused = 0;
        for (auto& e : entries)
            if (e.second.tex->getReferenceCount() == 1) unused += e.second.bytes;
        // Walks from the oldest key forward, passing over texts still held elsewhere. erase
        // returns the position after the removed key, so the next step back lands on the key
        // before it.
        for (auto it = order.end(); unused > budget && it != order.begin();) {
            --it;
            auto e = entries.find(*it);
            if (e == entries.end() || e->second.tex->getReferenceCount() != 1) continue;
            unused -= e->second.bytes;
            bytes -= e->second.bytes;
            e->second.tex->release();
            entries.erase(e);
            it = order.erase(it);
        }
    }
    // Gives back only the cache's references; a texture retained elsewhere lives on.
    ~Cache() {
        for (auto& e : entries) e.second.tex->release();
    }
};

FontManager::~FontManager() { delete m_cache; }

FontManager::Cache* FontManager::cache() {
    if (!m_cache) m_cache = new Cache();
    return m_cache;
}

void FontManager::setCacheBudget(size_t bytes) {
    Cache* c = cache();
    std::lock_guard<std::mutex> g(c->lock);
    c->budget = bytes;
    c->trim();
}

size_t FontManager::cachedTexts() const {
    if (!m_cache) return 0;
    std::lock_guard<std::mutex> g(m_cache->lock);
    return m_cache->entries.size();
}

void FontManager::clearCache() {
    Cache* c = cache();
    std::lock_guard<std::mutex> g(c->lock);
    // With a budget of 0, trim drops every text that nothing else holds; the texts still in use
    // stay cached.
    size_t budget = c->budget;
    c->budget = 0;
    c->trim();
    c->budget = budget;
}

Size FontManager::measureText(const std::string& utf8, const TextStyle& style) {
    // An empty text has a size only when both sides of the box are set.
    if (utf8.empty()) return style.box.width > 0 && style.box.height > 0 ? style.box : Size();
    Fonts fonts;
    Layout lay;
    if (!layoutText(utf8, style, fonts, lay)) return Size();
    return boxSize(lay, style);
}

Texture* FontManager::renderText(const std::string& utf8, const TextStyle& style) {
    if (utf8.empty()) return nullptr;
    Cache* c = cache();
    std::string k = Cache::key(utf8, style);
    {
        std::lock_guard<std::mutex> g(c->lock);
        auto it = c->entries.find(k);
        if (it != c->entries.end()) {
            // splice moves the list node without invalidating the iterator stored in the entry.
            c->order.splice(c->order.begin(), c->order, it->second.use);
            // The pair gives the caller a reference that lasts until the pool drains, even if the
            // cache drops the entry before then.
            it->second.tex->retain();
            it->second.tex->autorelease();
            return it->second.tex;
        }
    }
    Texture* tex = rasterise(utf8, style);
    if (!tex) return nullptr;
    std::lock_guard<std::mutex> g(c->lock);
    size_t bytes = (size_t)tex->getPixelsWide() * tex->getPixelsHigh() * 4;
    // Another call may have stored the same key while the lock was free. Its entry then stays, and
    // this texture is returned without being cached.
    if (c->entries.find(k) == c->entries.end()) {
        tex->retain();
        c->order.push_front(k);
        c->entries.emplace(k, Cache::Entry{tex, bytes, c->order.begin()});
        c->bytes += bytes;
        c->trim();
    }
    return tex;
}

Texture* FontManager::rasterise(const std::string& utf8, const TextStyle& style) {
    Fonts fonts;
    Layout lay;
    if (!layoutText(utf8, style, fonts, lay)) return nullptr;
    Size sz = boxSize(lay, style);
    int W = (int)std::ceil(sz.width), H = (int)std::ceil(sz.height);
    if (W <= 0 || H <= 0) return nullptr;
    std::vector<uint8_t> rgba((size_t)W * H * 4, 0);  // coverage goes to alpha first

    int textH = lay.lineHeight * (int)lay.lines.size();
    int top = 0;
    if (style.box.height > 0) {
        // Text taller than the box gives a negative top: H 40 and textH 60 centre at -10, and the
        // row check below clips what falls outside.
        if (style.vAlign == TextVAlignment::CENTER) top = (H - textH) / 2;
        else if (style.vAlign == TextVAlignment::BOTTOM) top = H - textH;
    }
    const SDL_Color white = {255, 255, 255, 255};
    for (size_t li = 0; li < lay.lines.size(); ++li) {
        const Line& line = lay.lines[li];
        int lineTop = top + (int)li * lay.lineHeight;
        int x = 0;
        if (style.hAlign == TextHAlignment::CENTER) x = (W - lay.widths[li]) / 2;
        else if (style.hAlign == TextHAlignment::RIGHT) x = W - lay.widths[li];
        size_t i = 0;
        while (i < line.size()) {
            int f = line[i].font;
            std::string run;
            while (i < line.size() && line[i].font == f) appendUtf8(run, line[i++].cp);
            int rw = 0, rh = 0;
            TTF_SizeUTF8(fonts.face[f], run.c_str(), &rw, &rh);
            SDL_Surface* s = TTF_RenderUTF8_Blended(fonts.face[f], run.c_str(), white);
            if (s) {
                // RGBA32 fixes the byte order as R, G, B, A on any machine, which is why alpha is
                // read at offset 3.
                SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
                SDL_FreeSurface(s);
                if (conv) {
                    SDL_LockSurface(conv);
                    // Puts both faces on one baseline: with a line ascent of 24, a face whose
                    // ascent is 20 starts 4 rows lower.
                    int oy = lineTop + lay.ascent - lay.ascentOf[f];
                    for (int y = 0; y < conv->h; ++y) {
                        int ty = oy + y;
                        if (ty < 0 || ty >= H) continue;
                        const uint8_t* srow = (const uint8_t*)conv->pixels + (size_t)y * conv->pitch;
                        for (int sx = 0; sx < conv->w; ++sx) {
                            int tx = x + sx;
                            if (tx < 0 || tx >= W) continue;
                            uint8_t a = srow[sx * 4 + 3];
                            uint8_t& d = rgba[((size_t)ty * W + tx) * 4 + 3];
                            // Keeping the larger value stops the transparent margin of one run
                            // from erasing the edge of its neighbour.
                            if (a > d) d = a;
                        }
                    }
                    SDL_UnlockSurface(conv);
                    SDL_FreeSurface(conv);
                }
            }
            // Advances by the measured width, even when the run could not be rendered, so later
            // runs keep their places.
            x += rw;
        }
    }
    // White text premultiplied is its coverage in every channel; kept in that one form only.
    bool opaque = true;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        uint8_t a = rgba[i + 3];
        rgba[i] = rgba[i + 1] = rgba[i + 2] = a;
        opaque = opaque && a == 255;
    }
    return Texture::createPremultiplied(W, H, std::move(rgba), opaque);
}

}  // namespace ze
