// The more-apps screen in the headless engine: rows from the real server, pictures downloaded once
// into the cache, taps opening the store address, leaving the screen, and the start menu's button.
#include <gtest/gtest.h>

#include "MoreAppsFixture.h"
#include "Public/CommendApp.h"
#include "Public/MoreExcitingScene.h"
#include "SqliteRows.h"
#include "Public/PictureLoader.h"
#include "Screens/StartSceneNZolt.h"
#include "TestFiles.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/Sprite.h"
#include "platform/HttpClient.h"
#include "ui/Widgets.h"

namespace {

// picPath is a path on the picture server; appsFile() puts the server's address in front of it,
// since the port is chosen at run time.
struct App {
    std::string name, size, describe, picPath, url;
};

ze::Scene* running() { return ze::Director::getInstance()->getRunningScene(); }

}  // namespace

// Adds a picture server and the apps file text to the fixture. m_pics is made anew for each test,
// so hit counts start at zero; being a member, it outlives TearDown, which waits for open
// downloads.
class MoreScreenTest : public MoreAppsTest {
protected:
    void SetUp() override {
        MoreAppsTest::SetUp();
        m_pictureA = makePicture(120, 120, 230, 120, 40);
        m_pics.put("/icons/a.png", m_pictureA);
        m_pics.put("/icons/b.png", makePicture(96, 80, 60, 140, 220));
        m_pics.put("/c.png", makePicture(100, 100, 90, 180, 90));
        m_pics.put("/icons/a2.png", makePicture(64, 64, 200, 60, 160));
        m_pics.put("/nolength/d.png", makePicture(50, 50, 10, 10, 10), false);
    }

    std::string appsFile(const std::vector<App>& apps) const {
        std::string list;
        for (const App& a : apps) {
            if (!list.empty()) list += ", ";
            list += appJson(a.name, a.size, a.describe, m_pics.url(a.picPath), a.url);
        }
        // The open flag and the list are both keyed by the package name the fake host reports, in
        // the form {"open": {"pkg": true}, "apps": {"pkg": [entries]}}.
        return std::string("{\"open\": {\"") + kPackage + "\": true}, \"apps\": {\"" + kPackage + "\": [" + list +
               "]}}";
    }

    std::vector<App> threeApps() const {
        return {{"Alpha Blocks", "12MB", "Stack the blocks.", "/icons/a.png", "https://store.example/alpha"},
                {"Beta's Maze", "8MB", "Find the way out.", "/icons/b.png", "https://store.example/beta"},
                {"Gamma", "3MB", "Three in a row.", "/c.png", "https://store.example/gamma"}};
    }

    // The start menu with the more-apps screen pushed over it, once its list has come (or failed).
    CMoreExcitingLayer* openScreen() {
        // The start menu is run only when it is not already on screen, so a second visit in one
        // test pushes over the same menu.
        if (!running() || running()->getName() != "start_scene") run(StartSceneNZolt::createScene());
        CMoreExcitingScene* scene = CMoreExcitingScene::create();
        if (!scene) return nullptr;
        ze::Director::getInstance()->pushScene(scene);
        frames(2);
        // The list comes from a worker on real time.
        for (int64_t end = zt::nowMs() + 10000; scene->getLayer()->isLoading() && zt::nowMs() < end;) {
            // Sleeping gives the worker real time, and the frame lets the engine thread take its
            // result. After 10 seconds the loop gives up and the check below reports it.
            zt::sleepMs(5);
            frames(1);
        }
        // EXPECT rather than ASSERT: the fatal form returns without a value and would not compile
        // here.
        EXPECT_FALSE(scene->getLayer()->isLoading());
        frames(1);
        return scene->getLayer();
    }
    void back() {
        ze::Director::getInstance()->popScene();
        frames(2);
    }
    // Every picture answer delivered and decoded, and what came of it on the engine thread.
    void settlePictures() {
        // The order matters: downloads end, frames hand the answers to the screen, the loader
        // finishes the decoding they started, and frames apply the result. Waiting for the loader
        // first could find it idle before there was anything to decode.
        ze::HttpClient::getInstance()->waitAll();
        frames(2);
        CPictureLoader::GetInstance()->WaitIdle();
        frames(2);
    }
    ze::Sprite* picture(CMoreExcitingLayer* layer, const std::string& app) {
        ze::Node* row = layer->getScrollView()->getInnerContainer()->getChildByName(app);
        return row ? dynamic_cast<ze::Sprite*>(row->getChildByName("Litimg")) : nullptr;
    }
    // Shown width of the row's picture, 0 while it has none (the placeholder is no picture).
    float pictureWidth(CMoreExcitingLayer* layer, const std::string& app) {
        ze::Sprite* s = picture(layer, app);
        if (!s || !s->getTexture() || s->getFileName() == MORE_NO_PICTURE) return 0;
        // The scale counts: a texture 120 wide is shown at MORE_PICTURE_SIDE when its scale is
        // MORE_PICTURE_SIDE / 120. A missing row also ends in 0 above, so a test that needs the
        // row checks it separately.
        return s->getContentSize().width * s->getScaleX();
    }
    int64_t cachedRows() { return zt::countRows(path("CommendApp.db"), "RecommendApp"); }

    PictureServer m_pics;
    std::string m_pictureA;
};

TEST_F(MoreScreenTest, PictureNameIsTheLastPathComponent) {
    // A name stops at 255 characters: 300 x's come back as 255. An address ending in a slash has
    // an empty last part.
    const struct {
        std::string url;
        std::string name;
    } cases[] = {
        {"http://cdn.example/apps/icons/sudoku.png", "sudoku.png"},
        {"sudoku.png", "sudoku.png"},
        {"http://cdn.example/apps/", ""},
        {"http://h/" + std::string(300, 'x'), std::string(255, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(c.name, CMoreExcitingLayer::GetPicNameFromUrl(c.url.c_str())) << c.url;
}

TEST_F(MoreScreenTest, WithoutAServerTheScreenIsEmptyAndTheCacheKeepsQuotedNames) {
    // No server is started, so the port setting still leads to the held port from SetUp and the
    // list fails to come. The screen then has no scroll view, yet keeps its title and back button.
    CMoreExcitingLayer* layer = openScreen();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getScrollView(), nullptr);
    EXPECT_NE(layer->getBgLayout()->getChildByName("btn_back"), nullptr);
    EXPECT_NE(layer->getBgLayout()->getChildByName("more_title"), nullptr);
    ASSERT_EQ(1, count("onEvent"));
    EXPECT_EQ("MoreExcitingScene", callsOf("onEvent")[0].args[0].s);

    app_info info{};
    // The name holds both kinds of quote and a piece of SQL. Pasted raw into a statement it would
    // break the insert or drop the table; the checks below expect it back unchanged.
    snprintf(info.AppName, sizeof info.AppName, "%s", "Bob's \"Best\" Game'); drop table RecommendApp; --");
    snprintf(info.AppSize, sizeof info.AppSize, "%s", "1MB");
    snprintf(info.PicUrl, sizeof info.PicUrl, "%s", "http://h/p.png");
    std::string db = path("CommendApp.db");
    ASSERT_EQ(0, layer->UpdateDb(db, &info, "CommendPic/p.png"));
    snprintf(info.PicUrl, sizeof info.PicUrl, "%s", "http://h/q.png");
    ASSERT_EQ(0, layer->UpdateDb(db, &info, "CommendPic/q.png"));  // same name: the row is replaced
    // The rows are read back from the file before the lookups, so these see what was stored. One
    // row after two updates shows that the name is the key.
    ASSERT_EQ(0, layer->ReadRecommentFromDb(db, "RecommendApp"));
    ASSERT_EQ(1u, layer->getCommendList().size());
    CCommendApp* row = layer->FindCommendAppBy(&info);
    ASSERT_NE(row, nullptr);
    // Compared with the field, not the literal, since snprintf cuts a text that does not fit.
    EXPECT_STREQ(info.AppName, row->AppName);
    EXPECT_STREQ("http://h/q.png", row->PicUrl);
    EXPECT_STREQ("CommendPic/q.png", row->LocalPicName);
    app_info other = info;
    other.AppName[0] = 'b';  // names match exactly, case included
    EXPECT_EQ(layer->FindCommendAppBy(&other), nullptr);
    EXPECT_EQ(-1, layer->ReadRecommentFromDb(path("missing.db"), "RecommendApp"));
}

TEST_F(MoreScreenTest, RowsFromTheServerTopDownAndPicturesDownloadedOnce) {
    ASSERT_TRUE(startServer(appsFile(threeApps())));
    // With answers held back, the rows can be checked while no picture can have arrived.
    m_pics.hold(true);
    CMoreExcitingLayer* layer = openScreen();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getScrollView(), nullptr);
    ze::ui::ScrollView* list = layer->getScrollView();
    EXPECT_FLOAT_EQ(MORE_LIST_HEIGHT, list->getContentSize().height);
    float top = list->getInnerContainerSize().height;
    // Three rows of 207 make 621. At a height of 621 the rows sit at 414, 207 and 0, the first app
    // on top.
    EXPECT_GE(top, 621.0f);
    const std::vector<App> apps = threeApps();
    for (int i = 0; i < 3; ++i) {
        const App& a = apps[i];
        ze::Node* row = list->getInnerContainer()->getChildByName(a.name);
        ASSERT_NE(row, nullptr) << a.name;
        EXPECT_FLOAT_EQ(top - 207 * (i + 1), row->getPositionY()) << a.name;
        auto* name = dynamic_cast<ze::ui::Text*>(row->getChildByName("txt_app_name"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(a.name, name->getString());
        auto* size = dynamic_cast<ze::ui::Text*>(row->getChildByName("txt_app_size"));
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(a.size, size->getString());
        EXPECT_NE(dynamic_cast<ze::ui::Button*>(row->getChildByName(a.name)), nullptr);
        EXPECT_EQ(0, pictureWidth(layer, a.name));  // not here yet
    }

    m_pics.hold(false);
    settlePictures();
    for (const App& a : threeApps()) {
        EXPECT_FLOAT_EQ(MORE_PICTURE_SIDE, pictureWidth(layer, a.name)) << a.name;
        EXPECT_EQ(1, m_pics.hits(a.picPath)) << a.name;
    }
    // The cache holds the served bytes exactly, not a picture encoded again.
    EXPECT_EQ(m_pictureA, zt::readFile(path("CommendPic/a.png")));
    EXPECT_FALSE(zt::readFile(path("CommendPic/b.png")).empty());
    EXPECT_EQ(3, cachedRows());
    back();

    // The second visit shows the cached pictures, decoded off the engine thread, and fetches none.
    layer = openScreen();
    ASSERT_NE(layer, nullptr);
    settlePictures();
    for (const App& a : threeApps()) EXPECT_FLOAT_EQ(MORE_PICTURE_SIDE, pictureWidth(layer, a.name)) << a.name;
    EXPECT_EQ(3, m_pics.totalHits());
    back();

    // A new picture address for one app: that picture alone is fetched again and its row updated.
    std::vector<App> changed = threeApps();
    changed[0].picPath = "/icons/a2.png";
    // The picture server keeps its port, so the other two addresses are unchanged and still match
    // their cached rows.
    ASSERT_TRUE(restartServer(appsFile(changed)));
    m_pics.hold(true);
    layer = openScreen();
    ASSERT_NE(layer, nullptr);
    // The loader alone is waited for here: settlePictures() would also wait for the download that
    // is being held.
    CPictureLoader::GetInstance()->WaitIdle();
    frames(2);
    EXPECT_EQ(0, pictureWidth(layer, changed[0].name));
    EXPECT_FLOAT_EQ(MORE_PICTURE_SIDE, pictureWidth(layer, changed[1].name));
    m_pics.hold(false);
    settlePictures();
    EXPECT_EQ(1, m_pics.hits("/icons/a2.png"));
    // Three from the first visit and one for the new address. The row count below stays at three
    // because the changed app's row is replaced, not added.
    EXPECT_EQ(4, m_pics.totalHits());
    EXPECT_FLOAT_EQ(MORE_PICTURE_SIDE, pictureWidth(layer, changed[0].name));
    EXPECT_EQ(3, cachedRows());
    layer->ReadRecommentFromDb(path("CommendApp.db"), "RecommendApp");
    bool found = false;
    for (CCommendApp* row : layer->getCommendList()) {
        if (changed[0].name == row->AppName && std::string(row->LocalPicName) == "CommendPic/a2.png") found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(MoreScreenTest, AnswersWithoutLengthOrPictureAreNotKept) {
    // Delta gets status 200 but no Content-Length, Eps a 404. Neither may leave a picture or a
    // database row behind.
    std::vector<App> apps = {{"Delta", "1MB", "No length.", "/nolength/d.png", "https://store.example/d"},
                             {"Eps", "1MB", "Not found.", "/icons/none.png", "https://store.example/e"}};
    ASSERT_TRUE(startServer(appsFile(apps)));
    CMoreExcitingLayer* layer = openScreen();
    ASSERT_NE(layer, nullptr);
    settlePictures();
    EXPECT_EQ(0, pictureWidth(layer, "Delta"));
    EXPECT_EQ(0, pictureWidth(layer, "Eps"));
    EXPECT_TRUE(zt::readFile(path("CommendPic/d.png")).empty());
    EXPECT_EQ(0, cachedRows());
    back();
    // The next visit tries again.
    openScreen();
    settlePictures();
    EXPECT_EQ(2, m_pics.hits("/nolength/d.png"));
}

TEST_F(MoreScreenTest, AnswerAfterTheScreenIsGoneIsIgnored) {
    ASSERT_TRUE(startServer(appsFile(threeApps())));
    // The hold keeps the answers back until the screen has been popped. The pictures were still
    // asked for, so three hits are counted after the release, while the file and the rows stay
    // absent.
    m_pics.hold(true);
    ASSERT_NE(openScreen(), nullptr);
    back();
    frames(2);  // the popped screen is released
    m_pics.hold(false);
    settlePictures();
    EXPECT_EQ(3, m_pics.totalHits());
    EXPECT_EQ(0, cachedRows());
    EXPECT_TRUE(zt::readFile(path("CommendPic/a.png")).empty());
    EXPECT_EQ("start_scene", running()->getName());
}

TEST_F(MoreScreenTest, RowAndButtonOpenTheStoreAddress) {
    ASSERT_TRUE(startServer(appsFile(threeApps())));
    CMoreExcitingLayer* layer = openScreen();
    ASSERT_NE(layer, nullptr);
    ze::Node* row = layer->getScrollView()->getInnerContainer()->getChildByName("Beta's Maze");
    ASSERT_NE(row, nullptr);
    // Row positions are turned into the world coordinates tapAt takes. The second tap, at 103.5,
    // is halfway up a row 207 high, where the button is.
    ze::Vec2 onRow = row->convertToWorldSpace(ze::Vec2(400, 30));
    tapAt(onRow.x, onRow.y);
    ze::Vec2 onButton = row->convertToWorldSpace(ze::Vec2(640, 103.5f));
    tapAt(onButton.x, onButton.y);
    std::vector<HostCall> urls = callsOf("gotoUrl");
    ASSERT_EQ(2u, urls.size());
    // Argument 0 is the Android context and argument 1 the address, as in the signature registered
    // for gotoUrl.
    for (const HostCall& c : urls) EXPECT_EQ("https://store.example/beta", c.args.at(1).s);
    int clicks = 0;
    for (const HostCall& c : callsOf("onEvent")) {
        // onEvent is also recorded in its one-argument form when the screen opens, so the size is
        // checked before args[1] is read.
        if (c.args.size() == 2 && c.args[0].s == "ClickMoreExciting") {
            EXPECT_EQ("Beta's Maze", c.args[1].s);
            ++clicks;
        }
    }
    EXPECT_EQ(2, clicks);
    EXPECT_EQ("more_scene", running()->getName());
}

TEST_F(MoreScreenTest, BackKeyBackspaceAndBackButtonReturnToTheStartMenu) {
    const struct {
        const char* how;
        int key;  // 0: the back button
    } cases[] = {{"back key", ze::KEY_BACK}, {"backspace", ze::KEY_BACKSPACE}, {"back button", 0}};
    for (const auto& c : cases) {
        ASSERT_NE(openScreen(), nullptr);
        ASSERT_EQ("more_scene", running()->getName());
        ze::EventDispatcher* ev = ze::Director::getInstance()->getEventDispatcher();
        // 42 is neither of the two keys in the table, so the screen must remain before the real
        // way back is tried.
        ev->dispatchKeyReleased(42);  // any other key stays
        frames(2);
        EXPECT_EQ("more_scene", running()->getName()) << c.how;
        if (c.key) {
            ev->dispatchKeyReleased(c.key);
        } else {
            ASSERT_TRUE(tapName("btn_back"));
        }
        frames(2);
        EXPECT_EQ("start_scene", running()->getName()) << c.how;
    }
    EXPECT_EQ(0, count("showExitGameStatic"));  // the start menu did not hear the keys
}

TEST_F(MoreScreenTest, StartMenuButtonShowsOnAVisitAfterTheServerSaidYes) {
    ASSERT_TRUE(startServer(appsFile(threeApps())));
    // This menu is built with no flag file, so its button is hidden while a worker asks the
    // server.
    run(StartSceneNZolt::createScene());
    frames(1);
    ze::Node* more = ze::Director::getInstance()->getRunningScene()->getChildByName("start_layer");
    ASSERT_NE(more, nullptr);
    auto* layer = dynamic_cast<StartSceneNZolt*>(more);
    ze::ui::Widget* btn = ze::ui::seekWidgetByName(layer->getRoot(), "btn_more");
    ASSERT_NE(btn, nullptr);
    EXPECT_FALSE(btn->isVisible());  // first run: nothing known yet
    // Joining makes sure the answer has reached the cache file before it is read; the file holds 1
    // for yes.
    GetOpenAppInfo_Join();
    EXPECT_EQ(1, openFile());

    run(StartSceneNZolt::createScene());
    frames(1);
    // Looked up again, because layer and btn belonged to the menu that has just been replaced.
    layer = dynamic_cast<StartSceneNZolt*>(running()->getChildByName("start_layer"));
    ASSERT_NE(layer, nullptr);
    btn = ze::ui::seekWidgetByName(layer->getRoot(), "btn_more");
    EXPECT_TRUE(btn->isVisible());
    ASSERT_TRUE(tapName("btn_more"));
    frames(2);
    ASSERT_EQ("more_scene", running()->getName());
    EXPECT_NE(running()->getChildByName("more_layer"), nullptr);
    ze::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(ze::KEY_BACK);
    frames(2);
    EXPECT_EQ("start_scene", running()->getName());
}
