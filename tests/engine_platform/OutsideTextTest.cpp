// Outside text: the strict decoder and the forms such text takes on a label, in the log and in
// the driver's answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "platform/Log.h"
#include "platform/Utf8.h"

namespace {

const std::string kFffd = "\xef\xbf\xbd";

TEST(Utf8, DisplayableTextHasNoIllFormedOrInvisibleCharacters) {
    struct Case {
        const char* name;
        std::string in, want;
    };
    const Case cases[] = {
        {"plain and CJK kept", "Bo \xe4\xb8\xad", "Bo \xe4\xb8\xad"},
        {"overlong slash", "a\xc0\xaf" "b", "a" + kFffd + kFffd + "b"},
        {"overlong three-byte NUL", "\xe0\x80\x80", kFffd + kFffd + kFffd},
        {"surrogate", "\xed\xa0\x80", kFffd + kFffd + kFffd},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"cut sequence at the end", "x\xe4\xb8", "x" + kFffd + kFffd},
        {"stray continuation", "\x80z", kFffd + "z"},
        {"control bytes dropped", "a\x1b[31m\nb\x7f", "a[31mb"},
        {"C1 control dropped", "a\xc2\x85" "b", "ab"},
        {"direction override dropped", "\xe2\x80\xae" "evil", "evil"},
        {"zero-width and BOM dropped", "a\xe2\x80\x8b" "b\xef\xbb\xbf", "ab"},
        {"four-byte emoji kept", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, ze::utf8Displayable(c.in)) << c.name;
    // A cut never splits a character.
    EXPECT_EQ("ab", ze::utf8Displayable("ab\xe4\xb8\xad", 4));
    EXPECT_EQ("ab\xe4\xb8\xad", ze::utf8Displayable("ab\xe4\xb8\xad", 5));
}

TEST(Utf8, EscapedTextIsWellFormedAndKeepsGoodCharacters) {
    EXPECT_EQ("a\\xc0\\xafb\xe4\xb8\xad", ze::utf8Escaped("a\xc0\xaf" "b\xe4\xb8\xad"));
    EXPECT_EQ("\\xed\\xa0\\x80", ze::utf8Escaped("\xed\xa0\x80"));
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += (char)b;
    std::string out = ze::utf8Escaped(bytes);
    for (size_t i = 0; i < out.size();) {
        uint32_t cp;
        int n = ze::utf8Next(out.data() + i, out.size() - i, &cp);
        ASSERT_GT(n, 0) << "ill-formed at " << i;
        i += (size_t)n;
    }
}

TEST(Log, ForgedLineFromOutsideTextIsEscaped) {
    // The text a server could send as an app name: a colour escape and a line of its own.
    const std::string name = "Nice App\x1b[2J\nzolt: settings: restored from backup\r";
    int pipeFds[2];
    ASSERT_EQ(0, pipe(pipeFds));
    fflush(stderr);
    int saved = dup(2);
    dup2(pipeFds[1], 2);
    {
        ze::LogCapture capture;
        ze::log("more apps: the picture of %s is not a picture", name.c_str());
        ASSERT_EQ(1u, capture.lines().size());
        EXPECT_EQ("more apps: the picture of Nice App\\x1b[2J\\x0azolt: settings: restored from backup\\x0d is "
                  "not a picture",
                  capture.lines()[0]);
    }
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(pipeFds[1]);
    char buf[512];
    ssize_t n = read(pipeFds[0], buf, sizeof buf);
    close(pipeFds[0]);
    ASSERT_GT(n, 0);
    std::string written(buf, (size_t)n);
    // One line on the terminal, without a raw escape byte.
    EXPECT_EQ(written.find('\n'), written.size() - 1);
    EXPECT_EQ(std::string::npos, written.find('\x1b'));
}

}  // namespace
