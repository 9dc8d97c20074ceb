// The ranking facade: identity kept in memory under a lock, persisted through the engine thread,
// and the records of every leaderboard request.
#include "NetOper/CGameBaseInfo.h"

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <mutex>

#include "BaseHelper/BaseHelper.h"
#include "NetOper/CNetOper.h"
#include "core/Director.h"
#include "platform/Settings.h"

namespace {

const char* const kGameFlagKey = "GameFlag";
const char* const kUserNameKey = "GameUserName";
const char* const kNoName = "----";

// The worker writes the identity (after a user creation or an accepted rename) while the engine
// thread reads it to build records; both go through this lock.
std::mutex s_identityLock;
_game_base_info m_stGameBaseInfo = {0, "----"};
std::atomic<int> s_gameId{0};

void CopyText(char* dst, size_t size, const char* src) {
    snprintf(dst, size, "%s", src ? src : "");
}

// The board part shared by the three rank queries; the name goes in with at most nameSize-1 bytes.
template <typename T>
void FillRankQuery(T& q, int mode, int sub, const char* board, size_t nameSize) {
    q.mode = mode;
    q.sub = sub;
    CopyText(q.board, sizeof q.board, board);
    CopyText(q.userName, nameSize, CGameBaseInfo::GetMemoryUserName().c_str());
}

}  // namespace

void CGameBaseInfo::Start(const char* address, unsigned short port, int gameId) {
    s_gameId.store(gameId);
    CNetOper::GetInstance()->Start(address, port);
    ze::Settings* store = ze::Settings::getInstance();
    int flag = store->getIntegerForKey(kGameFlagKey, 0);
    {
        std::lock_guard<std::mutex> lock(s_identityLock);
        m_stGameBaseInfo.gameFlag = flag;
        std::string name = flag != 0 ? store->getStringForKey(kUserNameKey, kNoName) : kNoName;
        CopyText(m_stGameBaseInfo.userName, sizeof m_stGameBaseInfo.userName, name.c_str());
    }
    if (flag == 0) SendCmdForGameFlag(nullptr, nullptr);
}

void CGameBaseInfo::SaveGameFlag(int flag) {
    {
        std::lock_guard<std::mutex> lock(s_identityLock);
        m_stGameBaseInfo.gameFlag = flag;
    }
    // The store belongs to the engine thread; writes queued here keep their order there.
    ze::Director::getInstance()->runOnEngineThread(
        [flag]() { ze::Settings::getInstance()->setIntegerForKey(kGameFlagKey, flag); });
}

void CGameBaseInfo::SaveGameUserName(const char* name) {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(s_identityLock);
        CopyText(m_stGameBaseInfo.userName, sizeof m_stGameBaseInfo.userName, name);
        text = m_stGameBaseInfo.userName;
    }
    ze::Director::getInstance()->runOnEngineThread(
        [text]() { ze::Settings::getInstance()->setStringForKey(kUserNameKey, text); });
}

int CGameBaseInfo::GetGameFlag() {
    std::lock_guard<std::mutex> lock(s_identityLock);
    return m_stGameBaseInfo.gameFlag;
}

int CGameBaseInfo::GetGameId() { return s_gameId.load(); }

std::string CGameBaseInfo::GetMemoryUserName() {
    std::lock_guard<std::mutex> lock(s_identityLock);
    return m_stGameBaseInfo.userName;
}

std::string CGameBaseInfo::GetGameUserName() {
    return ze::Settings::getInstance()->getStringForKey(kUserNameKey, GetMemoryUserName());
}

int CGameBaseInfo::CmdCallBack(void* data) {
    if (data) CNetOper::GetInstance()->PushCmd(*static_cast<_net_oper_cmd*>(data));
    return 0;
}

void CGameBaseInfo::SendCmdForGameFlag(int (*callback)(void*), void* data) {
    _net_oper_cmd cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.gameId.kind = NET_OPER_GET_GAME_ID;
    CopyText(cmd.gameId.devId, sizeof cmd.gameId.devId, velmora::common::getDevId().c_str());
    cmd.gameId.store = &CGameBaseInfo::SaveGameFlag;
    cmd.gameId.callback = callback;
    cmd.gameId.data = data;
    CNetOper::GetInstance()->PushCmd(cmd);
}

void CGameBaseInfo::FillHead(_net_oper_cmd& cmd, int kind) {
    memset(&cmd, 0, sizeof cmd);
    cmd.head.kind = kind;
    cmd.head.gameId = GetGameId();
    cmd.head.gameFlag = GetGameFlag();
    // Fetched here, on the engine thread, so that the worker never calls into the platform.
    CopyText(cmd.head.devId, sizeof cmd.head.devId, velmora::common::getDevId().c_str());
}

int CGameBaseInfo::Dispatch(const _net_oper_cmd& cmd) {
    if (cmd.head.gameFlag != 0) {
        CNetOper::GetInstance()->PushCmd(cmd);
        return 0;
    }
    // No flag yet: the record waits inside a user creation and is queued once the flag exists.
    SendCmdForGameFlag(&CGameBaseInfo::CmdCallBack, new _net_oper_cmd(cmd));
    return -1;
}

int CGameBaseInfo::SendCmdForModifyName(const char* name) {
    _net_oper_cmd cmd;
    FillHead(cmd, NET_OPER_MODIFY_USERNAME);
    CopyText(cmd.modifyName.userName, sizeof cmd.modifyName.userName, name);
    cmd.modifyName.store = &CGameBaseInfo::SaveGameUserName;
    return Dispatch(cmd);
}

int CGameBaseInfo::SendCmdForSetBestValue(_best_value* values, int count) {
    _net_oper_cmd cmd;
    FillHead(cmd, NET_OPER_SET_BESTVALUE);
    if (count < 0) count = 0;
    if (count > NET_MAX_BEST_VALUES) count = NET_MAX_BEST_VALUES;
    for (int i = 0; i < count; ++i) {
        _cmd_best_slot& s = cmd.bestValue.slots[i];
        s.mode = values[i].mode;
        s.sub = values[i].sub;
        s.value = values[i].value;
        CopyText(s.board, sizeof s.board, values[i].board);
        s.order = values[i].order;
    }
    cmd.bestValue.count = count;
    return Dispatch(cmd);
}

int CGameBaseInfo::SendCmdForGetMyRank(int mode, int sub, int count, const char* board) {
    _net_oper_cmd cmd;
    FillHead(cmd, NET_OPER_GET_MYRANK);
    FillRankQuery(cmd.myRank, mode, sub, board, sizeof cmd.myRank.userName);
    cmd.myRank.count = count;
    return Dispatch(cmd);
}

int CGameBaseInfo::SendCmdForGetTotalRank(int mode, int sub, int last, const char* board) {
    _net_oper_cmd cmd;
    FillHead(cmd, NET_OPER_GET_TOTALRANK);
    FillRankQuery(cmd.totalRank, mode, sub, board, NET_NEWNAME_LEN);
    cmd.totalRank.last = last;
    return Dispatch(cmd);
}

int CGameBaseInfo::SendCmdForGetScoreRank(int mode, int sub, int score, char order, const char* board) {
    if (GetGameFlag() == 0) return -1;
    _net_oper_cmd cmd;
    FillHead(cmd, NET_OPER_GET_SCORERANK);
    FillRankQuery(cmd.scoreRank, mode, sub, board, sizeof cmd.scoreRank.userName);
    cmd.scoreRank.order = order;
    cmd.scoreRank.score = score;
    CNetOper::GetInstance()->PushCmd(cmd);
    return 0;
}
