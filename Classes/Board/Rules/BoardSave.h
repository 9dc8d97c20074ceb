// The saved-game document of the board modes: six members named from the mode's keys, written
// compactly with RapidJSON and read back with the defaults of a missing member.
#pragma once
#include <string>

#include "Shell/GameDefine.h"

struct BoardSaveData {
    std::string positionPre;  // board text before the last change
    std::string position;     // board text after the last change; "" means no game in progress
    int curScore = 0;
    int target = 10;          // target index of the hint
    float costTime = 0.f;     // play time in seconds (written as a double)
    int stepCount = 0;
};

// The compact document: members keyPositionPre, keyPosition, keyCurScore, keyTarget,
// keyCostTime, keyStepCount of the mode, in that order. The text has no terminating NUL
// counted in its size, ready for CFileRD::Write_v2(text.data(), text.size()).
std::string BoardSave_Write(const GAME_SET& mode, const BoardSaveData& data);

// Resets data to the defaults (everything "" / 0, target 10), then takes a NUL-terminated
// payload. True only when it holds a game to resume (an object whose position is not "");
// then the other members are read too, each with its default when missing or of another type
// (a target outside 0..17 counts as missing).
// A null, empty or unparsable payload, a root that is not an object or an empty position
// leave the defaults and give false.
bool BoardSave_Read(const GAME_SET& mode, const char* payload, BoardSaveData& data);
