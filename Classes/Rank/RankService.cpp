// Glue between the screens and the ranking service: the server address and keys from the settings,
// the worker's start and its stop at quit, the game-over posts and the placings handed back. The
// requests themselves are built by CGameBaseInfo and run by CNetOper's worker.
#include "Rank/RankService.h"

#include <stdio.h>
#include <string.h>

#include <mutex>

#include "NetOper/CGameBaseInfo.h"
#include "NetOper/CNetOper.h"
#include "Rank/RankScene.h"
#include "SWL_Public.h"
#include "VEZClient.h"
#include "VEZ_CLIENT_LIB.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace {

// Socket failures of the ranking worker go to the engine log (which takes its own lock).
void NetLogSink(const char* line) { ze::logText(line ? line : ""); }

}  // namespace

std::string Rank_ServerHost() {
    std::string host = ze::Settings::getInstance()->getStringForKey("RankServerHost", "");
    return host.empty() ? "127.0.0.1" : host;
}

void Rank_Install() {
    VEZ_SetLogSink(&NetLogSink);
    ze::Settings* store = ze::Settings::getInstance();
    // A key or fallback given on an earlier launch stays in force on later ones.
    std::string key = store->getStringForKey("NetScrambleKey", "");
    if (!key.empty()) VEZ_SetScrambleKeyHex(key.c_str());
    std::string fallback = store->getStringForKey("NetFallbackServer", "");
    if (!fallback.empty()) VEZ_SetFallbackServer(fallback.c_str());
    CGameBaseInfo::Start(Rank_ServerHost().c_str(), RANK_SERVER_PORT, RANK_GAME_ID);
    // At quit the worker's exchange is cut short and the worker joined, before the engine tears
    // down what it hands its results to; a silent server cannot hold the quit up.
    ze::Engine::getInstance()->addShutdownHook("ranking worker", []() {
        SWL_CancelWaits(true);
        CNetOper::GetInstance()->Stop();
    });
}

void Rank_PostGameOver(int rankId, int bestScore, int score) {
    Rank_PostBest(rankId, bestScore);
    CGameBaseInfo::SendCmdForGetScoreRank(rankId, 0, score, '1', "rank");
}

void Rank_PostBest(int rankId, int bestScore, bool resetIdentity) {
    // With no game flag the request waits behind a user creation, which gives this device's flag.
    if (resetIdentity) CGameBaseInfo::SaveGameFlag(0);
    _best_value value;
    memset(&value, 0, sizeof value);
    value.mode = rankId;
    value.sub = 0;
    value.value = bestScore;
    snprintf(value.board, sizeof value.board, "%s", "rank");
    value.order = '1';
    CGameBaseInfo::SendCmdForSetBestValue(&value, 1);
}

void Rank_TakePlacings(std::vector<ShellRankPlacing>* out) {
    CNetOper* op = CNetOper::GetInstance();
    std::lock_guard<std::mutex> lock(op->m_resultsLock);
    for (const _net_res_mycrank& r : op->m_scoreRankList) {
        if (out) out->push_back(ShellRankPlacing{r.better, r.worse, r.equal});
    }
    op->m_scoreRankList.clear();
}
