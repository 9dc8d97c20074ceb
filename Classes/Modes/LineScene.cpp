// The line board: the drawn path (LineRules_Offer on the model), its release through
// LineRules_Merge with the travelling tile's hops replayed, the refill and the game-over hint. The
// rules are in Modes/Rules/LineRules.
#include "Modes/LineScene.h"

#include <algorithm>
#include <cstdio>

#include "BaseHelper/BaseHelper.h"
#include "Modes/Rules/LineRules.h"
#include "Shell/LangDict.h"
#include "Shell/ModeSceneCache.h"
#include "Shell/StatHelper.h"
#include "core/Action.h"
#include "core/Director.h"
#include "platform/Settings.h"

ze::Scene* LineScene::s_pScene = nullptr;

// The layer's wait for the refill; a restart cuts it short.
static const int kRefillTag = 41;

ze::Scene* LineScene::createScene() { return ModeScene_Get<LineScene>(s_pScene, kSceneTag, "line_scene"); }

LineScene* LineScene::getInstance() { return ModeScene_Layer<LineScene>(s_pScene, kSceneTag); }

bool LineScene::init() { return NZoltUI::init(); }

void LineScene::initUI() {
    m_bItemsEnabled = false;  // no undo or halve on this board
    NZoltUI::initUI();
    placeHintAboveBoard(30, Ln_Line_StartHint);
}

void LineScene::onEnter() {
    NZoltUI::onEnter();
    if (m_nGameState != ZOLT_STATE_CREATED) return;
    if (m_pSettings->getIntegerForKey(CurGameSet.keyBestScore, -1) < 1) showGuide();
    initGame(false);
}

void LineScene::dropPendingRelease() {
    stopActionByTag(kRefillTag);
    for (BlockSprite* t : m_vecSwallowed) t->removeFromParent();
    m_vecSwallowed.clear();
}

void LineScene::initGame(bool restart) {
    resetGameState();
    // A restart during a release: the travelling tile left with the cells, its prey goes too.
    dropPendingRelease();
    m_vecPath.clear();

    bool resumed = loadBoard(restart);
    if (!resumed) {
        initRandomBlock();
        saveGame();
        Stat_GameStartTimes(CurGameSet.gameKey);
    } else {
        // This board is always full; a damaged save that left holes gets them filled.
        initRandomBlock();
    }
    enterPlay();

    if (!m_pPreview) {
        m_pPreview = BlockSprite::createNumber(0, -1, -1, true);
        if (m_pPreview) {
            addChild(m_pPreview);
            m_pPreview->setPosition(previewPosition());
            m_pPreview->setColor(BLOCK_COLORS[1]);
        }
    }
    // A saved board with no pair left (the process ended before its game over) ends now.
    if (resumed && checkGameOverResult() != 0) saveGame();
}

ze::Vec2 LineScene::previewPosition() const {
    // Just above the top-left cell the tile would cover the restart button of our layout; it
    // takes the place of the item buttons this board does not show instead, right-aligned with
    // the board.
    ze::Vec2 above = getCellPosition(0, m_row) + ze::Vec2(-5, 50);
    ze::Node* slot = m_pBtnHalf ? static_cast<ze::Node*>(m_pBtnHalf) : m_pBtnUndo;
    if (!slot || !slot->getParent()) return above;
    ze::Vec2 at = slot->getParent()->convertToWorldSpace(slot->getPosition());
    float right = m_mapPos.x + m_col * getCellSize().width;
    return ze::Vec2(right - getBlockSize().width / 2, at.y);
}

void LineScene::initRandomBlock() {
    for (int c = 0; c < m_col; ++c)
        for (int r = 0; r < m_row; ++r)
            if (m_grid.at(c, r) < 0) placeSpawnTile(c, r);
}

void LineScene::randomAddBlock(float delay) {
    m_nStepCount += 1;
    for (int c = 0; c < m_col; ++c)
        for (int r = 0; r < m_row; ++r)
            if (m_grid.at(c, r) < 0) placeGrowingTile(c, r, delay, kHopTime);
    ze::Action* wait = ze::Sequence::create(ze::DelayTime::create(delay), ze::CallFunc::create([this]() {
                                                m_bBusy = false;
                                                checkGameOver();
                                                saveGame();
                                            }));
    wait->setTag(kRefillTag);
    runAction(wait);
}

int LineScene::checkGameOverResult() {
    if (LineRules_HasMove(m_grid)) return 0;
    if (m_pHintText) {
        m_pHintText->setString(Ln_Line_OverHint ? Ln_Line_OverHint : "");
        m_pHintText->setTextColor(ze::Color4B(255, 0, 0, 255));
        m_pHintText->setVisible(true);
    }
    NZoltUI::checkGameOver();
    return 1;
}

// ---- the path ----------------------------------------------------------------------------------

bool LineScene::onTouchBegan(ze::Touch* touch, ze::Event*) {
    if (!m_bTouchEnable || m_nGameState != ZOLT_STATE_PLAYING || m_bBusy) return false;
    MatrixPt p = getPosPtByPoint(touch->getLocation());
    if (p.col < 0) return false;
    BlockSprite* tile = getCell(p.col, p.row);
    if (!tile) return false;
    m_vecPath.clear();
    m_bBusy = true;
    selectedBlock(tile);
    return true;
}

void LineScene::onTouchMoved(ze::Touch* touch, ze::Event*) {
    MatrixPt p = getPosPtByPoint(touch->getLocation());
    if (p.col < 0) return;
    if (BlockSprite* tile = getCell(p.col, p.row)) selectedBlock(tile);
}

void LineScene::onTouchEnded(ze::Touch*, ze::Event*) {
    size_t n = m_vecPath.size();
    if (n == 1)
        unselectedBlock();
    else if (n >= 2)
        releasePath();
    m_vecPath.clear();
}

void LineScene::selectedBlock(BlockSprite* tile) {
    if (!tile) return;
    std::vector<MatrixPt> cells = pathCells();
    MatrixPt p = tile->getMyPoint();
    switch (LineRules_Offer(m_grid, cells, p.col, p.row)) {
        case LINE_PATH_IGNORED:
            return;
        case LINE_PATH_STARTED:
            m_vecPath.push_back(tile);
            tile->selected();
            if (m_pPreview) m_pPreview->modifyNumber(tile->getMyIdx());
            break;
        case LINE_PATH_APPENDED:
            m_vecPath.push_back(tile);
            tile->selected();
            break;
        case LINE_PATH_CUT:
            for (size_t i = cells.size(); i < m_vecPath.size(); ++i) m_vecPath[i]->unselected();
            m_vecPath.resize(cells.size());
            break;
    }
    showPathValue();
}

void LineScene::showPathValue() {
    if (m_vecPath.empty()) return;
    int n = int(m_vecPath.size());
    int shown = LineRules_ResultIndex(m_vecPath.front()->getMyIdx(), n);
    if (m_pPreview) m_pPreview->modifyNumber(shown);
    if (!m_pHintText) return;
    if (n < 2) {
        m_pHintText->setVisible(false);
        return;
    }
    char buf[256];
    snprintf(buf, sizeof buf, Ln_Line_ScoreHint ? Ln_Line_ScoreHint : "%i %i %i", n, NUMBER_VALS[shown], n);
    m_pHintText->setString(buf);
    m_pHintText->setTextColor(ze::Color4B(0, 0, 0, 255));
    m_pHintText->setVisible(true);
}

void LineScene::unselectedBlock() {
    for (BlockSprite* t : m_vecPath) t->unselected();
    m_bBusy = false;
}

void LineScene::changeBlock(BlockSprite* tile, int base, int count, bool last) {
    if (tile) {
        int now = tile->getMyIdx();
        int next = LineRules_StepIndex(now, base, count);
        if (next != now) tile->addNumber(next - now);
    }
    if (!last) return;
    // The refill's game-over test can run in the same frame as the last hop, before it: its
    // message stays.
    if (m_pHintText && m_nGameState != ZOLT_STATE_OVER) m_pHintText->setVisible(false);
    playSound(SOUND_MERGE, false);
}

std::vector<MatrixPt> LineScene::pathCells() const {
    std::vector<MatrixPt> cells;
    cells.reserve(m_vecPath.size() + 1);
    for (BlockSprite* t : m_vecPath) cells.push_back(t->getMyPoint());
    return cells;
}

void LineScene::releasePath() {
    int n = int(m_vecPath.size());
    BlockSprite* first = m_vecPath.front();
    int base = first->getMyIdx();
    // The model takes the whole release at once; the travelling tile shows it hop by hop.
    LineRules_Merge(m_grid, pathCells());
    first->unselected();
    // Drawn over the tiles it swallows.
    first->setLocalZOrder(101);
    MatrixPt start = first->getMyPoint();
    m_pCells[start.col * m_row + start.row] = nullptr;
    for (int k = 1; k < n; ++k) {
        BlockSprite* prey = m_vecPath[size_t(k)];
        MatrixPt at = prey->getMyPoint();
        m_pCells[at.col * m_row + at.row] = nullptr;
        m_vecSwallowed.push_back(prey);
        bool last = k == n - 1;
        first->runAction(ze::Sequence::create(
            ze::DelayTime::create(k * kHopTime), ze::MoveTo::create(kHopTime, prey->getPosition()),
            ze::CallFunc::create([this, first, base, k, last]() { changeBlock(first, base, k + 1, last); }),
            ze::CallFunc::create([this, prey]() {
                auto it = std::find(m_vecSwallowed.begin(), m_vecSwallowed.end(), prey);
                if (it != m_vecSwallowed.end()) m_vecSwallowed.erase(it);
                prey->removeFromParent();
            })));
    }
    MatrixPt end = m_vecPath.back()->getMyPoint();
    m_pCells[end.col * m_row + end.row] = first;
    first->setMyPoint(end);
    addTotalScore(LineRules_Score(base, n));
    randomAddBlock(n * kHopTime);
}
