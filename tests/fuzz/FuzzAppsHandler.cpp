// Fuzz target: the recommendation service's request handler with a loaded catalog. Every
// message gets a readable reply, and a request that decodes gets exactly the catalog's answer.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AppService.h"
#include "FuzzCommon.h"

namespace {

struct Fixture {
    CAppService service;
    SAppCatalog catalog;  // the same file parsed once more, to look the expected answers up in
    Fixture()
    {
        std::string err;
        std::string path = FZ_WriteTempFile(FZ_kAppsCatalog);
        if (!service.Load(path, &err) || !AP_LoadCatalogFile(path, &catalog, &err))
            abort();
        unlink(path.c_str());
    }
    // The list a request for (package, channel) must get: the channel's own list, else the
    // package's, else none.
    std::vector<SAppEntry> Expected(const std::string& package, const std::string& channel) const
    {
        auto c = catalog.channels.find(std::make_pair(package, channel));
        if (c != catalog.channels.end())
            return c->second;
        auto a = catalog.apps.find(package);
        return a != catalog.apps.end() ? a->second : std::vector<SAppEntry>();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fx;
    if (size > 4096)
        return 0;
    // The first byte, when set, steers the message toward a known package so that lists with
    // entries are reached: it copies a catalog name over the package field.
    std::vector<unsigned char> msg(data, data + size);
    if (!msg.empty() && (msg[0] & 0x80) && msg.size() >= 4 + AP_NAME_FIELD_LEN) {
        static const char* kNames[] = {"com.velmora.zolt", "com.velmora.closed"};
        const char* name = kNames[msg[0] & 1];
        memset(msg.data() + 4, 0, AP_NAME_FIELD_LEN);
        memcpy(msg.data() + 4, name, strlen(name));
        if ((msg[0] & 2) && msg.size() >= 4 + 2 * AP_NAME_FIELD_LEN) {
            memset(msg.data() + 4 + AP_NAME_FIELD_LEN, 0, AP_NAME_FIELD_LEN);
            memcpy(msg.data() + 4 + AP_NAME_FIELD_LEN, "store-b", 7);
        }
    }
    msg.erase(msg.begin(), msg.begin() + (msg.empty() ? 0 : 1));
    const unsigned char* m = msg.empty() ? nullptr : msg.data();
    int len = static_cast<int>(msg.size());

    int cmd = -9, code = -9;
    std::vector<unsigned char> reply = fx.service.Handle(m, len, &cmd, &code);
    if (!FZ_ReplyIsWellFormed(true, reply) || cmd != AP_MessageType(m, len))
        abort();
    int type = AP_MessageType(reply.data(), static_cast<int>(reply.size()));

    SAppListRequest lr;
    SOpenFlagRequest orq;
    if (AP_DecodeAppListRequest(m, len, lr)) {
        std::vector<SAppEntry> got;
        std::vector<SAppEntry> want = fx.Expected(lr.package, lr.channel);
        if (type != AP_TYPE_APPLIST_REPLY || code != 0 ||
            AP_DecodeAppListReply(reply.data(), static_cast<int>(reply.size()), got) != 0 || got.size() != want.size())
            abort();
        for (size_t i = 0; i < got.size(); ++i)
            if (strcmp(got[i].AppName, want[i].AppName) != 0 || strcmp(got[i].AppUrl, want[i].AppUrl) != 0)
                abort();
    } else if (AP_DecodeOpenFlagRequest(m, len, orq)) {
        auto o = fx.catalog.open.find(orq.package);
        int want = o != fx.catalog.open.end() && o->second ? 1 : 0;
        if (type != AP_TYPE_OPENFLAG_REPLY || code != 0 ||
            AP_DecodeOpenFlagReply(reply.data(), static_cast<int>(reply.size())) != want)
            abort();
    } else {
        // Refused: a known type with a bad body is a bad request, an unknown type unsupported.
        int t = AP_MessageType(m, len);
        bool known = t == AP_TYPE_APPLIST_REQUEST || t == AP_TYPE_OPENFLAG_REQUEST || t < 0;
        int wantCode = known ? AP_CODE_BAD_REQUEST : AP_CODE_UNSUPPORTED;
        if (type != AP_TYPE_CODE_REPLY || code != wantCode ||
            AP_DecodeCodeReply(reply.data(), static_cast<int>(reply.size())) != wantCode)
            abort();
    }
    return 0;
}
