// File utilities: search order, refused names, listing, the writable folder, atomic writes.
#include <gtest/gtest.h>

#include "TestDir.h"
#include "platform/FileUtils.h"

using ze::FileUtils;

namespace {

// Checks file lookup, listing and writing against two temporary folders, one set as the resource
// root and one lying outside it. The file utilities are a single shared object, so the fixture
// saves its search paths and root before each test and puts them back afterwards. In between, a
// test sets the search paths it needs and compares the full paths or contents it gets with the
// files written during set-up.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = fu->getSearchPaths();
        savedRoot = fu->getResourceRoot();
        res.write("a/x.txt", "from a");
        res.write("b/x.txt", "from b");
        res.write("b/y.txt", "only b");
        res.write("z.txt", "root");
        // Begins with two dots but is an ordinary name, so a check that merely looked for a
        // leading ".." would wrongly refuse it.
        res.write("..dots", "dotted name");
        res.write("dir/c.txt", "c");
        res.write("dir/a.txt", "a");
        // The capital letter shows the sort order: by character code "B" comes before "a".
        res.write("dir/B.txt", "B");
        res.write("dir/sub/deep.txt", "deep");
        res.write("b/dir/other.txt", "other");
        outside.write("secret.txt", "secret");
        fu->setResourceRoot(res.path());
    }
    void TearDown() override {
        fu->setSearchPaths(saved);
        fu->setResourceRoot(savedRoot);
    }
    FileUtils* fu = FileUtils::getInstance();
    std::vector<std::string> saved;
    std::string savedRoot;
    TestDir res, outside;
};

TEST_F(FileUtilsTest, SearchPathsInOrderThenTheRoot) {
    fu->setSearchPaths({"a", "b"});
    EXPECT_EQ(fu->fullPathForFilename("x.txt"), res / "a/x.txt");
    EXPECT_EQ(fu->fullPathForFilename("y.txt"), res / "b/y.txt");
    EXPECT_EQ(fu->fullPathForFilename("z.txt"), res / "z.txt");
    EXPECT_EQ(fu->fullPathForFilename("a/x.txt"), res / "a/x.txt");

    // The same two folders the other way round: the added path goes to the end, so b's copy now
    // wins.
    fu->setSearchPaths({"b"});
    fu->addSearchPath("a");
    EXPECT_EQ(fu->getStringFromFile("x.txt"), "from b");

    // An absolute search path is used as it is.
    fu->setSearchPaths({outside.path()});
    EXPECT_EQ(fu->getStringFromFile("secret.txt"), "secret");
}

TEST_F(FileUtilsTest, MissingAndRefusedNames) {
    fu->setSearchPaths({"a"});
    struct Case {
        std::string name;
        // The full path expected, or empty when the name must not resolve; isFileExist has to
        // agree with it.
        std::string expect;
    } cases[] = {
        {"missing.txt", ""},
        {"", ""},
        {"a", ""},  // a folder is not a file
        {"../z.txt", ""},
        {"a/../z.txt", ""},
        {"..", ""},
        {"dir/..", ""},
        {"..dots", res / "..dots"},
        {res / "z.txt", res / "z.txt"},
        {res / "nothing.txt", ""},
        {res / "a/../z.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fu->fullPathForFilename(c.name), c.expect);
        EXPECT_EQ(fu->isFileExist(c.name), !c.expect.empty());
    }
    bool ok = true;
    EXPECT_TRUE(fu->getDataFromFile("missing.txt", &ok).empty());
    EXPECT_FALSE(ok);
    // Names the outside folder by its last path component, so the path climbs out of the root
    // towards a file that was really written.
    EXPECT_EQ(fu->getStringFromFile("../" + outside.path().substr(outside.path().rfind('/') + 1) + "/secret.txt", &ok),
              "");
    EXPECT_FALSE(ok);
    // ok is still false from the refused read, so finding it true shows that a successful read
    // sets it.
    auto data = fu->getDataFromFile("z.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::string(data.begin(), data.end()), "root");

    EXPECT_TRUE(fu->isDirectoryExist("dir"));
    EXPECT_FALSE(fu->isDirectoryExist("z.txt"));
}

TEST_F(FileUtilsTest, ListFilesSortedFromTheFirstFolderFound) {
    fu->setSearchPaths({"", "b"});
    // The empty search path stands for the root, whose dir comes first. The b/dir folder is not
    // merged in, and the subfolder is left out.
    EXPECT_EQ(fu->listFiles("dir"), (std::vector<std::string>{"B.txt", "a.txt", "c.txt"}));
    fu->setSearchPaths({"b"});
    EXPECT_EQ(fu->listFiles("dir"), std::vector<std::string>{"other.txt"});
    EXPECT_TRUE(fu->listFiles("nowhere").empty());
    EXPECT_TRUE(fu->listFiles("dir/..").empty());
    EXPECT_TRUE(fu->listFiles("z.txt").empty());
}

TEST_F(FileUtilsTest, WritablePathIsCreated) {
    // TearDown does not restore the writable path, so this test has to do it itself.
    std::string saved = fu->getWritablePath();
    fu->setWritablePath(outside / "data/zolt/");
    EXPECT_EQ(fu->getWritablePath(), outside / "data/zolt/");
    EXPECT_TRUE(TestDir::exists(outside / "data/zolt"));
    fu->setWritablePath(saved);
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheWholeFile) {
    std::string path = outside / "file.bin";
    std::string big(1 << 20, 'x');
    // A zero byte in the middle shows that the length of the data counts, not the end of a C
    // string.
    big[12345] = '\0';
    EXPECT_TRUE(FileUtils::writeFileAtomically(path, big));
    EXPECT_EQ(TestDir::read(path), big);
    // Much shorter than the file it replaces, so any remainder of the old contents would show.
    EXPECT_TRUE(FileUtils::writeFileAtomically(path, "short"));
    EXPECT_EQ(TestDir::read(path), "short");
    EXPECT_TRUE(FileUtils::writeFileAtomically(path, ""));
    EXPECT_EQ(TestDir::read(path), "");
    EXPECT_FALSE(TestDir::exists(path + ".tmp"));

    // A folder that does not exist: failure, and the old file of the same name elsewhere is kept.
    EXPECT_FALSE(FileUtils::writeFileAtomically(outside / "no/such/dir/file", "x"));
    // The failed write must not have created the missing parent folders either.
    EXPECT_FALSE(TestDir::exists(outside / "no"));
}

}  // namespace
