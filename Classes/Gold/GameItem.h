// Items the player buys with gold during a game (undo, halve, pause-time), their doubling price
// and the counter of taps on any item button.
#pragma once

struct GAME_ITEM {
    const char* key;
    const char* titleZh;
    const char* titleEn;
    const char* infoZh;
    const char* infoEn;
    const char* memoZh;
    const char* memoEn;
    int price;
    int price2;  // same as price in every item; kept for the record's shape
    const char* picture;  // "" keeps the dialog's own picture
};

extern const GAME_ITEM GAME_ITEM_UNDO;
extern const GAME_ITEM GAME_ITEM_HALF;
extern const GAME_ITEM GAME_ITEM_PAUSETIME;

// Price of the next purchase when the item was bought `times` times in this game:
// price * 2^times, truncated.
int GetItemPrice(const GAME_ITEM& item, int times);

// Taps on item buttons over all games ("BuyItemCount").
int getUseGameItemCount();
void updateUseGameItemCount(int n);
