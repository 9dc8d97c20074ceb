// Textures (RGBA pixels in memory) and the texture cache with synchronous and asynchronous loading.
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
    // Takes RGBA bytes (straight alpha), top row first.
    static Texture* createWithPixels(int w, int h, std::vector<uint8_t> rgba);
    int getPixelsWide() const { return m_w; }
    int getPixelsHigh() const { return m_h; }
    Size getContentSize() const { return Size((float)m_w, (float)m_h); }
    const uint8_t* data() const { return m_rgba.data(); }
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& p) { m_path = p; }
    // The texels with colour premultiplied by alpha (what the renderer samples); made on first use.
    const uint8_t* premultiplied() const;
    // True when every texel is opaque (known once premultiplied() has run).
    bool isOpaque() const { return m_opaque; }

private:
    Texture() = default;
    int m_w = 0, m_h = 0;
    std::vector<uint8_t> m_rgba;
    mutable std::vector<uint8_t> m_premul;
    mutable bool m_opaque = false;
    std::string m_path;
};

class TextureCache {
public:
    static TextureCache* getInstance();
    // Finds the file on the search paths and decodes it (PNG, JPEG); null when missing or broken.
    Texture* addImage(const std::string& fileName);
    // Decodes on a loader thread; the callback runs on the engine thread with the texture (null on
    // failure). A texture already cached completes on the next frame.
    void addImageAsync(const std::string& fileName, const std::function<void(Texture*)>& callback);
    Texture* getTextureForKey(const std::string& fileName) const;
    void removeAllTextures();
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
