// Opening a mode's scene by its mode id.
#pragma once

namespace ze {
class Scene;
}

// The scene of the mode with that gameId (4 drop, 5 merge, 6 line, 7 line-up, 8 pop, anything else
// the classic boards), or null when the scene cannot be built.
ze::Scene* createModeScene(int gameId);
