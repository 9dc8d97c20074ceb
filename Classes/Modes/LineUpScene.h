// The line-up board: 5 x 5, not full. A path drawn from a tile through empty cells and tiles each
// double the highest reached so far ends as one tile of double the highest; two tiles arrive after
// every move. Players without a best score get a two-move tutorial game first.
#pragma once
#include <vector>

#include "Board/NZoltUI.h"
#include "Modes/Rules/LineUpRules.h"

class CPromptUI;

class LineUpScene : public NZoltUI {
public:
    static constexpr int kSceneTag = 6;
    // Seconds of one hop of the travelling tile.
    static constexpr float kHopTime = 0.15f;

    // The cached scene, or a new one (null when the board cannot be built).
    static ze::Scene* createScene();
    // The board layer of the cached scene, or null.
    static LineUpScene* getInstance();
    ZE_CREATE_FUNC(LineUpScene)

    bool init() override;
    void onEnter() override;
    bool onTouchBegan(ze::Touch* touch, ze::Event* event) override;
    void onTouchMoved(ze::Touch* touch, ze::Event* event) override;
    void onTouchEnded(ze::Touch* touch, ze::Event* event) override;
    void initGame(bool restart) override;
    void initUI() override;
    void initRandomBlock() override;
    void randomAddBlock(float delay) override;
    // 1 when the board is dead (the game-over procedure has started), else 0.
    virtual int checkGameOverResult();
    void checkGameOver() override { checkGameOverResult(); }

    // A tile, or the empty-cell tile of an empty cell, under the finger.
    void selectedBlock(BlockSprite* tile);
    void unselectedBlock();
    void showGuideGame(int step);

    // Read access for the tests and the driver scripts.
    const std::vector<BlockSprite*>& getSelectedPath() const { return m_vecPath; }
    BlockSprite* getPathStart() const { return m_pPathStart; }
    BlockSprite* getChainTop() const { return m_pChainTop; }
    BlockSprite* getPreviewTile() const { return m_pPreview; }
    CPromptUI* getPromptOverlay() const { return m_pPrompt; }
    bool isGuideGame() const { return m_bGuideGame; }

protected:
    LineUpScene() = default;
    // The path as cells, its chain top found again.
    LineUpPath pathCells() const;
    // Removes the highlights and forgets the path.
    void clearPath();
    void removePrompt();
    void showPreview();
    // The prompt of a tutorial step: window centre and size in cells, tip cell, finger's run.
    void addPrompt(MatrixPt centre, float cellsWide, float cellsHigh, MatrixPt tip, MatrixPt from, MatrixPt to);
    // The release of a path of two or more cells: the rule's hops replayed on the tiles.
    void releasePath();

    std::vector<BlockSprite*> m_vecPath;
    BlockSprite* m_pPathStart = nullptr;
    BlockSprite* m_pChainTop = nullptr;
    BlockSprite* m_pPreview = nullptr;
    CPromptUI* m_pPrompt = nullptr;
    bool m_bGuideGame = false;
    // Tiles swallowed by a travelling tile that have not yet been reached (removed on a restart).
    std::vector<BlockSprite*> m_vecSwallowed;
    // Counts games; delayed steps of a move check it so that none lands on a newer game.
    int m_nSerial = 0;

    static ze::Scene* s_pScene;
};
