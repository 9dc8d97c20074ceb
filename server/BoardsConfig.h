// The boards zolt-server serves: per game id, the board keys with their order character and the
// range of plausible values, read from a JSON boards file (or the built-in set) and reread on SIGHUP.
#ifndef ZOLT_BOARDS_CONFIG_H
#define ZOLT_BOARDS_CONFIG_H

#include <stdint.h>

#include <map>
#include <memory>
#include <string>

#include "ReloadableFile.h"

struct SBoardRule {
    char order;  // '1' larger is better, '0' smaller is better
    int32_t min;
    int32_t max;
};

// One parsed boards file: game id -> board key -> rule.
struct SBoardsConfig {
    std::map<int32_t, std::map<std::string, SBoardRule>> games;

    bool HasGame(int32_t game) const { return games.count(game) != 0; }
    // Null when the game does not serve that board.
    const SBoardRule* Find(int32_t game, const std::string& key) const;
    size_t BoardCount() const;
};

// Parses the text of a boards file; false with a reason (and out untouched) on any fault, so a
// misspelt member or a key the protocol cannot carry is never silently ignored.
bool BC_Parse(const char* text, size_t len, SBoardsConfig* out, std::string* error);
bool BC_LoadFile(const std::string& path, SBoardsConfig* out, std::string* error);
// The built-in boards: game 9 and the board of every mode the game posts to.
const char* BC_DefaultText();

// The boards in force, swapped whole when the file is reread.
class CBoards {
public:
    CBoards();
    // An empty path serves the built-in boards; a file that cannot be read or parsed is an error.
    bool Load(const std::string& path, std::string* error) { return m_file.Load(path, error); }
    // Async-signal-safe: the file is read again before the next request is answered; a file that
    // no longer parses keeps the old boards and logs why.
    void RequestReload() { m_file.RequestReload(); }
    std::shared_ptr<const SBoardsConfig> Current() { return m_file.Current(); }

private:
    CReloadableFile<SBoardsConfig> m_file;
};

#endif
