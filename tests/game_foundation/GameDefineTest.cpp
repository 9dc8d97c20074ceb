// The mode table and the shared tables.
#include <gtest/gtest.h>

#include <cstring>

#include "Shell/GameDefine.h"

// Pins the values of the mode records and tile tables, which the tests read directly as globals.
// CurGameSet holds the open mode as a copy of one of the GAME_SET_MODE records, so a test that
// changes it must put it back.
TEST(GameDefine, CurrentModeStartsAsTheFourByFourBoard) {
    EXPECT_EQ(CurGameSet.gameId, 1);
    EXPECT_STREQ(CurGameSet.gameKey, "model4");
    EXPECT_EQ(CurGameSet.cols, 4);
    EXPECT_EQ(CurGameSet.rows, 4);
    EXPECT_EQ(CurGameSet.zeroTiles, 0);
    EXPECT_STREQ(CurGameSet.keyBestScore, "highScoreLabel4");
}

TEST(GameDefine, OpeningAModeCopiesTheWholeRecord) {
    // The record is saved because the test of the starting mode expects to find the 4 x 4 board
    // here, whatever the order of the tests.
    const GAME_SET saved = CurGameSet;
    CurGameSet = GAME_SET_MODE_POP;
    EXPECT_EQ(0, memcmp(&CurGameSet, &GAME_SET_MODE_POP, sizeof(GAME_SET)));
    CurGameSet = saved;
}

TEST(GameDefine, DropModeHasNoIconsScoreTargetOrLoadOldAndTheOnlyPauseKey) {
    const GAME_SET& t = GAME_SET_MODE_TETRIS;
    EXPECT_EQ(t.gameId, 4);
    EXPECT_EQ(t.cols, 6);
    EXPECT_EQ(t.rows, 8);
    EXPECT_STREQ(t.iconZh, "");
    EXPECT_STREQ(t.iconEn, "");
    EXPECT_STREQ(t.keyCurScore, "");
    EXPECT_STREQ(t.keyTarget, "");
    EXPECT_STREQ(t.keyBuyPauseTime, "buypausetimeT");
    const GAME_SET* others[] = {&GAME_SET_MODE_44,   &GAME_SET_MODE_44S,  &GAME_SET_MODE_55,    &GAME_SET_MODE_MERGE,
                                &GAME_SET_MODE_LINE, &GAME_SET_MODE_POP, &GAME_SET_MODE_LINEUP};
    for (const GAME_SET* m : others) {
        EXPECT_STREQ(m->keyBuyPauseTime, "") << m->gameKey;
        EXPECT_EQ(m->rankId, m->gameId) << m->gameKey;
        // Among these modes only GAME_SET_MODE_44S has a zero tile.
        EXPECT_EQ(m->zeroTiles, m == &GAME_SET_MODE_44S ? 1 : 0) << m->gameKey;
    }
    EXPECT_EQ(t.rankId, t.gameId);
}

TEST(GameDefine, TileValuesArePowersOfTwoUpToIndexSixteen) {
    EXPECT_EQ(NUMBER_VALS[0], 0);
    // Starts at 1 because entry 0 is 0, not 1 << 0 = 1. Entry 11, for example, is 1 << 11 = 2048.
    for (int i = 1; i < NUMBER_VALS_COUNT; ++i) {
        EXPECT_EQ(NUMBER_VALS[i], 1 << i);
        EXPECT_EQ(NUMBER_VALS2[i], NUMBER_VALS[i]);
    }
    EXPECT_EQ(NUMBER_VALS[MAX_VALUE_INDEX], 65536);
    EXPECT_EQ(BLOCK_COLORS[16], ze::Color3B(15, 254, 36));
}
