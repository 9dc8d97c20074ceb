// Fuzz target: the apps file loader. An accepted file gives lists that the service can always
// send (within the entry cap, every text terminated, a name on every entry, printable names);
// a refused one leaves the caller's catalog untouched and says why.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AppService.h"
#include "FuzzCommon.h"

namespace {

bool NameOk(const std::string& s)
{
    if (s.empty() || s.size() >= static_cast<size_t>(AP_NAME_FIELD_LEN))
        return false;
    for (char c : s)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

void CheckList(const std::vector<SAppEntry>& list)
{
    if (list.size() > static_cast<size_t>(AP_MAX_APPS))
        abort();
    for (const SAppEntry& e : list)
        if (!e.AppName[0] || e.AppName[AP_APPNAME_LEN - 1] || e.AppSize[AP_APPSIZE_LEN - 1] ||
            e.AppDescribe[AP_APPDESCRIBE_LEN - 1] || e.PicUrl[AP_PICURL_LEN - 1] || e.AppUrl[AP_APPURL_LEN - 1])
            abort();
    std::vector<unsigned char> out;
    std::vector<SAppEntry> back;
    if (AP_EncodeAppListReply(list, out) <= 0 || static_cast<int>(out.size()) > AP_MAX_LIST_REPLY_LEN ||
        AP_DecodeAppListReply(out.data(), static_cast<int>(out.size()), back) != 0 || back.size() != list.size())
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    // An exact-size copy (no terminating NUL), so a parser reading past the end is caught.
    std::vector<char> text(data, data + size);
    SAppCatalog cat;
    cat.open["sentinel"] = true;
    std::string err;
    bool ok = AP_ParseCatalog(text.empty() ? "" : text.data(), text.size(), &cat, &err);
    if (!ok) {
        if (err.empty() || cat.open.size() != 1 || !cat.apps.empty() || !cat.channels.empty())
            abort();
    } else {
        for (const auto& o : cat.open)
            if (!NameOk(o.first))
                abort();
        for (const auto& a : cat.apps) {
            if (!NameOk(a.first))
                abort();
            CheckList(a.second);
        }
        for (const auto& c : cat.channels) {
            if (!NameOk(c.first.first) || !NameOk(c.first.second))
                abort();
            CheckList(c.second);
        }
    }

    // The file path as the server takes it: the same answer through a real file, once in a
    // while (file writes are slow next to the parse).
    if ((size & 15) == 0) {
        std::string path = FZ_WriteTempFile(std::string(text.begin(), text.end()));
        SAppCatalog viaFile;
        std::string err2;
        bool ok2 = AP_LoadCatalogFile(path, &viaFile, &err2);
        unlink(path.c_str());
        if (ok2 != ok)
            abort();
    }
    return 0;
}
