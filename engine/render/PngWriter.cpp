// PNG writing with zlib alone: each band of rows is deflated at level 1 as raw deflate data ending
// on a byte boundary (a sync flush), so the bands joined make one valid stream; the Adler-32 sums of
// the bands are combined. Compression threads fall back to the calling thread when none can start.
#include "render/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/Log.h"

namespace ze {

namespace {

const int kLevel = 1;

void putU32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back((uint8_t)(x >> 24));
    v.push_back((uint8_t)(x >> 16));
    v.push_back((uint8_t)(x >> 8));
    v.push_back((uint8_t)x);
}

void putChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t n) {
    putU32(out, (uint32_t)n);
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + n);
    uLong crc = crc32(0L, out.data() + start, (uInt)(n + 4));
    putU32(out, (uint32_t)crc);
}

struct Band {
    int row0 = 0, row1 = 0;
    bool last = false;
    std::vector<uint8_t> data;  // raw deflate bytes
    uLong adler = 1;
    bool ok = false;
};

// Deflates rows [row0, row1) with their filter bytes (0: none).
void compressBand(const uint8_t* rgba, int w, Band& b) {
    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const size_t rowBytes = (size_t)w * 4;
    b.data.resize(deflateBound(&z, (uLong)((rowBytes + 1) * (b.row1 - b.row0))) + 64);
    z.next_out = b.data.data();
    z.avail_out = (uInt)b.data.size();
    uint8_t filter = 0;
    uLong adler = adler32(0L, Z_NULL, 0);
    bool ok = true;
    for (int row = b.row0; row < b.row1 && ok; ++row) {
        const uint8_t* r = rgba + (size_t)row * rowBytes;
        adler = adler32(adler, &filter, 1);
        adler = adler32(adler, r, (uInt)rowBytes);
        z.next_in = &filter;
        z.avail_in = 1;
        ok = deflate(&z, Z_NO_FLUSH) == Z_OK;
        z.next_in = const_cast<uint8_t*>(r);
        z.avail_in = (uInt)rowBytes;
        ok = ok && deflate(&z, Z_NO_FLUSH) == Z_OK && z.avail_in == 0;
    }
    if (ok) {
        int rc = deflate(&z, b.last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = b.last ? rc == Z_STREAM_END : rc == Z_OK;
    }
    b.data.resize(z.total_out);
    deflateEnd(&z);
    b.adler = adler;
    b.ok = ok;
}

}  // namespace

bool encodePNG(const uint8_t* rgba, int w, int h, std::vector<uint8_t>& out) {
    out.clear();
    if (w <= 0 || h <= 0) return false;
    // A few bands: enough to share the work on a small machine, few enough to keep the stream tight.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    int bands = (int)std::min<unsigned>(std::min(cores, 4u), (unsigned)std::max(1, h / 64));
    std::vector<Band> parts(bands);
    for (int i = 0; i < bands; ++i) {
        parts[i].row0 = (int)((long)h * i / bands);
        parts[i].row1 = (int)((long)h * (i + 1) / bands);
        parts[i].last = i == bands - 1;
    }
    std::vector<std::thread> threads;
    for (int i = 1; i < bands; ++i) {
        try {
            threads.emplace_back(compressBand, rgba, w, std::ref(parts[i]));
        } catch (...) {
            break;  // no thread: the rest are compressed here
        }
    }
    compressBand(rgba, w, parts[0]);
    for (size_t i = threads.size() + 1; i < parts.size(); ++i) compressBand(rgba, w, parts[i]);
    for (std::thread& t : threads) t.join();

    std::vector<uint8_t> idat;
    size_t total = 6;
    for (const Band& b : parts) {
        if (!b.ok) return false;
        total += b.data.size();
    }
    idat.reserve(total);
    idat.push_back(0x78);  // deflate, 32 KB window
    idat.push_back(0x01);  // fastest compression; header checksum
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const Band& b : parts) {
        idat.insert(idat.end(), b.data.begin(), b.data.end());
        adler = adler32_combine(adler, b.adler, (z_off_t)((size_t)(b.row1 - b.row0) * ((size_t)w * 4 + 1)));
    }
    putU32(idat, (uint32_t)adler);

    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(idat.size() + 64);
    out.insert(out.end(), sig, sig + 8);
    uint8_t ihdr[13] = {(uint8_t)(w >> 24), (uint8_t)(w >> 16), (uint8_t)(w >> 8), (uint8_t)w,
                        (uint8_t)(h >> 24), (uint8_t)(h >> 16), (uint8_t)(h >> 8), (uint8_t)h,
                        8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, standard filters, no interlace
    putChunk(out, "IHDR", ihdr, sizeof ihdr);
    putChunk(out, "IDAT", idat.data(), idat.size());
    putChunk(out, "IEND", nullptr, 0);
    return true;
}

bool writePNG(const uint8_t* rgba, int w, int h, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!encodePNG(rgba, w, h, bytes)) {
        log("canvas: cannot compress the frame for saving");
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        logText("canvas: cannot write PNG: " + path);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        logText("canvas: cannot write PNG (disk full?): " + path);
        std::remove(path.c_str());
    }
    return ok;
}

}  // namespace ze
