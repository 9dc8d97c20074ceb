// The drop mode: single numbered blocks fall into a board 6 wide and 8 high, steered sideways,
// tapped to a column or dropped; a landed block combines with its equal neighbours, blocks fall
// into the holes and combine again. On the board core: the screen from "TetrisLayer.json", the
// pause panel, the pause-time item and the saved game (tetris.data) in TetrisScene.cpp; the clock,
// the landing chain replayed from DropRules_Resolve and the controls in TetrisControls.cpp.
#pragma once
#include <string>
#include <vector>

#include "Board/BoardCore.h"
#include "Drop/Rules/DropRules.h"

class TetrisScene : public BoardCore {
public:
    static constexpr int kSceneTag = 2;
    static constexpr int kPauseSeconds = 10;

    // The cached scene, or a new one (null when the screen cannot be built).
    static ze::Scene* createScene();
    // The background handler: pauses the cached drop game when it is in play.
    static void pauseRunningGame();
    // The layer of the cached scene, or null.
    static TetrisScene* getInstance();
    ZE_CREATE_FUNC(TetrisScene)

    static int m_col;
    static int m_row;
    static ze::Vec2 m_mapPos;

    // Geometry in design units.
    static ze::Size getCellSize();
    static ze::Size getBlockSize();
    static ze::Vec2 getCellPosition(int col, int row);
    MatrixPt getPosPtByPoint(const ze::Vec2& point) const;

    bool init() override;
    void onEnter() override;
    // The game clock runs only once the scene's fade-in has ended.
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

    bool onTouchBegan(ze::Touch* touch, ze::Event* event) override;
    void onTouchMoved(ze::Touch* touch, ze::Event* event) override;
    void onTouchEnded(ze::Touch* touch, ze::Event* event) override;
    // Left/Right and A/D move the falling block one column, Down, S and Space drop it, P pauses
    // and continues.
    void onKeyPressed(int keyCode, ze::Event* event) override;
    void onKeyReleased(int keyCode, ze::Event* event) override;

    // Button handlers, acting on touch-ended only.
    virtual void pauseCallback(ze::Ref* sender, TouchType type);
    virtual void goHomeCallback(ze::Ref* sender, TouchType type);
    virtual void restartCallback(ze::Ref* sender, TouchType type);
    virtual void continueCallback(ze::Ref* sender, TouchType type);
    virtual void pauseTimeCallback(ze::Ref* sender, TouchType type);

    // Rules.
    void fallCurBlock();
    void checkFallBottomCurBlock(bool sound);
    // Replays the landing's chain from the rules: combination `combine` onwards within `round`,
    // then that round's falls, then the next round; deals the next block when it is over.
    void playChain(size_t combine, int round);
    void afterCombine(BlockSprite* tile, const DropCombine& combine);
    void randomAddBlock();
    void checkFallSpeed();
    void addTotalScore(int gain);
    int checkGameOver();

    // Screen, controls and save.
    void initUI();
    void initGameZone() override;
    void initGame(bool restart);
    void initMap(const std::string& text) override;
    void pauseGame();
    void saveGame();
    void writeGameData();
    void readGameData();
    // The guide pauses a game in play until it closes.
    void showGuide() override;
    void guideCallBack() override;
    void doPauseTime();
    void doItemCancel();
    void refreshPauseTime();
    int calMoveCell(float cells, int dir);
    void fallToBottom();
    // The falling block one column towards dir (-1 or +1), as a drag of one cell takes it.
    void stepCurBlock(int dir);
    // The falling block sideways into column col of its row.
    void shiftCurBlock(int col);

    // Read access for the tests and the driver scripts.
    BlockSprite* getCurBlock() const { return m_curBlock; }
    BlockSprite* getNextBlock() const { return m_nextBlock; }
    bool isDragLocked() const { return m_bDragLock; }
    float getGameClock() const { return m_fGameClock; }
    float getFallInterval() const { return m_fFallInterval; }
    float getDealtCount() const { return m_fDealtCount; }
    int getPauseSeconds() const { return m_nPauseSeconds; }
    int getPauseTimeBought() const { return m_nPauseTimeBought; }
    ze::ui::Widget* getPausePanel() const { return m_pPausePanel; }

protected:
    // Tag of the pause between a settling round and the next combining test, stopped on restart.
    static constexpr int kChainTag = 21;

    TetrisScene() = default;
    const char* modeKey() const override;
    const char* bestScoreKey() const override;
    // A game in play or paused is saved before the flush: play does not save on its own.
    void flushSave() override;
    bool curBlockOnBoard() const;
    bool controlsOn() const;
    void removeAllBlocks();

    DropChain m_chain;  // the chain set off by the last landing, being replayed
    bool m_bFadedIn = false;  // the scene's fade-in has ended: the clock may run
    float m_fGameClock = 0;
    float m_fLastFallTime = 0;
    float m_fFallInterval = 0.6f;
    float m_fDealtCount = 0;
    BlockSprite* m_curBlock = nullptr;
    BlockSprite* m_nextBlock = nullptr;
    bool m_bDragLock = true;
    bool m_bMoving = false;

    int m_nPauseTimeBought = 0;
    int m_nPauseSeconds = 0;
    float m_fPauseStamp = 0;

    ze::Vec2 m_lastDrag;
    MatrixPt m_touchCell{-1, -1};
    int m_nDragDir = 0;
    float m_fTouchStart = 0;
    bool m_bDragged = false;
    ze::Vec2 m_touchStartPoint;

    ze::ui::Button* m_pBtnPause = nullptr;
    ze::ui::Widget* m_pPausePanel = nullptr;
    ze::ui::Button* m_pBtnContinue = nullptr;
    ze::ui::Button* m_pBtnRanking = nullptr;
    ze::ui::Button* m_pBtnPauseTime = nullptr;
    ze::ui::Text* m_pPauseTimeText = nullptr;

    static ze::Scene* s_pScene;
};
