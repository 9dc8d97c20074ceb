// Controls that the grid boards and the drop board share: their input listeners, the sound switch
// and the leaderboard button.
#pragma once

#include "core/Director.h"
#include "core/Event.h"
#include "Shell/GameDefine.h"

namespace ze {
namespace ui {
class Button;
}
}  // namespace ze

// Routes touches (one at a time), key presses and key releases to the board's onTouchBegan,
// onTouchMoved, onTouchEnded, onKeyPressed and onKeyReleased for as long as the board is in the
// scene graph.
template <class Board>
void BoardControls_Listen(Board* board) {
    ze::EventDispatcher* dispatcher = ze::Director::getInstance()->getEventDispatcher();
    ze::EventListenerTouchOneByOne* touches = ze::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [board](ze::Touch* t, ze::Event* e) { return board->onTouchBegan(t, e); };
    touches->onTouchMoved = [board](ze::Touch* t, ze::Event* e) { board->onTouchMoved(t, e); };
    touches->onTouchEnded = [board](ze::Touch* t, ze::Event* e) { board->onTouchEnded(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(touches, board);
    ze::EventListenerKeyboard* keys = ze::EventListenerKeyboard::create();
    keys->onKeyPressed = [board](int code, ze::Event* e) { board->onKeyPressed(code, e); };
    keys->onKeyReleased = [board](int code, ze::Event* e) { board->onKeyReleased(code, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, board);
}

// The slide direction of an arrow key or of W/A/S/D; false for any other key.
bool BoardControls_KeyDirection(int keyCode, MOVE_DIR* dir);

// Shows the sound switch's current state on its button (null: nothing to show).
void BoardControls_ShowSound(ze::ui::Button* button);
// Flips the sound switch, stores it and shows it on the button.
void BoardControls_FlipSound(ze::ui::Button* button);
// Pushes the leaderboard over the running board, when one can be built.
void BoardControls_OpenRanking();
