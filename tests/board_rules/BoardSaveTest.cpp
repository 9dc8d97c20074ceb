// The board modes' saved-game document: compact form, round trip and the defaults on reading.
#include <gtest/gtest.h>

#include "Board/Rules/BoardSave.h"

namespace {

// The whole string is compared, so member order, the absence of spaces and the 5 that ends each
// key for this mode are all pinned. 3.5 is exact in binary, so its printed form carries no
// rounding digits.
TEST(BoardSave, CompactDocumentInMemberOrder) {
    BoardSaveData d;
    d.positionPre = "1,-1";
    d.position = "2,-1";
    d.curScore = 12;
    d.target = 11;
    d.costTime = 3.5f;
    d.stepCount = 4;
    EXPECT_EQ(BoardSave_Write(GAME_SET_MODE_55, d),
              "{\"positionPre5\":\"1,-1\",\"position5\":\"2,-1\",\"curscore5\":12,\"target5\":11,"
              "\"costtime5\":3.5,\"stepcount5\":4}");
}

// Each mode writes and reads with its own keys. The two position texts differ, so a mix-up between
// them would fail the comparison.
TEST(BoardSave, RoundTripEveryBoardMode) {
    const GAME_SET* modes[] = {&GAME_SET_MODE_44, &GAME_SET_MODE_44S, &GAME_SET_MODE_55, &GAME_SET_MODE_MERGE,
                               &GAME_SET_MODE_LINE, &GAME_SET_MODE_LINEUP, &GAME_SET_MODE_POP};
    for (const GAME_SET* m : modes) {
        BoardSaveData d;
        d.positionPre = "1,2,3,-1";
        d.position = "1,2,3,4";
        d.curScore = 123456;
        d.target = 13;
        d.costTime = 1234.25f;
        d.stepCount = 999;
        std::string text = BoardSave_Write(*m, d);
        BoardSaveData back;
        // Starts from a wrong score, so a read that left the field untouched would fail against
        // 123456.
        back.curScore = -5;
        ASSERT_TRUE(BoardSave_Read(*m, text.c_str(), back)) << m->gameKey;
        EXPECT_EQ(back.positionPre, d.positionPre);
        EXPECT_EQ(back.position, d.position);
        EXPECT_EQ(back.curScore, d.curScore);
        EXPECT_EQ(back.target, d.target);
        EXPECT_FLOAT_EQ(back.costTime, d.costTime);
        EXPECT_EQ(back.stepCount, d.stepCount);
        // Another mode's keys find nothing in this document.
        const GAME_SET& other = m == &GAME_SET_MODE_55 ? GAME_SET_MODE_44 : GAME_SET_MODE_55;
        EXPECT_FALSE(BoardSave_Read(other, text.c_str(), back));
    }
}

TEST(BoardSave, MissingMembersAndBadPayloads) {
    // resumed is the expected return value; want is the expected content after the call, compared
    // even when the read is refused.
    struct Case {
        const char* payload;
        bool resumed;
        BoardSaveData want;
    };
    BoardSaveData defaults;
    BoardSaveData onlyPos;
    onlyPos.position = "1,2";
    // The targets trace the accepted range: 17 is kept, while 18 and -3 fall back to the default
    // without refusing the game.
    BoardSaveData finished = onlyPos;
    finished.target = 17;
    BoardSaveData intTime = onlyPos;
    // The payload holds the integer 7, which must be accepted for the float time.
    intTime.costTime = 7.f;
    intTime.curScore = 3;
    // A member of the wrong type costs only that member, which takes its default. Without a
    // non-empty position string, or with text that doesn't parse to an object, the whole read is
    // refused.
    const Case cases[] = {
        {"{\"position5\":\"1,2\"}", true, onlyPos},
        {"{\"position5\":\"1,2\",\"costtime5\":7,\"curscore5\":3}", true, intTime},
        {"{\"position5\":\"1,2\",\"curscore5\":\"3\",\"target5\":1.5,\"positionPre5\":4}", true, onlyPos},
        {"{\"position5\":\"1,2\",\"target5\":17}", true, finished},
        {"{\"position5\":\"1,2\",\"target5\":-3}", true, onlyPos},
        {"{\"position5\":\"1,2\",\"target5\":18}", true, onlyPos},
        {"{\"position5\":\"\",\"curscore5\":500,\"target5\":12}", false, defaults},
        {"{\"curscore5\":500}", false, defaults},
        {"{\"position5\":12}", false, defaults},
        {"[\"position5\"]", false, defaults},
        {"{\"position5\":\"1,2\"", false, defaults},
        {"garbage", false, defaults},
        {"", false, defaults},
        {nullptr, false, defaults},
    };
    for (const Case& k : cases) {
        // Filled with leftovers first, so the comparisons below show that a refused read also
        // resets the object: 77 points must not survive a null payload.
        BoardSaveData got;
        got.position = "stale";
        got.curScore = 77;
        got.target = 3;
        got.stepCount = 9;
        got.costTime = 9.f;
        EXPECT_EQ(BoardSave_Read(GAME_SET_MODE_55, k.payload, got), k.resumed) << (k.payload ? k.payload : "null");
        EXPECT_EQ(got.position, k.want.position);
        EXPECT_EQ(got.positionPre, k.want.positionPre);
        EXPECT_EQ(got.curScore, k.want.curScore);
        EXPECT_EQ(got.target, k.want.target);
        EXPECT_EQ(got.costTime, k.want.costTime);
        EXPECT_EQ(got.stepCount, k.want.stepCount);
    }
}

}  // namespace
