// Fuzz target: the settings loader as the game starts it, on a real folder. A file that loads
// gives a store that writes back as valid JSON; a damaged one is kept aside byte for byte and
// the store comes from the backup when there is one, so nothing the player had is lost.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "FuzzCommon.h"
#include "platform/Settings.h"

namespace {

std::string ReadAll(const std::string& path, bool* exists)
{
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    *exists = f != nullptr;
    if (!f)
        return text;
    char b[65536];
    size_t n;
    while ((n = fread(b, 1, sizeof(b), f)) > 0)
        text.append(b, n);
    fclose(f);
    return text;
}

void WriteAll(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size())
        abort();
    fclose(f);
}

struct Fixture {
    std::string dir;
    Fixture()
    {
        std::string probe = FZ_WriteTempFile("");
        unlink(probe.c_str());
        dir = probe + ".d";
        if (mkdir(dir.c_str(), 0700) != 0)
            abort();
    }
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
    WriteAll(fx.dir + "/settings.json", text);
    if (withBackup)
        WriteAll(fx.dir + "/settings.json.bak", "{\"gold\": 1234, \"name\": \"kept\"}");

    std::string why;
    bool loads = ze::Settings::checkText(text, &why);
    ze::Settings* s = ze::Settings::getInstance();
    if (!s->open(fx.dir))
        abort();
    bool brokenExists = false;
    std::string aside = ReadAll(fx.dir + "/settings.json.broken", &brokenExists);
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
    bool written = false;
    std::string after = ReadAll(fx.dir + "/settings.json", &written);
    std::string why2;
    if (!written || !ze::Settings::checkText(after, &why2)) {
        fprintf(stderr, "the store wrote a file it cannot load: %s\n", why2.c_str());
        abort();
    }
    return 0;
}
