// Where `zolt` finds its resources: --res-dir in any spelling (relative, with "..") shows the
// real start menu, and a folder without the resources is refused at start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "StartMenuCheck.h"
#include "TestFiles.h"

namespace {

// Runs the zolt program as a child process against good and bad resource folders, and judges each
// run by its exit code, its output and the screenshot its script asks for. Each test gets its own
// temporary folder for the script, data and captured output, removed afterwards. Two tests go
// through a helper that switches the working directory, so relative spellings can be tried; the
// last builds a small installed tree and runs the copy inside it.
class ResourceFolder : public ::testing::Test {
protected:
    void SetUp() override { dir = zt::makeTempDir("zolt-resdir-test"); }
    void TearDown() override { zt::removeTree(dir); }
    std::string dir;
};

// Runs zolt in `cwd` with the given --res-dir.
zt::RunResult RunIn(const std::string& cwd, const std::string& dir, const std::string& resDir,
                    const std::string& script)
{
    zt::writeFile(dir + "/script.txt", script);
    char old[4096];
    // The working directory belongs to the whole test process and the child inherits it, so runs
    // cannot overlap, and paths built from `dir` must still hold after the switch.
    if (!getcwd(old, sizeof old) || chdir(cwd.c_str()) != 0)
        return {};
    zt::RunResult r = zt::runToFiles({ZOLT_BIN, "--headless", "--data-dir", dir + "/data", "--lang", "en",
                                      "--res-dir", resDir, "--script", dir + "/script.txt"},
                                     dir + "/out.txt", dir + "/err.txt");
    // ADD_FAILURE records the problem without returning, which a fatal assertion could not do in a
    // function that returns a value.
    if (chdir(old) != 0)
        ADD_FAILURE() << "cannot return to " << old;
    return r;
}

TEST_F(ResourceFolder, AnySpellingOfTheFolderShowsTheStartMenu)
{
    const std::string res = ZOLT_RES_DIR;
    // Splits `/a/res` into `/a` and `res`; a trailing slash on ZOLT_RES_DIR would leave the leaf
    // empty.
    const std::string parent = res.substr(0, res.rfind('/'));
    const std::string leaf = res.substr(res.rfind('/') + 1);
    struct Case {
        std::string cwd, arg;
    };
    // Each pair leads back to the same folder: from res-zolt, `..` climbs to it, and from `/` the
    // absolute path works without its first slash.
    const std::vector<Case> cases = {
        {parent, leaf},
        {parent, "./" + leaf + "/"},
        {res + "/res-zolt", ".."},
        {res + "/res-zolt", "../res-zolt/../"},
        {"/", res.substr(1)},
        {res, res + "/PublicRes/.."},
    };
    for (const Case& c : cases) {
        zt::RunResult r = RunIn(c.cwd, dir, c.arg, zt::StartMenuScript(dir + "/start.png"));
        EXPECT_EQ(r.code, 0) << c.arg << ": " << r.err;
        EXPECT_EQ(zt::StartMenuProblem(r, dir + "/start.png"), "") << c.cwd << " + " << c.arg;
    }
}

TEST_F(ResourceFolder, FolderWithoutTheResourcesIsRefused)
{
    ASSERT_EQ(mkdir((dir + "/empty").c_str(), 0755), 0);
    zt::writeFile(dir + "/empty/readme.txt", "not resources");
    // An existing folder with the wrong content, an absent one, an absent relative one, and a
    // plain file in place of a folder.
    const std::vector<std::string> bad = {dir + "/empty", dir + "/missing", "relative/missing",
                                          dir + "/empty/readme.txt"};
    for (const std::string& b : bad) {
        // The script would leave never.png behind if it ran, so its absence below shows that the
        // program stopped first.
        zt::RunResult r = RunIn(dir, dir, b, "screenshot " + dir + "/never.png\nquit\n");
        EXPECT_EQ(r.code, 2) << b;
        EXPECT_NE(r.err.find(b), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(access((dir + "/never.png").c_str(), F_OK), 0);
    }
}

// Without --res-dir: res/ beside the program (a build folder) comes first, else
// ../share/zolt from it (an installed tree); --res-dir wins over both.
TEST_F(ResourceFolder, DefaultIsBesideTheProgramElseShareZolt)
{
    ASSERT_EQ(mkdir((dir + "/tree").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/tree/bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/tree/share").c_str(), 0755), 0);
    zt::writeFile(dir + "/tree/bin/zolt", zt::readFile(ZOLT_BIN));
    // The copy was written as plain data, so it needs its execute permission set before it can
    // run.
    ASSERT_EQ(chmod((dir + "/tree/bin/zolt").c_str(), 0755), 0);
    ASSERT_EQ(symlink(ZOLT_RES_DIR, (dir + "/tree/share/zolt").c_str()), 0);
    // Expects script.txt to exist already; `extra` goes at the end of the fixed arguments.
    auto run = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {dir + "/tree/bin/zolt", "--headless", "--data-dir", dir + "/data",
                                         "--lang", "en", "--script", dir + "/script.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        return zt::runToFiles(args, dir + "/out.txt", dir + "/err.txt");
    };
    zt::writeFile(dir + "/script.txt", zt::StartMenuScript(dir + "/start.png"));
    zt::RunResult installed = run({});
    EXPECT_EQ(installed.code, 0) << installed.err;
    EXPECT_EQ(zt::StartMenuProblem(installed, dir + "/start.png"), "");

    // An empty res/ beside the program is taken first, and refused.
    ASSERT_EQ(mkdir((dir + "/tree/bin/res").c_str(), 0755), 0);
    // share/zolt still leads to good resources, so exit code 2 shows that there is no falling back
    // to it once res/ exists.
    zt::RunResult beside = run({});
    EXPECT_EQ(beside.code, 2);
    EXPECT_NE(beside.err.find("tree/bin/res"), std::string::npos) << beside.err;
    // The empty res/ is still in place, so success here can only come from the option.
    zt::RunResult given = run({"--res-dir", ZOLT_RES_DIR});
    EXPECT_EQ(given.code, 0) << given.err;
    EXPECT_EQ(zt::StartMenuProblem(given, dir + "/start.png"), "");
}

}  // namespace
