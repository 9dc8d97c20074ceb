// The line-up board: the drawn path over tiles and empty cells, its release through
// LineUpRules_Release with the hops replayed, the two new tiles, and the two-move tutorial. The
// rules are in Modes/Rules/LineUpRules.
#include "Modes/LineUpScene.h"

#include <algorithm>

#include "BaseHelper/BaseHelper.h"
#include "GuideUI/CPromptUI.h"
#include "Shell/LangDict.h"
#include "Shell/ModeSceneCache.h"
#include "Shell/StatHelper.h"
#include "core/Action.h"
#include "core/Director.h"
#include "platform/Settings.h"

// Turns one drag across the board into one move, kept in step over two records: the values in
// m_grid and the tile pointers in m_pCells. Touch handlers offer cells to the rules and mirror
// each answer in m_vecPath. On release the rule's result goes into the arrays at once, while the
// hops on screen run later as delayed actions. The board-level delayed steps compare m_nSerial, so
// those of an earlier game do nothing. A tutorial game limits its first two moves to fixed cells
// and takes the same path otherwise.
ze::Scene* LineUpScene::s_pScene = nullptr;

namespace {

// The tutorial asks for these cells at move counters 0 and 1.
const MatrixPt kGuideCells[2][3] = {{{1, 2}, {2, 2}, {3, 2}}, {{3, 2}, {3, 3}, {3, 4}}};

bool samePt(MatrixPt a, MatrixPt b) { return a.col == b.col && a.row == b.row; }

}  // namespace

ze::Scene* LineUpScene::createScene() { return ModeScene_Get<LineUpScene>(s_pScene, kSceneTag, "lineup_scene"); }

LineUpScene* LineUpScene::getInstance() { return ModeScene_Layer<LineUpScene>(s_pScene, kSceneTag); }

bool LineUpScene::init() { return NZoltUI::init(); }

void LineUpScene::initUI() {
    // Set before the base call, so that the value already holds wherever the base set-up reads it.
    m_bItemsEnabled = false;
    NZoltUI::initUI();
    placeHintAboveBoard(20, Ln_LineUp_StartHint);
}

void LineUpScene::onEnter() {
    NZoltUI::onEnter();
    // The scene is cached and can be entered again; only a board still in the created state starts
    // a game, so one in progress is not reset.
    if (m_nGameState != ZOLT_STATE_CREATED) return;
    // A missing record reads as -1, so no record and a stored 0 both count as a new player.
    if (m_pSettings->getIntegerForKey(CurGameSet.keyBestScore, -1) < 1) {
        showGuide();
        // Must be set before initGame, which reads it to choose between the random opening and the
        // tutorial tiles.
        m_bGuideGame = true;
    }
    initGame(false);
}

void LineUpScene::initGame(bool restart) {
    resetGameState();
    // A move still travelling when the restart came must not land on the new game.
    m_nSerial += 1;
    for (BlockSprite* t : m_vecSwallowed) t->removeFromParent();
    m_vecSwallowed.clear();
    // An empty cell of a released path loses its highlight only when the travelling tile lands on
    // it, and m_vecPath is already cleared by then. A restart in mid-run therefore has to sweep
    // the background cells themselves.
    for (int i = 0; m_pBgCells && i < m_col * m_row; ++i)
        if (m_pBgCells[i] && m_pBgCells[i]->isSelected()) m_pBgCells[i]->unselected();
    removePrompt();
    clearPath();
    if (m_pPreview) m_pPreview->setVisible(false);
    BlockSprite::resetRandNumber();

    bool resumed = loadBoard(restart);
    if (!resumed) {
        if (!m_bGuideGame) {
            initRandomBlock();
            // Only the random opening is saved here. This class first saves a tutorial game in the
            // delayed step after its second move.
            saveGame();
        } else {
            showGuideGame(m_nStepCount);
        }
        Stat_GameStartTimes(CurGameSet.gameKey);
    }
    enterPlay();

    // Built with the first game and reused by later ones. A failed creation leaves it null, which
    // is why the other uses check it.
    if (!m_pPreview) {
        m_pPreview = BlockSprite::createNumber(0, 0, m_row, true);
        if (m_pPreview) {
            m_pPreview->setName("lineup_preview");
            addChild(m_pPreview);
            // Just above the board's top-left cell it would cover the restart button of this
            // layout; it takes the place of the halve button, which this mode hides.
            ze::Vec2 at = getCellPosition(0, m_row) + ze::Vec2(-5, 50);
            // The button's position is relative to its own parent, hence the way through world
            // space. Using the result as a child position relies on this layer lying unscaled at
            // the origin.
            if (m_pBtnHalf) at = m_pBtnHalf->getParent()->convertToWorldSpace(m_pBtnHalf->getPosition());
            m_pPreview->setPosition(at);
            m_pPreview->setColor(BLOCK_COLORS[1]);
            // It shows only while a path is drawn.
            m_pPreview->setVisible(false);
        }
    }
}

void LineUpScene::initRandomBlock() {
    // The range is evaluated once, so all start cells are picked before the first tile is placed.
    for (MatrixPt p : LineUpRules_StartCells(m_grid, 6)) placeSpawnTile(p.col, p.row);
}

// Closes a move: the counter rises at once, and the board is freed only after `delay`, the time
// the hops take. Since the counter rises first, 1 in the test below means that the first tutorial
// move has just been released.
void LineUpScene::randomAddBlock(float delay) {
    m_nStepCount += 1;
    int serial = m_nSerial;
    // No random tiles arrive after the first tutorial move, so none can land in the cells the
    // second step asks for.
    if (m_bGuideGame && m_nStepCount == 1) {
        runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::CallFunc::create([this, serial]() {
                                           if (serial != m_nSerial) return;
                                           showGuideGame(1);
                                           m_bBusy = false;
                                       })));
        return;
    }
    for (MatrixPt p : LineUpRules_SpawnCells(m_grid, 2)) placeGrowingTile(p.col, p.row, delay, 0.15f);
    // Waiting keeps the game-over hint from appearing while the tile is still hopping. Saving
    // comes last, so it records the state after the check.
    runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::CallFunc::create([this, serial]() {
                                       if (serial != m_nSerial) return;
                                       m_bBusy = false;
                                       checkGameOver();
                                       saveGame();
                                   })));
}

int LineUpScene::checkGameOverResult() {
    if (!LineUpRules_IsOver(m_grid)) return 0;
    if (m_pHintText) {
        m_pHintText->setString(Ln_LineUp_OverHint ? Ln_LineUp_OverHint : "");
        m_pHintText->setTextColor(ze::Color4B(255, 0, 0, 255));
        m_pHintText->setVisible(true);
    }
    // The qualified call is needed: a plain checkGameOver() would reach this class's override,
    // which calls this method again without end.
    NZoltUI::checkGameOver();
    return 1;
}

// ---- the path ----------------------------------------------------------------------------------

bool LineUpScene::onTouchBegan(ze::Touch* touch, ze::Event*) {
    if (!m_bTouchEnable || m_nGameState != ZOLT_STATE_PLAYING || m_bBusy) return false;
    MatrixPt p = getPosPtByPoint(touch->getLocation());
    BlockSprite* tile = getCell(p.col, p.row);
    if (!tile) return false;
    if (m_bGuideGame && m_nStepCount == 0 && !samePt(p, MatrixPt{1, 2})) return false;
    clearPath();
    m_pPathStart = tile;
    m_pChainTop = tile;
    // Held from here on, so a second finger cannot start another path. A one-cell path gives it
    // back in unselectedBlock, a longer one in the delayed step of randomAddBlock.
    m_bBusy = true;
    selectedBlock(tile);
    return true;
}

void LineUpScene::onTouchMoved(ze::Touch* touch, ze::Event*) {
    if (!m_pPathStart) return;
    MatrixPt p = getPosPtByPoint(touch->getLocation());
    if (p.col < 0) return;
    // The limit of 2 also keeps the index inside kGuideCells. Other cells are ignored rather than
    // ending the path, so the drag goes on once the finger returns.
    if (m_bGuideGame && m_nStepCount < 2) {
        bool allowed = false;
        for (MatrixPt g : kGuideCells[m_nStepCount]) allowed = allowed || samePt(g, p);
        if (!allowed) return;
    }
    BlockSprite* s = getCell(p.col, p.row);
    // An empty cell has no tile, so its background cell stands in for it in m_vecPath. Later code
    // tells the two apart by getMyIdx(), which is 0 or more only for real tiles.
    if (!s) s = getBgCell(p.col, p.row);
    if (s) selectedBlock(s);
}

void LineUpScene::onTouchEnded(ze::Touch*, ze::Event*) {
    size_t n = m_vecPath.size();
    if (n == 1) unselectedBlock();
    else if (n >= 2) releasePath();
    if (m_pPreview) m_pPreview->setVisible(false);
    // Cleared without removing highlights: after a release the empty cells keep theirs until the
    // tile lands on them. The hop callbacks hold their own tile pointers and do not need this
    // list.
    m_vecPath.clear();
    m_pPathStart = nullptr;
    m_pChainTop = nullptr;
}

// Each cell with a value overwrites path.top, so it ends as the index of the last tile on the
// path: tile, empty, tile, empty gives 2. Because it reads m_grid, it has to run before the
// release changes the values.
LineUpPath LineUpScene::pathCells() const {
    LineUpPath path;
    for (size_t i = 0; i < m_vecPath.size(); ++i) {
        path.cells.push_back(m_vecPath[i]->getMyPoint());
        if (m_grid.at(path.cells.back().col, path.cells.back().row) >= 0) path.top = int(i);
    }
    return path;
}

void LineUpScene::selectedBlock(BlockSprite* s) {
    if (!s) return;
    LineUpPath path = pathCells();
    size_t before = path.size();
    LineUpOffer offer = LineUpRules_Offer(m_grid, path, s->getMyPoint());
    // The size is compared too, so an answer of LINEUP_APPENDED that left the path as it was does
    // not push the tile a second time.
    if (offer == LINEUP_APPENDED && path.size() > before) {
        m_vecPath.push_back(s);
        s->selected();
        if (s->getMyIdx() >= 0) m_pChainTop = s;
        if (m_vecPath.size() == 1) m_pPathStart = s;
    } else if (offer == LINEUP_STEPPED_BACK) {
        m_vecPath.back()->unselected();
        m_vecPath.pop_back();
        // The rule has updated its copy of the path, so path.top indexes the shortened m_vecPath.
        // A path begins on a tile, so there is a top to find.
        m_pChainTop = m_vecPath[size_t(path.top)];
    } else {
        return;
    }
    showPreview();
}

void LineUpScene::showPreview() {
    if (!m_pPreview || !m_pPathStart || !m_pChainTop) return;
    // Rebuilds the path from m_vecPath, which must therefore be up to date before this call.
    m_pPreview->modifyNumber(LineUpRules_PreviewIndex(m_grid, pathCells()));
    m_pPreview->setVisible(true);
}

// Frees the board but leaves m_vecPath filled for the caller to empty; clearPath does the reverse
// and leaves m_bBusy alone.
void LineUpScene::unselectedBlock() {
    for (BlockSprite* t : m_vecPath) t->unselected();
    m_bBusy = false;
}

void LineUpScene::clearPath() {
    for (BlockSprite* t : m_vecPath) t->unselected();
    m_vecPath.clear();
    m_pPathStart = nullptr;
    m_pChainTop = nullptr;
}

// Needs at least two cells, with one rule hop for each cell after the first. The first tile is the
// one that travels and survives.
void LineUpScene::releasePath() {
    removePrompt();
    BlockSprite* f = m_vecPath.front();
    f->unselected();
    // If the chain top is still the start, no other tile was joined and the move only crossed
    // empty cells, so it gets the move sound.
    bool plainMove = m_pChainTop == m_pPathStart;

    LineUpPath path = pathCells();
    LineUpRelease rel = LineUpRules_Release(m_grid, path);
    size_t n = m_vecPath.size();
    int serial = m_nSerial;
    int finalIdx = rel.finalIdx;
    // The travelling tile passes over the tiles it swallows.
    f->setLocalZOrder(101);

    // Hop k waits k * kHopTime and then lasts kHopTime, so hops follow without overlap. With four
    // cells they start at 0.15, 0.30 and 0.45 s, and the last lands at 0.60 s, which is n *
    // kHopTime, the total used below.
    for (size_t k = 1; k < n; ++k) {
        BlockSprite* e = m_vecPath[k];
        // Copied, because rel is gone by the time the callback runs.
        const LineUpHop hop = rel.hops[k - 1];
        bool last = k + 1 == n;
        ze::CallFunc* land = ze::CallFunc::create([this, f, e, hop, finalIdx, last]() {
            if (hop.kind == LINEUP_HOP_EMPTY) {
                e->unselected();
            } else {
                if (hop.kind == LINEUP_HOP_TOP)
                    f->runModifyNumberAction(hop.shownIdx, 0);
                else
                    f->modifyNumber(hop.shownIdx);
                // The board already holds the final value; only the picture follows the hops.
                f->setMyIdx(finalIdx);
                // Taken off the list before the tile is handed on, so a later restart does not
                // remove it again.
                auto it = std::find(m_vecSwallowed.begin(), m_vecSwallowed.end(), e);
                if (it != m_vecSwallowed.end()) m_vecSwallowed.erase(it);
                clearUpCallBack(e);
            }
            if (last) f->setLocalZOrder(100);
        });
        f->runAction(ze::Sequence::create(ze::DelayTime::create(float(k) * kHopTime),
                                          ze::MoveTo::create(kHopTime, e->getPosition()), land));
        if (e->getMyIdx() >= 0) {
            MatrixPt c = e->getMyPoint();
            m_pCells[c.col * m_row + c.row] = nullptr;
            m_vecSwallowed.push_back(e);
        }
    }
    // Every cell the tile leaves is empty at once, so the board array is final before any hop.
    m_pCells[rel.from.col * m_row + rel.from.row] = nullptr;
    // Has to follow the loop: when the path ends on a swallowed tile, the loop has just set this
    // same cell to null.
    m_pCells[rel.to.col * m_row + rel.to.row] = f;
    f->setMyPoint(rel.to);
    f->setMyIdx(finalIdx);
    addTotalScore(rel.gain);

    float total = float(n) * kHopTime;
    const char* sound = plainMove ? SOUND_MOVE : SOUND_MERGE;
    runAction(ze::Sequence::create(ze::DelayTime::create(total), ze::CallFunc::create([this, serial, sound]() {
                                       if (serial == m_nSerial) playSound(sound, false);
                                   })));
    randomAddBlock(total);
}

// ---- tutorial ----------------------------------------------------------------------------------

void LineUpScene::removePrompt() {
    // Clearing the pointer makes repeated calls harmless, so initGame, releasePath and addPrompt
    // call this without checking.
    if (!m_pPrompt) return;
    m_pPrompt->removeFromParent();
    m_pPrompt = nullptr;
}

void LineUpScene::addPrompt(MatrixPt centre, float cellsWide, float cellsHigh, MatrixPt tip, MatrixPt from,
                            MatrixPt to) {
    removePrompt();
    ze::Size cell = getCellSize();
    CPromptUI* prompt = CPromptUI::create(getCellPosition(centre.col, centre.row),
                                          ze::Size(cell.width * cellsWide, cell.height * cellsHigh),
                                          getCellPosition(tip.col, tip.row), nullptr);
    if (!prompt) return;
    prompt->setName("lineup_prompt");
    if (ze::Sprite* finger = ze::Sprite::create("guide/finger.png")) {
        finger->setName("lineup_finger");
        finger->setScale(0);
        finger->setAnchorPoint(ze::Vec2(0, 1));
        // One round takes 2.5 s: the finger appears at the start cell, slides for 1.5 s, vanishes
        // and waits 1 s.
        finger->runAction(ze::RepeatForever::create(ze::Sequence::create(
            ze::Place::create(getCellPosition(from.col, from.row)), ze::ScaleTo::create(0, 0.8f),
            ze::MoveTo::create(1.5f, getCellPosition(to.col, to.row)), ze::ScaleTo::create(0, 0),
            ze::DelayTime::create(1.0f))));
        prompt->addChild(finger, 999);
    }
    addChild(prompt, 999);
    m_pPrompt = prompt;
}

// Step 0 puts value index 1 at column 1 and index 2 at column 3 of row 2, with an empty cell
// between, so the full drag shows both a plain hop and a merge. Step 1 adds no tiles and asks for
// a drag from (3, 2) to (3, 4). Later steps do nothing.
void LineUpScene::showGuideGame(int step) {
    if (step == 0) {
        const int tiles[2][3] = {{1, 1, 2}, {2, 3, 2}};  // value index, column, row
        for (const auto& t : tiles) placeTile(t[1], t[2], t[0]);
        addPrompt(MatrixPt{2, 2}, 3, 1, MatrixPt{2, 2}, MatrixPt{1, 2}, MatrixPt{3, 2});
    } else if (step == 1) {
        addPrompt(MatrixPt{3, 3}, 1, 3, MatrixPt{4, 2}, MatrixPt{3, 2}, MatrixPt{3, 4});
    }
}
