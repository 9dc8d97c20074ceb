// Controls that the grid boards and the drop board share: the sound switch and the leaderboard
// button.
#pragma once

namespace ze {
namespace ui {
class Button;
}
}  // namespace ze

// Shows the sound switch's current state on its button (null: nothing to show).
void BoardControls_ShowSound(ze::ui::Button* button);
// Flips the sound switch, stores it and shows it on the button.
void BoardControls_FlipSound(ze::ui::Button* button);
// Pushes the leaderboard over the running board, when one can be built.
void BoardControls_OpenRanking();
