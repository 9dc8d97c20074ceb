// The game's gold account: the stored balance and its in-memory copy every screen reads. What gold
// buys is decided by the boards and the item records.
#include "Gold/MyUserHelper.h"

#include <climits>
#include <new>

MyUserHelper* MyUserHelper::m_myUserHelper = nullptr;

MyUserHelper* MyUserHelper::Create() {
    MyUserHelper* p = new (std::nothrow) MyUserHelper();
    if (p && p->init()) return p;
    delete p;
    return nullptr;
}

MyUserHelper* MyUserHelper::getInstance() {
    if (m_myUserHelper == nullptr) m_myUserHelper = Create();
    return m_myUserHelper;
}

MyUserHelper::~MyUserHelper() {
    if (m_myUserHelper == this) m_myUserHelper = nullptr;
}

bool MyUserHelper::init() {
    UserHelper* base = UserHelper::getInstance();
    m_gold = base ? base->getTotalUserGold() : 0;
    return true;
}

int MyUserHelper::changeUserGold(int delta) {
    int r = UserHelper::changeUserGold(delta);
    if (r == 1) {
        // Same ceiling as the stored balance, so that the two never part.
        const long long sum = (long long)m_gold + delta;
        m_gold = sum > INT_MAX ? INT_MAX : int(sum);
    }
    return r;
}

int MyUserHelper::getTotalUserGold() { return m_gold; }

void MyUserHelper::setTotalUserGold(int gold) {
    m_gold = gold;
    UserHelper::setTotalUserGold(gold);
}

void MyUserHelper::ResetForTests() {
    delete m_myUserHelper;
    delete m_userHelper;
}
