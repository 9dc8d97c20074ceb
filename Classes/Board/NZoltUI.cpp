// The grid boards' base: the play screen from "NZoltLayer.json", the restart question and its
// keys, the board zone with the halve overlay, the model's tile helpers (place, spawn, move), the
// saved-game document, undo and halve. No mode's rule: each scene calls its own.
#include "Board/NZoltUI.h"

#include <new>

#include "BaseHelper/BaseHelper.h"
#include "Board/BoardControls.h"
#include "Board/BoardHooks.h"
#include "Board/Rules/BoardRules.h"
#include "Shell/ModeTable.h"
#include "Board/Rules/BoardSave.h"
#include "FileRD/CFileRD.h"
#include "Gold/GameItem.h"
#include "Gold/GameItemUI.h"
#include "Gold/MyUserHelper.h"
#include "Shell/LangDict.h"
#include "Shell/StatHelper.h"
#include "VelmoraAd.h"
#include "core/Action.h"
#include "core/Director.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "ui/LayoutReader.h"

// Carries what the grid boards share: geometry, screen, score display, saved game and the two paid
// items, undo and halve. A position exists as indexes in m_grid and as sprites in m_pCells, and a
// change to one has to reach the other. init copies the size from CurGameSet into the static m_col
// and m_row, on which the geometry and the cell numbering rest. A game starts with resetGameState,
// loadBoard and enterPlay in that order. After that m_nGameState and m_bTouchEnable decide whether
// a move or an item is accepted.
int NZoltUI::m_col = 4;
int NZoltUI::m_row = 4;
// A starting value only; initGameZone replaces it with boardOrigin().
ze::Vec2 NZoltUI::m_mapPos(30, 120);

// ---- geometry -------------------------------------------------------------------------------

ze::Size NZoltUI::getCellSize() {
    // Cells are square and sized by the columns alone, with 60 units of the width kept free. At a
    // width of 720, 4 columns give 165 and 5 give 132. A column count of 0 is treated as 1 to
    // avoid dividing by zero.
    float w = (velmora::common::getGameWinSize().width - 60) / float(m_col > 0 ? m_col : 1);
    return ze::Size(w, w);
}

// A tile is 10 units smaller than its cell, which leaves a gap of 10 between neighbours: a cell of
// 165 holds a tile of 155.
ze::Size NZoltUI::getBlockSize() {
    ze::Size c = getCellSize();
    return ze::Size(c.width - 10, c.height - 10);
}

// Only negative indexes are refused, with (-1, -1); there is no upper limit.
ze::Vec2 NZoltUI::getCellPosition(int col, int row) {
    if (col < 0 || row < 0) return ze::Vec2(-1, -1);
    return Board_CellCentre(m_mapPos, getCellSize(), col, row);
}

MatrixPt NZoltUI::getPosPtByPoint(const ze::Vec2& point) const {
    return Board_CellAt(point, m_col, m_row, getBlockSize(), [](int c, int r) { return getCellPosition(c, r); });
}

// Tests each tile where its sprite is now, not where its cell lies. The point must be in the
// coordinates of the board layer, the parent of the tiles.
BlockSprite* NZoltUI::getBlockByPoint(const ze::Vec2& point) {
    if (!m_pCells) return nullptr;
    for (int i = 0; i < m_col * m_row; ++i) {
        BlockSprite* tile = m_pCells[i];
        if (!tile) continue;
        const ze::Size& cs = tile->getContentSize();
        const ze::Vec2& p = tile->getPosition();
        ze::Rect box(p.x - cs.width / 2, p.y - cs.height / 2, cs.width, cs.height);
        if (box.containsPoint(point)) return tile;
    }
    return nullptr;
}

BlockSprite* NZoltUI::getBgCell(int col, int row) const {
    // The row has to be checked on its own: on a 4x4 board column 0, row 4 would give slot 4,
    // which belongs to column 1, row 0.
    if (!m_pBgCells || col < 0 || row < 0 || col >= m_col || row >= m_row) return nullptr;
    return m_pBgCells[col * m_row + row];
}

// ---- creation and lifecycle -------------------------------------------------------------------

bool NZoltUI::init() {
    if (!ze::Layer::init()) return false;
    // The size must be set before initBoard and initUI, which build on it.
    m_col = CurGameSet.cols;
    m_row = CurGameSet.rows;
    char name[64];
    // Each mode has its own save file, named after its key.
    snprintf(name, sizeof name, "%s.data", Board_SafeText(CurGameSet.gameKey));
    if (!initBoard(m_col, m_row, name)) return false;
    // The trailing parentheses set every pointer to null, so getBgCell returns null for cells that
    // are not filled yet.
    m_pBgCells = new (std::nothrow) BlockSprite*[size_t(m_col * m_row)]();
    if (!m_pBgCells) return false;
    m_bBusy = false;
    initUI();
    // Set only after the screen is built; NZoltScene::onEnter starts a game from this state alone.
    m_nGameState = ZOLT_STATE_CREATED;
    // initUI returns nothing, so a missing root is how a failed layout makes init fail.
    return m_pRoot != nullptr;
}

// Frees the array of pointers, not the sprites it points to.
NZoltUI::~NZoltUI() { delete[] m_pBgCells; }

const char* NZoltUI::modeKey() const { return CurGameSet.gameKey; }

const char* NZoltUI::bestScoreKey() const { return CurGameSet.keyBestScore; }

void NZoltUI::update(float dt) {
    // Time counts only in play, so it stands still while the restart question is open.
    if (m_nGameState == ZOLT_STATE_PLAYING) m_fPlayTime += dt;
}

// ---- screen ------------------------------------------------------------------------------------

void NZoltUI::initUI() {
    if (!loadLayout("NZoltLayer.json", "NZoltUI")) return;

    m_pBtnRestart = Board_Find<ze::ui::Button>(m_pRoot, "btn_restart");
    m_pBtnHome = Board_Find<ze::ui::Button>(m_pRoot, "btn_gohome");
    if (m_pBtnRestart) m_pBtnRestart->addTouchEventListener([this](ze::Ref* s, TouchType t) { pauseCallback(s, t); });
    if (m_pBtnHome) m_pBtnHome->addTouchEventListener([this](ze::Ref* s, TouchType t) { goHomeCallback(s, t); });

    m_pBtnUndo = Board_Find<ze::ui::Button>(m_pRoot, "btn_undo");
    m_pBtnHalf = Board_Find<ze::ui::Button>(m_pRoot, "btn_half");
    // A mode without items hides both buttons and gives them no listener. The flag has to be set
    // by the scene before this method runs.
    if (m_bItemsEnabled) {
        if (m_pBtnUndo) m_pBtnUndo->addTouchEventListener([this](ze::Ref* s, TouchType t) { undoCallback(s, t); });
        if (m_pBtnHalf) m_pBtnHalf->addTouchEventListener([this](ze::Ref* s, TouchType t) { halfCallback(s, t); });
    } else {
        if (m_pBtnUndo) m_pBtnUndo->setVisible(false);
        if (m_pBtnHalf) m_pBtnHalf->setVisible(false);
    }

    m_pHintText = Board_Find<ze::ui::Text>(m_pRoot, "txt_hint");
    if (ze::ui::Widget* score = ze::ui::seekWidgetByName(m_pRoot, "pl_score"))
        m_pAddScoreText = Board_Find<ze::ui::Text>(score, "txt_addsocre");
    if (m_pAddScoreText) m_pAddScoreText->setVisible(false);

    m_pRestartDialog = ze::ui::seekWidgetByName(m_pRoot, "dl_restart");
    // Declared outside the block because their texts are set further down, and they stay null when
    // the dialog or a part of it is not found.
    ze::ui::Text* msg = nullptr;
    ze::ui::Button* ok = nullptr;
    ze::ui::Button* cancel = nullptr;
    if (m_pRestartDialog) {
        ok = Board_Find<ze::ui::Button>(m_pRestartDialog, "btn_ok");
        cancel = Board_Find<ze::ui::Button>(m_pRestartDialog, "btn_cancel");
        msg = Board_Find<ze::ui::Text>(m_pRestartDialog, "txt_msg");
        if (ok) ok->addTouchEventListener([this](ze::Ref* s, TouchType t) { restartCallback(s, t); });
        if (cancel) cancel->addTouchEventListener([this](ze::Ref* s, TouchType t) { continueCallback(s, t); });
        // Keeps the question above the nodes it shares a parent with.
        m_pRestartDialog->setLocalZOrder(1000);
        m_pRestartDialog->setVisible(false);
    }

    if (ze::ui::Button* rank = Board_Find<ze::ui::Button>(m_pRoot, "btn_ranking"))
        rank->addTouchEventListener([this](ze::Ref* s, TouchType t) { rankingCallBack(s, t); });

    if (ze::ui::ImageView* mode = Board_Find<ze::ui::ImageView>(m_pRoot, "img_mode")) {
        mode->loadTexture(Board_SafeText(CurGameSet.iconZh));
        mode->loadTexture(velmora::common::getSystemLanguage() == 1 ? Board_SafeText(CurGameSet.iconZh)
                                                                     : Board_SafeText(CurGameSet.iconEn));
    }

    if (msg) msg->setString(Board_SafeText(Ln_AgainSure));
    if (ok) ok->setTitleText(Board_SafeText(Ln_SureStr));
    if (cancel) cancel->setTitleText(Board_SafeText(Ln_CancleStr));
    if (m_pBtnRestart) m_pBtnRestart->setTitleText(Board_SafeText(Ln_ReStartStr));
    if (m_pBtnHome) m_pBtnHome->setTitleText(Board_SafeText(Ln_RetrunListStr));

    finishLayout();
}

void NZoltUI::initGameZone() {
    // The origin must be known before the zone is built, as cell positions are computed from it.
    m_mapPos = boardOrigin();
    ze::Size zone = buildBoardZone(m_mapPos, getCellSize(), 5, BG_COLOR_ZOLT, m_pBgCells);
    float w = zone.width, h = zone.height;

    ze::Size win = velmora::common::getGameWinSize();
    ze::LayerColor* stencil = ze::LayerColor::create(ze::Color4B(255, 255, 255, 0), w, h);
    // The zone has a border of 5 units, so the stencil starts 5 units left of and below the origin
    // to cover it.
    stencil->setPosition(m_mapPos.x - 5, m_mapPos.y - 5);
    m_pHalfOverlay = ze::ClippingNode::create(stencil);
    m_pHalfOverlay->setName("half_overlay");
    // Inverted, the stencil cuts the board out of the dark layer: everything around it is dimmed
    // and the tiles to choose from stay bright.
    m_pHalfOverlay->setInverted(true);
    m_pHalfOverlay->addChild(ze::LayerColor::create(ze::Color4B(0, 0, 0, 150), win.width, win.height));
    m_pHalfOverlay->setAnchorPoint(ze::Vec2(0, 0));
    m_pHalfOverlay->setPosition(0, 0);
    m_pHalfOverlay->setVisible(false);
    m_pBoardLayer->addChild(m_pHalfOverlay, 100);
}

// ---- buttons -----------------------------------------------------------------------------------

void NZoltUI::pauseCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) pauseGame();
}

// Writes no save itself; moveBlocks and halfBlcok save after each change they make.
void NZoltUI::goHomeCallback(ze::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    if (m_pRestartDialog) m_pRestartDialog->setVisible(false);
    openStartScene();
    forgetScene();
}

void NZoltUI::restartCallback(ze::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    m_nGameState = ZOLT_STATE_OVER;
    if (m_pRestartDialog) m_pRestartDialog->setVisible(false);
    // The old sprites have to be gone before initGame builds the new board in the same cells.
    // Passing true there makes loadBoard skip the saved game.
    clearCells();
    saveGame();
    initGame(true);
}

void NZoltUI::continueCallback(ze::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    // Without this the game would stay paused and refuse every move.
    m_nGameState = ZOLT_STATE_PLAYING;
    if (m_pRestartDialog) m_pRestartDialog->setVisible(false);
}

void NZoltUI::onKeyPressed(int keyCode, ze::Event*) {
    if (keyCode != ze::KEY_ENTER && keyCode != ze::KEY_SPACE) return;
    // Enter and space answer yes only while the restart question is visible and no guide is open
    // over it.
    if (m_pRestartDialog && m_pRestartDialog->isVisible() && !(m_pGuide && m_pGuide->isVisible()))
        restartCallback(m_pRestartDialog, TouchType::ENDED);
}

// A node that was never created counts as not shown.
bool NZoltUI::boardTakesKeys() const {
    auto shown = [](const ze::Node* n) { return n && n->isVisible(); };
    return !shown(m_pGuide) && !shown(m_pHalfOverlay) && !shown(m_pItemUI) && !shown(m_pRestartDialog);
}

void NZoltUI::onKeyReleased(int keyCode, ze::Event*) {
    if (keyCode != ze::KEY_BACK && keyCode != ze::KEY_BACKSPACE) return;
    // The checks run from guide to halve overlay, item dialog and restart question, and the first
    // one open uses up the key. Only a board with none of them open is left for the start screen.
    if (m_pGuide && m_pGuide->isVisible()) {
        m_pGuide->setVisible(false);
        guideCallBack();
        return;
    }
    // An open dialog takes the back key before the board does: leaving now would drop a purchase
    // under way. A halve already paid for waits for its tile.
    if (m_pHalfOverlay && m_pHalfOverlay->isVisible()) return;
    if (m_pItemUI && m_pItemUI->isVisible()) {
        // The key is passed on as a finished tap, since the callbacks act on no other touch type.
        m_pItemUI->cancelCallback(m_pItemUI, TouchType::ENDED);
        return;
    }
    if (m_pRestartDialog && m_pRestartDialog->isVisible()) {
        continueCallback(m_pRestartDialog, TouchType::ENDED);
        return;
    }
    goHomeCallback(m_pBtnHome, TouchType::ENDED);
}

// ---- score -------------------------------------------------------------------------------------

void NZoltUI::addTotalScore(int n) {
    gainScore(n);
    if (!m_pAddScoreText) {
        updateScoreShow();
        return;
    }
    // A second gain during the float also drops the first one's pending display update; its own
    // update then shows both.
    m_pAddScoreText->stopAllActions();
    m_pAddScoreText->setString(Board_FormatInt("+%d", n));
    // MoveBy leaves the text 20 units higher, so without this reset it would climb with every
    // gain.
    m_pAddScoreText->setPosition(150, 50);
    m_pAddScoreText->setVisible(true);
    // The previous run ended at scale 0, so the text must first be brought back to 1.
    m_pAddScoreText->runAction(ze::Sequence::create(ze::ScaleTo::create(0, 1), ze::MoveBy::create(0.2f, ze::Vec2(0, 20)),
                                                    ze::ScaleTo::create(0, 0),
                                                    ze::CallFunc::create([this]() { updateScoreShow(); })));
}

// ---- state -------------------------------------------------------------------------------------

void NZoltUI::pauseGame() {
    // Only a game in play can be paused, so the question does not open on a board that is already
    // over.
    if (m_nGameState != ZOLT_STATE_PLAYING) return;
    m_nGameState = ZOLT_STATE_PAUSED;
    if (m_pRestartDialog) m_pRestartDialog->setVisible(true);
}

void NZoltUI::checkGameOver() {
    // Set first, so that moves, undo and halve are refused while the game-over screen is on its
    // way.
    m_nGameState = ZOLT_STATE_OVER;
    Stat_GameOverTimes(CurGameSet.gameKey);
    leaveForGameOver();
    playSound(SOUND_FAIL, true);
}

// Empties both forms of the position; the grid is reset even when there is no cell array.
void NZoltUI::clearCells() {
    m_grid.reset(m_col, m_row);
    if (!m_pCells) return;
    for (int i = 0; i < m_col * m_row; ++i) {
        if (m_pCells[i]) m_pCells[i]->removeFromParent();
        m_pCells[i] = nullptr;
    }
}

BlockSprite* NZoltUI::placeTile(int c, int r, int index) {
    // The cell must also be empty: a tile already there would lose its slot while its sprite
    // stayed on the layer.
    if (!m_pCells || !m_grid.inside(c, r)) return nullptr;
    BlockSprite* tile = BlockSprite::createNumber(index, c, r, true);
    if (!tile) return nullptr;
    m_pBoardLayer->addChild(tile);
    m_pCells[c * m_row + r] = tile;
    // Takes the index from the tile and not from the argument, so the grid holds what the sprite
    // really shows.
    m_grid.at(c, r) = tile->getMyIdx();
    return tile;
}

BlockSprite* NZoltUI::placeSpawnTile(int c, int r) {
    return placeTile(c, r, Mode_DrawSpawnIndex(CurGameSet.gameId, CurGameSet.zeroTiles, BlockSprite::randNumberList));
}

// The tile is in grid and cells at once and only looks absent while its scale is 0. With a delay
// of 0.07 and a growth of 0.1 it reaches full size after 0.17 s.
BlockSprite* NZoltUI::placeGrowingTile(int c, int r, float delay, float grow) {
    BlockSprite* tile = placeSpawnTile(c, r);
    if (!tile) return nullptr;
    // A new tile grows to the size of the tiles already resting on the board.
    float full = tile->getScale();
    tile->setScale(0);
    if (delay > 0)
        tile->runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::ScaleTo::create(grow, full)));
    else
        tile->runAction(ze::ScaleTo::create(grow, full));
    return tile;
}

BlockSprite* NZoltUI::moveCell(MatrixPt from, MatrixPt to) {
    BlockSprite*& src = m_pCells[from.col * m_row + from.row];
    BlockSprite* tile = src;
    // The old slot is cleared before the new one is written, so a move onto the same cell keeps
    // the tile. m_grid is not touched here, because the slide rule has already changed it.
    src = nullptr;
    m_pCells[to.col * m_row + to.row] = tile;
    if (tile) tile->setMyPoint(to);
    return tile;
}

// ---- saved game --------------------------------------------------------------------------------

void NZoltUI::saveGame() {
    // Must come first, as writeGameData writes the position texts it finds in the members.
    takePosition();
    writeGameData();
}

void NZoltUI::writeGameData() {
    BoardSaveData data;
    data.positionPre = m_strPositionPre;
    data.position = m_strPosition;
    data.curScore = m_nScore;
    data.target = m_nTargetIdx;
    data.costTime = m_fPlayTime;
    data.stepCount = m_nStepCount;
    writePayload(BoardSave_Write(CurGameSet, data));
}

// Gives every value of a game its starting state, so nothing of the last game remains. It has to
// run before loadBoard, which puts the saved values back over these.
void NZoltUI::resetGameState() {
    if (m_pRestartDialog) m_pRestartDialog->setVisible(false);
    m_nGameState = ZOLT_STATE_PREPARING;
    m_fPlayTime = 0;
    m_nStepCount = 0;
    m_nScore = 0;
    m_nTargetIdx = 10;
    m_nBestScore = m_pSettings->getIntegerForKey(CurGameSet.keyBestScore, 0);
    m_nUndoBought = 0;
    m_nHalfBought = 0;
    m_bTouchEnable = true;
    m_bBusy = false;
    m_strPosition.clear();
    m_strPositionPre.clear();
}

// Returns true only when a saved position was found; on false the caller has to place the first
// tile.
bool NZoltUI::loadBoard(bool restart) {
    bool resumed = false;
    if (!restart) {
        readGameData();
        if (!m_strPosition.empty()) {
            resumed = true;
            // The counts set the item prices, so a resumed game continues with the prices it had
            // reached.
            m_nUndoBought = m_pSettings->getIntegerForKey(CurGameSet.keyBuyUndo, 0);
            m_nHalfBought = m_pSettings->getIntegerForKey(CurGameSet.keyBuyHalf, 0);
        }
    }
    // Runs for new games too, then with an empty position.
    initMap(m_strPosition);
    return resumed;
}

void NZoltUI::enterPlay() {
    // Needs the score that loadBoard may have restored, so enterPlay comes after it.
    Cur_TotalScore = m_nScore;
    updateScoreShow();
    m_nGameState = ZOLT_STATE_PLAYING;
}

void NZoltUI::placeHintAboveBoard(float gap, const char* text) {
    if (!m_pHintText) return;
    // Starts from the centre of the last row and adds half a tile and the gap. The anchor below
    // sits on the text's lower edge, so a taller text grows away from the board.
    float top = getCellPosition(0, m_row - 1).y + getBlockSize().height / 2 + gap;
    m_pHintText->setTextColor(ze::Color4B(0, 0, 0, 255));
    m_pHintText->setAnchorPoint(ze::Vec2(0.5f, 0));
    m_pHintText->setPosition(velmora::common::getGameWinSize().width / 2, top);
    m_pHintText->setLocalZOrder(1);
    m_pHintText->setString(text ? text : "");
    m_pHintText->setFontSize(35);
    m_pHintText->setVisible(true);
}

void NZoltUI::readGameData() {
    // Everything is cleared before reading, so a missing, empty or unreadable save leaves an empty
    // position, which loadBoard takes as a new game.
    m_strPosition.clear();
    m_strPositionPre.clear();
    m_nTargetIdx = 10;
    m_nScore = 0;
    m_fPlayTime = 0;
    m_nStepCount = 0;
    std::string payload;
    BoardSaveData data;
    if (!readPayload(payload) || payload.empty() || !BoardSave_Read(CurGameSet, payload.c_str(), data)) return;
    m_strPosition = data.position;
    m_strPositionPre = data.positionPre;
    m_nTargetIdx = data.target;
    m_nScore = data.curScore;
    m_fPlayTime = data.costTime;
    m_nStepCount = data.stepCount;
}

// ---- undo and halve ----------------------------------------------------------------------------

void NZoltUI::undoCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) offerItem(GAME_ITEM_UNDO, m_nUndoBought, [this]() { doUndoStep(); });
}

void NZoltUI::halfCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) offerItem(GAME_ITEM_HALF, m_nHalfBought, [this]() { doHalfBlock(); });
}

void NZoltUI::offerItem(const GAME_ITEM& item, int bought, std::function<void()> onOk) {
    // The first tap on any item button ends the pulsing of both.
    for (ze::ui::Button* b : {m_pBtnUndo, m_pBtnHalf}) {
        if (!b) continue;
        b->stopAllActions();
        // A pulse stopped halfway can leave the button at up to 1.2 times its size.
        b->setScale(1.0f);
    }
    // initGame pulses the buttons only while this count is 0.
    updateUseGameItemCount(1);
    // The price depends on how many were bought before. The dialog only shows it; doUndoStep and
    // doHalfBlock work it out again when the player agrees.
    std::string price = Board_FormatInt(Ln_ItemPrice, GetItemPrice(item, bought));
    if (m_pItemUI) m_pItemUI->showGameItem(item, price, std::move(onOk), nullptr);
}

bool NZoltUI::purchase(const char* itemKey, int price, int* bought, const char* settingsKey) {
    // A result of 0 means the gold was not taken: the player is told and shown how to get more,
    // and the count stays as it was.
    if (MyUserHelper::getInstance()->changeUserGold(-price) == 0) {
        velmora::common::showToast(Ln_NoGold);
        showGoldGet();
        return false;
    }
    *bought += 1;
    // Stored at once, so a resumed game still knows how many were bought.
    m_pSettings->setIntegerForKey(settingsKey, *bought);
    velmora::common::onEvent("buy_gameitem", itemKey);
    return true;
}

void NZoltUI::doUndoStep() {
    if (m_nGameState != ZOLT_STATE_PLAYING || !m_bTouchEnable) return;
    // Every reason to refuse is checked before purchase, so a refused undo costs nothing. Here
    // there is no earlier position to return to.
    if (m_strPositionPre.empty()) {
        velmora::common::showToast(Ln_CantUseOnStart);
        return;
    }
    // Equal texts mean the board already stands at the earlier position.
    if (m_strPosition == m_strPositionPre) {
        velmora::common::showToast(Ln_CantUseRepeat);
        return;
    }
    if (!purchase(GAME_ITEM_UNDO.key, GetItemPrice(GAME_ITEM_UNDO, m_nUndoBought), &m_nUndoBought,
                  CurGameSet.keyBuyUndo))
        return;
    // Blocks moves and items during the turn of 1 s, whose last action, undoStep, allows them
    // again.
    m_bTouchEnable = false;
    m_pBoardLayer->runAction(ze::Sequence::create(ze::ScaleTo::create(0, 0.5f), ze::SkewBy::create(1.0f, 180, 0),
                                                  ze::ScaleTo::create(0, 1.0f),
                                                  ze::CallFunc::create([this]() { undoStep(); })));
}

void NZoltUI::undoStep() {
    if (!m_strPositionPre.empty() && m_strPositionPre != m_strPosition) {
        // The old tiles must go first, since initMap fills the same cells.
        clearCells();
        initMap(m_strPositionPre);
        m_nStepCount -= 1;
        m_strPosition = m_strPositionPre;
        saveGame();
    }
    // Outside the condition, so input comes back even when no position was restored.
    m_bTouchEnable = true;
}

void NZoltUI::doHalfBlock() {
    // Only on a board in play: a game already over (the game-over screen is two seconds away)
    // would take the gold and keep nothing, and a halve during the undo turn would be wiped by
    // the position the undo puts back.
    if (m_nGameState != ZOLT_STATE_PLAYING || !m_bTouchEnable) return;
    bool any = false;
    // A halve lowers the index by one and works only on indexes above 1: a 2 becomes 1, while 1
    // and 0 stay as they are. The gold is taken only if at least one such tile exists.
    for (int v : m_grid.cells) any = any || v > 1;
    if (!any) {
        velmora::common::showToast(Ln_CantUseHalf);
        return;
    }
    if (!purchase(GAME_ITEM_HALF.key, GetItemPrice(GAME_ITEM_HALF, m_nHalfBought), &m_nHalfBought,
                  CurGameSet.keyBuyHalf))
        return;
    m_pHalfOverlay->setVisible(true);
    ze::EventListenerTouchOneByOne* pick = ze::EventListenerTouchOneByOne::create();
    // Keeps the touch that picks a tile from also reaching the board below as a swipe.
    pick->setSwallowTouches(true);
    pick->onTouchBegan = [](ze::Touch*, ze::Event*) { return true; };
    pick->onTouchEnded = [this](ze::Touch* t, ze::Event*) {
        // Tile positions are relative to the board layer, so the touch is converted before the
        // search.
        BlockSprite* tile = getBlockByPoint(m_pBoardLayer->convertToNodeSpace(t->getLocation()));
        // A tap beside the tiles or on one too low changes nothing: overlay and listener stay, and
        // the paid halve remains open for another try.
        if (tile && tile->getMyIdx() > 1) halfBlcok(tile);
    };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(pick, m_pHalfOverlay);
}

void NZoltUI::halfBlcok(BlockSprite* tile) {
    if (tile && tile->getMyIdx() > 1) {
        tile->setScale(0);
        tile->modifyNumber(tile->getMyIdx() - 1);
        MatrixPt p = tile->getMyPoint();
        // Read after modifyNumber, so the grid gets the lowered index. Without this line the next
        // slide would still use the old one.
        if (m_grid.inside(p.col, p.row)) m_grid.at(p.col, p.row) = tile->getMyIdx();
        // The scale is worked out from the tile's content width, so it ends at the board's tile
        // size whatever the picture measures.
        tile->runAction(ze::ScaleTo::create(0.03f, getBlockSize().width / tile->getContentSize().width));
        playSound(SOUND_MERGE, false);
        saveGame();
    }
    hideHalfOverlay();
}

void NZoltUI::hideHalfOverlay() {
    if (!m_pHalfOverlay) return;
    m_pHalfOverlay->setVisible(false);
    // doHalfBlock adds a new listener for each halve, so the old one has to go together with the
    // overlay.
    ze::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(m_pHalfOverlay);
}
