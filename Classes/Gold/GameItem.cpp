// The three item records, their price rule and the item-button counter. The item dialog is
// GameItemUI's, the purchase the boards'.
#include "Gold/GameItem.h"

#include <climits>
#include <cmath>

#include "Shell/GameDefine.h"
#include "platform/Settings.h"

#define ZOLT_ITEM_MEMO_ZH "注：分享游戏，给好评，赢取免费金币\r\n（点击查看详情）"
#define ZOLT_ITEM_MEMO_EN "PS: Share or comment to get free golds!(Click here for more details)"

const GAME_ITEM GAME_ITEM_UNDO = {
    "undo", "悔步", "Undo",
    "说明：使用后，将回退到上一步，但每次只能悔一步，不允许连续悔步", "Note: Go back to the previous step. ",
    ZOLT_ITEM_MEMO_ZH, ZOLT_ITEM_MEMO_EN, 20, 20, ""};

const GAME_ITEM GAME_ITEM_HALF = {
    "half", "变小", "Smaller",
    "说明：使用后，可以选择一个大于2的方块，将其数字减半", "Note: Select a block is greater than 2, the digital halved",
    ZOLT_ITEM_MEMO_ZH, ZOLT_ITEM_MEMO_EN, 50, 50, ""};

const GAME_ITEM GAME_ITEM_PAUSETIME = {
    "pausetime", "暂停", "PauseTime",
    "说明：使用后，方块停止自动下落10秒", "Note: Block stop falling for 10 seconds",
    ZOLT_ITEM_MEMO_ZH, ZOLT_ITEM_MEMO_EN, 20, 20, ""};

int GetItemPrice(const GAME_ITEM& item, int times) {
    // Past the largest balance the price stays there: converting a larger double is undefined.
    double price = std::pow(2.0, double(times)) * item.price;
    return price >= double(INT_MAX) ? INT_MAX : int(price);
}

int getUseGameItemCount() {
    return ze::Settings::getInstance()->getIntegerForKey(SV_BUYITEM_COUNT_KEY, 0);
}

void updateUseGameItemCount(int n) {
    ze::Settings::getInstance()->setIntegerForKey(SV_BUYITEM_COUNT_KEY, getUseGameItemCount() + n);
}
