// Fuzz target: the client's reply decoders of all fourteen commands.
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "RankProto.h"

// Hands the same bytes to one decoder after another, so a refusal by one never keeps the next from
// running. Decoders that append to a list are checked for leaving it empty on refusal; for those
// whose result is ignored, only a crash or a sanitizer report counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte is the number of records the request is taken to have sent.
    int sent = data[0] % 16;
    // A one-byte input gives len 0 with r one past the end, so the decoders must not read through
    // it.
    const unsigned char* r = data + 1;
    int len = static_cast<int>(size - 1);

    RP_DecodeCreateUserReply(r, len);
    for (int32_t cmd : {2, 8})
        RP_DecodeCodeOnlyReply(cmd, r, len);

    std::vector<eErrCode> codes;
    int rc = RP_DecodeSetPointsReply(r, len, sent, codes);
    // Success needs exactly one code per record sent: a first byte of 18 gives sent = 2, so two
    // codes.
    if (rc == 0 ? codes.size() != static_cast<size_t>(sent) : !codes.empty())
        abort();

    for (int32_t cmd : {5, 6, 12}) {
        std::vector<SRankEntry> entries;
        int c = RP_DecodeEntriesReply(cmd, r, len, entries);
        if (c != 0 && !entries.empty())
            abort();  // a refused reply appends nothing
        for (const SRankEntry& e : entries)
            if (e.userName[RP_NAME_LEN - 1] != '\0')
                abort();
    }
    SRankResult rr;
    RP_DecodeRankOnceReply(r, len, rr);
    std::vector<SPointSearchRankResult> ranks;
    if (RP_DecodeSearchUserRankReply(r, len, sent, ranks) != 0 && !ranks.empty())
        abort();
    SGiftReply gift;
    RP_DecodeGiftRequestReply(r, len, gift);
    std::vector<SChaptID> ids;
    if (RP_DecodeChaptRequestReply(r, len, ids) != 0 && !ids.empty())
        abort();
    SChaptURLResult url;
    RP_DecodeChaptURLReply(r, len, url);
    for (int32_t cmd : {13, 14}) {
        // Fresh for each command, or words accepted for 13 would look like leftovers of a refused
        // 14.
        std::vector<int32_t> words;
        if (RP_DecodeWordsReply(cmd, r, len, words) != 0 && !words.empty())
            abort();
    }
    return 0;
}
