// The drop board's screen: set-up from "TetrisLayer.json", the pause panel and its buttons, the
// back key, the guide, the pause-time item, a new or resumed game and its saved-game document.
// The clock, the landing chain and the controls are in TetrisControls.cpp; the rules in Drop/Rules.
#include "Drop/TetrisScene.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <new>

#include "BaseHelper/BaseHelper.h"
#include "Board/BoardControls.h"
#include "Board/BoardHooks.h"
#include "Drop/Rules/DropRules.h"
#include "FileRD/CFileRD.h"
#include "Gold/GameItem.h"
#include "Gold/GameItemUI.h"
#include "Gold/MyUserHelper.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/LangDict.h"
#include "Shell/ModeSceneCache.h"
#include "Shell/StatHelper.h"
#include "VelmoraAd.h"
#include "core/Action.h"
#include "core/Director.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "ui/LayoutReader.h"

// Runs one drop game through m_nGameState: init leaves it CREATED, the first onEnter calls
// initGame, which loads or clears the board, deals a block and sets PLAYING. The guide, the pause
// panel and the item dialog switch it to PAUSED and back, and a filled entry cell makes it OVER.
// The clock and the controls work only in PLAYING, so each dialog has to restore that state when
// it closes. Saving takes the board position and writes it with the score, clock and deal count as
// JSON, which initGame reads back unless the game is a restart.
int TetrisScene::m_col = 6;
int TetrisScene::m_row = 8;
ze::Vec2 TetrisScene::m_mapPos(30, 120);
ze::Scene* TetrisScene::s_pScene = nullptr;

namespace {

const char* const kModeKey = "tetris";
const char* const kDataFile = "tetris.data";
const char* const kBuyPauseTimeKey = "buypausetimeT";
const int kPulseTag = 22;

}  // namespace

// ---- scene cache -------------------------------------------------------------------------------

ze::Scene* TetrisScene::createScene() { return ModeScene_Get<TetrisScene>(s_pScene, kSceneTag, "tetris_scene"); }

TetrisScene* TetrisScene::getInstance() { return ModeScene_Layer<TetrisScene>(s_pScene, kSceneTag); }

// Does nothing when no layer exists yet or the game is already paused or over.
void TetrisScene::pauseRunningGame() {
    TetrisScene* layer = getInstance();
    if (layer && layer->getGameState() == ZOLT_STATE_PLAYING) layer->pauseGame();
}

// ---- geometry ----------------------------------------------------------------------------------

ze::Size TetrisScene::getCellSize() {
    // The 60 are side margins and six cells share the rest: a window 660 wide gives cells of 100.
    float w = (velmora::common::getGameWinSize().width - 60) / 6.f;
    return ze::Size(w, w);
}

ze::Size TetrisScene::getBlockSize() {
    ze::Size c = getCellSize();
    // Two less than the cell each way, which leaves a thin gap between neighbouring blocks.
    return ze::Size(c.width - 2, c.height - 2);
}

ze::Vec2 TetrisScene::getCellPosition(int col, int row) {
    return Board_CellCentre(m_mapPos, getCellSize(), col, row);
}

MatrixPt TetrisScene::getPosPtByPoint(const ze::Vec2& point) const {
    return Board_CellAt(point, m_col, m_row, getBlockSize(), [](int c, int r) { return getCellPosition(c, r); });
}

// ---- creation and lifecycle --------------------------------------------------------------------

static void installDropGeometry() {
    // These hooks are static in BlockSprite and so shared by all blocks. onEnter installs them
    // again, in case they were replaced while this scene was away.
    BlockSprite::s_dropGeometry.blockSize = []() { return TetrisScene::getBlockSize(); };
    BlockSprite::s_dropGeometry.cellPosition = [](int c, int r) { return TetrisScene::getCellPosition(c, r); };
}

bool TetrisScene::init() {
    if (!ze::Layer::init()) return false;
    // Zero or negative settings fall back to 6 columns and 8 rows. The size must be fixed before
    // initBoard, which receives it.
    m_col = CurGameSet.cols > 0 ? CurGameSet.cols : 6;
    m_row = CurGameSet.rows > 0 ? CurGameSet.rows : 8;
    if (!initBoard(m_col, m_row, kDataFile)) return false;
    installDropGeometry();
    // Drags stay locked until the first checkFallBottomCurBlock, which comes half an interval
    // after the first block enters. Taps and keys do not look at this lock.
    m_bDragLock = true;
    initUI();
    m_nGameState = ZOLT_STATE_CREATED;
    // Without its layout the scene counts as failed.
    return m_pRoot != nullptr;
}

const char* TetrisScene::modeKey() const { return kModeKey; }

const char* TetrisScene::bestScoreKey() const { return GAME_SET_MODE_TETRIS.keyBestScore; }

void TetrisScene::flushSave() {
    // Play does not save on its own (only pause, restart and game over do): a window closed in
    // the middle of a game would otherwise lose it.
    if (m_nGameState == ZOLT_STATE_PLAYING || m_nGameState == ZOLT_STATE_PAUSED) saveGame();
    BoardCore::flushSave();
}

void TetrisScene::onEnter() {
    BoardCore::onEnter();
    // Holds update until onEnterTransitionDidFinish, so no block falls behind the fade.
    m_bFadedIn = false;
    installDropGeometry();
    // True on the first entry only. Entering again finds a later state and keeps the game as it
    // was.
    if (m_nGameState == ZOLT_STATE_CREATED) {
        initGame(false);
        // A best score below 1 marks a player without a result, who gets the guide. It has to
        // follow initGame, because showGuide pauses a game only if it is already PLAYING.
        if (m_pSettings->getIntegerForKey(GAME_SET_MODE_TETRIS.keyBestScore, -1) < 1) showGuide();
    }
}

void TetrisScene::onEnterTransitionDidFinish() {
    ze::Layer::onEnterTransitionDidFinish();
    m_bFadedIn = true;
}

// ---- screen ------------------------------------------------------------------------------------

void TetrisScene::initUI() {
    // With no layout none of the widgets below is looked up, which is one reason the other methods
    // test them before use.
    if (!loadLayout("TetrisLayer.json", "TetrisScene")) return;

    m_pBtnPause = Board_Find<ze::ui::Button>(m_pRoot, "btn_pause");
    if (m_pBtnPause) m_pBtnPause->addTouchEventListener([this](ze::Ref* s, TouchType t) { pauseCallback(s, t); });

    m_pPausePanel = ze::ui::seekWidgetByName(m_pRoot, "pl_pause");
    if (m_pPausePanel) {
        m_pBtnRestart = Board_Find<ze::ui::Button>(m_pPausePanel, "btn_restart");
        m_pBtnHome = Board_Find<ze::ui::Button>(m_pPausePanel, "btn_gohome");
        m_pBtnContinue = Board_Find<ze::ui::Button>(m_pPausePanel, "btn_continue");
        m_pBtnRanking = Board_Find<ze::ui::Button>(m_pPausePanel, "btn_ranking");
        // High enough to cover the board and the falling block, which is drawn at 101.
        m_pPausePanel->setLocalZOrder(1000);
        m_pPausePanel->setVisible(false);
        if (ze::ui::ImageView* title = Board_Find<ze::ui::ImageView>(m_pPausePanel, "img_pause_title"))
            title->loadTexture(velmora::common::getSystemLanguage() == 1 ? "pause_title_zh.png" : "pause_title_en.png");
    }
    if (m_pBtnRestart) {
        m_pBtnRestart->addTouchEventListener([this](ze::Ref* s, TouchType t) { restartCallback(s, t); });
        m_pBtnRestart->setTitleText(Board_SafeText(Ln_ReStartStr));
    }
    if (m_pBtnHome) {
        m_pBtnHome->addTouchEventListener([this](ze::Ref* s, TouchType t) { goHomeCallback(s, t); });
        m_pBtnHome->setTitleText(Board_SafeText(Ln_RetrunListStr));
    }
    if (m_pBtnContinue)
        m_pBtnContinue->addTouchEventListener([this](ze::Ref* s, TouchType t) { continueCallback(s, t); });
    if (m_pBtnRanking)
        m_pBtnRanking->addTouchEventListener([this](ze::Ref* s, TouchType t) { rankingCallBack(s, t); });

    m_pBtnPauseTime = Board_Find<ze::ui::Button>(m_pRoot, "btn_pausetime");
    if (m_pBtnPauseTime)
        m_pBtnPauseTime->addTouchEventListener([this](ze::Ref* s, TouchType t) { pauseTimeCallback(s, t); });
    m_pPauseTimeText = Board_Find<ze::ui::Text>(m_pRoot, "lb_pausetime");
    if (m_pPauseTimeText) m_pPauseTimeText->setVisible(false);

    finishLayout();
}

void TetrisScene::initGameZone() {
    // The origin is stored before the zone is built, since getCellPosition reads m_mapPos for
    // every block placed later.
    m_mapPos = boardOrigin();
    buildBoardZone(m_mapPos, getCellSize(), 3, BG_COLOR_TETRIS, nullptr);
}

// ---- buttons -----------------------------------------------------------------------------------

void TetrisScene::pauseCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) pauseGame();
}

void TetrisScene::pauseGame() {
    if (m_nGameState != ZOLT_STATE_PLAYING) return;
    // The state alone stops the game: update returns early and controlsOn refuses input. Actions
    // already running are not stopped here. The guard above also prevents a second save when the
    // game is paused already.
    m_nGameState = ZOLT_STATE_PAUSED;
    if (m_pPausePanel) m_pPausePanel->setVisible(true);
    saveGame();
}

void TetrisScene::goHomeCallback(ze::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    // The panel is shown only by pauseGame, which has saved the game by then, so nothing is saved
    // here.
    if (m_pPausePanel) m_pPausePanel->setVisible(false);
    ze::Director::getInstance()->resume();
    openStartScene();
    forgetScene();
}

void TetrisScene::restartCallback(ze::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    m_nScore = 0;
    m_nGameState = ZOLT_STATE_OVER;
    if (m_pPausePanel) m_pPausePanel->setVisible(false);
    ze::Director::getInstance()->resume();
    // The board is emptied before saveGame, so the abandoned position does not stay in the saved
    // game. initGame(true) then starts without reading it.
    removeAllBlocks();
    saveGame();
    initGame(true);
}

void TetrisScene::continueCallback(ze::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    // A finished game stays finished, even if the panel is closed after its end.
    if (m_nGameState != ZOLT_STATE_OVER) m_nGameState = ZOLT_STATE_PLAYING;
    if (m_pPausePanel) m_pPausePanel->setVisible(false);
    ze::Director::getInstance()->resume();
}

void TetrisScene::onKeyReleased(int keyCode, ze::Event*) {
    if (keyCode != ze::KEY_BACK && keyCode != ze::KEY_BACKSPACE) return;
    // The topmost window takes the key: first the guide, then the item dialog, then the pause
    // panel. With none of them open, the key pauses the game.
    if (m_pGuide && m_pGuide->isVisible()) {
        m_pGuide->setVisible(false);
        guideCallBack();
        return;
    }
    if (m_pItemUI && m_pItemUI->isVisible()) {
        m_pItemUI->cancelCallback(m_pItemUI, TouchType::ENDED);
        return;
    }
    if (m_pPausePanel && m_pPausePanel->isVisible())
        continueCallback(m_pBtnContinue, TouchType::ENDED);
    else
        pauseGame();
}

void TetrisScene::showGuide() {
    BoardCore::showGuide();
    // Only a running game is paused, and guideCallBack undoes exactly that, so showing the guide
    // in another state leaves the state alone.
    if (m_nGameState == ZOLT_STATE_PLAYING) m_nGameState = ZOLT_STATE_PAUSED;
}

void TetrisScene::guideCallBack() {
    if (m_nGameState == ZOLT_STATE_PAUSED) m_nGameState = ZOLT_STATE_PLAYING;
    BoardCore::guideCallBack();
}

// ---- pause-time item ---------------------------------------------------------------------------

void TetrisScene::pauseTimeCallback(ze::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    // Only a game in play: a finished game must not be brought back by the dialog's answer.
    if (m_nGameState != ZOLT_STATE_PLAYING) return;
    if (m_pBtnPauseTime) {
        // The pulse may be stopped while the button is enlarged, up to 1.2, so its scale is put
        // back by hand.
        m_pBtnPauseTime->stopActionByTag(kPulseTag);
        m_pBtnPauseTime->setScale(1.0f);
    }
    // initGame makes the button pulse only while this count is 0.
    updateUseGameItemCount(1);
    // Both answers of the dialog lead back to PLAYING, through doPauseTime or doItemCancel. The
    // pause panel is not shown and nothing is saved.
    m_nGameState = ZOLT_STATE_PAUSED;
    std::string price = Board_FormatInt(Ln_ItemPrice, GetItemPrice(GAME_ITEM_PAUSETIME, m_nPauseTimeBought));
    if (m_pItemUI)
        m_pItemUI->showGameItem(GAME_ITEM_PAUSETIME, price, [this]() { doPauseTime(); }, [this]() { doItemCancel(); });
}

void TetrisScene::doPauseTime() {
    // Set before the payment is tried, so play goes on whether or not there is enough gold.
    m_nGameState = ZOLT_STATE_PLAYING;
    // Worked out again from the same purchase count as the price shown in the dialog; the count
    // rises only after the gold was taken.
    int price = GetItemPrice(GAME_ITEM_PAUSETIME, m_nPauseTimeBought);
    if (MyUserHelper::getInstance()->changeUserGold(-price) == 0) {
        velmora::common::showToast(Ln_NoGold);
        showGoldGet();
        return;
    }
    m_nPauseTimeBought += 1;
    // Stored apart from the saved game, so that a resumed game keeps its price level. A new game
    // counts from 0 and overwrites the stored number at its first purchase.
    m_pSettings->setIntegerForKey(kBuyPauseTimeKey, m_nPauseTimeBought);
    velmora::common::onEvent("buy_gameitem", GAME_ITEM_PAUSETIME.key);
    // Buying again while time is left sets the full number of seconds and does not add to the
    // rest. update counts them down.
    m_nPauseSeconds = kPauseSeconds;
    refreshPauseTime();
}

void TetrisScene::doItemCancel() {
    if (m_nGameState == ZOLT_STATE_PAUSED) m_nGameState = ZOLT_STATE_PLAYING;
}

void TetrisScene::refreshPauseTime() {
    if (!m_pPauseTimeText) return;
    char buf[16];
    // Two digits at least, so 7 is shown as 07. Zero and below hide the text.
    snprintf(buf, sizeof buf, "%02d", m_nPauseSeconds > 0 ? m_nPauseSeconds : 0);
    m_pPauseTimeText->setString(buf);
    m_pPauseTimeText->setVisible(m_nPauseSeconds > 0);
}

// ---- game --------------------------------------------------------------------------------------

void TetrisScene::initGame(bool restart) {
    if (m_pPausePanel) m_pPausePanel->setVisible(false);
    // A chain step still waiting from the previous game would otherwise play on the new board.
    stopActionByTag(kChainTag);
    // Keeps update and the controls out until the board is filled and a block is dealt.
    m_nGameState = ZOLT_STATE_PREPARING;
    m_fGameClock = 0;
    m_fLastFallTime = 0;
    m_fDealtCount = 0;
    m_curBlock = nullptr;
    m_nextBlock = nullptr;
    m_nPauseTimeBought = 0;
    m_nPauseSeconds = 0;
    m_fPauseStamp = 0;
    refreshPauseTime();
    m_nScore = 0;
    Cur_TotalScore = 0;
    m_nBestScore = m_pSettings->getIntegerForKey(GAME_SET_MODE_TETRIS.keyBestScore, 0);
    m_bTouchEnable = true;
    m_bMoving = false;
    // A starting value only: the deal at the end of this method sets the interval from the deal
    // count, 0.72 for a new game.
    m_fFallInterval = 0.6f;
    m_chain = DropChain();
    m_strPosition.clear();
    m_strPositionPre.clear();

    bool resumed = false;
    if (!restart) {
        readGameData();
        // An empty position means there was nothing usable to resume, and the game starts as a new
        // one. Only then is a start counted in the statistics below.
        if (!m_strPosition.empty()) {
            resumed = true;
            m_nPauseTimeBought = m_pSettings->getIntegerForKey(kBuyPauseTimeKey, 0);
        }
    }
    Cur_TotalScore = m_nScore;
    updateScoreShow();
    initMap(m_strPosition);
    if (!resumed) Stat_GameStartTimes(kModeKey);

    // The falling and the waiting block are dealt afresh in a resumed game too. This deal counts:
    // a game saved at 59 goes on at 60, with an interval of 0.66. As the last fall time is 0 but
    // the clock is restored, its first tick can come at once.
    randomAddBlock();
    m_nGameState = ZOLT_STATE_PLAYING;

    if (getUseGameItemCount() == 0 && m_pBtnPauseTime) {
        m_pBtnPauseTime->stopActionByTag(kPulseTag);
        m_pBtnPauseTime->setScale(1.0f);
        // Ten rounds of 1.5 seconds, so the hint lasts 15 seconds unless the button is pressed
        // earlier.
        ze::Action* pulse = ze::Repeat::create(
            ze::Sequence::create(ze::DelayTime::create(0.5f), ze::ScaleTo::create(0.5f, 1.2f), ze::ScaleTo::create(0.5f, 1.0f)),
            10);
        pulse->setTag(kPulseTag);
        m_pBtnPauseTime->runAction(pulse);
    }
}

void TetrisScene::initMap(const std::string& text) {
    BoardCore::initMap(text);
    // Blocks from a saved position are at rest; the flag keeps them apart from the one block that
    // falls.
    for (int i = 0; i < m_col * m_row; ++i)
        if (m_pCells[i]) m_pCells[i]->setMyCanMove(false);  // a landed block
}

void TetrisScene::removeAllBlocks() {
    m_grid.reset(m_col, m_row);
    for (int i = 0; m_pCells && i < m_col * m_row; ++i) {
        if (m_pCells[i]) {
            // During a chain the landed block is both in a cell and in m_curBlock. Clearing the
            // pointer keeps it from being removed a second time below, when it may already be
            // gone.
            if (m_pCells[i] == m_curBlock) m_curBlock = nullptr;
            m_pCells[i]->removeFromParent();
        }
        m_pCells[i] = nullptr;
    }
    // Blocks that are still falling or waiting are in no cell, so the loop does not reach them.
    if (m_curBlock) m_curBlock->removeFromParent();
    if (m_nextBlock) m_nextBlock->removeFromParent();
    m_curBlock = nullptr;
    m_nextBlock = nullptr;
}

void TetrisScene::addTotalScore(int gain) { gainScore(gain); }

int TetrisScene::checkGameOver() {
    // Only the entry cell decides; filled top cells in other columns do not end the game. It is
    // asked after the chain, so a landing there that combines and sinks away lets play go on.
    if (m_grid.at(DROP_ENTRY_COL, DROP_ENTRY_ROW) < 0) return 0;
    m_nGameState = ZOLT_STATE_OVER;
    Stat_GameOverTimes(kModeKey);
    // Saved after the state is OVER and before the scene is left.
    saveGame();
    leaveForGameOver();
    playSound(SOUND_FAIL, true);
    return 1;
}

// ---- saved game --------------------------------------------------------------------------------

void TetrisScene::saveGame() {
    // Must come first, because writeGameData writes the position strings as they stand.
    takePosition();
    writeGameData();
}

void TetrisScene::writeGameData() {
    rapidjson::StringBuffer sb(nullptr, 256);
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key(GAME_SET_MODE_TETRIS.keyPositionPre);
    // Lengths are passed here and when reading, so the text does not depend on a terminating zero.
    w.String(m_strPositionPre.data(), rapidjson::SizeType(m_strPositionPre.size()));
    w.Key(GAME_SET_MODE_TETRIS.keyPosition);
    w.String(m_strPosition.data(), rapidjson::SizeType(m_strPosition.size()));
    w.Key(GAME_SET_MODE_TETRIS.keyCurScore);  // "": the mode has no current-score key
    w.Int(m_nScore);
    w.Key(GAME_SET_MODE_TETRIS.keyCostTime);
    w.Double(double(m_fGameClock));
    w.Key(GAME_SET_MODE_TETRIS.keyStepCount);
    w.Double(double(m_fDealtCount));
    w.EndObject();
    writePayload(std::string(sb.GetString(), sb.GetSize()));
}

void TetrisScene::readGameData() {
    // Everything is reset before the file is read, so each early return below leaves the values of
    // a new game.
    m_strPosition.clear();
    m_strPositionPre.clear();
    m_nScore = 0;
    m_fGameClock = 0;
    m_fDealtCount = 0;
    std::string payload;
    if (!readPayload(payload)) return;
    rapidjson::Document doc;
    doc.Parse(payload.data(), payload.size());
    if (doc.HasParseError() || !doc.IsObject()) return;
    auto text = [&doc](const char* name) -> std::string {
        // A missing member or one of another type counts as empty here and as 0 in the number
        // reader, so a damaged document needs no further checks.
        auto it = doc.FindMember(name);
        return it != doc.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString(), it->value.GetStringLength())
                                                             : std::string();
    };
    auto number = [&doc](const char* name) -> double {
        auto it = doc.FindMember(name);
        return it != doc.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0.0;
    };
    m_strPosition = text(GAME_SET_MODE_TETRIS.keyPosition);
    // Without a position the score, clock and deal count are not taken either, so a new game
    // cannot inherit them.
    if (m_strPosition.empty()) return;
    m_strPositionPre = text(GAME_SET_MODE_TETRIS.keyPositionPre);
    auto score = doc.FindMember(GAME_SET_MODE_TETRIS.keyCurScore);
    // A score that is fractional or does not fit an int becomes 0, as GetInt needs a value that
    // passes IsInt.
    m_nScore = score != doc.MemberEnd() && score->value.IsInt() ? score->value.GetInt() : 0;
    m_fGameClock = float(number(GAME_SET_MODE_TETRIS.keyCostTime));
    m_fDealtCount = float(number(GAME_SET_MODE_TETRIS.keyStepCount));
}
