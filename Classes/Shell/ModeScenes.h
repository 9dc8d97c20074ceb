// Opening a mode's scene by its mode id; the modes still to come answer with a toast.
#pragma once

namespace ze {
class Scene;
}

// The scene of the mode with that gameId (4 drop, 5 merge, 6 line, 7 line-up, 8 pop, anything else
// the classic boards); null when that mode is not part of this build yet.
ze::Scene* createModeScene(int gameId);
// True when createModeScene(gameId) can give a scene.
bool isModeAvailable(int gameId);
// Tells the player that the mode is coming.
void showModeComingToast();
