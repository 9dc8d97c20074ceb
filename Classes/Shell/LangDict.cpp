// The screen texts of the game in both languages, chosen once at launch. The screens that show them
// are elsewhere.
#include "Shell/LangDict.h"

#include "BaseHelper/BaseHelper.h"

// Holds the screen texts as global pointers that are set for one language. initAppLangDict fills
// them all: it first calls initAppPubLangDict for three of them, then sets the rest itself. Each
// function asks for the system language, where 1 gives Chinese and any other value English. Until
// they have run the pointers are null, so they must be called before a screen uses a text. The
// pointers refer to string literals, so nothing is ever freed, and a repeated call simply points
// them at the current language.
const char* Ln_ScoreStr = nullptr;
const char* Ln_BestScoreStr = nullptr;
const char* Ln_ShareStr = nullptr;
const char* Ln_ReStartStr = nullptr;
const char* Ln_RetrunListStr = nullptr;
const char* Ln_ChallangeHighScroe = nullptr;
const char* Ln_AgainSure = nullptr;
const char* Ln_SureStr = nullptr;
const char* Ln_CancleStr = nullptr;
const char* Ln_TipFinish = nullptr;
const char* Ln_ItemPrice = nullptr;
const char* Ln_RewardGold = nullptr;
const char* Ln_NoGold = nullptr;
const char* Ln_CantUseOnStart = nullptr;
const char* Ln_CantUseRepeat = nullptr;
const char* Ln_CantUseHalf = nullptr;
const char* Ln_Line_StartHint = nullptr;
const char* Ln_Line_ScoreHint = nullptr;
const char* Ln_Line_OverHint = nullptr;
const char* Ln_LineUp_StartHint = nullptr;
const char* Ln_LineUp_OverHint = nullptr;
const char* Ln_Pop_ScoreHint = nullptr;
const char* Ln_Pop_StartHint = nullptr;
const char* Ln_Pop_OverHint = nullptr;
const char* Ln_UserRanking = nullptr;
const char* Ln_TotalRanking = nullptr;
const char* Ln_MyName = nullptr;
const char* Ln_MyRanking = nullptr;
const char* Ln_MyScore = nullptr;
const char* Ln_NameStr = nullptr;
const char* Ln_RankingStr = nullptr;
const char* Ln_modifyStr = nullptr;
const char* Ln_BeatCountStr = nullptr;
const char* Ln_EmptyNewName = nullptr;
const char* Ln_Loading = nullptr;
const char* Ln_Rank_MaxNewName = nullptr;
const char* Ln_SaveFailed = nullptr;
const char* Ln_SettingsRestored = nullptr;

// Can be called alone, but then only these three texts are set and the others remain null.
void initAppPubLangDict() {
    const bool zh = velmora::common::getSystemLanguage() == 1;
    Ln_Rank_MaxNewName = zh ? "新名字过长，请重新出入。" : "Username is too long, please re-enter";
    Ln_SaveFailed = zh ? "无法保存：磁盘已满或文件夹不可写" : "Could not save: disk full or folder not writable";
    Ln_SettingsRestored = zh ? "设置文件已损坏，已从备份恢复" : "Settings were damaged and restored from the backup";
}

// A new text needs its pointer defined above and a line here with both languages; without that
// line it stays null.
void initAppLangDict() {
    initAppPubLangDict();
    const bool zh = velmora::common::getSystemLanguage() == 1;
    Ln_ScoreStr = zh ? "分数" : "Score";
    Ln_BestScoreStr = zh ? "最高分" : "BestScore";
    Ln_ShareStr = zh ? "分  享" : "Share";
    Ln_ReStartStr = zh ? "重新开始" : "Restart";
    Ln_RetrunListStr = zh ? "返回列表" : "Return";
    // A printf format that takes one int. Both languages of such a text must take the same
    // arguments in the same order, because the caller does not know which one it gets.
    Ln_ChallangeHighScroe = zh ? "来挑战 %d 吧" : "Target block %d";
    Ln_AgainSure = zh ? "确定重来一次？" : "Are you sure to retry?";
    Ln_SureStr = zh ? "确定" : "Ok";
    Ln_CancleStr = zh ? "取消" : "Cancel";
    Ln_TipFinish = zh ? "恭喜您，已经完成最高分了" : "Congratulations, Completed the Highest Score";
    Ln_ItemPrice = zh ? "价格 %d 金币" : "Price %d Gold";
    Ln_RewardGold = zh ? "获得 %d 金币" : "Reward %d Gold";
    Ln_NoGold = zh ? "金币不足" : "Not Gold Enough";
    Ln_CantUseOnStart = zh ? "对不起，关卡开始时不能使用" : "Can't use the item on level start";
    Ln_CantUseRepeat = zh ? "对不起，不能连续使用" : "Can't Use the item repeat";
    Ln_CantUseHalf = zh ? "无法使用，没有大于2的数字块" : "Can't use the item, no block greater than 2";
    Ln_Line_StartHint = zh ? "选择相同数字连成一线" : "Select same number into a line";
    // Takes three ints, and the X between the last two is plain text: 4, 8 and 4 give "4 Numbers
    // Merge, Score 8X4".
    Ln_Line_ScoreHint = zh ? "%i连合并 得分 %iX%i" : "%i Numbers Merge, Score %iX%i";
    Ln_Line_OverHint = zh ? "没有可连的数字了" : "No same number in a line";
    Ln_LineUp_StartHint = zh ? "将连续递增数字连成一线" : "Select ascend number into a line";
    Ln_LineUp_OverHint = zh ? "没有可连的数字了" : "No ascend number in a line";
    // The same wording as the line mode's hint but a separate pointer, so a change to one has to
    // be repeated if both should match.
    Ln_Pop_ScoreHint = zh ? "%i连合并 得分 %iX%i" : "%i Numbers Merge, Score %iX%i";
    Ln_Pop_StartHint = zh ? "选择相同数字合并" : "Select same number merge";
    Ln_Pop_OverHint = zh ? "没有可合并的数字了" : "No same number merge";
    Ln_UserRanking = zh ? "个人排行" : "User Rank";
    Ln_TotalRanking = zh ? "总排行" : "Total Rank";
    Ln_MyName = zh ? "我的名字" : "My Name";
    Ln_MyRanking = zh ? "我的排名" : "My Rank";
    Ln_MyScore = zh ? "我的分数" : "My Score";
    Ln_NameStr = zh ? "名字" : "Name";
    Ln_RankingStr = zh ? "排名" : "Rank";
    Ln_modifyStr = zh ? "修改" : "Modify";
    // The doubled percent sign prints as one: 73 gives "73% players be defeated". The text must
    // therefore go through formatting; shown directly, it would contain the raw codes.
    Ln_BeatCountStr = zh ? "击败了 %d%% 的玩家" : "%d%% players be defeated";
    Ln_EmptyNewName = zh ? "名字不能为空" : "Username can not be empty";
    Ln_Loading = zh ? "加载中，请稍候..." : "Loading...";
}
