// Fast PNG encoding of RGBA frames: a low zlib level, rows unfiltered, bands of rows compressed on
// several threads into one zlib stream (screenshots are taken by the hundred in tests).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ze {

// The PNG file bytes of w x h RGBA pixels (top row first, stride w * 4); false when zlib fails.
bool encodePNG(const uint8_t* rgba, int w, int h, std::vector<uint8_t>& out);
// Encodes and writes the file; false with a log line on failure.
bool writePNG(const uint8_t* rgba, int w, int h, const std::string& path);

}  // namespace ze
