// The native functions the host calls (on the engine thread), forwarded to the handlers that
// AppDelegate::installHooks sets. No game logic of its own.
#include "UserGameHelper.h"

#include "Gold/MyUserHelper.h"
#include "platform/Log.h"

static void defaultShareAppHandler() { ze::log("nativeShareApp: no share handler installed"); }
static void defaultAfterCommentHandler() { ze::log("nativeAfterComment: no comment handler installed"); }

void (*g_nativeShareAppHandler)() = defaultShareAppHandler;
void (*g_nativeAfterCommentHandler)() = defaultAfterCommentHandler;

int32_t Java_com_velmora_game_UserGameHelper_nativeChangeUserGold(void* env, void* cls, int32_t delta) {
    MyUserHelper* gold = MyUserHelper::getInstance();
    return gold ? gold->changeUserGold(delta) : 0;
}

int32_t Java_com_velmora_game_UserGameHelper_nativeGetTotalUserGold(void* env, void* cls) {
    MyUserHelper* gold = MyUserHelper::getInstance();
    return gold ? gold->getTotalUserGold() : 0;
}

void Java_com_velmora_game_UserGameHelper_nativeShareApp(void* env, void* cls) {
    if (g_nativeShareAppHandler) g_nativeShareAppHandler();
}

void Java_com_velmora_game_UserGameHelper_nativeAfterComment(void* env, void* cls) {
    if (g_nativeAfterCommentHandler) g_nativeAfterCommentHandler();
}
