// The whole wall through the desktop host: `zolt --headless --recommend-server HOST` against
// zolt-server on that host's port 6505, over two launches on one data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ServerProcess.h"
#include "TestFiles.h"
#include "ZoltProcess.h"

namespace {

const char* kApps =
    "{\"open\": {\"com.velmora.zolt\": true}, \"apps\": {\"com.velmora.zolt\": ["
    "{\"AppName\": \"Alpha Blocks\", \"AppSize\": \"12MB\", \"AppDescribe\": \"Stack the blocks.\","
    " \"PicUrl\": \"http://127.0.0.1:1/a.png\", \"AppUrl\": \"https://store.example/alpha\"},"
    "{\"AppName\": \"Beta\", \"AppSize\": \"8MB\", \"AppDescribe\": \"Find the way out.\","
    " \"PicUrl\": \"http://127.0.0.1:1/b.png\", \"AppUrl\": \"https://store.example/beta\"}]}}";

}  // namespace

TEST(MoreAppsE2e, ButtonAppearsOnTheSecondLaunchAndOpensTheList) {
    std::string dir = zt::makeTempDir("zolt-more-e2e");
    ASSERT_FALSE(dir.empty());
    zt::writeFile(dir + "/apps.json", kApps);
    // The game always asks port 6505: give the server a loopback address of its own so that runs
    // side by side (and a server on 127.0.0.1) do not meet.
    zt::ServerProcess server;
    std::string host;
    for (int i = 0; i < 20 && host.empty(); ++i) {
        std::string h = "127.0." + std::to_string(100 + (getpid() + i) % 150) + "." + std::to_string(2 + i);
        if (server.start(ZOLT_SERVER_BIN,
                         {"--bind", h, "--port", "0", "--apps-port", "6505", "--apps", dir + "/apps.json", "--db",
                          dir + "/rank.db"},
                         dir + "/server.log", true))
            host = h;
    }
    ASSERT_FALSE(host.empty()) << "no loopback address with a free port 6505";
    std::vector<std::string> args{"--headless", "--data-dir", dir + "/data", "--lang", "en", "--recommend-server",
                                  host};

    {
        zt::ZoltProcess first;
        ASSERT_TRUE(first.start(ZOLT_BIN, args, dir + "/zolt.log"));
        first.send("wait 0.5");
        EXPECT_TRUE(first.found("btn_more"));
        EXPECT_FALSE(first.visible("btn_more"));  // nothing known before the first answer
        EXPECT_EQ(host, first.setting("RecommendServerHost"));
        // The answer is cached by the query thread; a quit before it came would cut the query short
        // (the quit cancels network waits), so the launch stays until the file is there.
        EXPECT_TRUE(first.waitFor([&] { return zt::readFile(dir + "/data/GetOpenAppInfo").size() >= 4; }, 30000));
        EXPECT_EQ(0, first.quit());  // the query thread ends with the program
    }
    EXPECT_EQ(std::string("\x01\x00\x00\x00", 4), zt::readFile(dir + "/data/GetOpenAppInfo"));

    zt::ZoltProcess second;
    ASSERT_TRUE(second.start(ZOLT_BIN, {"--headless", "--data-dir", dir + "/data", "--lang", "en"}, dir + "/zolt.log"));
    second.send("wait 0.5");
    EXPECT_TRUE(second.visible("btn_more"));
    EXPECT_TRUE(second.tap("btn_more"));
    // The list comes from a worker on real time: the screen shows its loading text meanwhile.
    EXPECT_TRUE(second.waitFor([&] { return second.visible("Alpha Blocks"); }));
    EXPECT_TRUE(second.visible("Beta"));
    EXPECT_TRUE(second.visible("btn_back"));
    second.send("key 6");
    second.send("wait 0.5");
    EXPECT_TRUE(second.visible("btn_more"));
    EXPECT_FALSE(second.found("Alpha Blocks"));
    EXPECT_EQ(0, second.quit());
    server.stop();
    zt::removeTree(dir);
}
