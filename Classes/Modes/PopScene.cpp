// The pop board: a touch on a group runs PopRules_Merge and PopRules_Settle on the model and the
// tiles replay the merge, the fall and the refill; the score hint and the tutorial board. The
// rules are in Modes/Rules/PopRules.
#include "Modes/PopScene.h"

#include <cstdio>

#include "BaseHelper/BaseHelper.h"
#include "GuideUI/CPromptUI.h"
#include "Modes/Rules/PopRules.h"
#include "Shell/LangDict.h"
#include "Shell/ModeSceneCache.h"
#include "core/Action.h"
#include "core/Director.h"
#include "platform/Settings.h"

// Runs the pop board as two layers kept in step: the value grid changes at once on a touch, and
// the sprites then act out the result over time. A touch finds its group, merges and scores it,
// flies the tiles together, drops the columns, and leaves a timed sequence to refill the board,
// test for game over and save. The busy flag is held from the touch until that sequence ends, so
// no second move starts on a half-finished board. On entry the board is resumed from a save, or
// else dealt at random or laid out as the tutorial.
ze::Scene* PopScene::s_pScene = nullptr;

namespace {
// Marks the slide actions, so that a later merge or fall can find one still running and stop it.
const int kMoveTag = 10;
const float kFlyTime = 0.2f;    // the group flies into the touched tile
const float kPopDelay = 0.15f;  // the touched tile pops as the group arrives
const float kFallTime = 0.15f;
const float kSettleTime = 0.2f;  // after the refill, before the board is free again
}  // namespace

ze::Scene* PopScene::createScene() { return ModeScene_Get<PopScene>(s_pScene, kSceneTag, "pop_scene"); }

PopScene* PopScene::getInstance() { return ModeScene_Layer<PopScene>(s_pScene, kSceneTag); }

bool PopScene::init() { return NZoltUI::init(); }

void PopScene::initUI() {
    m_bItemsEnabled = false;
    NZoltUI::initUI();
    placeHintAboveBoard(30, Ln_Pop_StartHint);
}

void PopScene::onEnter() {
    NZoltUI::onEnter();
    // Only a board in its created state is set up here; entering again in another state leaves the
    // game in progress untouched.
    if (m_nGameState != ZOLT_STATE_CREATED) return;
    if (m_pSettings->getIntegerForKey(CurGameSet.keyBestScore, -1) < 1) {
        showGuide();
        // Must be set before initGame, which reads it to choose between the tutorial board and a
        // random one.
        m_bGuideGame = true;
    }
    initGame(false);
}

void PopScene::initGame(bool restart) {
    resetGameState();
    m_vecGroup.clear();

    // A board that loads wins over both fresh boards, the tutorial included. Only the random board
    // is saved at once.
    bool resumed = loadBoard(restart);
    if (!resumed) {
        if (!m_bGuideGame) {
            initRandomBlock();
            saveGame();
        } else {
            showGuideGame(m_nStepCount);
        }
    }
    enterPlay();
}

void PopScene::initRandomBlock() {
    for (int c = 0; c < m_col; ++c)
        for (int r = 0; r < m_row; ++r) placeSpawnTile(c, r);
}

void PopScene::refillBoard() {
    for (const MatrixPt& p : PopRules_EmptyCells(m_grid)) placeSpawnTile(p.col, p.row);
    playSound(SOUND_MERGE, false);
}

void PopScene::randomAddBlock(float delay) {
    m_nStepCount += 1;
    // One sequence keeps the order fixed: wait for the merge, refill, let the tiles settle, then
    // free the board. With a delay of 0.2 the refill comes at 0.2 s and the release at 0.4 s,
    // after the falls, which end at 0.35 s.
    runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::CallFunc::create([this]() { refillBoard(); }),
                                   ze::DelayTime::create(kSettleTime), ze::CallFunc::create([this]() {
                                       m_bBusy = false;
                                       // Tested only after the refill, because the gaps left by
                                       // the merge would give a wrong answer about the remaining
                                       // moves.
                                       checkGameOver();
                                       saveGame();
                                   })));
}

int PopScene::checkGameOverResult() {
    if (PopRules_HasMove(m_grid)) return 0;
    if (m_pHintText) {
        m_pHintText->setString(Ln_Pop_OverHint ? Ln_Pop_OverHint : "");
        m_pHintText->setTextColor(ze::Color4B(255, 0, 0, 255));
        m_pHintText->setVisible(true);
    }
    // The base class is named on purpose: this class's own checkGameOver calls
    // checkGameOverResult, so an unqualified call would recurse without end.
    NZoltUI::checkGameOver();
    return 1;
}

// ---- touches -----------------------------------------------------------------------------------

bool PopScene::onTouchBegan(ze::Touch* touch, ze::Event*) {
    if (!m_bTouchEnable || m_nGameState != ZOLT_STATE_PLAYING || m_bBusy) return false;
    MatrixPt pt = getPosPtByPoint(touch->getLocation());
    if (pt.col < 0 || pt.row < 0) return false;
    BlockSprite* tile = getCell(pt.col, pt.row);
    // An empty cell still claims the touch, but changes nothing.
    if (!tile) return true;

    removeGuidePrompt();
    m_bBusy = true;
    std::vector<MatrixPt> group = PopRules_FindGroup(m_grid, pt.col, pt.row);
    int n = highlightGroup(group);
    // A lone tile is no move: the lock is released here because no refill sequence will run to
    // release it.
    if (n < 2) {
        m_bBusy = false;
        return true;
    }
    // Read before PopRules_Merge changes the grid, since the hint shows the value the tiles had
    // before merging.
    int v = NUMBER_VALS[m_grid.at(pt.col, pt.row)];
    PopMerge merge = PopRules_Merge(m_grid, group);
    if (m_pHintText) {
        char buf[256];
        // The text takes three integers: the count twice, then the old value. With n = 3 and v = 8
        // the fallback gives "3 3X8".
        snprintf(buf, sizeof buf, Ln_Pop_ScoreHint ? Ln_Pop_ScoreHint : "%i %iX%i", n, n, v);
        m_pHintText->setString(buf);
        m_pHintText->setVisible(true);
    }
    addTotalScore(merge.points);
    // The order matters: this empties the sprite slots of the swallowed tiles before fallBlocks
    // moves other tiles into them. Run the other way round, it would clear slots that fallen tiles
    // had just taken.
    mergeSameBlocks(tile, merge.newIndex);
    // The delay equals kFlyTime, so the columns start to drop as the group arrives.
    fallBlocks(0.2f);
    randomAddBlock(0.2f);
    return true;
}

void PopScene::onTouchMoved(ze::Touch*, ze::Event*) {}

void PopScene::onTouchEnded(ze::Touch*, ze::Event*) {}

// ---- groups, merge and fall --------------------------------------------------------------------

int PopScene::highlightGroup(const std::vector<MatrixPt>& group) {
    m_vecGroup.clear();
    for (const MatrixPt& c : group) m_vecGroup.push_back(getCell(c.col, c.row));
    // Scales from the tile's present size rather than to a fixed one; a single tile is not lifted.
    if (m_vecGroup.size() >= 2)
        for (BlockSprite* t : m_vecGroup) t->runAction(ze::ScaleTo::create(0.1f, t->getScale() * 1.08f));
    return int(m_vecGroup.size());
}

void PopScene::mergeSameBlocks(BlockSprite* touched, int newIndex) {
    if (!touched) return;
    // A tile may still be sliding in from the last refill: the group gathers on the cells the
    // board holds, not on the places the slides have reached so far.
    for (BlockSprite* t : m_vecGroup) {
        if (!t->getActionByTag(kMoveTag)) continue;
        t->stopActionByTag(kMoveTag);
        MatrixPt p = t->getMyPoint();
        t->setPosition(getCellPosition(p.col, p.row));
    }
    // Read after the loop above, so that a touched tile caught in mid-slide gives its cell's
    // position as the target.
    ze::Vec2 target = touched->getPosition();
    for (BlockSprite* t : m_vecGroup) {
        if (t == touched) {
            // The touched tile is told the difference, not the new index: going from index 3 to 4
            // passes 1.
            t->runAddNumberAction(newIndex - t->getMyIdx(), kPopDelay);
            continue;
        }
        MatrixPt p = t->getMyPoint();
        // Slots are stored column by column: with 5 rows, cell (2, 3) is slot 13. The slot is
        // freed now although the sprite stays visible until its flight ends.
        m_pCells[p.col * m_row + p.row] = nullptr;
        t->runAction(ze::Sequence::create(ze::MoveTo::create(kFlyTime, target),
                                          ze::CallFunc::create([this, t]() { clearUpCallBack(t); })));
    }
    m_vecGroup.clear();
}

void PopScene::fallBlocks(float delay) {
    // PopRules_Settle has already closed the columns in the grid when the loop starts; each entry
    // moves one sprite to match.
    for (const PopFall& f : PopRules_Settle(m_grid)) {
        BlockSprite* t = moveCell(MatrixPt{f.col, f.fromRow}, MatrixPt{f.col, f.toRow});
        if (!t) continue;
        // An older slide must stop first, or two moves would pull the tile towards different
        // places.
        t->stopActionByTag(kMoveTag);
        ze::Action* fall = ze::Sequence::create(ze::DelayTime::create(delay),
                                                ze::MoveTo::create(kFallTime, getCellPosition(f.col, f.toRow)));
        fall->setTag(kMoveTag);
        t->runAction(fall);
    }
}

// ---- tutorial ----------------------------------------------------------------------------------

void PopScene::removeGuidePrompt() {
    if (!m_pGuidePrompt) return;
    m_pGuidePrompt->removeFromParent();
    // Cleared so that a second call finds nothing to remove.
    m_pGuidePrompt = nullptr;
}

void PopScene::showGuideGame(int step) {
    if (step != 0) return;
    initMap(Guide_Map1);
    // A restart during the tutorial brings a fresh highlight, never a second one.
    removeGuidePrompt();
    ze::Size cell = getCellSize();
    // Cell (2, 2) is the middle of the 5x5 board, and the highlight spans three cells each way
    // around it.
    ze::Vec2 centre = getCellPosition(2, 2);
    std::vector<std::string> frames{"guide/finger1.png", "guide/finger2.png"};
    CPromptUI* prompt = CPromptUI::create(centre, ze::Size(cell.width * 3, cell.height * 3),
                                          ze::Vec2(centre.x + 35, centre.y - 35), frames, 0.2f, true);
    if (!prompt) return;
    prompt->setName("pop_guide_prompt");
    prompt->setLocalZOrder(999);
    addChild(prompt);
    m_pGuidePrompt = prompt;
}
