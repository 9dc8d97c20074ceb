// What the packaging tests ask of a started `zolt --headless`: that it shows the real start menu
// (its first menu button drawn on a picture of many colours), not a blank one-colour frame.
#pragma once
#include <string>

#include "ChildProcess.h"

namespace zt {

// A driver script: the start menu's first frames, a query of its first button, a screenshot.
std::string StartMenuScript(const std::string& png);
// "" when the run printed the button as found and visible and the screenshot shows it; else
// what is wrong.
std::string StartMenuProblem(const RunResult& r, const std::string& png);

}  // namespace zt
