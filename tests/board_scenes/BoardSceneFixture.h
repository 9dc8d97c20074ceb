// Shared set-up of the board scene tests: the generated resources, a settings store and a
// writable folder in a temporary directory, the headless director, and helpers that open a board
// on a given position, swipe, tap widgets and read toasts.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Board/NZoltScene.h"
#include "Shell/GameDefine.h"
#include "driver/Driver.h"
#include "HeadlessSceneTest.h"

class BoardSceneTest : public zt::HeadlessSceneTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Writes a saved game of the mode holding this board text (and score, previous position and
    // target index), so that opening the mode resumes it.
    void writeSave(const GAME_SET& mode, const std::string& position, int score = 0, const std::string& pre = "",
                   int target = 10);
    // Makes the mode current, runs its board and returns it after its first frame.
    NZoltScene* open(const GAME_SET& mode);
    void swipe(float dx, float dy, float x = 360, float y = 450);
    // A touch down and up on the centre of the widget named `name`, wherever it is on screen.
    bool tapWidget(const std::string& name) { return tapName(name); }
    // The board as a text (value index per cell, -1 empty) read from the tiles on screen.
    std::string tilesText() const;
    int tileCount() const;
    std::string readSaveFile(const GAME_SET& mode) const;

    static std::string s_dir;
    NZoltScene* m_board = nullptr;
};

// Cells of a board text, in array order.
std::string boardText(const std::vector<int>& cells);
