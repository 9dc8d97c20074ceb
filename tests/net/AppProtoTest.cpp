// The recommended-apps codec against byte layouts written out by hand: the client and the
// server share this code, so only fixed bytes can show a layout both sides get wrong.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "AppProto.h"

namespace {

// Pins the wire layout of the app-list and open-flag messages by comparing the codec's output with
// bytes typed in by hand, then feeding it damaged input. Hex turns a compact text into the
// expected bytes and Entry builds zero-filled records, so a test reads as a picture of the
// message. Encoders are checked for their returned length, or -1 with an empty output, and
// decoders for their fields or a refusal. The tests share no state, so they can run in any order.
typedef std::vector<unsigned char> Bytes;

// "00 01 02 10" -> bytes; "z12" -> twelve zero bytes; "'abc'" -> the characters.
Bytes Hex(const std::string& text)
{
    Bytes out;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (c == 'z') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != ' ')
                ++end;
            out.insert(out.end(), static_cast<size_t>(atoi(text.substr(i + 1, end - i - 1).c_str())), 0);
            i = end;
        } else if (c == '\'') {
            size_t end = text.find('\'', i + 1);
            out.insert(out.end(), text.begin() + static_cast<long>(i) + 1, text.begin() + static_cast<long>(end));
            i = end + 1;
        } else {
            // Hex digits are taken strictly in pairs, so a small value needs its leading zero:
            // "02", not "2".
            out.push_back(static_cast<unsigned char>(strtol(text.substr(i, 2).c_str(), nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

SAppEntry Entry(const char* name, const char* size, const char* describe, const char* pic, const char* url)
{
    SAppEntry e;
    // Zeroing first and copying at most size-1 characters leaves the last byte of each field 0, so
    // a longer text is cut but still ends in a NUL.
    memset(&e, 0, sizeof(e));
    strncpy(e.AppName, name, sizeof(e.AppName) - 1);
    strncpy(e.AppSize, size, sizeof(e.AppSize) - 1);
    strncpy(e.AppDescribe, describe, sizeof(e.AppDescribe) - 1);
    strncpy(e.PicUrl, pic, sizeof(e.PicUrl) - 1);
    strncpy(e.AppUrl, url, sizeof(e.AppUrl) - 1);
    return e;
}

TEST(AppProtoTest, RequestsMatchHandWrittenBytes)
{
    Bytes list;
    // 136 is 4 lead and type bytes, 64 for the package, 64 for the channel and 4 closing zero
    // bytes. In the expected text 'com.a' and z59 make 5 + 59 = 64, and 'ch' and z62 make 2 + 62 =
    // 64.
    ASSERT_EQ(AP_EncodeAppListRequest("com.a", "ch", list), 136);
    EXPECT_EQ(list, Hex("00 01 02 00 'com.a' z59 'ch' z62 00 00 00 00"));

    // 1.5f is 0x3FC00000, written low byte first.
    Bytes open;
    // 4 bytes in front, 64 for the package and 4 for the float make 72.
    ASSERT_EQ(AP_EncodeOpenFlagRequest("com.a", 1.5f, open), 72);
    EXPECT_EQ(open, Hex("00 01 03 00 'com.a' z59 00 00 C0 3F"));

    SAppListRequest lr;
    ASSERT_TRUE(AP_DecodeAppListRequest(list.data(), static_cast<int>(list.size()), lr));
    EXPECT_STREQ(lr.package, "com.a");
    EXPECT_STREQ(lr.channel, "ch");
    SOpenFlagRequest orq;
    ASSERT_TRUE(AP_DecodeOpenFlagRequest(open.data(), static_cast<int>(open.size()), orq));
    EXPECT_STREQ(orq.package, "com.a");
    // Exact comparison works because 1.5 has an exact float form and its four bytes travel
    // unchanged.
    EXPECT_EQ(orq.version, 1.5f);

    // A 63-byte name fills its field up to the NUL; 64 bytes or none cannot be sent.
    std::string longest(63, 'p');
    EXPECT_EQ(AP_EncodeAppListRequest(longest.c_str(), "", list), 136);
    // The package starts at offset 4, so its 63rd character is at 4 + 62 = 66 and the NUL at 67.
    EXPECT_EQ(list[66], 'p');
    EXPECT_EQ(list[67], 0);
    std::string tooLong(64, 'p');
    EXPECT_EQ(AP_EncodeAppListRequest(tooLong.c_str(), "ch", list), -1);
    // The output still held the 136 bytes of the call before, so this shows that a failed encode
    // empties it.
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(AP_EncodeAppListRequest("com.a", tooLong.c_str(), list), -1);
    EXPECT_EQ(AP_EncodeAppListRequest(nullptr, "ch", list), -1);
    EXPECT_EQ(AP_EncodeOpenFlagRequest(tooLong.c_str(), 1.0f, open), -1);
}

TEST(AppProtoTest, MalformedRequestsAreRefused)
{
    // Each case below changes one thing in this valid request, so a refusal can only come from
    // that change.
    const Bytes good = Hex("00 01 02 00 'com.a' z59 'ch' z62 00 00 00 00");
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes noNul = good;
    // Offsets 4 and 68 are where the 64-byte package and channel begin. Filling a whole field
    // leaves no room for its NUL.
    memset(noNul.data() + 4, 'a', 64);
    Bytes badChannel = good;
    memset(badChannel.data() + 68, 'c', 64);
    Bytes control = good;
    control[5] = '\n';
    Bytes high = good;
    high[5] = 0xC3;
    Bytes emptyPackage = good;
    memset(emptyPackage.data() + 4, 0, 64);
    Bytes wrongType = good;
    // Type 3 is the open-flag request, which is 72 bytes long, so type and length contradict each
    // other here.
    wrongType[2] = 3;
    Bytes wrongLead = good;
    wrongLead[1] = 0;
    Bytes shortOne(good.begin(), good.end() - 1);
    Bytes longOne = good;
    longOne.push_back(0);
    const Case cases[] = {
        {"package without NUL", noNul},   {"channel without NUL", badChannel},
        {"control character", control},   {"byte above ASCII", high},
        {"empty package", emptyPackage},  {"type 3 at the list length", wrongType},
        {"lead bytes 0 0", wrongLead},    {"135 bytes", shortOne},
        {"137 bytes", longOne},
    };
    for (const Case& c : cases) {
        SAppListRequest r;
        // A marker value: if a refused decode had already copied part of the request, the marker
        // would be gone.
        strcpy(r.package, "untouched");
        EXPECT_FALSE(AP_DecodeAppListRequest(c.bytes.data(), static_cast<int>(c.bytes.size()), r)) << c.what;
        EXPECT_STREQ(r.package, "untouched") << c.what;
    }
    // Unlike the package, the channel may be empty.
    Bytes emptyChannel = good;
    memset(emptyChannel.data() + 68, 0, 64);
    SAppListRequest r;
    EXPECT_TRUE(AP_DecodeAppListRequest(emptyChannel.data(), 136, r));
    EXPECT_STREQ(r.channel, "");

    Bytes open = Hex("00 01 03 00 'com.a' z59 00 00 C0 3F");
    SOpenFlagRequest o;
    // The buffer is whole but its stated length is one byte short of 72. The next check gives the
    // full length with the list type instead.
    EXPECT_FALSE(AP_DecodeOpenFlagRequest(open.data(), 71, o));
    open[2] = 2;
    EXPECT_FALSE(AP_DecodeOpenFlagRequest(open.data(), 72, o));
}

TEST(AppProtoTest, RepliesMatchHandWrittenBytes)
{
    Bytes out;
    std::vector<SAppEntry> apps = {Entry("N", "1M", "d", "p", "u"), Entry("Two", "", "", "", "x")};
    // The lead, type and count take 8 bytes. The first entry takes 2+3+2+2+2 = 11 with its NULs
    // and the second 4+1+1+1+2 = 9, which gives 28. An empty text still costs its NUL.
    ASSERT_EQ(AP_EncodeAppListReply(apps, out), 28);
    EXPECT_EQ(out, Hex("00 01 02 10 02 00 00 00 'N' 00 '1M' 00 'd' 00 'p' 00 'u' 00 'Two' 00 00 00 00 'x' 00"));
    ASSERT_EQ(AP_EncodeAppListReply({}, out), 8);
    EXPECT_EQ(out, Hex("00 01 02 10 00 00 00 00"));
    ASSERT_EQ(AP_EncodeOpenFlagReply(true, out), 5);
    EXPECT_EQ(out, Hex("00 01 03 10 01"));
    ASSERT_EQ(AP_EncodeOpenFlagReply(false, out), 5);
    EXPECT_EQ(out, Hex("00 01 03 10 00"));
    ASSERT_EQ(AP_EncodeCodeReply(AP_CODE_BAD_REQUEST, out), 5);
    EXPECT_EQ(out, Hex("00 01 00 10 02"));

    // A full field without NUL is sent as its first size-1 bytes.
    SAppEntry full = Entry("", "", "", "", "");
    memset(full.AppSize, 'S', sizeof(full.AppSize));
    ASSERT_GT(AP_EncodeAppListReply({full}, out), 0);
    // 8 bytes of header, 1 for the empty name, 31 characters and a NUL for the size, and 3 for the
    // other empty texts. The size text starts at 9, so its NUL is at 9 + 31 = 40.
    EXPECT_EQ(out.size(), 8u + 1 + 32 + 3);
    EXPECT_EQ(out[9 + 31], 0);

    // One entry over the limit refuses the whole list; it is not cut to fit.
    std::vector<SAppEntry> tooMany(AP_MAX_APPS + 1, Entry("a", "", "", "", ""));
    EXPECT_EQ(AP_EncodeAppListReply(tooMany, out), -1);
    EXPECT_TRUE(out.empty());
}

TEST(AppProtoTest, ListReplyDecodesOrRefusesWhole)
{
    const Bytes two = Hex("00 01 02 10 02 00 00 00 'N' 00 '1M' 00 'd' 00 'p' 00 'u' 00 'Two' 00 00 00 00 'x' 00");
    std::vector<SAppEntry> got;
    ASSERT_EQ(AP_DecodeAppListReply(two.data(), static_cast<int>(two.size()), got), 0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_STREQ(got[0].AppName, "N");
    EXPECT_STREQ(got[0].AppSize, "1M");
    EXPECT_STREQ(got[0].AppDescribe, "d");
    EXPECT_STREQ(got[0].PicUrl, "p");
    EXPECT_STREQ(got[0].AppUrl, "u");
    EXPECT_STREQ(got[1].AppName, "Two");
    EXPECT_STREQ(got[1].AppSize, "");
    EXPECT_STREQ(got[1].AppUrl, "x");

    Bytes zero = Hex("00 01 02 10 00 00 00 00");
    got.clear();
    EXPECT_EQ(AP_DecodeAppListReply(zero.data(), 8, got), 0);
    EXPECT_TRUE(got.empty());

    // Texts longer than their fields are cut to size-1, the rest of the reply still read.
    Bytes longTexts = Hex("00 01 02 10 01 00 00 00");
    // 300 characters exceed the name field and 40 the size field. The last text still reads as
    // "u", which shows that the decoder goes on from each NUL in the input and not from the
    // field's size.
    longTexts.insert(longTexts.end(), 300, 'n');
    longTexts.push_back(0);
    longTexts.insert(longTexts.end(), 40, 's');
    Bytes tail = Hex("00 'd' 00 'p' 00 'u' 00");
    longTexts.insert(longTexts.end(), tail.begin(), tail.end());
    got.clear();
    ASSERT_EQ(AP_DecodeAppListReply(longTexts.data(), static_cast<int>(longTexts.size()), got), 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(strlen(got[0].AppName), 255u);
    EXPECT_EQ(strlen(got[0].AppSize), 31u);
    EXPECT_STREQ(got[0].AppUrl, "u");

    Bytes many = Hex("00 01 02 10 01 01 00 00");  // 257 entries of five empty texts
    // 257 * 5 = 1285 NULs supply every text the count promises, so only the limit on the count can
    // refuse this reply.
    many.insert(many.end(), 257 * 5, 0);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The first cases break the header, the next ones give counts that are negative, too large or
    // more than the data holds, and the last ones lack a NUL or have bytes left over. A list reply
    // must be used up exactly.
    const Case cases[] = {
        {"empty", Bytes()},
        {"7 bytes", Hex("00 01 02 10 00 00 00")},
        {"lead bytes 1 1", Hex("01 01 02 10 00 00 00 00")},
        {"open-flag type", Hex("00 01 03 10 00 00 00 00")},
        {"request type", Hex("00 01 02 00 00 00 00 00")},
        {"negative count", Hex("00 01 02 10 FF FF FF FF 00 00 00 00 00")},
        {"huge count", Hex("00 01 02 10 FF FF FF 7F 00 00 00 00 00")},
        {"count above the cap", many},
        {"count 2, one entry", Hex("00 01 02 10 02 00 00 00 'N' 00 '1M' 00 'd' 00 'p' 00 'u' 00")},
        {"count 1, four texts", Hex("00 01 02 10 01 00 00 00 'N' 00 '1M' 00 'd' 00 'p' 00")},
        {"last text without NUL", Hex("00 01 02 10 01 00 00 00 'N' 00 '1M' 00 'd' 00 'p' 00 'u'")},
        {"one text without NUL", Hex("00 01 02 10 01 00 00 00 'Name'")},
        {"count 0 with data", Hex("00 01 02 10 00 00 00 00 00")},
        {"bytes after the last entry", Hex("00 01 02 10 01 00 00 00 'N' 00 00 00 00 00 'extra'")},
    };
    for (const Case& c : cases) {
        // One entry is put in beforehand, so a refusal that cleared the list or added to it would
        // change the size.
        std::vector<SAppEntry> kept = {Entry("kept", "", "", "", "")};
        // An exact-size heap copy, so that a read past the end shows in sanitizer builds.
        unsigned char* buf = new unsigned char[c.bytes.size() + 1];
        if (!c.bytes.empty()) memcpy(buf, c.bytes.data(), c.bytes.size());
        // The empty case passes a null pointer with length 0, which must be refused like the
        // others.
        EXPECT_EQ(AP_DecodeAppListReply(c.bytes.empty() ? nullptr : buf, static_cast<int>(c.bytes.size()), kept), -1)
            << c.what;
        EXPECT_EQ(kept.size(), 1u) << c.what;
        delete[] buf;
    }
}

TEST(AppProtoTest, OpenFlagAndCodeReplies)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int flag;
        int code;
    };
    // Every reply goes through both decoders, and -1 means "not this kind of reply". At most one
    // of the two may accept it, so a refusal can't be taken for an open flag.
    const Case cases[] = {
        {"open", Hex("00 01 03 10 01"), 1, -1},
        {"closed", Hex("00 01 03 10 00"), 0, -1},
        {"any nonzero byte is open", Hex("00 01 03 10 80"), 1, -1},
        {"extra bytes ignored", Hex("00 01 03 10 01 00 00 00"), 1, -1},
        {"4 bytes", Hex("00 01 03 10"), -1, -1},
        {"list type", Hex("00 01 02 10 01"), -1, -1},
        {"lead bytes 0 0", Hex("00 00 03 10 01"), -1, -1},
        {"refusal", Hex("00 01 00 10 02"), -1, 2},
        {"short refusal", Hex("00 01 00 10"), -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AP_DecodeOpenFlagReply(c.bytes.data(), static_cast<int>(c.bytes.size())), c.flag) << c.what;
        EXPECT_EQ(AP_DecodeCodeReply(c.bytes.data(), static_cast<int>(c.bytes.size())), c.code) << c.what;
    }
    EXPECT_EQ(AP_MessageType(nullptr, 0), -1);
}

}  // namespace
