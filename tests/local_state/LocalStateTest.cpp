// The saved-game file and the settings store against damaged, oversized and unwritable files:
// what is refused unread and kept aside, what is restored, and what a full folder costs.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <string>

#include "FileRD/CFileRD.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace {

using zt::readFile;
using zt::writeFile;

// Length header of a saved-game file, lowest byte first: 16 gives the bytes 10 00 00 00 in hex,
// and 1 MiB (0x100000) gives 00 00 10 00.
std::string le32(unsigned n) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((n >> (8 * i)) & 0xff);
    return b;
}

// A file of `size` bytes that starts with `head` and ends with `tail`, sparse in between, so that a
// gigabyte costs the disk nothing.
void writeSparse(const std::string& path, const std::string& head, uint64_t size, const std::string& tail) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(head.data(), 1, head.size(), f);
    // Seeking beyond the end and writing there leaves a hole that reads as zeros. The tail ends
    // exactly at `size`, which must therefore be at least the tail's length, since the subtraction
    // is unsigned.
    fseeko(f, off_t(size - tail.size()), SEEK_SET);
    fwrite(tail.data(), 1, tail.size(), f);
    fclose(f);
}

int64_t fileSize(const std::string& path) { return ze::FileUtils::fileSize(path); }

// Peak resident memory of the process, in kilobytes on Linux. The peak never goes down, so the
// difference of two readings shows growth beyond the earlier peak and nothing smaller.
long maxRssKb() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Reads the gold from the file itself and not through the open store, so it tells what really
// reached the disk. Text that is no JSON object with an integer User_Gold gives -1.
int gold(const std::string& settingsPath) {
    rapidjson::Document doc;
    std::string text = readFile(settingsPath);
    doc.Parse(text.data(), text.size());
    return doc.IsObject() && doc.HasMember("User_Gold") && doc["User_Gold"].IsInt() ? doc["User_Gold"].GetInt() : -1;
}

// Gives each test its own writable folder and counts the storage notices by kind. The listener
// captures the fixture, so it is taken out again in TearDown, after the store has been closed and
// before the fixture goes.
class LocalState : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = zt::makeTempDir("zolt-local");
        ASSERT_FALSE(m_dir.empty());
        ze::FileUtils::getInstance()->setWritablePath(m_dir);
        ze::FileUtils::reportStorageWrite(true);  // a clean condition whatever ran before
        ze::FileUtils::setStorageListener([this](ze::StorageNotice n) {
            (n == ze::StorageNotice::WriteFailed ? m_failedNotices : m_restoredNotices)++;
        });
    }
    void TearDown() override {
        ze::Settings::getInstance()->close();
        ze::FileUtils::setStorageListener(nullptr);
        // The write condition is shared by the whole process: a test that ended on a failed write
        // would otherwise pass it on to the next one.
        ze::FileUtils::reportStorageWrite(true);
        zt::removeTree(m_dir);
    }
    std::string m_dir;
    std::atomic<int> m_failedNotices{0};
    std::atomic<int> m_restoredNotices{0};
};

TEST_F(LocalState, OversizedSavedGameIsKeptAsideUnread) {
    struct Case {
        const char* name;
        unsigned announced;
        uint64_t size;
        bool damaged;
    };
    const uint64_t mib = 1024 * 1024;
    // Both the announced length and the real size count. The third row announces 16 bytes but is 2
    // MiB long, so its size alone gets it refused. The last row is 4 header bytes, 1048576 of
    // payload and a 4-byte tail, 1048584 in all, and is still read.
    const Case cases[] = {
        {"announces 1 GB and is that long", 1000000000u, 1000000000ull + 8, true},
        {"announces 2 MiB", unsigned(2 * mib), 2 * mib + 8, true},
        {"small header, file over 1 MiB", 16, 2 * mib, true},
        {"exactly 1 MiB of payload", unsigned(mib), mib + 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = m_dir + "/merge.data";
        writeSparse(path, le32(c.announced), c.size, "over");
        long rssBefore = maxRssKb();
        auto start = std::chrono::steady_clock::now();
        {
            // The inner scope destroys the file object before the folder is looked at, and its
            // destruction falls within the measured time.
            CFileRD file("merge.data");
            char* buf = nullptr;
            unsigned n = 0;
            bool read = file.Read(&buf, &n);
            EXPECT_EQ(read, !c.damaged);
            if (read) file.ReleaseBuff(buf);
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (c.damaged) {
            // Refused from its size: quick and without reading it in (generous bounds for a loaded machine).
            EXPECT_LT(ms, 100.0);
            EXPECT_LT(maxRssKb() - rssBefore, 100 * 1024);
            EXPECT_EQ(fileSize(path + ".broken"), int64_t(c.size));
            EXPECT_EQ(fileSize(path), 0);  // an empty save takes its place: "no game"
        } else {
            EXPECT_EQ(fileSize(path), int64_t(c.size));
            // fileSize gives -1 for a file that does not exist: a save that was accepted is not
            // set aside.
            EXPECT_EQ(fileSize(path + ".broken"), -1);
        }
        // The next case uses the same name, and a leftover .broken file would fail the last row's
        // check for -1.
        unlink((path + ".broken").c_str());
    }
}

TEST_F(LocalState, FlushWritesTheWaitingSaveAndKeepsTheObject) {
    CFileRD file("line.data");
    for (int i = 0; i < 20; ++i) {
        std::string payload = "{\"round\":" + std::to_string(i) + "}";
        ASSERT_TRUE(file.Write_v2(payload.data(), unsigned(payload.size())));
        ASSERT_TRUE(file.Flush());
        // On disk at once, whole, and never an older save after a newer one.
        std::string raw = readFile(m_dir + "/line.data");
        size_t at = 0;
        unsigned n = 0;
        // CheckContainer gives back where the payload starts and how long it is, so the comparison
        // below leaves header and tail out.
        ASSERT_TRUE(CFileRD::CheckContainer((const unsigned char*)raw.data(), raw.size(), &at, &n));
        EXPECT_EQ(raw.substr(at, n), payload);
    }
    char* buf = nullptr;
    unsigned n = 0;
    ASSERT_TRUE(file.Read(&buf, &n));
    // The buffer is compared as a C string, so this also needs a zero byte right after the
    // payload.
    EXPECT_STREQ(buf, "{\"round\":19}");
    file.ReleaseBuff(buf);
}

TEST_F(LocalState, DamagedSettingsAreRestoredFromTheFileOneWriteEarlier) {
    struct Case {
        const char* name;
        uint64_t sparseSize;  // 0: the text below
        const char* text;
    };
    const Case cases[] = {
        {"cut short", 0, "{\"User_Gold\":9"},
        {"not JSON", 0, "\x01\x02garbage"},
        {"larger than 16 MiB", 17ull * 1024 * 1024, nullptr},
    };
    ze::Settings* s = ze::Settings::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = zt::makeTempDir("zolt-settings");
        ASSERT_TRUE(s->open(dir));
        s->setIntegerForKey("User_Gold", 740);
        s->flush();
        s->setIntegerForKey("User_Gold", 760);  // this write keeps the one before as the backup
        s->flush();
        // Closing must not add another write of the store: that would move 760 into the backup,
        // where 740 is expected below.
        s->close();
        EXPECT_EQ(gold(dir + "/settings.json.bak"), 740);
        std::string path = dir + "/settings.json";
        if (c.sparseSize)
            writeSparse(path, "{\"User_Gold\":", c.sparseSize, "1}");
        else
            writeFile(path, c.text);

        // The fixture lives through all three cases, so the count starts again for each.
        m_restoredNotices = 0;
        ze::LogCapture log;
        ASSERT_TRUE(s->open(dir));
        // The three possible outcomes differ: 740 comes from the backup, 760 would be the last
        // write, and 300 is the fallback for a lost key.
        EXPECT_EQ(s->getIntegerForKey("User_Gold", 300), 740);
        EXPECT_TRUE(log.contains("restored from settings.json.bak")) << c.name;
        EXPECT_EQ(m_restoredNotices.load(), 1);
        EXPECT_EQ(fileSize(path + ".broken"), c.sparseSize ? int64_t(c.sparseSize) : int64_t(strlen(c.text)));
        EXPECT_EQ(gold(path), 740);  // the store on disk is whole again
        s->close();
        zt::removeTree(dir);
    }
}

TEST_F(LocalState, DamagedSettingsWithoutAUsableBackupStartEmpty) {
    ze::Settings* s = ze::Settings::getInstance();
    // Both files break off in the middle of the object, so neither one parses and there is nothing
    // to restore. The store then opens empty, with a log line but no notice of a restoration.
    writeFile(m_dir + "/settings.json", "{\"User_Gold\":");
    writeFile(m_dir + "/settings.json.bak", "{\"User_Gold\"");
    ze::LogCapture log;
    ASSERT_TRUE(s->open(m_dir));
    EXPECT_TRUE(s->keys().empty());
    EXPECT_TRUE(log.contains("backup unusable"));
    EXPECT_EQ(m_restoredNotices.load(), 0);
}

TEST_F(LocalState, FullFolderIsNoticedOnceAndKeepsTheLastGoodFile) {
    SmallDisk disk(m_dir + "/disk", 256 * 1024);
    if (!disk.usable()) GTEST_SKIP() << "no tmpfs mount and root ignores permissions";
    ze::Settings* s = ze::Settings::getInstance();
    ASSERT_TRUE(s->open(disk.dir()));
    s->setIntegerForKey("User_Gold", 500);
    s->flush();
    ASSERT_EQ(gold(disk.dir() + "/settings.json"), 500);

    // The saved game finds its folder through the writable path, while the settings store was
    // given its own by open(). Both must point to the small disk for the failures to hit both
    // writers.
    ze::FileUtils::getInstance()->setWritablePath(disk.dir());
    disk.fill();
    CFileRD save("merge.data");
    // Eight failing writes, four from the settings and four from the saved game, give one notice:
    // the two writers share one condition, and the listener hears of it when it changes from good
    // to failing.
    for (int g = 600; g <= 900; g += 100) {
        s->setIntegerForKey("User_Gold", g);
        s->flush();
        EXPECT_FALSE(save.Write("{}", 2));
    }
    EXPECT_EQ(m_failedNotices.load(), 1);
    EXPECT_EQ(s->getIntegerForKey("User_Gold"), 900);  // the game plays on
    EXPECT_EQ(gold(disk.dir() + "/settings.json"), 500);

    // Room again: the next write goes through and clears the condition; a new failure is told again.
    disk.unfill();
    s->setIntegerForKey("User_Gold", 950);
    s->flush();
    EXPECT_EQ(gold(disk.dir() + "/settings.json"), 950);
    EXPECT_TRUE(save.Write("{}", 2));
    EXPECT_EQ(m_failedNotices.load(), 1);
    disk.fill();
    s->setIntegerForKey("User_Gold", 990);
    s->flush();
    EXPECT_EQ(m_failedNotices.load(), 2);
    // The disk is a local object and is unmounted at the end of this body, before TearDown runs,
    // so the store has to be closed here.
    s->close();
}

}  // namespace
