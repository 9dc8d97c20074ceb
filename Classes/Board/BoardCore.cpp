// The board core: set-up and lifecycle, the cell array, the shared buttons, score and sounds, the
// guide, the save flush at exit and the ways out to the start and game-over screens. No rule and
// no saved-game document lives here.
#include "Board/BoardCore.h"

#include <new>

#include "BaseHelper/BaseHelper.h"
#include "Board/BoardControls.h"
#include "Board/BoardHooks.h"
#include "FileRD/CFileRD.h"
#include "Gold/GameItemUI.h"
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

// Carries a board from allocation to the last save, leaving the mode's keys and game zone to the
// derived class. The set-up steps build on one another: initBoard creates model, cells and file,
// loadLayout sets the root, buildBoardZone hangs the board layer on it, and initMap puts tiles on
// that layer. For a save, takePosition turns the model into text and writePayload hands a payload
// to the file. m_grid holds the values and m_pCells plain pointers to the tiles that show them,
// both with the same index. s_pActive names the one board whose save is flushed at exit.
BoardCore* BoardCore::s_pActive = nullptr;

// ---- set-up and lifecycle ----------------------------------------------------------------------

bool BoardCore::initBoard(int cols, int rows, const char* dataFile) {
    m_pSettings = ze::Settings::getInstance();
    const int n = cols * rows;
    // The trailing () zeroes the slots, so a cell without a tile reads as null from the start.
    m_pCells = new (std::nothrow) BlockSprite*[size_t(n)]();
    if (!m_pCells) return false;
    m_grid.reset(cols, rows);
    m_vecParts.assign(size_t(n), "-1");
    // A failed allocation is tolerated here: the methods that use m_pFile test it first.
    m_pFile = new (std::nothrow) CFileRD(dataFile);
    m_bTouchEnable = false;
    m_nScore = 0;
    scheduleUpdate();
    // Bound as a BoardCore, yet the handlers are virtual, so the derived board's overrides receive
    // the input.
    BoardControls_Listen(this);
    // The board's pending save must reach the disk when the process exits.
    ze::Engine::getInstance()->addShutdownHook("board save", []() { BoardCore::flushActiveSave(); });
    s_pActive = this;
    return true;
}

// Only the pointer array is freed, since the tiles belong to the node tree. The active pointer is
// cleared only if it is still this board, because a newer one may have taken it over.
BoardCore::~BoardCore() {
    forgetScene();
    if (s_pActive == this) s_pActive = nullptr;
    delete[] m_pCells;
    delete m_pFile;  // writes the pending save
    if (m_pGuide) m_pGuide->release();
}

// Remembers which scene is in the slot now, so forgetScene can name this board's own. Call it once
// the slot is filled; the slot must outlive the board, whose destructor reads it again.
void BoardCore::keepScene(ze::Scene** cache) {
    m_ppSceneCache = cache;
    m_pOwnerScene = cache ? *cache : nullptr;
}

void BoardCore::forgetScene() {
    if (m_ppSceneCache) ModeScene_Forget(*m_ppSceneCache, m_pOwnerScene);
}

void BoardCore::flushActiveSave() {
    if (s_pActive) s_pActive->flushSave();
}

void BoardCore::flushSave() {
    if (m_pFile) m_pFile->Flush();
}

bool BoardCore::loadLayout(const char* file, const char* owner) {
    std::string error;
    ze::ui::Widget* root = ze::ui::LayoutReader::widgetFromJsonFile(file, &error);
    m_pRoot = dynamic_cast<ze::ui::Layout*>(root);
    // One test covers both failures: no root at all, and a root that is not a Layout. The joined
    // message is a temporary that lives until the log call ends, so its c_str() stays valid.
    if (!m_pRoot) {
        ze::log("%s: %s", owner, error.empty() ? (std::string(file) + " has no panel root").c_str() : error.c_str());
        if (root) root->release();
        return false;
    }
    addChild(m_pRoot);

    m_pBtnHelp = Board_Find<ze::ui::Button>(m_pRoot, "btn_help");
    m_pBtnSound = Board_Find<ze::ui::Button>(m_pRoot, "btn_sound");
    if (m_pBtnHelp) m_pBtnHelp->addTouchEventListener([this](ze::Ref* s, TouchType t) { helpCallback(s, t); });
    if (m_pBtnSound) m_pBtnSound->addTouchEventListener([this](ze::Ref* s, TouchType t) { setSoundCallback(s, t); });

    if (ze::ui::Widget* best = ze::ui::seekWidgetByName(m_pRoot, "pl_bestscore")) {
        m_pBestScoreText = Board_Find<ze::ui::Text>(best, "txt_bestscore_num");
        if (ze::ui::Text* caption = Board_Find<ze::ui::Text>(best, "txt_bestscore"))
            caption->setString(Board_SafeText(Ln_BestScoreStr));
    }
    if (ze::ui::Widget* score = ze::ui::seekWidgetByName(m_pRoot, "pl_score")) {
        m_pScoreText = Board_Find<ze::ui::Text>(score, "txt_score_num");
        if (ze::ui::Text* caption = Board_Find<ze::ui::Text>(score, "txt_score"))
            caption->setString(Board_SafeText(Ln_ScoreStr));
    }
    return true;
}

void BoardCore::finishLayout() {
    m_pRoot->setBackGroundImage("bg_play.jpg");
    initGameZone();
    m_pItemUI = GameItemUI::getInstance(this);
}

ze::Vec2 BoardCore::boardOrigin() { return ze::Vec2(30, float(int(VelmoraAd::getAdBannerOffset(0) + 120))); }

ze::Size BoardCore::buildBoardZone(const ze::Vec2& origin, const ze::Size& cell, float margin, const ze::Color4B& colour,
                                   BlockSprite** bgCells) {
    m_pBoardLayer = ze::Layer::create();
    m_pBoardLayer->setName("board_layer");
    m_pBoardLayer->setPosition(0, 0);
    m_pRoot->addChild(m_pBoardLayer);

    const int cols = m_grid.cols, rows = m_grid.rows;
    // For 4 x 4 cells of 160 with a margin of 10 this is 660 x 660; moving the panel back by the
    // margin keeps the first cell's corner on origin.
    ze::Size size(cols * cell.width + 2 * margin, rows * cell.height + 2 * margin);
    ze::LayerColor* panel = ze::LayerColor::create(colour, size.width, size.height);
    panel->setName("board_panel");
    panel->setAnchorPoint(ze::Vec2(0, 0));
    panel->setPosition(origin.x - margin, origin.y - margin);
    m_pBoardLayer->addChild(panel, 0);

    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            // The tile finds its place through cellPositionFor, not from origin and cell, so those
            // geometry functions must already describe the same board.
            BlockSprite* bg = BlockSprite::createNumber(-1, c, r, false);
            if (!bg) continue;
            m_pBoardLayer->addChild(bg, 1);
            if (bgCells) bgCells[c * rows + r] = bg;
        }
    }
    return size;
}

void BoardCore::onEnter() {
    ze::Layer::onEnter();
    // Set again because a board covered by a pushed scene, such as the leaderboard, comes back
    // without initBoard.
    s_pActive = this;
    VelmoraAd::showBanner(1);
    Stat_GameStartTime(modeKey());
    BoardControls_ShowSound(m_pBtnSound);
}

void BoardCore::onExitTransitionDidStart() {
    ze::Layer::onExitTransitionDidStart();
    VelmoraAd::hideBanner();
}

void BoardCore::onExit() {
    ze::Layer::onExit();
    Stat_GameStopTime(modeKey());
}

// ---- cells ---------------------------------------------------------------------------------------

BlockSprite* BoardCore::getCell(int col, int row) const {
    if (!m_pCells || !m_grid.inside(col, row)) return nullptr;
    return m_pCells[col * m_grid.rows + row];
}

// The board layer must exist, and earlier tiles must be off it already: the slots are overwritten
// without removing what they held.
void BoardCore::initMap(const std::string& text) {
    if (text.empty() || !m_pCells) return;
    const int cols = m_grid.cols, rows = m_grid.rows;
    std::vector<std::string> parts;
    m_grid.reset(cols, rows);
    BoardRules_FromText(text, m_grid, parts);
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            int i = c * rows + r;
            int v = m_grid.cells[size_t(i)];
            m_vecParts[size_t(i)] = std::to_string(v < 0 ? -1 : v);
            if (v < 0) {
                m_pCells[i] = nullptr;
                continue;
            }
            BlockSprite* tile = BlockSprite::createNumber(v > MAX_VALUE_INDEX ? MAX_VALUE_INDEX : v, c, r, true);
            // The layer's reference keeps the auto-released tile alive; m_pCells holds a bare
            // pointer.
            if (tile) m_pBoardLayer->addChild(tile);
            m_pCells[i] = tile;
        }
    }
}

// Call it once per save: after boards A and B the previous text is A and the current one B, and a
// second call on B would make both B.
void BoardCore::takePosition() {
    m_strPositionPre = m_strPosition;
    if (m_nGameState == ZOLT_STATE_OVER) {
        m_strPosition.clear();
        m_strPositionPre.clear();
        return;
    }
    for (size_t i = 0; i < m_grid.cells.size(); ++i) m_vecParts[i] = std::to_string(m_grid.cells[i]);
    m_strPosition = BoardRules_ToText(m_grid);
}

// True with an empty out means Read succeeded but gave no bytes. The data is copied by length, so
// it needs no terminator, before the buffer goes back to the file object.
bool BoardCore::readPayload(std::string& out) {
    out.clear();
    if (!m_pFile) return false;
    char* buf = nullptr;
    unsigned n = 0;
    if (!m_pFile->Read(&buf, &n)) return false;
    if (buf) out.assign(buf, n);
    m_pFile->ReleaseBuff(buf);
    return true;
}

void BoardCore::writePayload(const std::string& text) {
    if (m_pFile) m_pFile->Write_v2(text.data(), unsigned(text.size()));
}

// Changes the array only; the caller must keep m_grid and the node tree in step.
void BoardCore::setCell(int col, int row, BlockSprite* tile) {
    if (!m_pCells || !m_grid.inside(col, row)) return;
    m_pCells[col * m_grid.rows + row] = tile;
}

// ---- buttons and guide ---------------------------------------------------------------------------

void BoardCore::helpCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) showGuide();
}

void BoardCore::setSoundCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) BoardControls_FlipSound(m_pBtnSound);
}

void BoardCore::shareCallback(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED && BoardHooks::shareApp) BoardHooks::shareApp(m_nScore);
}

void BoardCore::rankingCallBack(ze::Ref*, TouchType type) {
    if (type == TouchType::ENDED) BoardControls_OpenRanking();
}

void BoardCore::showGuide() {
    VelmoraAd::hideBanner();
    if (m_pGuide) {
        m_pGuide->removeFromParent();
        m_pGuide->release();
        m_pGuide = nullptr;
    }
    if (!BoardHooks::showGuide) return;
    m_pGuide = BoardHooks::showGuide(this, [this]() { guideCallBack(); });
    // The extra reference keeps the pointer valid after the overlay leaves the board; the next
    // showGuide or the destructor gives it back.
    if (m_pGuide) m_pGuide->retain();
}

void BoardCore::guideCallBack() { VelmoraAd::showBanner(1); }

// ---- score and sound -----------------------------------------------------------------------------

void BoardCore::gainScore(int n) {
    m_nScore += n;
    Cur_TotalScore = m_nScore;
    if (m_nScore > m_nBestScore) {
        m_nBestScore = m_nScore;
        m_pSettings->setIntegerForKey(bestScoreKey(), m_nBestScore);
    }
}

void BoardCore::updateScoreShow() {
    if (m_pScoreText) m_pScoreText->setString(Board_FormatInt("%d", m_nScore));
    if (m_pBestScoreText) m_pBestScoreText->setString(Board_FormatInt("%d", m_nBestScore));
}

void BoardCore::clearUpCallBack(ze::Node* node) {
    if (node) node->removeFromParent();
}

ze::Label* BoardCore::createScoreLabel(ze::Node* parent, const ze::Vec2& position, const std::string& text) {
    ze::Label* label = ze::Label::createWithSystemFont(text, "Arial", 50);
    if (!label) return nullptr;
    label->setTextColor(ze::Color4B(255, 255, 255, 255));
    label->setAnchorPoint(ze::Vec2(1, 0.5f));
    label->setPosition(position);
    label->setLocalZOrder(10000);
    if (parent) parent->addChild(label);
    return label;
}

void BoardCore::playSound(const char* file, bool stopOthers) {
    // With the switch off, nothing is stopped either, even when stopOthers is set.
    if (!Is_OpenSound) return;
    ze::AudioEngine* audio = ze::AudioEngine::getInstance();
    if (!audio) return;
    if (stopOthers) audio->stopAllEffects();
    audio->playEffect(file);
}

// ---- ways out ------------------------------------------------------------------------------------

void BoardCore::openStartScene() {
    ze::Scene* start = BoardHooks::startScene ? BoardHooks::startScene() : nullptr;
    if (start) ze::Director::getInstance()->replaceScene(start, 1.0f);
}

void BoardCore::leaveForGameOver() {
    // The hooks are read when the delay ends, not when it is set. If neither gives a scene, the
    // board stays.
    runAction(ze::Sequence::create(ze::DelayTime::create(2.0f), ze::CallFunc::create([]() {
                                       ze::Scene* over = BoardHooks::overScene ? BoardHooks::overScene() : nullptr;
                                       if (!over && BoardHooks::startScene) over = BoardHooks::startScene();
                                       if (over) ze::Director::getInstance()->replaceScene(over, 1.0f);
                                   })));
}
