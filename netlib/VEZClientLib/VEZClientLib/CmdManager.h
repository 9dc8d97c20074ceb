// Ranking protocol client: the interface ICmdManager and its implementation CCmdManager,
// one synchronous exchange per operation.
#ifndef CMD_MANAGER_H
#define CMD_MANAGER_H

#include <vector>

#include "RankProto.h"

// Offers the ranking operations as blocking calls behind an abstract interface.
// GetInterfaceInstance returns the shared CCmdManager, which keeps the server's host and port and
// does one network exchange per operation through Exchange and CmdSender. Inputs are passed by
// reference, and answers come back through the second argument, with the return value telling how
// the call went. CreateUser and GiftConfirm have no second argument and answer through the return
// value alone.
class ICmdManager {
public:
    virtual ~ICmdManager() {}
    virtual int CreateUser(SUserCreateParam& param) = 0;
    virtual int ModifyUserName(SUserInfo& param) = 0;
    // Adds one code per point to codes, in the order of param.points, when the reply is accepted.
    virtual int SetMissionPoints(SPointSetParam& param, std::vector<eErrCode>& codes) = 0;
    // The result is written only when a full, valid answer arrives; otherwise it keeps its earlier
    // contents.
    virtual int SearchRankOnce(SRankParam& param, SRankResult& result) = 0;
    virtual int SearchUserRank(SPointSearchRankParam& param, std::vector<SPointSearchRankResult>& result) = 0;
    // Entries are appended to result, so clear it first for a fresh list.
    virtual int SearchMultiPoints(SPointSearchNtoMParam& param, std::vector<SPointSearchNtoMResult>& result) = 0;
    virtual int SearchUserNearByPoints(SPointSearchNearByParam& param,
                                       std::vector<SPointSearchNearByResult>& result) = 0;
    virtual int GiftRequest(SGiftParam& param, SGiftReply& reply) = 0;
    virtual int GiftConfirm(SGiftParam& param) = 0;
    virtual int ChaptRequest(SChaptReqParam& param, std::vector<SChaptID>& result) = 0;
    virtual int ChaptURL(SChaptURLParam& param, SChaptURLResult& result) = 0;
    virtual int SearchMyPostion(const SPointSearchMyPostion& param,
                                std::vector<SPointSearchMyPostionResult>& result) = 0;
    virtual int FixReferee(const SFixReferee& param, SFixRefereeResult& result) = 0;
    virtual int SearchReferee(const SSearchReferee& param, SSearchRefereeResult& result) = 0;

    static ICmdManager* GetInterfaceInstance(const char* host, unsigned short port);
};

class CCmdManager : public ICmdManager {
public:
    // Leaves the host empty and the port 0; init has to succeed before an operation is called.
    CCmdManager();
    ~CCmdManager() override;

    static CCmdManager* GetInstance(const char* host, unsigned short port);
    // Null until GetInstance has set up a manager, and then kept for later calls.
    static CCmdManager* s_pInstance;

    // False for a null or empty host, with the stored values left unchanged.
    bool init(const char* host, unsigned short port);
    // One exchange; 1 with the reply stored (new[]-allocated, caller frees), else 0.
    int CmdSender(char* request, int len, char*& reply, int& replyLen);

    int CreateUser(SUserCreateParam& param) override;
    int ModifyUserName(SUserInfo& param) override;
    int SetMissionPoints(SPointSetParam& param, std::vector<eErrCode>& codes) override;
    int SearchRankOnce(SRankParam& param, SRankResult& result) override;
    int SearchUserRank(SPointSearchRankParam& param, std::vector<SPointSearchRankResult>& result) override;
    int SearchMultiPoints(SPointSearchNtoMParam& param, std::vector<SPointSearchNtoMResult>& result) override;
    int SearchUserNearByPoints(SPointSearchNearByParam& param,
                               std::vector<SPointSearchNearByResult>& result) override;
    int GiftRequest(SGiftParam& param, SGiftReply& reply) override;
    int GiftConfirm(SGiftParam& param) override;
    int ChaptRequest(SChaptReqParam& param, std::vector<SChaptID>& result) override;
    int ChaptURL(SChaptURLParam& param, SChaptURLResult& result) override;
    int SearchMyPostion(const SPointSearchMyPostion& param,
                        std::vector<SPointSearchMyPostionResult>& result) override;
    int FixReferee(const SFixReferee& param, SFixRefereeResult& result) override;
    int SearchReferee(const SSearchReferee& param, SSearchRefereeResult& result) override;

    // Points into the manager itself, so the text must not be freed.
    const char* GetHost() const { return m_szHost; }
    unsigned short GetPort() const { return m_port; }

private:
    // Copying is ruled out so that the shared instance cannot be duplicated by accident.
    CCmdManager(const CCmdManager&) = delete;
    CCmdManager& operator=(const CCmdManager&) = delete;

    // Sends one request (header + body) and hands the whole reply message back in
    // `reply`; false when no usable reply came (nothing sent, failed, or empty).
    bool Exchange(int32_t cmd, const unsigned char* body, int bodyLen, std::vector<unsigned char>& reply);

    // Holds up to 99 bytes of host name plus the NUL.
    char m_szHost[100];
    unsigned short m_port;
};

#endif
