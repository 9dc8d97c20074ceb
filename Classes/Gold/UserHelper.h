// The stored gold balance and its rules: a spend never drives the balance below zero.
#pragma once

namespace ze {
class Settings;
}

class UserHelper {
public:
    static UserHelper* Create();
    static UserHelper* getInstance();

    virtual ~UserHelper();
    virtual bool init();
    virtual ze::Settings* getUserSaveData();
    // 1 applied (or nothing to do), 0 refused because the balance would go below zero.
    virtual int changeUserGold(int delta);
    virtual int getTotalUserGold();
    virtual void setTotalUserGold(int gold);

    // Opens the host's offer wall when there is one.
    static void showGoldGet();

protected:
    UserHelper() = default;
    static UserHelper* m_userHelper;
};

void showGoldGet();
