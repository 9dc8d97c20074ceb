// A small stand-in for the start menu: the three classic boards as three buttons under the title.
// Picking one copies its mode record into CurGameSet and fades into the board. The boards fall
// back to it when no start or game-over screen is installed in their hooks.
#pragma once

namespace ze {
class Scene;
}

class ClassicPicker {
public:
    // A new scene with the game's title and the three buttons.
    static ze::Scene* createScene();
    // Adds the three buttons to an existing title scene and returns that scene.
    static ze::Scene* attachTo(ze::Scene* titleScene);
    // Opens the board of the mode (gameId 1, 2 or 3) through a 1.0 s fade; false for another id.
    static bool openMode(int gameId);
    // What the launch must have done before a board can run (search paths, texts, sound switch,
    // first-run gold, the seeded random numbers of a scripted run); each step only once and only
    // when nobody did it before.
    static void ensureLaunchBasics();
};
