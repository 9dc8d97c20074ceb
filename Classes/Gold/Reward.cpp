// The game's share, comment and game-over rewards (the divisor per mode comes from the table of
// modes). The gold account itself is MyUserHelper's.
#include "Gold/Reward.h"

#include "BaseHelper/BaseHelper.h"
#include "Gold/MyUserHelper.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/GameDefine.h"
#include "Shell/ModeTable.h"
#include "platform/Log.h"

// A score of 0 counts as a real result; only a negative one picks the generic text.
std::string buildShareText(int score) {
    bool zh = velmora::common::getSystemLanguage() == 1;
    const char* key;
    const char* def;
    if (score < 0) {
        key = zh ? ZH_SHARE1_KEY : EN_SHARE1_KEY;
        def = zh ? ZH_SHARE1 : EN_SHARE1;
    } else {
        key = zh ? ZH_SHARE2_KEY : EN_SHARE2_KEY;
        def = zh ? ZH_SHARE2 : EN_SHARE2;
    }
    // The online text wins only when it is neither null nor empty; otherwise the built-in one for
    // the same language and case is used.
    const char* remote = velmora::common::getOnlineConfigParams(key);
    std::string text = (remote && *remote) ? remote : def;
    // Both placeholders are replaced in either text, so a generic text containing {0} would show
    // the negative score, such as -1.
    text = PUB_strreplace(text, "{0}", std::to_string(score));
    text = PUB_strreplace(text, "{1}", zh ? CurGameSet.nameZh : CurGameSet.nameEn);
    return text;
}

void shareApp(int score) {
    std::string text = buildShareText(score);
    velmora::common::shareApp(text.c_str(), text.c_str(), shareResultHandler, ze::Vec2(0, 0));
}

void shareResultHandler(int state, int platType, const velmora::common::ShareDict* userInfo,
                        const velmora::common::ShareDict* error) {
    switch (state) {
        case velmora::common::SHARE_STATE_SUCCESS:
            ze::log("Share Ok");
            // shareReward is passed on, not called: checkShare gets it with the 86400 interval,
            // and no gold is added here.
            velmora::common::checkShare(shareReward, SHARE_REWARD_INTERVAL);
            break;
        case velmora::common::SHARE_STATE_FAIL:
            ze::log("Share Failed");
            break;
        case velmora::common::SHARE_STATE_CANCEL:
            ze::log("Share Cancel");
            break;
        default:
            break;
    }
}

// Has no interval test of its own: each call asks for another 20 gold and shows the toast.
void shareReward() {
    MyUserHelper::getInstance()->changeUserGold(SHARE_REWARD_GOLD);
    bool zh = velmora::common::getSystemLanguage() == 1;
    std::string msg = zh ? PUB_strformat("每日分享奖励 %d 金币", SHARE_REWARD_GOLD)
                         : PUB_strformat("Daily share get %d golds", SHARE_REWARD_GOLD);
    velmora::common::showToast(msg.c_str());
}

// Keeps no record of having paid, so a once-only limit has to be held by whoever calls it.
void commentReward() {
    MyUserHelper::getInstance()->changeUserGold(COMMENT_REWARD_GOLD);
    bool zh = velmora::common::getSystemLanguage() == 1;
    std::string msg = zh ? PUB_strformat("好评奖励 %d 金币", COMMENT_REWARD_GOLD)
                         : PUB_strformat("Favorable Comment Reward %d Gold", COMMENT_REWARD_GOLD);
    velmora::common::showToast(msg.c_str());
}

// Integer division drops the remainder: with a divisor of 100, 250 points give 2 gold and 99 give
// none. The divisor must not be 0.
int calRewardGold(int score) { return score / Mode_Get(CurGameSet.gameId).rewardDivisor; }

// -1 selects the generic text, as no score belongs to this call.
void nativeShareAppTarget() { shareApp(-1); }

void nativeAfterCommentTarget() { velmora::common::afterComment(); }
