// The drop board's controls and its clock: the fall tick, the landing and the replay of the chain
// the rules resolve, dealing the next block, and the touches and keys that steer the falling
// block. The screen, its buttons, dialogs and saved game are in TetrisScene.cpp; the rules in
// Drop/Rules.
#include <cmath>

#include "BaseHelper/BaseHelper.h"
#include "Drop/Rules/DropRules.h"
#include "Drop/TetrisScene.h"
#include "Gold/GameItemUI.h"
#include "PubFunc/PUB_Function.h"
#include "core/Action.h"
#include "core/Director.h"
#include "platform/Application.h"
#include "platform/Log.h"

// ---- clock and falling block ---------------------------------------------------------------------

bool TetrisScene::curBlockOnBoard() const {
    // A block that was dealt but has not entered yet has a point outside the grid. fallCurBlock
    // takes that as the sign to place it in the entry cell, and controlsOn refuses input until
    // then.
    if (!m_curBlock) return false;
    MatrixPt p = m_curBlock->getMyPoint();
    return p.col >= 0 && p.row >= 0 && p.col < m_col && p.row < m_row;
}

// The one gate for touches and keys. It closes while a chain plays (m_bTouchEnable), outside a
// running game, and once the block is landing or dropping (getMyCanMove is false).
bool TetrisScene::controlsOn() const {
    return m_bTouchEnable && m_nGameState == ZOLT_STATE_PLAYING && m_curBlock && m_curBlock->getMyCanMove() &&
           curBlockOnBoard();
}

void TetrisScene::update(float dt) {
    // During the fade-in the board takes no touches, so nothing may fall yet either.
    if (m_nGameState != ZOLT_STATE_PLAYING || !m_bFadedIn) return;
    // The clock adds up frame times only while the game is in play, so after a pause the fall
    // interval and the pause-time countdown go on from where they stood.
    m_fGameClock += dt;
    if (m_nPauseSeconds > 0) {
        // A stamp of 0 means no second is being counted yet, so the first frame after a purchase
        // only sets it. Each later second takes one off and stamps again; the last one puts the
        // stamp back to 0 for the next purchase.
        if (m_fPauseStamp == 0) {
            m_fPauseStamp = m_fGameClock;
        } else if (m_fGameClock - m_fPauseStamp > 1.0f) {
            m_nPauseSeconds -= 1;
            m_fPauseStamp = m_nPauseSeconds > 0 ? m_fGameClock : 0;
            refreshPauseTime();
        }
    }
    if (m_fGameClock - m_fLastFallTime > m_fFallInterval) {
        fallCurBlock();
        // Set even when fallCurBlock declined to act, so missed ticks are not made up. A frame of
        // 2 seconds likewise gives one step, not three.
        m_fLastFallTime = m_fGameClock;
    }
}

void TetrisScene::fallCurBlock() {
    if (m_nGameState != ZOLT_STATE_PLAYING || !m_curBlock || !m_curBlock->getMyCanMove() || m_bMoving) return;
    bool entering = !curBlockOnBoard();
    MatrixPt target;
    if (entering) {
        target = MatrixPt{DROP_ENTRY_COL, DROP_ENTRY_ROW};
        // Only a game resumed from a save taken with the entry cell filled gets here: the block has
        // nowhere to go, so the game ends instead of recording it outside the board.
        if (m_grid.at(target.col, target.row) >= 0) {
            checkGameOver();
            return;
        }
    } else {
        // Bought pause time holds a block that is on the board, but a waiting block still enters,
        // since this test is in the other branch. The player can go on shifting or dropping the
        // held block.
        if (m_nPauseSeconds > 0) return;
        MatrixPt p = m_curBlock->getMyPoint();
        // A tick can find the block already resting, for instance after a sideways shift stopped
        // the action that carried its landing check. The landing is then made here.
        if (p.row == 0) {
            checkFallBottomCurBlock(true);
            return;
        }
        target = MatrixPt{p.col, p.row - 1};
        if (m_grid.at(target.col, target.row) >= 0) {
            checkFallBottomCurBlock(true);
            return;
        }
    }
    // The point moves to the target at once and the sprite follows, so a drag, tap or drop during
    // the step works from the cell the block is heading for.
    m_curBlock->setMyPoint(target);
    // The step takes half the interval and the landing check follows it: at 0.72 the block slides
    // for 0.36 seconds, and the other half passes before the next tick.
    float h = m_fFallInterval * 0.5f;
    ze::Vec2 pos = getCellPosition(target.col, target.row);
    ze::Action* step;
    auto land = ze::CallFunc::create([this]() { checkFallBottomCurBlock(true); });
    if (entering) {
        // An entering block appears in the entry cell without sliding, then gets the same delayed
        // check. If the cell below is filled it lands right there, and the game ends unless the
        // chain frees the entry cell.
        m_curBlock->setPosition(pos);
        step = ze::Sequence::create(ze::DelayTime::create(h), land);
    } else {
        step = ze::Sequence::create(ze::MoveTo::create(h, pos), land);
    }
    m_curBlock->runAction(step);
    ze::log("m_curBlock=%d,%d,costtime=%f", target.col, target.row, double(m_fGameClock));
}

// Called after every step and drop. A block with free space below is left falling and just has the
// drag and moving flags cleared; a resting one becomes part of the board and starts the chain.
void TetrisScene::checkFallBottomCurBlock(bool sound) {
    ze::log("costtime2=%f", double(m_fGameClock));
    if (m_curBlock && curBlockOnBoard()) {
        MatrixPt p = m_curBlock->getMyPoint();
        if (DropRules_Rests(m_grid, p.col, p.row)) {
            setCell(p.col, p.row, m_curBlock);
            // The grid must hold the landed index before DropRules_Resolve runs, because the rules
            // read the grid and not the sprites. The sprite goes into the cells as well, where
            // playChain looks it up.
            m_grid.at(p.col, p.row) = m_curBlock->getMyIdx();
            m_curBlock->setMyCanMove(false);
            // Input stays off until playChain finds a round without falls and turns it on again.
            // Ticks are held off by the block's own flag, as it can no longer move.
            m_bTouchEnable = false;
            if (sound) playSound(SOUND_MOVE, true);
            m_bDragLock = false;
            m_bMoving = false;
            // The model takes the whole chain now; the blocks show it step by step.
            m_chain = DropRules_Resolve(m_grid, {p});
            playChain(0, 0);
            return;
        }
    }
    m_bDragLock = false;
    m_bMoving = false;
}

// ---- the chain after a landing --------------------------------------------------------------------

void TetrisScene::playChain(size_t combine, int round) {
    // Combinations are stored round by round, so one running index is enough: when the next entry
    // belongs to a later round, this round's falls are due. With combinations of rounds 0, 0 and
    // 1, index 2 in round 0 goes on to the falls.
    if (combine < m_chain.combines.size() && m_chain.combines[combine].round == round) {
        const DropCombine& k = m_chain.combines[combine];
        BlockSprite* tile = getCell(k.col, k.row);
        if (!tile) return;
        ze::Vec2 to = tile->getPosition();
        for (const MatrixPt& q : k.joined) {
            BlockSprite* n = getCell(q.col, q.row);
            if (!n) continue;
            // The landed block can itself be joined to another one in a later round. The pointer
            // is dropped before clearUpCallBack gets the sprite, so that nothing steers or stops
            // it afterwards.
            if (n == m_curBlock) m_curBlock = nullptr;
            setCell(q.col, q.row, nullptr);
            n->stopAllActions();
            n->runAction(ze::Sequence::create(ze::MoveTo::create(0.1f, to), ze::CallFunc::create([this, n]() { clearUpCallBack(n); })));
            playSound(SOUND_MERGE, true);
        }
        // The delay equals the 0.1 seconds the joined blocks need to slide in, so the number
        // changes as they arrive. The next combination starts from this callback, which keeps them
        // one after another.
        tile->runAction(ze::Sequence::create(ze::DelayTime::create(0.1f), ze::CallFunc::create([this, tile, combine, round]() {
                                                 afterCombine(tile, m_chain.combines[combine]);
                                                 playChain(combine + 1, round);
                                             })));
        return;
    }
    bool fell = false;
    for (const DropFall& f : m_chain.falls) {
        if (f.round != round) continue;
        BlockSprite* tile = getCell(f.col, f.fromRow);
        if (!tile) continue;
        // Falls are replayed in the order the rules made them. In a column the lower block moves
        // first, so a fall from 3 to 1 finds cell 1 already vacated by the fall from 1 to 0.
        setCell(f.col, f.fromRow, nullptr);
        setCell(f.col, f.toRow, tile);
        tile->setMyPoint(MatrixPt{f.col, f.toRow});
        tile->stopAllActions();
        tile->runAction(ze::MoveTo::create(0.1f, getCellPosition(f.col, f.toRow)));
        fell = true;
    }
    // A round without falls ends the chain. The next block is dealt only if checkGameOver returns
    // 0, that is, if the entry cell is free.
    if (!fell) {
        m_bTouchEnable = true;
        if (checkGameOver() == 0) randomAddBlock();
        return;
    }
    // Slightly longer than the 0.1 second fall, so the blocks are in place before the next round
    // begins. The tag lets initGame cancel this step when a game is restarted.
    ze::Action* next = ze::Sequence::create(ze::DelayTime::create(0.11f), ze::CallFunc::create([this, combine, round]() {
                                                playChain(combine, round + 1);
                                            }));
    next->setTag(kChainTag);
    runAction(next);
}

void TetrisScene::afterCombine(BlockSprite* tile, const DropCombine& combine) {
    tile->modifyNumber(combine.newIndex);
    int gain = combine.gain;
    // The points are counted now, while updateScoreShow is called when the label reaches the
    // score, half a second later.
    addTotalScore(gain);
    ze::Label* label = createScoreLabel(m_pRoot, tile->getPosition(), Board_FormatInt("%d", gain));
    ze::Vec2 target = tile->getPosition();
    if (m_pScoreText && m_pRoot) {
        const ze::Size& cs = m_pScoreText->getContentSize();
        // The label is placed in m_pRoot's coordinates, so the centre of the score text is taken
        // to world space and back into that node. Without the text, the label stays where it is.
        target = m_pRoot->convertToNodeSpace(m_pScoreText->convertToWorldSpace(ze::Vec2(cs.width / 2, cs.height / 2)));
    }
    if (label)
        label->runAction(ze::Sequence::create(ze::MoveTo::create(0.5f, target), ze::CallFunc::create([this, label]() {
                                                  clearUpCallBack(label);
                                                  updateScoreShow();
                                              })));
}

void TetrisScene::randomAddBlock() {
    ze::Size win = velmora::common::getGameWinSize();
    ze::Vec2 waiting(win.width / 2, getCellPosition(m_col, m_row).y + 50);
    // The first deal of a game has no waiting block and creates two; later deals promote the
    // waiting one and create its successor. Both sit at the same spot above the top row, the
    // current one drawn in front.
    if (!m_nextBlock) {
        m_curBlock = BlockSprite::createRandomNumber(-1, -1);
        if (m_curBlock) {
            m_curBlock->setPosition(waiting);
            m_pBoardLayer->addChild(m_curBlock);
        }
    } else {
        m_curBlock = m_nextBlock;
    }
    if (m_curBlock) m_curBlock->setLocalZOrder(101);
    m_nextBlock = BlockSprite::createRandomNumber(-1, -1);
    if (m_nextBlock) {
        m_nextBlock->setPosition(waiting);
        m_pBoardLayer->addChild(m_nextBlock);
    }
    // Counted before the interval is looked up: the 60th block is the first to fall at 0.66.
    m_fDealtCount += 1;
    checkFallSpeed();
}

void TetrisScene::checkFallSpeed() { m_fFallInterval = DropRules_FallInterval(m_fDealtCount, m_fFallInterval); }

// ---- touches and keys ----------------------------------------------------------------------------

int TetrisScene::calMoveCell(float cells, int dir) { return DropRules_DragCells(cells, dir, m_nDragDir); }

bool TetrisScene::onTouchBegan(ze::Touch* touch, ze::Event*) {
    if (!controlsOn()) return false;
    m_lastDrag = touch->getLocation();
    m_touchStartPoint = m_lastDrag;
    m_touchCell = m_curBlock->getMyPoint();
    // With no remembered direction, the first step needs just over half a cell; further steps the
    // same way need a whole one.
    m_nDragDir = 0;
    m_fTouchStart = m_fGameClock;
    m_bDragged = false;
    return true;
}

void TetrisScene::onTouchMoved(ze::Touch* touch, ze::Event*) {
    if (!controlsOn() || m_bDragLock) return;
    ze::Vec2 now = touch->getLocation();
    // Measured from the last point that counted as a step, not from the last event, so slow small
    // movements add up. A mostly vertical movement is left for onTouchEnded to judge.
    float dx = now.x - m_lastDrag.x, dy = now.y - m_lastDrag.y;
    if (std::fabs(dx) < std::fabs(dy)) return;
    m_bMoving = true;
    int dir = dx > 0 ? 1 : -1;
    int n = calMoveCell(std::fabs(dx) / getCellSize().width, dir);
    if (n > 0) {
        // The drag is used up even when a neighbour or the edge stops the block, so pushing
        // against it stores no distance for later. m_bDragged is set only if the block really
        // moved, so a blocked drag can still end as a tap.
        m_lastDrag = now;
        m_nDragDir = dir;
        MatrixPt p = m_curBlock->getMyPoint();
        int target = DropRules_DragTarget(m_grid, p.col, p.row, n, dir);
        ze::log("curCellX=%d,targetX=%d,moveXCell=%d,curCellY=%d", p.col, target, n, p.row);
        if (target != p.col) {
            shiftCurBlock(target);
            m_bDragged = true;
        }
    }
    m_bMoving = false;
}

void TetrisScene::stepCurBlock(int dir) {
    if (!controlsOn() || m_bMoving) return;
    MatrixPt p = m_curBlock->getMyPoint();
    int target = DropRules_DragTarget(m_grid, p.col, p.row, 1, dir);
    if (target != p.col) shiftCurBlock(target);
}

void TetrisScene::shiftCurBlock(int col) {
    // The step under way is dropped: the block waits in its new column for the next tick.
    MatrixPt p = m_curBlock->getMyPoint();
    // This also cancels the landing check queued behind the step. Placing the sprite on the cell
    // centre is needed because the slide may have been stopped halfway.
    m_curBlock->stopAllActions();
    m_curBlock->setMyPoint(MatrixPt{col, p.row});
    m_curBlock->setPosition(getCellPosition(col, p.row));
}

void TetrisScene::onTouchEnded(ze::Touch* touch, ze::Event*) {
    if (!controlsOn()) return;
    ze::Vec2 end = touch->getLocation();
    ze::Vec2 d(end.x - m_touchStartPoint.x, end.y - m_touchStartPoint.y);
    // A mainly downward movement that rounds to at least one cell drops the block, even if it was
    // dragged sideways earlier in the same touch.
    if (std::fabs(d.y) > std::fabs(d.x) && PUB_round(d.y / getCellSize().height) < 0) {
        fallToBottom();
        return;
    }
    // What remains is a tap: under one second on the game clock and no column changed. Only the
    // column of the tapped cell matters; the block keeps its row.
    if (m_fGameClock - m_fTouchStart >= 1.0f || m_bDragged) return;
    MatrixPt hit = getPosPtByPoint(end);
    if (hit.col < 0) return;
    m_bMoving = true;
    MatrixPt p = m_curBlock->getMyPoint();
    if (hit.col != p.col && DropRules_CanTapTo(m_grid, p.col, p.row, hit.col)) shiftCurBlock(hit.col);
    m_bMoving = false;
}

void TetrisScene::fallToBottom() {
    if (!controlsOn()) return;
    // Holds off the fall tick until checkFallBottomCurBlock clears it, so no ordinary step starts
    // in the middle of the drop.
    m_bMoving = true;
    MatrixPt p = m_curBlock->getMyPoint();
    int row = DropRules_DropRow(m_grid, p.col, p.row);
    m_curBlock->stopAllActions();
    m_curBlock->setPosition(getCellPosition(p.col, p.row));
    // The block already rests, but its pending check was just stopped, so it is landed here
    // directly, without the move sound.
    if (row == p.row) {
        checkFallBottomCurBlock(false);
        return;
    }
    m_curBlock->setMyPoint(MatrixPt{p.col, row});
    // Closes controlsOn for the short slide, so no further key or touch can move the block away
    // from the row chosen for it.
    m_curBlock->setMyCanMove(false);
    m_curBlock->runAction(ze::Sequence::create(ze::MoveTo::create(0.01f, getCellPosition(p.col, row)),
                                               ze::CallFunc::create([this]() { checkFallBottomCurBlock(true); })));
    ze::log("m_curBlock=%d,%d", p.col, row);
}

void TetrisScene::onKeyPressed(int keyCode, ze::Event*) {
    // An open guide or item dialog keeps the keys from the board.
    if ((m_pGuide && m_pGuide->isVisible()) || (m_pItemUI && m_pItemUI->isVisible())) return;
    switch (keyCode) {
        case ze::KEY_LEFT:
        case ze::KEY_A: stepCurBlock(-1); break;
        case ze::KEY_RIGHT:
        case ze::KEY_D: stepCurBlock(1); break;
        case ze::KEY_DOWN:
        case ze::KEY_S:
        case ze::KEY_SPACE: fallToBottom(); break;
        case ze::KEY_P:
            if (m_pPausePanel && m_pPausePanel->isVisible())
                continueCallback(m_pBtnContinue, TouchType::ENDED);
            else
                pauseGame();
            break;
        default: break;
    }
}
