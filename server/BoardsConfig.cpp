// The boards file of zolt-server: parsing, the built-in boards and the reload on SIGHUP.
#include "BoardsConfig.h"

#include <string.h>

#include <rapidjson/document.h>

#include "JsonText.h"
#include "ServerLog.h"

namespace {

// 4 MiB, or 4194304 bytes, the size limit handed to JT_ReadFile for a boards file.
const long kMaxFileLen = 4L << 20;
// A board key travels in a 16-byte field with its NUL.
const size_t kMaxKeyLen = 15;

// The bounds are explained in docs/network.md ("Boards").
const char kDefaultBoards[] = R"({"games": [{"id": 9, "boards": [
  {"key": "9_1_0_rank", "order": "1", "min": 0, "max": 20000000},
  {"key": "9_2_0_rank", "order": "1", "min": 0, "max": 20000000},
  {"key": "9_3_0_rank", "order": "1", "min": 0, "max": 30000000},
  {"key": "9_4_0_rank", "order": "1", "min": 0, "max": 50000000},
  {"key": "9_5_0_rank", "order": "1", "min": 0, "max": 30000000},
  {"key": "9_6_0_rank", "order": "1", "min": 0, "max": 300000000},
  {"key": "9_7_0_rank", "order": "1", "min": 0, "max": 30000000},
  {"key": "9_8_0_rank", "order": "1", "min": 0, "max": 60000000}
]}]}
)";

// The range 0x21 to 0x7E shuts out the space, control characters and DEL. The cast to unsigned
// makes bytes from 0x80 up compare as large numbers on platforms where char is signed.
bool IsKeyText(const char* s, size_t n)
{
    if (n == 0 || n > kMaxKeyLen)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) < 0x21 || static_cast<unsigned char>(s[i]) > 0x7E)
            return false;
    return true;
}

// IsInt is true only for integers that fit 32 bits, so 2147483648 and 5.0 are refused instead of
// being wrapped or rounded. On failure out keeps its value.
bool TakeInt32(const rapidjson::Value& v, const std::string& what, int32_t* out, std::string* error)
{
    if (!v.IsInt()) {
        *error = what + " is not a whole number between -2147483648 and 2147483647";
        return false;
    }
    *out = v.GetInt();
    return true;
}

// Members may come in any order, so they are collected first and checked together after the loop.
// The rule enters the map only once it is complete and its range is valid.
bool TakeBoard(const rapidjson::Value& b, const std::string& at, std::map<std::string, SBoardRule>* boards,
               std::string* error)
{
    if (!b.IsObject()) {
        *error = at + ": not an object";
        return false;
    }
    std::string key;
    // Order 0 means not seen yet. The accepted values are the characters '0' and '1', both
    // nonzero, so order needs no flag of its own, while min and max do because 0 is a valid bound.
    SBoardRule rule{0, 0, 0};
    bool haveKey = false, haveMin = false, haveMax = false;
    for (auto m = b.MemberBegin(); m != b.MemberEnd(); ++m) {
        std::string name(m->name.GetString(), m->name.GetStringLength());
        std::string what = at + "." + name;
        if (name == "key") {
            if (!m->value.IsString() || !IsKeyText(m->value.GetString(), m->value.GetStringLength())) {
                *error = what + " is not 1 to 15 printable ASCII characters without spaces";
                return false;
            }
            key.assign(m->value.GetString(), m->value.GetStringLength());
            haveKey = true;
        } else if (name == "order") {
            if (!m->value.IsString() || m->value.GetStringLength() != 1 ||
                (m->value.GetString()[0] != '0' && m->value.GetString()[0] != '1')) {
                *error = what + " is not \"1\" (larger is better) or \"0\" (smaller is better)";
                return false;
            }
            rule.order = m->value.GetString()[0];
        } else if (name == "min") {
            if (!TakeInt32(m->value, what, &rule.min, error))
                return false;
            haveMin = true;
        } else if (name == "max") {
            if (!TakeInt32(m->value, what, &rule.max, error))
                return false;
            haveMax = true;
        } else {
            *error = what + ": unknown member";
            return false;
        }
    }
    if (!haveKey || !rule.order || !haveMin || !haveMax) {
        *error = at + ": needs key, order, min and max";
        return false;
    }
    // Equal bounds pass and allow exactly one value.
    if (rule.min > rule.max) {
        *error = at + ": min is above max";
        return false;
    }
    // emplace does not overwrite: for a key already present it leaves the first rule and returns
    // false, which is how duplicates are found.
    if (!boards->emplace(key, rule).second) {
        *error = at + ": board " + key + " is listed twice";
        return false;
    }
    return true;
}

// The id may follow the boards in the file, so the loop only remembers where the boards are and
// reads them once the id is known. On failure cfg may already hold part of the game, so callers
// must discard it, as BC_Parse does.
bool TakeGame(const rapidjson::Value& g, const std::string& at, SBoardsConfig* cfg, std::string* error)
{
    if (!g.IsObject()) {
        *error = at + ": not an object";
        return false;
    }
    int32_t id = 0;
    bool haveId = false;
    // Points into the caller's parsed document, which has to stay alive during the call.
    const rapidjson::Value* boards = nullptr;
    for (auto m = g.MemberBegin(); m != g.MemberEnd(); ++m) {
        std::string name(m->name.GetString(), m->name.GetStringLength());
        if (name == "id") {
            if (!TakeInt32(m->value, at + ".id", &id, error))
                return false;
            haveId = true;
        } else if (name == "boards") {
            boards = &m->value;
        } else {
            *error = at + "." + name + ": unknown member";
            return false;
        }
    }
    if (!haveId || !boards) {
        *error = at + ": needs id and boards";
        return false;
    }
    if (!boards->IsArray()) {
        *error = at + ".boards: not an array";
        return false;
    }
    // Has to come before the index below, which would return the existing game and mix the two
    // board lists.
    if (cfg->games.count(id)) {
        *error = at + ": game " + std::to_string(id) + " is listed twice";
        return false;
    }
    // Creates the game even when its array is empty, so HasGame is then true while Find gives null
    // for every key.
    std::map<std::string, SBoardRule>& list = cfg->games[id];
    for (rapidjson::SizeType i = 0; i < boards->Size(); ++i)
        if (!TakeBoard((*boards)[i], at + ".boards[" + std::to_string(i) + "]", &list, error))
            return false;
    return true;
}

}  // namespace

// The result points into this object's maps. A caller that got the configuration from
// CBoards::Current must hold that shared pointer for as long as it uses the rule.
const SBoardRule* SBoardsConfig::Find(int32_t game, const std::string& key) const
{
    auto g = games.find(game);
    if (g == games.end())
        return nullptr;
    auto b = g->second.find(key);
    return b == g->second.end() ? nullptr : &b->second;
}

// Counts per game, so the same key under two games counts twice.
size_t SBoardsConfig::BoardCount() const
{
    size_t n = 0;
    for (const auto& g : games)
        n += g.second.size();
    return n;
}

// Fills a local configuration and moves it to out only after the last game has passed, which is
// what keeps out untouched on errors. The games member is required, but its array may be empty.
bool BC_Parse(const char* text, size_t len, SBoardsConfig* out, std::string* error)
{
    rapidjson::Document doc;
    if (!JT_ParseObject(text, len, &doc, error))
        return false;
    SBoardsConfig cfg;
    const rapidjson::Value* games = nullptr;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        std::string name(m->name.GetString(), m->name.GetStringLength());
        if (name != "games") {
            *error = name + ": unknown member";
            return false;
        }
        games = &m->value;
    }
    if (!games || !games->IsArray()) {
        *error = "games: missing or not an array";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < games->Size(); ++i)
        if (!TakeGame((*games)[i], "games[" + std::to_string(i) + "]", &cfg, error))
            return false;
    *out = std::move(cfg);
    return true;
}

// Passes no missing flag to JT_ReadFile, so unlike the apps file an absent boards file is an
// error. Parser reasons get the path put in front.
bool BC_LoadFile(const std::string& path, SBoardsConfig* out, std::string* error)
{
    std::string text;
    if (!JT_ReadFile(path, kMaxFileLen, &text, error))
        return false;
    std::string why;
    if (!BC_Parse(text.data(), text.size(), out, &why)) {
        *error = path + ": " + why;
        return false;
    }
    return true;
}

const char* BC_DefaultText()
{
    return kDefaultBoards;
}

namespace {

// Sends the built-in text through the same parser as a file, so an edit to kDefaultBoards must
// obey the same rules; a refused text would leave this set without games.
std::shared_ptr<const SBoardsConfig> BuiltInBoards()
{
    auto cfg = std::make_shared<SBoardsConfig>();
    std::string err;
    BC_Parse(kDefaultBoards, strlen(kDefaultBoards), cfg.get(), &err);
    return cfg;
}

}  // namespace

// Starts with the built-in boards in place, so they apply until a file is loaded. The summary for
// them reads "1 games, 8 boards".
CBoards::CBoards()
    : m_file("boards file", BC_LoadFile,
             [](const SBoardsConfig& c) {
                 return std::to_string(c.games.size()) + " games, " + std::to_string(c.BoardCount()) + " boards";
             },
             BuiltInBoards())
{
}
