// The settings store: types, persistence across a reopen and a killed process, broken files.
#include <gtest/gtest.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "TestDir.h"
#include "platform/Log.h"
#include "platform/Settings.h"

using ze::Settings;

namespace {

// Checks ze::Settings, a process-wide singleton that keeps typed values in memory and saves them
// to settings.json in the folder given to open. The fixture opens it on a fresh folder and closes
// it afterwards, so values do not pass from one test to the next. Tests that need a broken file,
// an unwritable path or a child process open the store themselves. Most results are checked by
// flushing and then parsing the file independently or reading the values back after reopen.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s->open(dir.path())); }
    void TearDown() override { s->close(); }
    Settings* s = Settings::getInstance();
    TestDir dir;
};

// The file as another program would read it.
rapidjson::Document readFile(const std::string& path) {
    rapidjson::Document doc;
    std::string text = TestDir::read(path);
    // The length is passed along, so a NUL byte does not end the text early. A missing file reads
    // as empty text and shows up as a parse error.
    doc.Parse(text.data(), text.size());
    return doc;
}

TEST_F(SettingsTest, TypedValuesAndDefaults) {
    s->setBoolForKey("flag", true);
    s->setIntegerForKey("num", -42);
    s->setStringForKey("text", "1");

    // Each key read through every getter: only its own type gives the value.
    struct Case {
        const char* key;
        bool b;
        int i;
        std::string str;
    } cases[] = {
        {"flag", true, 7, "def"},
        {"num", false, -42, "def"},
        {"text", false, 7, "1"},
        {"absent", false, 7, "def"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // false, 7 and "def" are the defaults, so the table shows them wherever the type does not
        // match. "text" holds "1", yet the integer getter gives 7: nothing is converted.
        EXPECT_EQ(s->getBoolForKey(c.key, false), c.b);
        EXPECT_EQ(s->getIntegerForKey(c.key, 7), c.i);
        EXPECT_EQ(s->getStringForKey(c.key, "def"), c.str);
    }
    // The loop cannot tell a returned default of false from a stored false; asking with true can.
    EXPECT_TRUE(s->getBoolForKey("absent", true));
    EXPECT_TRUE(s->hasKey("num"));
    EXPECT_FALSE(s->hasKey("absent"));

    // Changing a key's type replaces the value.
    s->setStringForKey("num", "now text");
    EXPECT_EQ(s->getIntegerForKey("num", 5), 5);
    EXPECT_EQ(s->getStringForKey("num"), "now text");

    EXPECT_EQ(s->keys(), (std::vector<std::string>{"flag", "num", "text"}));
    // The comparison is exact, so it also fixes compact output without blanks. Insertion order and
    // alphabetical order are the same for these keys, so the test does not settle which one
    // applies.
    EXPECT_EQ(s->toJson(), R"({"flag":true,"num":"now text","text":"1"})");
}

TEST_F(SettingsTest, ValuesSurviveReopenWithTheirJsonTypes) {
    s->setBoolForKey("sound", false);
    s->setBoolForKey("music", true);
    s->setIntegerForKey("best", 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int. Together with the line
    // above it covers both ends of the range.
    s->setIntegerForKey("low", -2147483647 - 1);
    s->setStringForKey("name", "");
    s->setIntegerForKey("gone", 1);
    s->deleteValueForKey("gone");
    s->flush();
    EXPECT_GE(s->writeCount(), 1u);

    auto doc = readFile(dir / "settings.json");
    ASSERT_TRUE(doc.IsObject());
    EXPECT_TRUE(doc["sound"].IsBool());
    EXPECT_TRUE(doc["best"].IsInt());
    EXPECT_TRUE(doc["name"].IsString());
    EXPECT_FALSE(doc.HasMember("gone"));

    ASSERT_TRUE(s->reopen());
    EXPECT_FALSE(s->getBoolForKey("sound", true));
    EXPECT_TRUE(s->getBoolForKey("music", false));
    EXPECT_EQ(s->getIntegerForKey("best"), 2147483647);
    EXPECT_EQ(s->getIntegerForKey("low"), -2147483647 - 1);
    EXPECT_TRUE(s->hasKey("name"));
    // An empty string is a stored value, not a missing one, so the default "x" must not come back.
    EXPECT_EQ(s->getStringForKey("name", "x"), "");
    EXPECT_FALSE(s->hasKey("gone"));
    // No temporary file may be left once the write is complete.
    EXPECT_FALSE(TestDir::exists(dir / "settings.json.tmp"));
}

TEST_F(SettingsTest, CloseWritesWhatIsPending) {
    for (int i = 0; i < 100; ++i) s->setIntegerForKey("k" + std::to_string(i), i);
    // There is no flush before this, so close alone has to bring all 100 values to the file.
    s->close();
    ASSERT_TRUE(s->open(dir.path()));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(s->getIntegerForKey("k" + std::to_string(i), -1), i);
}

TEST_F(SettingsTest, AnyUtf8TextRoundTrips) {
    static const char ctl[] = "\x01\x1f nul:\0:end";
    const std::vector<std::pair<std::string, std::string>> kv = {
        {"中文键", "最高分：１２３"},
        {"emoji 🎮", "👍🏽 and 𝄞"},
        {"quote\"back\\slash", "line\nbreak\ttab\r"},
        {"ctl", std::string(ctl, sizeof ctl - 1)},
        {std::string("k\0ey", 4), "</script>"},
        {"", "empty key"},
    };
    for (const auto& p : kv) s->setStringForKey(p.first, p.second);
    s->flush();

    auto doc = readFile(dir / "settings.json");
    ASSERT_FALSE(doc.HasParseError());
    ASSERT_TRUE(doc.IsObject());
    // A key cut at its NUL or a dropped empty key would show here or in the values read back.
    EXPECT_EQ(doc.MemberCount(), kv.size());

    ASSERT_TRUE(s->reopen());
    for (const auto& p : kv) {
        SCOPED_TRACE(p.first);
        EXPECT_EQ(s->getStringForKey(p.first, "missing"), p.second);
    }
    // toJson is valid JSON with the same content.
    rapidjson::Document j;
    std::string text = s->toJson();
    j.Parse(text.data(), text.size());
    ASSERT_TRUE(j.IsObject());
    EXPECT_EQ(std::string(j["中文键"].GetString()), "最高分：１２３");
}

TEST_F(SettingsTest, ManySetsAreCoalescedIntoFewWrites) {
    const int n = 2000;
    for (int i = 0; i < n; ++i) s->setIntegerForKey("counter", i);
    s->flush();
    // 2000 sets may cause fewer than 1000 writes. Skipping states in between is fine as long as
    // the last value, 1999, reaches the file.
    EXPECT_LT(s->writeCount(), (unsigned long)n / 2);
    ASSERT_TRUE(s->reopen());
    EXPECT_EQ(s->getIntegerForKey("counter"), n - 1);
}

TEST(SettingsBrokenFile, IsKeptAsideAndTheStoreStartsEmpty) {
    // Syntax errors, an empty file, text after the object and an object cut short, but also valid
    // JSON whose root is not an object.
    const char* broken[] = {"{not json", "", "[1,2,3]", "{\"a\":1} trailing", "\"text\"", "{\"a\":"};
    Settings* s = Settings::getInstance();
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        // A new folder for each text, so a .broken file from the previous round cannot satisfy the
        // checks.
        TestDir dir;
        dir.write("settings.json", text);
        ze::LogCapture cap;
        s->open(dir.path());
        EXPECT_TRUE(s->keys().empty());
        EXPECT_TRUE(cap.contains("broken"));
        EXPECT_EQ(TestDir::read(dir / "settings.json.broken"), text);
        EXPECT_FALSE(TestDir::exists(dir / "settings.json"));

        // The store works from empty and the next open is clean.
        s->setIntegerForKey("after", 3);
        s->flush();
        // Forgets the message about the first open, so the check below sees only what reopen logs.
        cap.clear();
        ASSERT_TRUE(s->reopen());
        EXPECT_EQ(s->getIntegerForKey("after"), 3);
        EXPECT_FALSE(cap.contains("broken"));
        s->close();
    }
}

TEST(SettingsBrokenFile, ValuesOfForeignTypesAreSkipped) {
    TestDir dir;
    // The file as a whole is valid, so it is not set aside; only the single values are passed
    // over. 9999999999 is a whole number but too large for an int.
    dir.write("settings.json", R"({"f":1.5,"n":null,"a":[1],"o":{},"big":9999999999,"ok":5})");
    Settings* s = Settings::getInstance();
    ze::LogCapture cap;
    s->open(dir.path());
    EXPECT_FALSE(cap.contains("broken"));
    EXPECT_EQ(s->keys(), std::vector<std::string>{"ok"});
    EXPECT_EQ(s->getIntegerForKey("ok"), 5);
    s->close();
}

TEST(SettingsUnwritable, StoreLivesInMemoryAndFlushDoesNotHang) {
    TestDir dir;
    dir.write("file", "a plain file where a folder should be");
    Settings* s = Settings::getInstance();
    ze::LogCapture cap;
    // A folder cannot be created below a plain file, even by root, whom missing write permission
    // would not stop.
    EXPECT_FALSE(s->open(dir / "file/sub"));
    s->setIntegerForKey("n", 4);
    s->flush();  // the write fails; flush must still come back
    EXPECT_EQ(s->getIntegerForKey("n"), 4);
    // Failed attempts are not counted as writes.
    EXPECT_EQ(s->writeCount(), 0u);
    EXPECT_TRUE(cap.contains("failed"));
    s->close();
}

// A child sets three keys in order, a, s, b, forever and reports every value it has flushed. It is
// killed at random moments; the file must always parse and hold a state between two whole steps.
TEST(SettingsKilled, FileStaysWholeAndKeepsEveryFlushedValue) {
    TestDir dir;
    // fork copies only the calling thread, so the store is closed in the parent and each child
    // opens its own.
    Settings::getInstance()->close();
    std::mt19937 rng(std::random_device{}());
    int lastReported = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Settings* s = Settings::getInstance();
            s->open(dir.path());
            // The child goes on from the value left in the file, so the numbers keep growing over
            // all 50 rounds and lastReported stays valid from one round to the next.
            int n = s->getIntegerForKey("a", 0);
            for (;;) {
                ++n;
                s->setIntegerForKey("a", n);
                s->setStringForKey("s", std::to_string(n));
                s->setIntegerForKey("b", n);
                if (n % 7 == 0) {
                    // The report must come after flush, since the parent takes a reported number
                    // as a promise that it is in the file.
                    s->flush();
                    // _exit skips the exit handlers and buffers the child inherited from the test
                    // program.
                    if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
                }
            }
        }
        // With the parent's copy of the write end closed, the pipe reports end of file once the
        // child is dead.
        close(fds[1]);
        // Takes in every waiting report and keeps the largest. Only the first poll may wait; at
        // end of file read returns 0 and the loop ends.
        auto readReports = [&](int timeoutMs) {
            struct pollfd p = {fds[0], POLLIN, 0};
            while (poll(&p, 1, timeoutMs) > 0) {
                int v;
                ssize_t r = read(fds[0], &v, sizeof v);
                if (r != sizeof v) break;
                lastReported = std::max(lastReported, v);
                timeoutMs = 0;
            }
        };
        // Wait for a first report so the child is busy writing, then kill it a little later.
        struct pollfd p = {fds[0], POLLIN, 0};
        // This only waits and leaves the report in the pipe. The first report also proves that the
        // file has been written once, so it must exist below.
        ASSERT_GT(poll(&p, 1, 10000), 0);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that gave up through _exit(1) would count as a normal exit and fail here.
        ASSERT_TRUE(WIFSIGNALED(status));
        // The child is gone by now, so this collects all it ever reported.
        readReports(0);
        close(fds[0]);

        auto doc = readFile(dir / "settings.json");
        ASSERT_FALSE(doc.HasParseError());
        ASSERT_TRUE(doc.IsObject());
        ASSERT_TRUE(doc.HasMember("a") && doc.HasMember("b") && doc.HasMember("s"));
        int a = doc["a"].GetInt(), b = doc["b"].GetInt(), sv = std::stoi(doc["s"].GetString());
        // Going from 7 to 8 the states a, s, b are 8 7 7, then 8 8 7, then 8 8 8. Hence b <= s <=
        // a, and a is at most one ahead of b; anything else would be a mix of different steps.
        EXPECT_LE(b, sv);
        EXPECT_LE(sv, a);
        EXPECT_LE(a, b + 1);
        EXPECT_GE(a, lastReported);
        EXPECT_FALSE(TestDir::exists(dir / "settings.json.broken"));
    }
    // Each round adds at least one new multiple of 7, so 50 rounds reach 350 or more.
    EXPECT_GT(lastReported, 50);
}

}  // namespace
