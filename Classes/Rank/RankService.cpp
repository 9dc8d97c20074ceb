// Glue between the screens and the ranking service.
#include "Rank/RankService.h"

#include <stdio.h>
#include <string.h>

#include <mutex>

#include "NetOper/CGameBaseInfo.h"
#include "NetOper/CNetOper.h"
#include "Rank/RankScene.h"
#include "Shell/GameDefine.h"
#include "Shell/LangDict.h"
#include "VEZClient.h"
#include "platform/Settings.h"

std::string Rank_ServerHost() {
    std::string host = ze::Settings::getInstance()->getStringForKey("RankServerHost", "");
    return host.empty() ? "127.0.0.1" : host;
}

void Rank_Install() {
    ze::Settings* store = ze::Settings::getInstance();
    // A key or fallback given on an earlier launch stays in force on later ones.
    std::string key = store->getStringForKey("NetScrambleKey", "");
    if (!key.empty()) VEZ_SetScrambleKeyHex(key.c_str());
    std::string fallback = store->getStringForKey("NetFallbackServer", "");
    if (!fallback.empty()) VEZ_SetFallbackServer(fallback.c_str());
    CGameBaseInfo::Start(Rank_ServerHost().c_str(), RANK_SERVER_PORT, RANK_GAME_ID);
}

void Rank_PostGameOver(int finalScore) {
    int best = ze::Settings::getInstance()->getIntegerForKey(CurGameSet.keyBestScore, finalScore);
    _best_value value;
    memset(&value, 0, sizeof value);
    value.mode = CurGameSet.rankId;
    value.sub = 0;
    value.value = best;
    snprintf(value.board, sizeof value.board, "%s", "rank");
    value.order = '1';
    CGameBaseInfo::SendCmdForSetBestValue(&value, 1);
    CGameBaseInfo::SendCmdForGetScoreRank(CurGameSet.rankId, 0, finalScore, '1', "rank");
}

int Rank_BeatPercent(int better, int worse, int equal) {
    double sum = static_cast<double>(better) + worse + equal;
    if (sum == 0) return 0;
    return static_cast<int>(worse / sum * 100);
}

bool Rank_TakeBeatText(std::string* text) {
    CNetOper* op = CNetOper::GetInstance();
    bool any = false;
    std::lock_guard<std::mutex> lock(op->m_resultsLock);
    for (const _net_res_mycrank& r : op->m_scoreRankList) {
        char buf[30];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        snprintf(buf, sizeof buf, Ln_BeatCountStr ? Ln_BeatCountStr : "%d%%", Rank_BeatPercent(r.better, r.worse, r.equal));
#pragma GCC diagnostic pop
        if (text) *text = buf;
        any = true;
    }
    op->m_scoreRankList.clear();
    return any;
}
