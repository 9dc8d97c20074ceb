// Screenshot PNG files: what the writer encodes decodes to the same pixels, for frames split into
// one or several compressed bands, and a folder that cannot be written is a failure, not a file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "RenderTestUtil.h"
#include "render/PngWriter.h"

using namespace ze;

TEST(PngWriter, DecodesToTheSamePixels) {
    zetest::TempDir dir;
    struct Size2 {
        int w, h;
    } sizes[] = {{1, 1}, {5, 63}, {7, 200}, {720, 1280}};
    std::mt19937 rng(7);
    for (const Size2& s : sizes) {
        // Flat areas, gradients and noise, with every alpha value.
        std::vector<uint8_t> px((size_t)s.w * s.h * 4);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                uint8_t* p = &px[((size_t)y * s.w + x) * 4];
                bool noisy = (y / 37 + x / 53) % 3 == 0;
                p[0] = noisy ? (uint8_t)rng() : (uint8_t)(x * 255 / s.w);
                p[1] = noisy ? (uint8_t)rng() : (uint8_t)(y * 255 / s.h);
                p[2] = noisy ? (uint8_t)rng() : 90;
                p[3] = (uint8_t)(x + y);
            }
        std::string path = dir.file("f.png");
        ASSERT_TRUE(writePNG(px.data(), s.w, s.h, path));
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(decodeImage(bytes, w, h, rgba)) << s.w << "x" << s.h;
        EXPECT_EQ(w, s.w);
        EXPECT_EQ(h, s.h);
        EXPECT_TRUE(rgba == px) << s.w << "x" << s.h;
    }
    EXPECT_FALSE(writePNG(nullptr, 0, 0, dir.file("empty.png")));
    std::vector<uint8_t> one(4, 255);
    EXPECT_FALSE(writePNG(one.data(), 1, 1, dir.file("no/such/folder/f.png")));
}
