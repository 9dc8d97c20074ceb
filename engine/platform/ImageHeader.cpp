// Picture headers: PNG's IHDR and JPEG's frame header, read byte by byte with every length checked.
#include "platform/ImageHeader.h"

#include <cstring>

namespace ze {

namespace {

uint32_t be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }
uint32_t be16(const uint8_t* p) { return (uint32_t)p[0] << 8 | p[1]; }

bool readPng(const uint8_t* d, size_t n, ImageHeader* out) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the IHDR chunk: length 13, type, width, height, ...
    if (n < 8 + 8 + 13 || std::memcmp(d, kSig, 8) != 0) return false;
    if (be32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    uint32_t w = be32(d + 16), h = be32(d + 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    out->kind = ImageKind::Png;
    out->width = (int)w;
    out->height = (int)h;
    return true;
}

// Start-of-frame markers of every coding (baseline, extended, progressive, lossless, arithmetic);
// C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) are not frames.
bool isFrameMarker(uint8_t m) { return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc; }

bool readJpeg(const uint8_t* d, size_t n, ImageHeader* out) {
    if (n < 4 || d[0] != 0xff || d[1] != 0xd8) return false;
    size_t pos = 2;
    while (pos < n) {
        if (d[pos] != 0xff) return false;  // segments follow one another with nothing between
        while (pos < n && d[pos] == 0xff) ++pos;  // fill bytes
        if (pos >= n) return false;
        uint8_t marker = d[pos++];
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
        if (marker == 0xd9 || marker == 0xda) return false;  // end, or scan data before any frame
        if (pos + 2 > n) return false;
        uint32_t len = be16(d + pos);
        if (len < 2 || len > n - pos) return false;
        if (isFrameMarker(marker)) {
            // Length, precision, height, width, components.
            if (len < 8) return false;
            uint32_t h = be16(d + pos + 3), w = be16(d + pos + 5);
            // A height of 0 means "given later by a DNL marker": no size to check, so no picture.
            if (w == 0 || h == 0) return false;
            out->kind = ImageKind::Jpeg;
            out->width = (int)w;
            out->height = (int)h;
            return true;
        }
        pos += len;
    }
    return false;
}

}  // namespace

bool readImageHeader(const uint8_t* data, size_t size, ImageHeader* out) {
    ImageHeader h;
    if (!data || !(readPng(data, size, &h) || readJpeg(data, size, &h))) return false;
    if (out) *out = h;
    return true;
}

bool imageWithinLimits(const uint8_t* data, size_t size, size_t maxBytes, int maxSide, std::string* why) {
    auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (size > maxBytes) return refuse("larger than " + std::to_string(maxBytes) + " bytes");
    ImageHeader h;
    if (!readImageHeader(data, size, &h)) return refuse("not a PNG or JPEG picture");
    if (h.width > maxSide || h.height > maxSide)
        return refuse(std::to_string(h.width) + " x " + std::to_string(h.height) + " is larger than " +
                      std::to_string(maxSide) + " x " + std::to_string(maxSide));
    return true;
}

}  // namespace ze
