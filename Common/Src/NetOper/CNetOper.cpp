// The ranking worker: its queue and thread, and one handler per request kind that builds the message,
// runs the exchange and files the result lists and outcomes under a lock. The best-value cache is
// CNetBestValueDB's; the records are queued by CGameBaseInfo.
#include "NetOper/CNetOper.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "CmdManager.h"
#include "NetOper/CGameBaseInfo.h"
#include "NetOper/CNetBestValueDB.h"
#include "PubFunc/PUB_Function.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "platform/Utf8.h"

CNetOper* CNetOper::m_pInstance = nullptr;

namespace {

// "%d_%d_%d_%s" of the facade's game id, mode, sub number and board, cut to 15 characters.
void MakeRankKey(char* out, int mode, int sub, const char* board) {
    char full[96];
    snprintf(full, sizeof full, "%d_%d_%d_%.31s", CGameBaseInfo::GetGameId(), mode, sub, board);
    memset(out, 0, RP_RANKKEY_LEN);
    memcpy(out, full, strnlen(full, RP_RANKKEY_LEN - 1));
}

// The request head: the facade's game id, the record's flag and device id.
template <typename T>
void SetRequestHead(T& p, const _cmd_head& head) {
    p.gameId = CGameBaseInfo::GetGameId();
    p.gameFlag = head.gameFlag;
    memset(p.devId, 0, sizeof p.devId);
    snprintf(p.devId, sizeof p.devId, "%s", head.devId);
}

// A fixed-layout request: zeroed, then its head.
template <typename T>
void FillRequestHead(T& p, const _cmd_head& head) {
    memset(&p, 0, sizeof p);
    SetRequestHead(p, head);
}

// A board query: its head and the key of the record's board.
template <typename T, typename C>
void FillBoardRequest(T& p, const C& cmd) {
    FillRequestHead(p, cmd.head);
    MakeRankKey(p.rankKey, cmd.mode, cmd.sub, cmd.board);
}

_cmd_res_rank ToResult(int kind, const SRankEntry& e) {
    _cmd_res_rank r;
    memset(&r, 0, sizeof r);
    r.kind = kind;
    r.rank = e.rank;
    r.value = e.value;
    // Names are the server's text: only well-formed, visible characters reach a label.
    char raw[RP_NAME_LEN];
    RP_GetText(reinterpret_cast<const unsigned char*>(e.userName), RP_NAME_LEN, raw);
    std::string name = ze::utf8Displayable(raw, sizeof r.userName - 1);
    memcpy(r.userName, name.data(), name.size());
    r.own = e.own;
    return r;
}

}  // namespace

CNetOper::CNetOper() = default;

CNetOper* CNetOper::GetInstance() {
    if (!m_pInstance) m_pInstance = new CNetOper();
    return m_pInstance;
}

int CNetOper::Start(const char* address, unsigned short port) {
    if (m_pThread) return 0;
    m_pCmdManager = ICmdManager::GetInterfaceInstance(address ? address : "", port);
    if (!m_pCmdManager) ze::log("ranking service: no server address, leaderboard requests will fail");
    m_cachePath = ze::FileUtils::getInstance()->getWritablePath() + "NetBestValue.db";
    m_bRunning.store(true);
    m_pThread = new std::thread(&CNetOper::NetOperRun, this);
    return 0;
}

void CNetOper::Stop() {
    m_bRunning.store(false);
    if (m_pThread) {
        if (m_pThread->joinable()) m_pThread->join();
        delete m_pThread;
        m_pThread = nullptr;
    }
}

void CNetOper::PushCmd(const _net_oper_cmd& cmd) {
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_cmdList.push_back(cmd);
    m_pending.fetch_add(1);
}

void CNetOper::NetOperRun() {
    while (m_bRunning.load()) {
        _net_oper_cmd cmd;
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            if (m_cmdList.empty()) {
                lock.unlock();
                PUB_Sleep(30);
                continue;
            }
            cmd = m_cmdList.front();
            m_cmdList.pop_front();
        }
        // No lock is held from here on: the exchange may take seconds.
        Handle(cmd);
        m_handled.fetch_add(1);
        m_pending.fetch_sub(1);
    }
}

void CNetOper::Handle(const _net_oper_cmd& cmd) {
    switch (cmd.kind) {
        case NET_OPER_GET_GAME_ID: GetGameID(cmd.kind, cmd.gameId); break;
        case NET_OPER_MODIFY_USERNAME: ModifyUserName(cmd.kind, cmd.modifyName); break;
        case NET_OPER_SET_BESTVALUE: SetBestValue(cmd.kind, cmd.bestValue); break;
        case NET_OPER_GET_MYRANK: GetMyRank(cmd.kind, cmd.myRank); break;
        case NET_OPER_GET_TOTALRANK: GetTotalRank(cmd.kind, cmd.totalRank); break;
        case NET_OPER_GET_SCORERANK: GetScoreRank(cmd.kind, cmd.scoreRank); break;
        default: break;  // unknown kinds are dropped
    }
}

void CNetOper::AppendResults(std::list<_cmd_res_rank>& list, int kind, const std::vector<SRankEntry>& entries) {
    if (entries.empty()) return;
    std::lock_guard<std::mutex> lock(m_resultsLock);
    for (const SRankEntry& e : entries) list.push_back(ToResult(kind, e));
}

void CNetOper::ReportList(int kind, int result, const std::vector<SRankEntry>& entries, int mode, int sub,
                          const char* board) {
    _net_res_outcome o{kind, RANK_OUTCOME_FAILED, 0};
    if (result == ERR_CODE_OK) {
        o.outcome = entries.empty() ? RANK_OUTCOME_EMPTY : RANK_OUTCOME_LIST;
    } else if (result != ERR_CODE_NO_REPLY && result != ERR_CODE_INVALID_PARAM) {
        o.outcome = RANK_OUTCOME_CODE;
        o.code = result;
        if (result == SRV_CODE_FOREIGN_FLAG || result == SRV_CODE_NOT_RANKED) {
            char hurdle[64];
            snprintf(hurdle, sizeof hurdle, "%d_%d_%.31s", mode, sub, board);
            CNetBestValueDB(m_cachePath).Forget(hurdle);
        }
    }
    AppendResults(kind == NET_OPER_GET_MYRANK ? m_myRankList : m_totalRankList, kind, entries);
    std::lock_guard<std::mutex> lock(m_resultsLock);
    m_rankOutcomes.push_back(o);
}

void CNetOper::GetGameID(int kind, const _cmd_get_game_id& cmd) {
    SUserCreateParam p;
    memset(&p, 0, sizeof p);
    p.gameId = CGameBaseInfo::GetGameId();
    snprintf(p.devId, sizeof p.devId, "%s", cmd.devId);
    int flag = m_pCmdManager ? m_pCmdManager->CreateUser(p) : 0;
    _net_oper_cmd* deferred = static_cast<_net_oper_cmd*>(cmd.data);
    if (flag != 0) {
        if (cmd.store) cmd.store(flag);
        if (cmd.callback) {
            if (deferred) deferred->head.gameFlag = flag;
            cmd.callback(deferred);
        }
    }
    // A failed creation drops the record that waited for it; the next request starts anew. A
    // waiting list request is answered as failed, so its screen does not wait for it.
    if (flag == 0 && deferred &&
        (deferred->kind == NET_OPER_GET_MYRANK || deferred->kind == NET_OPER_GET_TOTALRANK)) {
        std::lock_guard<std::mutex> lock(m_resultsLock);
        m_rankOutcomes.push_back(_net_res_outcome{deferred->kind, RANK_OUTCOME_FAILED, 0});
    }
    delete deferred;
}

void CNetOper::ModifyUserName(int kind, const _cmd_modify_username& cmd) {
    if (!m_pCmdManager) return;
    SUserInfo p;
    FillRequestHead(p, cmd.head);
    snprintf(p.userName, sizeof p.userName, "%s", cmd.userName);
    if (m_pCmdManager->ModifyUserName(p) == 0 && cmd.store) cmd.store(cmd.userName);
}

void CNetOper::GetMyRank(int kind, const _cmd_get_myrank& cmd) {
    std::vector<SPointSearchNearByResult> entries;
    int result = ERR_CODE_NO_REPLY;
    if (m_pCmdManager) {
        SPointSearchNearByParam p;
        FillBoardRequest(p, cmd);
        p.count = cmd.count;
        result = m_pCmdManager->SearchUserNearByPoints(p, entries);
    }
    if (result != ERR_CODE_OK) entries.clear();
    ReportList(kind, result, entries, cmd.mode, cmd.sub, cmd.board);
}

void CNetOper::GetTotalRank(int kind, const _cmd_get_totalrank& cmd) {
    std::vector<SPointSearchNtoMResult> entries;
    int result = ERR_CODE_NO_REPLY;
    if (m_pCmdManager) {
        SPointSearchNtoMParam p;
        FillBoardRequest(p, cmd);
        p.first = 1;
        p.last = cmd.last;
        result = m_pCmdManager->SearchMultiPoints(p, entries);
    }
    if (result != ERR_CODE_OK) entries.clear();
    ReportList(kind, result, entries, cmd.mode, cmd.sub, cmd.board);
}

void CNetOper::GetScoreRank(int kind, const _cmd_get_mycrank& cmd) {
    if (!m_pCmdManager) return;
    SRankParam p;
    FillBoardRequest(p, cmd);
    p.score = cmd.score;
    SRankResult r{0, 0, 0};
    if (m_pCmdManager->SearchRankOnce(p, r) != 0) return;
    std::lock_guard<std::mutex> lock(m_resultsLock);
    m_scoreRankList.clear();
    m_scoreRankList.push_back(_net_res_mycrank{r.better, r.worse, r.equal});
}

void CNetOper::SetBestValue(int kind, const _cmd_set_bestvalue& cmd) {
    CNetBestValueDB cache(m_cachePath);
    SPointSetParam p;  // holds a vector: its head is set field by field
    SetRequestHead(p, cmd.head);
    int count = cmd.count < 0 ? 0 : (cmd.count > NET_MAX_BEST_VALUES ? NET_MAX_BEST_VALUES : cmd.count);
    for (int i = 0; i < count; ++i) {
        const _cmd_best_slot& s = cmd.slots[i];
        char board[NET_BOARD_LEN];
        snprintf(board, sizeof board, "%s", s.board);
        char hurdle[64];
        snprintf(hurdle, sizeof hurdle, "%d_%d_%s", s.mode, s.sub, board);
        SPointPerTab point;
        memset(&point, 0, sizeof point);
        point.value = s.value;
        MakeRankKey(point.rankKey, s.mode, s.sub, board);
        point.order = s.order;

        char prop = 0;
        int stored = 0;
        int found = cache.Lookup(hurdle, &prop, &stored);
        if (found < 0) {
            p.points.push_back(point);  // sent, but nothing is recorded for it
        } else if (found == 0) {
            p.points.push_back(point);
            cache.QueueInsert(hurdle, s.order, s.value);
        } else if ((prop == '1' && stored < s.value) || (prop == '0' && s.value < stored)) {
            p.points.push_back(point);
            cache.QueueUpdate(prop, s.value, hurdle);  // the stored order character stays
        }
    }
    if (p.points.empty() || !m_pCmdManager) return;
    std::vector<eErrCode> codes;
    // Recorded only once the server has answered, so an unsent value stays eligible.
    if (m_pCmdManager->SetMissionPoints(p, codes) == 0) cache.RunQueued();
}
