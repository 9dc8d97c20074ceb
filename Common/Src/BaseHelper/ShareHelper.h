// Share and comment rules of the services facade: the share menu with its content dictionary, the
// once-a-day share reward check and the once-ever comment reward.
#pragma once
#include <map>
#include <string>

#include "core/Types.h"

namespace velmora {
namespace common {

// Result states the share menu reports.
enum ShareResponseState {
    SHARE_STATE_SUCCESS = 1,
    SHARE_STATE_FAIL = 2,
    SHARE_STATE_CANCEL = 3,
};

typedef std::map<std::string, std::string> ShareDict;
// state, platform type, the platform's user data and its error description (either may be null).
typedef void (*ShareResultCallback)(int state, int platType, const ShareDict* userInfo, const ShareDict* error);

// Host class of our share layer: "showShareMenu" opens the menu, the game's "onShareResult"
// receives the player's choice (1 shared, 0 cancelled) on the engine thread.
extern const char* const SHARE_MENU_CLASS;

// Opens the share menu with title, content, image and the "ShareUrl" remote parameter; the callback
// hears the outcome once. The point is accepted for the callers' sake and not used.
void shareApp(const char* title, const char* content, const char* image, ShareResultCallback callback,
              const ze::Vec2& point);
// Same, with the packaged share picture of the application's files folder.
void shareApp(const char* title, const char* content, ShareResultCallback callback, const ze::Vec2& point);
// The content dictionary of the last shareApp call.
const ShareDict& getLastShareContent();
// True while a share menu is open and its outcome not yet heard.
bool isSharePending();

// Grants a share reward (calls the callback and stores the time) when both interval seconds of wall
// time and more than ten minutes of tick time have passed since the last granted one.
bool checkShare(void (*callback)(), int interval);
// The player came back from the rating page.
void afterComment();
// Settles the comment reward once interval seconds have passed since the first rating visit.
void checkComment(void (*callback)(), int interval);
int getCommentCount();

}  // namespace common
}  // namespace velmora
