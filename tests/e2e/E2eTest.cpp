// End-to-end: the real `zolt --headless` on a temporary data folder, talked to with scripts and
// through pipes; its JSON answers, screenshots, settings file and exit codes are checked.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <SDL_image.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestFiles.h"
#include "ZoltProcess.h"

namespace {

using zt::readFile;
using zt::RunResult;

// Runs zolt with the arguments; the script (if any) goes through --script.
RunResult runZolt(const std::string& dir, std::vector<std::string> args, const std::string& script = "") {
    // An empty script adds no --script at all, so zolt sees just the arguments of the caller.
    // Script and output files have fixed names in dir, and a second run in the same test
    // overwrites them.
    if (!script.empty()) {
        zt::writeFile(dir + "/script.txt", script);
        args.push_back("--script");
        args.push_back(dir + "/script.txt");
    }
    // The program's path goes in last but at the front, because the list is handed over as the
    // whole command line.
    args.insert(args.begin(), ZOLT_BIN);
    return zt::runToFiles(args, dir + "/stdout.txt", dir + "/stderr.txt");
}

// The fixed seed keeps runs comparable. The data folder depends on dir alone, so several runs
// within one test share settings and analytics, which the persistence test relies on.
std::vector<std::string> headless(const std::string& dir, const std::string& lang) {
    return {"--headless", "--data-dir", dir + "/data", "--res-dir", ZOLT_RES_DIR, "--lang", lang, "--seed", "7"};
}

// A broken line is reported with EXPECT, since gtest's ASSERT macros can't be used in a function
// that returns a value. The caller still gets the document and goes on.
rapidjson::Document parse(const std::string& line) {
    rapidjson::Document d;
    d.Parse(line.c_str());
    EXPECT_FALSE(d.HasParseError()) << line;
    return d;
}

// An RGBA picture read back from a PNG file.
struct Picture {
    // Four bytes a pixel, rows from the top without padding. Callers count y from the bottom: in a
    // picture 1280 high, at(20, 20) reads row 1280 - 1 - 20 = 1259.
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // False means that the file couldn't be read as an image or couldn't be converted; the members
    // are then unchanged.
    bool load(const std::string& path) {
        SDL_Surface* s = IMG_Load(path.c_str());
        if (!s) return false;
        // RGBA32 fixes the order of the bytes in memory, whatever the machine's endianness, so
        // index 0 of a pixel is its red value.
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!c) return false;
        w = c->w;
        h = c->h;
        rgba.resize((size_t)w * h * 4);
        // SDL may pad the rows of a surface (pitch can exceed w * 4), so they are copied one by
        // one into the tight buffer.
        for (int y = 0; y < h; ++y)
            memcpy(&rgba[(size_t)y * w * 4], (uint8_t*)c->pixels + (size_t)y * c->pitch, (size_t)w * 4);
        SDL_FreeSurface(c);
        return true;
    }
    // Design coordinates (origin bottom-left) to the picture's rows (top first).
    const uint8_t* at(int x, int yFromBottom) const { return &rgba[((size_t)(h - 1 - yFromBottom) * w + x) * 4]; }
    // Pixels of the box that differ clearly from the background colour.
    std::vector<bool> ink(int x0, int y0, int x1, int y1, const uint8_t* bg) const {
        // The box is half open: x1 and y1 are left out. Entries run row by row from the bottom, so
        // masks of two boxes of equal size can be compared index by index. Nothing is clipped
        // here; the caller must keep the box inside the picture.
        std::vector<bool> v;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = at(x, y);
                // The three channel differences are added up and alpha is ignored. A pixel off by
                // 30 in each channel sums to 90 and doesn't count; one more step in any channel
                // makes it ink.
                v.push_back(std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 90);
            }
        return v;
    }
};

size_t count(const std::vector<bool>& v) {
    size_t n = 0;
    for (bool b : v) n += b;
    return n;
}

struct TextNode {
    std::string name, text;
    double x, y, w, h;
};

// Visible nodes that show a text, in drawing order, from a `tree` answer.
void collectText(const rapidjson::Value& n, std::vector<TextNode>* out) {
    if (!n.IsObject()) return;
    // A hidden node ends the walk for its whole subtree, since children of a hidden node aren't on
    // screen even if their own flag says visible.
    if (n.HasMember("visible") && !n["visible"].GetBool()) return;
    if (n.HasMember("text") && n["text"].IsString() && n["text"].GetStringLength() > 0)
        out->push_back({n["name"].GetString(), n["text"].GetString(), n["x"].GetDouble(), n["y"].GetDouble(),
                        n["w"].GetDouble(), n["h"].GetDouble()});
    // The node itself was added before its children, which gives the parent-first order of the
    // result.
    if (n.HasMember("children"))
        for (auto& c : n["children"].GetArray()) collectText(c, out);
}

// Number of characters when the text is CJK only (three-byte UTF-8 sequences), else 0.
size_t cjkOnly(const std::string& t) {
    // A length that isn't a multiple of three can't consist of three-byte sequences alone.
    if (t.empty() || t.size() % 3) return 0;
    for (size_t i = 0; i < t.size(); i += 3) {
        unsigned char c = (unsigned char)t[i];
        // Lead bytes 0xE4 to 0xE9 cover U+4000 to U+9FFF, where the common ideographs lie.
        // Full-width punctuation falls outside: a full-width question mark starts with 0xEF and
        // turns the whole result into 0. Continuation bytes aren't checked.
        if (c < 0xE4 || c > 0xE9) return 0;
    }
    return t.size() / 3;
}

// True for pure ASCII with at least three letters, so "Yes" passes while "No" or "20" doesn't. The
// loop variable is unsigned because isalpha must not be given a negative value.
bool latinOnly(const std::string& t) {
    size_t letters = 0;
    for (unsigned char c : t) {
        if (c >= 0x80) return false;
        letters += std::isalpha(c) != 0;
    }
    return letters >= 3;
}

class E2eTest : public ::testing::Test {
protected:
    void SetUp() override { dir = zt::makeTempDir("zolt-e2e"); ASSERT_FALSE(dir.empty()); }
    void TearDown() override {
        // After a failure the folder stays, with its script, output and screenshots, and its path
        // is printed.
        if (!HasFailure()) zt::removeTree(dir);
        else std::fprintf(stderr, "kept %s\n", dir.c_str());
    }
    std::string dir;
};

}  // namespace

// Two runs with the same language and seed. The first prints the tree of the opening screen to
// find a label that really exists; the second uses that label's name in a script that goes through
// the commands, good and bad.
TEST_F(E2eTest, ScriptOfEveryDriverCommand) {
    // A named, visible text node of the first screen, whatever that screen is.
    RunResult look = runZolt(dir, headless(dir, "en"), "frames 30\ntree\nquit\n");
    ASSERT_EQ(look.code, 0) << look.err;
    ASSERT_EQ(look.lines().size(), 1u) << look.out;
    auto first = parse(look.lines()[0]);
    std::vector<TextNode> texts;
    collectText(first, &texts);
    // Starts with an empty name, which the loop takes as "none yet": the first named text wins and
    // later ones are passed over.
    TextNode label{"", "", 0, 0, 0, 0};
    for (const TextNode& t : texts)
        if (!t.name.empty() && label.name.empty()) label = t;
    ASSERT_FALSE(label.name.empty()) << "the first screen shows a named text";

    std::string shot = dir + "/shot.png";
    std::string script =
        "# every command of the driver\n"
        "wait 0.5\n"
        "frames 3\n"
        "get " + label.name + "\n"
        "get nowhere\n"
        "tree\n"
        "settings\n"
        "screenshot " + shot + "\n"
        "tap-name nowhere\n"
        "key 35\n"
        "type hello\n"
        "background\n"
        "foreground\n"
        "clock +86400\n"
        "frobnicate 1 2\n"
        "tap 1\n"
        "down 5 5\n"
        "move 8 9\n"
        "up 12 10\n"
        "tap 6 6   # a trailing comment\n"
        "swipe 4 4 10 4\n"
        "tap-name " + label.name + "\n"
        "quit\n"
        "get nowhere\n";
    RunResult r = runZolt(dir, headless(dir, "en"), script);
    // Bad commands in the script are answered with an error line but don't end the run or change
    // its exit code.
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = r.lines();
    // Commands that succeed without a result print nothing. The nine answers are two gets, tree,
    // settings, tap-name nowhere, type, frobnicate, the short tap and the last tap-name. The get
    // after quit must not add a tenth.
    ASSERT_EQ(lines.size(), 9u) << r.out;

    auto got = parse(lines[0]);
    EXPECT_EQ(got["name"].GetString(), label.name);
    EXPECT_TRUE(got["found"].GetBool());
    EXPECT_TRUE(got["type"].IsString());
    EXPECT_TRUE(got["visible"].GetBool());
    EXPECT_EQ(got["text"].GetString(), label.text);
    for (const char* k : {"x", "y", "w", "h"}) EXPECT_TRUE(got[k].IsNumber()) << k;
    EXPECT_GT(got["w"].GetDouble(), 0);
    EXPECT_EQ(lines[1], "{\"name\":\"nowhere\",\"found\":false}");
    auto tree = parse(lines[2]);
    EXPECT_TRUE(tree["type"].IsString());
    EXPECT_TRUE(tree["children"].IsArray());
    EXPECT_TRUE(parse(lines[3]).IsObject());
    EXPECT_EQ(lines[4], "{\"name\":\"nowhere\",\"found\":false}");
    EXPECT_TRUE(parse(lines[5]).HasMember("error")) << "typing with no field attached is an error";
    EXPECT_NE(std::string(parse(lines[6])["error"].GetString()).find("frobnicate"), std::string::npos);
    EXPECT_TRUE(parse(lines[7]).HasMember("error")) << "tap with one number";
    auto tapped = parse(lines[8]);
    // IsBool comes first because rapidjson's GetBool may only be called on a boolean.
    EXPECT_EQ(tapped["found"].IsBool() && tapped["found"].GetBool(), true) << lines[8];

    std::string png = readFile(shot);
    // The PNG signature takes 8 bytes and the IHDR chunk 25, so a file of 33 bytes would hold a
    // header and no picture.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    Picture pic;
    ASSERT_TRUE(pic.load(shot));
    // Picture and design size are the same, which lets the other tests use node coordinates
    // directly as pixel positions.
    EXPECT_EQ(pic.w, 720);
    EXPECT_EQ(pic.h, 1280);
}

// Follows one setting through three lives of the data folder: written at quit, read back by a run
// without the option, then written on going to the background by a process that never gets to
// quit.
TEST_F(E2eTest, SettingsPersistAfterQuitAndBackground) {
    std::vector<std::string> args = headless(dir, "en");
    args.push_back("--ranking-server");
    args.push_back("10.1.2.3");
    RunResult first = runZolt(dir, args, "settings\nquit\n");
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(first.lines().size(), 1u);
    EXPECT_STREQ(parse(first.lines()[0])["RankServerHost"].GetString(), "10.1.2.3");

    // The next run, without the option, reads the store from the data folder.
    RunResult second = runZolt(dir, headless(dir, "en"), "settings\nquit\n");
    ASSERT_EQ(second.code, 0) << second.err;
    ASSERT_EQ(second.lines().size(), 1u);
    EXPECT_STREQ(parse(second.lines()[0])["RankServerHost"].GetString(), "10.1.2.3");

    // Going to the background writes the store at once: a process killed right after keeps it.
    std::vector<std::string> a3 = headless(dir, "en");
    a3.push_back("--ranking-server");
    a3.push_back("10.9.9.9");
    // The script: "background", then the pipe that never ends keeps the process waiting.
    zt::ZoltProcess z;
    ASSERT_TRUE(z.start(ZOLT_BIN, a3));
    z.send("background");
    std::string settingsFile = dir + "/data/settings.json";
    // The background command prints no answer to wait for, so the file itself is polled, for 20
    // seconds at most.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until &&
           readFile(settingsFile).find("10.9.9.9") == std::string::npos) {
        zt::sleepMs(20);
    }
    // The process is killed rather than told to quit, so what the file holds can't come from a
    // save at quit.
    z.kill();
    // The loop above ends on success as well as on timeout; this check tells the two apart.
    EXPECT_NE(readFile(settingsFile).find("10.9.9.9"), std::string::npos);
    // A new run must also be able to load the file, which finding the address in its raw text
    // doesn't show.
    RunResult after = runZolt(dir, headless(dir, "en"), "settings\nquit\n");
    ASSERT_EQ(after.lines().size(), 1u);
    EXPECT_STREQ(parse(after.lines()[0])["RankServerHost"].GetString(), "10.9.9.9");
}

TEST_F(E2eTest, ChineseAndEnglishLabelsOnScreen) {
    // The exit question drawn over the first screen is made of labels in the current language.
    struct Lang { const char* code; std::vector<const char*> names; };
    const Lang langs[] = {
        {"zh", {"host_exit_dialog_yes_text", "host_exit_dialog_no_text"}},
        {"en", {"host_exit_dialog_title", "host_exit_dialog_yes_text"}},
    };
    for (const Lang& lang : langs) {
        // Chooses the checks below: Chinese text must be ideographs only and is compared glyph by
        // glyph, English text just has to be ASCII letters with visible ink.
        bool zh = std::string(lang.code) == "zh";
        std::string shot = dir + "/labels_" + lang.code + ".png";
        // Key 6 is the back key, which opens the exit question; two frames pass before its labels
        // are queried and drawn.
        std::string script = "frames 30\nkey 6\nframes 2\n";
        for (const char* n : lang.names) script += std::string("get ") + n + "\n";
        script += "screenshot " + shot + "\nquit\n";
        RunResult r = runZolt(dir, headless(dir, lang.code), script);
        ASSERT_EQ(r.code, 0) << r.err;
        // One answer for each get: the other commands of this script are silent when they succeed.
        ASSERT_EQ(r.lines().size(), lang.names.size()) << r.out;
        Picture pic;
        ASSERT_TRUE(pic.load(shot)) << lang.code;
        for (const std::string& line : r.lines()) {
            auto d = parse(line);
            ASSERT_TRUE(d["found"].GetBool()) << line;
            std::string text = d["text"].GetString();
            if (zh) ASSERT_GE(cjkOnly(text), 2u) << text;
            else ASSERT_TRUE(latinOnly(text)) << text;
            double x = d["x"].GetDouble(), y = d["y"].GetDouble(), w = d["w"].GetDouble(), h = d["h"].GetDouble();
            // A node's x and y are the centre of its box. A label at x 360 with w 100 spans 310 to
            // 410.
            int x0 = (int)(x - w / 2), x1 = (int)(x + w / 2), y0 = (int)(y - h / 2), y1 = (int)(y + h / 2);
            // Keeps the pixel reads below inside the picture, as Picture checks no bounds. x0 must
            // exceed 2 because the background is sampled two pixels left of the box.
            ASSERT_TRUE(x0 > 2 && y0 >= 0 && x1 <= 720 && y1 <= 1280 && x1 - x0 > 4 && y1 - y0 > 4) << line;
            // The label's background is the colour just left of its box.
            const uint8_t* bg = pic.at(x0 - 2, (y0 + y1) / 2);
            uint8_t bgc[3] = {bg[0], bg[1], bg[2]};
            std::vector<bool> ink = pic.ink(x0, y0, x1, y1, bgc);
            // More than a twenty-fifth of the box, 4 percent, must differ from the background, so
            // a few stray pixels don't pass for text.
            EXPECT_GT(count(ink), ink.size() / 25) << lang.code << ": '" << text << "' is drawn";
            if (!zh) continue;
            // Each CJK character is its own glyph: a missing font would draw one box shape over and
            // over (or nothing), so every cell must carry ink and no two cells may look alike.
            size_t glyphs = cjkOnly(text);
            // Assumes that the characters are equally wide. The division rounds down: a box 65
            // wide with two characters gives cells of 32, and the last column is left out. The
            // cells all have the same size, which the comparison by index needs.
            int cw = (x1 - x0) / (int)glyphs;
            std::vector<std::vector<bool>> cells;
            for (size_t i = 0; i < glyphs; ++i) {
                cells.push_back(pic.ink(x0 + (int)i * cw, y0, x0 + (int)(i + 1) * cw, y1, bgc));
                EXPECT_GT(count(cells.back()), cells.back().size() / 25) << "glyph " << i << " of " << text;
            }
            for (size_t i = 0; i < cells.size(); ++i)
                for (size_t j = i + 1; j < cells.size(); ++j) {
                    // Counts the positions where one cell has ink and the other doesn't. More than
                    // 5 percent of the cell must disagree for two characters to count as different
                    // shapes.
                    size_t diff = 0;
                    for (size_t k = 0; k < cells[i].size(); ++k) diff += cells[i][k] != cells[j][k];
                    EXPECT_GT(diff, cells[i].size() / 20)
                        << "glyphs " << i << " and " << j << " of " << text << " look the same";
                }
        }
    }
}

// Three back keys open, close and reopen the exit question. The two gets see the first two states,
// and the third answer comes from the tap on "yes", which finds its button only if the dialog is
// open again.
TEST_F(E2eTest, BackKeyAsksAndConsentQuits) {
    std::string shot = dir + "/exit.png";
    RunResult r = runZolt(dir, headless(dir, "en"),
                    "key 6\nget host_exit_dialog\nkey 6\nget host_exit_dialog\nkey 6\nscreenshot " + shot +
                        "\ntap-name host_exit_dialog_yes\nget nowhere\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = r.lines();
    ASSERT_EQ(lines.size(), 3u) << r.out << "\nnothing runs after the game has ended";
    EXPECT_TRUE(parse(lines[0])["visible"].GetBool());
    EXPECT_FALSE(parse(lines[1])["found"].GetBool()) << "back closes the dialog";
    EXPECT_TRUE(parse(lines[2])["found"].GetBool());
    Picture pic;
    ASSERT_TRUE(pic.load(shot));
    // The dim layer darkens the light title screen; the panel in the middle is darker still.
    EXPECT_LT(pic.at(20, 20)[0], 160);
    // A point near the centre of the 720 by 1280 screen, counted from the bottom.
    EXPECT_LT(pic.at(360, 700)[0], 80);
}

TEST_F(E2eTest, ToastAndExitDialogOverTheSceneWithAnalyticsEvents) {
    // A 4x4 game opened and left (analytics), a rewarded share (its toast), then the back key (the
    // exit question) while the toast is still up; the player consents.
    std::string shot = dir + "/toast_exit.png";
    // The first key 6 closes the guide that a first visit opens over the board, so that btn_gohome
    // can be tapped; the second asks the exit question. No long wait may come between the share
    // and the screenshot, or the toast could be gone.
    RunResult r = runZolt(dir, headless(dir, "en"),
                          "frames 30\ntap-name btn_mclassic\nframes 2\ntap-name btn_m44\nwait 1.5\n"
                          "key 6\nframes 2\ntap-name btn_gohome\nwait 1.5\n"
                          "tap-name btn_share\nframes 2\ntap-name host_share_dialog_copy\nframes 3\n"
                          "key 6\nframes 2\nget host_toast\nget host_toast_text\nget host_exit_dialog_title\n"
                          "screenshot " + shot + "\ntap-name host_exit_dialog_yes\nget nowhere\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = r.lines();
    ASSERT_EQ(lines.size(), 9u) << r.out << "\nnothing runs after the game has ended";
    // The first five answers belong to the taps that lead to the share; if one missed its button,
    // the later checks would fail for no visible reason. Answers 5 to 7 are the gets, and the
    // ninth is the tap of consent.
    for (size_t i : {0u, 1u, 2u, 3u, 4u}) EXPECT_TRUE(parse(lines[i])["found"].GetBool()) << lines[i];
    auto toast = parse(lines[5]), toastText = parse(lines[6]), title = parse(lines[7]);
    ASSERT_TRUE(toast["found"].GetBool()) << lines[5];
    ASSERT_TRUE(toastText["found"].GetBool()) << lines[6];
    ASSERT_TRUE(title["found"].GetBool()) << lines[7];
    EXPECT_TRUE(toastText["visible"].GetBool());
    EXPECT_TRUE(title["visible"].GetBool());
    EXPECT_NE(std::string(toastText["text"].GetString()).find("20"), std::string::npos) << lines[6];

    // Both are drawn: white text at full brightness inside each label's box (the dimming layer of
    // the dialog would hold anything below it far darker), on dark panels.
    Picture pic;
    ASSERT_TRUE(pic.load(shot));
    // Finds the whitest pixel in a node's box, clipped to the picture; a box wholly outside gives
    // 0. A pixel counts with its lowest channel, so pure red (255, 0, 0) scores 0 and only a
    // light, colourless pixel gets above 200.
    auto brightest = [&](const rapidjson::Document& d) {
        int x0 = (int)(d["x"].GetDouble() - d["w"].GetDouble() / 2), x1 = (int)(d["x"].GetDouble() + d["w"].GetDouble() / 2);
        int y0 = (int)(d["y"].GetDouble() - d["h"].GetDouble() / 2), y1 = (int)(d["y"].GetDouble() + d["h"].GetDouble() / 2);
        int best = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, 1280); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, 720); ++x) {
                const uint8_t* p = pic.at(x, y);
                best = std::max(best, std::min({(int)p[0], (int)p[1], (int)p[2]}));
            }
        return best;
    };
    EXPECT_GT(brightest(toastText), 200) << "the toast text is drawn over the dimmed scene";
    EXPECT_GT(brightest(title), 200) << "the exit question is drawn";
    // Fourteen pixels in from the left edge of the toast's box; the row is its middle.
    int edge = (int)(toast["x"].GetDouble() - toast["w"].GetDouble() / 2 + 14);
    EXPECT_LT(pic.at(edge, (int)toast["y"].GetDouble())[0], 80) << "the toast's dark panel";
    EXPECT_LT(pic.at(360, 640)[0], 80) << "the dialog's dark panel";
    EXPECT_LT(pic.at(20, 20)[0], 160) << "the scene behind the dialog is dimmed";

    // The events of the game reached analytics.jsonl, one JSON object per line.
    std::istringstream events(readFile(dir + "/data/analytics.jsonl"));
    std::vector<std::string> seen;
    std::string line;
    while (std::getline(events, line)) {
        auto d = parse(line);
        ASSERT_TRUE(d.IsObject() && d.HasMember("event") && d["time"].IsInt64()) << line;
        std::string e = d["event"].GetString();
        // Event and label are joined into one string: "starttimes" with the label "model4" becomes
        // "starttimes/model4", while an event without a label stays as it is.
        if (d.HasMember("label")) e += std::string("/") + d["label"].GetString();
        if (d.HasMember("ms")) {
            EXPECT_GE(d["ms"].GetInt(), 0) << line;
        }
        seen.push_back(e);
    }
    // Looks only for presence: other events may be there and the order is free.
    for (const char* want : {"model4", "starttimes/model4", "playtime/model4"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), want), seen.end()) << want;
}

// A script could hide answers that are held back in a buffer until exit. Here the process stays
// alive and waits for input, so each answer must be flushed at once or the read runs into its 20
// second limit.
TEST_F(E2eTest, AnswersComeBackThroughPipesOneAtATime) {
    zt::ZoltProcess z;
    ASSERT_TRUE(z.start(ZOLT_BIN, headless(dir, "en")));
    auto readLine = [&](std::string* line) -> bool { return z.readLine(line, 20000); };
    // The answer arrives while the driver waits for its next command.
    z.send("get nowhere");
    std::string line;
    ASSERT_TRUE(readLine(&line));
    EXPECT_EQ(line, "{\"name\":\"nowhere\",\"found\":false}");
    z.send("tree");
    ASSERT_TRUE(readLine(&line));
    EXPECT_TRUE(parse(line)["type"].IsString());
    // This is the raw status of wait, so the exit code means something only if WIFEXITED holds.
    int status = z.quitStatus();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(E2eTest, CommandLineOptions) {
    struct Bad { std::vector<std::string> args; const char* mention; };
    // Each entry pairs a bad command line with a word that the error must contain. Usually that is
    // the option itself, but --script without --headless must name the option that is lacking, and
    // a bad resource folder must name the path.
    const Bad bad[] = {
        {{"--lang", "fr"}, "--lang"},
        {{"--bogus"}, "--bogus"},
        {{"--seed", "x1"}, "--seed"},
        {{"--seed"}, "--seed"},
        {{"--net-key", "12345"}, "--net-key"},
        {{"--fallback-server", "example.org"}, "--fallback-server"},
        {{"--param", "novalue"}, "--param"},
        {{"--script", "/nonexistent"}, "--headless"},
        {{"--headless", "--res-dir", "/nonexistent/res"}, "/nonexistent/res"},
    };
    for (const Bad& b : bad) {
        RunResult r = runZolt(dir, b.args);
        EXPECT_EQ(r.code, 2) << b.args[0];
        EXPECT_NE(r.err.find(b.mention), std::string::npos) << r.err;
        // Complaints go to stderr only, which leaves stdout to the answers.
        EXPECT_TRUE(r.out.empty());
    }
    RunResult help = runZolt(dir, {"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* opt : {"--headless", "--data-dir", "--lang", "--seed", "--script", "--res-dir", "--param",
                            "--edition", "--demo-offer-wall", "--net-key", "--fallback-server", "--ranking-server"})
        EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
    RunResult version = runZolt(dir, {"--version"});
    EXPECT_EQ(version.code, 0);
    // Compared as a whole, so extra output would fail, while the help text is only searched for
    // the options.
    EXPECT_EQ(version.out, std::string("zolt ") + ZOLT_VERSION + "\n");
    // Every option together, in both spellings, still starts the game.
    RunResult all = runZolt(dir, {"--headless", "--data-dir=" + dir + "/d2", "--res-dir", ZOLT_RES_DIR, "--lang=zh",
                            "--seed", "42", "--param", "AdOffset=-40", "--param=Other=a=b", "--edition",
                            "NO_MORE_APP", "--demo-offer-wall", "--net-key", "e9c3175a", "--fallback-server",
                            "127.0.0.1", "--ranking-server", "localhost"},
                      "settings\nquit\n");
    EXPECT_EQ(all.code, 0) << all.err;
    ASSERT_EQ(all.lines().size(), 1u);
    // The three server and key options can be seen in the settings answer; for the others, a clean
    // exit and a single answer are the check.
    auto s = parse(all.lines()[0]);
    EXPECT_STREQ(s["NetScrambleKey"].GetString(), "e9c3175a");
    EXPECT_STREQ(s["NetFallbackServer"].GetString(), "127.0.0.1");
    EXPECT_STREQ(s["RankServerHost"].GetString(), "localhost");
}
