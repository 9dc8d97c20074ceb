// The native functions the host calls, exported under their host-side names.
#pragma once
#include <stdint.h>

#define ZOLT_NATIVE_EXPORT extern "C" __attribute__((visibility("default")))

ZOLT_NATIVE_EXPORT int32_t Java_com_velmora_game_UserGameHelper_nativeChangeUserGold(void* env, void* cls,
                                                                                    int32_t delta);
ZOLT_NATIVE_EXPORT int32_t Java_com_velmora_game_UserGameHelper_nativeGetTotalUserGold(void* env, void* cls);
ZOLT_NATIVE_EXPORT void Java_com_velmora_game_UserGameHelper_nativeShareApp(void* env, void* cls);
ZOLT_NATIVE_EXPORT void Java_com_velmora_game_UserGameHelper_nativeAfterComment(void* env, void* cls);

// The share and comment code installs its entry points here; until then the calls are logged.
extern void (*g_nativeShareAppHandler)();
extern void (*g_nativeAfterCommentHandler)();
