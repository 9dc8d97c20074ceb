// The stored gold balance in the settings, and the way to more gold (the ads wall, when the host
// has one). Rules about spending gold are MyUserHelper's.
#include "Gold/UserHelper.h"

#include <climits>
#include <new>

#include "Shell/GameDefine.h"
#include "VelmoraAd.h"
#include "platform/Settings.h"

UserHelper* UserHelper::m_userHelper = nullptr;

UserHelper* UserHelper::Create() {
    UserHelper* p = new (std::nothrow) UserHelper();
    if (p && p->init()) return p;
    delete p;
    return nullptr;
}

UserHelper* UserHelper::getInstance() {
    if (m_userHelper == nullptr) m_userHelper = Create();
    return m_userHelper;
}

UserHelper::~UserHelper() {
    // A subclass object runs this destructor too; it must not forget the base instance.
    if (m_userHelper == this) m_userHelper = nullptr;
}

bool UserHelper::init() { return true; }

ze::Settings* UserHelper::getUserSaveData() { return ze::Settings::getInstance(); }

int UserHelper::changeUserGold(int delta) {
    if (delta == 0) return 1;
    ze::Settings* st = getUserSaveData();
    int balance = st->getIntegerForKey(UserGold_Key, 0);
    const long long sum = (long long)balance + delta;
    if (delta < 0 && sum < 0) return 0;
    // A grant that would pass the largest balance stops there instead of wrapping to a debt.
    st->setIntegerForKey(UserGold_Key, sum > INT_MAX ? INT_MAX : int(sum));
    return 1;
}

int UserHelper::getTotalUserGold() { return getUserSaveData()->getIntegerForKey(UserGold_Key, 0); }

void UserHelper::setTotalUserGold(int gold) { getUserSaveData()->setIntegerForKey(UserGold_Key, gold); }

void UserHelper::showGoldGet() {
    if (VelmoraAd::isSupportAdsWall()) VelmoraAd::showAdsWall();
}

void showGoldGet() { UserHelper::showGoldGet(); }
