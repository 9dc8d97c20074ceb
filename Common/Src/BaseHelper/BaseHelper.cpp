// The platform services facade the game calls: launch start-up (search paths, play count), events,
// app texts and edition flags, language, toast and links. Each call goes to the host layer in
// BaseHelperAndroid; share and comment rules are ShareHelper's.
#include "BaseHelper/BaseHelper.h"

#include "BaseHelperAndroid/BaseHelperAndroid.h"
#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/Language.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace velmora {
namespace common {

// Passes the game's service calls on to the android functions, adding small rules: null texts
// become empty strings, edition flags are looked up in one text, and the language picks the
// wording and the resource folder. initApp starts the host first and touches paths and settings
// only if that worked; the play count is what it stores.
static const char* const kPlayTimesKey = "user_playTimes";

int initApp() {
    if (!android::initGame()) {
        showToast(getSystemLanguage() == 1 ? "游戏初始化错误" : "Game Start Error");
        ze::Director::getInstance()->end();
        return 0;
    }
    ze::FileUtils* files = ze::FileUtils::getInstance();
    files->addSearchPath("PublicRes/");
    files->addSearchPath("PublicRes/pub/");
    files->addSearchPath(getSystemLanguage() == 1 ? "PublicRes/zh/" : "PublicRes/en/");
    ze::Settings* store = ze::Settings::getInstance();
    // A missing key reads as 0, so the first successful start stores 1; a failed start has
    // returned above and is not counted.
    store->setIntegerForKey(kPlayTimesKey, store->getIntegerForKey(kPlayTimesKey, 0) + 1);
    return 1;
}

void onEvent(const char* eventId) { android::onEvent(eventId); }
void onEvent(const char* eventId, const char* label) { android::onEvent(eventId, label); }
// The cast keeps durations up to 2147483647 ms, about 24.8 days.
void onEventDuration(const char* eventId, const char* label, long ms) {
    android::onEventDuration(eventId, label, int(ms));
}
const char* getOnlineConfigParams(const char* name) { return android::getOnlineConfigParams(name); }

const char* getAppPkgName() { return android::getAppPkgName(); }
const char* getAppVersion() { return android::getAppVersion(); }
const char* getAppChannel() { return android::getAppChannel(); }

std::string getDevId() {
    const char* s = android::getDevId();
    // A std::string must not be built from a null pointer, hence the empty text.
    return s ? s : "";
}

std::string getAppVerType() {
    const char* s = android::getAppVerType();
    return s ? s : "";
}

// Plain substring search: "NO_COMMENT_REWARD,NO_MORE_APP" turns both switches on, and so would a
// longer word containing a flag. The host is asked again on each call.
static bool editionHasFlag(const char* flag) {
    std::string flags = getAppVerType();
    return !flags.empty() && flags.find(flag) != std::string::npos;
}

bool isLimitComment() { return editionHasFlag("NO_COMMENT_REWARD"); }
bool isHiddenMoreApp() { return editionHasFlag("NO_MORE_APP"); }

int getSystemLanguage() { return ze::Language::getCurrentLanguage(); }
ze::Size getGameWinSize() { return ze::Director::getInstance()->getWinSize(); }

void showToast(const char* text) {
    // Null is replaced for the log only; the host layer does its own replacement.
    ze::log("showHint=%s", text ? text : "");
    android::showToast(text);
}

void showFeedback() { android::showFeedback(); }
void showComment() { android::showComment(); }
void showExitGame() { android::showExitGame(); }
void openUrl(const char* url) { android::openUrl(url); }

}  // namespace common
}  // namespace velmora
