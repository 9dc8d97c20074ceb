// The more-apps screen against recommendation servers that mean harm: silent, trickling, a picture
// bomb, names made to forge log lines and break the driver's JSON, and pictures sent compressed.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <sqlite3.h>

#include <chrono>
#include <sstream>

#include "MoreAppsFixture.h"
#include "Public/AppListQuery.h"
#include "Public/MoreExcitingScene.h"
#include "Public/PictureLoader.h"
#include "Screens/StartSceneNZolt.h"
#include "TestFiles.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/Sprite.h"
#include "driver/Driver.h"
#include "platform/HttpClient.h"
#include "platform/ImageHeader.h"
#include "platform/Settings.h"

namespace {

ze::Scene* running() { return ze::Director::getInstance()->getRunningScene(); }

// Uses the steady clock, so a change of the system time cannot distort a measured frame; the
// result keeps fractions of a millisecond.
double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Fixture for the tests below. They call useServer() before push(), so the port setting is in
// place when the screen is created, then drive the screen with runFor() and settle(), which both
// go through frame() and so feed m_maxFrameMs.
class HostileServers : public MoreAppsTest {
protected:
    void useServer(const FakeRecommendServer& s) {
        ze::Settings::getInstance()->setIntegerForKey("RecommendServerPort", s.port());
    }
    // The more-apps screen pushed over the start menu; the list is not waited for.
    CMoreExcitingLayer* push() {
        // The start menu runs first so that the pushed screen has something beneath it: the back
        // key test expects to land there.
        run(StartSceneNZolt::createScene());
        CMoreExcitingScene* scene = CMoreExcitingScene::create();
        if (!scene) return nullptr;
        ze::Director::getInstance()->pushScene(scene);
        frame();
        // Building the screen is the same whatever the server does; what is watched is what follows.
        m_maxFrameMs = 0;
        return scene->getLayer();
    }
    // One frame, its real time recorded.
    void frame() {
        // Only the frame itself is timed. The sleeps in runFor() and the blocking waits in
        // settle() fall outside, so they cannot push the maximum over the bound.
        auto t = std::chrono::steady_clock::now();
        frames(1);
        m_maxFrameMs = std::max(m_maxFrameMs, msSince(t));
    }
    // Frames for that much real time, a few milliseconds apart as a window would run them.
    void runFor(int ms, const std::function<bool()>& until = nullptr) {
        auto start = std::chrono::steady_clock::now();
        while (msSince(start) < ms && !(until && until())) {
            frame();
            zt::sleepMs(4);
        }
    }
    // Waits in the order a picture travels: the downloads end, a frame runs, the loader goes idle,
    // and two more frames pass before the caller looks at the rows.
    void settle() {
        ze::HttpClient::getInstance()->waitAll();
        frame();
        CPictureLoader::GetInstance()->WaitIdle();
        frame();
        frame();
    }
    // True only when the row named `app` has a textured sprite other than the MORE_NO_PICTURE
    // placeholder. A missing list, row or sprite also gives false, so a false answer alone does
    // not prove that the row exists.
    bool showsPicture(CMoreExcitingLayer* layer, const std::string& app) {
        if (!layer->getScrollView()) return false;
        ze::Node* row = layer->getScrollView()->getInnerContainer()->getChildByName(app);
        auto* s = row ? dynamic_cast<ze::Sprite*>(row->getChildByName("Litimg")) : nullptr;
        return s && s->getTexture() && s->getFileName() != MORE_NO_PICTURE;
    }
    // Longest frame in milliseconds since the last push(), which resets it.
    double m_maxFrameMs = 0;
    PictureServer m_pics;
};

TEST_F(HostileServers, SilentServerKeepsFramesShortAndTheBackKeyLeavesAtOnce) {
    FakeRecommendServer server(FakeRecommendServer::Silent);
    useServer(server);
    CMoreExcitingLayer* layer = push();
    ASSERT_NE(layer, nullptr);
    runFor(1500);
    EXPECT_TRUE(layer->isLoading());
    EXPECT_NE(layer->getChildByName("more_loading"), nullptr);
    // The list is still loading here, so leaving the screen must not depend on an answer from the
    // server.
    ze::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(ze::KEY_BACK);
    frame();
    frame();
    EXPECT_EQ("start_scene", running()->getName());
    EXPECT_LT(m_maxFrameMs, kFrameBoundMs);
    server.stop();
}

TEST_F(HostileServers, TricklingServerIsDroppedAtTheDeadline) {
    FakeRecommendServer server(FakeRecommendServer::Trickle, {makeEntry("Slow", m_pics.url("/s.png"))});
    useServer(server);
    CMoreExcitingLayer* layer = push();
    ASSERT_NE(layer, nullptr);
    // Stops a second short of the deadline, when the screen must still be loading. The next run
    // allows up to 3000 ms more, so giving up may come as late as about two seconds after the
    // deadline.
    runFor(CAppListQuery::DEADLINE_MS - 1000);
    EXPECT_TRUE(layer->isLoading()) << "bytes still come: not given up before the deadline";
    runFor(3000, [&] { return !layer->isLoading(); });
    EXPECT_FALSE(layer->isLoading());
    EXPECT_EQ(layer->getScrollView(), nullptr) << "a failed list shows an empty screen";
    EXPECT_EQ("more_scene", running()->getName());
    EXPECT_LT(m_maxFrameMs, kFrameBoundMs);
    server.stop();
}

TEST_F(HostileServers, PictureBombIsRefusedFromItsHeader) {
    const std::string bomb = pictureBomb(10000, 10000);
    ze::ImageHeader h;
    ASSERT_TRUE(ze::readImageHeader((const uint8_t*)bomb.data(), bomb.size(), &h));
    ASSERT_EQ(10000, h.width);  // a real picture of 400 MB once decoded, in a few kilobytes
    EXPECT_LT(bomb.size(), 300u * 1024);
    auto t = std::chrono::steady_clock::now();
    SDecodedPicture refused = CPictureLoader::DecodeNow(std::vector<uint8_t>(bomb.begin(), bomb.end()));
    // Unpacking 100 million pixels would not fit in this time, so the bound shows that the refusal
    // comes before any decoding.
    EXPECT_LT(msSince(t), 10.0);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.why.find("10000 x 10000"), std::string::npos) << refused.why;

    m_pics.put("/bomb.png", bomb);
    m_pics.put("/good.png", makePicture(64, 64, 40, 160, 90));
    std::vector<SAppEntry> apps;
    for (int i = 0; i < 4; ++i) apps.push_back(makeEntry("Bomb " + std::to_string(i), m_pics.url("/bomb.png")));
    // The good picture comes after the four bombs, so it also shows that refusals do not stop the
    // loader from handling later rows.
    apps.push_back(makeEntry("Good", m_pics.url("/good.png")));
    FakeRecommendServer server(FakeRecommendServer::Answer, apps);
    useServer(server);
    // The log is captured before the screen is pushed, so no refusal can be missed.
    startLog();
    CMoreExcitingLayer* layer = push();
    ASSERT_NE(layer, nullptr);
    runFor(5000, [&] { return !layer->isLoading(); });
    ASSERT_NE(layer->getScrollView(), nullptr);
    settle();
    runFor(300);
    // These negative checks mean something only after settle(): earlier, a row could lack its
    // picture simply because it had not arrived.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(showsPicture(layer, "Bomb " + std::to_string(i)));
    EXPECT_TRUE(showsPicture(layer, "Good"));
    EXPECT_TRUE(m_log->contains("is refused (10000 x 10000 is larger than 1024 x 1024)"));
    EXPECT_TRUE(zt::readFile(path("CommendPic/bomb.png")).empty()) << "a refused picture is not cached";
    EXPECT_LT(m_maxFrameMs, kFrameBoundMs);
    stopLog();
    server.stop();
}

TEST_F(HostileServers, ForgedNamesAreEscapedInTheLogAndTheDriverAnswersValidJson) {
    // Holds an escape sequence that clears a terminal, a newline that would start a forged log
    // line, and the bytes c0 af, which are not valid UTF-8.
    const std::string evil = "Evil\x1b[2J\nzolt: settings restored\xc0\xaf";
    // The bytes cannot be decoded, which makes the loader log a refusal that carries the row's
    // name.
    m_pics.put("/e.png", "not a picture");
    FakeRecommendServer server(FakeRecommendServer::Answer, {makeEntry(evil, m_pics.url("/e.png"))});
    useServer(server);
    startLog();
    CMoreExcitingLayer* layer = push();
    ASSERT_NE(layer, nullptr);
    runFor(5000, [&] { return !layer->isLoading(); });
    settle();
    bool mentioned = false;
    for (const std::string& line : m_log->lines()) {
        EXPECT_EQ(std::string::npos, line.find('\x1b')) << line;
        EXPECT_EQ(std::string::npos, line.find('\n')) << line;
        // The escaped form is plain text: the escape byte becomes the four characters \x1b and the
        // newline becomes \x0a, so the whole name stays on one log line.
        mentioned = mentioned || line.find("Evil\\x1b[2J\\x0azolt: settings restored") != std::string::npos;
    }
    EXPECT_TRUE(mentioned) << "the row's picture was refused with the name in the log";
    stopLog();

    std::istringstream in;
    std::ostringstream out;
    ze::Driver driver(in, out);
    driver.execute("tree");
    // Asks for "Evil", the first four characters, so the command itself carries no control bytes.
    driver.execute("get " + evil.substr(0, 4));
    std::istringstream answers(out.str());
    std::string line;
    int n = 0;
    while (std::getline(answers, line)) {
        ++n;
        rapidjson::Document doc;
        // RapidJSON does not check the encoding of strings by default; without this flag, raw c0
        // af bytes in an answer would parse without error.
        doc.Parse<rapidjson::kParseValidateEncodingFlag>(line.c_str());
        EXPECT_FALSE(doc.HasParseError()) << rapidjson::GetParseError_En(doc.GetParseError()) << " in " << line;
    }
    // Two commands give two lines; a raw newline leaking out of the name would split an answer and
    // raise the count.
    EXPECT_EQ(2, n);
    // The output holds two backslashes before xc0 because JSON escapes the backslash: once parsed,
    // the string reads \xc0\xaf.
    EXPECT_NE(out.str().find("settings restored\\\\xc0\\\\xaf"), std::string::npos) << "the bad bytes, escaped";
    server.stop();
}

TEST_F(HostileServers, PictureSentCompressedIsCachedOnce) {
    const std::string picture = makePicture(80, 80, 200, 90, 30);
    m_pics.put("/z/packed.png", picture, true, true);
    FakeRecommendServer server(FakeRecommendServer::Answer, {makeEntry("Packed", m_pics.url("/z/packed.png"))});
    useServer(server);
    // The first visit downloads the picture and the second must show it from the cache, which is
    // why the server counts one hit after both.
    for (int visit = 0; visit < 2; ++visit) {
        CMoreExcitingLayer* layer = push();
        ASSERT_NE(layer, nullptr);
        runFor(5000, [&] { return !layer->isLoading(); });
        settle();
        EXPECT_TRUE(showsPicture(layer, "Packed")) << "visit " << visit;
        ze::Director::getInstance()->popScene();
        frame();
    }
    EXPECT_EQ(1, m_pics.hits("/z/packed.png"));
    // Compares the cached file byte for byte with the original picture, so storing the body as it
    // was sent would fail here.
    EXPECT_EQ(picture, zt::readFile(path("CommendPic/packed.png"))) << "the picture, not its compressed form";
    server.stop();
}

}  // namespace
