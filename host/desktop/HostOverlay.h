// What the desktop host draws over the running scene, in the director's overlay: the toast, the
// exit confirmation and the share dialog. Engine thread only.
#pragma once
#include <functional>
#include <string>

namespace zolt {
namespace desktop {

// Node names, for the driver's get / tap-name.
extern const char* const kToastName;        // the toast panel; its label is kToastName + "_text"
extern const char* const kExitDialogName;   // buttons kExitDialogName + "_yes" / "_no"
extern const char* const kShareDialogName;  // buttons kShareDialogName + "_copy" / "_cancel"

// Shows the text for about two seconds (a newer toast replaces an older one).
void showToast(const std::string& text);
bool isToastShown();

// Asks whether to leave the game; "yes" or Enter ends the director, "no" or Escape closes the dialog.
// A second request while the dialog is open does nothing.
void showExitDialog();
bool isExitDialogShown();

// Title and text to share; "copy" or Enter puts the text on the clipboard (when a window exists)
// and reports 1, "cancel" or Escape reports 0. The result arrives on the engine thread, on the
// frame after the choice. False (and no dialog) when one is already open.
bool showShareDialog(const std::string& title, const std::string& content, std::function<void(int)> done);
bool isShareDialogShown();

}  // namespace desktop
}  // namespace zolt
