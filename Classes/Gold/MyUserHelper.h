// The game's gold account: the stored balance plus an in-memory copy that every screen reads.
#pragma once
#include "Gold/UserHelper.h"

class MyUserHelper : public UserHelper {
public:
    static MyUserHelper* Create();
    static MyUserHelper* getInstance();

    ~MyUserHelper() override;
    bool init() override;
    int changeUserGold(int delta) override;
    int getTotalUserGold() override;
    void setTotalUserGold(int gold) override;

    // Tests only: drop both instances so that the next getInstance reads the store again.
    static void ResetForTests();

protected:
    MyUserHelper() = default;
    int m_gold = 0;
    static MyUserHelper* m_myUserHelper;
};
