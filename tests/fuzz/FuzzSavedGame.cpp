// Fuzz target: the saved-game reader, container and document, on a real file as a board scene
// reads it at start: the file, the payload the container check and the reader agree on, the
// document of a board mode, and the board text laid into the mode's grid.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Board/Rules/BoardRules.h"
#include "Board/Rules/BoardSave.h"
#include "FileRD/CFileRD.h"
#include "FuzzCommon.h"
#include "platform/FileUtils.h"

namespace {

struct Fixture {
    std::string dir;
    Fixture() : dir(FZ_MakeTempFolder())
    {
        ze::FileUtils::getInstance()->setWritablePath(dir);
        // The reader never writes here; no notice may be shown (there is no engine to show it).
        ze::FileUtils::setStorageListener(nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fx;
    if (size < 1)
        return 0;
    static const GAME_SET* kModes[] = {&GAME_SET_MODE_44, &GAME_SET_MODE_44S, &GAME_SET_MODE_55};
    const GAME_SET& mode = *kModes[data[0] % 3];
    std::vector<unsigned char> file(data + 1, data + size);
    std::string path = fx.dir + "/fuzz.data";
    unlink((path + ".broken").c_str());
    FZ_WriteFile(path, std::string(file.begin(), file.end()));

    size_t at = 0;
    unsigned len = 0;
    bool whole = CFileRD::CheckContainer(file.empty() ? nullptr : file.data(), file.size(), &at, &len);
    unsigned announced = file.size() >= 4 ? unsigned(file[0]) | unsigned(file[1]) << 8 | unsigned(file[2]) << 16 |
                                                unsigned(file[3]) << 24
                                          : 0;
    char* buf = nullptr;
    unsigned n = 0;
    bool read;
    {
        CFileRD rd("fuzz.data");
        read = rd.Read(&buf, &n);
    }
    std::string aside;
    bool keptAside = FZ_ReadFile(path + ".broken", &aside);
    if (announced > CFileRD::MAX_PAYLOAD) {
        // Damaged by its header alone: kept aside whole, never read.
        if (read || !keptAside || aside != std::string(file.begin(), file.end()))
            abort();
    } else if (keptAside) {
        abort();
    }
    // The reader and the container check agree (an empty payload is no saved game).
    if (read != (whole && len != 0) || (read && (n != len || memcmp(buf, file.data() + at, n) != 0 || buf[n] != 0))) {
        fprintf(stderr, "reader %d (%u bytes), container check %d (%u bytes)\n", read, n, whole, len);
        abort();
    }
    if (!read)
        return 0;

    BoardSaveData doc;
    if (BoardSave_Read(mode, buf, doc)) {
        if (doc.position.empty() || doc.target < 0 || doc.target > MAX_VALUE_INDEX + 1)
            abort();
        for (const std::string* text : {&doc.position, &doc.positionPre}) {
            BoardGrid g(mode.cols, mode.rows);
            std::vector<std::string> parts;
            BoardRules_FromText(*text, g, parts);
            if (g.cells.size() != size_t(mode.cols * mode.rows) || parts.size() != g.cells.size())
                abort();
        }
    }
    free(buf);
    return 0;
}
