// The classic slide-and-merge boards: 4x4, 4*4+ (which can also spawn the 0 tile) and 5x5.
#pragma once
#include "Board/NZoltUI.h"
#include "Board/Rules/BoardRules.h"

class NZoltScene : public NZoltUI {
public:
    static constexpr int kSceneTag = 1;
    // The cached scene, or a new one (null when the board cannot be built).
    static ze::Scene* createScene();
    // The board layer of the cached scene, or null.
    static NZoltScene* getInstance();
    ZE_CREATE_FUNC(NZoltScene)

    // Swipes shorter than this many design units on both axes do nothing.
    static constexpr float kSwipeStep = 60.f;

    bool init() override;
    void onEnter() override;
    bool onTouchBegan(ze::Touch* touch, ze::Event* event) override;
    void onTouchMoved(ze::Touch* touch, ze::Event* event) override;
    void onTouchEnded(ze::Touch* touch, ze::Event* event) override;
    // Arrows and W/A/S/D slide as a swipe in that direction does.
    void onKeyPressed(int keyCode, ze::Event* event) override;
    void initGame(bool restart) override;
    void initUI() override;
    void initRandomBlock() override;
    void randomAddBlock(float delay) override;
    // 1 when the board is dead (the game-over procedure has started), else 0.
    virtual int checkGameOverResult();
    void checkGameOver() override { checkGameOverResult(); }

    // Moves plus merges made.
    int moveBlocks(MOVE_DIR dir);
    int moveTop() { return slide(MOVE_TOP); }
    int moveBottom() { return slide(MOVE_BOTTOM); }
    int moveLeft() { return slide(MOVE_LEFT); }
    int moveRight() { return slide(MOVE_RIGHT); }
    void checkLevel(int index);
    int getFourSideSameBlockSize(BlockSprite* tile);

protected:
    NZoltScene() = default;
    int slide(MOVE_DIR dir);
    void showHint();

    ze::Vec2 m_touchBegan;
    ze::Vec2 m_lastHandled;
    SlideResult m_slide;  // kept between moves so a slide allocates nothing

    static ze::Scene* s_pScene;
};
