// The typed settings wrapper of the shell: game way, switches, counters, login times, click orders
// and the new-user flag. The screens that count them are elsewhere.
#include "Shell/CUserDefaultConfig.h"

#include "PubFunc/PUB_Function.h"
#include "Shell/GameDefine.h"
#include "platform/Log.h"
#include "platform/Settings.h"

// Keeps the shell's settings in memory as plain ints and passes each change on to ze::Settings.
// The first GetInstance call creates the one instance, whose constructor runs Load to write
// first-run defaults and fill the members. From then on readers use the public members directly,
// while writers must use the Set methods, which go through store; assigning a member directly
// would be lost at the next start. The click orders are stored under the gameKey texts of the mode
// records, so those texts are also names of saved data.
CUserDefaultConfig* CUserDefaultConfig::s_pInstance = nullptr;
// Kept apart from the pointer so that a second call to Load returns at once and does not overwrite
// the members.
bool CUserDefaultConfig::s_bLoaded = false;

// Marks a store that has already received its defaults. The texts in this group are the stored
// names: changing one makes the old value unreachable, and the default is read instead.
static const char* const kIsExist = "isExist";
static const char* const kGameWay = "TagGameWay";
static const char* const kMusic = "TagMusic";
static const char* const kSound = "TagSound";
static const char* const kShareCount = "TagShareCount";
static const char* const kUnclaimed = "TagUnclaimed";
static const char* const kFirstLoginTime = "TagFirstLoginTime";
static const char* const kLastLoginTime = "TagLastLoginTime";
static const char* const kGainLoginRewardTime = "TagGainLoginRewardTime";
static const char* const kNewUser = "TagNewUser";

CUserDefaultConfig::CUserDefaultConfig() { Load(); }

CUserDefaultConfig* CUserDefaultConfig::GetInstance() {
    if (s_pInstance == nullptr) s_pInstance = new CUserDefaultConfig();
    return s_pInstance;
}

// Both statics must be cleared: with s_bLoaded still true, the new instance's Load would return
// early and leave the members at 0. Stored settings are not touched, and pointers obtained earlier
// become invalid.
void CUserDefaultConfig::ResetForTests() {
    delete s_pInstance;
    s_pInstance = nullptr;
    s_bLoaded = false;
}

int CUserDefaultConfig::Load() {
    if (s_bLoaded) return 1;
    ze::Settings* st = ze::Settings::getInstance();
    // Read once, so the first and last login times of a new store are exactly equal.
    const int now = int(PUB_GetCurrentTime());
    if (st->getBoolForKey(kIsExist, false)) {
        ze::log("exist true");
    } else {
        // Each default here matches the fallback in the reads below, so a key absent from an older
        // store gives the same value as a fresh one. Change both places together.
        st->setBoolForKey(kIsExist, true);
        st->setIntegerForKey(kGameWay, 0);
        st->setIntegerForKey(kMusic, 1);
        st->setIntegerForKey(kSound, 1);
        st->setIntegerForKey(kShareCount, 0);
        st->setIntegerForKey(kUnclaimed, 0);
        st->setIntegerForKey(kFirstLoginTime, now);
        st->setIntegerForKey(kLastLoginTime, now);
        st->setIntegerForKey(kGainLoginRewardTime, 0);
        st->setIntegerForKey(GAME_SET_MODE_POP.gameKey, 0);
        st->setIntegerForKey(GAME_SET_MODE_MERGE.gameKey, 0);
        st->setIntegerForKey(GAME_SET_MODE_TETRIS.gameKey, 0);
        // Only the 4x4 record's key is used for the classic boards; the 4*4+ and 5*5 records have
        // no click order of their own here.
        st->setIntegerForKey(GAME_SET_MODE_44.gameKey, 0);
        st->setIntegerForKey(GAME_SET_MODE_LINE.gameKey, 0);
        st->setIntegerForKey(GAME_SET_MODE_LINEUP.gameKey, 0);
        st->setIntegerForKey(kNewUser, 0);
    }
    // Runs on both paths, so a new store and an existing one fill the members in the same way.
    m_nGameWay = st->getIntegerForKey(kGameWay, 0);
    m_nMusicSwitch = st->getIntegerForKey(kMusic, 1);
    m_nSoundSwitch = st->getIntegerForKey(kSound, 1);
    m_nShareCount = st->getIntegerForKey(kShareCount, 0);
    m_nUnclaimed = st->getIntegerForKey(kUnclaimed, 0);
    // The fallback time goes into the member only; it is not written back to the store.
    m_nFirstLoginTime = st->getIntegerForKey(kFirstLoginTime, now);
    m_nLastLoginTime = st->getIntegerForKey(kLastLoginTime, now);
    m_nGainLoginRewardTime = st->getIntegerForKey(kGainLoginRewardTime, 0);
    m_nClickOrderHechengYipian = st->getIntegerForKey(GAME_SET_MODE_POP.gameKey, 0);
    m_nClickOrderShuziHeti = st->getIntegerForKey(GAME_SET_MODE_MERGE.gameKey, 0);
    m_nClickOrderTianjiangShuzi = st->getIntegerForKey(GAME_SET_MODE_TETRIS.gameKey, 0);
    m_nClickOrderShangxiaZuoYou = st->getIntegerForKey(GAME_SET_MODE_44.gameKey, 0);
    m_nClickOrderTongbingXianglian = st->getIntegerForKey(GAME_SET_MODE_LINE.gameKey, 0);
    m_nClickOrderLianchengYixian = st->getIntegerForKey(GAME_SET_MODE_LINEUP.gameKey, 0);
    m_nNewUser = st->getIntegerForKey(kNewUser, 0);
    s_bLoaded = true;
    return 1;
}

// Updates the store and the caller's member together, which keeps them equal. The value is taken
// as it is, with no range check, and is written even when unchanged.
void CUserDefaultConfig::store(const char* key, int v, int& member) {
    ze::Settings::getInstance()->setIntegerForKey(key, v);
    member = v;
}

void CUserDefaultConfig::SetGameWay(int v) { store(kGameWay, v, m_nGameWay); }
void CUserDefaultConfig::SetMusicSwitch(int v) { store(kMusic, v, m_nMusicSwitch); }
void CUserDefaultConfig::SetSoundSwitch(int v) { store(kSound, v, m_nSoundSwitch); }
void CUserDefaultConfig::SetShareCount(int v) { store(kShareCount, v, m_nShareCount); }
void CUserDefaultConfig::SetUnclaimed(int v) { store(kUnclaimed, v, m_nUnclaimed); }
void CUserDefaultConfig::SetFirstLoginTime(int v) { store(kFirstLoginTime, v, m_nFirstLoginTime); }
void CUserDefaultConfig::SetLastLoginTime(int v) { store(kLastLoginTime, v, m_nLastLoginTime); }
void CUserDefaultConfig::SetGainLoginRewardTime(int v) { store(kGainLoginRewardTime, v, m_nGainLoginRewardTime); }
// The click-order setters differ from the ones above only in taking their key from a mode record.
// Key and member must be the same pair that Load uses, or the number would come back under another
// mode after a restart.
void CUserDefaultConfig::SetClickOrderHechengYipian(int v) {
    store(GAME_SET_MODE_POP.gameKey, v, m_nClickOrderHechengYipian);
}
void CUserDefaultConfig::SetClickOrderShuziHeti(int v) { store(GAME_SET_MODE_MERGE.gameKey, v, m_nClickOrderShuziHeti); }
void CUserDefaultConfig::SetClickOrderTianjiangShuzi(int v) {
    store(GAME_SET_MODE_TETRIS.gameKey, v, m_nClickOrderTianjiangShuzi);
}
void CUserDefaultConfig::SetClickOrderShangxiaZuoYou(int v) {
    store(GAME_SET_MODE_44.gameKey, v, m_nClickOrderShangxiaZuoYou);
}
void CUserDefaultConfig::SetClickOrderTongbingXianglian(int v) {
    store(GAME_SET_MODE_LINE.gameKey, v, m_nClickOrderTongbingXianglian);
}
void CUserDefaultConfig::SetClickOrderLianchengYixian(int v) {
    store(GAME_SET_MODE_LINEUP.gameKey, v, m_nClickOrderLianchengYixian);
}
void CUserDefaultConfig::SetNewUser(int v) { store(kNewUser, v, m_nNewUser); }
