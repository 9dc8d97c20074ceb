// The game's rewards: sharing (20 gold a day), the rating page (500 gold once) and the gold a
// finished game earns.
#pragma once
#include "BaseHelper/ShareHelper.h"

const int SHARE_REWARD_GOLD = 20;
const int COMMENT_REWARD_GOLD = 500;
const int SHARE_REWARD_INTERVAL = 86400;
const int COMMENT_REWARD_INTERVAL = 600;

// Opens the share menu with the generic text (score below 0) or the score text of the current mode.
void shareApp(int score);
// The text shareApp(score) shares, in the current language.
std::string buildShareText(int score);
void shareResultHandler(int state, int platType, const velmora::common::ShareDict* userInfo,
                        const velmora::common::ShareDict* error);
void shareReward();
void commentReward();
// Gold for a finished game of the current mode.
int calRewardGold(int score);

// Entry points of the host's native calls (nativeShareApp, nativeAfterComment).
void nativeShareAppTarget();
void nativeAfterCommentTarget();
