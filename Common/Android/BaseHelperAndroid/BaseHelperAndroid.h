// The host layer of the services facade: each function looks its host method up by class path,
// method name and signature at every call, logs the outcome and makes the call.
#pragma once
#include "core/Types.h"

namespace ze {
class Node;
class Menu;
}  // namespace ze

namespace velmora {
namespace common {
namespace android {

// Class paths of the host's static methods.
extern const char* const HOST_CLASS_BASE_ACTIVITY_HELPER;  // "com/velmora/common/BaseActivityHelper"
extern const char* const HOST_CLASS_USER_APP;              // "com/velmora/common/UserApp"
extern const char* const HOST_CLASS_ACTIVITY;              // "com/velmora/game/GameActivity"
extern const char* const HOST_CLASS_ADS_MANAGER;           // "com/velmora/ad/AdsManager"

// Host start-up; false when the host has no initGame.
bool initGame();

void onEvent(const char* eventId);
void onEvent(const char* eventId, const char* label);
void onEventDuration(const char* eventId, const char* label, int ms);
// Remote parameter; null when unset or when the host cannot be asked.
const char* getOnlineConfigParams(const char* name);
void openUrl(const char* url);

// Texts stay valid for the rest of the run; null when the host gives none.
const char* getAppPkgName();
const char* getAppVersion();
const char* getAppChannel();
const char* getDevId();
const char* getAppVerType();

void showFeedback();
void showComment();
void showToast(const char* text);
void showExitGame();
void openPubLogoUrl();

// The publisher-logo button fitted into box; null (and nothing added) without "PubLogo.png".
ze::Menu* createPubLogo(ze::Node* parent, const ze::Vec2& pos, const ze::Size& box, int zOrder,
                        const ze::Vec2& anchor);

}  // namespace android
}  // namespace common
}  // namespace velmora
