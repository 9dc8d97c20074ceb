// Share and comment rules of the services facade: the share menu with its one pending callback, the
// interval between rewarded shares, and when a comment is asked for and counted. The rewards these
// lead to are the game's (Gold/Reward).
#include "BaseHelper/ShareHelper.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "BaseHelper/BaseHelper.h"
#include "BaseHelperAndroid/HostCall.h"
#include "PubFunc/PUB_Function.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace velmora {
namespace common {

const char* const SHARE_MENU_CLASS = "com/velmora/common/ShareMenu";

namespace {

const char* const kShowMenu = "showShareMenu";
const char* const kShowMenuSig = "(Ljava/lang/String;Ljava/lang/String;)I";
const char* const kShowMenuLabel = "showShareMenu(const char* title,const char* content)";
const char* const kResultMethod = "onShareResult";
const char* const kResultSig = "(I)V";

const char* const kLastShareDate = "user_lastShareDate";
const char* const kLastShareTime = "user_lastShareTime";
const char* const kLastComment = "user_lastComment";
const char* const kCommentCount = "user_commentCount";
const char* const kCommentDone = "REWARD";
const char* const kTimeFormat = "%Y-%m-%d %H:%M:%S";
const char* const kTimeScan = "%d-%d-%d %d:%d:%d";
// Tick time that must pass between two rewarded shares, whatever the wall clock says.
const unsigned kShareMinTicks = 600000;

// Whole seconds from a stored "%Y-%m-%d %H:%M:%S" time to now. A text that does not hold the six
// numbers (a store edited or cut short) measures nothing: false, and the caller treats the time as
// long past instead of feeding a year-0 date into the interval arithmetic.
bool secondsSince(const std::string& text, long now, long* elapsed) {
    int f[6];
    if (sscanf(text.c_str(), kTimeScan, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]) != 6 || f[0] < 1970 || f[0] > 9999)
        return false;
    // Kept in 64 bits: a time decades off (a clock set far ahead once) must not wrap around.
    *elapsed = long(difftime(time_t(now), time_t(PUB_StrToTm(text.c_str(), kTimeScan))));
    return true;
}

ShareDict s_lastContent;
ShareResultCallback s_pending = nullptr;

// The host's answer for the open menu: 1 shared, anything else cancelled.
ze::HostValue onShareResult(const std::vector<ze::HostValue>& args) {
    int choice = (!args.empty() && args[0].kind == ze::HostValue::Kind::Int) ? args[0].i : 0;
    ShareResultCallback cb = s_pending;
    s_pending = nullptr;
    if (cb) {
        ShareDict info;
        info["content"] = s_lastContent["content"];
        cb(choice == 1 ? SHARE_STATE_SUCCESS : SHARE_STATE_CANCEL, 0, &info, nullptr);
    }
    return ze::HostValue::none();
}

}  // namespace

void shareApp(const char* title, const char* content, const char* image, ShareResultCallback callback,
              const ze::Vec2& point) {
    ShareDict dict;
    dict["title"] = title ? title : "";
    dict["content"] = content ? content : "";
    const char* url = getOnlineConfigParams("ShareUrl");
    if (url) dict["url"] = url;
    dict["image"] = image ? image : "";
    dict["type"] = "2";
    s_lastContent = dict;
    ze::log("sharelink=%s %s %d \n", url ? url : "", __FILE__, __LINE__);

    if (s_pending) {
        // One menu at a time: the open one keeps its callback.
        ze::log("share menu already open");
        return;
    }
    ze::HostMethods::getInstance()->registerMethod(SHARE_MENU_CLASS, kResultMethod, kResultSig, onShareResult);
    s_pending = callback;
    ze::HostValue shown;
    bool found = android::callHostMethod(SHARE_MENU_CLASS, kShowMenu, kShowMenuSig, kShowMenuLabel,
                                         {android::hostText(dict["title"].c_str()),
                                          android::hostText(dict["content"].c_str())},
                                         &shown);
    if (found && shown.kind == ze::HostValue::Kind::Int && shown.i == 1) return;
    // The menu did not open (no share layer, or the host refused): the share failed.
    ShareResultCallback cb = s_pending;
    s_pending = nullptr;
    if (cb) cb(SHARE_STATE_FAIL, 0, nullptr, nullptr);
}

void shareApp(const char* title, const char* content, ShareResultCallback callback, const ze::Vec2& point) {
    const char* pkg = getAppPkgName();
    std::string image = PUB_strformat("/data/data/%s/files/app_show.png", pkg ? pkg : "");
    shareApp(title, content, image.c_str(), callback, point);
}

const ShareDict& getLastShareContent() { return s_lastContent; }

bool isSharePending() { return s_pending != nullptr; }

bool checkShare(void (*callback)(), int interval) {
    ze::Settings* st = ze::Settings::getInstance();
    std::string date = st->getStringForKey(kLastShareDate, "");
    int lastTick = st->getIntegerForKey(kLastShareTime, 0);
    long now = PUB_GetCurrentTime();
    int tick = PUB_GetTickCount();
    if (!date.empty()) {
        long elapsed = 0;
        bool measured = secondsSince(date, now, &elapsed);
        // A restart resets the tick count: the unsigned difference is then huge and does not block.
        unsigned ticks = unsigned(tick) - unsigned(lastTick);
        if ((measured && elapsed < interval) || ticks <= kShareMinTicks) return false;
    }
    if (callback) callback();
    st->setStringForKey(kLastShareDate, PUB_TmToStr(now, kTimeFormat));
    st->setIntegerForKey(kLastShareTime, tick);
    return true;
}

void afterComment() {
    ze::Settings* st = ze::Settings::getInstance();
    if (st->getStringForKey(kLastComment, "").empty())
        st->setStringForKey(kLastComment, PUB_TmToStr(PUB_GetCurrentTime(), kTimeFormat));
    st->setIntegerForKey(kCommentCount, st->getIntegerForKey(kCommentCount, 0) + 1);
}

void checkComment(void (*callback)(), int interval) {
    ze::Settings* st = ze::Settings::getInstance();
    std::string last = st->getStringForKey(kLastComment, "");
    if (last.empty() || last == kCommentDone) return;
    long elapsed = 0;
    if (secondsSince(last, PUB_GetCurrentTime(), &elapsed) && elapsed < interval) return;
    if (callback && !isLimitComment()) callback();
    st->setStringForKey(kLastComment, kCommentDone);
}

int getCommentCount() { return ze::Settings::getInstance()->getIntegerForKey(kCommentCount, 0); }

}  // namespace common
}  // namespace velmora
