// The desktop host as the game meets it: its methods found through the host-method table, with
// their files in a temporary data folder, and its toast and dialogs in a headless engine.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <rapidjson/document.h>

#include "DesktopHost.h"
#include "HostOverlay.h"
#include "TestFiles.h"
#include "backend/Backend.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/Label.h"
#include "core/Scene.h"
#include "driver/Driver.h"
#include "platform/Application.h"
#include "platform/HostMethods.h"
#include "platform/Log.h"
#include "render/Canvas.h"

using zolt::desktop::HostConfig;
using V = ze::HostValue;

// The game library's exported function, here to see that the host calls it after the rating page.
static int g_afterComment = 0;
// C linkage keeps the name unmangled, so the host's call to the exported function links to this
// counter.
extern "C" void Java_com_velmora_game_UserGameHelper_nativeAfterComment(void*, void*) { ++g_afterComment; }

namespace {

std::string makeTempDir() { return zt::makeTempDir("zolt-host"); }
using zt::readFile;
using zt::writeFile;

// Looks a method up by its exact class, name and JNI signature, then calls it. In such a signature
// "(Ljava/lang/String;)V" means one string in and nothing back. A missing method is recorded as a
// failure and gives an empty value, so the test goes on instead of calling through a null pointer.
V call(const char* cls, const char* method, const char* sig, std::vector<V> args = {}) {
    const ze::HostMethod* m = ze::HostMethods::getInstance()->find(cls, method, sig);
    if (!m) {
        ADD_FAILURE() << "host method missing: " << cls << " " << method << " " << sig;
        return V::none();
    }
    return (*m)(args);
}

const char* kHelper = "com/velmora/common/BaseActivityHelper";
const char* kUserApp = "com/velmora/common/UserApp";
const char* kAds = "com/velmora/ad/AdsManager";

// Registers the host anew for each test with its own data folder. The method table is a
// process-wide singleton, so a test that wants other settings copies cfg, changes the copy and
// registers again, which replaces the earlier settings.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir();
        // An empty dir would turn paths such as dir + "/params.json" into paths at the file system
        // root, so the test body must not run.
        ASSERT_FALSE(dir.empty());
        cfg.dataDir = dir;
        cfg.version = "9.8.7";
        cfg.edition = "NO_MORE_APP";
        ze::HostMethods::getInstance()->clear();
        zolt::desktop::registerDesktopHost(cfg);
    }
    void TearDown() override {
        // The methods go first, so none of them is left in the table pointing at a folder that no
        // longer exists.
        ze::HostMethods::getInstance()->clear();
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    std::string dir;
    HostConfig cfg;
};

}  // namespace

TEST_F(DesktopHostTest, EveryHostMethodOfTheTableIsRegistered) {
    struct Row { const char* cls; const char* method; const char* sig; };
    // The rows keep pointers from act.c_str(), so this string has to outlive them.
    const std::string act = zolt::desktop::kActivityClass;
    const Row rows[] = {
        {kHelper, "onEvent", "(Ljava/lang/String;)V"},
        {kHelper, "onEvent", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {kHelper, "onEventDuration", "(Ljava/lang/String;Ljava/lang/String;I)V"},
        {kHelper, "getOnlineConfigParams", "(Ljava/lang/String;)Ljava/lang/String;"},
        {kHelper, "gotoUrl", "(Landroid/content/Context;Ljava/lang/String;)V"},
        {kUserApp, "getAppPkgName", "(Landroid/content/Context;)Ljava/lang/String;"},
        {kUserApp, "getVersionName", "(Landroid/content/Context;)Ljava/lang/String;"},
        {kUserApp, "getAppChannelStatic", "()Ljava/lang/String;"},
        {kUserApp, "getDeviceId", "(Z)Ljava/lang/String;"},
        {kUserApp, "getAppVerType", "()Ljava/lang/String;"},
        {act.c_str(), "initGame", "()V"},
        {act.c_str(), "showFeedback", "()V"},
        {act.c_str(), "showCommentForResult", "()V"},
        {act.c_str(), "showHintStatic", "(Ljava/lang/String;)V"},
        {act.c_str(), "showExitGameStatic", "()V"},
        {kAds, "showBannerStatic", "(I)V"},
        {kAds, "hideBannerStatic", "()V"},
        {kAds, "showInterstitialStatic", "()V"},
        {kAds, "isSupportAdsWallStatic", "()Z"},
        {kAds, "showAdsWallStatic", "()V"},
        {kAds, "openPubLogoUrl", "()V"},
        {zolt::desktop::kShareMenuClass, "showShareMenu", "(Ljava/lang/String;Ljava/lang/String;)I"},
    };
    // The loop uses EXPECT rather than ASSERT, so a single run names all the missing methods.
    for (const Row& r : rows) {
        EXPECT_NE(ze::HostMethods::getInstance()->find(r.cls, r.method, r.sig), nullptr)
            << r.cls << " " << r.method << " " << r.sig;
    }
    // A near miss of a signature is a different method.
    EXPECT_EQ(ze::HostMethods::getInstance()->find(kHelper, "onEvent", "(Ljava/lang/String;I)V"), nullptr);
}

// Four calls through three signatures must give four lines, each a complete JSON document.
TEST_F(DesktopHostTest, AnalyticsGoOneJsonLineEachToTheDataFolder) {
    call(kHelper, "onEvent", "(Ljava/lang/String;)V", {V::text("starttimes")});
    // Texts are data: quotes, a newline and format directives are kept as they are.
    call(kHelper, "onEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {V::text("click"), V::text("a\"b\n%s%n")});
    call(kHelper, "onEventDuration", "(Ljava/lang/String;Ljava/lang/String;I)V",
         {V::text("playtime"), V::text("merge"), V::integer(-5)});
    call(kHelper, "onEventDuration", "(Ljava/lang/String;Ljava/lang/String;I)V",
         {V::text("playtime"), V::text("drop"), V::integer(61000)});

    // The file is split at newlines before parsing, so the newline inside the second label has to
    // be escaped in the file. Written raw, it would cut that record in two and both the parse and
    // the count would fail.
    std::istringstream lines(readFile(dir + "/analytics.jsonl"));
    std::vector<rapidjson::Document> docs;
    std::string line;
    while (std::getline(lines, line)) {
        docs.emplace_back();
        docs.back().Parse(line.c_str());
        ASSERT_FALSE(docs.back().HasParseError()) << line;
    }
    // The count must hold before the records are indexed below.
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_STREQ(docs[0]["event"].GetString(), "starttimes");
    // The one-argument event has no label and no duration; those members are left out rather than
    // written as empty values.
    EXPECT_FALSE(docs[0].HasMember("label"));
    EXPECT_FALSE(docs[0].HasMember("ms"));
    // Only the type is checked, since the time differs from run to run.
    EXPECT_TRUE(docs[0]["time"].IsInt64());
    EXPECT_STREQ(docs[1]["label"].GetString(), "a\"b\n%s%n");
    EXPECT_STREQ(docs[2]["label"].GetString(), "merge");
    // A negative duration from the game is reported as it came, not dropped.
    ASSERT_TRUE(docs[2].HasMember("ms"));
    EXPECT_EQ(docs[2]["ms"].GetInt(), -5);
    EXPECT_EQ(docs[3]["ms"].GetInt(), 61000);
}

TEST_F(DesktopHostTest, RemoteParametersFromTheCommandLineThenParamsJson) {
    const char* sig = "(Ljava/lang/String;)Ljava/lang/String;";
    // The four entries cover a string, a name that is also set on the command line, a number and a
    // null.
    writeFile(dir + "/params.json", "{\"AdOffset\": \"-40\", \"Both\": \"file\", \"Num\": 12, \"Nothing\": null}");
    HostConfig c = cfg;
    c.params["Both"] = "cli";
    // An empty value is still a set value: it must come back as text of length zero, unlike a
    // missing name, which comes back as null.
    c.params["Empty"] = "";
    zolt::desktop::registerDesktopHost(c);

    // The kind is compared for each row and the text only where text is expected. The number 12
    // arrives as "12", "Both" gives "cli" because the command line wins over the file, and a JSON
    // null looks the same to the caller as a missing name.
    struct Case { const char* name; V::Kind kind; const char* value; };
    const Case cases[] = {
        {"AdOffset", V::Kind::Text, "-40"}, {"Both", V::Kind::Text, "cli"}, {"Num", V::Kind::Text, "12"},
        {"Empty", V::Kind::Text, ""},       {"Nothing", V::Kind::Null, ""}, {"Missing", V::Kind::Null, ""},
    };
    for (const Case& k : cases) {
        V v = call(kHelper, "getOnlineConfigParams", sig, {V::text(k.name)});
        EXPECT_EQ(v.kind, k.kind) << k.name;
        if (k.kind == V::Kind::Text) {
            EXPECT_EQ(v.s, k.value) << k.name;
        }
    }
    // A broken file gives unset parameters, not a crash; the command line still answers.
    writeFile(dir + "/params.json", "{\"AdOffset\": ");
    // The host is not registered again after the file changes, so this also shows that the earlier
    // "-40" is not kept from the first read.
    EXPECT_EQ(call(kHelper, "getOnlineConfigParams", sig, {V::text("AdOffset")}).kind, V::Kind::Null);
    EXPECT_EQ(call(kHelper, "getOnlineConfigParams", sig, {V::text("Both")}).s, "cli");
}

TEST_F(DesktopHostTest, AppInformation) {
    // The signature asks for an Android context; the desktop host answers with null in its place.
    EXPECT_EQ(call(kUserApp, "getAppPkgName", "(Landroid/content/Context;)Ljava/lang/String;", {V::null()}).s,
              "com.velmora.zolt");
    EXPECT_EQ(call(kUserApp, "getVersionName", "(Landroid/content/Context;)Ljava/lang/String;", {V::null()}).s,
              "9.8.7");
    EXPECT_EQ(call(kUserApp, "getAppChannelStatic", "()Ljava/lang/String;").s, "desktop");
    EXPECT_EQ(call(kUserApp, "getAppVerType", "()Ljava/lang/String;").s, "NO_MORE_APP");
    // The kind is checked as well as the flag, because a value of another kind could also hold
    // false. The answer turns true only after registering with demoOfferWall set.
    V wall = call(kAds, "isSupportAdsWallStatic", "()Z");
    EXPECT_EQ(wall.kind, V::Kind::Bool);
    EXPECT_FALSE(wall.b);
    HostConfig demo = cfg;
    demo.demoOfferWall = true;
    zolt::desktop::registerDesktopHost(demo);
    EXPECT_TRUE(call(kAds, "isSupportAdsWallStatic", "()Z").b);
}

// The id is 32 lowercase hex digits and is stored with a trailing newline. It has to survive a new
// registration, differ between folders and be replaced when the stored text is not an id.
TEST_F(DesktopHostTest, DeviceIdIsMadeOnceAndKept) {
    V first = call(kUserApp, "getDeviceId", "(Z)Ljava/lang/String;", {V::boolean(false)});
    ASSERT_EQ(first.kind, V::Kind::Text);
    ASSERT_EQ(first.s.size(), 32u);
    EXPECT_EQ(first.s.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(readFile(dir + "/device_id"), first.s + "\n");

    // A new run (a fresh registration) reads the same id back.
    ze::HostMethods::getInstance()->clear();
    zolt::desktop::registerDesktopHost(cfg);
    EXPECT_EQ(call(kUserApp, "getDeviceId", "(Z)Ljava/lang/String;", {V::boolean(false)}).s, first.s);

    // Another data folder is another device; a damaged file is replaced by a new id.
    std::string other = makeTempDir();
    // Calling the function directly with a folder avoids registering the host a second time for
    // it.
    std::string second = zolt::desktop::deviceId(other);
    EXPECT_EQ(second.size(), 32u);
    EXPECT_NE(second, first.s);
    writeFile(other + "/device_id", "not an id\n");
    std::string third = zolt::desktop::deviceId(other);
    EXPECT_EQ(third.size(), 32u);
    EXPECT_NE(third, "not an id");
    // Asking again gives the same id, which shows that the replacement was stored and not just
    // returned.
    EXPECT_EQ(zolt::desktop::deviceId(other), third);
    // TearDown removes only dir, so this second folder is deleted here.
    std::string cmd = "rm -rf '" + other + "'";
    (void)std::system(cmd.c_str());
}

// A stand-in URL opener that records its arguments, one file per start.
class UrlOpenerTest : public DesktopHostTest {
protected:
    void SetUp() override {
        // The base SetUp has to run first, because the script is written into the folder it
        // creates.
        DesktopHostTest::SetUp();
        opener = dir + "/opener.sh";
        writeFile(opener, "#!/bin/sh\nn=$(ls '" + dir + "' | grep -c '^opened')\n"
                          "printf '%s|%s' \"$#\" \"$1\" > '" + dir + "/opened.tmp'\n"
                          "mv '" + dir + "/opened.tmp' '" + dir + "/opened'$n\n");
        // The host starts the script as a program, so it needs the execute permission.
        chmod(opener.c_str(), 0755);
        setenv("ZOLT_URL_OPENER", opener.c_str(), 1);
    }
    void TearDown() override {
        // The variable is removed before the folder, so later tests do not inherit a path to a
        // deleted script.
        unsetenv("ZOLT_URL_OPENER");
        DesktopHostTest::TearDown();
    }
    // Waits for the n-th start of the opener; "" when it did not happen within the time.
    std::string opened(int n, double seconds) {
        // The opener is a separate process, so its file is polled every 10 ms. The steady clock
        // keeps the limit correct even if the system time changes.
        std::string path = dir + "/opened" + std::to_string(n);
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (access(path.c_str(), F_OK) == 0) return readFile(path);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    std::string opener;
};

// The refused list includes a scheme with no host, a space inside the URL and a text starting with
// '-', besides other schemes. Each is tried both through the check itself and through the method
// the game calls.
TEST_F(UrlOpenerTest, OnlyHttpAndHttpsReachTheOpenerAsOneArgument) {
    const char* sig = "(Landroid/content/Context;Ljava/lang/String;)V";
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/", "http://",
                             "https://a b", "-x http://a", "mailto:a@b.c", ""};
    for (const char* url : refused) {
        EXPECT_FALSE(zolt::desktop::isOpenableUrl(url)) << url;
        call(kHelper, "gotoUrl", sig, {V::null(), V::text(url)});
    }
    {
        // A refusal is logged as one line, whatever the URL carries.
        ze::LogCapture log;
        call(kHelper, "gotoUrl", sig, {V::null(), V::text("file:///x\nhost: opening https://forged")});
        // The newline in the URL must appear as \x0a; written raw, it would make the rest of the
        // URL look like a log line of its own.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "host: refused to open a URL that is not http or https: file:///x\\x0ahost: opening https://forged");
    }
    // Shell syntax in an accepted URL stays inside the one argument: no shell sees it.
    std::string tricky = "https://example.org/a?b=1;touch${IFS}" + dir + "/pwned&c=$(id)";
    call(kHelper, "gotoUrl", sig, {V::null(), V::text(tricky)});
    // Number 0 is expected because the refused calls started nothing. The leading "1|" shows that
    // the URL arrived as a single argument.
    EXPECT_EQ(opened(0, 10), "1|" + tricky);
    // The file would exist only if a shell had run the touch command within the URL.
    EXPECT_EQ(access((dir + "/pwned").c_str(), F_OK), -1);
    // Nothing was started for the refused ones: the only start is the accepted URL.
    EXPECT_EQ(opened(1, 0.3), "");
}

// The visit is queued for the engine thread, so the counter stays at 0 until a frame runs. Opening
// the page and reporting the visit are checked separately.
TEST_F(UrlOpenerTest, RatingPageReportsTheVisitOnTheEngineThread) {
    ze::Director::reset();
    // The counter is global to the program, so it is set back before use.
    g_afterComment = 0;
    call(zolt::desktop::kActivityClass, "showCommentForResult", "()V");
    EXPECT_EQ(g_afterComment, 0) << "reported before the next frame";
    ze::Director::getInstance()->mainLoop(1.0 / 60);
    EXPECT_EQ(g_afterComment, 1);
    EXPECT_EQ(opened(0, 10).compare(0, 10, "1|https://"), 0);

    // A refused rating URL (moved by a remote parameter) reports no visit.
    HostConfig c = cfg;
    c.params["RateUrl"] = "market://details?id=com.velmora.zolt";
    zolt::desktop::registerDesktopHost(c);
    call(zolt::desktop::kActivityClass, "showCommentForResult", "()V");
    ze::Director::getInstance()->mainLoop(1.0 / 60);
    // The count stays at 1: a frame has run, but the refused URL queued no report.
    EXPECT_EQ(g_afterComment, 1);
    ze::Director::reset();
}

// Toast and dialogs in a headless engine running a plain scene.
class OverlayTest : public DesktopHostTest {
protected:
    // The engine is a singleton, so it is set up once for the suite with a folder of its own,
    // apart from the one each test creates and deletes.
    static void SetUpTestSuite() {
        static std::string data = makeTempDir();
        ze::EngineConfig ec;
        ec.resourceRoot = ZOLT_RES_DIR;
        ec.dataDir = data;
        ec.headless = true;
        ASSERT_TRUE(ze::Engine::getInstance()->setup(ec));
    }
    void SetUp() override {
        DesktopHostTest::SetUp();
        ze::Director::reset();
        ze::Scene* scene = ze::Scene::create();
        // The light grey background gives the pixel checks their contrast: below 100 means a dark
        // panel covers the point, above 150 means the scene shows through.
        scene->addChild(ze::LayerColor::create(ze::Color4B(200, 200, 200, 255)));
        ze::Director::getInstance()->runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        // The scene and any open dialog go first, while the host methods and the data folder still
        // exist.
        ze::Director::reset();
        DesktopHostTest::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ze::Engine::getInstance()->stepFrame(1.0 / 60);
    }
    // Runs one driver command and returns what it printed, which is empty for a command that
    // reports nothing. The input stream is there only because the constructor needs one.
    std::string drive(const std::string& cmd) {
        std::istringstream in;
        std::ostringstream out;
        ze::Driver d(in, out);
        d.execute(cmd);
        return out.str();
    }
    // Draws the running scene afresh into a 720 by 1280 canvas, so the colour is that of the scene
    // at the time of the call and not of the last stepped frame.
    ze::Color4B pixel(float x, float y) {
        ze::Canvas c(720, 1280);
        c.clear(ze::Color4B(0, 0, 0, 255));
        ze::Director::getInstance()->drawScene(c);
        return c.pixelAt((int)x, (int)y);
    }
    // The share dialog's results as the game receives them, in order.
    void recordShareResults() {
        // The callback holds a pointer to the fixture, which is valid because TearDown clears the
        // method table before the fixture is destroyed.
        ze::HostMethods::getInstance()->registerMethod(zolt::desktop::kShareMenuClass, "onShareResult", "(I)V",
                                                       [this](const std::vector<V>& a) {
                                                           shareResults.push_back(a.at(0).i);
                                                           return V::none();
                                                       });
    }
    std::vector<int> shareResults;
    void backKey() {
        ze::InputEvent ev;
        ev.kind = ze::InputEvent::Kind::KeyUp;
        ev.key = 6;
        // A posted event waits in the queue, and the frame that follows delivers it.
        ze::Engine::getInstance()->postEvent(ev);
        frames(1);
    }
};

TEST_F(OverlayTest, ToastShowsTheTextAsDataForAboutTwoSeconds) {
    const std::string text = "50% off %s%n";
    call(zolt::desktop::kActivityClass, "showHintStatic", "(Ljava/lang/String;)V", {V::text(text)});
    frames(1);
    ASSERT_TRUE(zolt::desktop::isToastShown());
    ze::Node* toast = ze::Driver::findFrontMost(zolt::desktop::kToastName, true);
    ASSERT_NE(toast, nullptr);
    auto* label = dynamic_cast<ze::Label*>(ze::Driver::findFrontMost(std::string(zolt::desktop::kToastName) + "_text", true));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), text);
    // The panel is dark over the light scene, left of the text.
    ze::Vec2 corner = toast->convertToWorldSpace(ze::Vec2(20, toast->getContentSize().height / 2));
    ze::Color4B p = pixel(corner.x, corner.y);
    EXPECT_LT(p.r, 100);
    EXPECT_GT(pixel(360, 1000).r, 150);

    frames(60);  // one second: still there
    EXPECT_TRUE(zolt::desktop::isToastShown());
    // With the earlier 1 and 60 frames this makes 136, or about 2.3 seconds at 60 frames a second.
    frames(75);  // past two seconds: gone
    EXPECT_FALSE(zolt::desktop::isToastShown());
    EXPECT_GT(pixel(corner.x, corner.y).r, 150);
}

// Runs the dialog through its three ways out; only the yes button may end the director.
TEST_F(OverlayTest, ExitDialogClosesOnBackAndNoAndQuitsOnYes) {
    const char* exitSig = "()V";
    call(zolt::desktop::kActivityClass, "showExitGameStatic", exitSig);
    frames(1);
    ASSERT_TRUE(zolt::desktop::isExitDialogShown());
    EXPECT_LT(pixel(360, 640).r, 100);  // the panel covers the middle
    // A second request while it is open adds no second dialog.
    call(zolt::desktop::kActivityClass, "showExitGameStatic", exitSig);
    // One back key has to be enough after two requests. A second dialog would still be found by
    // the driver query below.
    backKey();
    frames(1);
    EXPECT_FALSE(zolt::desktop::isExitDialogShown());
    EXPECT_EQ(drive("get host_exit_dialog"), "{\"name\":\"host_exit_dialog\",\"found\":false}\n");

    call(zolt::desktop::kActivityClass, "showExitGameStatic", exitSig);
    frames(1);
    drive("tap-name host_exit_dialog_no");
    frames(1);
    EXPECT_FALSE(zolt::desktop::isExitDialogShown());
    EXPECT_FALSE(ze::Director::getInstance()->isEnded());

    call(zolt::desktop::kActivityClass, "showExitGameStatic", exitSig);
    frames(1);
    drive("tap 360 100");  // outside the buttons: the modal swallows it, nothing else happens
    EXPECT_TRUE(zolt::desktop::isExitDialogShown());
    drive("tap-name host_exit_dialog_yes");
    // The director has ended straight after the tap, with no further frame needed.
    EXPECT_TRUE(ze::Director::getInstance()->isEnded());
}

TEST_F(OverlayTest, ShareDialogResultReachesTheGameOnTheEngineThread) {
    recordShareResults();
    std::vector<int>& results = shareResults;
    const char* sig = "(Ljava/lang/String;Ljava/lang/String;)I";
    const char* cls = zolt::desktop::kShareMenuClass;

    // The method returns 1 when it opens the dialog and 0 when one is already open.
    EXPECT_EQ(call(cls, "showShareMenu", sig, {V::text("Share"), V::text("I scored 2048 in Zolt!")}).i, 1);
    EXPECT_EQ(call(cls, "showShareMenu", sig, {V::text("Share"), V::text("again")}).i, 0) << "one at a time";
    frames(1);
    ze::Node* copy = ze::Driver::findFrontMost(std::string(zolt::desktop::kShareDialogName) + "_copy", true);
    ASSERT_NE(copy, nullptr);
    ze::Vec2 at = copy->convertToWorldSpace(ze::Vec2(10, 10));
    ze::InputEvent down;
    down.kind = ze::InputEvent::Kind::TouchDown;
    down.point = at;
    ze::InputEvent up = down;
    up.kind = ze::InputEvent::Kind::TouchUp;
    // The events are routed directly instead of being posted, so the tap is handled without a
    // frame. That is what lets the next check show that the result itself is held back.
    ze::Engine::getInstance()->routeEvent(down);
    ze::Engine::getInstance()->routeEvent(up);
    EXPECT_TRUE(results.empty()) << "the result waits for the engine thread's next frame";
    frames(1);
    EXPECT_EQ(results, std::vector<int>{1});

    frames(1);
    // The game passes its sentence as title and text alike: it shows once, under a plain heading.
    auto labelText = [](const std::string& name) {
        ze::Label* l = dynamic_cast<ze::Label*>(ze::Driver::findFrontMost(name, false));
        return l ? l->getString() : std::string("<none>");
    };
    const std::string dlg = zolt::desktop::kShareDialogName;
    EXPECT_EQ(call(cls, "showShareMenu", sig, {V::text("I scored 64"), V::text("I scored 64")}).i, 1);
    frames(1);
    EXPECT_EQ(labelText(dlg + "_title"), "Share");
    EXPECT_EQ(labelText(dlg + "_message"), "I scored 64");
    drive("tap-name host_share_dialog_cancel");
    frames(1);
    EXPECT_EQ(call(cls, "showShareMenu", sig, {V::text(""), V::text("x")}).i, 1);
    frames(1);
    drive("tap-name host_share_dialog_cancel");
    frames(1);
    EXPECT_EQ(call(cls, "showShareMenu", sig, {V::text(""), V::text("y")}).i, 1);
    frames(1);
    backKey();
    frames(1);
    // The 1 comes from the copy button and the three zeros from two cancels and the back key. The
    // refused second request at the start adds no entry.
    EXPECT_EQ(results, (std::vector<int>{1, 0, 0, 0}));
    EXPECT_FALSE(zolt::desktop::isShareDialogShown());
}

TEST_F(OverlayTest, DialogKeysEnterAndSpaceAgreeEscapeCancelsNothingReachesTheScene) {
    // Presses are stored as the key code and releases as its negative, so one list shows both the
    // kind and the order of events.
    std::vector<int> heard;  // keys the scene behind the dialogs hears
    auto* keys = ze::EventListenerKeyboard::create();
    keys->onKeyPressed = [&](int code, ze::Event*) { heard.push_back(code); };
    keys->onKeyReleased = [&](int code, ze::Event*) { heard.push_back(-code); };
    ze::Scene* scene = ze::Director::getInstance()->getRunningScene();
    ze::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);

    recordShareResults();
    std::vector<int>& results = shareResults;
    const char* sig = "(Ljava/lang/String;Ljava/lang/String;)I";
    struct Case { const char* key; int result; };
    const Case shareCases[] = {{"enter", 1}, {"space", 1}, {"escape", 0}, {"backspace", 0}};
    for (const Case& c : shareCases) {
        SCOPED_TRACE(c.key);
        // Clearing the list makes each key account for exactly one result of its own.
        results.clear();
        ASSERT_EQ(call(zolt::desktop::kShareMenuClass, "showShareMenu", sig, {V::text(""), V::text("I scored 64")}).i, 1);
        frames(1);
        // A key the dialog has no use for is still kept from the scene, and it must not close the
        // dialog.
        EXPECT_EQ(drive("press left"), "");  // swallowed, the dialog stays
        EXPECT_TRUE(zolt::desktop::isShareDialogShown());
        EXPECT_EQ(drive(std::string("press ") + c.key), "");
        frames(1);
        EXPECT_FALSE(zolt::desktop::isShareDialogShown());
        EXPECT_EQ(results, std::vector<int>{c.result});
    }
    EXPECT_TRUE(heard.empty()) << heard.size() << " key events went past a dialog";

    const char* exitSig = "()V";
    call(zolt::desktop::kActivityClass, "showExitGameStatic", exitSig);
    frames(1);
    drive("press escape");
    frames(1);
    EXPECT_FALSE(zolt::desktop::isExitDialogShown());
    EXPECT_FALSE(ze::Director::getInstance()->isEnded());
    // With no dialog, keys reach the scene again, pressed then released.
    drive("press a");
    // This also proves that the listener works, without which the empty list above would show
    // nothing.
    EXPECT_EQ(heard, (std::vector<int>{ze::KEY_A, -ze::KEY_A}));
    EXPECT_EQ(drive("press tab"), "{\"error\":\"press: unknown key: tab\"}\n");
    EXPECT_EQ(drive("press"), "{\"error\":\"press: expected one key name\"}\n");
    // The two rejected commands must not send any key event.
    EXPECT_EQ(heard.size(), 2u);
    call(zolt::desktop::kActivityClass, "showExitGameStatic", exitSig);
    frames(1);
    drive("press enter");
    EXPECT_TRUE(ze::Director::getInstance()->isEnded());
}
