// Text rendering: system fonts found through fontconfig, a CJK fallback for glyphs the Latin font
// lacks, line breaking inside a box (CJK text breaks between any two characters).
#pragma once
#include <string>

#include "core/Types.h"

namespace ze {

class Texture;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextStyle {
    std::string fontName;  // "Arial", "" for the default sans font
    float fontSize = 24;   // design units
    Size box;              // 0 x 0: one line per '\n', no wrapping; width > 0 wraps at that width
    TextHAlignment hAlign = TextHAlignment::LEFT;
    TextVAlignment vAlign = TextVAlignment::TOP;
};

class FontManager {
public:
    static FontManager* getInstance();
    // White text with alpha coverage (the label tints it), sized to the text or to the box.
    // Returns null when no font can be found; an empty text gives null too. The same text in the
    // same style is rasterised once: later calls return the cached texture (autoreleased, so it
    // lives at least until the pool drains; retain it to keep it).
    Texture* renderText(const std::string& utf8, const TextStyle& style);
    // The cache keeps every text a label holds, and of the texts nothing else holds the most
    // recently used within a budget of texel bytes (1 MB unless set); older ones are dropped.
    void setCacheBudget(size_t bytes);
    size_t cachedTexts() const;
    void clearCache();
    // Size the text would take.
    Size measureText(const std::string& utf8, const TextStyle& style);

    ~FontManager();

private:
    FontManager() = default;
    struct Cache;
    Cache* cache();
    Texture* rasterise(const std::string& utf8, const TextStyle& style);
    Cache* m_cache = nullptr;
};

}  // namespace ze
