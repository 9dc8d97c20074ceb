// Ranking protocol records and their wire codec, shared by the game's client and the
// ranking server so that both sides read and write the same bytes with the same code.
#ifndef RANK_PROTO_H
#define RANK_PROTO_H

#include <stdint.h>

#include <string>
#include <vector>

// Result codes the client itself produces; any other value is the server's answer byte.
enum eErrCode : int {
    ERR_CODE_OK = 0,
    ERR_CODE_NO_REPLY = 5,       // exchange failed, wrong header or wrong size
    ERR_CODE_INVALID_PARAM = 7,  // request not sent: its parameters are invalid
};

// The ranking server's own answer codes (one signed byte in a reply body).
enum eServerCode : int {
    SRV_CODE_OK = 0,
    SRV_CODE_UNSUPPORTED = 1,   // command not served
    SRV_CODE_BAD_REQUEST = 2,   // body length or a field is malformed
    SRV_CODE_FOREIGN_FLAG = 3,  // game flag unknown or not this device's
    SRV_CODE_BAD_NAME = 4,      // name empty, too long or not valid UTF-8
    SRV_CODE_ORDER_MISMATCH = 6,  // order character differs from the board's
    SRV_CODE_STORE_FAILED = 8,  // the store could not keep the write
    SRV_CODE_NOT_RANKED = 9,    // the player has no value on this board
    SRV_CODE_NOT_BETTER = 10,   // per-record: value kept, the stored best is better or equal
};

enum ERankCmd {
    RANK_CMD_CREATE_USER = 1,
    RANK_CMD_MODIFY_USER_NAME = 2,
    RANK_CMD_SET_MISSION_POINTS = 3,
    RANK_CMD_SEARCH_USER_RANK = 4,
    RANK_CMD_SEARCH_MULTI_POINTS = 5,
    RANK_CMD_SEARCH_USER_NEARBY = 6,
    RANK_CMD_GIFT_REQUEST = 7,
    RANK_CMD_GIFT_CONFIRM = 8,
    RANK_CMD_CHAPT_REQUEST = 9,
    RANK_CMD_CHAPT_URL = 10,
    RANK_CMD_SEARCH_RANK_ONCE = 11,
    RANK_CMD_SEARCH_MY_POSITION = 12,
    RANK_CMD_FIX_REFEREE = 13,
    RANK_CMD_SEARCH_REFEREE = 14,
};

const int RP_HEADER_LEN = 12;
const uint16_t RP_TYPE_RANK_REQUEST = 1;
const uint16_t RP_TYPE_RANK_REPLY = 4097;
const int RP_DEVID_LEN = 48;
const int RP_RANKKEY_LEN = 16;
const int RP_NAME_LEN = 32;
const int RP_HEAD_LEN = 56;  // game id, device id, game flag
const int RP_POINT_LEN = 24;
const int RP_ENTRY_LEN = 44;

// Body sizes of the fixed-layout requests.
const int RP_USER_CREATE_LEN = 52;
const int RP_USER_INFO_LEN = 88;
const int RP_NTOM_LEN = 80;
const int RP_NEARBY_LEN = 76;
const int RP_RANK_PARAM_LEN = 76;
const int RP_GIFT_LEN = 24;
const int RP_CHAPT_REQ_LEN = 28;
const int RP_CHAPT_URL_LEN = 8;
const int RP_MY_POSITION_LEN = 88;
const int RP_FIX_REFEREE_LEN = 68;
const int RP_SEARCH_REFEREE_LEN = 4;

// The 12-byte message header.
struct SProtoData {
    uint8_t lead0;
    uint8_t lead1;
    uint16_t type;
    int32_t cmd;
    int32_t bodyLen;
};

struct SUserCreateParam {
    int32_t gameId;
    char devId[RP_DEVID_LEN];
};

struct SUserInfo {
    int32_t gameId;
    char devId[RP_DEVID_LEN];
    int32_t gameFlag;
    char userName[RP_NAME_LEN];
};

struct SPointPerTab {
    int32_t value;
    char rankKey[RP_RANKKEY_LEN];
    char order;  // '1' larger is better, '0' smaller is better
};

struct SPointSetParam {
    int32_t gameId;
    char devId[RP_DEVID_LEN];
    int32_t gameFlag;
    std::vector<SPointPerTab> points;
};

struct SRankKey {
    char key[RP_RANKKEY_LEN];
};

struct SPointSearchRankParam {
    int32_t gameId;
    char devId[RP_DEVID_LEN];
    int32_t gameFlag;
    std::vector<SRankKey> keys;
};

// Reply record of command 4; its inner layout is not read by this system.
struct SPointSearchRankResult {
    unsigned char raw[16];
};

struct SPointSearchNtoMParam {
    int32_t gameId;
    char devId[RP_DEVID_LEN];
    int32_t gameFlag;
    int32_t first;  // N
    int32_t last;   // M
    char rankKey[RP_RANKKEY_LEN];
};

struct SPointSearchNearByParam {
    int32_t gameId;
    char devId[RP_DEVID_LEN];
    int32_t gameFlag;
    int32_t count;
    char rankKey[RP_RANKKEY_LEN];
};

struct SRankParam {
    int32_t gameId;
    char devId[RP_DEVID_LEN];
    int32_t gameFlag;
    int32_t score;
    char rankKey[RP_RANKKEY_LEN];
};

struct SRankResult {
    int32_t better;
    int32_t worse;
    int32_t equal;
};

// One ranked entry of the list replies.
struct SRankEntry {
    int32_t rank;
    int32_t value;
    char userName[RP_NAME_LEN];
    char own;  // '1' on the requesting player's entry
};
typedef SRankEntry SPointSearchNtoMResult;
typedef SRankEntry SPointSearchNearByResult;
typedef SRankEntry SPointSearchMyPostionResult;

// Commands this system never sends: their bodies are carried as opaque bytes.
struct SGiftParam {
    unsigned char raw[RP_GIFT_LEN];
};
struct SGiftReply {
    unsigned char raw[8];
};
struct SChaptReqParam {
    unsigned char raw[RP_CHAPT_REQ_LEN];
};
struct SChaptID {
    int32_t id;
};
struct SChaptURLParam {
    unsigned char raw[RP_CHAPT_URL_LEN];
};
struct SChaptURLResult {
    unsigned char head[20];
    std::string text[3];
};
struct SPointSearchMyPostion {
    int32_t gameId;
    char devId[RP_DEVID_LEN];
    int32_t gameFlag;
    unsigned char rest[32];
};
struct SFixReferee {
    unsigned char raw[RP_FIX_REFEREE_LEN];
};
struct SFixRefereeResult {
    std::vector<int32_t> values;
};
struct SSearchReferee {
    int32_t value;
};
struct SSearchRefereeResult {
    std::vector<int32_t> values;
};

// Little-endian field access.
void RP_PutI32(unsigned char* p, int32_t v);
int32_t RP_GetI32(const unsigned char* p);
void RP_PutU16(unsigned char* p, uint16_t v);
uint16_t RP_GetU16(const unsigned char* p);
// A text into a fixed field: at most size-1 bytes, NUL-terminated, zero-padded.
void RP_PutText(unsigned char* p, int size, const char* text);
// A fixed field into a text buffer of the same size; always NUL-terminated.
void RP_GetText(const unsigned char* p, int size, char* out);
// True when the fixed field holds a NUL (its text fits).
bool RP_TextTerminated(const unsigned char* p, int size);

void RP_WriteHeader(unsigned char* p, const SProtoData& h);
void RP_ReadHeader(const unsigned char* p, SProtoData& h);

// Request bodies: Encode writes the body (the caller gives room for its size) and
// returns its length; Decode takes exactly one body and returns false on a wrong size.
int RP_EncodeUserCreateParam(const SUserCreateParam& v, unsigned char* out);
bool RP_DecodeUserCreateParam(const unsigned char* in, int len, SUserCreateParam& v);
int RP_EncodeUserInfo(const SUserInfo& v, unsigned char* out);
bool RP_DecodeUserInfo(const unsigned char* in, int len, SUserInfo& v);
int RP_PointSetParamLen(const SPointSetParam& v);
int RP_EncodePointSetParam(const SPointSetParam& v, unsigned char* out);
bool RP_DecodePointSetParam(const unsigned char* in, int len, SPointSetParam& v, int maxPoints);
int RP_PointSearchRankParamLen(const SPointSearchRankParam& v);
int RP_EncodePointSearchRankParam(const SPointSearchRankParam& v, unsigned char* out);
int RP_EncodeNtoMParam(const SPointSearchNtoMParam& v, unsigned char* out);
bool RP_DecodeNtoMParam(const unsigned char* in, int len, SPointSearchNtoMParam& v);
int RP_EncodeNearByParam(const SPointSearchNearByParam& v, unsigned char* out);
bool RP_DecodeNearByParam(const unsigned char* in, int len, SPointSearchNearByParam& v);
int RP_EncodeRankParam(const SRankParam& v, unsigned char* out);
bool RP_DecodeRankParam(const unsigned char* in, int len, SRankParam& v);
int RP_EncodeMyPostion(const SPointSearchMyPostion& v, unsigned char* out);

// Reply bodies written by the server.
void RP_EncodeRankEntry(const SRankEntry& v, unsigned char* out);
void RP_DecodeRankEntry(const unsigned char* in, SRankEntry& v);
void RP_EncodeRankResult(const SRankResult& v, unsigned char* out);

// A whole message: 12-byte header (lead bytes 0, 1) then the body.
std::vector<unsigned char> RP_BuildMessage(uint16_t type, int32_t cmd, const unsigned char* body, int bodyLen);
std::vector<unsigned char> RP_BuildCodeReply(int32_t cmd, int code);

// Client-side reply checks. Each returns the result code of the operation (Create: the
// flag or 0) and appends to its vector only on success.
int RP_CheckReply(int32_t cmd, const unsigned char* reply, int len, const unsigned char** body, int* bodyLen);
int RP_DecodeCreateUserReply(const unsigned char* reply, int len);
int RP_DecodeCodeOnlyReply(int32_t cmd, const unsigned char* reply, int len);
int RP_DecodeSetPointsReply(const unsigned char* reply, int len, int sent, std::vector<eErrCode>& out);
int RP_DecodeEntriesReply(int32_t cmd, const unsigned char* reply, int len, std::vector<SRankEntry>& out);
int RP_DecodeRankOnceReply(const unsigned char* reply, int len, SRankResult& out);
int RP_DecodeSearchUserRankReply(const unsigned char* reply, int len, int sent,
                                 std::vector<SPointSearchRankResult>& out);
int RP_DecodeGiftRequestReply(const unsigned char* reply, int len, SGiftReply& out);
int RP_DecodeChaptRequestReply(const unsigned char* reply, int len, std::vector<SChaptID>& out);
int RP_DecodeChaptURLReply(const unsigned char* reply, int len, SChaptURLResult& out);
int RP_DecodeWordsReply(int32_t cmd, const unsigned char* reply, int len, std::vector<int32_t>& out);

// A decoded list reply checked against its request: at most maxEntries entries, every rank at
// least 1 and none smaller than the one before (equal values share a rank), at most one entry
// marked as the player's. firstRank > 0 (a list from that place down) also bounds each rank by its
// place: entry i cannot rank below firstRank + i, since every entry before it is at least as good.
// ERR_CODE_OK, or ERR_CODE_NO_REPLY when the reply cannot have answered the request.
int RP_CheckEntries(const std::vector<SRankEntry>& entries, int maxEntries, int firstRank);

#endif
