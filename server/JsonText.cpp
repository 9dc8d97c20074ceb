// Reading and parsing zolt-server's JSON files; what their members mean is left to each file's
// own parser (BoardsConfig, AppService).
#include "JsonText.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <rapidjson/error/en.h>

bool JT_ReadFile(const std::string& path, long maxLen, std::string* text, std::string* error, bool* missing)
{
    if (missing)
        *missing = false;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        if (missing)
            *missing = errno == ENOENT;
        *error = path + ": " + strerror(errno);
        return false;
    }
    text->clear();
    char buf[65536];
    size_t n;
    // Reading stops once the cap is passed: a huge file is refused without being held whole.
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0 && static_cast<long>(text->size()) <= maxLen)
        text->append(buf, n);
    bool readFailed = ferror(f) != 0;
    fclose(f);
    if (readFailed) {
        *error = path + ": read failed";
        return false;
    }
    if (static_cast<long>(text->size()) > maxLen) {
        *error = path + ": larger than " + std::to_string(maxLen >> 20) + " MiB";
        return false;
    }
    return true;
}

bool JT_ParseObject(const char* text, size_t len, rapidjson::Document* doc, std::string* error)
{
    doc->Parse(text, len);
    if (doc->HasParseError()) {
        *error = std::string("not JSON at byte ") + std::to_string(doc->GetErrorOffset()) + ": " +
                 rapidjson::GetParseError_En(doc->GetParseError());
        return false;
    }
    if (!doc->IsObject()) {
        *error = "the file is not a JSON object";
        return false;
    }
    return true;
}
