// The drop mode: single numbered blocks fall into a board 6 wide and 8 high, steered sideways,
// tapped to a column or dropped; a landed block combines with its equal neighbours, blocks fall
// into the holes and combine again. The screen from "TetrisLayer.json", the pause panel, the
// pause-time item and the saved game (tetris.data).
#pragma once
#include "Drop/Rules/DropRules.h"
#include <string>
#include <vector>

#include "Board/BlockSprite.h"
#include "Board/Rules/BoardRules.h"
#include "core/Event.h"
#include "core/Scene.h"
#include "ui/Widgets.h"

class CFileRD;
class GameItemUI;

namespace ze {
class Settings;
}

// Game states of the drop screen.
enum {
    TETRIS_STATE_CREATED = 0,
    TETRIS_STATE_STARTING = 1,
    TETRIS_STATE_PLAYING = 2,
    TETRIS_STATE_PAUSED = 3,
    TETRIS_STATE_OVER = 5,
};

class TetrisScene : public ze::Layer {
public:
    using TouchType = ze::ui::TouchEventType;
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
    void onExitTransitionDidStart() override;
    void onExit() override;
    void update(float dt) override;

    virtual bool onTouchBegan(ze::Touch* touch, ze::Event* event);
    virtual void onTouchMoved(ze::Touch* touch, ze::Event* event);
    virtual void onTouchEnded(ze::Touch* touch, ze::Event* event);
    // Left/Right and A/D move the falling block one column, Down, S and Space drop it, P pauses
    // and continues.
    virtual void onKeyPressed(int keyCode, ze::Event* event);
    virtual void onKeyReleased(int keyCode, ze::Event* event);

    // Button handlers, acting on touch-ended only.
    virtual void helpCallback(ze::Ref* sender, TouchType type);
    virtual void pauseCallback(ze::Ref* sender, TouchType type);
    virtual void setSoundCallback(ze::Ref* sender, TouchType type);
    virtual void goHomeCallback(ze::Ref* sender, TouchType type);
    virtual void restartCallback(ze::Ref* sender, TouchType type);
    virtual void continueCallback(ze::Ref* sender, TouchType type);
    virtual void shareCallback(ze::Ref* sender, TouchType type);
    virtual void rankingCallBack(ze::Ref* sender, TouchType type);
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
    ze::Label* createScoreLabel(ze::Node* parent, const ze::Vec2& position, const std::string& text);
    ze::ui::Text* getScoreLabel() { return m_pScoreText; }
    void updateScoreShow();
    void clearUpCallBack(ze::Node* node);
    int getGameState() const { return m_nGameState; }

    // Screen, controls and save.
    void initUI();
    void initGameZone();
    void initGame(bool restart);
    void initMap(const std::string& text);
    void pauseGame();
    void saveGame();
    void writeGameData();
    void readGameData();
    void showGuide();
    void guideCallBack();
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
    BlockSprite* getCell(int col, int row) const;
    BlockSprite* getCurBlock() const { return m_curBlock; }
    BlockSprite* getNextBlock() const { return m_nextBlock; }
    bool isTouchEnabledForGame() const { return m_bTouchEnable; }
    bool isDragLocked() const { return m_bDragLock; }
    int getScore() const { return m_nScore; }
    int getBestScore() const { return m_nBestScore; }
    float getGameClock() const { return m_fGameClock; }
    float getFallInterval() const { return m_fFallInterval; }
    float getDealtCount() const { return m_fDealtCount; }
    int getPauseSeconds() const { return m_nPauseSeconds; }
    int getPauseTimeBought() const { return m_nPauseTimeBought; }
    const std::string& getPositionText() const { return m_strPosition; }
    ze::Node* getBoardLayer() const { return m_pBoardLayer; }
    ze::ui::Widget* getPausePanel() const { return m_pPausePanel; }
    GameItemUI* getItemUI() const { return m_pItemUI; }
    ze::Node* getGuideOverlay() const { return m_pGuide; }
    // The board's model: value index per cell, landed blocks only.
    const BoardGrid& boardGrid() const { return m_grid; }

    // Writes the pending save of the screen now (process exit).
    static void flushActiveSave();

protected:
    TetrisScene() = default;
    ~TetrisScene() override;
    bool curBlockOnBoard() const;
    bool controlsOn() const;
    void removeAllBlocks();
    void playSound(const char* file);
    void setCell(int col, int row, BlockSprite* tile);

    ze::Settings* m_pSettings = nullptr;
    CFileRD* m_pFile = nullptr;
    std::vector<std::string> m_vecSaveItems;
    std::string m_strPosition;
    std::string m_strPositionPre;

    int m_nGameState = TETRIS_STATE_CREATED;
    bool m_bTouchEnable = false;
    BlockSprite** m_pBoard = nullptr;
    BoardGrid m_grid;
    DropChain m_chain;  // the chain set off by the last landing, being replayed
    bool m_bFadedIn = false;  // the scene's fade-in has ended: the clock may run
    float m_fGameClock = 0;
    float m_fLastFallTime = 0;
    float m_fFallInterval = 0.6f;
    float m_fDealtCount = 0;
    int m_nScore = 0;
    int m_nBestScore = 0;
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

    ze::ui::Layout* m_pRoot = nullptr;
    ze::ui::Button* m_pBtnHelp = nullptr;
    ze::ui::Button* m_pBtnSound = nullptr;
    ze::ui::Button* m_pBtnPause = nullptr;
    ze::ui::Text* m_pBestScoreText = nullptr;
    ze::ui::Text* m_pScoreText = nullptr;
    ze::ui::Widget* m_pPausePanel = nullptr;
    ze::ui::Button* m_pBtnRestart = nullptr;
    ze::ui::Button* m_pBtnHome = nullptr;
    ze::ui::Button* m_pBtnContinue = nullptr;
    ze::ui::Button* m_pBtnRanking = nullptr;
    ze::ui::Button* m_pBtnPauseTime = nullptr;
    ze::ui::Text* m_pPauseTimeText = nullptr;
    ze::Layer* m_pBoardLayer = nullptr;
    ze::Node* m_pGuide = nullptr;
    GameItemUI* m_pItemUI = nullptr;
    ze::Scene* m_pOwnerScene = nullptr;

    static ze::Scene* s_pScene;
    static TetrisScene* s_pActive;
};
