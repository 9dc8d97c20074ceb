// Text for pictures: fonts found through fontconfig, rendered with SDL_ttf onto a Canvas,
// with outline, soft shadow, fitting and word/character wrapping.
#pragma once

#include "Canvas.h"

#include <string>
#include <vector>

namespace resgen {

enum class Lang { Zh, En };

const char* langCode(Lang l);  // "zh" / "en"

// Finds the Latin and CJK fonts. Returns false (with a message on stderr) when one is missing.
bool initFonts();
void closeFonts();
// Closes the fonts opened by the calling thread (call before a worker thread ends).
void releaseThreadFonts();

struct TextStyle {
    Lang lang = Lang::En;
    int size = 32;
    Col color{1, 1, 1, 1};
    Paint paint;              // overrides color when set
    bool bold = true;         // the CJK font has no bold face: it is emboldened
    float outline = 0;        // outline width in pixels
    Col outlineColor{0, 0, 0, 1};
    float shadowBlur = 0;     // > 0 draws a soft shadow
    float shadowDx = 0, shadowDy = 0;
    Col shadowColor{0, 0, 0, 0.35f};
};

// Width and ink height of a single line.
int textWidth(const std::string& text, const TextStyle& st);
// The biggest size up to st.size (and at least minSize) at which the text fits maxWidth.
int fitSize(const std::string& text, TextStyle st, int maxWidth, int minSize = 10);

// Draws one line. (ax, ay) is the anchor inside the text's ink box: (0.5, 0.5) centres it on (x, y).
void drawText(Canvas& c, const std::string& text, const TextStyle& st, float x, float y, float ax = 0.5f,
              float ay = 0.5f);

// Splits text into lines no wider than maxWidth: words for Latin text, characters for CJK;
// "\n" forces a break.
std::vector<std::string> wrapText(const std::string& text, const TextStyle& st, int maxWidth);

// Draws wrapped text centred on x (align 0.5) or from x (align 0), first line's top at y.
// Returns the y below the last line.
float drawParagraph(Canvas& c, const std::string& text, const TextStyle& st, float x, float y, int maxWidth,
                    float lineHeight, float align = 0.5f);

}  // namespace resgen
