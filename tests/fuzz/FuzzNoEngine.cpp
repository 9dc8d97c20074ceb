// For the fuzz targets of the game's file readers, which run without an engine: the saved-game
// file reaches the director, the language table and the toast only to tell the player of a
// failed write. A reader never writes, so getting here is itself a fault.
#include <stdio.h>
#include <stdlib.h>

#include <functional>

#include "core/Director.h"

const char* Ln_SaveFailed = "save failed";
const char* Ln_SettingsRestored = "settings restored";

void initAppPubLangDict() {}

namespace velmora {
namespace common {
void showToast(const char*)
{
    fprintf(stderr, "a reader tried to show a toast\n");
    abort();
}
}  // namespace common
}  // namespace velmora

namespace ze {
Director* Director::getInstance()
{
    fprintf(stderr, "a reader reached the engine's director\n");
    abort();
}
void Director::runOnEngineThread(std::function<void()>)
{
    abort();
}
}  // namespace ze
