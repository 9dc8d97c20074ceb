// The ranking worker: a queue of command records, one thread for the life of the process that runs
// them through the ranking protocol one at a time, and the result lists the screens poll.
#pragma once
#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetOper/NetOperCmd.h"

class ICmdManager;
struct SRankEntry;

// How a list request (kind 5 or 6) ended, for the screen that waits on it.
enum ERankOutcome {
    RANK_OUTCOME_LIST = 1,    // entries arrived (they are in the result list)
    RANK_OUTCOME_EMPTY = 2,   // the server answered with no entries
    RANK_OUTCOME_CODE = 3,    // the server answered with a code instead of entries
    RANK_OUTCOME_FAILED = 4,  // no usable answer: no server, no reply, a broken reply, or no user
};

struct _net_res_outcome {
    int32_t kind;     // NET_OPER_GET_MYRANK or NET_OPER_GET_TOTALRANK
    int32_t outcome;  // ERankOutcome
    int32_t code;     // the server's code for RANK_OUTCOME_CODE, else 0
};

class CNetOper {
public:
    static CNetOper* GetInstance();
    static CNetOper* m_pInstance;

    // Creates the protocol object for the server and starts the worker. Engine thread. Returns 0.
    // An empty address leaves the service without a protocol object: every exchange then fails
    // as with an unreachable server.
    int Start(const char* address, unsigned short port);
    // Clears the running flag and joins the worker.
    void Stop();
    bool IsRunning() const { return m_bRunning.load(); }

    // Appends a copy of the record to the queue (any thread).
    void PushCmd(const _net_oper_cmd& cmd);
    void NetOperRun();

    // Handlers, worker thread only.
    void GetGameID(int kind, const _cmd_get_game_id& cmd);
    void ModifyUserName(int kind, const _cmd_modify_username& cmd);
    void SetBestValue(int kind, const _cmd_set_bestvalue& cmd);
    void GetMyRank(int kind, const _cmd_get_myrank& cmd);
    void GetTotalRank(int kind, const _cmd_get_totalrank& cmd);
    void GetScoreRank(int kind, const _cmd_get_mycrank& cmd);

    // Records queued or being handled; 0 once the worker has caught up (tests, diagnostics).
    int PendingCount() const { return m_pending.load(); }
    // Records the worker has finished, of any kind.
    unsigned long HandledCount() const { return m_handled.load(); }
    const std::string& GetCachePath() const { return m_cachePath; }

    // Guards the four lists below. The screens take it once per frame to copy and empty a
    // list; the worker takes it to append. Never held together with the queue lock.
    std::mutex m_resultsLock;
    std::list<_cmd_res_rank> m_myRankList;
    std::list<_cmd_res_rank> m_totalRankList;
    std::list<_net_res_mycrank> m_scoreRankList;
    // One entry per finished list request, in the order they finished.
    std::list<_net_res_outcome> m_rankOutcomes;

private:
    CNetOper();
    ~CNetOper() = default;
    CNetOper(const CNetOper&) = delete;
    CNetOper& operator=(const CNetOper&) = delete;
    void Handle(const _net_oper_cmd& cmd);
    // Appends the entries of a list answer to one of the result lists under its lock.
    void AppendResults(std::list<_cmd_res_rank>& list, int kind, const std::vector<SRankEntry>& entries);
    // Records how a list request ended; a server code saying it has no value of this player on the
    // board also drops the board's row from the best-value cache, so the stored best is sent again.
    void ReportList(int kind, int result, const std::vector<SRankEntry>& entries, int mode, int sub,
                    const char* board);

    ICmdManager* m_pCmdManager = nullptr;
    std::thread* m_pThread = nullptr;
    std::atomic<bool> m_bRunning{false};
    std::mutex m_queueLock;
    std::list<_net_oper_cmd> m_cmdList;
    std::atomic<int> m_pending{0};
    std::atomic<unsigned long> m_handled{0};
    // Written by Start before the worker exists; read by the worker only.
    std::string m_cachePath;
};
