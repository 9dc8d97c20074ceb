// The saved-game file: the container on disk, coalescing of pending saves, the destructor's last
// write, damaged files, and a writer process killed at random moments.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "Board/Rules/BoardRules.h"
#include "Board/Rules/BoardSave.h"
#include "FileRD/CFileRD.h"
#include "platform/FileUtils.h"

namespace fs = std::filesystem;

namespace {

std::string container(const std::string& payload, const std::string& mark = "over") {
    std::string s;
    const unsigned n = unsigned(payload.size());
    for (int i = 0; i < 4; ++i) s += char((n >> (8 * i)) & 0xff);
    return s + payload + mark;
}

class FileRD : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zolt-filerd-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        savedWritable = ze::FileUtils::getInstance()->getWritablePath();
        ze::FileUtils::getInstance()->setWritablePath(dir + "/");
    }
    void TearDown() override {
        ze::FileUtils::getInstance()->setWritablePath(savedWritable);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
    std::string raw(const char* name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void putRaw(const char* name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    // The payload as a fresh object reads it; "<none>" when Read fails.
    std::string readBack(const char* name) const {
        CFileRD f(name);
        char* buf = nullptr;
        unsigned n = 0;
        if (!f.Read(&buf, &n)) {
            EXPECT_EQ(buf, nullptr);
            return "<none>";
        }
        EXPECT_EQ(buf[n], '\0');
        std::string s(buf, n);
        f.ReleaseBuff(buf);
        return s;
    }
    std::string dir, savedWritable;
};

TEST_F(FileRD, ContainerOnDiskAndShorterPayloads) {
    {
        CFileRD f("model5.data");
        unsigned n = 99;
        EXPECT_EQ(f.getConfigLength(&n), 0);
        EXPECT_EQ(n, 0u) << "a new file";
        ASSERT_TRUE(f.Write("{\"a\":\"long payload\"}", 20));
        ASSERT_TRUE(f.Write("{}", 2));
        EXPECT_EQ(f.getConfigLength(&n), 0);
        EXPECT_EQ(n, 2u);
        char* buf = nullptr;
        ASSERT_TRUE(f.Read(&buf, &n));
        EXPECT_EQ(std::string(buf, n), "{}");
        f.ReleaseBuff(buf);
    }
    EXPECT_EQ(raw("model5.data"), container("{}"));
    EXPECT_FALSE(fs::exists(path("model5.data.tmp")));
    EXPECT_EQ(readBack("model5.data"), "{}");
}

TEST_F(FileRD, OldInPlaceFileWithTrailingBytesStillReads) {
    // What the in-place rewrite left behind: a shorter save over a longer one.
    putRaw("old.data", container("{}") + "ng payload\"}over");
    EXPECT_EQ(readBack("old.data"), "{}");
    {
        CFileRD f("old.data");
        unsigned n = 0;
        f.getConfigLength(&n);
        EXPECT_EQ(n, 2u);
        ASSERT_TRUE(f.Write("{\"b\":1}", 7));
    }
    EXPECT_EQ(raw("old.data"), container("{\"b\":1}")) << "the replacement carries no old bytes";
}

TEST_F(FileRD, DamagedFilesHoldNoGame) {
    const std::string good = "{\"position5\":\"1,2\"}";
    struct Case {
        const char* name;
        std::string bytes;
        bool readOk;
    } cases[] = {
        {"valid", container(good), true},
        {"empty", "", false},
        {"short_header", std::string("\x05\x00", 2), false},
        {"zero_length", container(""), false},
        {"truncated_payload", container(good).substr(0, 10), false},
        {"no_end_mark", container(good).substr(0, 4 + good.size()), false},
        {"wrong_end_mark", container(good, "ovex"), false},
        {"huge_length", std::string("\xff\xff\xff\xff", 4) + good + "over", false},
        {"unparsable", container("{\"position5\":"), true},
    };
    for (const Case& k : cases) {
        putRaw("case.data", k.bytes);
        CFileRD f("case.data");
        char* buf = nullptr;
        unsigned n = 0;
        const bool ok = f.Read(&buf, &n);
        EXPECT_EQ(ok, k.readOk) << k.name;
        BoardSaveData d;
        const bool resumed = ok && BoardSave_Read(GAME_SET_MODE_55, buf, d);
        EXPECT_EQ(resumed, std::string(k.name) == "valid") << k.name;
        if (ok) f.ReleaseBuff(buf);
    }
}

TEST_F(FileRD, FileThatCannotBeOpened) {
    ASSERT_TRUE(fs::create_directory(path("blocked.data")));
    CFileRD f("blocked.data");
    char* buf = reinterpret_cast<char*>(1);
    unsigned n = 0;
    EXPECT_FALSE(f.Read(&buf, &n));
    EXPECT_EQ(buf, nullptr);
    EXPECT_FALSE(f.Write("{}", 2));
    EXPECT_TRUE(f.Write_v2("{}", 2)) << "the engine thread only hands the bytes over";
}

TEST_F(FileRD, FailedWriteKeepsThePreviousSave) {
    CFileRD f("keep.data");
    ASSERT_TRUE(f.Write("{\"v\":1}", 7));
    // The temporary file cannot be made while a folder sits on its name.
    ASSERT_TRUE(fs::create_directory(path("keep.data.tmp")));
    EXPECT_FALSE(f.Write("{\"v\":2}", 7));
    unsigned n = 0;
    f.getConfigLength(&n);
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(readBack("keep.data"), "{\"v\":1}");
    fs::remove(path("keep.data.tmp"));
    EXPECT_TRUE(f.Write("{\"v\":3}", 7));
    EXPECT_EQ(readBack("keep.data"), "{\"v\":3}");
}

// Waits until the file reads back as want (the writer thread is asynchronous).
bool waitFor(const std::function<std::string()>& read, const std::string& want) {
    for (int i = 0; i < 400; ++i) {
        if (read() == want) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST_F(FileRD, SavesWithin30msCollapseIntoTheNewest) {
    // Two saves handed over 10 ms apart while the writer rests after a write: the file goes from
    // the first write straight to the newer save, the older one never shows. An attempt counts
    // only when both were handed over within 30 ms of the first save (the rest cannot have ended
    // by then); a machine too busy for that gets a few more tries.
    using Clock = std::chrono::steady_clock;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string name = "co" + std::to_string(attempt) + ".data";
        std::set<std::string> seen;
        // Reads the file every millisecond for a while, noting each content; stops early once
        // the content is `until`.
        auto watch = [&](int ms, const char* until) {
            const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
            while (Clock::now() < end) {
                const std::string now = readBack(name.c_str());
                seen.insert(now);
                if (until && now == until) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        };
        CFileRD f(name.c_str());
        const Clock::time_point first = Clock::now();
        ASSERT_TRUE(f.Write_v2("{\"s\":0}", 7));  // starts the writer
        ASSERT_TRUE(watch(2000, "{\"s\":0}"));
        // Reading through the same object waits for the writer to finish that write (folder
        // sync included); a moment later it is in its 30 ms rest.
        char* buf = nullptr;
        unsigned n = 0;
        ASSERT_TRUE(f.Read(&buf, &n));
        f.ReleaseBuff(buf);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(f.Write_v2("{\"s\":1, \"long\":true}", 20));
        watch(10, nullptr);
        ASSERT_TRUE(f.Write_v2("{\"s\":2}", 7));
        const bool inTime = Clock::now() - first < std::chrono::milliseconds(30);
        ASSERT_TRUE(watch(2000, "{\"s\":2}"));
        watch(80, nullptr);
        if (!inTime) continue;
        EXPECT_EQ(seen.count("{\"s\":1, \"long\":true}"), 0u) << "the older of the two saves reached the file";
        EXPECT_EQ(readBack(name.c_str()), "{\"s\":2}");
        return;
    }
    GTEST_SKIP() << "the machine never handed two saves over within 30 ms";
}

TEST_F(FileRD, DestructorWritesThePendingSave) {
    {
        CFileRD f("bye.data");
        ASSERT_TRUE(f.Write_v2("{\"s\":1}", 7));
        ASSERT_TRUE(waitFor([&] { return readBack("bye.data"); }, "{\"s\":1}"));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        // Handed over while the writer sleeps; the screen closes at once.
        ASSERT_TRUE(f.Write_v2("{\"s\":2,\"x\":0}", 13));
    }
    EXPECT_EQ(raw("bye.data"), container("{\"s\":2,\"x\":0}"));
}

// The game a writer hands over as its k-th save: board, score and counters all follow from k,
// and the board text's length changes with k.
std::string gameDoc(int k) {
    BoardGrid g(5, 5);
    for (int i = 0; i < 25; ++i) g.cells[size_t(i)] = i < k % 26 ? (k + i) % 17 : -1;
    BoardSaveData d;
    d.position = BoardRules_ToText(g);
    g.cells[0] = -1;
    d.positionPre = BoardRules_ToText(g);
    d.curScore = k;
    d.target = 10 + k % 7;
    d.costTime = float(k) * 0.25f;
    d.stepCount = 2 * k;
    return BoardSave_Write(GAME_SET_MODE_55, d);
}

// A payload far beyond the stream buffer, so that writing it takes several system calls.
std::string bigPayload(int k) {
    std::string s = "k=" + std::to_string(k) + ";";
    const size_t len = 40000 + size_t(k % 7) * 5000;
    s.reserve(len);
    for (size_t i = 0; s.size() < len; ++i) s += char('a' + (k + i / 64) % 26);
    return s;
}

[[noreturn]] void writerChild(int start, int reportFd, std::string (*payload)(int)) {
    CFileRD f("kill.data");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int k = start; std::chrono::steady_clock::now() < until; ++k) {
        const std::string doc = payload(k);
        f.Write_v2(doc.data(), unsigned(doc.size()));
        if (write(reportFd, &k, sizeof k) != sizeof k) break;
        usleep(50);
    }
    _exit(3);  // only reached when the parent failed to kill in time
}

// Forks a writer handing over payload(k) for k = 1, 2, ... through Write_v2 and SIGKILLs it at a
// random moment, again and again; after each kill a fresh object must read a complete payload,
// the newest handed over or an earlier one but never older than the last one read, and never
// nothing once something was read. number(payload) gives back k, or -1 for no game.
void killWriterRepeatedly(const std::string& dir, int kills, std::string (*payload)(int),
                          int (*number)(const std::string&)) {
    std::mt19937 rng(std::random_device{}());
    int next = 1, lastResumed = 0, resumedCount = 0, midWrite = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int run = 0; run < kills; ++run) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writerChild(next, fds[1], payload);
        }
        close(fds[1]);
        // Mostly a few milliseconds in, sometimes right at the start.
        const int delayUs = rng() % 8 == 0 ? int(rng() % 500) : int(rng() % 25000);
        usleep(useconds_t(delayUs));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
        int k = 0, newest = next - 1;
        while (read(fds[0], &k, sizeof k) == sizeof k) newest = k;
        close(fds[0]);
        if (fs::exists(dir + "/kill.data.tmp")) ++midWrite;

        CFileRD f("kill.data");
        char* buf = nullptr;
        unsigned n = 0;
        const bool got = f.Read(&buf, &n);
        const std::string text = got ? std::string(buf, n) : std::string();
        if (got) f.ReleaseBuff(buf);
        const int found = got ? number(text) : -1;
        if (resumedCount > 0) {
            ASSERT_GE(found, 0) << "a saved game vanished after kill " << run;
        }
        if (found >= 0) {
            ASSERT_EQ(text, payload(found)) << "a mixed or partial save after kill " << run;
            ASSERT_GE(found, lastResumed) << "an older save came back";
            ASSERT_LE(found, newest) << "a save never handed over";
            lastResumed = found;
            ++resumedCount;
        } else {
            ASSERT_FALSE(got) << "the file holds a container that is not a save";
        }
        next = newest + 1;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("kills %d, saves resumed %d, killed mid-write %d, saves handed over %d, %.1f s\n", kills,
                resumedCount, midWrite, next - 1, secs);
    EXPECT_GT(resumedCount, kills * 3 / 4) << "most kills come after the first save reached the file";
}

TEST_F(FileRD, WriterKilledAtRandomMomentsAlwaysLeavesACompleteGame) {
    killWriterRepeatedly(dir, 220, gameDoc, [](const std::string& text) {
        BoardSaveData d;
        return BoardSave_Read(GAME_SET_MODE_55, text.c_str(), d) ? d.curScore : -1;
    });
}

TEST_F(FileRD, WriterKilledDuringLargeWritesAlwaysLeavesACompletePayload) {
    killWriterRepeatedly(dir, 80, bigPayload, [](const std::string& text) {
        int k = -1;
        return std::sscanf(text.c_str(), "k=%d;", &k) == 1 ? k : -1;
    });
}

}  // namespace
