// What a picture file says about itself before any decoding: its kind and dimensions, read from
// the first bytes, so that a picture too large to decode is refused without being decoded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ze {

enum class ImageKind { Unknown, Png, Jpeg };

struct ImageHeader {
    ImageKind kind = ImageKind::Unknown;
    int width = 0;
    int height = 0;
};

// The kind and dimensions of a PNG (from its IHDR chunk, which must come first) or a baseline or
// progressive JPEG (from its first frame header); false when the bytes are neither or the header
// is cut short or malformed. Reads at most the bytes given and never decodes.
bool readImageHeader(const uint8_t* data, size_t size, ImageHeader* out);

// True when the picture may be decoded: a PNG or JPEG of at most maxBytes whose header gives
// dimensions from 1 to maxSide each; else false with the reason (for the log).
bool imageWithinLimits(const uint8_t* data, size_t size, size_t maxBytes, int maxSide, std::string* why);

}  // namespace ze
