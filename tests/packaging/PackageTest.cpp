// The two Debian packages: built by CPack from this build, unpacked into a temporary root (no
// system install), then the unpacked game and server run from there, and the desktop entry,
// the metainfo and (when lintian is installed) the packages themselves pass their checkers.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AppProto.h"
#include "ChildProcess.h"
#include "ServerProcess.h"
#include "StartMenuCheck.h"
#include "TestFiles.h"
#include "VEZClient.h"

namespace {

// The full path of an installed program ("" when there is none): the runner does not search PATH.
std::string Tool(const std::string& name)
{
    for (const char* dir : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"})
        if (access((dir + name).c_str(), X_OK) == 0)
            return dir + name;
    return "";
}

// The one file in `dir` whose name starts with `prefix` and ends in ".deb".
std::string FindDeb(const std::string& dir, const std::string& prefix)
{
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.compare(0, prefix.size(), prefix) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".deb")
                found = dir + "/" + n;
        }
        closedir(d);
    }
    return found;
}

class Packages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = zt::makeTempDir("zolt-package-test");
        // The packages of what this build holds, written into the test's folder, not the build
        // folder. Left to itself, CPack would first bring the whole build up to date through the
        // Makefiles' "preinstall" step, relinking libraries that the tests running beside this one
        // use; a generator without that step (Ninja has none) skips it. ctest has built the
        // programs, resources and manual pages before this test runs.
        s_build = zt::runToFiles(
            {ZOLT_CPACK, "--config", ZOLT_CPACK_CONFIG, "-B", s_dir + "/out", "-D", "CPACK_CMAKE_GENERATOR=Ninja"},
            s_dir + "/cpack.out", s_dir + "/cpack.err");
        s_game = FindDeb(s_dir + "/out", "zolt_" ZOLT_VERSION "_");
        s_server = FindDeb(s_dir + "/out", "zolt-server_" ZOLT_VERSION "_");
        for (const std::string& deb : {s_game, s_server})
            if (!deb.empty())
                zt::runToFiles({Tool("dpkg-deb"), "-x", deb, s_dir + "/unpacked"}, s_dir + "/x.out", s_dir + "/x.err");
    }
    static void TearDownTestSuite() { zt::removeTree(s_dir); }
    void SetUp() override
    {
        ASSERT_EQ(s_build.code, 0) << s_build.out << s_build.err;
        ASSERT_FALSE(s_game.empty()) << s_build.out;
        ASSERT_FALSE(s_server.empty()) << s_build.out;
    }
    static std::string Field(const std::string& deb, const char* field)
    {
        return zt::runToFiles({Tool("dpkg-deb"), "-f", deb, field}, s_dir + "/f.out", s_dir + "/f.err").out;
    }

    static std::string s_dir, s_game, s_server;
    static zt::RunResult s_build;
};
std::string Packages::s_dir, Packages::s_game, Packages::s_server;
zt::RunResult Packages::s_build;

TEST_F(Packages, ControlFieldsAndFiles)
{
    // Runtime libraries come from dpkg-shlibdeps; the fonts, found at run time, are listed.
    std::string gameDeps = Field(s_game, "Depends");
    for (const char* dep : {"libsdl2-2.0-0", "libsdl2-ttf", "libsqlite3-0", "libstdc++6", "fonts-wqy-microhei"})
        EXPECT_NE(gameDeps.find(dep), std::string::npos) << gameDeps;
    EXPECT_NE(Field(s_server, "Depends").find("libsqlite3-0"), std::string::npos);
    EXPECT_EQ(Field(s_server, "Depends").find("libsdl2"), std::string::npos);
    EXPECT_NE(Field(s_game, "Description").find("number puzzles"), std::string::npos);

    std::string root = s_dir + "/unpacked";
    for (const char* f : {"/usr/bin/zolt", "/usr/lib/zolt/libzolt.so", "/usr/share/zolt/res-zolt/pub/NZoltStartLayer.json",
                          "/usr/share/applications/com.velmora.zolt.desktop",
                          "/usr/share/metainfo/com.velmora.zolt.metainfo.xml", "/usr/share/man/man6/zolt.6.gz",
                          "/usr/share/doc/zolt/copyright", "/usr/share/doc/zolt/changelog.gz", "/usr/bin/zolt-server",
                          "/etc/zolt-server/zolt-server.conf", "/etc/logrotate.d/zolt-server",
                          "/lib/systemd/system/zolt-server.service", "/usr/share/man/man8/zolt-server.8.gz",
                          "/usr/share/doc/zolt-server/copyright", "/usr/share/doc/zolt-server/apps.example.json"}) {
        struct stat st;
        EXPECT_EQ(stat((root + f).c_str(), &st), 0) << f;
    }
    // The icons are drawn at each size, not one picture under three names.
    for (int n : {48, 128, 256}) {
        std::string size = std::to_string(n) + "x" + std::to_string(n);
        SDL_Surface* s = IMG_Load((root + "/usr/share/icons/hicolor/" + size + "/apps/com.velmora.zolt.png").c_str());
        ASSERT_NE(s, nullptr) << size;
        EXPECT_EQ(s->w, n);
        EXPECT_EQ(s->h, n);
        SDL_FreeSurface(s);
    }
    std::string conffiles = zt::runToFiles({Tool("dpkg-deb"), "--ctrl-tarfile", s_server}, s_dir + "/ctrl.tar", s_dir + "/c.err").code == 0
                                ? zt::runToFiles({Tool("tar"), "-xOf", s_dir + "/ctrl.tar", "./conffiles"}, s_dir + "/cf.out",
                                                 s_dir + "/cf.err")
                                      .out
                                : "";
    EXPECT_NE(conffiles.find("/etc/zolt-server/zolt-server.conf"), std::string::npos) << conffiles;
    EXPECT_NE(conffiles.find("/etc/logrotate.d/zolt-server"), std::string::npos) << conffiles;
}

// Each manual page's OPTIONS section is the program's own option table: every long option of
// --help is an entry of its own, with its name in bold.
TEST_F(Packages, ManualPagesListEveryOption)
{
    struct Page {
        const char* program;
        const char* page;
    };
    for (const Page& p : {Page{"/usr/bin/zolt", "/usr/share/man/man6/zolt.6.gz"},
                          Page{"/usr/bin/zolt-server", "/usr/share/man/man8/zolt-server.8.gz"}}) {
        std::string root = s_dir + "/unpacked";
        std::string help = zt::runToFiles({root + p.program, "--help"}, s_dir + "/h.out", s_dir + "/h.err").out;
        std::string man = zt::runToFiles({Tool("gzip"), "-dc", root + p.page}, s_dir + "/m.out", s_dir + "/m.err").out;
        ASSERT_NE(man.find(".SH OPTIONS"), std::string::npos) << p.page;
        size_t at = 0, count = 0;
        while ((at = help.find("\n  --", at)) != std::string::npos) {
            size_t end = help.find_first_of(" \n", at + 3);
            std::string name = help.substr(at + 5, end - at - 5);
            // One space then a word is the option's value name, set in italics after the name.
            std::string value;
            if (help.compare(end, 1, " ") == 0 && end + 1 < help.size() && help[end + 1] != ' ')
                value = help.substr(end + 1, help.find_first_of(" \n", end + 1) - end - 1);
            auto roff = [](const std::string& t) {
                std::string r;
                for (char c : t)
                    r += c == '-' ? std::string("\\-") : std::string(1, c);
                return r;
            };
            std::string entry = ".TP\n\\fB" + roff("--" + name) + "\\fR" +
                                (value.empty() ? "" : " \\fI" + roff(value) + "\\fR") + "\n";
            EXPECT_NE(man.find(entry), std::string::npos) << p.page << ": --" << name;
            ++count;
            at = end;
        }
        EXPECT_GT(count, 10u) << p.program;
    }
}

TEST_F(Packages, UnpackedGameShowsTheStartMenu)
{
    // No res/ beside the unpacked program: the resources can only come from ../share/zolt.
    std::string png = s_dir + "/start.png";
    zt::writeFile(s_dir + "/start.txt", zt::StartMenuScript(png));
    zt::RunResult r = zt::runToFiles({s_dir + "/unpacked/usr/bin/zolt", "--headless", "--data-dir", s_dir + "/data",
                                      "--lang", "en", "--script", s_dir + "/start.txt"},
                                     s_dir + "/game.out", s_dir + "/game.err");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(zt::StartMenuProblem(r, png), "");
}

TEST_F(Packages, UnpackedServerAnswersWithThePackagedConfiguration)
{
    zt::ServerProcess server;
    ASSERT_TRUE(server.start(s_dir + "/unpacked/usr/bin/zolt-server",
                             {"--config", s_dir + "/unpacked/etc/zolt-server/zolt-server.conf", "--port", "0",
                              "--apps-port", "0", "--db", s_dir + "/rank.db"},
                             s_dir + "/server.log"))
        << zt::readFile(s_dir + "/server.log");
    // "zolt-server apps port N, listening on ...": one open-flag exchange with the apps service.
    const std::string& banner = server.banner();
    size_t at = banner.find("apps port ");
    ASSERT_NE(at, std::string::npos) << banner;
    unsigned short appsPort = static_cast<unsigned short>(std::stoi(banner.substr(at + 10)));
    std::vector<unsigned char> req;
    ASSERT_GT(AP_EncodeOpenFlagRequest("com.velmora.zolt", 1.0f, req), 0);
    VEZClient client("127.0.0.1", appsPort);
    char* reply = nullptr;
    int len = 0;
    ASSERT_TRUE(client.SendAndRecv(reinterpret_cast<char*>(req.data()), static_cast<int>(req.size()), &reply, &len));
    // No apps file in the packaged defaults: the wall is closed.
    EXPECT_EQ(AP_DecodeOpenFlagReply(reinterpret_cast<unsigned char*>(reply), len), 0);
    delete[] reply;
    server.stop(SIGTERM);
}

TEST_F(Packages, CheckersAcceptTheMenuEntryMetainfoAndPackages)
{
    std::string root = s_dir + "/unpacked/usr/share";
    if (Tool("desktop-file-validate").empty() || Tool("appstreamcli").empty())
        GTEST_SKIP() << "desktop-file-utils or appstream not installed (scripts/setup.sh installs them)";
    zt::RunResult d = zt::runToFiles({Tool("desktop-file-validate"), root + "/applications/com.velmora.zolt.desktop"},
                                     s_dir + "/dfv.out", s_dir + "/dfv.err");
    EXPECT_EQ(d.code, 0) << d.out << d.err;
    EXPECT_EQ(d.out + d.err, "");
    zt::RunResult a = zt::runToFiles({Tool("appstreamcli"), "validate", "--no-net", root + "/metainfo/com.velmora.zolt.metainfo.xml"},
                                     s_dir + "/as.out", s_dir + "/as.err");
    EXPECT_EQ(a.code, 0) << a.out << a.err;
    // The service unit: every line known to systemd, and its exposure score (0 best, 10 worst)
    // at most 2.0, i.e. the hardening is all there.
    if (!Tool("systemd-analyze").empty()) {
        zt::RunResult u = zt::runToFiles({Tool("systemd-analyze"), "security", "--offline=true", "--threshold=20",
                                          s_dir + "/unpacked/lib/systemd/system/zolt-server.service"},
                                         s_dir + "/sa.out", s_dir + "/sa.err");
        EXPECT_EQ(u.code, 0) << u.out;
        EXPECT_EQ(u.err, "");
    }
    if (Tool("lintian").empty())
        GTEST_SKIP() << "lintian not installed (scripts/setup.sh installs it)";
    zt::RunResult l = zt::runToFiles({Tool("lintian"), "--fail-on", "error", "--tag-display-limit", "0", s_game, s_server},
                                     s_dir + "/lintian.out", s_dir + "/lintian.err");
    EXPECT_EQ(l.code, 0) << l.out << l.err;
    std::cout << "lintian:\n" << l.out;
}

}  // namespace
