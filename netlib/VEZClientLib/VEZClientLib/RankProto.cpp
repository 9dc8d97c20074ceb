// Ranking protocol records and their wire codec, shared by the game's client and the
// ranking server. Every field is written and read byte by byte, little-endian.
#include "RankProto.h"

#include <string.h>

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

void RP_PutText(unsigned char* p, int size, const char* text)
{
    memset(p, 0, static_cast<size_t>(size));
    if (!text)
        return;
    size_t n = strnlen(text, static_cast<size_t>(size - 1));
    memcpy(p, text, n);
}

void RP_GetText(const unsigned char* p, int size, char* out)
{
    memcpy(out, p, static_cast<size_t>(size));
    out[size - 1] = '\0';
}

bool RP_TextTerminated(const unsigned char* p, int size)
{
    return memchr(p, 0, static_cast<size_t>(size)) != nullptr;
}

void RP_WriteHeader(unsigned char* p, const SProtoData& h)
{
    p[0] = h.lead0;
    p[1] = h.lead1;
    RP_PutU16(p + 2, h.type);
    RP_PutI32(p + 4, h.cmd);
    RP_PutI32(p + 8, h.bodyLen);
}

void RP_ReadHeader(const unsigned char* p, SProtoData& h)
{
    h.lead0 = p[0];
    h.lead1 = p[1];
    h.type = RP_GetU16(p + 2);
    h.cmd = RP_GetI32(p + 4);
    h.bodyLen = RP_GetI32(p + 8);
}

namespace {

// The 56-byte head that most requests start with.
void PutHead(unsigned char* out, int32_t gameId, const char* devId, int32_t gameFlag)
{
    RP_PutI32(out, gameId);
    RP_PutText(out + 4, RP_DEVID_LEN, devId);
    RP_PutI32(out + 52, gameFlag);
}

void GetHead(const unsigned char* in, int32_t& gameId, char* devId, int32_t& gameFlag)
{
    gameId = RP_GetI32(in);
    RP_GetText(in + 4, RP_DEVID_LEN, devId);
    gameFlag = RP_GetI32(in + 52);
}

}  // namespace

int RP_EncodeUserCreateParam(const SUserCreateParam& v, unsigned char* out)
{
    RP_PutI32(out, v.gameId);
    RP_PutText(out + 4, RP_DEVID_LEN, v.devId);
    return RP_USER_CREATE_LEN;
}

bool RP_DecodeUserCreateParam(const unsigned char* in, int len, SUserCreateParam& v)
{
    if (len != RP_USER_CREATE_LEN)
        return false;
    v.gameId = RP_GetI32(in);
    RP_GetText(in + 4, RP_DEVID_LEN, v.devId);
    return true;
}

int RP_EncodeUserInfo(const SUserInfo& v, unsigned char* out)
{
    PutHead(out, v.gameId, v.devId, v.gameFlag);
    RP_PutText(out + 56, RP_NAME_LEN, v.userName);
    return RP_USER_INFO_LEN;
}

bool RP_DecodeUserInfo(const unsigned char* in, int len, SUserInfo& v)
{
    if (len != RP_USER_INFO_LEN)
        return false;
    GetHead(in, v.gameId, v.devId, v.gameFlag);
    RP_GetText(in + 56, RP_NAME_LEN, v.userName);
    return true;
}

int RP_PointSetParamLen(const SPointSetParam& v)
{
    return RP_HEAD_LEN + static_cast<int>(v.points.size()) * RP_POINT_LEN;
}

int RP_EncodePointSetParam(const SPointSetParam& v, unsigned char* out)
{
    PutHead(out, v.gameId, v.devId, v.gameFlag);
    unsigned char* p = out + RP_HEAD_LEN;
    for (const SPointPerTab& t : v.points) {
        RP_PutI32(p, t.value);
        RP_PutText(p + 4, RP_RANKKEY_LEN, t.rankKey);
        p[20] = static_cast<unsigned char>(t.order);
        p[21] = p[22] = p[23] = 0;
        p += RP_POINT_LEN;
    }
    return static_cast<int>(p - out);
}

bool RP_DecodePointSetParam(const unsigned char* in, int len, SPointSetParam& v, int maxPoints)
{
    if (len < RP_HEAD_LEN || (len - RP_HEAD_LEN) % RP_POINT_LEN != 0)
        return false;
    int n = (len - RP_HEAD_LEN) / RP_POINT_LEN;
    if (n > maxPoints)
        return false;
    GetHead(in, v.gameId, v.devId, v.gameFlag);
    v.points.clear();
    const unsigned char* p = in + RP_HEAD_LEN;
    for (int i = 0; i < n; ++i, p += RP_POINT_LEN) {
        SPointPerTab t;
        t.value = RP_GetI32(p);
        RP_GetText(p + 4, RP_RANKKEY_LEN, t.rankKey);
        t.order = static_cast<char>(p[20]);
        v.points.push_back(t);
    }
    return true;
}

int RP_PointSearchRankParamLen(const SPointSearchRankParam& v)
{
    return RP_HEAD_LEN + static_cast<int>(v.keys.size()) * RP_RANKKEY_LEN;
}

int RP_EncodePointSearchRankParam(const SPointSearchRankParam& v, unsigned char* out)
{
    PutHead(out, v.gameId, v.devId, v.gameFlag);
    unsigned char* p = out + RP_HEAD_LEN;
    for (const SRankKey& k : v.keys) {
        RP_PutText(p, RP_RANKKEY_LEN, k.key);
        p += RP_RANKKEY_LEN;
    }
    return static_cast<int>(p - out);
}

int RP_EncodeNtoMParam(const SPointSearchNtoMParam& v, unsigned char* out)
{
    PutHead(out, v.gameId, v.devId, v.gameFlag);
    RP_PutI32(out + 56, v.first);
    RP_PutI32(out + 60, v.last);
    RP_PutText(out + 64, RP_RANKKEY_LEN, v.rankKey);
    return RP_NTOM_LEN;
}

bool RP_DecodeNtoMParam(const unsigned char* in, int len, SPointSearchNtoMParam& v)
{
    if (len != RP_NTOM_LEN)
        return false;
    GetHead(in, v.gameId, v.devId, v.gameFlag);
    v.first = RP_GetI32(in + 56);
    v.last = RP_GetI32(in + 60);
    RP_GetText(in + 64, RP_RANKKEY_LEN, v.rankKey);
    return true;
}

int RP_EncodeNearByParam(const SPointSearchNearByParam& v, unsigned char* out)
{
    PutHead(out, v.gameId, v.devId, v.gameFlag);
    RP_PutI32(out + 56, v.count);
    RP_PutText(out + 60, RP_RANKKEY_LEN, v.rankKey);
    return RP_NEARBY_LEN;
}

bool RP_DecodeNearByParam(const unsigned char* in, int len, SPointSearchNearByParam& v)
{
    if (len != RP_NEARBY_LEN)
        return false;
    GetHead(in, v.gameId, v.devId, v.gameFlag);
    v.count = RP_GetI32(in + 56);
    RP_GetText(in + 60, RP_RANKKEY_LEN, v.rankKey);
    return true;
}

int RP_EncodeRankParam(const SRankParam& v, unsigned char* out)
{
    PutHead(out, v.gameId, v.devId, v.gameFlag);
    RP_PutI32(out + 56, v.score);
    RP_PutText(out + 60, RP_RANKKEY_LEN, v.rankKey);
    return RP_RANK_PARAM_LEN;
}

bool RP_DecodeRankParam(const unsigned char* in, int len, SRankParam& v)
{
    if (len != RP_RANK_PARAM_LEN)
        return false;
    GetHead(in, v.gameId, v.devId, v.gameFlag);
    v.score = RP_GetI32(in + 56);
    RP_GetText(in + 60, RP_RANKKEY_LEN, v.rankKey);
    return true;
}

int RP_EncodeMyPostion(const SPointSearchMyPostion& v, unsigned char* out)
{
    PutHead(out, v.gameId, v.devId, v.gameFlag);
    memcpy(out + 56, v.rest, sizeof(v.rest));
    return RP_MY_POSITION_LEN;
}

void RP_EncodeRankEntry(const SRankEntry& v, unsigned char* out)
{
    RP_PutI32(out, v.rank);
    RP_PutI32(out + 4, v.value);
    RP_PutText(out + 8, RP_NAME_LEN, v.userName);
    out[40] = static_cast<unsigned char>(v.own);
    out[41] = out[42] = out[43] = 0;
}

void RP_DecodeRankEntry(const unsigned char* in, SRankEntry& v)
{
    v.rank = RP_GetI32(in);
    v.value = RP_GetI32(in + 4);
    RP_GetText(in + 8, RP_NAME_LEN, v.userName);
    v.own = static_cast<char>(in[40]);
}

void RP_EncodeRankResult(const SRankResult& v, unsigned char* out)
{
    RP_PutI32(out, v.better);
    RP_PutI32(out + 4, v.worse);
    RP_PutI32(out + 8, v.equal);
}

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
    if (bodyLen > 0)
        memcpy(msg.data() + RP_HEADER_LEN, body, static_cast<size_t>(bodyLen));
    return msg;
}

std::vector<unsigned char> RP_BuildCodeReply(int32_t cmd, int code)
{
    unsigned char b = static_cast<unsigned char>(static_cast<signed char>(code));
    return RP_BuildMessage(RP_TYPE_RANK_REPLY, cmd, &b, 1);
}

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

int CodeByte(const unsigned char* body) { return static_cast<signed char>(body[0]); }

}  // namespace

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
    const unsigned char* body = nullptr;
    int b = 0;
    if (RP_CheckReply(cmd, reply, len, &body, &b) != 0)
        return ERR_CODE_NO_REPLY;
    if (b == 1)
        return CodeByte(body);
    if (b % RP_ENTRY_LEN != 0)
        return ERR_CODE_NO_REPLY;
    for (int i = 0; i < b / RP_ENTRY_LEN; ++i) {
        SRankEntry e;
        RP_DecodeRankEntry(body + i * RP_ENTRY_LEN, e);
        out.push_back(e);
    }
    return ERR_CODE_OK;
}

int RP_DecodeRankOnceReply(const unsigned char* reply, int len, SRankResult& out)
{
    const unsigned char* body = nullptr;
    int b = 0;
    if (RP_CheckReply(RANK_CMD_SEARCH_RANK_ONCE, reply, len, &body, &b) != 0)
        return ERR_CODE_NO_REPLY;
    if (b == 1)
        return CodeByte(body);
    if (b != 12)
        return ERR_CODE_NO_REPLY;
    out.better = RP_GetI32(body);
    out.worse = RP_GetI32(body + 4);
    out.equal = RP_GetI32(body + 8);
    return ERR_CODE_OK;
}

int RP_DecodeSearchUserRankReply(const unsigned char* reply, int len, int sent,
                                 std::vector<SPointSearchRankResult>& out)
{
    const unsigned char* body = nullptr;
    int b = 0;
    if (RP_CheckReply(RANK_CMD_SEARCH_USER_RANK, reply, len, &body, &b) != 0)
        return ERR_CODE_NO_REPLY;
    if (b == 1)
        return CodeByte(body);
    if (static_cast<long>(b) != static_cast<long>(sent) * 16)
        return ERR_CODE_NO_REPLY;
    for (int i = 0; i < sent; ++i) {
        SPointSearchRankResult r;
        memcpy(r.raw, body + i * 16, 16);
        out.push_back(r);
    }
    return ERR_CODE_OK;
}

int RP_DecodeGiftRequestReply(const unsigned char* reply, int len, SGiftReply& out)
{
    const unsigned char* body = nullptr;
    int b = 0;
    if (RP_CheckReply(RANK_CMD_GIFT_REQUEST, reply, len, &body, &b) != 0)
        return ERR_CODE_NO_REPLY;
    if (b == 1)
        return CodeByte(body);
    if (b < 8)
        return ERR_CODE_NO_REPLY;
    memcpy(out.raw, body, 8);
    return ERR_CODE_OK;
}

int RP_DecodeChaptRequestReply(const unsigned char* reply, int len, std::vector<SChaptID>& out)
{
    const unsigned char* body = nullptr;
    int b = 0;
    if (RP_CheckReply(RANK_CMD_CHAPT_REQUEST, reply, len, &body, &b) != 0)
        return ERR_CODE_NO_REPLY;
    if (b < 4 || b % 4 != 0)
        return ERR_CODE_NO_REPLY;
    int32_t count = RP_GetI32(body);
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
        const void* nul = memchr(body + pos, 0, static_cast<size_t>(b - pos));
        if (!nul)
            return ERR_CODE_NO_REPLY;
        int end = static_cast<int>(static_cast<const unsigned char*>(nul) - body);
        r.text[i].assign(reinterpret_cast<const char*>(body + pos), static_cast<size_t>(end - pos));
        pos = end + 1;
    }
    out = r;
    return ERR_CODE_OK;
}

int RP_DecodeWordsReply(int32_t cmd, const unsigned char* reply, int len, std::vector<int32_t>& out)
{
    const unsigned char* body = nullptr;
    int b = 0;
    if (RP_CheckReply(cmd, reply, len, &body, &b) != 0)
        return ERR_CODE_NO_REPLY;
    if (b == 1)
        return CodeByte(body);
    if (b < 4 || b % 4 != 0)
        return ERR_CODE_NO_REPLY;
    for (int i = 0; i < b / 4; ++i)
        out.push_back(RP_GetI32(body + 4 * i));
    return ERR_CODE_OK;
}
