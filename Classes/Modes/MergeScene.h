// The merge board: 5x5, the player touches an empty cell; the nearest tiles of its row and column
// fly in and merge there, further tiles can join in a chain, the rest of the four lines close up
// against the cell, and one new tile appears. The game ends when the board is full.
#pragma once
#include <vector>

#include "Board/NZoltUI.h"
#include "Modes/Rules/MergeRules.h"
#include "Board/Rules/BoardRules.h"

class MergeScene : public NZoltUI {
public:
    static constexpr int kSceneTag = 5;
    // The cached scene, or a new one (null when the board cannot be built).
    static ze::Scene* createScene();
    // The board layer of the cached scene, or null.
    static MergeScene* getInstance();
    ZE_CREATE_FUNC(MergeScene)

    bool init() override;
    void onEnter() override;
    bool onTouchBegan(ze::Touch* touch, ze::Event* event) override;
    void onTouchMoved(ze::Touch* touch, ze::Event* event) override;
    void onTouchEnded(ze::Touch* touch, ze::Event* event) override;
    void initGame(bool restart) override;
    void initUI() override;
    void initRandomBlock() override;
    void randomAddBlock(float delay) override;
    // 1 when the board is full (the game-over procedure has started), else 0.
    virtual int checkGameOverResult();
    void checkGameOver() override { checkGameOverResult(); }

    // Fills the four lists of the touched cell from the model, far edge first.
    void searchFourDirBlockList(MatrixPt pt);
    // Replays the rule's waves: the centre and the equal nearest tiles fly into the touched cell
    // wave by wave; returns the waves that merged.
    int doMergeFourSideBlocks(const MergeOutcome& out);
    // Closes the four lines up against the touched cell after the delay.
    void doMoveFourSideBlocks(BlockSprite* centre, float delay);
    // dir: 0 left, 1 up, 2 right, 3 down.
    void doMoveBlocks(BlockSprite* centre, std::vector<BlockSprite*>& list, float delay, int dir);
    void checkMergeFourSideBlocks();

    // Read access for the tests and the driver scripts.
    MatrixPt getCenterPos() const { return m_centerPos; }
    ze::ui::Text* getHintText() const { return m_pHintText; }
    // The spawn delay of the last move (seconds), -1 before the first.
    float getLastSpawnDelay() const { return m_fLastSpawnDelay; }

protected:
    MergeScene() = default;
    void showHint();
    std::vector<BlockSprite*>* list(int dir);

    std::vector<BlockSprite*> m_listLeft;
    std::vector<BlockSprite*> m_listUp;
    std::vector<BlockSprite*> m_listRight;
    std::vector<BlockSprite*> m_listDown;
    MatrixPt m_centerPos{-1, -1};
    float m_fLastSpawnDelay = -1;

    static ze::Scene* s_pScene;
};
