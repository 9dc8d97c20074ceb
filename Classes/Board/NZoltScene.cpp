// The classic slide-and-merge boards: swipes and arrow keys run BoardRules_Slide on the model and
// the tiles replay its steps; the spawn, the target hint and the dead-board test. The slide itself
// is in Board/Rules; the shared board parts in NZoltUI and BoardCore.
#include "Board/NZoltScene.h"

#include <cmath>
#include <cstdlib>

#include "Board/BoardControls.h"
#include "Gold/GameItem.h"
#include "Shell/LangDict.h"
#include "Shell/ModeSceneCache.h"
#include "Shell/StatHelper.h"
#include "core/Action.h"
#include "core/Director.h"
#include "platform/Audio.h"
#include "platform/Settings.h"

// Turns swipes and arrow keys into moves on m_grid and makes the tiles repeat them. Input reaches
// moveBlocks, which marks the board busy, runs slide, and after a move that changed something
// spawns a tile, tests for a dead board and saves. BoardRules_Slide changes the grid first and
// leaves its steps in m_slide; slide then replays them on m_pCells, so grid and tiles agree again
// only after its loop. The first onEnter starts the game through initGame, while the state is
// still ZOLT_STATE_CREATED.
ze::Scene* NZoltScene::s_pScene = nullptr;

// Marks the slide action, so that slide can stop it without stopping a tile's scaling.
static const int kMoveTag = 10;

ze::Scene* NZoltScene::createScene() { return ModeScene_Get<NZoltScene>(s_pScene, kSceneTag, "board_scene"); }

NZoltScene* NZoltScene::getInstance() { return ModeScene_Layer<NZoltScene>(s_pScene, kSceneTag); }

bool NZoltScene::init() { return NZoltUI::init(); }

void NZoltScene::initUI() {
    // Must come before the base initUI, which reads the flag to wire the undo and halve buttons or
    // hide them.
    m_bItemsEnabled = true;
    NZoltUI::initUI();
}

void NZoltScene::onEnter() {
    NZoltUI::onEnter();
    // The scene can be entered again, for instance when the leaderboard over it closes; the state
    // has moved on by then and the running game is kept.
    if (m_nGameState != ZOLT_STATE_CREATED) return;
    int best4 = m_pSettings->getIntegerForKey(GAME_SET_MODE_44.keyBestScore, -1);
    int best44 = m_pSettings->getIntegerForKey(GAME_SET_MODE_44S.keyBestScore, -1);
    int best5 = m_pSettings->getIntegerForKey(GAME_SET_MODE_55.keyBestScore, -1);
    // A missing score reads as -1, so the guide appears only while none of the three modes has a
    // best score of 1 or more.
    if (best4 < 1 && best44 < 1 && best5 < 1) showGuide();
    initGame(false);
}

void NZoltScene::showHint() {
    if (!m_pHintText) return;
    // Past the last index there is no tile left to aim for, and the finishing text is shown
    // instead.
    if (m_nTargetIdx <= MAX_VALUE_INDEX) {
        char buf[256];
        snprintf(buf, sizeof buf, Ln_ChallangeHighScroe ? Ln_ChallangeHighScroe : "%d", NUMBER_VALS[m_nTargetIdx]);
        m_pHintText->setString(buf);
    } else {
        m_pHintText->setString(Ln_TipFinish ? Ln_TipFinish : "");
    }
}

void NZoltScene::initGame(bool restart) {
    resetGameState();

    bool resumed = loadBoard(restart);
    // Only a new board gets a first tile and counts as a started game. It is saved at once, so it
    // can be resumed even if the player leaves before moving.
    if (!resumed) {
        initRandomBlock();
        saveGame();
        Stat_GameStartTimes(CurGameSet.gameKey);
    }
    enterPlay();
    showHint();

    // One pulse takes 0.5 + 0.5 + 0.5 = 1.5 s, so ten last 15 s unless offerItem stops them
    // earlier.
    if (getUseGameItemCount() == 0) {
        for (ze::ui::Button* b : {m_pBtnHalf, m_pBtnUndo}) {
            if (!b) continue;
            b->runAction(ze::Repeat::create(
                ze::Sequence::create(ze::DelayTime::create(0.5f), ze::ScaleTo::create(0.5f, 1.2f),
                                     ze::ScaleTo::create(0.5f, 1.0f)),
                10));
        }
    }
}

void NZoltScene::initRandomBlock() {
    int c = 0, r = 0;
    if (BoardRules_PickFirstCell(m_grid, &c, &r)) placeSpawnTile(c, r);
}

// The new tile enters grid and cells immediately; delay holds back only its growth. The dead-board
// test that follows in moveBlocks therefore already sees it.
void NZoltScene::randomAddBlock(float delay) {
    m_nStepCount += 1;
    int c = 0, r = 0;
    if (BoardRules_PickSpawnCell(m_grid, &c, &r)) placeGrowingTile(c, r, delay, 0.1f);
    m_bBusy = false;
}

bool NZoltScene::onTouchBegan(ze::Touch* touch, ze::Event*) {
    if (!m_bTouchEnable || m_nGameState != ZOLT_STATE_PLAYING || m_bBusy) return false;
    m_touchBegan = touch->getLocation();
    // A value unlike the touch's start means that this touch has not moved the board yet.
    m_lastHandled = ze::Vec2(-1, -1);
    return true;
}

void NZoltScene::onTouchMoved(ze::Touch* touch, ze::Event*) {
    if (!m_bTouchEnable || m_nGameState != ZOLT_STATE_PLAYING || m_bBusy) return;
    if (m_lastHandled == m_touchBegan) return;  // this touch has made its move
    ze::Vec2 now = touch->getLocation();
    float dx = now.x - m_touchBegan.x, dy = now.y - m_touchBegan.y;
    // Counts whole steps of 60 on each axis, and a tie goes to the vertical. For example dx 130,
    // dy 70 gives 2 and 1, a move right; dx 70, dy -65 gives 1 and 1, a move to the bottom.
    int sx = int(std::fabs(dx) / kSwipeStep), sy = int(std::fabs(dy) / kSwipeStep);
    MOVE_DIR dir;
    if (sx >= 1 && sx > sy)
        dir = dx > 0 ? MOVE_RIGHT : MOVE_LEFT;
    else if (sy >= 1)
        dir = dy > 0 ? MOVE_TOP : MOVE_BOTTOM;
    else
        return;
    moveBlocks(dir);
    // Set even when no tile could move, so one touch gets one try.
    m_lastHandled = m_touchBegan;
}

void NZoltScene::onTouchEnded(ze::Touch*, ze::Event*) {}

void NZoltScene::onKeyPressed(int keyCode, ze::Event* event) {
    MOVE_DIR dir;
    if (!BoardControls_KeyDirection(keyCode, &dir)) {
        NZoltUI::onKeyPressed(keyCode, event);
        return;
    }
    // The state stays PLAYING while the halve overlay is up, so boardTakesKeys has to be asked as
    // well.
    if (!m_bTouchEnable || m_nGameState != ZOLT_STATE_PLAYING || m_bBusy || !boardTakesKeys()) return;
    moveBlocks(dir);
}

int NZoltScene::moveBlocks(MOVE_DIR dir) {
    m_bBusy = true;
    int made = 0;
    switch (dir) {
        case MOVE_TOP: made = moveTop(); break;
        case MOVE_BOTTOM: made = moveBottom(); break;
        case MOVE_LEFT: made = moveLeft(); break;
        case MOVE_RIGHT: made = moveRight(); break;
    }
    if (made > 0) {
        // The spawn comes before the test because it can fill the last free cell, and the save
        // comes last so that it holds the new tile.
        randomAddBlock(0.07f);
        m_nStepCount += 1;
        checkGameOver();
        saveGame();
    } else {
        m_bBusy = false;
        // Nothing moved, so nothing is spawned, but a board that is already dead is still found
        // and ended here.
        if (checkGameOverResult() != 0) saveGame();
    }
    return made;
}

int NZoltScene::slide(MOVE_DIR dir) {
    BoardRules_Slide(m_grid, dir, m_slide);
    float full = getBlockSize().width;
    for (const SlideStep& st : m_slide.steps) {
        // Cells are stored column by column: with 4 rows, column 2, row 1 is 2 * 4 + 1 = 9.
        int from = st.fromC * m_row + st.fromR, to = st.toC * m_row + st.toR;
        BlockSprite* src = m_pCells[from];
        if (!src) continue;
        ze::Vec2 target = getCellPosition(st.toC, st.toR);
        if (!st.merged) {
            // The tile's slot and point change now; the animation only catches up with them.
            moveCell(MatrixPt{st.fromC, st.fromR}, MatrixPt{st.toC, st.toR});
            // A tile still sliding from the last move is snapped to its old cell first.
            src->stopActionByTag(kMoveTag);
            src->setPosition(getCellPosition(st.fromC, st.fromR));
            ze::Action* move = ze::MoveTo::create(0.035f, target);
            move->setTag(kMoveTag);
            src->runAction(move);
            continue;
        }
        // The merged tile shows the index the rule gave its cell.
        BlockSprite* dst = m_pCells[to];
        int index = m_grid.at(st.toC, st.toR);
        // If the tile already shows the final index, the growth and the target check are not
        // repeated.
        if (dst && dst->getMyIdx() != index) {
            dst->setScale(0);
            dst->modifyNumber(index);
            dst->runAction(ze::ScaleTo::create(0.1f, full / dst->getContentSize().width));
            checkLevel(index);
        }
        src->stopActionByTag(kMoveTag);
        src->runAction(ze::Sequence::create(ze::MoveTo::create(0.035f, target),
                                            ze::CallFunc::create([this, src]() { clearUpCallBack(src); })));
        // The slot is emptied now and not when the slide ends, so a spawn or the next move does
        // not find the vanishing tile.
        m_pCells[from] = nullptr;
    }
    // Skipping a gain of 0 keeps a plain move from showing "+0".
    if (m_slide.gain > 0) addTotalScore(m_slide.gain);
    if (ze::AudioEngine* audio = ze::AudioEngine::getInstance()) {
        audio->stopAllEffects();
        if (Is_OpenSound) {
            if (m_slide.merges > 0)
                audio->playEffect(SOUND_MERGE);
            else if (m_slide.moves > 0)
                audio->playEffect(SOUND_MOVE);
        }
    }
    return m_slide.total();
}

// Reaching the target sets the next one just above the tile made: with target 10, a new 10 gives
// 11, while a 9 changes nothing.
void NZoltScene::checkLevel(int index) {
    if (index < m_nTargetIdx) return;
    m_nTargetIdx = index + 1;
    showHint();
    if (m_pHintText)
        m_pHintText->runAction(ze::Sequence::create(ze::ScaleTo::create(0.1f, 1.2f), ze::ScaleTo::create(0.1f, 1.0f)));
}

int NZoltScene::getFourSideSameBlockSize(BlockSprite* tile) {
    if (!tile) return 0;
    MatrixPt p = tile->getMyPoint();
    return BoardRules_EqualNeighbours(m_grid, p.col, p.row);
}

int NZoltScene::checkGameOverResult() {
    if (!BoardRules_IsDead(m_grid)) return 0;
    // The base version is named explicitly, because this class's checkGameOver calls this method
    // and a plain call would never end.
    NZoltUI::checkGameOver();
    return 1;
}
