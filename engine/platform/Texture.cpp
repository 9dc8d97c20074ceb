// Textures in memory, image decoding through SDL_image, and the texture cache with its loader thread.
#include "platform/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <atomic>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"

namespace ze {

bool premultiplyPixels(std::vector<uint8_t>& px) {
    bool opaque = true;
    uint8_t* p = px.data();
    const size_t n = px.size() & ~size_t(3);
    size_t i = 0;
    // Opaque runs (most of every picture) are skipped four texels at a time.
    for (; i < n; i += 4) {
        if (i + 16 <= n) {
            uint64_t a, b;
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, p + i + 8, 8);
            const uint64_t alpha = 0xFF000000FF000000ull;
            if ((a & alpha) == alpha && (b & alpha) == alpha) {
                i += 12;
                continue;
            }
        }
        uint32_t al = p[i + 3];
        if (al == 255) continue;
        opaque = false;
        // (v * a + 127) / 255 for v, a in 0..255, without a division.
        for (int k = 0; k < 3; ++k) {
            uint32_t v = p[i + k] * al + 127;
            p[i + k] = (uint8_t)((v + 1 + (v >> 8)) >> 8);
        }
    }
    return opaque;
}

Texture* Texture::createWithPixels(int w, int h, std::vector<uint8_t> rgba) {
    if (w <= 0 || h <= 0 || rgba.size() != (size_t)w * h * 4) return nullptr;
    std::vector<uint8_t> premul = rgba;
    bool opaque = premultiplyPixels(premul);
    Texture* t = createPremultiplied(w, h, std::move(premul), opaque);
    // Pictures made in memory (text, generated art) keep the texels they were given.
    if (t) t->m_straight = std::move(rgba);
    return t;
}

Texture* Texture::createPremultiplied(int w, int h, std::vector<uint8_t> premul, bool opaque) {
    if (w <= 0 || h <= 0 || premul.size() != (size_t)w * h * 4) return nullptr;
    Texture* t = new (std::nothrow) Texture();
    if (!t) return nullptr;
    t->m_w = w;
    t->m_h = h;
    t->m_premul = std::move(premul);
    t->m_opaque = opaque;
    t->autorelease();
    return t;
}

const uint8_t* Texture::data() const {
    if (m_straight.size() != m_premul.size()) {
        m_straight = m_premul;
        uint8_t* p = m_straight.data();
        for (size_t i = 0, n = m_straight.size(); i < n; i += 4) {
            uint32_t a = p[i + 3];
            if (a == 255) continue;
            for (int k = 0; k < 3; ++k) p[i + k] = a ? (uint8_t)std::min<uint32_t>(255, (p[i + k] * 255 + a / 2) / a) : 0;
        }
    }
    return m_straight.data();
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

// A file's bytes in one read (empty when it cannot be read).
static std::vector<uint8_t> readWhole(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            bytes.resize((size_t)size);
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        }
    }
    std::fclose(f);
    return bytes;
}

// JPEG sizes from the frame header (SOFn), before decoding.
static bool jpegSize(const std::vector<uint8_t>& b, int& w, int& h) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    size_t i = 2;
    while (i + 9 < b.size()) {
        if (b[i] != 0xFF) return false;
        uint8_t m = b[i + 1];
        if (m == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        size_t len = (size_t)b[i + 2] << 8 | b[i + 3];
        bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            h = b[i + 5] << 8 | b[i + 6];
            w = b[i + 7] << 8 | b[i + 8];
            return w > 0 && h > 0;
        }
        if (len < 2) return false;
        i += 2 + len;
    }
    return false;
}

// PNG sizes from the header, before decoding (false for other kinds of file).
static bool pngSize(const std::vector<uint8_t>& b, int& w, int& h) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || std::memcmp(b.data(), sig, 8) != 0 || std::memcmp(&b[12], "IHDR", 4) != 0) return false;
    auto be = [&b](size_t i) { return (uint32_t)b[i] << 24 | (uint32_t)b[i + 1] << 16 | (uint32_t)b[i + 2] << 8 | b[i + 3]; };
    uint32_t uw = be(16), uh = be(20);
    if (uw == 0 || uh == 0 || uw > 16384 || uh > 16384) return false;
    w = (int)uw;
    h = (int)uh;
    return true;
}

// PNG through libpng's own reader, straight to RGBA: no shared state, so the loader thread and the
// engine thread decode side by side.
static bool decodePng(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint8_t>& rgba) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    img.format = PNG_FORMAT_RGBA;
    if (img.width == 0 || img.height == 0 || img.width > 16384 || img.height > 16384) {
        png_image_free(&img);
        return false;
    }
    rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        rgba.clear();
        return false;
    }
    w = (int)img.width;
    h = (int)img.height;
    return true;
}

bool decodeImage(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint8_t>& rgba) {
    if (bytes.empty() || !pngChunksFit(bytes)) return false;
    int pw, ph;
    if (pngSize(bytes, pw, ph)) return decodePng(bytes, w, h, rgba);
    initImageOnce();
    // SDL keeps process-wide surface-format state behind locks of its own that are not safe to
    // rely on across our loader thread and the engine thread: decode one picture at a time.
    static std::mutex decodeMutex;
    std::lock_guard<std::mutex> lock(decodeMutex);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), (int)bytes.size());
    if (!rw) return false;
    // Only JPEG goes to SDL_image, to its JPEG reader: its guessing (even with a type named)
    // would hand a damaged JPEG that holds "<svg" to the SVG rasteriser, whose size no header
    // check has seen.
    bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    SDL_Surface* img = jpeg ? IMG_LoadJPG_RW(rw) : nullptr;
    SDL_RWclose(rw);
    if (!img) return false;
    w = img->w;
    h = img->h;
    bool ok = w > 0 && h > 0;
    if (ok) {
        // Straight into our buffer: no converted copy of the whole picture on the way.
        rgba.resize((size_t)w * h * 4);
        SDL_LockSurface(img);
        ok = SDL_ConvertPixels(w, h, img->format->format, img->pixels, img->pitch, SDL_PIXELFORMAT_RGBA32,
                               rgba.data(), w * 4) == 0;
        SDL_UnlockSurface(img);
    }
    if (!ok && w > 0 && h > 0) {
        // Formats SDL cannot convert in one step (palettes) go through a converted surface.
        if (SDL_Surface* conv = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0)) {
            SDL_LockSurface(conv);
            for (int y = 0; y < h; ++y)
                std::memcpy(&rgba[(size_t)y * w * 4], (const uint8_t*)conv->pixels + (size_t)y * conv->pitch,
                            (size_t)w * 4);
            SDL_UnlockSurface(conv);
            SDL_FreeSurface(conv);
            ok = true;
        }
    }
    SDL_FreeSurface(img);
    if (!ok) rgba.clear();
    return ok;
}

struct TextureCache::Impl {
    struct Entry {
        Texture* tex;       // retained
        uint64_t lastUse;   // use counter when last asked for
    };
    std::unordered_map<std::string, Entry> textures;  // full path -> entry
    uint64_t uses = 0;
    size_t budget = 0;
    // Unused bytes as last counted on the engine thread, for the loader's check.
    std::atomic<size_t> unusedBytes{0};

    struct Job {
        std::string fullPath;
        std::function<void(Texture*)> callback;
    };
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    int busy = 0;  // jobs taken by the loader and not yet handed back
    size_t handedOver = 0;  // bytes decoded by the loader, not yet in the cache (under mutex)
    bool started = false;
    // Under mutex: paths in the cache (the loader skips them), the path the loader is decoding,
    // and its pictures decoded but not yet taken, which the engine thread may take at once
    // instead of decoding the same file a second time.
    std::unordered_set<std::string> cachedPaths;
    std::unordered_set<std::string> claimed;  // being decoded by the engine thread itself
    std::string decoding;
    size_t decodingReserved = 0;
    // Asked for by the engine thread while the loader had them: they are about to be used, so
    // they do not count against the budget of unused pictures.
    std::unordered_set<std::string> wanted;
    std::condition_variable decodedCv;
    struct Ready {
        int w, h;
        bool opaque;
        std::shared_ptr<std::vector<uint8_t>> px;
        size_t reserved;  // its share of handedOver
    };
    std::unordered_map<std::string, Ready> ready;

    // The loader's picture of this path, waiting for it while it is being decoded (engine thread).
    Texture* takeDecoded(const std::string& path) {
        Ready r{0, 0, false, nullptr, 0};
        {
            std::unique_lock<std::mutex> lock(mutex);
            wanted.insert(path);
            decodedCv.wait(lock, [&] { return decoding != path; });
            wanted.erase(path);
            auto it = ready.find(path);
            if (it == ready.end()) return nullptr;
            r = it->second;
            ready.erase(it);
            // In the cache from now on, where trim() counts it.
            handedOver -= std::min(handedOver, r.reserved);
        }
        Texture* tex = Texture::createPremultiplied(r.w, r.h, std::move(*r.px), r.opaque);
        if (tex) adopt(path, tex);
        return tex;
    }

    Texture* find(const std::string& path) {
        auto it = textures.find(path);
        if (it == textures.end()) return nullptr;
        it->second.lastUse = ++uses;
        return it->second.tex;
    }

    void adopt(const std::string& path, Texture* tex) {
        tex->setPath(path);
        tex->retain();
        textures[path] = Entry{tex, ++uses};
        std::lock_guard<std::mutex> lock(mutex);
        cachedPaths.insert(path);
    }

    // Only the cache holds it: no sprite, label, widget or kept frame uses the picture.
    static bool unused(const Texture* t) { return t->getReferenceCount() <= 1; }

    size_t countUnused() const {
        size_t n = 0;
        for (const auto& kv : textures)
            if (unused(kv.second.tex)) n += kv.second.tex->byteSize();
        return n;
    }

    void trim() {
        size_t free = countUnused();
        if (budget && free > budget) {
            std::vector<std::pair<uint64_t, std::string>> order;
            for (const auto& kv : textures)
                if (unused(kv.second.tex)) order.emplace_back(kv.second.lastUse, kv.first);
            std::sort(order.begin(), order.end());
            for (const auto& o : order) {
                if (free <= budget) break;
                auto it = textures.find(o.second);
                free -= it->second.tex->byteSize();
                it->second.tex->release();
                textures.erase(it);
                std::lock_guard<std::mutex> lock(mutex);
                cachedPaths.erase(o.second);
            }
        }
        unusedBytes = free;
    }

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
            std::vector<uint8_t> bytes = readWhole(job.fullPath);
            auto decoded = std::make_shared<std::vector<uint8_t>>();
            int w = 0, h = 0;
            bool ok = false, deferred = false, skip = false;
            size_t size = 0;
            if (pngSize(bytes, w, h) || jpegSize(bytes, w, h)) size = (size_t)w * h * 4;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Already decoded by the engine thread: the completion finds it in the cache.
                skip = cachedPaths.count(job.fullPath) > 0 || claimed.count(job.fullPath) > 0;
                // Pictures nothing uses fill the budget already: decoding this one now would only
                // make the engine thread let another go.
                size_t pending = handedOver;
                for (const auto& r : ready)
                    if (wanted.count(r.first)) pending -= std::min(pending, r.second.reserved);
                if (wanted.count(decoding)) pending -= std::min(pending, decodingReserved);
                deferred = !skip && budget && size && unusedBytes + pending + size > budget;
                if (skip || deferred) size = 0;
                else {
                    handedOver += size;
                    decoding = job.fullPath;
                    decodingReserved = size;
                }
            }
            bool opaque = false;
            if (!deferred && !skip) {
                ok = decodeImage(bytes, w, h, *decoded);
                if (ok && !size) {
                    // Only a PNG tells its size before decoding: check the others now.
                    std::lock_guard<std::mutex> lock(mutex);
                    size_t got = decoded->size();
                    if (budget && unusedBytes + handedOver + got > budget) {
                        deferred = true;
                        ok = false;
                        std::vector<uint8_t>().swap(*decoded);
                    } else {
                        size = got;
                        handedOver += size;
                    }
                }
                // Premultiplied here, off the engine thread, once for the picture's life.
                if (ok) opaque = premultiplyPixels(*decoded);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (ok) ready[job.fullPath] = Ready{w, h, opaque, decoded, size};
                    else handedOver -= std::min(handedOver, size);  // nothing to hand over
                    decoding.clear();
                }
                decodedCv.notify_all();
            }
            std::vector<uint8_t>().swap(bytes);
            std::string path = job.fullPath;
            auto cb = job.callback;
            // Textures are reference counted objects of the engine thread: make them there.
            decoded.reset();  // the ready entry holds the pixels now
            Director::getInstance()->runOnEngineThread([this, deferred, path, cb] {
                Texture* tex = find(path);
                if (!tex && !deferred) tex = takeDecoded(path);
                if (!tex && !deferred) logText("texture: cannot decode " + path);
                if (cb) cb(tex);
                trim();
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
    if (Texture* hit = d->find(full)) return hit;
    // The loader may be decoding it (a launch preload) or have it ready: take that one.
    if (Texture* early = d->takeDecoded(full)) {
        d->trim();
        return early;
    }
    {
        // A preload of it still in the queue is left to find it in the cache.
        std::lock_guard<std::mutex> lock(d->mutex);
        d->claimed.insert(full);
    }
    bool ok = false;
    std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(full, &ok);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    bool decoded = ok && decodeImage(bytes, w, h, rgba);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->claimed.erase(full);
    }
    if (!decoded) {
        logText("texture: cannot decode " + full);
        return nullptr;
    }
    std::vector<uint8_t>().swap(bytes);
    bool opaque = premultiplyPixels(rgba);
    Texture* tex = Texture::createPremultiplied(w, h, std::move(rgba), opaque);
    if (!tex) return nullptr;
    d->adopt(full, tex);
    // Until the pool is drained its own reference keeps the new picture from counting as unused.
    d->trim();
    return tex;
}

void TextureCache::addImageAsync(const std::string& fileName, const std::function<void(Texture*)>& callback) {
    Impl* d = impl();
    std::string full = FileUtils::getInstance()->fullPathForFilename(fileName);
    Texture* cached = full.empty() ? nullptr : d->find(full);
    if (full.empty() || cached) {
        RefPtr<Texture> tex(cached);
        if (full.empty()) logText("texture: file not found: " + fileName);
        Director::getInstance()->runOnEngineThread([tex, callback] {
            if (callback) callback(tex.get());
        });
        return;
    }
    // What the loader weighs the budget against, as of now.
    d->unusedBytes = d->countUnused();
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
    return it == m_impl->textures.end() ? nullptr : it->second.tex;
}

void TextureCache::removeAllTextures() {
    if (!m_impl) return;
    for (auto& kv : m_impl->textures) kv.second.tex->release();
    m_impl->textures.clear();
    m_impl->unusedBytes = 0;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->cachedPaths.clear();
}

void TextureCache::setMemoryBudget(size_t bytes) {
    Impl* d = impl();
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->budget = bytes;
    }
    d->trim();
}

size_t TextureCache::getMemoryBudget() const { return m_impl ? m_impl->budget : 0; }

void TextureCache::trimToBudget() {
    if (m_impl) m_impl->trim();
}

size_t TextureCache::getCachedBytes() const {
    size_t n = 0;
    if (m_impl)
        for (const auto& kv : m_impl->textures) n += kv.second.tex->byteSize();
    return n;
}

size_t TextureCache::getUnusedBytes() const { return m_impl ? m_impl->countUnused() : 0; }

void TextureCache::waitForAsync() {
    if (!m_impl) return;
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    m_impl->idle.wait(lock, [this] { return m_impl->jobs.empty() && m_impl->busy == 0; });
}

}  // namespace ze
