// zolt-server's configuration file: the reader's answers for good and bad files, and the real
// server started with one, the command line winning over the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ConfigFile.h"
#include "ServerProcess.h"
#include "TestFiles.h"

namespace {

// Exercises a reader that turns `key = value` text into the `--key value` words a command line
// would hold. A shortened usage text gives the option table, name to "takes a value", against
// which the parsing cases are judged. Later tests merge a file's words into an argv, run the built
// server with a good and a bad file, and hold the packaged file against the server's own --help.
// Files written here go into temporary folders, removed as the last step of the test that made
// them.
const char* kUsage =
    "usage: zolt-server [options]\n"
    "  --bind ADDR          address\n"
    "  --sync full|normal   syncing\n"
    "  --quiet              no log line per request\n"
    "                       (a continued description)\n"
    "  --config FILE        options from FILE\n"
    "  --help               this text\n";

// Puts one space between words and adds no quoting, so a word that itself holds a space looks the
// same as two words. None of the cases here depend on that difference.
std::string Joined(const std::vector<std::string>& words)
{
    std::string s;
    for (const std::string& w : words)
        s += (s.empty() ? "" : " ") + w;
    return s;
}

TEST(ConfigFile, OptionsComeFromTheUsageText)
{
    // A value name one space after the option, as in `--bind ADDR`, gives true; `--quiet`, with
    // only its description after a wide gap, gives false. The continued description adds no entry,
    // and neither do --help and --config, although the text lists both.
    std::map<std::string, bool> o = CF_OptionsFromUsage(kUsage);
    std::map<std::string, bool> want = {{"bind", true}, {"sync", true}, {"quiet", false}};
    EXPECT_EQ(o, want);
}

TEST(ConfigFile, LinesBecomeWords)
{
    struct Case {
        const char* text;
        const char* words;
    };
    // A `#` inside a value stays (`a#b`), while one after blanks starts a comment. A switch that
    // is off yields no word at all, and a repeated key yields both pairs in file order, leaving
    // the choice between them to whoever reads the words.
    const Case cases[] = {
        {"", ""},
        {"# only a comment\n\n   \n", ""},
        {"bind = 127.0.0.2\n", "--bind 127.0.0.2"},
        {"  bind=127.0.0.2   # trailing comment\r\n", "--bind 127.0.0.2"},
        {"bind = \"127.0.0.3\"", "--bind 127.0.0.3"},
        {"sync = a#b\n", "--sync a#b"},
        {"quiet = true\nsync = normal\n", "--quiet --sync normal"},
        {"quiet = off\n", ""},
        {"bind = 1.1.1.1\nbind = 2.2.2.2\n", "--bind 1.1.1.1 --bind 2.2.2.2"},
    };
    std::map<std::string, bool> o = CF_OptionsFromUsage(kUsage);
    for (const Case& c : cases) {
        std::vector<std::string> words;
        std::string err;
        ASSERT_TRUE(CF_ParseConfig(c.text, "f.conf", o, &words, &err)) << c.text << ": " << err;
        EXPECT_EQ(Joined(words), c.words) << c.text;
    }
}

TEST(ConfigFile, BadLinesAreRefusedWithTheirPlace)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"bind 127.0.0.1\n", "f.conf:1: expected `key = value`"},
        {"\n\nprot = 1\n", "f.conf:3: unknown option 'prot'"},
        {"--bind = 1.2.3.4\n", "write keys without the dashes"},
        {"bind =\n", "f.conf:1: bind needs a value"},
        {"quiet = maybe\n", "quiet is a switch"},
        {"help = true\n", "unknown option 'help'"},
        {"config = other.conf\n", "unknown option 'config'"},
    };
    std::map<std::string, bool> o = CF_OptionsFromUsage(kUsage);
    for (const Case& c : cases) {
        // The marker word shows that a refused text leaves the caller's list as it was, neither
        // cleared nor added to.
        std::vector<std::string> words = {"untouched"};
        std::string err;
        EXPECT_FALSE(CF_ParseConfig(c.text, "f.conf", o, &words, &err)) << c.text;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.text << " gave: " << err;
        EXPECT_EQ(Joined(words), "untouched");
    }
    std::vector<std::string> words;
    std::string err;
    // The length 11 is passed explicitly because a string built from the bare literal would end at
    // the NUL and hold only `bind = a`, which is a valid line.
    EXPECT_FALSE(CF_ParseConfig(std::string("bind = a\0b\n", 11), "f.conf", o, &words, &err));
    EXPECT_NE(err.find("NUL"), std::string::npos) << err;
}

TEST(ConfigFile, CommandLineWinsOverTheFile)
{
    std::string dir = zt::makeTempDir("zolt-config-test");
    zt::writeFile(dir + "/a.conf", "bind = 127.0.0.9\nquiet = yes\n");
    struct Case {
        std::vector<std::string> args;
        const char* words;  // nullptr: refused
    };
    const std::vector<Case> cases = {
        {{"srv", "--sync", "full"}, "srv --sync full"},
        {{"srv", "--config", dir + "/a.conf", "--bind", "127.0.0.1"}, "srv --bind 127.0.0.9 --quiet --bind 127.0.0.1"},
        {{"srv", "--sync", "normal", "--config=" + dir + "/a.conf"}, "srv --bind 127.0.0.9 --quiet --sync normal"},
        {{"srv", "--config"}, nullptr},
        {{"srv", "--config="}, nullptr},
        {{"srv", "--config", dir + "/a.conf", "--config", dir + "/a.conf"}, nullptr},
        {{"srv", "--config", dir + "/missing.conf"}, nullptr},
    };
    for (const Case& c : cases) {
        // This copy owns the characters that argvIn points into, so it must not be resized or
        // destroyed while argv is in use.
        std::vector<std::string> words = c.args;
        std::vector<char*> argvIn;
        for (std::string& w : words)
            argvIn.push_back(&w[0]);
        // Ends the array as main's argv ends; argc is taken from words, so it does not count this
        // entry.
        argvIn.push_back(nullptr);
        int argc = static_cast<int>(words.size());
        char** argv = argvIn.data();
        SConfigArgs storage;
        std::string err;
        bool ok = CF_ApplyConfigFile(&argc, &argv, kUsage, &storage, &err);
        // Fatal on a mismatch, since a case accepted against expectation would go on to compare
        // its words with a null pointer.
        ASSERT_EQ(ok, c.words != nullptr) << Joined(c.args) << ": " << err;
        if (!ok)
            continue;
        EXPECT_EQ(Joined(std::vector<std::string>(argv, argv + argc)), c.words);
        EXPECT_EQ(argv[argc], nullptr);
    }
    zt::removeTree(dir);
}

// The real server reads its options from the file; the command line overrides them, and a bad
// line stops it before it opens anything.
TEST(ConfigFile, ServerStartsFromAFile)
{
    std::string dir = zt::makeTempDir("zolt-config-server");
    // Port 1 would need privileges: the server starts only because --port 0 on the command line wins.
    zt::writeFile(dir + "/ok.conf", "# test\nport = 1\napps-port = 0\ndb = " + dir +
                                        "/from-file.db\nthreads = 1\nquiet = true\n");
    zt::ServerProcess s;
    ASSERT_TRUE(s.start(ZOLT_SERVER_BIN, {"--config", dir + "/ok.conf", "--port", "0"}, dir + "/server.log"))
        << zt::readFile(dir + "/server.log");
    EXPECT_NE(s.port(), 1);
    // The db path appears only in the file, so a database with content there shows that the file's
    // other keys took effect.
    EXPECT_TRUE(zt::readFile(dir + "/from-file.db").size() > 0);
    s.stop(SIGTERM);

    zt::writeFile(dir + "/bad.conf", "port = 0\n\nprot = 0\n");
    zt::RunResult r = zt::runToFiles({ZOLT_SERVER_BIN, "--config", dir + "/bad.conf"}, dir + "/out", dir + "/err");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("bad.conf:3: unknown option 'prot'"), std::string::npos) << r.err;
    zt::removeTree(dir);
}

// The packaged configuration file names every option of the server it ships with, each
// commented out, and uncommented the lines are ones the reader takes.
TEST(ConfigFile, PackagedFileListsEveryOption)
{
    std::string dir = zt::makeTempDir("zolt-config-packaged");
    zt::RunResult help = zt::runToFiles({ZOLT_SERVER_BIN, "--help"}, dir + "/out", dir + "/err");
    ASSERT_EQ(help.code, 0);
    std::map<std::string, bool> options = CF_OptionsFromUsage(help.out.c_str());
    // An empty table would let the loop over the options below pass without checking anything.
    ASSERT_GT(options.size(), 10u);
    std::string conf = zt::readFile(ZOLT_SOURCE_DIR "/packaging/zolt-server.conf");
    ASSERT_FALSE(conf.empty());
    // The leading newline lets a key on the first line match the search below, which anchors each
    // name to a line start. Without that anchor `apps-port = ` would also satisfy the search for
    // `port = `.
    std::string uncommented = "\n";
    size_t pos = 0;
    while (pos < conf.size()) {
        size_t eol = conf.find('\n', pos);
        std::string line = conf.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        // A last line without a newline moves pos to the end, which stops the loop after that line
        // is handled.
        pos = eol == std::string::npos ? conf.size() : eol + 1;
        // "#key = value" is an option; "# text" (a space after the mark) is a comment.
        if (line.size() > 1 && line[0] == '#' && line[1] != ' ' && line.find('=') != std::string::npos)
            uncommented += line.substr(1) + "\n";
    }
    for (const auto& o : options)
        EXPECT_NE(uncommented.find("\n" + o.first + " = "), std::string::npos) << "#" << o.first << " is missing";
    std::vector<std::string> words;
    std::string err;
    // Covers the opposite direction too: a key in the file that the server no longer lists is
    // refused as unknown.
    EXPECT_TRUE(CF_ParseConfig(uncommented, "zolt-server.conf", options, &words, &err)) << err;
    zt::removeTree(dir);
}

}  // namespace
