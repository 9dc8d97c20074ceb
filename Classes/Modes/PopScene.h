// The pop board: a full 5x5 board where a touch on a group of two or more equal tiles draws the
// group into the touched tile, which doubles once; the columns close up and the top is refilled.
// A player without a best score plays a fixed tutorial board first.
#pragma once
#include <vector>

#include "Board/NZoltUI.h"
#include "Board/Rules/BoardRules.h"

class CPromptUI;

class PopScene : public NZoltUI {
public:
    static constexpr int kSceneTag = 7;
    // The cached scene, or a new one (null when the board cannot be built).
    static ze::Scene* createScene();
    // The board layer of the cached scene, or null.
    static PopScene* getInstance();
    ZE_CREATE_FUNC(PopScene)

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

    // Takes the tiles of the group the rules found (touched cell first), lifting them when there
    // are two or more; returns the group's size.
    int highlightGroup(const std::vector<MatrixPt>& group);
    // Draws the group's tiles into the touched tile, which shows newIndex; empties the group.
    void mergeSameBlocks(BlockSprite* touched, int newIndex);
    // Replays the model's settle: the columns close towards the bottom after the delay.
    void fallBlocks(float delay);
    // Step 0: the tutorial board with its highlight; other steps do nothing.
    void showGuideGame(int step);

    // Read access for the tests and the driver scripts.
    const std::vector<BlockSprite*>& getGroup() const { return m_vecGroup; }
    CPromptUI* getGuidePrompt() const { return m_pGuidePrompt; }
    bool isGuideGame() const { return m_bGuideGame; }
    ze::ui::Text* getHintText() const { return m_pHintText; }

protected:
    PopScene() = default;
    void removeGuidePrompt();
    void refillBoard();

    std::vector<BlockSprite*> m_vecGroup;
    CPromptUI* m_pGuidePrompt = nullptr;
    bool m_bGuideGame = false;

    static ze::Scene* s_pScene;
};
