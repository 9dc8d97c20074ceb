// The guide overlay (pages, dots, closing) and the prompt overlay (window, swallowed touches).
#include <sys/stat.h>

#include <fstream>

#include "GuideUI/CGuideUI.h"
#include "GuideUI/CPromptUI.h"
#include "ShellFixture.h"
#include "Shell/GameDefine.h"
#include "ze.h"

namespace {

// Copies one generated guide page into a new folder of the test's own.
std::string onePageFolder(const std::string& base) {
    std::string dir = base + "/guide_one";
    // The test calls this helper twice. The second time the folder exists, mkdir fails harmlessly
    // and the page is written over itself.
    mkdir(dir.c_str(), 0755);
    std::string src = ze::FileUtils::getInstance()->fullPathForFilename("res-zolt/guide_pop_en/1.png");
    std::ifstream in(src, std::ios::binary);
    std::ofstream out(dir + "/1.png", std::ios::binary);
    // Both streams are closed when the function returns, so the whole picture is on disk before
    // the guide reads the folder.
    out << in.rdbuf();
    return dir;
}

}  // namespace

// The single page is also the last one, so the first tap hides the guide and calls back once. Its
// dot sits at the centre, since (0 - 1 / 2) * 45 is 0 in whole numbers.
TEST_F(ShellTest, GuideWithOnePageClosesOnTheFirstTap) {
    run(ze::Scene::create());
    int closed = 0;
    CGuideUI* guide = CGuideUI::create(onePageFolder(s_dir), [&closed]() { ++closed; }, "", "png");
    ASSERT_NE(guide, nullptr);
    ze::Director::getInstance()->getRunningScene()->addChild(guide);
    EXPECT_EQ(guide->getPageCount(), 1);
    EXPECT_EQ(guide->getFlagPositions().at(0).x, 360);
    EXPECT_EQ(guide->getFlagPositions().at(0).y, 64);
    // The folder passed here has no closing slash, unlike the mode folders, and the picture path
    // still gets exactly one between folder and name.
    EXPECT_EQ(guide->getCloseName(), onePageFolder(s_dir) + "/CloseNormal.png");
    tapAt(360, 640);
    EXPECT_FALSE(guide->isVisible());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(guide->getParent(), ze::Director::getInstance()->getRunningScene()) << "the caller removes it";
}

TEST_F(ShellTest, ModeGuideTurnsPagesMovesTheDotAndClosesOnTheLast) {
    struct Case {
        const GAME_SET* mode;
        int lang;
        const char* folder;
        int pages;
    };
    const Case cases[] = {{&GAME_SET_MODE_44, 0, "res-zolt/guide_classic_en/", 3},
                          {&GAME_SET_MODE_55, 1, "res-zolt/guide_classic_zh/", 3},
                          {&GAME_SET_MODE_TETRIS, 0, "res-zolt/guide_tetris_en/", 3},
                          {&GAME_SET_MODE_POP, 1, "res-zolt/guide_pop_zh/", 2}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        ze::Language::setOverride(c.lang);
        CurGameSet = *c.mode;
        // The folder depends on the mode family and the language: the 4x4 and 5x5 boards share the
        // classic pages, and override 1 selects the zh set.
        EXPECT_EQ(getGuideFolder(), c.folder);
        run(ze::Scene::create());
        ze::Node* parent = ze::Director::getInstance()->getRunningScene();
        int closed = 0;
        CGuideUI* guide = showGuidUI(parent, [&closed]() { ++closed; });
        ASSERT_NE(guide, nullptr) << c.folder;
        EXPECT_EQ(guide->getLocalZOrder(), 99999);
        ASSERT_EQ(guide->getPageCount(), c.pages);
        ASSERT_EQ(guide->getPageView()->getPageCount(), (size_t)c.pages);
        // Dots 45 apart around the centre: three pages at -45, 0, +45; two at -45, 0.
        for (int i = 0; i < c.pages; ++i)
            EXPECT_EQ(guide->getFlagPositions().at(i).x, 360 + (i - c.pages / 2) * 45);
        // A guide takes as many taps as it has pages. With three pages the first two taps turn to
        // pages 1 and 2 and the third closes, so the callback count must still be 0 before each
        // tap.
        for (int page = 0; page < c.pages; ++page) {
            EXPECT_EQ(guide->getPageView()->getCurrentPageIndex(), page);
            EXPECT_EQ(closed, 0);
            tapAt(300, 700);
            // Gives the page turn time to finish, because the current index is read next.
            seconds(0.5f);
            if (page + 1 < c.pages) {
                ze::DrawNode* hl = guide->getHighLight();
                ASSERT_NE(hl, nullptr);
                EXPECT_EQ(guide->getPageView()->getCurrentPageIndex(), page + 1);
            }
        }
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(guide->isVisible());
    }
    // A copy keeps the shared mode table unchanged. No guide belongs to this gameId, so the call
    // must return nullptr and leave nothing attached to the parent.
    GAME_SET odd = GAME_SET_MODE_44;
    odd.gameId = 9;
    CurGameSet = odd;
    run(ze::Scene::create());
    ze::Node* parent = ze::Director::getInstance()->getRunningScene();
    EXPECT_EQ(showGuidUI(parent, nullptr), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(ShellTest, MissingGuideFolderGivesNoGuide) {
    // Without a single page to show, create() gives nullptr, so callers have to check the result
    // before adding it.
    EXPECT_EQ(CGuideUI::create("res-zolt/guide_nothing_en/", nullptr, "", "png"), nullptr);
}

TEST_F(ShellTest, PromptPassesTouchesInsideItsWindowAndSwallowsTheRest) {
    run(ze::Scene::create());
    ze::Scene* scene = ze::Director::getInstance()->getRunningScene();
    // The game below: a layer that counts every touch it is offered.
    ze::Layer* game = ze::Layer::create();
    scene->addChild(game);
    int reached = 0;
    ze::EventListenerTouchOneByOne* l = ze::EventListenerTouchOneByOne::create();
    // Returning true claims the touch. The counter moves only for touches that the overlay above
    // lets through.
    l->onTouchBegan = [&reached](ze::Touch*, ze::Event*) {
        ++reached;
        return true;
    };
    // This priority follows the drawing order, so whatever is drawn above the game layer is
    // offered the touch first.
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, game);

    // Window 200 x 100 centred at (360, 640): x 260..460, y 590..690.
    CPromptUI* prompt = CPromptUI::create(ze::Vec2(360, 640), ze::Size(200, 100), ze::Vec2(360, 800), nullptr);
    ASSERT_NE(prompt, nullptr);
    // Order 10 puts the prompt above the game layer. Below it, the prompt could not swallow
    // anything before the game had seen it.
    scene->addChild(prompt, 10);
    EXPECT_EQ(prompt->getSpriteTip(), nullptr) << "no tip picture, no tip";
    // Inverted clipping draws everything outside the stencil, so the box becomes the open window
    // in the cover.
    EXPECT_TRUE(prompt->getClipNode()->isInverted());
    EXPECT_EQ(prompt->getClipNode()->getStencil(), prompt->getSpriteBox());

    struct Case {
        float x, y;
        bool passes;
    };
    // The points lie one unit to either side of the edges: 261 and 459 are inside 260..460, while
    // 259 and 461 are outside.
    const Case cases[] = {{360, 640, true},  {261, 591, true},  {459, 689, true}, {259, 640, false},
                          {461, 640, false}, {360, 589, false}, {360, 691, false}, {50, 50, false}};
    for (const Case& c : cases) {
        reached = 0;
        tapAt(c.x, c.y);
        EXPECT_EQ(reached, c.passes ? 1 : 0) << c.x << "," << c.y;
    }

    // The animated form puts an empty sprite at the tip position and runs its frames.
    CPromptUI* animated = CPromptUI::create(ze::Vec2(100, 100), ze::Size(50, 50), ze::Vec2(120, 130),
                                            {"guide/finger1.png", "guide/finger2.png"}, 0.3f, true);
    ASSERT_NE(animated, nullptr);
    scene->addChild(animated);
    ASSERT_NE(animated->getSpriteTip(), nullptr);
    EXPECT_EQ(animated->getSpriteTip()->getPosition(), ze::Vec2(120, 130));
    // The frame animation is the only action running on the tip.
    EXPECT_EQ(animated->getSpriteTip()->getNumberOfRunningActions(), 1u);
}
