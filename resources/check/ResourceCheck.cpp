// zolt-resources-check: looks up every picture, guide folder and sound the game asks for in a
// generated resource tree, through the same language search folders the game uses, and checks
// format and size, and the contrast of the score panels' texts. Usage: zolt-resources-check RES_DIR
#include <SDL.h>
#include <SDL_image.h>
#ifdef ZOLT_CHECK_MIXER
#include <SDL_mixer.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Looks up lists of resource names through find and inspects the file each one leads to: signature
// bytes, decoded size, sample pixels, text contrast or sound data. Results go through check, which
// adds to the two totals below and lets the run go on after a failure, so one run reports as much
// as it can. main starts SDL before the first picture is loaded, runs the groups in turn and makes
// the exit status from the failure total.
int g_passed = 0, g_failed = 0;

// Only counts and prints; nothing is thrown or returned, so a caller that can't go on after a
// failure has to test the condition again and leave by itself.
void check(bool ok, const std::string& what)
{
    if (ok) {
        ++g_passed;
    } else {
        ++g_failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

// A file that can't be opened or is shorter than n yields a shorter string, cut to the bytes
// really read, so it fails the whole-string comparisons of the signature tests.
std::string head(const fs::path& p, size_t n)
{
    std::ifstream f(p, std::ios::binary);
    std::string s(n, '\0');
    f.read(&s[0], static_cast<std::streamsize>(n));
    s.resize(static_cast<size_t>(f.gcount()));
    return s;
}

bool isPng(const fs::path& p) { return head(p, 8) == std::string("\x89PNG\r\n\x1a\n", 8); }
bool isJpeg(const fs::path& p) { return head(p, 3) == std::string("\xff\xd8\xff", 3); }

// The game's search folders, in its order, for Chinese (zh) or any other language (en).
std::vector<fs::path> searchFolders(const fs::path& root, const std::string& lang)
{
    return {root / "res-zolt" / lang, root / "res-zolt" / "pub", root / "PublicRes" / lang, root / "PublicRes" / "pub",
            root / "PublicRes", root / "res-zolt", root};
}

// The first folder with a regular file of this name wins, so a language's own copy hides a shared
// one. An empty path means that no folder has it.
fs::path find(const fs::path& root, const std::string& lang, const std::string& name)
{
    for (const fs::path& dir : searchFolders(root, lang))
        if (fs::is_regular_file(dir / name)) return dir / name;
    return {};
}

struct Pic {
    const char* name;  // "%L" stands for the language code
    int w, h;          // 0 = any size
};

// level_merge_%L.png with zh becomes level_merge_zh.png. The search restarts after each
// replacement and ends because a language code holds no %L itself.
std::string withLang(std::string s, const std::string& lang)
{
    for (size_t p; (p = s.find("%L")) != std::string::npos;) s.replace(p, 2, lang);
    return s;
}

// Each step needs the one before, so a missing or undecodable picture adds its failure and leaves.
// A name ending in .jpg calls for JPEG bytes and every other name for PNG bytes, which catches a
// mislabelled file that IMG_Load would still open.
void checkPicture(const fs::path& root, const std::string& lang, const Pic& pic)
{
    std::string name = withLang(pic.name, lang);
    std::string tag = lang + ": " + name;
    fs::path p = find(root, lang, name);
    check(!p.empty(), tag + " is found");
    if (p.empty()) return;
    bool jpg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
    check(jpg ? isJpeg(p) : isPng(p), tag + (jpg ? " is a JPEG" : " is a PNG"));
    SDL_Surface* s = IMG_Load(p.string().c_str());
    check(s != nullptr, tag + " loads");
    if (!s) return;
    if (pic.w > 0)
        check(s->w == pic.w && s->h == pic.h, tag + " is " + std::to_string(pic.w) + "x" + std::to_string(pic.h) +
                                                 ", found " + std::to_string(s->w) + "x" + std::to_string(s->h));
    SDL_FreeSurface(s);
}

// RGBA32 puts the bytes in the order r, g, b, a on any platform, whatever layout the file was
// decoded to. The whole surface is converted for one pixel; x and y must lie inside it.
SDL_Color pixel(SDL_Surface* s, int x, int y)
{
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const Uint8* p = static_cast<const Uint8*>(c->pixels) + y * c->pitch + x * 4;
    SDL_Color k{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(c);
    return k;
}

void checkTiles(const fs::path& root)
{
    // The game tints the tile picture by multiplying, so its face must be close to white,
    // and its rounded corners see-through so that the board shows between tiles.
    for (const char* name : {"block.png", "block2.png"}) {
        SDL_Surface* s = IMG_Load(find(root, "en", name).string().c_str());
        check(s != nullptr, std::string(name) + " loads for the tint check");
        if (!s) continue;
        SDL_Color mid = pixel(s, s->w / 2, s->h / 2);
        check(mid.r >= 235 && mid.g >= 235 && mid.b >= 235 && mid.a == 255,
              std::string(name) + " has a near-white opaque face");
        check(pixel(s, 0, 0).a < 20, std::string(name) + " has transparent corners");
        SDL_FreeSurface(s);
    }
    // An overlay that can't be loaded adds no failure here, as the picture list in main already
    // reports it.
    SDL_Surface* o = IMG_Load(find(root, "en", "guide/bantouming.png").string().c_str());
    if (o) {
        // Any sub-rectangle is cut as the prompt window's stencil: the overlay must be uniform.
        SDL_Color a = pixel(o, 0, 0), b = pixel(o, o->w / 2, o->h / 3), c = pixel(o, o->w - 1, o->h - 1);
        check(a.a > 60 && a.a == b.a && b.a == c.a && a.r == c.r, "guide/bantouming.png is a uniform translucent veil");
        SDL_FreeSurface(o);
    }
}

// WCAG relative luminance of an sRGB colour.
double luminance(int r, int g, int b)
{
    auto lin = [](int v) {
        double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

// The lighter value goes on top, so the order of the arguments doesn't matter and the result is at
// least 1. White on black gives 1.05 / 0.05 = 21.
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// One text of a layout file, read by a plain scan: its place, font size and colour.
struct LayoutText {
    bool found = false;
    double y = 0, fontSize = 0;
    int r = 0, g = 0, b = 0;
};

// The key must start between from and to, or ok turns false and 0 comes back. ok is never set to
// true here, so one flag can pass through several calls and still show an earlier miss.
double numberAfter(const std::string& s, const std::string& key, size_t from, size_t to, bool* ok)
{
    size_t k = s.find("\"" + key + "\"", from);
    if (k == std::string::npos || k > to) {
        *ok = false;
        return 0;
    }
    size_t c = s.find(':', k);
    return std::strtod(s.c_str() + c + 1, nullptr);
}

// found turns true only when all three colour numbers were read after both y and fontSize were
// seen. The name is matched as plain text, with exactly one space after the colon.
LayoutText layoutText(const fs::path& file, const std::string& name)
{
    LayoutText t;
    std::ifstream in(file);
    std::string s((std::istreambuf_iterator<char>(in)), {});
    size_t at = s.find("\"name\": \"" + name + "\"");
    if (at == std::string::npos) return t;
    // The first closing brace after the name ends the search, so a missing key isn't taken from
    // the next text. The keys therefore have to follow the name, with no nested object before
    // them.
    size_t end = s.find('}', at);
    bool ok = true;
    t.y = numberAfter(s, "y", at, end, &ok);
    t.fontSize = numberAfter(s, "fontSize", at, end, &ok);
    size_t col = s.find("\"textColor\"", at);
    if (!ok || col == std::string::npos || col > end) return t;
    size_t open = s.find('[', col);
    t.found = std::sscanf(s.c_str() + open, "[%d , %d , %d]", &t.r, &t.g, &t.b) == 3;
    return t;
}

// The captions and numbers of the score and best-score panels against every pixel of the panel
// picture behind them (the band of rows the text covers, the middle of the width).
void checkScoreContrast(const fs::path& root)
{
    const double panelH = 110;
    fs::path picture = find(root, "en", "panel_score.png");
    SDL_Surface* raw = picture.empty() ? nullptr : IMG_Load(picture.string().c_str());
    check(raw != nullptr, "panel_score.png loads for the contrast check");
    if (!raw) return;
    // Converted once, so that the loops below can read the bytes directly instead of calling
    // pixel, which converts on each call.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    for (const char* layout : {"NZoltLayer.json", "TetrisLayer.json"}) {
        fs::path file = find(root, "en", layout);
        check(!file.empty(), std::string(layout) + " is found for the contrast check");
        if (file.empty()) continue;
        for (const char* name : {"txt_score", "txt_score_num", "txt_bestscore", "txt_bestscore_num"}) {
            std::string tag = std::string(layout) + " " + name;
            LayoutText t = layoutText(file, name);
            check(t.found, tag + " has a place and a colour");
            if (!t.found) continue;
            double text = luminance(t.r, t.g, t.b);
            // Text rows, top-down in the picture (layout y is from the bottom of the panel).
            int top = (int)((panelH - t.y - t.fontSize / 2) / panelH * s->h);
            // With y 55, font size 22 and a picture 110 rows high, the band runs from row 44 up
            // to, but not including, row 66; at 220 rows it is 88 to 132.
            int bottom = (int)((panelH - t.y + t.fontSize / 2) / panelH * s->h);
            // Starts far above any real ratio, which can't pass 21. If the band has no opaque
            // pixel it stays at 1e9, and the check below counts that as a failure.
            double worst = 1e9;
            for (int y = std::max(top, 0); y < std::min(bottom, s->h); ++y) {
                for (int x = s->w / 5; x < s->w * 4 / 5; ++x) {
                    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
                    if (p[3] < 250) continue;  // the panel is opaque wherever text can sit
                    worst = std::min(worst, contrast(text, luminance(p[0], p[1], p[2])));
                }
            }
            char ratio[32];
            std::snprintf(ratio, sizeof ratio, "%.2f", worst);
            check(worst >= 4.5 && worst < 1e9, tag + " contrast " + ratio + ":1 is at least 4.5:1");
            std::printf("contrast %s %s:1\n", tag.c_str(), ratio);
        }
    }
    SDL_FreeSurface(s);
}

void checkLanguagesDiffer(const fs::path& root)
{
    // Pictures with words must really differ between the two languages.
    for (const char* name : {"level_classic_%L.png", "item_btn_shiyong_%L.png", "guide_classic_%L/1.png",
                             "reputation/pass_barrier_reputation_bg_%L.png", "MoreExciting/Title.png"}) {
        fs::path zh = find(root, "zh", withLang(name, "zh")), en = find(root, "en", withLang(name, "en"));
        // A missing picture is passed over, as the picture list or checkGuides reports it.
        if (zh.empty() || en.empty()) continue;
        std::ifstream a(zh, std::ios::binary), b(en, std::ios::binary);
        std::string da((std::istreambuf_iterator<char>(a)), {}), db((std::istreambuf_iterator<char>(b)), {});
        // Equal paths mean that both languages ended at one shared file, which can happen to
        // MoreExciting/Title.png, as its name holds no language.
        check(zh != en && da != db, std::string(name) + " differs between zh and en");
    }
}

// Directory entries come in no fixed order, so sorting is what makes two folders comparable with
// ==. The order is by text: 10.png comes before 2.png. A missing folder gives an empty list.
std::vector<std::string> listNames(const fs::path& dir)
{
    std::vector<std::string> names;
    if (!fs::is_directory(dir)) return names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void checkGuides(const fs::path& root)
{
    struct Guide {
        const char* stem;
        int minPages;  // the start-up preload names pages 1 to 3 of the first three
    };
    const Guide guides[] = {{"guide_classic", 3}, {"guide_merge", 3}, {"guide_tetris", 3},
                            {"guide_line", 1},    {"guide_lineup", 1}, {"guide_pop", 1}};
    for (const Guide& g : guides) {
        for (std::string lang : {"zh", "en"}) {
            std::string folder = std::string(g.stem) + "_" + lang;
            // As the preload names it (through the language folder) and as the guide overlay
            // names it (from the resource root).
            fs::path viaLang = root / "res-zolt" / lang / folder, viaRoot = root / "res-zolt" / folder;
            std::vector<std::string> a = listNames(viaLang), b = listNames(viaRoot);
            // Every minimum is at least 1, so a missing folder fails here, though two empty lists
            // pass the next comparison.
            check(static_cast<int>(a.size()) >= g.minPages, folder + " has at least " + std::to_string(g.minPages) + " pages");
            check(a == b, folder + " holds the same pages in both places");
            // With n entries, finding 1.png to n.png accounts for all of them, so gaps and stray
            // files both show: 1.png, 2.png and 4.png fail at page 3.
            for (size_t i = 0; i < a.size(); ++i) {
                // Nothing but 1.png, 2.png, ...: the overlay counts the entries.
                bool present = std::find(a.begin(), a.end(), std::to_string(i + 1) + ".png") != a.end();
                check(present, folder + " page " + std::to_string(i + 1) + " is numbered without gaps");
                Pic page{nullptr, 720, 1280};
                std::string name = folder + "/" + std::to_string(i + 1) + ".png";
                // Pic keeps only a pointer, so name has to live until checkPicture returns.
                page.name = name.c_str();
                checkPicture(root, lang, page);
            }
        }
    }
}

void checkSounds(const fs::path& root)
{
    for (const char* name : {"sounds/move.mp3", "sounds/merge.mp3", "sounds/gameover.mp3"}) {
        fs::path p = find(root, "en", name);
        check(!p.empty(), std::string(name) + " is found");
        if (p.empty()) continue;
        std::string h = head(p, 4);
        // MP3 data starts with an ID3 tag or directly with a frame, whose first eleven bits are
        // set: 0xff, then the top three bits of the next byte. The size test guards both index
        // reads.
        bool mp3 = h.size() >= 2 && (h.compare(0, 3, "ID3") == 0 ||
                                     (static_cast<unsigned char>(h[0]) == 0xff && (static_cast<unsigned char>(h[1]) & 0xe0) == 0xe0));
        bool wav = h == "RIFF";
        check(mp3 || wav, std::string(name) + " holds MP3 or WAV data");
#ifdef ZOLT_CHECK_MIXER
        Mix_Chunk* c = Mix_LoadWAV(p.string().c_str());
        // The chunk is already in the format opened in main: 44100 frames a second, two 16-bit
        // channels, so 4 bytes a frame. A tenth of a second is 4410 * 4 = 17640 bytes, and the
        // sound must exceed that.
        check(c != nullptr && c->alen > 44100 / 10 * 4, std::string(name) + " decodes to at least 0.1 s of sound");
        if (c) Mix_FreeChunk(c);
#endif
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zolt-resources-check RES_DIR\n");
        return 2;
    }
    fs::path root(argv[1]);
    // Set before the audio subsystem starts, because SDL reads it then; the mixer can so open
    // without sound hardware.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(0) != 0) return 1;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
#ifdef ZOLT_CHECK_MIXER
    // Has to come before checkSounds, since Mix_LoadWAV converts to the format of the open device.
    // Mix_OpenAudio is reached only if the subsystem started.
    bool audio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    check(audio, "audio opens on the dummy driver");
#endif

    // Every picture the screens name, in both languages (names without a language in them
    // must be found for either language).
    const Pic pictures[] = {
        {"block.png", 160, 160}, {"block2.png", 120, 120}, {"bg_play.jpg", 720, 1280}, {"bg_start.png", 720, 1280},
        {"bg_over.png", 720, 1280}, {"ico4.png", 180, 180}, {"ico44.png", 180, 180}, {"ico5.png", 180, 180},
        {"icoM.png", 180, 180}, {"icoL.png", 180, 180}, {"icoLU.png", 180, 180}, {"icoP.png", 180, 180},
        {"sound_on.png", 96, 96}, {"sound_off.png", 96, 96}, {"btn_more.png", 240, 88},
        {"level_classic_%L.png", 560, 130}, {"level_merge_%L.png", 560, 130}, {"level_line_%L.png", 560, 130},
        {"level_lineup_%L.png", 560, 130}, {"level_pop_%L.png", 560, 130}, {"level_tetris_%L_ios.png", 560, 130},
        {"item_btn_shiyong_%L.png", 240, 90}, {"item_btn_quxiao_%L.png", 240, 90},
        {"guide/finger.png", 100, 100}, {"guide/finger1.png", 100, 100}, {"guide/finger2.png", 100, 100},
        {"guide/bantouming.png", 720, 1280},
        {"ranklist/bg.png", 720, 1280}, {"ranklist/itemBg.png", 640, 68}, {"ranklist/myItemBg.png", 640, 68},
        {"ranklist/no1.png", 60, 60}, {"ranklist/no2.png", 60, 60}, {"ranklist/no3.png", 60, 60},
        {"ranklist/rankingNormal.png", 260, 84}, {"ranklist/rankingPress.png", 260, 84},
        {"ranklist/rename/newname.png", 360, 70}, {"ranklist/rename/cursor.png", 4, 36},
        {"PubLogo.png", 300, 100},
        {"reputation/pass_barrier_reputation_bg_%L.png", 600, 520},
        {"reputation/pass_barrier_reputation_yes_%L.png", 400, 84},
        {"reputation/pass_barrier_reputation_yes2_%L.png", 400, 84},
        {"reputation/pass_barrier_reputation_no_%L.png", 400, 84},
        {"MoreExciting/Bg.jpg", 720, 1280}, {"MoreExciting/Title.png", 420, 90}, {"MoreExciting/Back.png", 96, 96},
        {"MoreExciting/DownLoad.png", 150, 66}, {"MoreExciting/Line.png", 680, 4},
    };
    for (const char* lang : {"zh", "en"})
        for (const Pic& p : pictures) checkPicture(root, lang, p);
    // English-only names.
    for (const Pic& p : {Pic{"icoM_en.png", 180, 180}, Pic{"icoL_en.png", 180, 180}, Pic{"icoLU_en.png", 180, 180},
                         Pic{"icoP_en.png", 180, 180}, Pic{"btn_more_en.png", 240, 88},
                         Pic{"ranklist/rename/newname_en.png", 360, 70}})
        checkPicture(root, "en", p);

    checkTiles(root);
    checkLanguagesDiffer(root);
    checkScoreContrast(root);
    checkGuides(root);
    checkSounds(root);

    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    IMG_Quit();
    SDL_Quit();
    // The total itself wouldn't do as a status: POSIX passes on eight bits, so 256 failures would
    // look like success.
    return g_failed ? 1 : 0;
}
