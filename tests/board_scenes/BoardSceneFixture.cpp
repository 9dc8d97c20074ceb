// Shared set-up of the board scene tests.
#include "BoardSceneFixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Board/BoardHooks.h"
#include "Board/ClassicPicker.h"
#include "Board/Rules/BoardSave.h"
#include "FileRD/CFileRD.h"
#include "Gold/MyUserHelper.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/LangDict.h"
#include "ui/Widget.h"
#include "ze.h"

std::string BoardSceneTest::s_dir;

std::string boardText(const std::vector<int>& cells) {
    std::string s;
    for (size_t i = 0; i < cells.size(); ++i) s += (i ? "," : "") + std::to_string(cells[i]);
    return s;
}

void BoardSceneTest::SetUpTestSuite() {
    if (!s_dir.empty()) return;
    char tmpl[] = "/tmp/zolt-board-XXXXXX";
    s_dir = mkdtemp(tmpl);
    ze::FileUtils* fu = ze::FileUtils::getInstance();
    fu->setResourceRoot(std::string(ZOLT_RES_DIR));
    fu->setSearchPaths({"res-zolt/", "res-zolt/en/", "res-zolt/pub/", "PublicRes/en/", "PublicRes/pub/"});
    fu->setWritablePath(s_dir);
    ASSERT_TRUE(ze::Settings::getInstance()->open(s_dir));
    ze::AudioEngine::setInstance(std::unique_ptr<ze::AudioEngine>(new ze::RecordingAudio()));
    ze::Language::setOverride(0);
    initAppLangDict();
}

void BoardSceneTest::SetUp() {
    ze::Director::reset();
    ze::Director::getInstance()->setDesignResolutionSize(720, 1280, ze::ResolutionPolicy::EXACT_FIT);
    ze::Settings* st = ze::Settings::getInstance();
    for (const std::string& k : st->keys()) st->deleteValueForKey(k);
    for (const GAME_SET* m : {&GAME_SET_MODE_44, &GAME_SET_MODE_44S, &GAME_SET_MODE_55})
        unlink((s_dir + "/" + m->gameKey + ".data").c_str());
    // A player who has scored before: no guide on the first visit unless a test wants it.
    st->setIntegerForKey(GAME_SET_MODE_55.keyBestScore, 1);
    // Item buttons already known: no pulsing unless a test wants it.
    st->setIntegerForKey("BuyItemCount", 1);
    MyUserHelper::ResetForTests();
    MyUserHelper::getInstance()->setTotalUserGold(300);
    BoardHooks::resetDefaults();
    Is_OpenSound = true;
    PUB_SeedRand(7);
    m_log = new ze::LogCapture();
}

void BoardSceneTest::TearDown() {
    ze::Director::reset();
    delete m_log;
    m_log = nullptr;
    BoardHooks::resetDefaults();
}

void BoardSceneTest::frames(int n) {
    for (int i = 0; i < n; ++i) ze::Director::getInstance()->mainLoop(1.0 / 60);
}

void BoardSceneTest::writeSave(const GAME_SET& mode, const std::string& position, int score, const std::string& pre,
                               int target) {
    BoardSaveData d;
    d.target = target;
    d.position = position;
    d.positionPre = pre;
    d.curScore = score;
    std::string text = BoardSave_Write(mode, d);
    CFileRD file((std::string(mode.gameKey) + ".data").c_str());
    ASSERT_TRUE(file.Write(text.data(), unsigned(text.size())));
}

NZoltScene* BoardSceneTest::open(const GAME_SET& mode) {
    CurGameSet = mode;
    ze::Scene* scene = NZoltScene::createScene();
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    ze::Director* d = ze::Director::getInstance();
    if (d->getRunningScene())
        d->replaceScene(scene);
    else
        d->runWithScene(scene);
    frames(1);
    m_board = NZoltScene::getInstance();
    return m_board;
}

void BoardSceneTest::swipe(float dx, float dy, float x, float y) {
    ze::EventDispatcher* ev = ze::Director::getInstance()->getEventDispatcher();
    ev->dispatchTouchBegan(1, ze::Vec2(x, y));
    for (int i = 1; i <= 3; ++i) ev->dispatchTouchMoved(1, ze::Vec2(x + dx * i / 3, y + dy * i / 3));
    ev->dispatchTouchEnded(1, ze::Vec2(x + dx, y + dy));
    frames(1);
}

void BoardSceneTest::tapAt(float x, float y) {
    ze::EventDispatcher* ev = ze::Director::getInstance()->getEventDispatcher();
    ev->dispatchTouchBegan(2, ze::Vec2(x, y));
    ev->dispatchTouchEnded(2, ze::Vec2(x, y));
    frames(1);
}

bool BoardSceneTest::tapWidget(const std::string& name) {
    ze::Node* n = ze::Driver::findFrontMost(name, true);
    if (!n) return false;
    const ze::Size& cs = n->getContentSize();
    ze::Vec2 c = n->convertToWorldSpace(ze::Vec2(cs.width / 2, cs.height / 2));
    tapAt(c.x, c.y);
    return true;
}

std::string BoardSceneTest::tilesText() const {
    std::vector<int> cells;
    for (int c = 0; c < NZoltUI::m_col; ++c)
        for (int r = 0; r < NZoltUI::m_row; ++r) {
            BlockSprite* t = m_board->getCell(c, r);
            cells.push_back(t ? t->getMyIdx() : -1);
        }
    return boardText(cells);
}

int BoardSceneTest::tileCount() const {
    int n = 0;
    for (int c = 0; c < NZoltUI::m_col; ++c)
        for (int r = 0; r < NZoltUI::m_row; ++r) n += m_board->getCell(c, r) != nullptr;
    return n;
}

std::string BoardSceneTest::readSaveFile(const GAME_SET& mode) const {
    std::ifstream in(s_dir + "/" + mode.gameKey + ".data", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
