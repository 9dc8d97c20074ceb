// Texture loading: files on the search paths, broken and missing files, the cache, async loads, and
// the memory budget of pictures nothing uses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "RenderTestUtil.h"
#include "core/Director.h"
#include "core/Ref.h"
#include "platform/FileUtils.h"
#include "platform/Texture.h"

using namespace ze;

namespace {

class TextureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldRoot = FileUtils::getInstance()->getResourceRoot();
        m_oldPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setResourceRoot(m_dir.path());
        FileUtils::getInstance()->setSearchPaths({});
        TextureCache::getInstance()->removeAllTextures();
        // A 5 x 3 picture with a known corner texel.
        Canvas c(5, 3);
        c.clear(Color4B(0, 128, 255, 255));
        Affine at;
        c.fillRect(at, Size(1, 1), Color4B(255, 0, 0, 255));  // bottom-left pixel
        ASSERT_TRUE(c.savePNG(m_dir.file("pic.png")));
        std::ofstream(m_dir.file("broken.png"), std::ios::binary) << "\x89PNG\r\n\x1a\nnot really a picture";
        std::ofstream(m_dir.file("empty.png"), std::ios::binary);
        // The first half of a real picture.
        std::ifstream in(m_dir.file("pic.png"), std::ios::binary);
        std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(m_dir.file("cut.png"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    }
    void TearDown() override {
        TextureCache::getInstance()->setMemoryBudget(0);
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        FileUtils::getInstance()->setSearchPaths(m_oldPaths);
        AutoreleasePool::drain();
    }
    zetest::TempDir m_dir;
    std::string m_oldRoot;
    std::vector<std::string> m_oldPaths;
};

}  // namespace

TEST_F(TextureFiles, LoadsAndCachesPictures) {
    Texture* t = TextureCache::getInstance()->addImage("pic.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 5);
    EXPECT_EQ(t->getPixelsHigh(), 3);
    // Bottom-left of the frame is the first texel of the last row.
    const uint8_t* last = t->data() + (2 * 5) * 4;
    EXPECT_EQ(last[0], 255);
    EXPECT_EQ(last[2], 0);
    EXPECT_EQ(t->data()[2], 255);
    EXPECT_EQ(TextureCache::getInstance()->addImage("pic.png"), t);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("pic.png"), t);
    EXPECT_EQ(t->getPath(), FileUtils::getInstance()->fullPathForFilename("pic.png"));
}

TEST_F(TextureFiles, MissingOrBrokenFilesGiveNull) {
    for (const char* name : {"missing.png", "broken.png", "empty.png", "cut.png", ""}) {
        EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr) << name;
        EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(name), nullptr) << name;
    }
    std::vector<uint8_t> junk = {1, 2, 3, 4, 5};
    int w, h;
    std::vector<uint8_t> rgba;
    EXPECT_FALSE(decodeImage(junk, w, h, rgba));
    EXPECT_FALSE(decodeImage({}, w, h, rgba));
    EXPECT_EQ(Texture::createWithPixels(2, 2, std::vector<uint8_t>(15)), nullptr);
    EXPECT_EQ(Texture::createWithPixels(0, 2, {}), nullptr);
}

TEST_F(TextureFiles, AsyncLoadsCompleteOnTheEngineThread) {
    struct Result {
        bool called = false;
        Texture* tex = nullptr;
        std::thread::id thread;
    };
    Result good, broken, missing, cached;
    auto record = [](Result& r) {
        return [&r](Texture* t) {
            r.called = true;
            r.tex = t;
            r.thread = std::this_thread::get_id();
        };
    };
    TextureCache::getInstance()->addImageAsync("pic.png", record(good));
    TextureCache::getInstance()->addImageAsync("broken.png", record(broken));
    TextureCache::getInstance()->addImageAsync("missing.png", record(missing));
    TextureCache::getInstance()->waitForAsync();
    // Decoded, but nothing is handed over before the engine thread runs a frame.
    EXPECT_FALSE(good.called);
    EXPECT_FALSE(broken.called);
    Director::getInstance()->mainLoop(1.0 / 60);
    ASSERT_TRUE(good.called);
    ASSERT_TRUE(broken.called);
    ASSERT_TRUE(missing.called);
    EXPECT_EQ(good.thread, std::this_thread::get_id());
    EXPECT_EQ(broken.thread, std::this_thread::get_id());
    ASSERT_NE(good.tex, nullptr);
    EXPECT_EQ(good.tex->getPixelsWide(), 5);
    EXPECT_EQ(broken.tex, nullptr);
    EXPECT_EQ(missing.tex, nullptr);
    // The loaded texture is in the cache, and a cached one completes on the next frame.
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("pic.png"), good.tex);
    TextureCache::getInstance()->addImageAsync("pic.png", record(cached));
    EXPECT_FALSE(cached.called);
    Director::getInstance()->mainLoop(1.0 / 60);
    EXPECT_TRUE(cached.called);
    EXPECT_EQ(cached.tex, good.tex);
}

TEST_F(TextureFiles, UnusedPicturesPastTheBudgetAreLetGoOldestFirst) {
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        Canvas c(20, 20);  // 1600 bytes once decoded
        c.clear(Color4B(10, 20, 30, 255));
        ASSERT_TRUE(c.savePNG(m_dir.file(name)));
    }
    TextureCache* cache = TextureCache::getInstance();
    cache->setMemoryBudget(3500);  // two of them
    auto load = [cache](const char* name) {
        Texture* t = cache->addImage(name);
        AutoreleasePool::drain();  // only the cache holds it now
        return t;
    };
    ASSERT_NE(load("a.png"), nullptr);
    ASSERT_NE(load("b.png"), nullptr);
    ASSERT_NE(load("a.png"), nullptr);  // a is used again: b is now the oldest
    ASSERT_NE(load("c.png"), nullptr);
    EXPECT_EQ(cache->getUnusedBytes(), 4800u);  // the newest is not trimmed while being handed out
    cache->trimToBudget();
    EXPECT_EQ(cache->getTextureForKey("b.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("c.png"), nullptr);
    EXPECT_EQ(cache->getUnusedBytes(), 3200u);

    // A picture something holds is never let go, whatever the budget.
    RefPtr<Texture> held(cache->getTextureForKey("a.png"));
    cache->setMemoryBudget(1);
    EXPECT_EQ(cache->getTextureForKey("a.png"), held.get());
    EXPECT_EQ(cache->getTextureForKey("c.png"), nullptr);
    EXPECT_EQ(cache->getUnusedBytes(), 0u);
    EXPECT_EQ(cache->getCachedBytes(), 1600u);
    // And a let-go picture is decoded again on its next use.
    ASSERT_NE(load("c.png"), nullptr);
}

TEST_F(TextureFiles, PreloadsWaitForFirstUseWhenTheBudgetIsFull) {
    for (const char* name : {"a.png", "b.png"}) {
        Canvas c(20, 20);
        c.clear(Color4B(200, 20, 30, 255));
        ASSERT_TRUE(c.savePNG(m_dir.file(name)));
    }
    TextureCache* cache = TextureCache::getInstance();
    cache->setMemoryBudget(2000);
    ASSERT_NE(cache->addImage("a.png"), nullptr);
    AutoreleasePool::drain();
    // A preload, run to its callback; what the callback was given.
    auto preload = [cache](const char* name) {
        bool called = false;
        Texture* got = reinterpret_cast<Texture*>(1);
        cache->addImageAsync(name, [&](Texture* t) {
            called = true;
            got = t;
        });
        cache->waitForAsync();
        Director::getInstance()->mainLoop(1.0 / 60);
        EXPECT_TRUE(called) << name;
        return got;
    };
    EXPECT_EQ(preload("b.png"), nullptr);  // not decoded: a and b would not both fit
    EXPECT_EQ(cache->getTextureForKey("b.png"), nullptr);
    Texture* b = cache->addImage("b.png");  // its first use decodes it
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPixelsWide(), 20);
    // Room again: a preload is decoded and cached.
    cache->setMemoryBudget(0);
    cache->removeAllTextures();
    Texture* got = preload("a.png");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->premultiplied()[0], 200);
}

// A damaged JPEG that holds an SVG text must not reach SDL_image's SVG rasteriser: the header
// check saw a small JPEG, the rasteriser would draw whatever size the text names.
TEST(DecodeImage, AJpegThatHoldsAnSvgIsNotRasterised) {
    std::string svg = "\xFF\xD8\xFF<svg xmlns='http://www.w3.org/2000/svg' width='4000' height='4000'>"
                      "<rect width='4000' height='4000' fill='red'/></svg>";
    std::vector<uint8_t> bytes(svg.begin(), svg.end());
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    EXPECT_FALSE(ze::decodeImage(bytes, w, h, rgba));
    EXPECT_TRUE(rgba.empty());
}
