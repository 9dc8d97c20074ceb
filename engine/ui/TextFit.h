// Fitting a text into a fixed box: the font shrinks step by step down to a minimum size, and what
// still does not fit is cut at a character boundary and ends with an ellipsis.
#pragma once
#include <string>

#include "core/Types.h"
#include "platform/Font.h"

namespace ze {

class Label;
namespace ui {
class Text;
}

struct TextFitResult {
    std::string text;      // the text to show: the whole text, or a prefix ending in "…"
    float fontSize = 0;    // between the minimum and the wanted size
    bool cut = false;      // true when the text had to be shortened
};

// The largest font size from style.fontSize down to minSize (whole steps) at which the text fits
// into maxWidth (and maxHeight when it is above 0); at minSize, the longest prefix plus "…" that
// fits. A maxWidth of 0 or less fits anything. Measures through the font manager; engine thread.
TextFitResult fitText(const std::string& text, const TextStyle& style, float maxWidth, float maxHeight,
                      float minSize);

// The end of the text, behind an ellipsis, that fits into maxWidth at the style's own size; the
// whole text when it fits. For a field whose typing goes on at its end. Engine thread.
std::string fitTextTail(const std::string& text, const TextStyle& style, float maxWidth);

// Sets the label's text and font size so that it fits; the label's own font name and wrapping box
// are used for measuring. Returns true when the whole text is shown.
bool fitLabel(Label* label, const std::string& text, float fontSize, float minSize, float maxWidth,
              float maxHeight = 0);
bool fitLabel(ui::Text* label, const std::string& text, float fontSize, float minSize, float maxWidth,
              float maxHeight = 0);

}  // namespace ze
