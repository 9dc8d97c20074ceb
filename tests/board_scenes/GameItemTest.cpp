// The item prices and the item dialog on its own: texts by language, the picture rule, the memo
// line that only exists with an offer wall, and the callbacks.
#include <climits>

#include "BoardSceneFixture.h"
#include "Gold/GameItem.h"
#include "Gold/GameItemUI.h"
#include "Gold/MyUserHelper.h"
#include "Shell/LangDict.h"
#include "platform/HostMethods.h"
#include "ze.h"

namespace {

const char* kAds = "com/velmora/ad/AdsManager";

template <class T>
T* child(GameItemUI* ui, const char* name) {
    // The search starts at the dialog's own root, so widgets of the same name elsewhere are not
    // found. A missing widget and one of another type both give null.
    return dynamic_cast<T*>(ze::ui::seekWidgetByName(ui->getRootWidget(), name));
}

}  // namespace

// The price is the base shifted left once per purchase: 50 * 2^3 = 400. 50 << 25 is 1677721600 and
// still fits an int; one more doubling would be 3355443200, so the price stays at INT_MAX. With
// 200 purchases a plain shift would be undefined, so the limit has to be checked before shifting.
TEST(GameItemPrice, DoublesWithEveryPurchaseAndStopsAtTheLargestBalance) {
    struct Case {
        const GAME_ITEM* item;
        int times;
        int price;
    } cases[] = {
        {&GAME_ITEM_UNDO, 0, 20},      {&GAME_ITEM_UNDO, 1, 40},       {&GAME_ITEM_UNDO, 2, 80},
        {&GAME_ITEM_HALF, 0, 50},      {&GAME_ITEM_HALF, 3, 400},      {&GAME_ITEM_PAUSETIME, 4, 320},
        {&GAME_ITEM_HALF, 25, 50 << 25}, {&GAME_ITEM_HALF, 26, INT_MAX}, {&GAME_ITEM_UNDO, 200, INT_MAX},
    };
    for (const Case& k : cases) EXPECT_EQ(GetItemPrice(*k.item, k.times), k.price) << k.item->key << " " << k.times;
}

// A screen of its own that holds the dialog, so the dialog can be tapped through the dispatcher.
class GameItemDialogTest : public BoardSceneTest {
protected:
    // The scene runs before the dialog is added to it, and one frame passes so that the taps in
    // the tests find it in place.
    GameItemUI* openDialog() {
        ze::Scene* scene = ze::Scene::create();
        ze::Director::getInstance()->runWithScene(scene);
        GameItemUI* ui = GameItemUI::getInstance(scene);
        frames(1);
        return ui;
    }
};

TEST_F(GameItemDialogTest, TextsPictureAndCallbacks) {
    GameItemUI* ui = openDialog();
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->getLocalZOrder(), 200);
    EXPECT_FALSE(ui->isVisible()) << "built hidden";
    auto* image = child<ze::ui::ImageView>(ui, "img_item");
    ASSERT_TRUE(image);
    const std::string layoutPicture = image->getFile();
    EXPECT_FALSE(child<ze::ui::Text>(ui, "txt_item_memo")->isVisible()) << "no offer wall, no memo";
    EXPECT_EQ(child<ze::ui::Button>(ui, "btn_ok")->getNormalFile(), "item_btn_shiyong_en.png");
    EXPECT_EQ(child<ze::ui::Button>(ui, "btn_cancel")->getNormalFile(), "item_btn_quxiao_en.png");

    // The gold text must follow the current balance: 300 at the start plus 25 gives the 325
    // expected below.
    MyUserHelper::getInstance()->changeUserGold(25);
    int oks = 0;
    ui->showGameItem(GAME_ITEM_HALF, "Price 400 Gold", [&]() { ++oks; }, nullptr);
    EXPECT_TRUE(ui->isVisible());
    EXPECT_EQ(child<ze::ui::Text>(ui, "txt_item_title")->getString(), "Smaller");
    EXPECT_EQ(child<ze::ui::Text>(ui, "txt_item_info")->getString(), GAME_ITEM_HALF.infoEn);
    EXPECT_EQ(child<ze::ui::Text>(ui, "txt_item_price")->getString(), "Price 400 Gold");
    EXPECT_EQ(child<ze::ui::Text>(ui, "txt_user_gold")->getString(), "325");
    EXPECT_EQ(image->getFile(), layoutPicture) << "an empty picture keeps the layout's";

    // Cancel without a callback only hides; the OK callback stays unused.
    ASSERT_TRUE(tapWidget("btn_cancel"));
    EXPECT_FALSE(ui->isVisible());
    EXPECT_EQ(oks, 0);

    // A new offer replaces the callbacks of the last one; OK runs it once, then hides.
    int cancels = 0;
    // Adding 10 and not 1 shows which callback ran: 1 would be the earlier offer's, 11 both, 20
    // this one twice.
    ui->showGameItem2("T", "I", "M", "item_half.png", "P", [&]() { oks += 10; }, [&]() { ++cancels; });
    EXPECT_EQ(image->getFile(), "item_half.png");
    ASSERT_TRUE(tapWidget("btn_ok"));
    EXPECT_EQ(oks, 10);
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(ui->isVisible());
}

TEST_F(GameItemDialogTest, ChineseTextsAndPictures) {
    // The button pictures are chosen when the dialog is built and the texts when an item is shown,
    // so the language is set around each of the two steps.
    ze::Language::setOverride(1);
    GameItemUI* ui = openDialog();
    ze::Language::setOverride(0);
    ASSERT_TRUE(ui);
    EXPECT_EQ(child<ze::ui::Button>(ui, "btn_ok")->getNormalFile(), "item_btn_shiyong_zh.png");
    EXPECT_EQ(child<ze::ui::Button>(ui, "btn_cancel")->getNormalFile(), "item_btn_quxiao_zh.png");
    ze::Language::setOverride(1);
    ui->showGameItem(GAME_ITEM_UNDO, "", nullptr, nullptr);
    ze::Language::setOverride(0);
    EXPECT_EQ(child<ze::ui::Text>(ui, "txt_item_title")->getString(), "悔步");
    // The memo text is filled in even though no offer wall is registered here to make it visible.
    EXPECT_EQ(child<ze::ui::Text>(ui, "txt_item_memo")->getString(), GAME_ITEM_UNDO.memoZh);
}

TEST_F(GameItemDialogTest, MemoOpensTheOfferWallWhenThereIsOne) {
    int walls = 0;
    ze::HostMethods* host = ze::HostMethods::getInstance();
    // The wall has to be reported before the dialog is opened, and the name and signature must
    // match the game's call exactly for the stub to be used.
    host->registerMethod(kAds, "isSupportAdsWallStatic", "()Z",
                         [](const std::vector<ze::HostValue>&) { return ze::HostValue::boolean(true); });
    host->registerMethod(kAds, "showAdsWallStatic", "()V", [&](const std::vector<ze::HostValue>&) {
        ++walls;
        return ze::HostValue::none();
    });
    GameItemUI* ui = openDialog();
    ASSERT_TRUE(ui);
    ui->showGameItem(GAME_ITEM_UNDO, "Price 20 Gold", nullptr, nullptr);
    auto* memo = child<ze::ui::Text>(ui, "txt_item_memo");
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->getString(), GAME_ITEM_UNDO.memoEn);
    // A tap on the memo opens the wall once and closes the dialog without OK or cancel; both
    // callbacks are null here.
    ASSERT_TRUE(tapWidget("txt_item_memo"));
    EXPECT_EQ(walls, 1);
    EXPECT_FALSE(ui->isVisible());
    // The wall stub counts into a local variable, so it must not stay registered after the test.
    host->clear();
}
