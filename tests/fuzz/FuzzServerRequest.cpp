// Fuzz target: the ranking server's request handling, from the unscrambled message to
// the reply, with a real SQLite store in memory.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "FuzzCommon.h"
#include "RankService.h"
#include "SqliteRankStore.h"

namespace {

struct Fixture {
    CSqliteRankStore store;
    CRankService* service = nullptr;
    int32_t flag = 0;
    Fixture()
    {
        std::string err;
        if (!store.Open(":memory:", false, &err))
            abort();
        service = new CRankService(&store);
        service->Load(&err);
        // A known player, so that inputs can get past the flag check (see below).
        std::vector<unsigned char> req(12 + 52, 0);
        SProtoData h{0, 1, 1, 1, 52};
        RP_WriteHeader(req.data(), h);
        RP_PutI32(req.data() + 12, 9);
        memcpy(req.data() + 16, "fuzz-device", 11);
        int cmd = 0, code = 0;
        std::vector<unsigned char> reply = service->Handle(req.data(), static_cast<int>(req.size()), &cmd, &code);
        if (reply.size() != 16)
            abort();
        flag = RP_GetI32(reply.data() + 12);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fx;
    if (size < 1 || size > 4096)
        return 0;
    // The first byte picks whether the body's head is replaced by the known player's
    // identity; the rest is the message.
    uint8_t mode = data[0];
    std::vector<unsigned char> msg(data + 1, data + size);
    if ((mode & 1) && msg.size() >= 12 + 56) {
        RP_PutI32(msg.data() + 12, 9);
        memset(msg.data() + 16, 0, 48);
        memcpy(msg.data() + 16, "fuzz-device", 11);
        RP_PutI32(msg.data() + 12 + 52, fx.flag);
    }
    if (mode & 2) {
        // Keep the header honest so the body decoders are reached more often.
        if (msg.size() >= 12) {
            msg[0] = 0;
            msg[1] = 1;
            RP_PutU16(msg.data() + 2, 1);
            RP_PutI32(msg.data() + 8, static_cast<int32_t>(msg.size() - 12));
        }
    }
    int cmd = 0, code = 0;
    std::vector<unsigned char> reply = fx.service->Handle(msg.data(), static_cast<int>(msg.size()), &cmd, &code);
    if (!reply.empty()) {
        if (!FZ_ReplyIsWellFormed(false, reply, cmd))
            abort();
    } else if (msg.size() >= 12) {
        abort();  // only a message without a header goes unanswered
    }
    return 0;
}
