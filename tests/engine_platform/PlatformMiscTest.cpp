// Clock offsets, language from locales, host-method lookup, the log, and the audio backends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "TestDir.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/FileUtils.h"
#include "platform/HostMethods.h"
#include "platform/Language.h"
#include "platform/Log.h"

namespace {

// --- clock ------------------------------------------------------------------------------------

TEST(Clock, AdvanceMovesBothSources) {
    // The offset is shared by the whole process, so it is cleared before the first readings and
    // again at the end.
    ze::Clock::resetOffset();
    int64_t wall = ze::Clock::wallSeconds();
    int64_t mono = ze::Clock::monotonicMs();
    ze::Clock::advance(24 * 3600);
    int64_t dWall = ze::Clock::wallSeconds() - wall;
    int64_t dMono = ze::Clock::monotonicMs() - mono;
    // Real time runs on between the two readings, so the difference may exceed the step by up to 2
    // seconds but must never fall short of it.
    EXPECT_GE(dWall, 24 * 3600);
    EXPECT_LE(dWall, 24 * 3600 + 2);
    EXPECT_GE(dMono, 24 * 3600 * 1000LL);
    EXPECT_LE(dMono, 24 * 3600 * 1000LL + 2000);

    ze::Clock::resetOffset();
    EXPECT_EQ(ze::Clock::offsetSeconds(), 0.0);
    EXPECT_LE(ze::Clock::wallSeconds() - wall, 2);
}

TEST(Clock, SmallStepsFromManyThreadsAddUp) {
    ze::Clock::resetOffset();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // 4 threads x 1000 steps x 0.001 s make 4.0 s. EXPECT_DOUBLE_EQ tolerates only 4 units
            // in the last place, so a single lost update fails the test, and so would rounding
            // errors that pile up beyond that.
            for (int i = 0; i < 1000; ++i) ze::Clock::advance(0.001);
        });
    for (auto& t : threads) t.join();
    EXPECT_DOUBLE_EQ(ze::Clock::offsetSeconds(), 4.0);
    ze::Clock::resetOffset();
}

// --- language ---------------------------------------------------------------------------------

TEST(Language, FromLocaleStrings) {
    // 1 is expected when the string starts with zh in either case, whatever region, encoding or
    // modifier follows. Everything else gives 0, including "z", which is too short, and " zh",
    // since leading blanks are not trimmed.
    struct Case {
        const char* locale;
        int lang;
    } cases[] = {
        {"zh_CN.UTF-8", 1}, {"zh_TW", 1}, {"zh", 1},    {"ZH_cn", 1},   {"zh_HK.Big5@x", 1},
        {"en_US.UTF-8", 0}, {"C", 0},     {"POSIX", 0}, {"", 0},        {"z", 0},
        {"fr_FR", 0},       {"C.UTF-8", 0}, {" zh", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ze::Language::fromLocale(c.locale), c.lang) << c.locale;
}

// Saves the three locale variables before each test and puts them back afterwards, because the
// tests change the environment of the whole process.
class LanguageEnv : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = getenv(v);
            // "\x01" stands for a variable that was not set. An empty string could not, since a
            // variable may be set and empty, and TearDown has to tell unsetenv from setenv.
            saved.emplace_back(v, old ? std::string(old) : std::string("\x01"));
        }
    }
    void TearDown() override {
        for (auto& p : saved) {
            if (p.second == "\x01")
                unsetenv(p.first);
            else
                setenv(p.first, p.second.c_str(), 1);
        }
        // -1 drops the override, which would otherwise outlive this test and hide the environment
        // from later ones.
        ze::Language::setOverride(-1);
    }
    // A null pointer removes the variable and "" sets it to empty. The table needs both forms, as
    // an empty LC_ALL must not count as a choice.
    static void env(const char* all, const char* messages, const char* lang) {
        auto put = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
        put("LC_ALL", all);
        put("LC_MESSAGES", messages);
        put("LANG", lang);
    }
    std::vector<std::pair<const char*, std::string>> saved;
};

TEST_F(LanguageEnv, PrecedenceAndOverride) {
    // LC_ALL goes before LC_MESSAGES, and that before LANG; the first one that is not empty
    // decides. With "", "zh_CN", "en_US" the empty LC_ALL is passed over and LC_MESSAGES gives 1,
    // while "en_GB" in LC_ALL gives 0 although LANG is zh_CN.
    struct Case {
        const char *all, *messages, *lang;
        int expect;
    } cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", 1}, {nullptr, nullptr, "en_US.UTF-8", 0}, {"en_GB", nullptr, "zh_CN", 0},
        {"", "zh_CN", "en_US", 1},            {nullptr, "en_US", "zh_CN", 0},      {nullptr, nullptr, nullptr, 0},
        {"zh_SG", "en_US", "en_US", 1},
    };
    for (const auto& c : cases) {
        env(c.all, c.messages, c.lang);
        EXPECT_EQ(ze::Language::getCurrentLanguage(), c.expect)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
    // Each override contradicts the environment, so the result shows which of the two won. Once it
    // is dropped, en_US counts again and gives 0.
    env(nullptr, nullptr, "zh_CN.UTF-8");
    ze::Language::setOverride(0);
    EXPECT_EQ(ze::Language::getCurrentLanguage(), 0);
    env(nullptr, nullptr, "en_US");
    ze::Language::setOverride(1);
    EXPECT_EQ(ze::Language::getCurrentLanguage(), 1);
    ze::Language::setOverride(-1);
    EXPECT_EQ(ze::Language::getCurrentLanguage(), 0);
}

// --- host methods -----------------------------------------------------------------------------

TEST(HostMethods, ExactMatchOnAllThreeStrings) {
    auto* hm = ze::HostMethods::getInstance();
    // The registry is a singleton, so entries from elsewhere are removed first.
    hm->clear();
    const std::string cls = "org/zolt/Host", name = "getParam", sig = "(Ljava/lang/String;)Ljava/lang/String;";
    hm->registerMethod(cls, name, sig, [](const std::vector<ze::HostValue>& a) {
        return ze::HostValue::text("v:" + (a.empty() ? std::string() : a[0].s));
    });
    const ze::HostMethod* m = hm->find(cls, name, sig);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ((*m)({ze::HostValue::text("x")}).s, "v:x");

    // Most rows spoil just one of the three strings: a missing last letter, another case, another
    // or an empty signature, a trailing blank. A lookup by prefix, without regard to case or by
    // name alone would find something here.
    struct Miss {
        std::string c, n, s;
    } misses[] = {
        {"org/zolt/Hos", name, sig},
        {cls, "getparam", sig},
        {cls, name, "(Ljava/lang/String;)V"},
        {cls, name, ""},
        {"", "", ""},
        {cls + " ", name, sig},
    };
    for (const auto& miss : misses) EXPECT_EQ(hm->find(miss.c, miss.n, miss.s), nullptr) << miss.c << miss.n << miss.s;

    // Registering again replaces; unregistering leaves nothing behind.
    hm->registerMethod(cls, name, sig, [](const std::vector<ze::HostValue>&) { return ze::HostValue::null(); });
    EXPECT_EQ((*hm->find(cls, name, sig))({}).kind, ze::HostValue::Kind::Null);
    // Same class and name with a second signature: unregistering the first must leave this one in
    // place, because the signature is part of the key.
    hm->registerMethod(cls, name, "()V", [](const std::vector<ze::HostValue>&) { return ze::HostValue::none(); });
    hm->unregisterMethod(cls, name, sig);
    EXPECT_EQ(hm->find(cls, name, sig), nullptr);
    EXPECT_NE(hm->find(cls, name, "()V"), nullptr);
    hm->clear();
    EXPECT_EQ(hm->find(cls, name, "()V"), nullptr);
}

// --- log --------------------------------------------------------------------------------------

TEST(Log, CaptureCollectsWholeLinesFromEveryThread) {
    // Captures nest: this one stays open around the inner one and must receive every message too.
    ze::LogCapture outer;
    {
        ze::LogCapture cap;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < 50; ++i) ze::log("thread %d line %d", t, i);
            });
        for (auto& t : threads) t.join();
        auto lines = cap.lines();
        // 4 threads x 50 messages. Lines torn apart or run together by concurrent writers would
        // change the count.
        ASSERT_EQ(lines.size(), 200u);
        for (int t = 0; t < 4; ++t)
            EXPECT_TRUE(cap.contains("thread " + std::to_string(t) + " line 49"));
        // The text is far longer than a usual log line, so cutting it at a small fixed buffer
        // would lose the " end".
        std::string longText(1500, 'q');
        ze::log("long %s end", longText.c_str());
        EXPECT_EQ(cap.lines().back(), "long " + longText + " end");
        // logText takes the text as it is, so percent signs are not read as a format.
        ze::logText("100% literal %s");
        EXPECT_EQ(cap.lines().back(), "100% literal %s");
        // A message's own line end makes no empty line after it.
        ze::log("ends with its own line end\n");
        ze::logText("and a CR LF\r\n");
        EXPECT_EQ(cap.lines()[cap.lines().size() - 2], "ends with its own line end");
        EXPECT_EQ(cap.lines().back(), "and a CR LF");
        cap.clear();
        EXPECT_TRUE(cap.lines().empty());
    }
    ze::log("after the inner capture");
    // 200 lines from the threads, 1 long, 1 literal, 2 with line ends and 1 after the inner
    // capture make 205. Clearing the inner capture therefore must not touch the outer one.
    EXPECT_EQ(outer.lines().size(), 205u);
}

// --- audio ------------------------------------------------------------------------------------

TEST(Audio, DefaultBackendRecordsCalls) {
    ze::AudioEngine::setInstance(std::make_unique<ze::RecordingAudio>());
    auto* audio = ze::AudioEngine::getInstance();
    // The interface does not expose the recorded calls, so the test needs the concrete type.
    auto* rec = dynamic_cast<ze::RecordingAudio*>(audio);
    ASSERT_NE(rec, nullptr);
    unsigned a = audio->playEffect("sounds/move.mp3");
    unsigned b = audio->playEffect("sounds/win.mp3", true, 1.2f, -0.5f, 0.3f);
    // 0 is the id of an effect that did not start; started effects get ids of their own.
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    // Pitch, pan and gain appear only in the entry of the call that passed them; the first call
    // left them at their defaults.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"play sounds/move.mp3 loop=0", "play sounds/win.mp3 loop=1 pitch=1.2 pan=-0.5 gain=0.3",
                                                    "pauseAll", "resumeAll", "stopAll"}));
}

// A short mono 16-bit WAV of silence.
std::string silentWav(int samples) {
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Two bytes for each mono 16-bit sample: 2205 samples are 4410 bytes, a tenth of a second at
    // 22050 Hz.
    uint32_t dataBytes = (uint32_t)samples * 2;
    // The RIFF size leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for the fmt chunk
    // and 8 for the data chunk's header give 36, plus the samples. 44100 is the byte rate, 22050 x
    // 2. All numbers are little-endian.
    std::string w = "RIFF" + le32(36 + dataBytes) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(22050) +
                    le32(44100) + le16(2) + le16(16) + "data" + le32(dataBytes);
    w.append(dataBytes, '\0');
    return w;
}

// Gives the mixer a resource folder with one good and one bad sound. The SDL driver variable and
// the FileUtils paths belong to the whole process, so both are saved and restored.
class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = getenv("SDL_AUDIODRIVER");
        hadDriver = old != nullptr;
        if (old) oldDriver = old;
        savedRoot = ze::FileUtils::getInstance()->getResourceRoot();
        savedPaths = ze::FileUtils::getInstance()->getSearchPaths();
        res.write("sounds/quiet.wav", silentWav(2205));
        // This file exists and even starts like a WAV, so it fails on decoding, whereas none.wav
        // fails on lookup.
        res.write("sounds/bad.wav", "RIFF not really a sound");
        ze::FileUtils::getInstance()->setResourceRoot(res.path());
        ze::FileUtils::getInstance()->setSearchPaths({""});
    }
    void TearDown() override {
        hadDriver ? setenv("SDL_AUDIODRIVER", oldDriver.c_str(), 1) : unsetenv("SDL_AUDIODRIVER");
        ze::FileUtils::getInstance()->setResourceRoot(savedRoot);
        ze::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }
    bool hadDriver = false;
    std::string oldDriver, savedRoot;
    std::vector<std::string> savedPaths;
    // Deleted with the fixture, after TearDown has pointed FileUtils back to the old paths.
    TestDir res;
};

TEST_F(MixerAudioTest, PlaysThroughTheDeviceAndReopensAfterEnd) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // a real mixer on SDL's null output device
    auto audio = ze::createMixerAudio();
    ze::LogCapture cap;
    unsigned a = audio->playEffect("sounds/quiet.wav", false, 1.5f, -1.0f, 0.5f);
    unsigned b = audio->playEffect("sounds/quiet.wav", true, 1.0f, 1.0f, 2.0f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    // Both failures return 0 and must name the file in the log; the device stays usable.
    EXPECT_EQ(audio->playEffect("sounds/none.wav"), 0u);
    EXPECT_EQ(audio->playEffect("sounds/bad.wav"), 0u);
    EXPECT_TRUE(cap.contains("sounds/none.wav"));
    EXPECT_TRUE(cap.contains("sounds/bad.wav"));
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    audio->end();
    // end closes the device, and the next effect has to open it again without any further setup.
    EXPECT_NE(audio->playEffect("sounds/quiet.wav"), 0u);
    audio->end();
    EXPECT_FALSE(cap.contains("no audio device"));
}

TEST_F(MixerAudioTest, WithoutADeviceItLogsOnceAndStaysSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto audio = ze::createMixerAudio();
    // The backend is created before the capture starts, so the one message expected below has to
    // come from the calls that follow.
    ze::LogCapture cap;
    EXPECT_EQ(audio->playEffect("sounds/quiet.wav"), 0u);
    EXPECT_EQ(audio->playEffect("sounds/quiet.wav", true), 0u);
    // With no device there is nothing to pause or stop; these calls just have to return.
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    audio->end();
    // Two effects fail to play, yet only one line may mention the missing device, or a game would
    // fill the log with one line per sound.
    int n = 0;
    for (const auto& l : cap.lines()) n += l.find("no audio device") != std::string::npos;
    EXPECT_EQ(n, 1);
}

}  // namespace
