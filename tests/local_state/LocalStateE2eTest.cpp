// The real `zolt --headless` on a data folder in trouble: a second game on a locked folder, a
// folder that fills up during play, and a damaged settings file with its backup.
#include <dirent.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "SmallDisk.h"
#include "TestFiles.h"
#include "ZoltProcess.h"

namespace {

using zt::found;
using zt::readFile;
using zt::text;

// Every file of the folder with its size, change time and contents.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        if (stat((dir + "/" + name).c_str(), &st) != 0) continue;
        out[name] = std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
                    std::to_string(st.st_mtim.tv_nsec) + ":" + readFile(dir + "/" + name);
    }
    closedir(d);
    return out;
}

int settingInt(zt::ZoltProcess& z, const char* key) {
    std::string v = z.setting(key);
    return v.empty() || v == "?" ? -1 : std::stoi(v);
}

TEST(DataFolderLock, SecondGameOnTheFolderExitsOneAndChangesNothing) {
    std::string dir = zt::makeTempDir("zolt-lock");
    zt::ZoltProcess first;
    ASSERT_TRUE(first.start(ZOLT_BIN, zt::headlessArgs(dir, "en", 3), dir + ".stderr"));
    ASSERT_EQ(settingInt(first, "User_Gold"), 300);
    first.send("wait 0.3");
    ASSERT_TRUE(first.ask("settings").IsObject());  // the first game's writes are done
    zt::sleepMs(200);
    auto before = snapshot(dir);
    ASSERT_TRUE(before.count("zolt.lock"));

    std::string out = dir + ".second.out", err = dir + ".second.err";
    std::vector<std::string> argv{ZOLT_BIN};
    for (const std::string& a : zt::headlessArgs(dir, "en", 3)) argv.push_back(a);
    zt::RunResult second = zt::runToFiles(argv, out, err);
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find(dir), std::string::npos) << second.err;
    EXPECT_EQ(snapshot(dir), before);

    EXPECT_EQ(first.quit(), 0);
    // The lock goes with the process that held it.
    zt::RunResult third = zt::runToFiles(argv, out, err);
    EXPECT_EQ(third.code, 0) << third.err;
    zt::removeTree(dir);
}

TEST(FullFolder, SaveFailureIsToldOnceAndNothingSavedIsLost) {
    std::string base = zt::makeTempDir("zolt-full");
    SmallDisk disk(base + "/data", 512 * 1024);
    if (!disk.usable()) GTEST_SKIP() << "no tmpfs mount and root ignores permissions";
    const std::string dir = disk.dir(), save = dir + "/model4.data";
    zt::ZoltProcess z;
    ASSERT_TRUE(z.start(ZOLT_BIN, zt::headlessArgs(dir, "en", 5), base + "/stderr.txt"));
    ASSERT_TRUE(found(z.ask("tap-name btn_mclassic")));
    z.send("wait 0.5");
    ASSERT_TRUE(found(z.ask("tap-name btn_m44")));
    z.send("wait 1.5");
    z.send("key 6");  // closes the first visit's guide
    z.send("wait 0.3");
    const char* swipes[] = {"swipe 360 400 360 600", "swipe 200 450 500 450", "swipe 360 600 360 400",
                            "swipe 500 450 200 450"};
    for (int i = 0; i < 4; ++i) z.send(swipes[i]);
    z.send("wait 0.5");
    // The saved-game writer runs on real time: wait until the newest save is on disk and stays.
    std::string saved;
    int64_t stableSince = zt::nowMs();
    for (int64_t end = zt::nowMs() + 10000; zt::nowMs() < end; zt::sleepMs(20)) {
        std::string now = zt::savedGamePayload(save);
        if (now != saved) {
            saved = now;
            stableSince = zt::nowMs();
        } else if (!saved.empty() && zt::nowMs() - stableSince > 500) {
            break;
        }
    }
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(saved.find("\"stepcount4\":0"), std::string::npos) << "the moves saved before the folder fills up: " << saved;
    EXPECT_FALSE(found(z.ask("get host_toast")));

    disk.fill();
    int toasts = 0;
    bool shown = false;
    for (int round = 0; round < 12; ++round) {
        z.send(swipes[round % 4]);
        z.send("wait 0.4");
        zt::sleepMs(100);  // the writers run on real time
        rapidjson::Document t = z.ask("get host_toast_text");
        bool now = found(t);
        if (now && !shown) {
            ++toasts;
            EXPECT_EQ(text(t), "Could not save: disk full or folder not writable");
        }
        shown = now;
    }
    EXPECT_EQ(toasts, 1);
    EXPECT_EQ(zt::savedGamePayload(save), saved) << "the last good save is still on disk, whole";

    disk.unfill();
    z.send(swipes[1]);
    z.send(swipes[0]);
    z.send("wait 0.5");
    ASSERT_EQ(z.quit(), 0);
    std::string last = zt::savedGamePayload(save);
    EXPECT_FALSE(last.empty());
    EXPECT_NE(last, saved) << "once there is room the newest game is saved";
    zt::removeTree(base);
}

TEST(DamagedSettings, BackupKeepsTheGoldAndThePlayerIsTold) {
    std::string dir = zt::makeTempDir("zolt-restore");
    // Two runs, so that the store has been written at least twice and the backup is there.
    for (int run = 0; run < 2; ++run) {
        zt::ZoltProcess z;
        ASSERT_TRUE(z.start(ZOLT_BIN, zt::headlessArgs(dir, "en", 7), dir + ".stderr"));
        ASSERT_EQ(settingInt(z, "User_Gold"), 300);
        z.send("wait 1");
        ASSERT_EQ(z.quit(), 0);
    }
    // The player's store one write before the last: the real writer's backup.
    rapidjson::Document bak;
    std::string bakText = readFile(dir + "/settings.json.bak");
    bak.Parse(bakText.c_str());
    ASSERT_TRUE(bak.IsObject() && bak.HasMember("User_Gold")) << bakText;
    std::string damaged = readFile(dir + "/settings.json").substr(0, 40);
    zt::writeFile(dir + "/settings.json", damaged);

    zt::ZoltProcess z;
    ASSERT_TRUE(z.start(ZOLT_BIN, zt::headlessArgs(dir, "en", 7), dir + ".stderr"));
    z.send("wait 0.2");
    EXPECT_EQ(text(z.ask("get host_toast_text")), "Settings were damaged and restored from the backup");
    EXPECT_EQ(settingInt(z, "User_Gold"), bak["User_Gold"].GetInt());
    EXPECT_EQ(z.setting("user_lastPlayDate"), bak["user_lastPlayDate"].GetString()) << "not a new player";
    ASSERT_EQ(z.quit(), 0);
    EXPECT_EQ(readFile(dir + "/settings.json.broken"), damaged);
    zt::removeTree(dir);
}

}  // namespace
