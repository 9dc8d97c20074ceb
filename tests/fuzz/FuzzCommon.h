// Helpers shared by the fuzz targets: a small apps catalog, temporary files, and the checks
// every reply of zolt-server's two services must pass.
#ifndef ZOLT_FUZZ_COMMON_H
#define ZOLT_FUZZ_COMMON_H

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AppProto.h"
#include "RankProto.h"

// Two packages with lists (one of them with a channel list) and two open flags.
static const char FZ_kAppsCatalog[] =
    "{\"open\": {\"com.velmora.zolt\": true, \"com.velmora.closed\": false},\n"
    " \"apps\": {\"com.velmora.zolt\": [{\"AppName\": \"One\", \"AppSize\": \"1M\", \"AppDescribe\": \"d\","
    " \"PicUrl\": \"http://p/1.png\", \"AppUrl\": \"http://a/1\"}, {\"AppName\": \"Two\"}],\n"
    "          \"com.velmora.closed\": [{\"AppName\": \"Hidden\"}]},\n"
    " \"channels\": {\"com.velmora.zolt\": {\"store-b\": [{\"AppName\": \"Only on B\"}]}}}\n";

// Writes text into a new temporary file and returns its path (aborts when it cannot).
static inline std::string FZ_WriteTempFile(const std::string& text)
{
    const char* tmp = getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zolt-fuzz-XXXXXX";
    std::vector<char> name(path.begin(), path.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0)
        abort();
    size_t at = 0;
    while (at < text.size()) {
        ssize_t w = write(fd, text.data() + at, text.size() - at);
        if (w <= 0)
            abort();
        at += static_cast<size_t>(w);
    }
    close(fd);
    return std::string(name.data());
}

// A new empty folder of the target's own (aborts when it cannot be made).
static inline std::string FZ_MakeTempFolder()
{
    std::string probe = FZ_WriteTempFile("");
    unlink(probe.c_str());
    std::string dir = probe + ".d";
    if (mkdir(dir.c_str(), 0700) != 0)
        abort();
    return dir;
}

// A whole file into text; false when it cannot be opened.
static inline bool FZ_ReadFile(const std::string& path, std::string* text)
{
    FILE* f = fopen(path.c_str(), "rb");
    text->clear();
    if (!f)
        return false;
    char b[65536];
    size_t n;
    while ((n = fread(b, 1, sizeof(b), f)) > 0)
        text->append(b, n);
    fclose(f);
    return true;
}

// Text into a file, replacing it (aborts when it cannot).
static inline void FZ_WriteFile(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size())
        abort();
    fclose(f);
}

// A reply message (unscrambled, without its length prefix) is one the clients can read; for
// the ranking service, of the request's command when one is given (cmd >= 0).
static inline bool FZ_ReplyIsWellFormed(bool apps, const std::vector<unsigned char>& reply, int cmd = -1)
{
    int len = static_cast<int>(reply.size());
    if (!apps) {
        if (len < RP_HEADER_LEN)
            return false;
        SProtoData h;
        RP_ReadHeader(reply.data(), h);
        // Reply type, an honest body length, at most 100 entries.
        return h.type == RP_TYPE_RANK_REPLY && (cmd < 0 || h.cmd == cmd) && h.bodyLen == len - RP_HEADER_LEN &&
               h.bodyLen <= 100 * RP_ENTRY_LEN;
    }
    switch (AP_MessageType(reply.data(), len)) {
    case AP_TYPE_APPLIST_REPLY: {
        std::vector<SAppEntry> entries;
        return AP_DecodeAppListReply(reply.data(), len, entries) == 0;
    }
    case AP_TYPE_OPENFLAG_REPLY:
        return len == AP_OPENFLAG_REPLY_LEN && AP_DecodeOpenFlagReply(reply.data(), len) >= 0;
    case AP_TYPE_CODE_REPLY: {
        int code = AP_DecodeCodeReply(reply.data(), len);
        return len == AP_CODE_REPLY_LEN && (code == AP_CODE_UNSUPPORTED || code == AP_CODE_BAD_REQUEST);
    }
    default:
        return false;
    }
}

#endif
