// The host layer of the services facade: one host method per service (events, online settings, app
// and device texts, comment, toast, exit, links, publisher logo), found and called through the shared
// call pattern. Share is ShareHelper's; what the game does with the answers is BaseHelper's.
#include "BaseHelperAndroid/BaseHelperAndroid.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "BaseHelperAndroid/HostCall.h"
#include "core/Menu.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"

namespace velmora {
namespace common {
namespace android {

// Carries each service call to the host: arguments are wrapped as host values, callHostMethod
// finds and runs the method, and text answers go through keepHostText before they leave as plain C
// strings. The void calls drop the found-or-not outcome, so a missing method shows at most in the
// log, while initGame returns it and the text getters turn it into null. The set of kept texts is
// the one state shared between calls.
const char* const HOST_CLASS_BASE_ACTIVITY_HELPER = "com/velmora/common/BaseActivityHelper";
const char* const HOST_CLASS_USER_APP = "com/velmora/common/UserApp";
const char* const HOST_CLASS_ACTIVITY = "com/velmora/game/GameActivity";
const char* const HOST_CLASS_ADS_MANAGER = "com/velmora/ad/AdsManager";

bool callHostMethod(const char* classPath, const char* method, const char* signature, const char* label,
                    const std::vector<ze::HostValue>& args, ze::HostValue* result) {
    const ze::HostMethod* fn = ze::HostMethods::getInstance()->find(classPath, method, signature);
    // An entry that is found but empty counts as missing, so the call below is never made through
    // it.
    if (fn == nullptr || !*fn) {
        if (label) ze::log("jni:%s false", label);
        return false;
    }
    // Logged before the call, so "true" means the method was found, not that it did its work.
    if (label) ze::log("jni:%s true", label);
    ze::HostValue r = (*fn)(args);
    if (result) *result = std::move(r);
    return true;
}

ze::HostValue hostText(const char* s) { return ze::HostValue::text(s ? s : ""); }

// Each distinct text is stored once: the same version text asked for twice gives the same pointer,
// and a changed text gets a new one while the old stays valid. Memory therefore grows with the
// number of different texts, not with calls. An empty text is still a text and gives a non-null
// "".
const char* keepHostText(const ze::HostValue& v) {
    if (v.kind != ze::HostValue::Kind::Text) return nullptr;
    // Node-based set: the stored strings never move, so their c_str() stays valid.
    static std::mutex s_mutex;
    // Allocated and never deleted, so pointers handed out earlier survive even the destruction of
    // statics at exit.
    static std::unordered_set<std::string>* s_texts = new std::unordered_set<std::string>();
    std::lock_guard<std::mutex> lock(s_mutex);
    // For a duplicate, insert yields the element already stored. Nothing is ever erased, so the
    // pointer may be used after the lock is released.
    return s_texts->insert(v.s).first->c_str();
}

// Null covers two cases the caller cannot tell apart: the host lacks the method, or its answer is
// not a text.
static const char* callTextGetter(const char* classPath, const char* method, const char* signature,
                                  const char* label, const std::vector<ze::HostValue>& args) {
    ze::HostValue r;
    if (!callHostMethod(classPath, method, signature, label, args, &r)) return nullptr;
    return keepHostText(r);
}

// True says only that the method exists and was called; its signature returns nothing, so a
// failure inside it is not seen here. The null label keeps this call out of the log.
bool initGame() {
    return callHostMethod(HOST_CLASS_ACTIVITY, "initGame", "()V", nullptr, {});
}

void onEvent(const char* eventId) {
    callHostMethod(HOST_CLASS_BASE_ACTIVITY_HELPER, "onEvent", "(Ljava/lang/String;)V",
                   "onEvent(const char* event_id)", {hostText(eventId)});
}

// The host method has the same name as in the one-argument form; the signature with two strings is
// what selects it, so signature and argument list must change together.
void onEvent(const char* eventId, const char* label) {
    callHostMethod(HOST_CLASS_BASE_ACTIVITY_HELPER, "onEvent", "(Ljava/lang/String;Ljava/lang/String;)V",
                   "onEvent(const char* event_id,const char* label)", {hostText(eventId), hostText(label)});
}

void onEventDuration(const char* eventId, const char* label, int ms) {
    callHostMethod(HOST_CLASS_BASE_ACTIVITY_HELPER, "onEventDuration", "(Ljava/lang/String;Ljava/lang/String;I)V",
                   "onEventDuration(const char* event_id,const char* label, int n)",
                   {hostText(eventId), hostText(label), ze::HostValue::integer(ms)});
}

const char* getOnlineConfigParams(const char* name) {
    // Asked without the logged call pattern; it reports name and value on one line instead.
    const char* value = nullptr;
    const ze::HostMethod* fn = ze::HostMethods::getInstance()->find(
        HOST_CLASS_BASE_ACTIVITY_HELPER, "getOnlineConfigParams", "(Ljava/lang/String;)Ljava/lang/String;");
    if (fn != nullptr && *fn) value = keepHostText((*fn)({hostText(name)}));
    // Keeps only the part after the last slash: "a/b/X.cpp" is logged as "X.cpp". A path without a
    // slash is used whole.
    const char* file = strrchr(__FILE__, '/');
    file = file ? file + 1 : __FILE__;
    ze::log("%s=%s %s %d \n", name ? name : "", value ? value : "(null)", file, __LINE__);
    return value;
}

// The signature takes a Context first, so a null value fills that place and the url stays second.
void openUrl(const char* url) {
    callHostMethod(HOST_CLASS_BASE_ACTIVITY_HELPER, "gotoUrl", "(Landroid/content/Context;Ljava/lang/String;)V",
                   "gotoUrl(const char* url)", {ze::HostValue::null(), hostText(url)});
}

const char* getAppPkgName() {
    return callTextGetter(HOST_CLASS_USER_APP, "getAppPkgName", "(Landroid/content/Context;)Ljava/lang/String;",
                          "getAppPkgName()", {ze::HostValue::null()});
}

const char* getAppVersion() {
    return callTextGetter(HOST_CLASS_USER_APP, "getVersionName", "(Landroid/content/Context;)Ljava/lang/String;",
                          "getAppVersion()", {ze::HostValue::null()});
}

const char* getAppChannel() {
    return callTextGetter(HOST_CLASS_USER_APP, "getAppChannelStatic", "()Ljava/lang/String;",
                          "getAppChannelStatic()", {});
}

const char* getDevId() {
    return callTextGetter(HOST_CLASS_USER_APP, "getDeviceId", "(Z)Ljava/lang/String;", "getDeviceId()",
                          {ze::HostValue::boolean(false)});
}

const char* getAppVerType() {
    return callTextGetter(HOST_CLASS_USER_APP, "getAppVerType", "()Ljava/lang/String;", "getAppVerType()", {});
}

void showFeedback() { callHostMethod(HOST_CLASS_ACTIVITY, "showFeedback", "()V", "showFeedback()", {}); }

void showComment() {
    callHostMethod(HOST_CLASS_ACTIVITY, "showCommentForResult", "()V", "showCommentForResult()", {});
}

void showToast(const char* text) {
    callHostMethod(HOST_CLASS_ACTIVITY, "showHintStatic", "(Ljava/lang/String;)V", "showHintStatic",
                   {hostText(text)});
}

void showExitGame() {
    callHostMethod(HOST_CLASS_ACTIVITY, "showExitGameStatic", "()V", "showExitGameStatic()", {});
}

void openPubLogoUrl() { callHostMethod(HOST_CLASS_ADS_MANAGER, "openPubLogoUrl", "()V", nullptr, {}); }

ze::Menu* createPubLogo(ze::Node* parent, const ze::Vec2& pos, const ze::Size& box, int zOrder,
                        const ze::Vec2& anchor) {
    static const char* const kLogo = "PubLogo.png";
    if (!ze::FileUtils::getInstance()->isFileExist(kLogo)) return nullptr;
    ze::MenuItemImage* item = ze::MenuItemImage::create(kLogo, kLogo, [](ze::Ref*) { openPubLogoUrl(); });
    if (item == nullptr) return nullptr;
    // The picture's own size is preferred; the item's size stands in when there is no normal
    // image.
    ze::Size pic = item->getNormalImage() ? item->getNormalImage()->getContentSize() : item->getContentSize();
    // The smaller ratio keeps the proportions and fits both sides: a 200x100 picture in a 100x80
    // box gives min(0.5, 0.8) = 0.5, so 100x50. A zero side skips the division and leaves the
    // scale alone.
    if (pic.width > 0 && pic.height > 0) item->setScale(std::min(box.width / pic.width, box.height / pic.height));
    ze::Menu* menu = ze::Menu::create(item);
    if (menu == nullptr) return nullptr;
    menu->setPosition(pos);
    menu->setAnchorPoint(anchor);
    menu->setLocalZOrder(zOrder);
    // Without a parent the menu is returned unattached, and the caller has to add it to a node.
    if (parent) parent->addChild(menu);
    return menu;
}

}  // namespace android
}  // namespace common
}  // namespace velmora
