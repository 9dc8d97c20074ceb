// Helpers shared by the renderer tests: solid and patterned textures, placing transforms,
// temporary folders, PNG files.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Texture.h"
#include "render/Canvas.h"

namespace zetest {

inline ze::Texture* solidTexture(int w, int h, ze::Color4B c) {
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return ze::Texture::createWithPixels(w, h, std::move(px));
}

// Texels with gradients and, by kind, opaque (0), a soft round alpha edge (1) or an alpha ramp (2),
// so that every sampling and blending path shows in the pixels.
inline ze::Texture* patternTexture(int w, int h, int kind) {
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[((size_t)y * w + x) * 4];
            float d = std::hypot(x + 0.5f - w / 2.f, y + 0.5f - h / 2.f) / (w / 2.f);
            p[0] = (uint8_t)(30 + 220 * x / w);
            p[1] = (uint8_t)(240 - 200 * y / h);
            p[2] = (uint8_t)((x * 11 + y * 5) & 255);
            p[3] = kind == 0 ? 255 : kind == 1 ? (uint8_t)std::max(0.f, std::min(255.f, (1.05f - d) * 600))
                                               : (uint8_t)((x * 3 + y * 7) & 255);
        }
    return ze::Texture::createWithPixels(w, h, std::move(px));
}

// Turned by deg degrees, scaled by sx, sy, then moved to (x, y).
inline ze::Affine placed(float x, float y, float deg, float sx, float sy) {
    float r = deg * 3.14159265f / 180;
    ze::Affine a;
    a.a = std::cos(r) * sx;
    a.b = std::sin(r) * sx;
    a.c = -std::sin(r) * sy;
    a.d = std::cos(r) * sy;
    a.tx = x;
    a.ty = y;
    return a;
}

// A folder under the system's temporary folder, removed with its files at the end.
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zolt-render-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        char* d = mkdtemp(buf.data());
        m_path = d ? d : "";
    }
    ~TempDir() {
        if (!m_path.empty()) std::system(("rm -rf '" + m_path + "'").c_str());
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

}  // namespace zetest
