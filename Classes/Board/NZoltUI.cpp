// The board base.
#include "Board/NZoltUI.h"

#include <new>

#include "BaseHelper/BaseHelper.h"
#include "Board/BoardControls.h"
#include "Board/BoardHooks.h"
#include "Board/Rules/BoardRules.h"
#include "Shell/ModeScenes.h"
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

int NZoltUI::m_col = 4;
int NZoltUI::m_row = 4;
ze::Vec2 NZoltUI::m_mapPos(30, 120);
NZoltUI* NZoltUI::s_pActive = nullptr;

namespace {

const char* safeText(const char* s) { return s ? s : ""; }

template <class T>
T* findAs(ze::Node* root, const char* name) {
    return dynamic_cast<T*>(ze::ui::seekWidgetByName(root, name));
}

std::string formatInt(const char* format, int v) {
    char buf[256];
    snprintf(buf, sizeof buf, format ? format : "%d", v);
    return buf;
}

}  // namespace

// ---- geometry -------------------------------------------------------------------------------

ze::Size NZoltUI::getCellSize() {
    float w = (velmora::common::getGameWinSize().width - 60) / float(m_col > 0 ? m_col : 1);
    return ze::Size(w, w);
}

ze::Size NZoltUI::getBlockSize() {
    ze::Size c = getCellSize();
    return ze::Size(c.width - 10, c.height - 10);
}

ze::Vec2 NZoltUI::getCellPosition(int col, int row) {
    if (col < 0 || row < 0) return ze::Vec2(-1, -1);
    ze::Size c = getCellSize();
    return ze::Vec2(m_mapPos.x + c.width * 0.5f + col * c.width, m_mapPos.y + c.height * 0.5f + row * c.height);
}

MatrixPt NZoltUI::getPosPtByPoint(const ze::Vec2& point) const {
    ze::Size b = getBlockSize();
    for (int c = 0; c < m_col; ++c) {
        for (int r = 0; r < m_row; ++r) {
            ze::Vec2 p = getCellPosition(c, r);
            ze::Rect box(p.x - b.width / 2, p.y - b.height / 2, b.width, b.height);
            if (box.containsPoint(point)) return MatrixPt{c, r};
        }
    }
    return MatrixPt{-1, -1};
}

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

BlockSprite* NZoltUI::getCell(int col, int row) const {
    if (!m_pCells || col < 0 || row < 0 || col >= m_col || row >= m_row) return nullptr;
    return m_pCells[col * m_row + row];
}

BlockSprite* NZoltUI::getBgCell(int col, int row) const {
    if (!m_pBgCells || col < 0 || row < 0 || col >= m_col || row >= m_row) return nullptr;
    return m_pBgCells[col * m_row + row];
}

// ---- creation and lifecycle -------------------------------------------------------------------

bool NZoltUI::init() {
    if (!ze::Layer::init()) return false;
    m_pSettings = ze::Settings::getInstance();
    m_col = CurGameSet.cols;
    m_row = CurGameSet.rows;
    int n = m_col * m_row;
    m_pCells = new (std::nothrow) BlockSprite*[n]();
    m_pBgCells = new (std::nothrow) BlockSprite*[n]();
    if (!m_pCells || !m_pBgCells) return false;
    m_vecParts.assign(size_t(n), "-1");
    m_grid.reset(m_col, m_row);

    char name[64];
    snprintf(name, sizeof name, "%s.data", safeText(CurGameSet.gameKey));
    m_pFile = new (std::nothrow) CFileRD(name);

    m_bTouchEnable = false;
    m_bBusy = false;
    m_nScore = 0;
    scheduleUpdate();

    BoardControls_Listen(this);

    // The board's pending save must reach the disk when the process exits.
    ze::Engine::getInstance()->addShutdownHook("board save", []() { NZoltUI::flushActiveSave(); });
    s_pActive = this;

    initUI();
    m_nGameState = ZOLT_STATE_CREATED;
    return m_pRoot != nullptr;
}

NZoltUI::~NZoltUI() {
    if (s_pActive == this) s_pActive = nullptr;
    delete[] m_pCells;
    delete[] m_pBgCells;
    delete m_pFile;  // writes the pending save
    if (m_pGuide) m_pGuide->release();
}

void NZoltUI::flushActiveSave() {
    if (!s_pActive || !s_pActive->m_pFile) return;
    // The file object writes what is pending when it goes; a fresh one takes its place.
    delete s_pActive->m_pFile;
    char name[64];
    snprintf(name, sizeof name, "%s.data", safeText(CurGameSet.gameKey));
    s_pActive->m_pFile = new (std::nothrow) CFileRD(name);
}

void NZoltUI::onEnter() {
    ze::Layer::onEnter();
    s_pActive = this;
    VelmoraAd::showBanner(1);
    Stat_GameStartTime(CurGameSet.gameKey);
    BoardControls_ShowSound(m_pBtnSound);
}

void NZoltUI::onExitTransitionDidStart() {
    ze::Layer::onExitTransitionDidStart();
    VelmoraAd::hideBanner();
}

void NZoltUI::onExit() {
    ze::Layer::onExit();
    Stat_GameStopTime(CurGameSet.gameKey);
}

void NZoltUI::update(float dt) {
    if (m_nGameState == ZOLT_STATE_PLAYING) m_fPlayTime += dt;
}

// ---- screen ------------------------------------------------------------------------------------

void NZoltUI::initUI() {
    std::string error;
    ze::ui::Widget* root = ze::ui::LayoutReader::widgetFromJsonFile("NZoltLayer.json", &error);
    m_pRoot = dynamic_cast<ze::ui::Layout*>(root);
    if (!m_pRoot) {
        ze::log("NZoltUI: %s", error.empty() ? "NZoltLayer.json has no panel root" : error.c_str());
        if (root) root->release();
        return;
    }
    addChild(m_pRoot);

    m_pBtnHelp = findAs<ze::ui::Button>(m_pRoot, "btn_help");
    m_pBtnSound = findAs<ze::ui::Button>(m_pRoot, "btn_sound");
    m_pBtnRestart = findAs<ze::ui::Button>(m_pRoot, "btn_restart");
    m_pBtnHome = findAs<ze::ui::Button>(m_pRoot, "btn_gohome");
    if (m_pBtnHelp) m_pBtnHelp->addTouchEventListener([this](ze::Ref* s, TouchType t) { helpCallback(s, t); });
    if (m_pBtnSound) m_pBtnSound->addTouchEventListener([this](ze::Ref* s, TouchType t) { setSoundCallback(s, t); });
    if (m_pBtnRestart) m_pBtnRestart->addTouchEventListener([this](ze::Ref* s, TouchType t) { pauseCallback(s, t); });
    if (m_pBtnHome) m_pBtnHome->addTouchEventListener([this](ze::Ref* s, TouchType t) { goHomeCallback(s, t); });

    m_pBtnUndo = findAs<ze::ui::Button>(m_pRoot, "btn_undo");
    m_pBtnHalf = findAs<ze::ui::Button>(m_pRoot, "btn_half");
    if (m_bItemsEnabled) {
        if (m_pBtnUndo) m_pBtnUndo->addTouchEventListener([this](ze::Ref* s, TouchType t) { undoCallback(s, t); });
        if (m_pBtnHalf) m_pBtnHalf->addTouchEventListener([this](ze::Ref* s, TouchType t) { halfCallback(s, t); });
    } else {
        if (m_pBtnUndo) m_pBtnUndo->setVisible(false);
        if (m_pBtnHalf) m_pBtnHalf->setVisible(false);
    }

    m_pHintText = findAs<ze::ui::Text>(m_pRoot, "txt_hint");
    ze::ui::Widget* best = ze::ui::seekWidgetByName(m_pRoot, "pl_bestscore");
    ze::ui::Widget* score = ze::ui::seekWidgetByName(m_pRoot, "pl_score");
    ze::ui::Text* bestCaption = nullptr;
    ze::ui::Text* scoreCaption = nullptr;
    if (best) {
        m_pBestScoreText = findAs<ze::ui::Text>(best, "txt_bestscore_num");
        bestCaption = findAs<ze::ui::Text>(best, "txt_bestscore");
    }
    if (score) {
        m_pScoreText = findAs<ze::ui::Text>(score, "txt_score_num");
        m_pAddScoreText = findAs<ze::ui::Text>(score, "txt_addsocre");
        scoreCaption = findAs<ze::ui::Text>(score, "txt_score");
    }
    if (m_pAddScoreText) m_pAddScoreText->setVisible(false);

    m_pRestartDialog = ze::ui::seekWidgetByName(m_pRoot, "dl_restart");
    ze::ui::Text* msg = nullptr;
    ze::ui::Button* ok = nullptr;
    ze::ui::Button* cancel = nullptr;
    if (m_pRestartDialog) {
        ok = findAs<ze::ui::Button>(m_pRestartDialog, "btn_ok");
        cancel = findAs<ze::ui::Button>(m_pRestartDialog, "btn_cancel");
        msg = findAs<ze::ui::Text>(m_pRestartDialog, "txt_msg");
        if (ok) ok->addTouchEventListener([this](ze::Ref* s, TouchType t) { restartCallback(s, t); });
        if (cancel) cancel->addTouchEventListener([this](ze::Ref* s, TouchType t) { continueCallback(s, t); });
        m_pRestartDialog->setLocalZOrder(1000);
        m_pRestartDialog->setVisible(false);
    }

    if (ze::ui::Button* rank = findAs<ze::ui::Button>(m_pRoot, "btn_ranking"))
        rank->addTouchEventListener([this](ze::Ref* s, TouchType t) { rankingCallBack(s, t); });

    if (ze::ui::ImageView* mode = findAs<ze::ui::ImageView>(m_pRoot, "img_mode")) {
        mode->loadTexture(safeText(CurGameSet.iconZh));
        mode->loadTexture(velmora::common::getSystemLanguage() == 1 ? safeText(CurGameSet.iconZh)
                                                                     : safeText(CurGameSet.iconEn));
    }

    if (bestCaption) bestCaption->setString(safeText(Ln_BestScoreStr));
    if (scoreCaption) scoreCaption->setString(safeText(Ln_ScoreStr));
    if (msg) msg->setString(safeText(Ln_AgainSure));
    if (ok) ok->setTitleText(safeText(Ln_SureStr));
    if (cancel) cancel->setTitleText(safeText(Ln_CancleStr));
    if (m_pBtnRestart) m_pBtnRestart->setTitleText(safeText(Ln_ReStartStr));
    if (m_pBtnHome) m_pBtnHome->setTitleText(safeText(Ln_RetrunListStr));

    m_pRoot->setBackGroundImage("bg_play.jpg");

    initGameZone();
    m_pItemUI = GameItemUI::getInstance(this);
}

void NZoltUI::initGameZone() {
    m_mapPos = ze::Vec2(30, float(int(VelmoraAd::getAdBannerOffset(0) + 120)));

    m_pBoardLayer = ze::Layer::create();
    m_pBoardLayer->setName("board_layer");
    m_pBoardLayer->setPosition(0, 0);
    m_pRoot->addChild(m_pBoardLayer);

    ze::Size cell = getCellSize();
    float w = m_col * cell.width + 10, h = m_row * cell.height + 10;
    ze::LayerColor* panel = ze::LayerColor::create(BG_COLOR_ZOLT, w, h);
    panel->setName("board_panel");
    panel->setAnchorPoint(ze::Vec2(0, 0));
    panel->setPosition(m_mapPos.x - 5, m_mapPos.y - 5);
    m_pBoardLayer->addChild(panel, 0);

    for (int c = 0; c < m_col; ++c) {
        for (int r = 0; r < m_row; ++r) {
            BlockSprite* bg = BlockSprite::createNumber(-1, c, r, false);
            if (!bg) continue;
            m_pBoardLayer->addChild(bg, 1);
            m_pBgCells[c * m_row + r] = bg;
        }
    }

    ze::Size win = velmora::common::getGameWinSize();
    ze::LayerColor* stencil = ze::LayerColor::create(ze::Color4B(255, 255, 255, 0), w, h);
    stencil->setPosition(m_mapPos.x - 5, m_mapPos.y - 5);
    m_pHalfOverlay = ze::ClippingNode::create(stencil);
    m_pHalfOverlay->setName("half_overlay");
    m_pHalfOverlay->setInverted(true);
    m_pHalfOverlay->addChild(ze::LayerColor::create(ze::Color4B(0, 0, 0, 150), win.width, win.height));
    m_pHalfOverlay->setAnchorPoint(ze::Vec2(0, 0));
    m_pHalfOverlay->setPosition(0, 0);
    m_pHalfOverlay->setVisible(false);
    m_pBoardLayer->addChild(m_pHalfOverlay, 100);
}

// ---- buttons -----------------------------------------------------------------------------------

void NZoltUI::helpCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) showGuide();
}

void NZoltUI::pauseCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) pauseGame();
}

void NZoltUI::setSoundCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) BoardControls_FlipSound(m_pBtnSound);
}

void NZoltUI::goHomeCallback(ze::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    if (m_pRestartDialog) m_pRestartDialog->setVisible(false);
    ze::Scene* start = BoardHooks::startScene ? BoardHooks::startScene() : nullptr;
    if (start) ze::Director::getInstance()->replaceScene(start, 1.0f);
}

void NZoltUI::restartCallback(ze::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    m_nGameState = ZOLT_STATE_OVER;
    if (m_pRestartDialog) m_pRestartDialog->setVisible(false);
    clearCells();
    saveGame();
    initGame(true);
}

void NZoltUI::continueCallback(ze::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    m_nGameState = ZOLT_STATE_PLAYING;
    if (m_pRestartDialog) m_pRestartDialog->setVisible(false);
}

void NZoltUI::shareCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED && BoardHooks::shareApp) BoardHooks::shareApp(m_nScore);
}

void NZoltUI::rankingCallBack(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) BoardControls_OpenRanking();
}

void NZoltUI::onKeyPressed(int keyCode, ze::Event*) {
    if (keyCode != ze::KEY_ENTER && keyCode != ze::KEY_SPACE) return;
    if (m_pRestartDialog && m_pRestartDialog->isVisible() && !(m_pGuide && m_pGuide->isVisible()))
        restartCallback(m_pRestartDialog, TouchType::ENDED);
}

bool NZoltUI::boardTakesKeys() const {
    auto shown = [](const ze::Node* n) { return n && n->isVisible(); };
    return !shown(m_pGuide) && !shown(m_pHalfOverlay) && !shown(m_pItemUI) && !shown(m_pRestartDialog);
}

void NZoltUI::onKeyReleased(int keyCode, ze::Event*) {
    if (keyCode != ze::KEY_BACK && keyCode != ze::KEY_BACKSPACE) return;
    if (m_pGuide && m_pGuide->isVisible()) {
        m_pGuide->setVisible(false);
        guideCallBack();
        return;
    }
    // An open dialog takes the back key before the board does: leaving now would drop a purchase
    // under way. A halve already paid for waits for its tile.
    if (m_pHalfOverlay && m_pHalfOverlay->isVisible()) return;
    if (m_pItemUI && m_pItemUI->isVisible()) {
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
    m_nScore += n;
    Cur_TotalScore = m_nScore;
    if (m_nScore > m_nBestScore) {
        m_nBestScore = m_nScore;
        m_pSettings->setIntegerForKey(CurGameSet.keyBestScore, m_nBestScore);
    }
    if (!m_pAddScoreText) {
        updateScoreShow();
        return;
    }
    m_pAddScoreText->stopAllActions();
    m_pAddScoreText->setString(formatInt("+%d", n));
    m_pAddScoreText->setPosition(150, 50);
    m_pAddScoreText->setVisible(true);
    m_pAddScoreText->runAction(ze::Sequence::create(ze::ScaleTo::create(0, 1), ze::MoveBy::create(0.2f, ze::Vec2(0, 20)),
                                                    ze::ScaleTo::create(0, 0),
                                                    ze::CallFunc::create([this]() { updateScoreShow(); })));
}

void NZoltUI::updateScoreShow() {
    if (m_pScoreText) m_pScoreText->setString(formatInt("%d", m_nScore));
    if (m_pBestScoreText) m_pBestScoreText->setString(formatInt("%d", m_nBestScore));
}

void NZoltUI::clearUpCallBack(ze::Node* node) {
    if (node) node->removeFromParent();
}

ze::Label* NZoltUI::createScoreLabel(ze::Node* parent, const ze::Vec2& position, const std::string& text) {
    ze::Label* label = ze::Label::createWithSystemFont(text, "Arial", 50);
    label->setTextColor(ze::Color4B(255, 255, 255, 255));
    label->setAnchorPoint(ze::Vec2(1, 0.5f));
    label->setPosition(position);
    label->setLocalZOrder(10000);
    if (parent) parent->addChild(label);
    return label;
}

// ---- state -------------------------------------------------------------------------------------

void NZoltUI::pauseGame() {
    if (m_nGameState != ZOLT_STATE_PLAYING) return;
    m_nGameState = ZOLT_STATE_PAUSED;
    if (m_pRestartDialog) m_pRestartDialog->setVisible(true);
}

void NZoltUI::checkGameOver() {
    m_nGameState = ZOLT_STATE_OVER;
    Stat_GameOverTimes(CurGameSet.gameKey);
    runAction(ze::Sequence::create(ze::DelayTime::create(2.0f), ze::CallFunc::create([]() {
                                       ze::Scene* over = BoardHooks::overScene ? BoardHooks::overScene() : nullptr;
                                       if (!over && BoardHooks::startScene) over = BoardHooks::startScene();
                                       if (over) ze::Director::getInstance()->replaceScene(over, 1.0f);
                                   })));
    playSound(SOUND_FAIL, true);
}

void NZoltUI::playSound(const char* file, bool stopOthers) {
    if (!Is_OpenSound) return;
    ze::AudioEngine* audio = ze::AudioEngine::getInstance();
    if (!audio) return;
    if (stopOthers) audio->stopAllEffects();
    audio->playEffect(file);
}

void NZoltUI::clearCells() {
    m_grid.reset(m_col, m_row);
    if (!m_pCells) return;
    for (int i = 0; i < m_col * m_row; ++i) {
        if (m_pCells[i]) m_pCells[i]->removeFromParent();
        m_pCells[i] = nullptr;
    }
}

BlockSprite* NZoltUI::placeTile(int c, int r, int index) {
    if (!m_pCells || !m_grid.inside(c, r)) return nullptr;
    BlockSprite* tile = BlockSprite::createNumber(index, c, r, true);
    if (!tile) return nullptr;
    m_pBoardLayer->addChild(tile);
    m_pCells[c * m_row + r] = tile;
    m_grid.at(c, r) = tile->getMyIdx();
    return tile;
}

BlockSprite* NZoltUI::placeSpawnTile(int c, int r) {
    return placeTile(c, r, Mode_DrawSpawnIndex(CurGameSet.gameId, CurGameSet.zeroTiles, BlockSprite::randNumberList));
}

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
    src = nullptr;
    m_pCells[to.col * m_row + to.row] = tile;
    if (tile) tile->setMyPoint(to);
    return tile;
}

// ---- guide -------------------------------------------------------------------------------------

void NZoltUI::showGuide() {
    VelmoraAd::hideBanner();
    if (m_pGuide) {
        m_pGuide->removeFromParent();
        m_pGuide->release();
        m_pGuide = nullptr;
    }
    if (!BoardHooks::showGuide) return;
    m_pGuide = BoardHooks::showGuide(this, [this]() { guideCallBack(); });
    if (m_pGuide) m_pGuide->retain();
}

void NZoltUI::guideCallBack() { VelmoraAd::showBanner(1); }

// ---- saved game --------------------------------------------------------------------------------

std::string NZoltUI::buildBoardText() {
    for (int i = 0; i < m_col * m_row; ++i) m_vecParts[size_t(i)] = std::to_string(m_grid.cells[size_t(i)]);
    return BoardRules_ToText(m_grid);
}

void NZoltUI::saveGame() {
    m_strPositionPre = m_strPosition;
    if (m_nGameState == ZOLT_STATE_OVER) {
        m_strPosition = "";
        m_strPositionPre = "";
    } else {
        m_strPosition = buildBoardText();
    }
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
    std::string text = BoardSave_Write(CurGameSet, data);
    if (m_pFile) m_pFile->Write_v2(text.data(), unsigned(text.size()));
}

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

bool NZoltUI::loadBoard(bool restart) {
    bool resumed = false;
    if (!restart) {
        readGameData();
        if (!m_strPosition.empty()) {
            resumed = true;
            m_nUndoBought = m_pSettings->getIntegerForKey(CurGameSet.keyBuyUndo, 0);
            m_nHalfBought = m_pSettings->getIntegerForKey(CurGameSet.keyBuyHalf, 0);
        }
    }
    initMap(m_strPosition);
    return resumed;
}

void NZoltUI::enterPlay() {
    Cur_TotalScore = m_nScore;
    updateScoreShow();
    m_nGameState = ZOLT_STATE_PLAYING;
}

void NZoltUI::placeHintAboveBoard(float gap, const char* text) {
    if (!m_pHintText) return;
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
    m_strPosition.clear();
    m_strPositionPre.clear();
    m_nTargetIdx = 10;
    m_nScore = 0;
    m_fPlayTime = 0;
    m_nStepCount = 0;
    if (!m_pFile) return;
    char* buf = nullptr;
    unsigned n = 0;
    if (!m_pFile->Read(&buf, &n)) return;
    BoardSaveData data;
    bool resume = n > 0 && BoardSave_Read(CurGameSet, buf, data);
    m_pFile->ReleaseBuff(buf);
    if (!resume) return;
    m_strPosition = data.position;
    m_strPositionPre = data.positionPre;
    m_nTargetIdx = data.target;
    m_nScore = data.curScore;
    m_fPlayTime = data.costTime;
    m_nStepCount = data.stepCount;
}

void NZoltUI::initMap(const std::string& text) {
    if (text.empty()) return;
    BoardGrid& grid = m_grid;
    std::vector<std::string> parts;
    grid.reset(m_col, m_row);
    BoardRules_FromText(text, grid, parts);
    for (int c = 0; c < m_col; ++c) {
        for (int r = 0; r < m_row; ++r) {
            int i = c * m_row + r;
            int v = grid.cells[size_t(i)];
            m_vecParts[size_t(i)] = std::to_string(v < 0 ? -1 : v);
            if (v < 0) {
                m_pCells[i] = nullptr;
                continue;
            }
            BlockSprite* tile = BlockSprite::createNumber(v > MAX_VALUE_INDEX ? MAX_VALUE_INDEX : v, c, r, true);
            if (tile) m_pBoardLayer->addChild(tile);
            m_pCells[i] = tile;
        }
    }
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
        b->setScale(1.0f);
    }
    updateUseGameItemCount(1);
    std::string price = formatInt(Ln_ItemPrice, GetItemPrice(item, bought));
    if (m_pItemUI) m_pItemUI->showGameItem(item, price, std::move(onOk), nullptr);
}

bool NZoltUI::purchase(const char* itemKey, int price, int* bought, const char* settingsKey) {
    if (MyUserHelper::getInstance()->changeUserGold(-price) == 0) {
        velmora::common::showToast(Ln_NoGold);
        showGoldGet();
        return false;
    }
    *bought += 1;
    m_pSettings->setIntegerForKey(settingsKey, *bought);
    velmora::common::onEvent("buy_gameitem", itemKey);
    return true;
}

void NZoltUI::doUndoStep() {
    if (m_nGameState != ZOLT_STATE_PLAYING || !m_bTouchEnable) return;
    if (m_strPositionPre.empty()) {
        velmora::common::showToast(Ln_CantUseOnStart);
        return;
    }
    if (m_strPosition == m_strPositionPre) {
        velmora::common::showToast(Ln_CantUseRepeat);
        return;
    }
    if (!purchase(GAME_ITEM_UNDO.key, GetItemPrice(GAME_ITEM_UNDO, m_nUndoBought), &m_nUndoBought,
                  CurGameSet.keyBuyUndo))
        return;
    m_bTouchEnable = false;
    m_pBoardLayer->runAction(ze::Sequence::create(ze::ScaleTo::create(0, 0.5f), ze::SkewBy::create(1.0f, 180, 0),
                                                  ze::ScaleTo::create(0, 1.0f),
                                                  ze::CallFunc::create([this]() { undoStep(); })));
}

void NZoltUI::undoStep() {
    if (!m_strPositionPre.empty() && m_strPositionPre != m_strPosition) {
        clearCells();
        initMap(m_strPositionPre);
        m_nStepCount -= 1;
        m_strPosition = m_strPositionPre;
        saveGame();
    }
    m_bTouchEnable = true;
}

void NZoltUI::doHalfBlock() {
    // Only on a board in play: a game already over (the game-over screen is two seconds away)
    // would take the gold and keep nothing, and a halve during the undo turn would be wiped by
    // the position the undo puts back.
    if (m_nGameState != ZOLT_STATE_PLAYING || !m_bTouchEnable) return;
    bool any = false;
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
    pick->setSwallowTouches(true);
    pick->onTouchBegan = [](ze::Touch*, ze::Event*) { return true; };
    pick->onTouchEnded = [this](ze::Touch* t, ze::Event*) {
        BlockSprite* tile = getBlockByPoint(m_pBoardLayer->convertToNodeSpace(t->getLocation()));
        if (tile && tile->getMyIdx() > 1) halfBlcok(tile);
    };
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(pick, m_pHalfOverlay);
}

void NZoltUI::halfBlcok(BlockSprite* tile) {
    if (tile && tile->getMyIdx() > 1) {
        tile->setScale(0);
        tile->modifyNumber(tile->getMyIdx() - 1);
        MatrixPt p = tile->getMyPoint();
        if (m_grid.inside(p.col, p.row)) m_grid.at(p.col, p.row) = tile->getMyIdx();
        tile->runAction(ze::ScaleTo::create(0.03f, getBlockSize().width / tile->getContentSize().width));
        playSound(SOUND_MERGE, false);
        saveGame();
    }
    hideHalfOverlay();
}

void NZoltUI::hideHalfOverlay() {
    if (!m_pHalfOverlay) return;
    m_pHalfOverlay->setVisible(false);
    ze::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(m_pHalfOverlay);
}
