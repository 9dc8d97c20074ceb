// Defaults of the board's hooks to screens built elsewhere (a toast, or the classic picker). The
// real screens are wired by AppDelegate::installHooks, not here.
#include "Board/BoardHooks.h"

#include "BaseHelper/BaseHelper.h"
#include "Board/ClassicPicker.h"
#include "core/Scene.h"

namespace {

void comingSoon() {
    velmora::common::showToast(velmora::common::getSystemLanguage() == 1 ? "即将推出" : "Coming soon");
}

ze::Scene* defaultStart() { return ClassicPicker::createScene(); }

ze::Scene* defaultRank() {
    comingSoon();
    return nullptr;
}

ze::Node* defaultGuide(ze::Node*, std::function<void()>) {
    comingSoon();
    return nullptr;
}

void defaultShare(int) { comingSoon(); }

}  // namespace

std::function<ze::Scene*()> BoardHooks::overScene = defaultStart;
std::function<ze::Scene*()> BoardHooks::startScene = defaultStart;
std::function<ze::Scene*()> BoardHooks::rankScene = defaultRank;
std::function<ze::Node*(ze::Node*, std::function<void()>)> BoardHooks::showGuide = defaultGuide;
std::function<void(int)> BoardHooks::shareApp = defaultShare;

void BoardHooks::resetDefaults() {
    overScene = defaultStart;
    startScene = defaultStart;
    rankScene = defaultRank;
    showGuide = defaultGuide;
    shareApp = defaultShare;
}
