// Fuzz target: the settings loader as the game starts it, on a real folder. A file that loads
// gives a store that writes back as valid JSON; a damaged one is kept aside byte for byte and
// the store comes from the backup when there is one, so nothing the player had is lost.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "FuzzCommon.h"
#include "platform/Settings.h"

namespace {

struct Fixture {
    std::string dir;
    Fixture() : dir(FZ_MakeTempFolder()) {}
    void Clear()
    {
        for (const char* f : {"settings.json", "settings.json.bak", "settings.json.broken", "settings.json.tmp"})
            unlink((dir + "/" + f).c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fx;
    if (size < 1)
        return 0;
    fx.Clear();
    // Byte 0, bit 0: a good backup (the file as it was one write earlier) lies beside it.
    bool withBackup = data[0] & 1;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    FZ_WriteFile(fx.dir + "/settings.json", text);
    if (withBackup)
        FZ_WriteFile(fx.dir + "/settings.json.bak", "{\"gold\": 1234, \"name\": \"kept\"}");

    std::string why;
    bool loads = ze::Settings::checkText(text, &why);
    ze::Settings* s = ze::Settings::getInstance();
    if (!s->open(fx.dir))
        abort();
    std::string aside;
    bool brokenExists = FZ_ReadFile(fx.dir + "/settings.json.broken", &aside);
    if (loads) {
        if (brokenExists)
            abort();  // a good file is never put aside
    } else {
        if (!brokenExists || aside != text) {
            fprintf(stderr, "a damaged settings file was not kept aside whole\n");
            abort();
        }
        if (withBackup && s->getIntegerForKey("gold", -1) != 1234) {
            fprintf(stderr, "a damaged settings file with a good backup lost the backup's values\n");
            abort();
        }
    }
    // Whatever was loaded can be shown and written back as JSON.
    rapidjson::Document doc;
    std::string json = s->toJson();
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject())
        abort();
    s->setIntegerForKey("fuzz_touch", 1);
    s->close();
    std::string after;
    bool written = FZ_ReadFile(fx.dir + "/settings.json", &after);
    std::string why2;
    if (!written || !ze::Settings::checkText(after, &why2)) {
        fprintf(stderr, "the store wrote a file it cannot load: %s\n", why2.c_str());
        abort();
    }
    return 0;
}
