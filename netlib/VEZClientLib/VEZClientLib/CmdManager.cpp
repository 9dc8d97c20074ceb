// Ranking protocol client: builds each request, runs one exchange through a fresh
// VEZClient and decodes the reply with the shared codec.
#include "CmdManager.h"

#include <stdint.h>
#include <string.h>

#include <mutex>

#include "SWL_Public.h"
#include "VEZClient.h"

// Turns each ranking operation into one blocking request and reply. A method encodes its parameter
// into a body, or takes the record's raw bytes, then Exchange adds the header and sends it, and an
// RP_Decode function reads the answer. GetInstance creates the one shared manager, and init gives
// it the host and port that later exchanges use. The client and buffers are local to each call.
// Without a usable reply the operations return ERR_CODE_NO_REPLY, except CreateUser, which returns
// 0.
CCmdManager* CCmdManager::s_pInstance = nullptr;

namespace {
// Held throughout GetInstance, so that two threads making the first call cannot both create a
// manager.
std::mutex s_instanceMutex;

// A list reply decoded into a scratch list and handed over only once it passes the check against
// its request, so a refused reply leaves the caller's list as it was.
int CheckedEntries(int32_t cmd, const std::vector<unsigned char>& reply, int64_t asked, int firstRank,
                   std::vector<SRankEntry>& result)
{
    std::vector<SRankEntry> entries;
    int rc = RP_DecodeEntriesReply(cmd, reply.data(), static_cast<int>(reply.size()), entries);
    // This also passes on a code the server sent in place of a list, so the caller can tell a
    // refusal from a lost reply.
    if (rc != ERR_CODE_OK)
        return rc;
    // Brings the 64-bit count into the int range that RP_CheckEntries takes. A reversed range
    // gives 0, which lets only an empty list through.
    int limit = asked < 0 ? 0 : (asked > INT32_MAX ? INT32_MAX : static_cast<int>(asked));
    if (RP_CheckEntries(entries, limit, firstRank) != ERR_CODE_OK)
        return ERR_CODE_NO_REPLY;
    result.insert(result.end(), entries.begin(), entries.end());
    return ERR_CODE_OK;
}
}

// Hands out the same shared object as CCmdManager::GetInstance, or null when that could not set
// one up.
ICmdManager* ICmdManager::GetInterfaceInstance(const char* host, unsigned short port)
{
    return CCmdManager::GetInstance(host, port);
}

// The arguments count only until a manager exists; later calls get that manager whatever host and
// port they pass. With a null or empty host nothing is stored and null is returned, so a later
// call can still succeed. Callers share the object and must not delete it.
CCmdManager* CCmdManager::GetInstance(const char* host, unsigned short port)
{
    std::lock_guard<std::mutex> guard(s_instanceMutex);
    if (s_pInstance)
        return s_pInstance;
    CCmdManager* mgr = new CCmdManager();
    if (!mgr->init(host, port)) {
        delete mgr;
        return nullptr;
    }
    // Published only after init has succeeded, so no caller is handed a manager without a host.
    s_pInstance = mgr;
    return s_pInstance;
}

CCmdManager::CCmdManager() : m_port(0) { memset(m_szHost, 0, sizeof(m_szHost)); }

CCmdManager::~CCmdManager() {}

bool CCmdManager::init(const char* host, unsigned short port)
{
    if (!host || host[0] == '\0')
        return false;
    // A longer host name is cut to 99 bytes; strncpy writes no NUL in that case, hence the next
    // line.
    strncpy(m_szHost, host, sizeof(m_szHost) - 1);
    m_szHost[sizeof(m_szHost) - 1] = '\0';
    m_port = port;
    SWL_Init();
    return true;
}

// On failure reply and replyLen are left as they were, so callers must test the result before
// using either.
int CCmdManager::CmdSender(char* request, int len, char*& reply, int& replyLen)
{
    VEZClient client(m_szHost, m_port);
    char* buf = nullptr;
    int n = 0;
    if (!client.SendAndRecv(request, len, &buf, &n))
        return 0;
    reply = buf;
    replyLen = n;
    return 1;
}

// Copies the received bytes into a vector so that the operations never own the new[] buffer. Reply
// is written only when at least one byte came; the header and body are left for the decoders to
// check.
bool CCmdManager::Exchange(int32_t cmd, const unsigned char* body, int bodyLen, std::vector<unsigned char>& reply)
{
    std::vector<unsigned char> msg = RP_BuildMessage(RP_TYPE_RANK_REQUEST, cmd, body, bodyLen);
    char* buf = nullptr;
    int n = 0;
    int ok = CmdSender(reinterpret_cast<char*>(msg.data()), static_cast<int>(msg.size()), buf, n);
    if (!ok)
        return false;
    if (n > 0)
        reply.assign(reinterpret_cast<unsigned char*>(buf), reinterpret_cast<unsigned char*>(buf) + n);
    // Freed even when n is 0, since a successful exchange hands over the buffer whatever its
    // length.
    delete[] buf;
    return n > 0;
}

// Returns the 32-bit value from the reply. Both a failed exchange and a reply of another shape
// give 0, so 0 cannot be told apart from a failure.
int CCmdManager::CreateUser(SUserCreateParam& param)
{
    unsigned char body[RP_USER_CREATE_LEN];
    RP_EncodeUserCreateParam(param, body);
    std::vector<unsigned char> reply;
    if (!Exchange(RANK_CMD_CREATE_USER, body, sizeof(body), reply))
        return 0;
    return RP_DecodeCreateUserReply(reply.data(), static_cast<int>(reply.size()));
}

int CCmdManager::ModifyUserName(SUserInfo& param)
{
    unsigned char body[RP_USER_INFO_LEN];
    RP_EncodeUserInfo(param, body);
    std::vector<unsigned char> reply;
    if (!Exchange(RANK_CMD_MODIFY_USER_NAME, body, sizeof(body), reply))
        return ERR_CODE_NO_REPLY;
    return RP_DecodeCodeOnlyReply(RANK_CMD_MODIFY_USER_NAME, reply.data(), static_cast<int>(reply.size()));
}

int CCmdManager::SetMissionPoints(SPointSetParam& param, std::vector<eErrCode>& codes)
{
    // An empty set is refused before anything is sent; body and reply sizes both follow from the
    // number of points.
    if (param.points.empty())
        return ERR_CODE_INVALID_PARAM;
    std::vector<unsigned char> body(static_cast<size_t>(RP_PointSetParamLen(param)));
    RP_EncodePointSetParam(param, body.data());
    std::vector<unsigned char> reply;
    if (!Exchange(RANK_CMD_SET_MISSION_POINTS, body.data(), static_cast<int>(body.size()), reply))
        return ERR_CODE_NO_REPLY;
    // The number of points sent is passed along because the reply must hold exactly one code for
    // each, in the same order.
    return RP_DecodeSetPointsReply(reply.data(), static_cast<int>(reply.size()),
                                   static_cast<int>(param.points.size()), codes);
}

int CCmdManager::SearchRankOnce(SRankParam& param, SRankResult& result)
{
    unsigned char body[RP_RANK_PARAM_LEN];
    RP_EncodeRankParam(param, body);
    std::vector<unsigned char> reply;
    if (!Exchange(RANK_CMD_SEARCH_RANK_ONCE, body, sizeof(body), reply))
        return ERR_CODE_NO_REPLY;
    return RP_DecodeRankOnceReply(reply.data(), static_cast<int>(reply.size()), result);
}

// The key count sizes the request and is also needed to check the reply, which carries one
// fixed-size record per key.
int CCmdManager::SearchUserRank(SPointSearchRankParam& param, std::vector<SPointSearchRankResult>& result)
{
    std::vector<unsigned char> body(static_cast<size_t>(RP_PointSearchRankParamLen(param)));
    RP_EncodePointSearchRankParam(param, body.data());
    std::vector<unsigned char> reply;
    if (!Exchange(RANK_CMD_SEARCH_USER_RANK, body.data(), static_cast<int>(body.size()), reply))
        return ERR_CODE_NO_REPLY;
    return RP_DecodeSearchUserRankReply(reply.data(), static_cast<int>(reply.size()),
                                        static_cast<int>(param.keys.size()), result);
}

int CCmdManager::SearchMultiPoints(SPointSearchNtoMParam& param, std::vector<SPointSearchNtoMResult>& result)
{
    unsigned char body[RP_NTOM_LEN];
    RP_EncodeNtoMParam(param, body);
    std::vector<unsigned char> reply;
    if (!Exchange(RANK_CMD_SEARCH_MULTI_POINTS, body, sizeof(body), reply))
        return ERR_CODE_NO_REPLY;
    // Computed in 64 bits, as last - first + 1 can overflow an int. Ranks 11 to 20 ask for 10
    // entries, and 11 is also passed on as the first rank.
    int64_t asked = static_cast<int64_t>(param.last) - param.first + 1;
    return CheckedEntries(RANK_CMD_SEARCH_MULTI_POINTS, reply, asked, param.first, result);
}

int CCmdManager::SearchUserNearByPoints(SPointSearchNearByParam& param, std::vector<SPointSearchNearByResult>& result)
{
    // Only a positive odd count is sent, such as 1, 3 or 5.
    if (param.count <= 0 || param.count % 2 == 0)
        return ERR_CODE_INVALID_PARAM;
    unsigned char body[RP_NEARBY_LEN];
    RP_EncodeNearByParam(param, body);
    std::vector<unsigned char> reply;
    if (!Exchange(RANK_CMD_SEARCH_USER_NEARBY, body, sizeof(body), reply))
        return ERR_CODE_NO_REPLY;
    // The request names no starting rank, so 0 is passed to switch off that part of the check; the
    // count, order and own-entry checks remain.
    return CheckedEntries(RANK_CMD_SEARCH_USER_NEARBY, reply, param.count, 0, result);
}

// The parameter already holds its wire bytes, so they go out unchanged as the body.
int CCmdManager::GiftRequest(SGiftParam& param, SGiftReply& reply)
{
    std::vector<unsigned char> r;
    if (!Exchange(RANK_CMD_GIFT_REQUEST, param.raw, sizeof(param.raw), r))
        return ERR_CODE_NO_REPLY;
    return RP_DecodeGiftRequestReply(r.data(), static_cast<int>(r.size()), reply);
}

int CCmdManager::GiftConfirm(SGiftParam& param)
{
    std::vector<unsigned char> r;
    if (!Exchange(RANK_CMD_GIFT_CONFIRM, param.raw, sizeof(param.raw), r))
        return ERR_CODE_NO_REPLY;
    return RP_DecodeCodeOnlyReply(RANK_CMD_GIFT_CONFIRM, r.data(), static_cast<int>(r.size()));
}

int CCmdManager::ChaptRequest(SChaptReqParam& param, std::vector<SChaptID>& result)
{
    std::vector<unsigned char> r;
    if (!Exchange(RANK_CMD_CHAPT_REQUEST, param.raw, sizeof(param.raw), r))
        return ERR_CODE_NO_REPLY;
    return RP_DecodeChaptRequestReply(r.data(), static_cast<int>(r.size()), result);
}

int CCmdManager::ChaptURL(SChaptURLParam& param, SChaptURLResult& result)
{
    std::vector<unsigned char> r;
    if (!Exchange(RANK_CMD_CHAPT_URL, param.raw, sizeof(param.raw), r))
        return ERR_CODE_NO_REPLY;
    return RP_DecodeChaptURLReply(r.data(), static_cast<int>(r.size()), result);
}

// The request carries no count or first rank known to this code, so the entries are decoded
// straight into result without CheckedEntries.
int CCmdManager::SearchMyPostion(const SPointSearchMyPostion& param, std::vector<SPointSearchMyPostionResult>& result)
{
    unsigned char body[RP_MY_POSITION_LEN];
    RP_EncodeMyPostion(param, body);
    std::vector<unsigned char> r;
    if (!Exchange(RANK_CMD_SEARCH_MY_POSITION, body, sizeof(body), r))
        return ERR_CODE_NO_REPLY;
    return RP_DecodeEntriesReply(RANK_CMD_SEARCH_MY_POSITION, r.data(), static_cast<int>(r.size()), result);
}

int CCmdManager::FixReferee(const SFixReferee& param, SFixRefereeResult& result)
{
    std::vector<unsigned char> r;
    if (!Exchange(RANK_CMD_FIX_REFEREE, param.raw, sizeof(param.raw), r))
        return ERR_CODE_NO_REPLY;
    // The decoded words are appended to result.values, so a reused result object keeps its earlier
    // ones.
    return RP_DecodeWordsReply(RANK_CMD_FIX_REFEREE, r.data(), static_cast<int>(r.size()), result.values);
}

int CCmdManager::SearchReferee(const SSearchReferee& param, SSearchRefereeResult& result)
{
    unsigned char body[RP_SEARCH_REFEREE_LEN];
    RP_PutI32(body, param.value);
    std::vector<unsigned char> r;
    if (!Exchange(RANK_CMD_SEARCH_REFEREE, body, sizeof(body), r))
        return ERR_CODE_NO_REPLY;
    return RP_DecodeWordsReply(RANK_CMD_SEARCH_REFEREE, r.data(), static_cast<int>(r.size()), result.values);
}
