// Textures (RGBA pixels in memory) and the texture cache with synchronous and asynchronous loading,
// which lets go of pictures no scene uses once they pass a memory budget.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"
#include "core/Types.h"

namespace ze {

class Texture : public Ref {
public:
    // Takes RGBA bytes (straight alpha), top row first; keeps them besides the premultiplied ones.
    static Texture* createWithPixels(int w, int h, std::vector<uint8_t> rgba);
    // Takes RGBA bytes already premultiplied by alpha (premultiplyPixels) and keeps only those:
    // decoded picture files are made this way.
    static Texture* createPremultiplied(int w, int h, std::vector<uint8_t> premul, bool opaque);
    int getPixelsWide() const { return m_w; }
    int getPixelsHigh() const { return m_h; }
    Size getContentSize() const { return Size((float)m_w, (float)m_h); }
    // Straight-alpha texels. For a texture that keeps only premultiplied ones they are worked out
    // on first call (exact for opaque texels, rounded for translucent ones, black when clear).
    const uint8_t* data() const;
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& p) { m_path = p; }
    // The texels with colour premultiplied by alpha (what the renderer samples).
    const uint8_t* premultiplied() const { return m_premul.data(); }
    // True when every texel is opaque.
    bool isOpaque() const { return m_opaque; }
    // Bytes of pixels held.
    size_t byteSize() const { return m_premul.size() + m_straight.size(); }

private:
    Texture() = default;
    int m_w = 0, m_h = 0;
    std::vector<uint8_t> m_premul;
    mutable std::vector<uint8_t> m_straight;
    bool m_opaque = false;
    std::string m_path;
};

// Premultiplies RGBA texels in place; true when all of them are opaque.
bool premultiplyPixels(std::vector<uint8_t>& rgba);

class TextureCache {
public:
    static TextureCache* getInstance();
    // Finds the file on the search paths and decodes it (PNG, JPEG); null when missing or broken.
    Texture* addImage(const std::string& fileName);
    // Decodes on a loader thread; the callback runs on the engine thread with the texture (null on
    // failure). A texture already cached completes on the next frame. When pictures no scene uses
    // already fill the memory budget, a preload would only push another one out: the picture is
    // then left for its first use and the callback gets null.
    void addImageAsync(const std::string& fileName, const std::function<void(Texture*)>& callback);
    Texture* getTextureForKey(const std::string& fileName) const;
    void removeAllTextures();
    // Bytes that cached pictures no node, label or frame holds may take; past it the ones used
    // longest ago are let go (a later use decodes them again). 0: no limit.
    void setMemoryBudget(size_t bytes);
    size_t getMemoryBudget() const;
    // Lets go of unused pictures past the budget now (also done after every load).
    void trimToBudget();
    // Bytes of all cached pictures, and of those nothing but the cache holds.
    size_t getCachedBytes() const;
    size_t getUnusedBytes() const;
    // Waits for pending asynchronous loads (tests, shutdown).
    void waitForAsync();

private:
    TextureCache() = default;
    struct Impl;
    Impl* impl();
    Impl* m_impl = nullptr;
};

// Decodes an image file's bytes; false when the data is not a picture.
bool decodeImage(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint8_t>& rgba);

}  // namespace ze
