// Ranking protocol records and their wire codec, shared by the game's client and the
// ranking server. Every field is written and read byte by byte, little-endian.
#include "RankProto.h"

#include <string.h>

// Converts the ranking records to and from their wire bytes and wraps them in a header. Each
// Layout struct names its fields and offsets once; Encode runs it with a Writer and Decode with a
// Reader, so both directions stay in step. RP_BuildMessage puts the header before a body, and the
// reply decoders start from RP_CheckReply, directly or through Settled, before they read one. The
// functions keep no state. The low-level put and get helpers check no lengths, so their callers
// must make sure that the buffers are large enough.
void RP_PutI32(unsigned char* p, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

int32_t RP_GetI32(const unsigned char* p)
{
    uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    // Brings back negative values: four bytes of 0xFF give -1.
    return static_cast<int32_t>(u);
}

void RP_PutU16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

uint16_t RP_GetU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Fills the whole field, so no old bytes of the buffer go out with a short text. A null text gives
// an all-zero field, and a long one is cut to size - 1 bytes so that a NUL always follows.
void RP_PutText(unsigned char* p, int size, const char* text)
{
    memset(p, 0, static_cast<size_t>(size));
    if (!text)
        return;
    size_t n = strnlen(text, static_cast<size_t>(size - 1));
    memcpy(p, text, n);
}

// Copies the full field, so out needs room for size bytes. The last byte is overwritten with the
// NUL, so a field that used every byte for text loses its final one.
void RP_GetText(const unsigned char* p, int size, char* out)
{
    memcpy(out, p, static_cast<size_t>(size));
    out[size - 1] = '\0';
}

// Tells whether a field has its own NUL, which can no longer be seen after RP_GetText has forced
// one in.
bool RP_TextTerminated(const unsigned char* p, int size)
{
    return memchr(p, 0, static_cast<size_t>(size)) != nullptr;
}

// Lays out the lead bytes at 0 and 1, the type at 2, the command at 4 and the body length at 8.
// RP_ReadHeader must keep to the same offsets.
void RP_WriteHeader(unsigned char* p, const SProtoData& h)
{
    p[0] = h.lead0;
    p[1] = h.lead1;
    RP_PutU16(p + 2, h.type);
    RP_PutI32(p + 4, h.cmd);
    RP_PutI32(p + 8, h.bodyLen);
}

// Reads 12 bytes without a check, so the caller has to know that they are there.
void RP_ReadHeader(const unsigned char* p, SProtoData& h)
{
    h.lead0 = p[0];
    h.lead1 = p[1];
    h.type = RP_GetU16(p + 2);
    h.cmd = RP_GetI32(p + 4);
    h.bodyLen = RP_GetI32(p + 8);
}

namespace {

// One description of a record's layout serves both directions: the Writer puts each field
// at its byte offset, the Reader takes it back out. Both go through the little-endian
// helpers above, byte by byte.
struct Writer {
    unsigned char* p;
    void I32(int at, int32_t v) const { RP_PutI32(p + at, v); }
    void Text(int at, int size, const char* text) const { RP_PutText(p + at, size, text); }
    void Char(int at, char c) const { p[at] = static_cast<unsigned char>(c); }
    // Padding is cleared because callers may pass an uninitialized array as the buffer, and its
    // old contents would otherwise be sent.
    void Zero(int at, int n) const { memset(p + at, 0, static_cast<size_t>(n)); }
};

// Has the same method names as Writer but takes the fields by reference and stores into them. That
// is what lets a single Fields function work both ways.
struct Reader {
    const unsigned char* p;
    void I32(int at, int32_t& v) const { v = RP_GetI32(p + at); }
    void Text(int at, int size, char* out) const { RP_GetText(p + at, size, out); }
    void Char(int at, char& c) const { c = static_cast<char>(p[at]); }
    void Zero(int, int) const {}  // padding is not read
};

// The 56-byte head that most requests start with.
template <class Io, class V>
void HeadFields(const Io& io, V& v)
{
    io.I32(0, v.gameId);
    io.Text(4, RP_DEVID_LEN, v.devId);
    io.I32(52, v.gameFlag);
}

// Each layout: its length (of the body, or of one repeated record) and its fields.
struct UserCreateLayout {
    static const int kLen = RP_USER_CREATE_LEN;
    template <class Io, class V>
    static void Fields(const Io& io, V& v)
    {
        io.I32(0, v.gameId);
        io.Text(4, RP_DEVID_LEN, v.devId);
    }
};

struct UserInfoLayout {
    static const int kLen = RP_USER_INFO_LEN;
    template <class Io, class V>
    static void Fields(const Io& io, V& v)
    {
        HeadFields(io, v);
        io.Text(56, RP_NAME_LEN, v.userName);
    }
};

// One record of a repeated list: the value at 0, the key at 4 to 19, the order character at 20 and
// three padding bytes, 24 in all.
struct PointLayout {
    static const int kLen = RP_POINT_LEN;
    template <class Io, class V>
    static void Fields(const Io& io, V& v)
    {
        io.I32(0, v.value);
        io.Text(4, RP_RANKKEY_LEN, v.rankKey);
        io.Char(20, v.order);
        io.Zero(21, 3);
    }
};

// Holds two numbers after the head, so its key starts at 64 and not at 60 as in the two layouts
// below.
struct NtoMLayout {
    static const int kLen = RP_NTOM_LEN;
    template <class Io, class V>
    static void Fields(const Io& io, V& v)
    {
        HeadFields(io, v);
        io.I32(56, v.first);
        io.I32(60, v.last);
        io.Text(64, RP_RANKKEY_LEN, v.rankKey);
    }
};

struct NearByLayout {
    static const int kLen = RP_NEARBY_LEN;
    template <class Io, class V>
    static void Fields(const Io& io, V& v)
    {
        HeadFields(io, v);
        io.I32(56, v.count);
        io.Text(60, RP_RANKKEY_LEN, v.rankKey);
    }
};

// Has the same offsets as NearByLayout; just the meaning of the number at 56 differs.
struct RankParamLayout {
    static const int kLen = RP_RANK_PARAM_LEN;
    template <class Io, class V>
    static void Fields(const Io& io, V& v)
    {
        HeadFields(io, v);
        io.I32(56, v.score);
        io.Text(60, RP_RANKKEY_LEN, v.rankKey);
    }
};

// The own mark is a character, not a number: RP_CheckEntries compares it with '1'. Three padding
// bytes round the record up to 44.
struct EntryLayout {
    static const int kLen = RP_ENTRY_LEN;
    template <class Io, class V>
    static void Fields(const Io& io, V& v)
    {
        io.I32(0, v.rank);
        io.I32(4, v.value);
        io.Text(8, RP_NAME_LEN, v.userName);
        io.Char(40, v.own);
        io.Zero(41, 3);
    }
};

struct RankResultLayout {
    // Three 32-bit counts of four bytes each.
    static const int kLen = 12;
    template <class Io, class V>
    static void Fields(const Io& io, V& v)
    {
        io.I32(0, v.better);
        io.I32(4, v.worse);
        io.I32(8, v.equal);
    }
};

// The caller's buffer must hold Layout::kLen bytes. That length is returned so that a caller
// writing several records can step forward by it.
template <class Layout, class V>
int Encode(const V& v, unsigned char* out)
{
    Layout::Fields(Writer{out}, v);
    return Layout::kLen;
}

// A fixed-size body: false on any other length.
template <class Layout, class V>
bool Decode(const unsigned char* in, int len, V& v)
{
    // Fields reads at fixed offsets without looking at len, so this test is what keeps it inside
    // the buffer.
    if (len != Layout::kLen)
        return false;
    Layout::Fields(Reader{in}, v);
    return true;
}

}  // namespace

int RP_EncodeUserCreateParam(const SUserCreateParam& v, unsigned char* out)
{
    return Encode<UserCreateLayout>(v, out);
}

bool RP_DecodeUserCreateParam(const unsigned char* in, int len, SUserCreateParam& v)
{
    return Decode<UserCreateLayout>(in, len, v);
}

int RP_EncodeUserInfo(const SUserInfo& v, unsigned char* out) { return Encode<UserInfoLayout>(v, out); }

bool RP_DecodeUserInfo(const unsigned char* in, int len, SUserInfo& v) { return Decode<UserInfoLayout>(in, len, v); }

// Callers size the buffer with this before RP_EncodePointSetParam, so the two must agree: a
// 56-byte head and two 24-byte points make 104.
int RP_PointSetParamLen(const SPointSetParam& v)
{
    return RP_HEAD_LEN + static_cast<int>(v.points.size()) * RP_POINT_LEN;
}

int RP_EncodePointSetParam(const SPointSetParam& v, unsigned char* out)
{
    HeadFields(Writer{out}, v);
    unsigned char* p = out + RP_HEAD_LEN;
    for (const SPointPerTab& t : v.points)
        p += Encode<PointLayout>(t, p);
    return static_cast<int>(p - out);
}

// Checks the length and the point count before it writes to v, so a refused body leaves v
// unchanged. On success the points replace the old ones, and a body with the head alone gives an
// empty list.
bool RP_DecodePointSetParam(const unsigned char* in, int len, SPointSetParam& v, int maxPoints)
{
    // What follows the head must be whole points: a length of 104 leaves 48 bytes, which is two,
    // while 105 is refused.
    if (len < RP_HEAD_LEN || (len - RP_HEAD_LEN) % RP_POINT_LEN != 0)
        return false;
    int n = (len - RP_HEAD_LEN) / RP_POINT_LEN;
    if (n > maxPoints)
        return false;
    HeadFields(Reader{in}, v);
    v.points.clear();
    const unsigned char* p = in + RP_HEAD_LEN;
    for (int i = 0; i < n; ++i, p += RP_POINT_LEN) {
        SPointPerTab t;
        // Calls Fields directly because the length test above already covers n whole records.
        PointLayout::Fields(Reader{p}, t);
        v.points.push_back(t);
    }
    return true;
}

int RP_PointSearchRankParamLen(const SPointSearchRankParam& v)
{
    return RP_HEAD_LEN + static_cast<int>(v.keys.size()) * RP_RANKKEY_LEN;
}

// The keys follow the head without a count; the receiver has to work out their number from the
// body length.
int RP_EncodePointSearchRankParam(const SPointSearchRankParam& v, unsigned char* out)
{
    HeadFields(Writer{out}, v);
    unsigned char* p = out + RP_HEAD_LEN;
    for (const SRankKey& k : v.keys) {
        RP_PutText(p, RP_RANKKEY_LEN, k.key);
        p += RP_RANKKEY_LEN;
    }
    return static_cast<int>(p - out);
}

int RP_EncodeNtoMParam(const SPointSearchNtoMParam& v, unsigned char* out) { return Encode<NtoMLayout>(v, out); }

bool RP_DecodeNtoMParam(const unsigned char* in, int len, SPointSearchNtoMParam& v)
{
    return Decode<NtoMLayout>(in, len, v);
}

int RP_EncodeNearByParam(const SPointSearchNearByParam& v, unsigned char* out)
{
    return Encode<NearByLayout>(v, out);
}

bool RP_DecodeNearByParam(const unsigned char* in, int len, SPointSearchNearByParam& v)
{
    return Decode<NearByLayout>(in, len, v);
}

int RP_EncodeRankParam(const SRankParam& v, unsigned char* out) { return Encode<RankParamLayout>(v, out); }

bool RP_DecodeRankParam(const unsigned char* in, int len, SRankParam& v) { return Decode<RankParamLayout>(in, len, v); }

int RP_EncodeMyPostion(const SPointSearchMyPostion& v, unsigned char* out)
{
    HeadFields(Writer{out}, v);
    // Copied as plain bytes behind the 56-byte head, with no layout applied to them.
    memcpy(out + 56, v.rest, sizeof(v.rest));
    return RP_MY_POSITION_LEN;
}

void RP_EncodeRankEntry(const SRankEntry& v, unsigned char* out) { Encode<EntryLayout>(v, out); }

// Takes no length, so the caller must have RP_ENTRY_LEN bytes at in; RP_DecodeEntriesReply makes
// sure of it by checking the body size.
void RP_DecodeRankEntry(const unsigned char* in, SRankEntry& v) { EntryLayout::Fields(Reader{in}, v); }

void RP_EncodeRankResult(const SRankResult& v, unsigned char* out) { Encode<RankResultLayout>(v, out); }

std::vector<unsigned char> RP_BuildMessage(uint16_t type, int32_t cmd, const unsigned char* body, int bodyLen)
{
    std::vector<unsigned char> msg(static_cast<size_t>(RP_HEADER_LEN + bodyLen));
    SProtoData h;
    h.lead0 = 0;
    h.lead1 = 1;
    h.type = type;
    h.cmd = cmd;
    h.bodyLen = bodyLen;
    RP_WriteHeader(msg.data(), h);
    // With a length of 0 the body may be null, so the copy is skipped and the message is just its
    // header.
    if (bodyLen > 0)
        memcpy(msg.data() + RP_HEADER_LEN, body, static_cast<size_t>(bodyLen));
    return msg;
}

std::vector<unsigned char> RP_BuildCodeReply(int32_t cmd, int code)
{
    // A negative code survives in one byte: -1 is sent as 0xFF, and CodeByte turns it back into
    // -1.
    unsigned char b = static_cast<unsigned char>(static_cast<signed char>(code));
    return RP_BuildMessage(RP_TYPE_RANK_REPLY, cmd, &b, 1);
}

// Accepts a reply only if its type and command match the request and its stated body fits in the
// bytes received. Bytes after the body are ignored. On success *body points into reply, so it is
// valid only as long as that buffer; on failure both outputs are left alone.
int RP_CheckReply(int32_t cmd, const unsigned char* reply, int len, const unsigned char** body, int* bodyLen)
{
    if (!reply || len < RP_HEADER_LEN)
        return ERR_CODE_NO_REPLY;
    SProtoData h;
    RP_ReadHeader(reply, h);
    if (h.type != RP_TYPE_RANK_REPLY || h.cmd != cmd)
        return ERR_CODE_NO_REPLY;
    // Unsigned compare: a negative body length can never fit.
    if (static_cast<uint32_t>(h.bodyLen) > static_cast<uint32_t>(len - RP_HEADER_LEN))
        return ERR_CODE_NO_REPLY;
    *body = reply + RP_HEADER_LEN;
    *bodyLen = h.bodyLen;
    return ERR_CODE_OK;
}

namespace {

// Goes through signed char so that a byte of 0xFF reads as -1 and not 255.
int CodeByte(const unsigned char* body) { return static_cast<signed char>(body[0]); }

// A reply's body, and the answer once it is settled without reading the body.
struct ReplyBody {
    const unsigned char* p = nullptr;
    int len = 0;
    int result = ERR_CODE_OK;
};

// Opens a reply whose body is either the server's one-byte code or a body of its own.
// True when the answer is settled in body.result (no usable reply, or that code); false
// when the body is left for the caller to read.
bool Settled(int32_t cmd, const unsigned char* reply, int len, ReplyBody& body)
{
    if (RP_CheckReply(cmd, reply, len, &body.p, &body.len) != 0) {
        body.result = ERR_CODE_NO_REPLY;
        return true;
    }
    // A length of 1 can stand for a code because no body accepted by the decoders that call this
    // is one byte long: they want multiples of 44, 16 or 4, exactly 12, or at least 8.
    if (body.len == 1) {
        body.result = CodeByte(body.p);
        return true;
    }
    return false;
}

}  // namespace

// A one-byte code body does not have the four bytes wanted here, so a refusal gives 0 just as a
// missing reply does.
int RP_DecodeCreateUserReply(const unsigned char* reply, int len)
{
    const unsigned char* body = nullptr;
    int b = 0;
    if (RP_CheckReply(RANK_CMD_CREATE_USER, reply, len, &body, &b) != 0 || b != 4)
        return 0;
    return RP_GetI32(body);
}

int RP_DecodeCodeOnlyReply(int32_t cmd, const unsigned char* reply, int len)
{
    const unsigned char* body = nullptr;
    int b = 0;
    if (RP_CheckReply(cmd, reply, len, &body, &b) != 0 || b != 1)
        return ERR_CODE_NO_REPLY;
    return CodeByte(body);
}

// Uses RP_CheckReply and not Settled, because with a single point a one-byte body is that point's
// own code. The length must equal sent, so out gains either one code per point or nothing.
int RP_DecodeSetPointsReply(const unsigned char* reply, int len, int sent, std::vector<eErrCode>& out)
{
    const unsigned char* body = nullptr;
    int b = 0;
    if (RP_CheckReply(RANK_CMD_SET_MISSION_POINTS, reply, len, &body, &b) != 0 || b != sent)
        return ERR_CODE_NO_REPLY;
    for (int i = 0; i < b; ++i)
        out.push_back(static_cast<eErrCode>(CodeByte(body + i)));
    return ERR_CODE_OK;
}

int RP_DecodeEntriesReply(int32_t cmd, const unsigned char* reply, int len, std::vector<SRankEntry>& out)
{
    ReplyBody body;
    if (Settled(cmd, reply, len, body))
        return body.result;
    // Tested before the loop, so a body with a broken last record adds nothing to out. An empty
    // body passes and means a list without entries.
    if (body.len % RP_ENTRY_LEN != 0)
        return ERR_CODE_NO_REPLY;
    for (int i = 0; i < body.len / RP_ENTRY_LEN; ++i) {
        SRankEntry e;
        RP_DecodeRankEntry(body.p + i * RP_ENTRY_LEN, e);
        out.push_back(e);
    }
    return ERR_CODE_OK;
}

int RP_DecodeRankOnceReply(const unsigned char* reply, int len, SRankResult& out)
{
    ReplyBody body;
    if (Settled(RANK_CMD_SEARCH_RANK_ONCE, reply, len, body))
        return body.result;
    // Filled apart from out so that a reply with a negative count does not overwrite the caller's
    // result.
    SRankResult r;
    if (!Decode<RankResultLayout>(body.p, body.len, r))
        return ERR_CODE_NO_REPLY;
    // Counts of players: a negative one is no answer the game can show.
    if (r.better < 0 || r.worse < 0 || r.equal < 0)
        return ERR_CODE_NO_REPLY;
    out = r;
    return ERR_CODE_OK;
}

int RP_DecodeSearchUserRankReply(const unsigned char* reply, int len, int sent,
                                 std::vector<SPointSearchRankResult>& out)
{
    ReplyBody body;
    if (Settled(RANK_CMD_SEARCH_USER_RANK, reply, len, body))
        return body.result;
    // Needs exactly 16 bytes per key sent: three keys take 48, and a body of 32 or 64 is refused.
    if (static_cast<long>(body.len) != static_cast<long>(sent) * 16)
        return ERR_CODE_NO_REPLY;
    for (int i = 0; i < sent; ++i) {
        SPointSearchRankResult r;
        memcpy(r.raw, body.p + i * 16, 16);
        out.push_back(r);
    }
    return ERR_CODE_OK;
}

int RP_DecodeGiftRequestReply(const unsigned char* reply, int len, SGiftReply& out)
{
    ReplyBody body;
    if (Settled(RANK_CMD_GIFT_REQUEST, reply, len, body))
        return body.result;
    // Only the first 8 bytes are used, so a longer body is accepted and its tail ignored.
    if (body.len < 8)
        return ERR_CODE_NO_REPLY;
    memcpy(out.raw, body.p, 8);
    return ERR_CODE_OK;
}

// The body is a count followed by that many 32-bit ids. A one-byte code has no place in this
// format and is reported as no reply.
int RP_DecodeChaptRequestReply(const unsigned char* reply, int len, std::vector<SChaptID>& out)
{
    const unsigned char* body = nullptr;
    int b = 0;
    if (RP_CheckReply(RANK_CMD_CHAPT_REQUEST, reply, len, &body, &b) != 0)
        return ERR_CODE_NO_REPLY;
    if (b < 4 || b % 4 != 0)
        return ERR_CODE_NO_REPLY;
    int32_t count = RP_GetI32(body);
    // One word is the count itself, so a 12-byte body has room for two ids. A smaller count is
    // accepted and the spare words are skipped.
    if (count < 0 || count > b / 4 - 1)
        return ERR_CODE_NO_REPLY;
    for (int i = 0; i < count; ++i) {
        SChaptID c;
        c.id = RP_GetI32(body + 4 + 4 * i);
        out.push_back(c);
    }
    return ERR_CODE_OK;
}

int RP_DecodeChaptURLReply(const unsigned char* reply, int len, SChaptURLResult& out)
{
    const unsigned char* body = nullptr;
    int b = 0;
    if (RP_CheckReply(RANK_CMD_CHAPT_URL, reply, len, &body, &b) != 0 || b < 20)
        return ERR_CODE_NO_REPLY;
    SChaptURLResult r;
    memcpy(r.head, body, 20);
    int pos = 20;
    for (int i = 0; i < 3; ++i) {
        // The search stops at the end of the body. If the earlier texts used it up, the length is
        // 0 and the missing text is refused.
        const void* nul = memchr(body + pos, 0, static_cast<size_t>(b - pos));
        if (!nul)
            return ERR_CODE_NO_REPLY;
        int end = static_cast<int>(static_cast<const unsigned char*>(nul) - body);
        r.text[i].assign(reinterpret_cast<const char*>(body + pos), static_cast<size_t>(end - pos));
        // Steps over the NUL, so two NULs in a row give an empty text and not an error.
        pos = end + 1;
    }
    // Assigned once the head and all three texts are read, so a cut-off reply leaves out
    // untouched.
    out = r;
    return ERR_CODE_OK;
}

int RP_DecodeWordsReply(int32_t cmd, const unsigned char* reply, int len, std::vector<int32_t>& out)
{
    ReplyBody body;
    if (Settled(cmd, reply, len, body))
        return body.result;
    // Unlike an entry list, an empty body is refused here: at least one whole word is needed.
    if (body.len < 4 || body.len % 4 != 0)
        return ERR_CODE_NO_REPLY;
    for (int i = 0; i < body.len / 4; ++i)
        out.push_back(RP_GetI32(body.p + 4 * i));
    return ERR_CODE_OK;
}

// Checks that a decoded list could answer the request: not too long, ranks from 1 upwards that
// never fall, and at most one entry marked as the player's own. A firstRank of 0 or less skips the
// comparison with the starting rank. An empty list passes for any maxEntries that is not negative.
int RP_CheckEntries(const std::vector<SRankEntry>& entries, int maxEntries, int firstRank)
{
    if (maxEntries < 0 || entries.size() > static_cast<size_t>(maxEntries))
        return ERR_CODE_NO_REPLY;
    // Starting at 1 refuses a first rank of 0 or below through the same test that checks the
    // order.
    int32_t previous = 1;
    int own = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const SRankEntry& e = entries[i];
        // Equal ranks are allowed, so 1, 1, 3 passes while 1, 3, 2 is refused.
        if (e.rank < previous)
            return ERR_CODE_NO_REPLY;
        // Ties can make a rank lower than its place in the list but never higher. With firstRank
        // 11 the first entry may have rank 11 at most and the third 13. The sum is done in 64 bits
        // so that it cannot overflow.
        if (firstRank > 0 && static_cast<int64_t>(e.rank) > static_cast<int64_t>(firstRank) + static_cast<int64_t>(i))
            return ERR_CODE_NO_REPLY;
        // The counter goes up only for entries marked '1', so the second such entry causes the
        // refusal.
        if (e.own == '1' && ++own > 1)
            return ERR_CODE_NO_REPLY;
        previous = e.rank;
    }
    return ERR_CODE_OK;
}
