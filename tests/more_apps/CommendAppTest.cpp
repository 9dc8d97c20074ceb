// The app-list exchange, the open flag and its cache file, against the real zolt-server.
#include <gtest/gtest.h>

#include "MoreAppsFixture.h"
#include "Public/CommendApp.h"
#include "TestFiles.h"
#include "platform/Clock.h"

namespace {

std::string appsFile(const std::string& openFlag, const std::string& list) {
    return std::string("{\"open\": {\"") + kPackage + "\": " + openFlag + "}, \"apps\": {\"" + kPackage + "\": [" +
           list + "]}}";
}

}  // namespace

TEST_F(MoreAppsTest, AppListCopiesEveryEntryInOrderAndAnEmptyListIsASuccess) {
    std::string list = appJson("Sudoku 'Pro'", "12.5MB", "Nine by nine", "http://h/a/icons/sudoku.png",
                               "http://store/sudoku") +
                       ", " + appJson("数独", "3MB", "中文描述", "http://h/b.png", "https://store/b");
    ASSERT_TRUE(startServer(appsFile("true", list)));
    AppInfoList apps;
    ASSERT_EQ(0, GetAppInfo(apps, kPackage, "desktop"));
    ASSERT_EQ(2u, apps.size());
    app_info* first = apps.front();
    EXPECT_STREQ("Sudoku 'Pro'", first->AppName);
    EXPECT_STREQ("12.5MB", first->AppSize);
    EXPECT_STREQ("Nine by nine", first->AppDescribe);
    EXPECT_STREQ("http://h/a/icons/sudoku.png", first->PicUrl);
    EXPECT_STREQ("http://store/sudoku", first->AppUrl);
    EXPECT_STREQ("数独", apps.back()->AppName);
    EXPECT_STREQ("https://store/b", apps.back()->AppUrl);
    ReleaseAppList(apps);
    EXPECT_TRUE(apps.empty());

    // A package the server has no list for: count 0.
    AppInfoList none;
    EXPECT_EQ(0, GetAppInfo(none, "com.other.game", "desktop"));
    EXPECT_TRUE(none.empty());
}

TEST_F(MoreAppsTest, AppListFailureLeavesTheListAlone) {
    AppInfoList apps;
    apps.push_back(static_cast<app_info*>(calloc(1, sizeof(app_info))));
    EXPECT_EQ(-1, GetAppInfo(apps, kPackage, "desktop"));  // nothing listens
    EXPECT_EQ(1u, apps.size());
    // The server refuses a request it cannot read (a package name that is not printable): its
    // refusal is of another type.
    ASSERT_TRUE(startServer(appsFile("true", appJson("A", "1MB", "d", "http://h/a.png", "http://s/a"))));
    EXPECT_EQ(-1, GetAppInfo(apps, "bad\tname", "desktop"));
    EXPECT_EQ(1u, apps.size());
    EXPECT_EQ(1, served(2));
    ReleaseAppList(apps);
}

TEST_F(MoreAppsTest, OpenFlagAnswersFromThePreviousQueryAndAsksOncePerRun) {
    ASSERT_TRUE(startServer(appsFile("true", "")));
    // First run: no cache file, so the button stays hidden while the query runs.
    EXPECT_FALSE(GetOpenAppInfo(kPackage, 1.2f));
    // A second call at once waits for the first query; its own query answers from memory.
    GetOpenAppInfo(kPackage, 1.2f);
    EXPECT_EQ(1, openFile());  // the first query had ended before the second call returned
    GetOpenAppInfo_Join();
    EXPECT_EQ(1, served(3));
    EXPECT_TRUE(GetOpenAppInfo(kPackage, 1.2f));
    GetOpenAppInfo_Join();
    EXPECT_EQ(1, served(3));

    // A day later within the same run the server is asked again.
    ze::Clock::advance(86400);
    GetOpenAppInfo(kPackage, 1.2f);
    GetOpenAppInfo_Join();
    EXPECT_EQ(2, served(3));
    ze::Clock::resetOffset();
}

TEST_F(MoreAppsTest, OpenFlagClosedAndFailedQueries) {
    ASSERT_TRUE(startServer(appsFile("false", "")));
    writeOpenFile(1);
    EXPECT_TRUE(GetOpenAppInfo(kPackage, 1.2f));  // still the previous answer
    GetOpenAppInfo_Join();
    EXPECT_EQ(0, openFile());
    EXPECT_FALSE(GetOpenAppInfo(kPackage, 1.2f));
    GetOpenAppInfo_Join();

    // A failed exchange changes nothing and is not remembered: the next call asks again.
    GetOpenAppInfo_ResetMemory();
    writeOpenFile(1);
    m_server.stop();
    EXPECT_EQ(0, GetOpenAppInfo_Pri(kPackage, 1.2f, path("GetOpenAppInfo").c_str()));
    EXPECT_EQ(1, openFile());
    ASSERT_TRUE(startServer(appsFile("true", "")));
    CommendApp_LoadServer();
    EXPECT_EQ(1, GetOpenAppInfo_Pri(kPackage, 1.2f, path("GetOpenAppInfo").c_str()));
    EXPECT_EQ(1, served(3));

    // A short file counts as closed.
    zt::writeFile(path("GetOpenAppInfo"), std::string("\x01\x00", 2));
    EXPECT_FALSE(GetOpenAppInfo(kPackage, 1.2f));
}

TEST_F(MoreAppsTest, EditionWithoutMoreAppsAnswersNoWithoutAsking) {
    ASSERT_TRUE(startServer(appsFile("true", "")));
    writeOpenFile(1);
    m_edition = "NO_COMMENT_REWARD,NO_MORE_APP";
    EXPECT_FALSE(GetOpenAppInfo(kPackage, 1.2f));
    GetOpenAppInfo_Join();
    EXPECT_EQ(0, served(3));
    EXPECT_EQ(1, openFile());
}
