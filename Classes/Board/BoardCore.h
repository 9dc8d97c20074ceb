// The core under every board screen, the grid boards' NZoltUI and the drop board's TetrisScene:
// the state, the model with the cell array of tiles that show it, the saved-game file and its
// flush at exit, the score and best-score labels, the help, sound, ranking and share buttons, the
// guide, the sound effects and the way to the start and game-over screens. What a board does with
// touches, keys and its own dialogs, and its saved-game document, belong to the board.
#pragma once
#include <cstdio>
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

// The states of every board.
enum {
    ZOLT_STATE_CREATED = 0,
    ZOLT_STATE_PREPARING = 1,
    ZOLT_STATE_PLAYING = 2,
    ZOLT_STATE_PAUSED = 3,
    ZOLT_STATE_OVER = 5,
};

// A layout text that may be missing.
inline const char* Board_SafeText(const char* s) { return s ? s : ""; }
// The widget of that name below root as a T, or null.
template <class T>
T* Board_Find(ze::Node* root, const char* name) {
    return dynamic_cast<T*>(ze::ui::seekWidgetByName(root, name));
}
// The centre of cell (col, row) of a board whose bottom-left cell starts at origin.
inline ze::Vec2 Board_CellCentre(const ze::Vec2& origin, const ze::Size& cell, int col, int row) {
    return ze::Vec2(origin.x + cell.width * 0.5f + col * cell.width, origin.y + cell.height * 0.5f + row * cell.height);
}
// The cell of a cols x rows board whose block (block size, centred by centreOf) holds the point;
// {-1, -1} between blocks and outside.
template <class CentreOf>
MatrixPt Board_CellAt(const ze::Vec2& point, int cols, int rows, const ze::Size& block, CentreOf centreOf) {
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            ze::Vec2 p = centreOf(c, r);
            if (ze::Rect(p.x - block.width / 2, p.y - block.height / 2, block.width, block.height).containsPoint(point))
                return MatrixPt{c, r};
        }
    return MatrixPt{-1, -1};
}
// One integer through a printf format ("%d" when the format is missing).
inline std::string Board_FormatInt(const char* format, int v) {
    char buf[256];
    snprintf(buf, sizeof buf, format ? format : "%d", v);
    return buf;
}

class BoardCore : public ze::Layer {
public:
    using TouchType = ze::ui::TouchEventType;

    void onEnter() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    // Input, bound to this layer's listeners by initBoard.
    virtual bool onTouchBegan(ze::Touch* touch, ze::Event* event) { return false; }
    virtual void onTouchMoved(ze::Touch* touch, ze::Event* event) {}
    virtual void onTouchEnded(ze::Touch* touch, ze::Event* event) {}
    virtual void onKeyPressed(int keyCode, ze::Event* event) {}
    virtual void onKeyReleased(int keyCode, ze::Event* event) {}

    // The buttons every board has, acting on touch-ended only.
    virtual void helpCallback(ze::Ref* sender, TouchType type);
    virtual void setSoundCallback(ze::Ref* sender, TouchType type);
    virtual void shareCallback(ze::Ref* sender, TouchType type);
    virtual void rankingCallBack(ze::Ref* sender, TouchType type);
    virtual void showGuide();
    virtual void guideCallBack();

    virtual void updateScoreShow();
    virtual void clearUpCallBack(ze::Node* node);
    // A white score text of size 50, right-aligned at position, over everything on parent.
    virtual ze::Label* createScoreLabel(ze::Node* parent, const ze::Vec2& position, const std::string& text);
    virtual ze::ui::Text* getScoreLabel() { return m_pScoreText; }

    // Read access for the tests, the driver scripts and the benchmarks.
    int getGameState() const { return m_nGameState; }
    bool isTouchEnabledForGame() const { return m_bTouchEnable; }
    int getScore() const { return m_nScore; }
    int getBestScore() const { return m_nBestScore; }
    const std::string& getPositionText() const { return m_strPosition; }
    const std::string& getPrePositionText() const { return m_strPositionPre; }
    // The board's model: the value index of every cell (-1 empty), landed blocks only on the drop
    // board. Moves change it through the mode's rule function; the tiles in the cell array show it.
    const BoardGrid& getGrid() const { return m_grid; }
    BlockSprite* getCell(int col, int row) const;
    ze::Node* getBoardLayer() const { return m_pBoardLayer; }
    GameItemUI* getItemUI() const { return m_pItemUI; }
    ze::Node* getGuideOverlay() const { return m_pGuide; }

    // Writes the pending save of the board on screen now (process exit).
    static void flushActiveSave();
    // The mode's scene cache that holds this board's scene (ModeScene_Get).
    void keepScene(ze::Scene** cache);

protected:
    BoardCore() = default;
    ~BoardCore() override;

    // The parts of init every board shares: the settings, a cols x rows model and cell array, the
    // saved-game file of that name, the listeners and the save at exit. False when out of memory.
    bool initBoard(int cols, int rows, const char* dataFile);
    // Loads the layout into m_pRoot and wires the help and sound buttons and the score panels
    // (captions in the current language). False, with a log line naming owner, without a root.
    bool loadLayout(const char* file, const char* owner);
    // The board's mode key (analytics) and its best-score key.
    virtual const char* modeKey() const = 0;
    virtual const char* bestScoreKey() const = 0;
    // Makes the save pending at exit reach the disk; a board may first save a game in play.
    virtual void flushSave();

    // Lays the board out from a board text: the model, and a tile for every value on the board
    // layer; "" leaves the board as it is.
    virtual void initMap(const std::string& text);
    void setCell(int col, int row, BlockSprite* tile);
    // The save's board texts from the model: the last one becomes the previous one; a finished
    // game (state over) leaves both empty.
    void takePosition();
    // The saved-game file's payload; false when there is no file or it cannot be read.
    bool readPayload(std::string& out);
    // Hands the payload to the saved-game file, which writes it in the background.
    void writePayload(const std::string& text);
    // The end of the play screen's set-up: the background picture, the board zone, the item dialog.
    void finishLayout();
    virtual void initGameZone() = 0;
    // Where the bottom-left cell starts: above the banner.
    static ze::Vec2 boardOrigin();
    // The board layer on the root: a panel of that colour `margin` units around the cells (cell
    // size each, from origin) and an empty-cell tile in every cell, kept in bgCells when given.
    // Returns the panel's size.
    ze::Size buildBoardZone(const ze::Vec2& origin, const ze::Size& cell, float margin, const ze::Color4B& colour,
                            BlockSprite** bgCells);
    // Adds points to the score and stores a new best score.
    void gainScore(int n);
    // Plays a sound effect when the sound switch is on.
    void playSound(const char* file, bool stopOthers);
    // Drops this board's own scene from its mode's cache (a newer one may be cached meanwhile).
    void forgetScene();
    // Replaces the board with the start menu.
    void openStartScene();
    // Two seconds from now, replaces the board with the game-over screen (else the start menu).
    void leaveForGameOver();

    ze::Settings* m_pSettings = nullptr;
    CFileRD* m_pFile = nullptr;
    int m_nGameState = ZOLT_STATE_CREATED;
    bool m_bTouchEnable = false;
    BoardGrid m_grid;
    BlockSprite** m_pCells = nullptr;
    std::vector<std::string> m_vecParts;  // the board text's pieces, one per cell, of the last save
    std::string m_strPosition;
    std::string m_strPositionPre;
    int m_nScore = 0;
    int m_nBestScore = 0;

    ze::ui::Layout* m_pRoot = nullptr;
    ze::ui::Button* m_pBtnHelp = nullptr;
    ze::ui::Button* m_pBtnSound = nullptr;
    ze::ui::Button* m_pBtnRestart = nullptr;
    ze::ui::Button* m_pBtnHome = nullptr;
    ze::ui::Text* m_pBestScoreText = nullptr;
    ze::ui::Text* m_pScoreText = nullptr;
    ze::Layer* m_pBoardLayer = nullptr;
    ze::Node* m_pGuide = nullptr;
    GameItemUI* m_pItemUI = nullptr;
    ze::Scene** m_ppSceneCache = nullptr;
    ze::Scene* m_pOwnerScene = nullptr;

    static BoardCore* s_pActive;
};
