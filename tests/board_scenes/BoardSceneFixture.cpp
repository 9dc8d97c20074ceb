// Shared set-up of the board scene tests.
#include "BoardSceneFixture.h"

#include "Board/BoardHooks.h"
#include "Board/ClassicPicker.h"
#include "Board/Rules/BoardSave.h"
#include "FileRD/CFileRD.h"
#include "Gold/MyUserHelper.h"
#include "PubFunc/PUB_Function.h"
#include "Shell/LangDict.h"
#include "TestFiles.h"
#include "ui/Widget.h"
#include "ze.h"

// Puts the scene tests in a known state, opens boards from crafted saves, and reads the result
// back as text. A test calls writeSave() before open(), which makes the mode current, runs the
// scene and keeps the board in m_board. swipe(), tilesText() and tileCount() then work on that
// running game.
std::string BoardSceneTest::s_dir;

// Joins the indexes in the save's own form: {1, -1, 2} gives "1,-1,2", with no comma at either
// end.
std::string boardText(const std::vector<int>& cells) {
    std::string s;
    for (size_t i = 0; i < cells.size(); ++i) s += (i ? "," : "") + std::to_string(cells[i]);
    return s;
}

void BoardSceneTest::SetUpTestSuite() {
    ASSERT_TRUE(zt::openGameWorld(s_dir, "zolt-board"));
}

void BoardSceneTest::SetUp() {
    zt::resetScenes(s_dir);
    ze::Settings* st = ze::Settings::getInstance();
    // A player who has scored before: no guide on the first visit unless a test wants it.
    st->setIntegerForKey(GAME_SET_MODE_55.keyBestScore, 1);
    // Item buttons already known: no pulsing unless a test wants it.
    st->setIntegerForKey("BuyItemCount", 1);
    MyUserHelper::ResetForTests();
    MyUserHelper::getInstance()->setTotalUserGold(300);
    BoardHooks::resetDefaults();
    Is_OpenSound = true;
    // The same seed before each test keeps the spawns repeatable.
    PUB_SeedRand(7);
    startLog();
}

void BoardSceneTest::TearDown() {
    ze::Director::reset();
    stopLog();
    // Hooks changed by a test must not reach the next one.
    BoardHooks::resetDefaults();
}

void BoardSceneTest::writeSave(const GAME_SET& mode, const std::string& position, int score, const std::string& pre,
                               int target) {
    BoardSaveData d;
    d.target = target;
    d.position = position;
    d.positionPre = pre;
    d.curScore = score;
    std::string text = BoardSave_Write(mode, d);
    // The name comes from the mode's key, the same one readSaveFile() uses.
    CFileRD file((std::string(mode.gameKey) + ".data").c_str());
    ASSERT_TRUE(file.Write(text.data(), unsigned(text.size())));
}

NZoltScene* BoardSceneTest::open(const GAME_SET& mode) {
    // Set before the scene is created, so the board is built for this mode.
    CurGameSet = mode;
    ze::Scene* scene = NZoltScene::createScene();
    // ASSERT macros need a void function, so this one records the failure and returns null for the
    // caller to check.
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    run(scene);
    m_board = NZoltScene::getInstance();
    return m_board;
}

void BoardSceneTest::swipe(float dx, float dy, float x, float y) {
    ze::EventDispatcher* ev = ze::Director::getInstance()->getEventDispatcher();
    ev->dispatchTouchBegan(1, ze::Vec2(x, y));
    // Three moves at thirds of the way, as a finger would send: 200 units from x = 260 gives about
    // 327, 393 and 460. The touch id stays 1 throughout.
    for (int i = 1; i <= 3; ++i) ev->dispatchTouchMoved(1, ze::Vec2(x + dx * i / 3, y + dy * i / 3));
    ev->dispatchTouchEnded(1, ze::Vec2(x + dx, y + dy));
    frames(1);
}

std::string BoardSceneTest::tilesText() const {
    std::vector<int> cells;
    // Columns outside and rows inside, the order of the saved position, so the two texts can be
    // compared directly.
    for (int c = 0; c < NZoltUI::m_col; ++c)
        for (int r = 0; r < NZoltUI::m_row; ++r) {
            BlockSprite* t = m_board->getCell(c, r);
            // A null cell is an empty one and is written as -1.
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
    return zt::readFile(s_dir + "/" + mode.gameKey + ".data");
}
