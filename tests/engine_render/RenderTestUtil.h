// Helpers shared by the renderer tests: solid textures, temporary folders, PNG files.
#pragma once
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
