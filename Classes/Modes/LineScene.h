// The line board: a full 5x5 board on which the player draws a path through orthogonally
// adjacent equal tiles; on release the first tile hops along the path swallowing the others and
// lands on the last cell, grown by the largest power of two not above the path length. Every
// emptied cell is refilled; the game ends when no two neighbouring tiles are equal.
#pragma once
#include <vector>

#include "Board/NZoltUI.h"
#include "Board/Rules/BoardRules.h"

class LineScene : public NZoltUI {
public:
    static constexpr int kSceneTag = 4;
    // Length of one hop of the travelling tile, and of the refill's scale-in.
    static constexpr float kHopTime = 0.15f;
    // The cached scene, or a new one (null when the board cannot be built).
    static ze::Scene* createScene();
    // The board layer of the cached scene, or null.
    static LineScene* getInstance();
    ZE_CREATE_FUNC(LineScene)

    bool init() override;
    void onEnter() override;
    bool onTouchBegan(ze::Touch* touch, ze::Event* event) override;
    void onTouchMoved(ze::Touch* touch, ze::Event* event) override;
    void onTouchEnded(ze::Touch* touch, ze::Event* event) override;
    void initGame(bool restart) override;
    void initUI() override;
    void initRandomBlock() override;
    void randomAddBlock(float delay) override;
    // 1 when no two neighbouring tiles are equal (the game-over procedure has started), else 0.
    virtual int checkGameOverResult();
    void checkGameOver() override { checkGameOverResult(); }

    // Offers the tile to the path: starts it, extends it, cuts it back, or leaves it unchanged.
    void selectedBlock(BlockSprite* tile);
    // Removes the highlight from every tile of the path and frees the board.
    void unselectedBlock();
    // One hop of the travelling tile: it has now taken in `count` tiles of a path that started at
    // value index `base`; `last` marks the hop onto the path's last tile.
    void changeBlock(BlockSprite* tile, int base, int count, bool last);

    // Read access for the tests and the driver scripts.
    const std::vector<BlockSprite*>& getPath() const { return m_vecPath; }
    BlockSprite* getPreviewBlock() const { return m_pPreview; }
    ze::ui::Text* getHintText() const { return m_pHintText; }

protected:
    LineScene() = default;
    // The cells of the path drawn so far, in order.
    std::vector<MatrixPt> pathCells() const;
    ze::Vec2 previewPosition() const;
    // The preview tile and the hint text for the current path.
    void showPathValue();
    // The release of a path of two or more tiles.
    void releasePath();
    // Tiles still hopping or waiting to be swallowed from a release that a restart cut short.
    void dropPendingRelease();

    std::vector<BlockSprite*> m_vecPath;
    BlockSprite* m_pPreview = nullptr;
    // Swallowed tiles of the running release: off the cell array, still on the board layer until
    // the travelling tile reaches them.
    std::vector<BlockSprite*> m_vecSwallowed;

    static ze::Scene* s_pScene;
};
