// The platform services facade: analytics, remote parameters, app information, toasts, the
// edition switches and start-up. The game reaches its host only through here and the ads facade.
#pragma once
#include <string>

#include "core/Types.h"

namespace velmora {
namespace common {

// Host start-up, resource search paths and the start counter; 0 (after a toast and the end of
// the director) when the host cannot start the game.
int initApp();

void onEvent(const char* eventId);
void onEvent(const char* eventId, const char* label);
// The duration is sent as a 32-bit int.
void onEventDuration(const char* eventId, const char* label, long ms);
// Null when unset; callers treat null and "" alike.
const char* getOnlineConfigParams(const char* name);

const char* getAppPkgName();
const char* getAppVersion();
const char* getAppChannel();
std::string getDevId();       // "" when the host gives none
std::string getAppVerType();  // "" when the host gives none
// Edition switches read from the edition flags text.
bool isLimitComment();   // "NO_COMMENT_REWARD"
bool isHiddenMoreApp();  // "NO_MORE_APP"

// 1 Chinese; anything else is English.
int getSystemLanguage();
ze::Size getGameWinSize();

void showToast(const char* text);
void showFeedback();
void showComment();
void showExitGame();
void openUrl(const char* url);

}  // namespace common
}  // namespace velmora
