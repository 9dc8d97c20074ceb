// The number tile: value changes at the top index, font sizes, selection tints, the 0 tile.
#include "BoardSceneFixture.h"
#include "Board/BlockSprite.h"
#include "ze.h"

// Checks the number tile's index, label, colours and pop animation against the current mode. A
// tile is built after CurGameSet is set, because the font size and the spawn draws depend on that
// global. Most tests hold the tile in a RefPtr outside any scene, while the animation test puts it
// in a running scene so that time can pass.
TEST_F(BoardSceneTest, TileAtTheTopIndexStaysThere) {
    CurGameSet = GAME_SET_MODE_44;
    ze::RefPtr<BlockSprite> t(BlockSprite::createNumber(16, 0, 0, true));
    ASSERT_TRUE(t.get());
    t->addNumber(1);
    EXPECT_EQ(t->getMyIdx(), 16);
    EXPECT_EQ(t->getNumberLabel()->getString(), "65536");
    EXPECT_EQ(t->getColor(), BLOCK_COLORS[16]);
    EXPECT_EQ(t->getNumberLabel()->getSystemFontSize(), 50);
    // An index far past the end of the value table must leave the tile at 16 too, not just a step
    // of one.
    t->modifyNumber(40);
    EXPECT_EQ(t->getMyIdx(), 16);
}

TEST_F(BoardSceneTest, LabelFontShrinksForLongValuesAndStaysSmall) {
    struct Case {
        const GAME_SET* mode;
        float start, big;
    } cases[] = {{&GAME_SET_MODE_44, 55, 50}, {&GAME_SET_MODE_TETRIS, 45, 45}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode->gameKey);
        CurGameSet = *k.mode;
        ze::RefPtr<BlockSprite> t(BlockSprite::createNumber(3, 1, 1, true));
        ASSERT_TRUE(t.get());
        EXPECT_EQ(t->getNumberLabel()->getSystemFontSize(), k.start);
        EXPECT_EQ(t->getNumberLabel()->getTextColor(), ze::Color4B(0, 0, 0, 255));
        t->modifyNumber(14);
        EXPECT_EQ(t->getNumberLabel()->getString(), "16384");
        EXPECT_EQ(t->getNumberLabel()->getSystemFontSize(), k.big);
        // Going back from five digits (16384) to four (8192) must not enlarge the font again.
        t->modifyNumber(13);
        EXPECT_EQ(t->getNumberLabel()->getString(), "8192");
        EXPECT_EQ(t->getNumberLabel()->getSystemFontSize(), k.big);
    }
    // The mode is a global, so the last case's setting is put back.
    CurGameSet = GAME_SET_MODE_44;
}

TEST_F(BoardSceneTest, SelectionTints) {
    CurGameSet = GAME_SET_MODE_44;
    // Index -1 makes the background cell, which has no label, so selecting it must work without
    // one.
    ze::RefPtr<BlockSprite> empty(BlockSprite::createNumber(-1, 0, 0, false));
    ASSERT_TRUE(empty.get());
    EXPECT_EQ(empty->getNumberLabel(), nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    EXPECT_EQ(empty->getColor(), BG_BLOCK_COLOR_ZOLT);
    // Scale times content width is the drawn size, here 155 units.
    EXPECT_FLOAT_EQ(empty->getScale() * empty->getContentSize().width, 155) << "empty cells are not drawn smaller";
    empty->selected();
    EXPECT_TRUE(empty->isSelected());
    EXPECT_EQ(empty->getColor(), ze::Color3B(0, 0, 0));
    empty->unselected();
    EXPECT_EQ(empty->getColor(), BG_BLOCK_COLOR_ZOLT);

    ze::RefPtr<BlockSprite> four(BlockSprite::createNumber(2, 0, 0, true));
    four->selected();
    EXPECT_EQ(four->getColor(), ze::Color3B(0, 0, 0));
    // The tile turns black when selected, so its black label must turn white to stay readable.
    EXPECT_EQ(four->getNumberLabel()->getTextColor(), ze::Color4B(255, 255, 255, 255));
    four->unselected();
    EXPECT_FALSE(four->isSelected());
    EXPECT_EQ(four->getColor(), BLOCK_COLORS[2]);
    EXPECT_EQ(four->getNumberLabel()->getTextColor(), ze::Color4B(0, 0, 0, 255));
}

TEST_F(BoardSceneTest, ZeroTileOfThePlusBoard) {
    CurGameSet = GAME_SET_MODE_44S;
    ze::RefPtr<BlockSprite> zero(BlockSprite::createNumber(0, 2, 3, true));
    ASSERT_TRUE(zero.get());
    EXPECT_EQ(zero->getNumberLabel()->getString(), "0");
    EXPECT_EQ(zero->getColor(), ze::Color3B(139, 139, 122));
    // Spawns of the plus board include the 0 tile; the plain board never spawns one.
    int zeros = 0;
    for (int i = 0; i < 400; ++i) {
        ze::RefPtr<BlockSprite> t(BlockSprite::createRandomNumber(0, 0));
        // The comparison adds 1 for a 0 tile and 0 otherwise.
        zeros += t->getMyIdx() == 0;
        EXPECT_LE(t->getMyIdx(), 2);
    }
    // A loose lower bound: a share of one in ten would give about 40 of 400.
    EXPECT_GT(zeros, 10);
    CurGameSet = GAME_SET_MODE_44;
    for (int i = 0; i < 200; ++i) {
        ze::RefPtr<BlockSprite> t(BlockSprite::createRandomNumber(0, 0));
        EXPECT_GE(t->getMyIdx(), 1);
    }
}

TEST_F(BoardSceneTest, PopAnimationAfterDelayShowsTheNewValue) {
    CurGameSet = GAME_SET_MODE_44;
    ze::Scene* scene = ze::Scene::create();
    ze::Director::getInstance()->runWithScene(scene);
    BlockSprite* t = BlockSprite::createNumber(1, 0, 0, true);
    scene->addChild(t);
    // Remembered before the pop, which must end at the same scale.
    float s = t->getScale();
    t->runModifyNumberAction(3, 0.2f);
    EXPECT_EQ(t->getMyIdx(), 3) << "the index changes at once";
    EXPECT_EQ(t->getNumberLabel()->getString(), "2") << "the picture changes after the delay";
    // Just past the delay of 0.2 seconds, so the label has changed to index 3, the value 8.
    seconds(0.25f);
    EXPECT_EQ(t->getNumberLabel()->getString(), "8");
    // Leaves 0.25 seconds after the delay for the pop to finish.
    seconds(0.2f);
    EXPECT_FLOAT_EQ(t->getScale(), s);
}
