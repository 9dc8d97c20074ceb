// The screen texts of the game in Chinese or English, chosen once at launch from the language code.
#pragma once

// Fill every text from the language code (1 Chinese, anything else English).
void initAppLangDict();
// The leaderboard rename dialog's text; called by initAppLangDict.
void initAppPubLangDict();

extern const char* Ln_ScoreStr;
extern const char* Ln_BestScoreStr;
extern const char* Ln_ShareStr;
extern const char* Ln_ReStartStr;
extern const char* Ln_RetrunListStr;
extern const char* Ln_ChallangeHighScroe;
extern const char* Ln_AgainSure;
extern const char* Ln_SureStr;
extern const char* Ln_CancleStr;
extern const char* Ln_TipFinish;
extern const char* Ln_ItemPrice;
extern const char* Ln_RewardGold;
extern const char* Ln_NoGold;
extern const char* Ln_CantUseOnStart;
extern const char* Ln_CantUseRepeat;
extern const char* Ln_CantUseHalf;
extern const char* Ln_Line_StartHint;
extern const char* Ln_Line_ScoreHint;
extern const char* Ln_Line_OverHint;
extern const char* Ln_LineUp_StartHint;
extern const char* Ln_LineUp_OverHint;
extern const char* Ln_Pop_ScoreHint;
extern const char* Ln_Pop_StartHint;
extern const char* Ln_Pop_OverHint;
extern const char* Ln_UserRanking;
extern const char* Ln_TotalRanking;
extern const char* Ln_MyName;
extern const char* Ln_MyRanking;
extern const char* Ln_MyScore;
extern const char* Ln_NameStr;
extern const char* Ln_RankingStr;
extern const char* Ln_modifyStr;
extern const char* Ln_BeatCountStr;
extern const char* Ln_EmptyNewName;
extern const char* Ln_Loading;
extern const char* Ln_Rank_MaxNewName;
// Storage notices: a save or the settings could not be written; the settings were restored.
extern const char* Ln_SaveFailed;
extern const char* Ln_SettingsRestored;
