// Fuzz target: the recommended-apps decoders. A refused list reply must append nothing;
// an accepted one must hold terminated texts and survive a second encode and decode.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "AppProto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(AP_MAX_LIST_REPLY_LEN))
        return 0;
    // An exact-size copy, so that any read past the end is caught.
    std::vector<unsigned char> buf(data, data + size);
    const unsigned char* r = buf.empty() ? nullptr : buf.data();
    int len = static_cast<int>(size);

    std::vector<SAppEntry> apps;
    int rc = AP_DecodeAppListReply(r, len, apps);
    if (rc != 0 && !apps.empty())
        abort();
    if (rc == 0) {
        if (apps.size() > static_cast<size_t>(AP_MAX_APPS))
            abort();
        for (const SAppEntry& e : apps)
            if (e.AppName[AP_APPNAME_LEN - 1] || e.AppSize[AP_APPSIZE_LEN - 1] ||
                e.AppDescribe[AP_APPDESCRIBE_LEN - 1] || e.PicUrl[AP_PICURL_LEN - 1] || e.AppUrl[AP_APPURL_LEN - 1])
                abort();
        std::vector<unsigned char> again;
        std::vector<SAppEntry> back;
        if (AP_EncodeAppListReply(apps, again) < 0 ||
            AP_DecodeAppListReply(again.data(), static_cast<int>(again.size()), back) != 0 || back.size() != apps.size())
            abort();
        for (size_t i = 0; i < apps.size(); ++i)
            if (memcmp(&apps[i], &back[i], sizeof(SAppEntry)) != 0)
                abort();
    }
    int flag = AP_DecodeOpenFlagReply(r, len);
    if (flag < -1 || flag > 1)
        abort();
    AP_DecodeCodeReply(r, len);

    // The server's request decoders read the same kind of bytes.
    SAppListRequest lr;
    if (AP_DecodeAppListRequest(r, len, lr) && (lr.package[0] == 0 || lr.channel[AP_NAME_FIELD_LEN - 1] != 0))
        abort();
    SOpenFlagRequest orq;
    if (AP_DecodeOpenFlagRequest(r, len, orq) && orq.package[AP_NAME_FIELD_LEN - 1] != 0)
        abort();
    return 0;
}
