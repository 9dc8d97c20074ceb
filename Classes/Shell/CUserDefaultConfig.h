// Typed wrapper over a fixed group of settings keys: game way, switches, counters, login times,
// the click order of each mode and the new-user flag.
#pragma once

class CUserDefaultConfig {
public:
    static CUserDefaultConfig* GetInstance();
    // Writes the first-load defaults on a store without "isExist", then reads every member.
    // Runs once per process; returns 1.
    int Load();

    void SetGameWay(int v);
    void SetMusicSwitch(int v);
    void SetSoundSwitch(int v);
    void SetShareCount(int v);
    void SetUnclaimed(int v);
    void SetFirstLoginTime(int v);
    void SetLastLoginTime(int v);
    void SetGainLoginRewardTime(int v);
    void SetClickOrderHechengYipian(int v);     // pop
    void SetClickOrderShuziHeti(int v);         // merge
    void SetClickOrderTianjiangShuzi(int v);    // drop
    void SetClickOrderShangxiaZuoYou(int v);    // the classic boards
    void SetClickOrderTongbingXianglian(int v); // line
    void SetClickOrderLianchengYixian(int v);   // line-up
    void SetNewUser(int v);

    // Tests only: forget the instance and the loaded flag so that the next GetInstance loads again.
    static void ResetForTests();

    int m_nGameWay = 0;
    int m_nMusicSwitch = 0;
    int m_nSoundSwitch = 0;
    int m_nShareCount = 0;
    int m_nUnclaimed = 0;
    int m_nFirstLoginTime = 0;
    int m_nLastLoginTime = 0;
    int m_nGainLoginRewardTime = 0;
    int m_nClickOrderHechengYipian = 0;
    int m_nClickOrderShuziHeti = 0;
    int m_nClickOrderTianjiangShuzi = 0;
    int m_nClickOrderShangxiaZuoYou = 0;
    int m_nClickOrderTongbingXianglian = 0;
    int m_nClickOrderLianchengYixian = 0;
    int m_nNewUser = 0;

private:
    CUserDefaultConfig();
    void store(const char* key, int v, int& member);

    static CUserDefaultConfig* s_pInstance;
    static bool s_bLoaded;
};
