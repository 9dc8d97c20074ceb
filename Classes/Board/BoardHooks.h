// Screens the boards lead to that are built elsewhere (game over, guide, leaderboard, share, start
// menu). Whoever builds such a screen sets its hook at launch; until then each hook has a safe
// default: a short toast, or for the game-over and start screens the classic mode picker.
#pragma once
#include <functional>

namespace ze {
class Node;
class Scene;
}  // namespace ze

struct BoardHooks {
    // New game-over scene (replaces the board after a dead board).
    static std::function<ze::Scene*()> overScene;
    // New start-menu scene (home button, back key).
    static std::function<ze::Scene*()> startScene;
    // Leaderboard scene, pushed over the board.
    static std::function<ze::Scene*()> rankScene;
    // Shows the current mode's guide over parent; onClose runs when the guide closes. Returns the
    // overlay node (kept by the board to close it on the back key) or null.
    static std::function<ze::Node*(ze::Node* parent, std::function<void()> onClose)> showGuide;
    // The share operation with the current score.
    static std::function<void(int score)> shareApp;

    // Puts every hook back to its default (tests).
    static void resetDefaults();
};
