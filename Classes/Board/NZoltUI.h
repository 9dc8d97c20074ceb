// The base of the grid boards, on the board core: the play screen from "NZoltLayer.json", the
// square board of the current mode and its geometry, play time and move counter, the grid boards'
// saved-game document, the restart question, home, the undo and halve items, and the helpers that
// place tiles into the model. A subclass supplies the mode: new game, input that calls its rule
// function, spawns and game over.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Board/BoardCore.h"
#include "core/ClippingNode.h"

struct GAME_ITEM;

class NZoltUI : public BoardCore {
public:
    static int m_col;
    static int m_row;
    static ze::Vec2 m_mapPos;

    // Geometry in design units.
    static ze::Size getCellSize();
    static ze::Size getBlockSize();
    static ze::Vec2 getCellPosition(int col, int row);
    MatrixPt getPosPtByPoint(const ze::Vec2& point) const;

    bool init() override;
    void update(float dt) override;

    // Enter or Space on the restart question restarts; the modes add their own keys.
    void onKeyPressed(int keyCode, ze::Event* event) override;
    void onKeyReleased(int keyCode, ze::Event* event) override;

    // Board operations, in this order.
    virtual void pauseCallback(ze::Ref* sender, TouchType type);
    virtual void goHomeCallback(ze::Ref* sender, TouchType type);
    virtual void restartCallback(ze::Ref* sender, TouchType type);
    virtual void continueCallback(ze::Ref* sender, TouchType type);
    virtual void addTotalScore(int n);
    virtual BlockSprite* getBlockByPoint(const ze::Vec2& point);
    virtual void initGame(bool restart) {}
    virtual void saveGame();
    virtual void pauseGame();
    virtual void initUI();
    void initGameZone() override;
    virtual void initRandomBlock() {}
    virtual void randomAddBlock(float delay) {}
    virtual void checkGameOver();
    virtual void halfCallback(ze::Ref* sender, TouchType type);
    virtual void undoCallback(ze::Ref* sender, TouchType type);
    virtual void halfBlcok(BlockSprite* tile);
    virtual void undoStep();
    virtual void doHalfBlock();
    virtual void doUndoStep();
    virtual void readGameData();
    virtual void writeGameData();

    // Read access for the tests, the driver scripts and the benchmarks.
    bool isBusy() const { return m_bBusy; }
    int getStepCount() const { return m_nStepCount; }
    int getTargetIdx() const { return m_nTargetIdx; }
    float getPlayTime() const { return m_fPlayTime; }
    int getUndoBought() const { return m_nUndoBought; }
    int getHalfBought() const { return m_nHalfBought; }
    BlockSprite* getBgCell(int col, int row) const;
    ze::ClippingNode* getHalfOverlay() const { return m_pHalfOverlay; }
    ze::ui::Widget* getRestartDialog() const { return m_pRestartDialog; }

protected:
    const char* modeKey() const override;
    const char* bestScoreKey() const override;
    // The shared steps of every mode's initGame. First: the restart question closes and the
    // counters start over (best score from the store, nothing bought, touch on, no saved texts).
    void resetGameState();
    // Then, unless restarting, the saved game is read (a saved game brings back its bought items)
    // and the board is laid out from it, empty for a new game. True when a saved game was resumed.
    bool loadBoard(bool restart);
    // Last: the score shown and the game in play.
    void enterPlay();
    // The hint of the boards without a target: black text of size 35, centred over the board's top
    // row, `gap` above it.
    void placeHintAboveBoard(float gap, const char* text);
    NZoltUI() = default;
    ~NZoltUI() override;
    // Opens the item dialog for item at the price after `bought` purchases; onOk runs on "Use".
    void offerItem(const GAME_ITEM& item, int bought, std::function<void()> onOk);
    // Spends the item's current price; false (after the toast and the gold offer) when short.
    bool purchase(const char* itemKey, int price, int* bought, const char* settingsKey);
    void hideHalfOverlay();
    // Empties the cell array and the model, removing every tile from the board.
    void clearCells();
    // A new tile of value index `index` at (c, r): on the board layer, in the cell array and in the
    // model. Null (model unchanged) when the tile cannot be made.
    BlockSprite* placeTile(int c, int r, int index);
    // The same with a value drawn for the current mode.
    BlockSprite* placeSpawnTile(int c, int r);
    // The new tile of a move: placed at scale 0, growing to the size of its neighbours after
    // `delay`, in `grow` seconds.
    BlockSprite* placeGrowingTile(int c, int r, float delay, float grow);
    // Moves the tile of cell `from` into cell `to` of the cell array (the model is the rule's).
    BlockSprite* moveCell(MatrixPt from, MatrixPt to);
    // True when no guide, dialog or halve overlay lies over the board: keys may play.
    bool boardTakesKeys() const;

    BlockSprite** m_pBgCells = nullptr;
    float m_fPlayTime = 0;
    int m_nStepCount = 0;
    int m_nTargetIdx = 10;
    bool m_bBusy = false;
    ze::ui::Text* m_pAddScoreText = nullptr;
    ze::ui::Text* m_pHintText = nullptr;
    ze::ui::Widget* m_pRestartDialog = nullptr;
    bool m_bItemsEnabled = false;
    int m_nUndoBought = 0;
    int m_nHalfBought = 0;
    ze::ClippingNode* m_pHalfOverlay = nullptr;
    ze::ui::Button* m_pBtnUndo = nullptr;
    ze::ui::Button* m_pBtnHalf = nullptr;
};
