// The utility library.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <climits>
#include <string>
#include <vector>

#include "PubFunc/PUB_Function.h"
#include "platform/Clock.h"

TEST(PubAtoi, StrictDecimal) {
    struct Case {
        const char* text;
        int rc;
        int value;
    } cases[] = {
        {"0", 0, 0},     {"42", 0, 42},   {"-7", 0, -7},  {"-", 0, 0},      {"007", 0, 7},
        {"12a", -1, 99}, {"", -1, 99},    {"+7", -1, 99}, {" 7", -1, 99},   {"7 ", -1, 99},
        {"1-2", -1, 99}, {"--1", -1, 99}, {"2147483647", 0, INT_MAX},
    };
    for (const Case& c : cases) {
        int out = 99;
        EXPECT_EQ(PUB_atoi(c.text, &out), c.rc) << '"' << c.text << '"';
        EXPECT_EQ(out, c.value) << '"' << c.text << '"';
    }
    int out = 99;
    EXPECT_EQ(PUB_atoi(nullptr, &out), -1);
    EXPECT_EQ(out, 99);
}

TEST(PubSplit, KeepsEveryEmptyPiece) {
    struct Case {
        std::string text, sep;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b,", ",", {"a", "", "b", ""}},
        {"", ",", {""}},
        {",", ",", {"", ""}},
        {"1,2,3", ",", {"1", "2", "3"}},
        {"abc", ",", {"abc"}},
        {"a::b::", "::", {"a", "b"}},  // with a longer separator the scan stops short of a trailing empty piece
        {"ab", ",,,", {"ab"}},
        {"a", ",,,", {}},  // a separator two or more longer than the text finds no piece at all
        {"a,b", "", {"a,b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out = {"stale"};
        PUB_Split(c.text, c.sep, out);
        EXPECT_EQ(out, c.pieces) << '"' << c.text << "\" by \"" << c.sep << '"';
    }
}

TEST(PubText, JoinReplaceFormat) {
    std::vector<std::string> none, three = {"3", "0", "-1"};
    EXPECT_EQ(PUB_vecto2str(none, ","), "");
    EXPECT_EQ(PUB_vecto2str(three, ","), "3,0,-1");

    EXPECT_EQ(PUB_strreplace("score {0} of {0}", "{0}", "128"), "score 128 of {0}");
    EXPECT_EQ(PUB_strreplace("abc", "x", "y"), "abc");
    EXPECT_EQ(PUB_strreplace("abc", "c", ""), "ab");

    // Far longer than twice the format: the buffer must grow and keep every byte.
    const std::string big(5000, 'z');
    EXPECT_EQ(PUB_strformat("%s|%d", big.c_str(), 7), big + "|7");
    EXPECT_EQ(PUB_strformat("%s", ""), "");
    EXPECT_EQ(PUB_strformat("AdOffset%d", 2), "AdOffset2");
}

TEST(PubRound, HalvesGoAwayFromZero) {
    const double cases[][2] = {{0.5, 1}, {1.49, 1}, {2.5, 3}, {-0.5, -1}, {-2.5, -3}, {-1.2, -1}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(PUB_round(c[0]), c[1]) << c[0];
}

TEST(PubTime, DayIntervalCountsUtcMidnights) {
    const long midnight = 19000L * 86400;  // a UTC midnight
    EXPECT_EQ(PUB_TimeIntervalDay(midnight - 1, midnight + 1), 1);
    EXPECT_EQ(PUB_TimeIntervalDay(midnight + 1, midnight + 86399), 0);
    EXPECT_EQ(PUB_TimeIntervalDay(midnight, midnight + 3 * 86400 + 5), 3);
    EXPECT_EQ(PUB_TimeIntervalDay(midnight + 86400, midnight), -1);
    EXPECT_EQ(PUB_TimeIntervalMs(100, 160), 60);
    EXPECT_EQ(PUB_TimeIntervalMs(160, 100), -60);
    // The float step keeps 24 bits: 2^24 + 1 seconds come out as 2^24.
    EXPECT_EQ(PUB_TimeIntervalMs(0, (1L << 24) + 1), 1 << 24);
    // Spans past the int range end at its limits instead of converting out of range.
    EXPECT_EQ(PUB_TimeIntervalMs(0, 1L << 40), INT_MAX);
    EXPECT_EQ(PUB_TimeIntervalMs(1L << 40, 0), INT_MIN);
}

TEST(PubTime, TextRoundTripAndEmptyText) {
    const char* fmt = "%d-%d-%d %d:%d:%d";
    long t = PUB_StrToTm("2024-03-05 10:20:30", fmt);
    EXPECT_GT(t, 0);
    EXPECT_EQ(PUB_TmToStr(t, "%Y-%m-%d %H:%M:%S"), "2024-03-05 10:20:30");
    EXPECT_EQ(PUB_StrToTm("", fmt), 0);
    // Unread fields count as 0: day 0 of April is the last day of March.
    long partial = PUB_StrToTm("2024-04", fmt);
    EXPECT_EQ(PUB_TmToStr(partial, "%Y-%m-%d %H:%M:%S"), "2024-03-31 00:00:00");
}

TEST(PubTime, ClockSourcesFollowTheEngineClock) {
    ze::Clock::resetOffset();
    const long now = PUB_GetCurrentTime();
    const int tick = PUB_GetTickCount();
    EXPECT_NE(tick, 0);
    ze::Clock::advance(86400);
    EXPECT_GE(PUB_GetCurrentTime() - now, 86400);
    EXPECT_GE(PUB_GetTickCount() - tick, 86400 * 1000);
    ze::Clock::resetOffset();
}

TEST(PubRand, RangeAndSeed) {
    PUB_SeedRand(7);
    std::vector<unsigned> first;
    for (int i = 0; i < 5; ++i) first.push_back(PUB_Rand());
    PUB_SeedRand(7);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(PUB_Rand(), first[i]);

    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(PUB_GetRandWithRange(5, 5), 5u);
        unsigned v = PUB_GetRandWithRange(2, 4);
        EXPECT_GE(v, 2u);
        EXPECT_LE(v, 4u);
    }
    // The full 32-bit range wraps hi - lo + 1 to 0: lo + PUB_Rand().
    PUB_SeedRand(11);
    unsigned expect = 0x10u + PUB_Rand();
    PUB_SeedRand(11);
    EXPECT_EQ(PUB_GetRandWithRange(0x10u, 0x0Fu), expect);
}

static void* markThread(void* arg) {
    *static_cast<int*>(arg) = 1;
    return nullptr;
}

TEST(PubThread, CreateJoinAndLock) {
    int mark = 0;
    bool running = false;
    pthread_t th = PUB_CreateThread(markThread, &mark, &running);
    ASSERT_NE(th, pthread_t(0));
    EXPECT_TRUE(running);
    EXPECT_EQ(PUB_ExitThread(&th, &running), 0);
    EXPECT_EQ(th, pthread_t(0));
    EXPECT_FALSE(running);
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(PUB_ExitThread(&th, &running), 0);  // a cleared handle is left alone

    CPUB_Lock lock;
    lock.Lock();
    lock.Lock();  // recursive
    lock.UnLock();
    lock.UnLock();
}
