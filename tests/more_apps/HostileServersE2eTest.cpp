// `zolt --headless` against hostile recommendation servers, watched through the driver's
// frame-stats: the frame loop must never freeze, whatever the server does.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <string>

#include "MoreAppsFixture.h"
#include "TestFiles.h"
#include "ZoltProcess.h"

namespace {

// A data folder that already knows the wall is open and where the recommendation server is.
std::string preparedFolder(unsigned short port) {
    std::string dir = zt::makeTempDir("zolt-hostile-e2e");
    zt::writeFile(dir + "/GetOpenAppInfo", std::string("\x01\0\0\0", 4));
    zt::writeFile(dir + "/settings.json", "{\"RecommendServerPort\":" + std::to_string(port) + "}");
    return dir;
}

void expectFramesUnder(zt::ZoltProcess& z, double ms, const char* when) {
    rapidjson::Document s = z.ask("frame-stats");
    ASSERT_TRUE(s.IsObject() && s.HasMember("frames") && s.HasMember("max_ms") && s.HasMember("mean_ms")) << when;
    EXPECT_GT(s["frames"].GetInt64(), 0) << when;
    EXPECT_LT(s["max_ms"].GetDouble(), ms) << when;
    EXPECT_LE(s["mean_ms"].GetDouble(), s["max_ms"].GetDouble()) << when;
    // The figures, for whoever reads the run.
    std::printf("frame-stats %s: %lld frames, max %.2f ms, mean %.3f ms\n", when, (long long)s["frames"].GetInt64(),
                s["max_ms"].GetDouble(), s["mean_ms"].GetDouble());
}

// The game started on the folder with the more-apps screen opened; frame-stats counts from here.
void openWall(zt::ZoltProcess& z, const std::string& dir) {
    ASSERT_TRUE(z.start(ZOLT_BIN, zt::headlessArgs(dir, "en", 1), dir + ".stderr"));
    z.send("wait 0.5");
    ASSERT_TRUE(z.tap("btn_more"));
    z.send("wait 0.1");
    z.ask("frame-stats");  // the screen is built: what follows is the server's doing
}

// Runs about `seconds` of real time in short waits, as a window's loop would.
void spendRealTime(zt::ZoltProcess& z, int ms) {
    for (int64_t end = zt::nowMs() + ms; zt::nowMs() < end;) {
        z.send("wait 0.05");
        zt::sleepMs(20);
    }
}

TEST(HostileServersE2e, SilentAndTricklingServersNeverFreezeTheFrameLoop) {
    const struct {
        FakeRecommendServer::Mode mode;
        const char* when;
    } cases[] = {{FakeRecommendServer::Silent, "while the server says nothing"},
                 {FakeRecommendServer::Trickle, "while the server trickles its answer"}};
    for (const auto& c : cases) {
        FakeRecommendServer server(c.mode, {makeEntry("Slow", "http://127.0.0.1:1/s.png")});
        std::string dir = preparedFolder(server.port());
        zt::ZoltProcess z;
        openWall(z, dir);
        if (HasFatalFailure()) return;
        spendRealTime(z, 1500);
        EXPECT_TRUE(z.visible("more_loading")) << c.when;
        expectFramesUnder(z, kFrameBoundMs, c.when);
        z.send("key 6");
        z.send("wait 0.3");
        EXPECT_TRUE(z.visible("btn_more")) << "back on the start menu at once " << c.when;
        // The worker still waits on the server: the quit cuts its exchange short.
        int64_t quitStart = zt::nowMs();
        EXPECT_EQ(0, z.quit());
        EXPECT_LT(zt::nowMs() - quitStart, 5000) << c.when;
        server.stop();
        zt::removeTree(dir);
    }
}

TEST(HostileServersE2e, PictureBombsNeverFreezeTheFrameLoop) {
    PictureServer pics;
    pics.put("/bomb.png", pictureBomb(10000, 10000));
    std::vector<SAppEntry> apps;
    for (int i = 0; i < 4; ++i) apps.push_back(makeEntry("Bomb " + std::to_string(i), pics.url("/bomb.png")));
    FakeRecommendServer server(FakeRecommendServer::Answer, apps);
    std::string dir = preparedFolder(server.port());
    zt::ZoltProcess z;
    openWall(z, dir);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(z.waitFor([&] { return z.found("Bomb 3"); }));
    spendRealTime(z, 1000);
    expectFramesUnder(z, kFrameBoundMs, "while four picture bombs arrive");
    EXPECT_EQ(4, pics.hits("/bomb.png"));
    EXPECT_EQ(0, z.quit());
    EXPECT_NE(zt::readFile(dir + ".stderr").find("is refused (10000 x 10000"), std::string::npos);
    server.stop();
    zt::removeTree(dir);
}

}  // namespace
