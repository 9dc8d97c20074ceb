// The screen texts chosen by the language code.
#include <gtest/gtest.h>

#include "PubFunc/PUB_Function.h"
#include "Shell/LangDict.h"
#include "platform/Language.h"

// Checks the texts that initAppLangDict puts into the shared Ln_ variables for a language code.
// Setting the override alone changes no text, so fill always does both steps in order.
class LangDictTest : public ::testing::Test {
protected:
    // Takes the forced language code away again so that it does not reach later tests.
    void TearDown() override { ze::Language::setOverride(-1); }
    void fill(int code) {
        ze::Language::setOverride(code);
        initAppLangDict();
    }
};

TEST_F(LangDictTest, EveryCodeButChineseGetsEnglish) {
    // 2 and 7 stand for codes without texts of their own, which fall back to English.
    for (int code : {0, 2, 7}) {
        fill(code);
        EXPECT_STREQ(Ln_ShareStr, "Share") << code;
        EXPECT_STREQ(Ln_Loading, "Loading...") << code;
        EXPECT_STREQ(Ln_Rank_MaxNewName, "Username is too long, please re-enter") << code;
    }
    fill(1);
    EXPECT_STREQ(Ln_ShareStr, "分  享");
    EXPECT_STREQ(Ln_Rank_MaxNewName, "新名字过长，请重新出入。");
}

TEST_F(LangDictTest, FormatTextsInBothLanguages) {
    fill(1);
    EXPECT_EQ(PUB_strformat(Ln_ChallangeHighScroe, 1024), "来挑战 1024 吧");
    EXPECT_EQ(PUB_strformat(Ln_BeatCountStr, 35), "击败了 35% 的玩家");
    fill(0);
    EXPECT_EQ(PUB_strformat(Ln_ChallangeHighScroe, 1024), "Target block 1024");
    // The format text needs a doubled percent sign to print the single one after 35.
    EXPECT_EQ(PUB_strformat(Ln_BeatCountStr, 35), "35% players be defeated");
}
