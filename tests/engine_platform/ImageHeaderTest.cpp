// Picture headers read before any decoding: kinds, dimensions, and what is refused.
#include <gtest/gtest.h>

#include <string>

#include "platform/ImageHeader.h"

namespace {

// Feeds hand-built PNG and JPEG headers to ze::readImageHeader and ze::imageWithinLimits, so no
// real picture files are needed. be16 and be32 write the big-endian numbers that both formats use,
// and png and jpeg wrap them in just enough structure to reach the dimensions. One table then
// pairs each byte string with the answers expected from both calls.
std::string be16(unsigned v) { return std::string{char(v >> 8), char(v)}; }
std::string be32(unsigned v) { return be16(v >> 16) + be16(v & 0xffff); }

std::string png(unsigned w, unsigned h) {
    // 13 is the IHDR data length: 4 + 4 bytes of dimensions and 5 of format fields. The checksum
    // is written as zero, so the accepted cases rely on a reader that does not verify it. The
    // whole string is 33 bytes; the cut case keeps 20 and so ends right after the width.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5) +
           be32(0);
}

// SOI, an APP0 segment, then a frame header of the given marker.
std::string jpeg(unsigned w, unsigned h, unsigned char sof = 0xc0) {
    std::string app0 = std::string("\xff\xe0", 2) + be16(16) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
    // A segment length counts its own two bytes: 2 + 1 + 2 + 2 + 1 + 9 = 17. JPEG puts the height
    // before the width, the reverse of PNG.
    std::string frame = std::string{'\xff', (char)sof} + be16(17) + "\x08" + be16(h) + be16(w) + "\x03" +
                        std::string(9, '\x11');
    return std::string("\xff\xd8", 2) + app0 + "\xff" + frame;  // a fill byte before the frame marker
}

TEST(ImageHeader, KindsDimensionsAndRefusals) {
    struct Case {
        const char* name;
        std::string bytes;
        bool within;  // at most 1024 x 1024 and 4 MiB
        int w, h;     // 0: no header can be read
    };
    const Case cases[] = {
        {"PNG 1024 x 1024", png(1024, 1024), true, 1024, 1024},
        {"PNG 10000 x 10000", png(10000, 10000), false, 10000, 10000},
        {"PNG 1025 x 1", png(1025, 1), false, 1025, 1},
        {"PNG 0 x 5", png(0, 5), false, 0, 0},
        {"PNG width with the top bit", png(0x80000000u, 5), false, 0, 0},
        {"PNG cut in its IHDR", png(10, 10).substr(0, 20), false, 0, 0},
        {"PNG with another chunk first", std::string("\x89PNG\r\n\x1a\n", 8) + be32(0) + "tEXt" + be32(0), false, 0, 0},
        {"baseline JPEG 640 x 480", jpeg(640, 480), true, 640, 480},
        {"progressive JPEG 4096 x 100", jpeg(4096, 100, 0xc2), false, 4096, 100},
        {"JPEG with a height given later", jpeg(100, 0), false, 0, 0},
        {"JPEG whose segment runs past the end", std::string("\xff\xd8\xff\xe0\xff\xff", 6), false, 0, 0},
        {"JPEG with scan data before a frame", std::string("\xff\xd8\xff\xda\0\x02", 6), false, 0, 0},
        {"GIF", "GIF89a\x10\0\x10\0", false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        const uint8_t* d = (const uint8_t*)c.bytes.data();
        ze::ImageHeader h;
        bool read = ze::readImageHeader(d, c.bytes.size(), &h);
        EXPECT_EQ(c.w != 0, read) << c.name;
        if (read) {
            EXPECT_EQ(c.w, h.width) << c.name;
            EXPECT_EQ(c.h, h.height) << c.name;
        }
        std::string why;
        EXPECT_EQ(c.within, ze::imageWithinLimits(d, c.bytes.size(), 4 << 20, 1024, &why)) << c.name;
        // A reason must be given exactly when the picture is refused.
        EXPECT_EQ(c.within, why.empty()) << c.name << ": " << why;
    }
    // A file over the size limit is refused whatever its header says.
    std::string big = png(16, 16) + std::string(4 << 20, '\0');
    std::string why;
    // 33 header bytes on top of 4 MiB pass the limit while 16 x 16 is well within 1024, so only
    // the size can cause this refusal.
    EXPECT_FALSE(ze::imageWithinLimits((const uint8_t*)big.data(), big.size(), 4 << 20, 1024, &why));
    EXPECT_NE(why.find("larger than"), std::string::npos);
}

}  // namespace
