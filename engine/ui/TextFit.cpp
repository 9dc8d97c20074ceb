// Text fitting for labels that show text of unknown length (names and texts from a server).
#include "ui/TextFit.h"

#include <cmath>
#include <vector>

#include "core/Label.h"
#include "ui/Widgets.h"

namespace ze {

namespace {

const char* const kEllipsis = "\xE2\x80\xA6";  // U+2026

bool fits(const std::string& text, const TextStyle& style, float maxWidth, float maxHeight) {
    Size s = FontManager::getInstance()->measureText(text, style);
    // A wrapping box reports its own width; what overflows it shows in the height.
    if (style.box.width <= 0 && s.width > maxWidth + 0.5f) return false;
    if (maxHeight > 0 && s.height > maxHeight + 0.5f) return false;
    return true;
}

// Byte offsets where each UTF-8 character starts, plus the end.
std::vector<size_t> charStarts(const std::string& text) {
    std::vector<size_t> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (((unsigned char)text[i] & 0xC0) != 0x80) out.push_back(i);
    }
    out.push_back(text.size());
    return out;
}

std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.pop_back();
    return s;
}

}  // namespace

TextFitResult fitText(const std::string& text, const TextStyle& style, float maxWidth, float maxHeight,
                      float minSize) {
    TextFitResult out;
    out.text = text;
    out.fontSize = style.fontSize;
    if (maxWidth <= 0 || text.empty()) return out;
    if (minSize <= 0 || minSize > style.fontSize) minSize = style.fontSize;

    TextStyle probe = style;
    for (float size = style.fontSize; size >= minSize - 0.001f; size -= 1) {
        probe.fontSize = size;
        if (fits(text, probe, maxWidth, maxHeight)) {
            out.fontSize = size;
            return out;
        }
    }
    // Still too long at the smallest size: the longest prefix that fits with the ellipsis.
    probe.fontSize = minSize;
    out.fontSize = minSize;
    out.cut = true;
    std::vector<size_t> starts = charStarts(text);
    size_t lo = 0, hi = starts.size() - 1;  // characters kept; lo always fits (an ellipsis alone)
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (fits(trimRight(text.substr(0, starts[mid])) + kEllipsis, probe, maxWidth, maxHeight)) lo = mid;
        else hi = mid - 1;
    }
    out.text = trimRight(text.substr(0, starts[lo])) + kEllipsis;
    return out;
}

std::string fitTextTail(const std::string& text, const TextStyle& style, float maxWidth) {
    if (maxWidth <= 0 || fits(text, style, maxWidth, 0)) return text;
    std::vector<size_t> starts = charStarts(text);
    size_t lo = 0, hi = starts.size() - 1;  // characters dropped from the front; dropping all fits
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (fits(kEllipsis + text.substr(starts[mid]), style, maxWidth, 0)) hi = mid;
        else lo = mid + 1;
    }
    return kEllipsis + text.substr(starts[lo]);
}

namespace {

// The fit measured in the label's own font and wrapping box.
TextFitResult fitFor(const Label* inner, const std::string& text, float fontSize, float minSize, float maxWidth,
                     float maxHeight) {
    TextStyle style;
    style.fontName = inner->getSystemFontName();
    style.fontSize = fontSize;
    // Only the wrapping width: a fixed box height would be measured back as the text's height,
    // and every text would seem to fit.
    Size box = inner->getDimensions();
    style.box = Size(box.width, 0);
    return fitText(text, style, maxWidth, maxHeight, minSize);
}

}  // namespace

bool fitLabel(Label* label, const std::string& text, float fontSize, float minSize, float maxWidth,
              float maxHeight) {
    if (!label) return false;
    TextFitResult r = fitFor(label, text, fontSize, minSize, maxWidth, maxHeight);
    label->setSystemFontSize(r.fontSize);
    label->setString(r.text);
    return !r.cut;
}

bool fitLabel(ui::Text* label, const std::string& text, float fontSize, float minSize, float maxWidth,
              float maxHeight) {
    if (!label || !label->getVirtualRenderer()) return false;
    TextFitResult r = fitFor(label->getVirtualRenderer(), text, fontSize, minSize, maxWidth, maxHeight);
    label->setFontSize(r.fontSize);
    label->setString(r.text);
    return !r.cut;
}

}  // namespace ze
