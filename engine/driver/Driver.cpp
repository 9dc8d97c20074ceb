// The automation driver of `zolt --headless`: one command per line, executed before the next is
// read; queries answer with one JSON object per line and standard output is flushed after each.
#include "driver/Driver.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "backend/Backend.h"
#include "core/ClippingNode.h"
#include "core/Director.h"
#include "core/DrawNode.h"
#include "core/Event.h"
#include "core/Label.h"
#include "core/Menu.h"
#include "core/Node.h"
#include "core/Scene.h"
#include "core/Sprite.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Utf8.h"
#include "render/Canvas.h"
#include "ui/TextInput.h"
#include "ui/Widget.h"
#include "ui/Widgets.h"

namespace ze {

namespace {

// Turns text commands into engine input and frames, and node state into JSON. run() feeds lines to
// execute(), which splits each into a Command and looks up its handler in the Commands table.
// Input handlers post an InputEvent to the Engine and then step a frame, because posted events are
// only routed when a frame runs. Query handlers find nodes through findFrontMost and reply through
// answer() or error(). Game time moves in fixed steps of kFrame, whatever the real time taken. The
// frame figures and the quit hook are shared by every Driver in the process.
const double kFrame = 1.0 / 60;
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Real time of the engine-thread frames the driver ran since the last `frame-stats`.
struct FrameStats {
    long frames = 0;
    // Milliseconds; the mean is worked out from sumMs and frames only when the figures are
    // reported.
    double maxMs = 0, sumMs = 0;
    // Set by the first `frame-stats`: from then on each frame is also drawn, as a window's loop
    // draws it, so the figures include drawing. Runs that never ask draw only for screenshots.
    bool drawn = false;
};

FrameStats& frameStats() {
    // Built on first use and returned by reference, so frames() adds to the same figures that the
    // `frame-stats` handler reports and resets.
    static FrameStats s;
    return s;
}

std::function<void()>& quitHook() {
    // A function-local static exists as soon as someone asks for it, so the hook can be set before
    // any Driver is made.
    static std::function<void()> s_hook;
    return s_hook;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks has no first character to keep; without this return, the npos
    // would reach substr as a start position and throw.
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        // Trailing blanks leave i and j both at the end, so no empty word is added.
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

bool parseNumber(const std::string& s, double* out) {
    if (s.empty()) return false;
    // strtod sets errno on a range error but never clears it, so an older failure would otherwise
    // make a good number look bad.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The whole word must be used up: "12x" stops at the x and is refused. Overflow such as
    // "1e999" is caught by errno, and "inf" or "nan" by isfinite. On failure *out is left
    // untouched.
    if (errno != 0 || end == s.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool parseInteger(const std::string& s, long* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // Base 10 and a full match are required, so "3.5" and "0x10" are refused, as are values that
    // do not fit a long.
    if (errno != 0 || end == s.c_str() || *end != '\0') return false;
    *out = v;
    return true;
}

void writeNumber(JsonWriter& w, float v) {
    // Two decimals are plenty for design units and keep the lines short.
    double r = std::round((double)v * 100.0) / 100.0;
    if (r == 0) r = 0;  // no "-0.0"
    // Whole values are written without a decimal part: 3.001 rounds to 3 and prints as 3, while
    // 12.256 prints as 12.26. The 1e9 bound keeps the cast well inside int64_t.
    if (r == std::floor(r) && std::fabs(r) < 1e9) w.Int64((int64_t)r);
    else w.Double(r);
}

// Text shown by the node, when it is a kind that shows one.
bool nodeText(Node* node, std::string* text) {
    // The first matching kind supplies the text. A false return leaves *text alone and becomes
    // JSON null in writeNodeFields, which keeps "shows no text" apart from an empty string.
    if (auto* field = dynamic_cast<TextInput*>(node)) { *text = field->getText(); return true; }
    if (auto* label = dynamic_cast<Label*>(node)) { *text = label->getString(); return true; }
    if (auto* t = dynamic_cast<ui::Text*>(node)) { *text = t->getString(); return true; }
    if (auto* b = dynamic_cast<ui::Button*>(node)) { *text = b->getTitleText(); return true; }
    return false;
}

// World-space box of the node's content rectangle.
Rect worldBox(Node* node) { return node->getNodeToWorldTransform().boundsOf(node->getContentSize()); }

// The fields of a node in `get` and `tree`; `get` answers also carry "found" after the name.
void writeNodeFields(JsonWriter& w, Node* node, bool withFound = false) {
    // The reported x and y are the centre of this box, the same point `tap-name` touches, and w
    // and h are its world extents, so a rotated node can report more than its content size.
    Rect box = worldBox(node);
    w.Key("name");
    // The length is passed along so that a name holding a zero byte is not cut short.
    w.String(node->getName().c_str(), (rapidjson::SizeType)node->getName().size());
    if (withFound) {
        w.Key("found");
        w.Bool(true);
    }
    w.Key("type");
    std::string type = Driver::typeName(node);
    w.String(type.c_str(), (rapidjson::SizeType)type.size());
    w.Key("visible");
    w.Bool(node->isVisibleInTree());
    w.Key("x");
    writeNumber(w, box.getMidX());
    w.Key("y");
    writeNumber(w, box.getMidY());
    w.Key("w");
    writeNumber(w, box.size.width);
    w.Key("h");
    writeNumber(w, box.size.height);
    std::string text;
    w.Key("text");
    if (nodeText(node, &text)) w.String(text.c_str(), (rapidjson::SizeType)text.size());
    else w.Null();
}

void writeTree(JsonWriter& w, Node* node, bool recursive) {
    w.StartObject();
    writeNodeFields(w, node);
    w.Key("tag");
    w.Int(node->getTag());
    w.Key("z");
    w.Int(node->getLocalZOrder());
    // Without recursion the "children" key is left out altogether; with it, a leaf has an empty
    // array.
    if (recursive) {
        w.Key("children");
        w.StartArray();
        for (Node* child : node->getChildren()) writeTree(w, child, true);
        w.EndArray();
    }
    w.EndObject();
}

// Visits the subtree in drawing order (negative z children, the node, then the rest).
void visitInDrawOrder(Node* node, const std::function<void(Node*)>& fn) {
    // Held by reference during the walk, so fn must not add or remove nodes. The split into two
    // loops relies on the children being sorted by z: the first loop stops at the first child
    // whose z is not negative.
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visitInDrawOrder(children[i], fn);
    fn(node);
    for (; i < children.size(); ++i) visitInDrawOrder(children[i], fn);
}

// An absent node is a normal answer with "found": false, not an "error" object, so a script can
// poll for a node that has yet to appear.
std::string jsonNotFound(const std::string& name) {
    rapidjson::StringBuffer buf;
    JsonWriter w(buf);
    w.StartObject();
    w.Key("name");
    w.String(name.c_str(), (rapidjson::SizeType)name.size());
    w.Key("found");
    w.Bool(false);
    w.EndObject();
    return buf.GetString();
}

}  // namespace

Driver::Driver(std::istream& in, std::ostream& out) : m_in(in), m_out(out) {}

// Keeps a single hook: a later call replaces the earlier one, and an empty function removes it.
void Driver::setQuitHook(std::function<void()> fn) { quitHook() = std::move(fn); }

std::string Driver::typeName(Node* node) {
    if (!node) return "null";
    // Most derived kinds first: a game's own subclass reports the engine kind it extends.
    if (dynamic_cast<TextInput*>(node)) return "TextInput";
    if (dynamic_cast<Label*>(node)) return "Label";
    if (dynamic_cast<ui::Button*>(node)) return "Button";
    if (dynamic_cast<ui::Text*>(node)) return "Text";
    if (dynamic_cast<ui::ImageView*>(node)) return "ImageView";
    if (dynamic_cast<ui::PageView*>(node)) return "PageView";
    if (dynamic_cast<ui::ScrollView*>(node)) return "ScrollView";
    if (dynamic_cast<ui::Layout*>(node)) return "Layout";
    if (dynamic_cast<ui::Widget*>(node)) return "Widget";
    if (dynamic_cast<MenuItemImage*>(node)) return "MenuItemImage";
    if (dynamic_cast<Menu*>(node)) return "Menu";
    if (dynamic_cast<Sprite*>(node)) return "Sprite";
    if (dynamic_cast<LayerColor*>(node)) return "LayerColor";
    if (dynamic_cast<Layer*>(node)) return "Layer";
    if (dynamic_cast<Scene*>(node)) return "Scene";
    if (dynamic_cast<ClippingNode*>(node)) return "ClippingNode";
    if (dynamic_cast<DrawNode*>(node)) return "DrawNode";
    return "Node";
}

std::string Driver::nodeToJson(Node* node, bool recursive) {
    if (!node) return "null";
    rapidjson::StringBuffer buf;
    JsonWriter w(buf);
    writeTree(w, node, recursive);
    return buf.GetString();
}

Node* Driver::findFrontMost(const std::string& name, bool visibleOnly) {
    Director* d = Director::getInstance();
    Node* found = nullptr;
    auto match = [&](Node* n) {
        // Each match overwrites the one before, so the last in drawing order wins. The overlay is
        // walked after the scene, which puts its nodes ahead of scene nodes with the same name.
        if (n->getName() == name && (!visibleOnly || n->isVisibleInTree())) found = n;
    };
    if (Node* scene = d->getRunningScene()) visitInDrawOrder(scene, match);
    // The overlay (host toasts and dialogs) is drawn above the scene.
    if (Node* overlay = d->getOverlay()) visitInDrawOrder(overlay, match);
    return found;
}

void Driver::answer(const std::string& json) {
    // Node names, texts and settings can hold any bytes from outside; the answer stays valid UTF-8
    // JSON (bytes only ever stand inside strings, where the escape reads as the text \xNN).
    m_out << utf8Escaped(json, "\\\\x") << '\n';
    // A program waiting on the other end of a pipe gets the answer before the next command is
    // read.
    m_out.flush();
}

// Errors go to the same stream as answers, in command order, and do not by themselves end the run.
void Driver::error(const std::string& message) {
    rapidjson::StringBuffer buf;
    JsonWriter w(buf);
    w.StartObject();
    w.Key("error");
    w.String(message.c_str(), (rapidjson::SizeType)message.size());
    w.EndObject();
    answer(buf.GetString());
}

void Driver::frames(long n) {
    Engine* engine = Engine::getInstance();
    Director* d = Director::getInstance();
    FrameStats& stats = frameStats();
    // The end of the director is checked before each frame, so a long `wait` stops early when the
    // game closes itself.
    for (long i = 0; i < n && !d->isEnded(); ++i) {
        auto start = std::chrono::steady_clock::now();
        // Routes all queued input first, then advances the game by one fixed step, which keeps a
        // script's timing independent of the machine's speed.
        engine->stepFrame(kFrame);
        if (stats.drawn) engine->updateFrame();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++stats.frames;
        stats.sumMs += ms;
        if (ms > stats.maxMs) stats.maxMs = ms;
    }
}

// kind is 0 for down, 1 for move and anything else for up. Each call costs one frame. The engine
// drops touches while a scene transition is running, so a script has to wait that out first.
void Driver::touch(int kind, float x, float y) {
    InputEvent ev;
    ev.kind = kind == 0 ? InputEvent::Kind::TouchDown
                        : kind == 1 ? InputEvent::Kind::TouchMove : InputEvent::Kind::TouchUp;
    // One id for all touches: the driver acts as a single finger, and moves and ups belong to the
    // last down.
    ev.id = 0;
    ev.point = Vec2(x, y);
    Engine::getInstance()->postEvent(ev);
    frames(1);
}

int Driver::run() {
    std::string line;
    while (std::getline(m_in, line)) {
        if (!execute(line)) break;
    }
    // The exit code is 0 even when commands reported errors; callers must read the output to
    // notice them.
    return 0;
}

// One parsed command line: the name, its words, and the text after the name as written.
struct Driver::Command {
    std::string name;
    std::string rest;               // after the name, trimmed, trailing comment removed
    std::vector<std::string> args;  // `rest` split into words
    std::string rawText;            // after "name " exactly as typed (for `type`)
};

// The command handlers. Each answers (or reports an error) itself; a false return ends the run.
// Adding a command is one function here and one line in the table below.
struct Driver::Commands {
    using Handler = bool (*)(Driver&, const Command&);
    struct Entry {
        const char* name;
        Handler run;
    };

    // The command's words as `count` numbers, or an error answer and false.
    static bool numbers(Driver& d, const Command& c, size_t count, double* out) {
        // The count must match exactly, so a stray extra word is an error too. out needs room for
        // count values and may be partly filled when a later word is refused.
        if (c.args.size() != count) {
            d.error(c.name + ": expected " + std::to_string(count) + " number(s)");
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            if (!parseNumber(c.args[i], &out[i])) {
                d.error(c.name + ": not a number: " + c.args[i]);
                return false;
            }
        }
        return true;
    }

    static bool wait(Driver& d, const Command& c) {
        double s;
        if (!numbers(d, c, 1, &s)) return true;
        if (s < 0) {
            d.error("wait: negative time");
            return true;
        }
        // Rounds to the nearest whole frame: 0.5 s is 30 frames, 0.01 s is 1 (from 0.6), and 0.005
        // s is 0 (from 0.3).
        d.frames(std::lround(s / kFrame));
        return true;
    }

    static bool frameCount(Driver& d, const Command& c) {
        long n;
        if (c.args.size() != 1 || !parseInteger(c.args[0], &n) || n < 0) {
            d.error("frames: expected a frame count");
            return true;
        }
        d.frames(n);
        return true;
    }

    static bool touchAt(Driver& d, const Command& c, int kind) {
        double p[2];
        if (numbers(d, c, 2, p)) d.touch(kind, (float)p[0], (float)p[1]);
        return true;
    }
    static bool down(Driver& d, const Command& c) { return touchAt(d, c, 0); }
    static bool move(Driver& d, const Command& c) { return touchAt(d, c, 1); }
    static bool up(Driver& d, const Command& c) { return touchAt(d, c, 2); }

    static bool tap(Driver& d, const Command& c) {
        double p[2];
        if (!numbers(d, c, 2, p)) return true;
        // Down and up each run their own frame, so the game sees one frame with the finger on the
        // screen and a tap takes two frames.
        d.touch(0, (float)p[0], (float)p[1]);
        d.touch(2, (float)p[0], (float)p[1]);
        return true;
    }

    static bool swipe(Driver& d, const Command& c) {
        double p[4];
        if (!numbers(d, c, 4, p)) return true;
        d.touch(0, (float)p[0], (float)p[1]);
        // Six evenly spaced moves, the last exactly on the end point: from x 100 to 400 they fall
        // at 150, 200, 250, 300, 350 and 400. With the down and the up, a swipe takes eight
        // frames.
        for (int i = 1; i <= 6; ++i) {
            double t = i / 6.0;
            d.touch(1, (float)(p[0] + (p[2] - p[0]) * t), (float)(p[1] + (p[3] - p[1]) * t));
        }
        d.touch(2, (float)p[2], (float)p[3]);
        return true;
    }

    static bool tapName(Driver& d, const Command& c) {
        if (c.rest.empty()) {
            d.error("tap-name: expected a node name");
            return true;
        }
        // Only nodes visible along with all their ancestors qualify, unlike `get`, which also
        // finds hidden ones. The whole rest of the line is the name, so names may contain spaces.
        Node* node = findFrontMost(c.rest, true);
        if (!node) {
            d.answer(jsonNotFound(c.rest));
            return true;
        }
        Rect box = worldBox(node);
        float x = box.getMidX(), y = box.getMidY();
        rapidjson::StringBuffer buf;
        JsonWriter w(buf);
        w.StartObject();
        w.Key("name");
        w.String(c.rest.c_str(), (rapidjson::SizeType)c.rest.size());
        w.Key("found");
        w.Bool(true);
        w.Key("x");
        writeNumber(w, x);
        w.Key("y");
        writeNumber(w, y);
        w.EndObject();
        // The node may go away on the first frame: the place is taken before the touch.
        d.touch(0, x, y);
        d.touch(2, x, y);
        // Sent after both frames have run, so whoever reads it knows the tap is over.
        d.answer(buf.GetString());
        return true;
    }

    static bool key(Driver& d, const Command& c) {
        long code;
        if (c.args.size() != 1 || !parseInteger(c.args[0], &code)) {
            d.error("key: expected an engine key code");
            return true;
        }
        InputEvent ev;
        // Only the release is sent, so key-pressed listeners hear nothing; `press` sends both
        // halves. Any integer is accepted as a code.
        ev.kind = InputEvent::Kind::KeyUp;
        ev.key = (int)code;
        Engine::getInstance()->postEvent(ev);
        d.frames(1);
        return true;
    }

    // A keyboard key as the window delivers it: pressed, released, then one frame.
    static bool press(Driver& d, const Command& c) {
        static const struct { const char* name; int code; } kKeys[] = {
            {"left", KEY_LEFT}, {"right", KEY_RIGHT}, {"up", KEY_UP},       {"down", KEY_DOWN},
            {"w", KEY_W},       {"a", KEY_A},         {"s", KEY_S},         {"d", KEY_D},
            {"space", KEY_SPACE}, {"enter", KEY_ENTER}, {"escape", KEY_BACK}, {"backspace", KEY_BACKSPACE},
            {"p", KEY_P},       {"f11", KEY_F11},
        };
        if (c.args.size() != 1) {
            d.error("press: expected one key name");
            return true;
        }
        // KEY_NONE marks "no match yet". Names are compared exactly, so "Left" is reported as
        // unknown.
        int code = KEY_NONE;
        for (const auto& k : kKeys)
            if (c.args[0] == k.name) code = k.code;
        if (code == KEY_NONE) {
            d.error("press: unknown key: " + c.args[0]);
            return true;
        }
        InputEvent ev;
        ev.key = code;
        ev.kind = InputEvent::Kind::KeyDown;
        Engine::getInstance()->postEvent(ev);
        // The queue stores copies, so the same event can be changed and posted again. Both halves
        // are routed before the frame's game step, so the key is already released when that step
        // runs.
        ev.kind = InputEvent::Kind::KeyUp;
        Engine::getInstance()->postEvent(ev);
        d.frames(1);
        return true;
    }

    static bool type(Driver& d, const Command& c) {
        // The engine ignores text when no field is attached; checking here turns that silence into
        // an error the script can see.
        if (!TextInput::getAttached()) {
            d.error("type: no text field is attached");
            return true;
        }
        InputEvent ev;
        ev.kind = InputEvent::Kind::Text;
        ev.text = c.rawText;
        Engine::getInstance()->postEvent(ev);
        d.frames(1);
        return true;
    }

    static bool lifecycle(Driver& d, InputEvent::Kind kind) {
        InputEvent ev;
        ev.kind = kind;
        // Goes through the queue like other input, so the application's callback runs inside the
        // frame. A second `background` without a `foreground` between them has no effect, and
        // frames still run while in the background.
        Engine::getInstance()->postEvent(ev);
        d.frames(1);
        return true;
    }
    static bool background(Driver& d, const Command&) { return lifecycle(d, InputEvent::Kind::Background); }
    static bool foreground(Driver& d, const Command&) { return lifecycle(d, InputEvent::Kind::Foreground); }

    static bool get(Driver& d, const Command& c) {
        if (c.rest.empty()) {
            d.error("get: expected a node name");
            return true;
        }
        // Hidden nodes are included, and the "visible" field of the answer tells them apart.
        Node* node = findFrontMost(c.rest, false);
        if (!node) {
            d.answer(jsonNotFound(c.rest));
            return true;
        }
        rapidjson::StringBuffer buf;
        JsonWriter w(buf);
        w.StartObject();
        writeNodeFields(w, node, true);
        w.EndObject();
        d.answer(buf.GetString());
        return true;
    }

    static bool tree(Driver& d, const Command&) {
        Scene* scene = Director::getInstance()->getRunningScene();
        // Covers the running scene only; overlay nodes are reached with `get`. With no scene the
        // answer is an empty object.
        d.answer(scene ? nodeToJson(scene, true) : "{}");
        return true;
    }

    static bool settings(Driver& d, const Command&) {
        // Re-written so that the answer is always one line.
        std::string json = Settings::getInstance()->toJson();
        // Parsing and writing again drops line breaks and indentation, which would break the rule
        // of one answer per line.
        rapidjson::Document doc;
        doc.Parse(json.c_str(), json.size());
        if (doc.HasParseError() || !doc.IsObject()) {
            d.error("settings: the store gave no object");
            return true;
        }
        rapidjson::StringBuffer buf;
        JsonWriter w(buf);
        doc.Accept(w);
        d.answer(buf.GetString());
        return true;
    }

    static bool screenshot(Driver& d, const Command& c) {
        if (c.rest.empty()) {
            d.error("screenshot: expected a file name");
            return true;
        }
        // The kept frame, brought up to date: what a window would be showing now.
        const Canvas& frame = Engine::getInstance()->updateFrame();
        if (!frame.savePNG(c.rest)) d.error("screenshot: cannot write " + c.rest);
        return true;
    }

    static bool clock(Driver& d, const Command& c) {
        std::string v = c.rest;
        // The plus sign is optional: "+5" and "5" both advance by 5 seconds.
        if (!v.empty() && v[0] == '+') v = v.substr(1);
        double s;
        if (!parseNumber(v, &s) || s < 0) {
            d.error("clock: expected +SECONDS");
            return true;
        }
        // Moves the clock without running a frame; the game can only react once a later command
        // steps one.
        Clock::advance(s);
        return true;
    }

    static bool frameStatsCmd(Driver& d, const Command&) {
        FrameStats& s = frameStats();
        rapidjson::StringBuffer buf;
        JsonWriter w(buf);
        w.StartObject();
        w.Key("frames");
        w.Int64(s.frames);
        w.Key("max_ms");
        w.Double(s.maxMs);
        w.Key("mean_ms");
        // With no frames since the last report the mean is 0 instead of a division by zero.
        w.Double(s.frames ? s.sumMs / (double)s.frames : 0.0);
        w.EndObject();
        // Each report starts a new measurement. The reset also clears drawn, so it has to be set
        // again afterwards. A script can call this once to start measuring with drawing included,
        // and again to read the figures.
        s = FrameStats();
        s.drawn = true;
        d.answer(buf.GetString());
        return true;
    }

    static bool quit(Driver&, const Command&) {
        // Runs before shutdown(), which flushes and closes the settings, so whatever the hook
        // saves still reaches the store.
        if (quitHook()) quitHook()();
        Engine::getInstance()->shutdown();
        // Ends the run. The engine may call shutdown() again after run() returns; that second call
        // does nothing.
        return false;
    }

    static const Entry* find(const std::string& name) {
        static const Entry kTable[] = {
            {"wait", wait},
            {"frames", frameCount},
            {"down", down},
            {"move", move},
            {"up", up},
            {"tap", tap},
            {"swipe", swipe},
            {"tap-name", tapName},
            {"key", key},
            {"press", press},
            {"type", type},
            {"background", background},
            {"foreground", foreground},
            {"get", get},
            {"tree", tree},
            {"settings", settings},
            {"screenshot", screenshot},
            {"clock", clock},
            {"frame-stats", frameStatsCmd},
            {"quit", quit},
        };
        // The returned pointer stays valid because the table is static. A null result means an
        // unknown command.
        for (const Entry& e : kTable)
            if (name == e.name) return &e;
        return nullptr;
    }
};

bool Driver::execute(const std::string& rawLine) {
    std::string line = trim(rawLine);
    // Blank and comment lines do nothing, but still report whether the game has ended, so the run
    // stops there too.
    if (line.empty() || line[0] == '#') return !Director::getInstance()->isEnded();

    Command c;
    size_t sp = line.find_first_of(" \t");
    // With no blank in the line sp is npos, and substr then takes the whole line as the name.
    c.name = line.substr(0, sp);
    c.rest = sp == std::string::npos ? "" : trim(line.substr(sp));
    if (c.name == "type") {
        // Everything after "type " as written, inner spaces included, and no comment is cut.
        c.rawText = sp == std::string::npos ? "" : rawLine.substr(rawLine.find(c.name) + c.name.size() + 1);
        while (!c.rawText.empty() && (c.rawText.back() == '\r' || c.rawText.back() == '\n')) c.rawText.pop_back();
    } else {
        // A comment needs a space before the hash: "get a#b" looks for a#b, while "get a #b" looks
        // for a. As rest is already trimmed, a hash right after the command name has lost its
        // space and is tested separately.
        size_t hash = c.rest.find(" #");
        if (hash == std::string::npos && !c.rest.empty() && c.rest[0] == '#') hash = 0;
        if (hash != std::string::npos) c.rest = trim(c.rest.substr(0, hash));
    }
    // Split after the comment is cut, so its words never count as arguments.
    c.args = splitWords(c.rest);

    const Commands::Entry* entry = Commands::find(c.name);
    if (!entry) {
        error("unknown command: " + c.name);
        return !Director::getInstance()->isEnded();
    }
    // Returns at once on false: `quit` has shut the engine down and reset the director by then, so
    // it must not be asked again.
    if (!entry->run(*this, c)) return false;
    return !Director::getInstance()->isEnded();
}

}  // namespace ze
