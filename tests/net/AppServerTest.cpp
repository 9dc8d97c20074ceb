// The recommendation service of the real zolt-server, on ports of the system's choosing,
// asked through the real transport client.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "AppProto.h"
#include "ServerProcess.h"
#include "TestFiles.h"
#include "VEZClient.h"

namespace {

// Starts the server program with a small apps file and checks what it answers over loopback. The
// fixture starts one server for its whole suite, and Exchange, List and Open each send one request
// and decode the reply. Requests come from the shared codec, and some are then damaged by hand to
// provoke a refusal or a close. The last test runs servers of its own, because it checks what a
// missing or broken apps file does to the start.
typedef std::vector<unsigned char> Bytes;

// Each part of the file serves one check: an open and a closed package, an entry that leaves out
// three texts, and a channel with its own list. The closed package has an app too, so its flag is
// seen to come from "open" and not from an empty list.
const char* kAppsFile = R"({
  "open": {"com.velmora.zolt": true, "com.velmora.closed": false},
  "apps": {
    "com.velmora.zolt": [
      {"AppName": "Sudoku 'Plus'", "AppSize": "12.5M", "AppDescribe": "Nine by nine",
       "PicUrl": "http://pics.example/icons/sudoku.png", "AppUrl": "http://apps.example/sudoku"},
      {"AppName": "数独", "AppSize": "3M"}
    ],
    "com.velmora.closed": [{"AppName": "Hidden"}]
  },
  "channels": {"com.velmora.zolt": {"store-b": [{"AppName": "Only on B"}]}}
})";

// The apps port from the banner "zolt-server apps port N, listening on ADDR:PORT".
unsigned short AppsPort(const zt::ServerProcess& server)
{
    // The 10 added below is the length of "apps port ", and atoi stops at the comma, so "apps port
    // 4567, listening" gives 4567. A banner without that text gives 0, which callers can treat as
    // failure.
    size_t at = server.banner().find("apps port ");
    return at == std::string::npos ? 0 : static_cast<unsigned short>(atoi(server.banner().c_str() + at + 10));
}

class AppServerTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The apps file must be written before the start,
    // since the server checks it then and doesn't start on a broken one.
    static void SetUpTestSuite()
    {
        s_dir = zt::makeTempDir("zolt-apps-test");
        zt::writeFile(s_dir + "/apps.json", kAppsFile);
        s_server = new zt::ServerProcess();
        ASSERT_TRUE(s_server->start(ZOLT_SERVER_BIN,
                                    {"--port", "0", "--apps-port", "0", "--db", s_dir + "/rank.db", "--apps",
                                     s_dir + "/apps.json", "--timeout", "500"},
                                    s_dir + "/server.log"));
        s_port = AppsPort(*s_server);
        ASSERT_NE(s_port, 0) << s_server->banner();
        // Both ports were asked for as 0, so this shows that the apps service has a listener apart
        // from the main one.
        ASSERT_NE(s_port, s_server->port());
    }
    static void TearDownTestSuite()
    {
        // The server object goes before the directory, which holds its database and log.
        delete s_server;
        s_server = nullptr;
        zt::removeTree(s_dir);
    }

    // One exchange; false when no whole reply came back.
    static bool Exchange(unsigned short port, Bytes request, Bytes* reply)
    {
        VEZClient client("127.0.0.1", port);
        char* buf = nullptr;
        int len = 0;
        if (!client.SendAndRecv(reinterpret_cast<char*>(request.data()), static_cast<int>(request.size()), &buf,
                                &len))
            return false;
        // The reply arrives in a buffer that the caller owns, so it is copied out and then
        // released with delete[].
        reply->assign(buf, buf + len);
        delete[] buf;
        return true;
    }
    // Returns 0 with the list, -1 when a reply came but isn't a valid list, and -2 when encoding
    // or the exchange itself failed, so a failed check tells which side to look at.
    static int List(const char* package, const char* channel, std::vector<SAppEntry>* apps)
    {
        Bytes req, reply;
        if (AP_EncodeAppListRequest(package, channel, req) < 0 || !Exchange(s_port, req, &reply))
            return -2;
        return AP_DecodeAppListReply(reply.data(), static_cast<int>(reply.size()), *apps);
    }
    // Gives 1 for open and 0 for closed, with -1 and -2 as in List.
    static int Open(const char* package)
    {
        Bytes req, reply;
        if (AP_EncodeOpenFlagRequest(package, 1.2f, req) < 0 || !Exchange(s_port, req, &reply))
            return -2;
        return AP_DecodeOpenFlagReply(reply.data(), static_cast<int>(reply.size()));
    }

    static std::string s_dir;
    static zt::ServerProcess* s_server;
    static unsigned short s_port;
};
std::string AppServerTest::s_dir;
zt::ServerProcess* AppServerTest::s_server = nullptr;
unsigned short AppServerTest::s_port = 0;

TEST_F(AppServerTest, ListsPerPackageAndChannel)
{
    std::vector<SAppEntry> apps;
    // "desktop" has no list of its own in the file, so the package's general list is served.
    ASSERT_EQ(List("com.velmora.zolt", "desktop", &apps), 0);
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_STREQ(apps[0].AppName, "Sudoku 'Plus'");
    EXPECT_STREQ(apps[0].AppSize, "12.5M");
    EXPECT_STREQ(apps[0].AppDescribe, "Nine by nine");
    EXPECT_STREQ(apps[0].PicUrl, "http://pics.example/icons/sudoku.png");
    EXPECT_STREQ(apps[0].AppUrl, "http://apps.example/sudoku");
    EXPECT_STREQ(apps[1].AppName, "数独");
    EXPECT_STREQ(apps[1].AppUrl, "");

    apps.clear();
    // A channel's own list replaces the general one and isn't added to it: one entry comes back,
    // not three.
    ASSERT_EQ(List("com.velmora.zolt", "store-b", &apps), 0);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_STREQ(apps[0].AppName, "Only on B");

    apps.clear();
    // An unknown package is no error; it gets a valid reply with no entries.
    EXPECT_EQ(List("com.unknown.app", "desktop", &apps), 0);
    EXPECT_TRUE(apps.empty());
}

TEST_F(AppServerTest, OpenFlag)
{
    EXPECT_EQ(Open("com.velmora.zolt"), 1);
    EXPECT_EQ(Open("com.velmora.closed"), 0);
    // A package the file doesn't name counts as closed.
    EXPECT_EQ(Open("com.unknown.app"), 0);
}

TEST_F(AppServerTest, BadRequestsGetARefusalOrNothing)
{
    Bytes reply;
    // A type this port does not serve, the ranking type among them.
    ASSERT_TRUE(Exchange(s_port, {0, 1, 7, 0}, &reply));
    EXPECT_EQ(AP_DecodeCodeReply(reply.data(), static_cast<int>(reply.size())), AP_CODE_UNSUPPORTED);
    ASSERT_TRUE(Exchange(s_port, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, &reply));
    EXPECT_EQ(AP_DecodeCodeReply(reply.data(), static_cast<int>(reply.size())), AP_CODE_UNSUPPORTED);

    // Served types with a wrong length or field, and a broken prefix: never an open flag.
    Bytes open;
    AP_EncodeOpenFlagRequest("com.velmora.zolt", 1.0f, open);
    Bytes shortOpen(open.begin(), open.end() - 1);
    Bytes noNul = open;
    memset(noNul.data() + 4, 'a', 64);
    Bytes list;
    AP_EncodeAppListRequest("com.velmora.zolt", "desktop", list);
    // A list request relabelled as type 3 has valid fields but 136 bytes where an open-flag
    // request has 72.
    Bytes listAsOpen = list;
    listAsOpen[2] = 3;
    Bytes badLead = open;
    badLead[1] = 2;
    for (const Bytes& bad : {shortOpen, noNul, listAsOpen, badLead}) {
        ASSERT_TRUE(Exchange(s_port, bad, &reply));
        EXPECT_EQ(AP_DecodeCodeReply(reply.data(), static_cast<int>(reply.size())), AP_CODE_BAD_REQUEST);
        // The refusal must not decode as a flag, or a client that asked for one would take the
        // error code for "open".
        EXPECT_EQ(AP_DecodeOpenFlagReply(reply.data(), static_cast<int>(reply.size())), -1);
    }

    // Frames too short for a prefix or longer than any request are closed unanswered.
    EXPECT_FALSE(Exchange(s_port, {0, 1, 3}, &reply));
    EXPECT_FALSE(Exchange(s_port, Bytes(137, 0), &reply));
    // The service still answers afterwards.
    EXPECT_EQ(Open("com.velmora.zolt"), 1);

    // Each line is written just after its reply or close: the client may see those first.
    std::string log = zt::waitForText(s_dir + "/server.log", {"zolt-server: apps request cmd=7 code=1 ",
                                                               "zolt-server: apps request cmd=3 code=2 ",
                                                               "zolt-server: apps drop cmd=-1 "});
    EXPECT_NE(log.find("zolt-server: apps request cmd=7 code=1 "), std::string::npos) << log;
    EXPECT_NE(log.find("zolt-server: apps request cmd=3 code=2 "), std::string::npos) << log;
    EXPECT_NE(log.find("zolt-server: apps drop cmd=-1 "), std::string::npos) << log;
}

TEST(AppServerFileTest, MissingFileServesNothingAndBrokenFileStopsTheStart)
{
    std::string dir = zt::makeTempDir("zolt-apps-file");
    zt::ServerProcess server;
    // No none.json is ever written. The server must start all the same and answer the flag request
    // with 0, as it does for an unknown package.
    ASSERT_TRUE(server.start(ZOLT_SERVER_BIN,
                             {"--port", "0", "--apps-port", "0", "--db", dir + "/rank.db", "--apps", dir + "/none.json"},
                             dir + "/server.log"));
    unsigned short port = AppsPort(server);
    Bytes req, reply;
    AP_EncodeOpenFlagRequest("com.velmora.zolt", 1.0f, req);
    VEZClient client("127.0.0.1", port);
    char* buf = nullptr;
    int len = 0;
    // This test has no fixture and so can't use Exchange; it makes the same call itself and has to
    // free the buffer below.
    ASSERT_EQ(client.SendAndRecv(reinterpret_cast<char*>(req.data()), static_cast<int>(req.size()), &buf, &len), 1);
    EXPECT_EQ(AP_DecodeOpenFlagReply(reinterpret_cast<unsigned char*>(buf), len), 0);
    delete[] buf;
    // The first server is stopped before the same object and database path are used for the starts
    // below.
    server.stop(SIGTERM);

    const char* broken[] = {
        "{\"apps\": {\"com.a\": [{\"AppSize\": \"1M\"}]}}",          // no AppName
        "{\"apps\": {\"com.a\": [{\"AppName\": \"a\", \"Icon\": 1}]}}",  // unknown member
        "{\"open\": {\"com.a\": 1}}",                                 // not a boolean
        "{\"apps\": {\"com.a\": {}}}",                                // not a list
        "[1, 2]",
        "{\"open\": {",
    };
    // Each text breaks one rule, and the last two have a list at the top level and JSON that ends
    // too early. Any one of them must stop the start; the server may not skip the bad part and
    // serve the rest.
    for (const char* text : broken) {
        zt::writeFile(dir + "/bad.json", text);
        EXPECT_FALSE(server.start(ZOLT_SERVER_BIN,
                                  {"--port", "0", "--apps-port", "0", "--db", dir + "/rank.db", "--apps",
                                   dir + "/bad.json"},
                                  dir + "/server.log", false, 5000))
            << text;
    }
    // 256 characters are one more than the name field holds beside its NUL. In the file that is an
    // error, while the reply decoder cuts such a name.
    std::string longName = "{\"apps\": {\"com.a\": [{\"AppName\": \"" + std::string(256, 'n') + "\"}]}}";
    zt::writeFile(dir + "/bad.json", longName);
    EXPECT_FALSE(server.start(ZOLT_SERVER_BIN,
                              {"--port", "0", "--apps-port", "0", "--db", dir + "/rank.db", "--apps", dir + "/bad.json"},
                              dir + "/server.log", false, 5000));
    zt::removeTree(dir);
}

}  // namespace
