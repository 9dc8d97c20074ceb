// The merge board: a touch on an empty cell runs MergeRules_Apply on the model and the tiles replay
// its waves and the closing lines; the new tile and the target hint. The rules are in
// Modes/Rules/MergeRules.
#include "Modes/MergeScene.h"

#include <cstdio>
#include <cstdlib>

#include "Modes/Rules/MergeRules.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/LangDict.h"
#include "Shell/ModeSceneCache.h"
#include "Shell/StatHelper.h"
#include "core/Action.h"
#include "core/Director.h"
#include "platform/Log.h"
#include "platform/Settings.h"

// Plays a whole move from a single touch on an empty cell. The four line lists are filled with
// tiles first, then the rule changes m_grid, and the tiles follow: the merging ones fly in, the
// rest close up, and a new one grows. Each stage uses the lists and cells the one before has left,
// so the order is fixed. Cell pointers and tile positions in the model change at once, while the
// pictures catch up through delayed actions; m_bBusy refuses touches until the new tile has grown.
ze::Scene* MergeScene::s_pScene = nullptr;

namespace {
// Marks slides, so that a tile's earlier slide can be stopped without ending its other actions.
const int kMoveTag = 10;
const float kFlyTime = 0.15f;    // a tile flying in, plus 0.1 s per wave
const float kWaveStep = 0.1f;    // each wave starts this much later
const float kPopDelay = 0.15f;   // the centre shows its new number, plus 0.2 s per wave
const float kPopStep = 0.2f;
const float kCloseTime = 0.15f;  // the lines closing up
const float kScaleIn = 0.1f;     // the new tile
}  // namespace

ze::Scene* MergeScene::createScene() { return ModeScene_Get<MergeScene>(s_pScene, kSceneTag, "merge_scene"); }

MergeScene* MergeScene::getInstance() { return ModeScene_Layer<MergeScene>(s_pScene, kSceneTag); }

bool MergeScene::init() { return NZoltUI::init(); }

void MergeScene::initUI() {
    m_bItemsEnabled = true;
    NZoltUI::initUI();
}

void MergeScene::onEnter() {
    NZoltUI::onEnter();
    // A cached board that has left the created state keeps its game when the scene is entered
    // again.
    if (m_nGameState != ZOLT_STATE_CREATED) return;
    if (m_pSettings->getIntegerForKey(CurGameSet.keyBestScore, -1) < 1) showGuide();
    initGame(false);
}

// Loops pass 0 to 3 as the direction. The default branch serves MERGE_DOWN and would also catch a
// value outside that range.
std::vector<BlockSprite*>* MergeScene::list(int dir) {
    switch (dir) {
        case MERGE_LEFT: return &m_listLeft;
        case MERGE_UP: return &m_listUp;
        case MERGE_RIGHT: return &m_listRight;
        default: return &m_listDown;
    }
}

void MergeScene::showHint() {
    if (!m_pHintText) return;
    // Besides choosing the finish text, this keeps the index into NUMBER_VALS within bounds.
    if (m_nTargetIdx > MAX_VALUE_INDEX || m_nTargetIdx < 0) {
        m_pHintText->setString(Ln_TipFinish ? Ln_TipFinish : "");
        return;
    }
    char buf[256];
    // The language string serves as the format, so it must take exactly one integer. Text beyond
    // 255 characters is cut off.
    snprintf(buf, sizeof buf, Ln_ChallangeHighScroe ? Ln_ChallangeHighScroe : "%d", NUMBER_VALS[m_nTargetIdx]);
    m_pHintText->setString(buf);
}

void MergeScene::initGame(bool restart) {
    resetGameState();
    for (int d = 0; d < 4; ++d) list(d)->clear();

    bool resumed = loadBoard(restart);
    if (!resumed) {
        initRandomBlock();
        saveGame();
        Stat_GameStartTimes(CurGameSet.gameKey);
    }
    enterPlay();
    showHint();
}

void MergeScene::initRandomBlock() {
    const int cells = m_col * m_row;
    for (int n = 0; n < 5; ++n) {
        if (m_grid.emptyCount() == 0) return;  // a board smaller than five cells is simply full
        // Draws again until the cell is empty; the check above guarantees that there is one, so
        // the loop can end. The index is column * m_row + row: on a 5x5 board 13 means column 2,
        // row 3.
        unsigned i = PUB_GetRandWithRange(0, unsigned(cells - 1));
        while (m_grid.cells[i] >= 0) i = PUB_GetRandWithRange(0, unsigned(cells - 1));
        int c = int(i) / m_row, r = int(i) % m_row;
        // The first two tiles share value index 1, so the opening has at least one equal pair.
        if (n < 2) placeTile(c, r, 1);
        else placeSpawnTile(c, r);
    }
}

void MergeScene::randomAddBlock(float delay) {
    m_nStepCount += 1;
    int c = 0, r = 0;
    BlockSprite* tile = BoardRules_PickSpawnCell(m_grid, &c, &r) ? placeSpawnTile(c, r) : nullptr;
    // With no tile to wait for, the board has to be freed here, as no callback will do it.
    if (!tile) {
        m_bBusy = false;
        return;
    }
    // Read before the scale is set to 0, since it is the size to grow back to.
    float full = tile->getScale();  // the size of the tiles already resting on the board
    tile->setScale(0);
    if (delay > 0) {
        tile->runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::ScaleTo::create(kScaleIn, full),
                                             ze::CallFunc::create([this]() { m_bBusy = false; })));
    } else {
        tile->setScale(full);
        m_bBusy = false;
    }
}

bool MergeScene::onTouchBegan(ze::Touch* touch, ze::Event*) {
    if (!m_bTouchEnable || m_nGameState != ZOLT_STATE_PLAYING || m_bBusy) return false;
    MatrixPt pt = getPosPtByPoint(touch->getLocation());
    if (pt.col < 0 || pt.row < 0 || m_grid.at(pt.col, pt.row) >= 0) return false;
    m_centerPos = pt;
    searchFourDirBlockList(pt);
    // With no tile in the row or column nothing could move, so the touch costs no turn.
    if (m_listLeft.empty() && m_listUp.empty() && m_listRight.empty() && m_listDown.empty()) return false;
    m_bBusy = true;
    checkMergeFourSideBlocks();
    // Not claimed: this mode does nothing with moves and ends of touches.
    return false;
}

void MergeScene::onTouchMoved(ze::Touch*, ze::Event*) {}

void MergeScene::onTouchEnded(ze::Touch*, ze::Event*) {}

// The lists run from the far edge inwards, so back() is the nearest tile and pop_back() uses it
// up. For a touch at (2, 2) with tiles in columns 0 and 1 of that row, the left list is (0, 2),
// (1, 2).
void MergeScene::searchFourDirBlockList(MatrixPt pt) {
    MergeLines lines;
    MergeRules_Search(m_grid, pt.col, pt.row, lines);
    for (int d = 0; d < 4; ++d) {
        std::vector<BlockSprite*>& l = *list(d);
        l.clear();
        for (const MatrixPt& p : lines.line[d]) l.push_back(m_pCells[p.col * m_row + p.row]);
    }
}

int MergeScene::doMergeFourSideBlocks(const MergeOutcome& out) {
    BlockSprite* centre = list(out.centreDir)->back();
    const int centreDir = out.centreDir;
    const std::vector<MergeWave>& waves = out.waves;
    const ze::Vec2 target = getCellPosition(m_centerPos.col, m_centerPos.row);
    const int centreCell = m_centerPos.col * m_row + m_centerPos.row;

    // Wave 0 always brings the centre in, whether or not anything joins it.
    {
        MatrixPt from = centre->getMyPoint();
        // A slide still running is stopped and the tile set on its own cell, so the flight starts
        // from where the model has it.
        centre->stopActionByTag(kMoveTag);
        centre->setPosition(getCellPosition(from.col, from.row));
        ze::Action* move = ze::MoveTo::create(kFlyTime, target);
        move->setTag(kMoveTag);
        centre->runAction(move);
        m_pCells[from.col * m_row + from.row] = nullptr;
        m_pCells[centreCell] = centre;
        centre->setMyPoint(m_centerPos);
        // Taken off its line, so that it can neither join itself nor be moved again when the lines
        // close up.
        list(centreDir)->pop_back();
    }
    // Wave k waits 0.1k s and flies 0.1k + 0.15 s, landing just as the centre's number changes at
    // 0.15 + 0.2k s. For k = 2 that is 0.2 + 0.35 = 0.55 s on both sides.
    for (size_t k = 0; k < waves.size(); ++k) {
        const float wait = kWaveStep * float(k), fly = kWaveStep * float(k) + kFlyTime;
        for (int d : waves[k].joined) {
            std::vector<BlockSprite*>& l = *list(d);
            if (l.empty()) continue;
            BlockSprite* tile = l.back();
            l.pop_back();
            MatrixPt from = tile->getMyPoint();
            m_pCells[from.col * m_row + from.row] = nullptr;
            tile->stopActionByTag(kMoveTag);
            tile->setPosition(getCellPosition(from.col, from.row));
            // Under the centre while it flies, so the merged tile stays on top.
            tile->setLocalZOrder(centre->getLocalZOrder() - 1);
            tile->runAction(ze::Sequence::create(ze::DelayTime::create(wait), ze::MoveTo::create(fly, target),
                                                 ze::CallFunc::create([this, tile]() { clearUpCallBack(tile); })));
        }
        centre->runModifyNumberAction(waves[k].newIdx, kPopDelay + kPopStep * float(k));
        addTotalScore(waves[k].gain);
    }
    // 0 means that the centre tile moved in but nothing merged with it.
    return int(waves.size());
}

void MergeScene::doMoveFourSideBlocks(BlockSprite* centre, float delay) {
    doMoveBlocks(centre, m_listLeft, delay, MERGE_LEFT);
    doMoveBlocks(centre, m_listUp, delay, MERGE_UP);
    doMoveBlocks(centre, m_listRight, delay, MERGE_RIGHT);
    doMoveBlocks(centre, m_listDown, delay, MERGE_DOWN);
}

void MergeScene::doMoveBlocks(BlockSprite*, std::vector<BlockSprite*>& tiles, float delay, int dir) {
    if (tiles.empty()) return;
    // Reversed so that position i matches the distance i + 1 from the touched cell: with the
    // centre at column 3, the nearest tile on the left goes to column 2 and the next to column 1.
    std::vector<BlockSprite*> nearFirst(tiles.rbegin(), tiles.rend());
    tiles.swap(nearFirst);
    for (size_t i = 0; i < tiles.size(); ++i) {
        BlockSprite* tile = tiles[i];
        MatrixPt from = tile->getMyPoint();
        MatrixPt to = MergeRules_Step(m_centerPos.col, m_centerPos.row, dir, int(i) + 1);
        tile->stopActionByTag(kMoveTag);
        tile->setPosition(getCellPosition(from.col, from.row));
        ze::Action* move = ze::Sequence::create(ze::DelayTime::create(delay),
                                                ze::MoveTo::create(kCloseTime, getCellPosition(to.col, to.row)));
        move->setTag(kMoveTag);
        tile->runAction(move);
        // Clearing comes before writing, because a tile already in place has equal `from` and `to`
        // and would otherwise erase itself. Going nearest first means that no tile is written over
        // one still waiting to move.
        m_pCells[from.col * m_row + from.row] = nullptr;
        m_pCells[to.col * m_row + to.row] = tile;
        tile->setMyPoint(to);
    }
}

void MergeScene::checkMergeFourSideBlocks() {
    // The tile lists were read from the model before the rule changes it.
    MergeOutcome out;
    // The list check matters because back() is called on it next, here and in
    // doMergeFourSideBlocks.
    if (!MergeRules_Apply(m_grid, m_centerPos.col, m_centerPos.row, out) || list(out.centreDir)->empty()) {
        m_bBusy = false;
        return;
    }
    // Fetched now, since doMergeFourSideBlocks pops this tile from its list.
    BlockSprite* centre = list(out.centreDir)->back();
    ze::log("m_centerPos=%d,%d", m_centerPos.col, m_centerPos.row);
    int n = doMergeFourSideBlocks(out);
    // The lines wait 0.1 s per merging wave; after a plain move they close at once.
    doMoveFourSideBlocks(centre, float(n) * kWaveStep);
    for (int d = 0; d < 4; ++d) list(d)->clear();
    playSound(n >= 1 ? SOUND_MERGE : SOUND_MOVE, false);
    m_fLastSpawnDelay = MergeRules_SpawnDelay(n);
    // The new tile enters the model during this call and only its picture is delayed. The
    // full-board check and the save therefore have to come after it, or they would miss that tile.
    randomAddBlock(m_fLastSpawnDelay);
    checkGameOver();
    saveGame();
}

int MergeScene::checkGameOverResult() {
    // Equal neighbours do not matter here: a move needs an empty cell to touch, so a full board
    // ends the game.
    if (m_grid.emptyCount() > 0) return 0;
    NZoltUI::checkGameOver();
    return 1;
}
