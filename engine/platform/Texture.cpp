// Textures in memory, image decoding through SDL_image, and the texture cache with its loader thread.
#include "platform/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"

namespace ze {

Texture* Texture::createWithPixels(int w, int h, std::vector<uint8_t> rgba) {
    if (w <= 0 || h <= 0 || rgba.size() != (size_t)w * h * 4) return nullptr;
    Texture* t = new (std::nothrow) Texture();
    if (!t) return nullptr;
    t->m_w = w;
    t->m_h = h;
    t->m_rgba = std::move(rgba);
    t->autorelease();
    return t;
}

const uint8_t* Texture::premultiplied() const {
    if (m_premul.size() != m_rgba.size()) {
        m_premul.resize(m_rgba.size());
        const uint8_t* s = m_rgba.data();
        uint8_t* d = m_premul.data();
        bool opaque = true;
        for (size_t i = 0, n = m_rgba.size(); i < n; i += 4) {
            uint32_t a = s[i + 3];
            opaque = opaque && a == 255;
            d[i] = (uint8_t)((s[i] * a + 127) / 255);
            d[i + 1] = (uint8_t)((s[i + 1] * a + 127) / 255);
            d[i + 2] = (uint8_t)((s[i + 2] * a + 127) / 255);
            d[i + 3] = (uint8_t)a;
        }
        m_opaque = opaque;
    }
    return m_premul.data();
}

static void initImageOnce() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// A PNG whose chunks run past the end of the data is broken; libpng would spend a long time
// checksumming a bogus chunk length before failing, so refuse it up front.
static bool pngChunksFit(const std::vector<uint8_t>& b) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 8 || std::memcmp(b.data(), sig, 8) != 0) return true;  // not a PNG: other decoders
    size_t pos = 8;
    while (pos + 12 <= b.size()) {
        uint32_t len = (uint32_t)b[pos] << 24 | (uint32_t)b[pos + 1] << 16 | (uint32_t)b[pos + 2] << 8 | b[pos + 3];
        if (len > b.size() - pos - 12) return false;
        if (std::memcmp(&b[pos + 4], "IEND", 4) == 0) return true;
        pos += 12 + (size_t)len;
    }
    return false;
}

bool decodeImage(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint8_t>& rgba) {
    if (bytes.empty() || !pngChunksFit(bytes)) return false;
    initImageOnce();
    // SDL keeps process-wide surface-format state behind locks of its own that are not safe to
    // rely on across our loader thread and the engine thread: decode one picture at a time.
    static std::mutex decodeMutex;
    std::lock_guard<std::mutex> lock(decodeMutex);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), (int)bytes.size());
    if (!rw) return false;
    SDL_Surface* img = IMG_Load_RW(rw, 1);
    if (!img) return false;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(img);
    if (!conv) return false;
    w = conv->w;
    h = conv->h;
    rgba.resize((size_t)w * h * 4);
    SDL_LockSurface(conv);
    for (int y = 0; y < h; ++y)
        std::memcpy(&rgba[(size_t)y * w * 4], (const uint8_t*)conv->pixels + (size_t)y * conv->pitch, (size_t)w * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return w > 0 && h > 0;
}

struct TextureCache::Impl {
    std::unordered_map<std::string, Texture*> textures;  // full path -> retained texture

    struct Job {
        std::string fullPath;
        std::function<void(Texture*)> callback;
    };
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    int busy = 0;  // jobs taken by the loader and not yet handed back
    bool started = false;

    void startLoader() {
        if (started) return;
        started = true;
        std::thread([this] { loaderLoop(); }).detach();
    }

    void loaderLoop() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
                ++busy;
            }
            std::vector<uint8_t> bytes;
            std::ifstream in(job.fullPath, std::ios::binary);
            if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            auto decoded = std::make_shared<std::vector<uint8_t>>();
            int w = 0, h = 0;
            bool ok = decodeImage(bytes, w, h, *decoded);
            std::string path = job.fullPath;
            auto cb = job.callback;
            // Textures are reference counted objects of the engine thread: make them there.
            Director::getInstance()->runOnEngineThread([this, ok, w, h, decoded, path, cb] {
                Texture* tex = nullptr;
                auto it = textures.find(path);
                if (it != textures.end()) {
                    tex = it->second;
                } else if (ok) {
                    tex = Texture::createWithPixels(w, h, std::move(*decoded));
                    if (tex) {
                        tex->setPath(path);
                        tex->retain();
                        textures[path] = tex;
                    }
                }
                if (!tex) logText("texture: cannot decode " + path);
                if (cb) cb(tex);
            });
            {
                std::lock_guard<std::mutex> lock(mutex);
                --busy;
            }
            idle.notify_all();
        }
    }
};

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();
    return cache;
}

TextureCache::Impl* TextureCache::impl() {
    // Never freed: the detached loader thread may still hold it at exit.
    if (!m_impl) m_impl = new Impl();
    return m_impl;
}

Texture* TextureCache::addImage(const std::string& fileName) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (full.empty()) {
        logText("texture: file not found: " + fileName);
        return nullptr;
    }
    Impl* d = impl();
    auto it = d->textures.find(full);
    if (it != d->textures.end()) return it->second;
    bool ok = false;
    std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(full, &ok);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!ok || !decodeImage(bytes, w, h, rgba)) {
        logText("texture: cannot decode " + full);
        return nullptr;
    }
    Texture* tex = Texture::createWithPixels(w, h, std::move(rgba));
    if (!tex) return nullptr;
    tex->setPath(full);
    tex->retain();
    d->textures[full] = tex;
    return tex;
}

void TextureCache::addImageAsync(const std::string& fileName, const std::function<void(Texture*)>& callback) {
    Impl* d = impl();
    std::string full = FileUtils::getInstance()->fullPathForFilename(fileName);
    auto it = full.empty() ? d->textures.end() : d->textures.find(full);
    if (full.empty() || it != d->textures.end()) {
        RefPtr<Texture> tex(full.empty() ? nullptr : it->second);
        if (full.empty()) logText("texture: file not found: " + fileName);
        Director::getInstance()->runOnEngineThread([tex, callback] {
            if (callback) callback(tex.get());
        });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->startLoader();
        d->jobs.push_back({full, callback});
    }
    d->wake.notify_one();
}

Texture* TextureCache::getTextureForKey(const std::string& fileName) const {
    if (!m_impl) return nullptr;
    std::string full = FileUtils::getInstance()->fullPathForFilename(fileName);
    auto it = m_impl->textures.find(full.empty() ? fileName : full);
    return it == m_impl->textures.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
    if (!m_impl) return;
    for (auto& kv : m_impl->textures) kv.second->release();
    m_impl->textures.clear();
}

void TextureCache::waitForAsync() {
    if (!m_impl) return;
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    m_impl->idle.wait(lock, [this] { return m_impl->jobs.empty() && m_impl->busy == 0; });
}

}  // namespace ze
