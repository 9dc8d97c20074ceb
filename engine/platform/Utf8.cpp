// Strict UTF-8 decoding and the displayable, log-safe and always-valid forms of outside text.
#include "platform/Utf8.h"

namespace ze {

namespace {

// Writes exactly two lowercase digits after the prefix, high half first: byte 0x1b gives \x1b by
// default.
void appendHex(std::string& out, unsigned char b, const char* prefix = "\\x") {
    static const char kHex[] = "0123456789abcdef";
    out += prefix;
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

// Characters with no glyph of their own that can reorder, hide or break the text around them.
bool invisible(uint32_t cp) {
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) return true;  // C0, DEL, C1
    if (cp == 0xad || cp == 0x61c || cp == 0x6dd || cp == 0x70f || cp == 0x180e || cp == 0xfeff) return true;
    if (cp >= 0x600 && cp <= 0x605) return true;
    if (cp >= 0x200b && cp <= 0x200f) return true;  // zero-width and direction marks
    if (cp >= 0x2028 && cp <= 0x202e) return true;  // line/paragraph separators, embeddings
    if (cp >= 0x2060 && cp <= 0x206f) return true;  // word joiner, isolates, deprecated formats
    if (cp >= 0xfff9 && cp <= 0xfffb) return true;
    if (cp == 0x110bd || cp == 0x110cd || (cp >= 0x13430 && cp <= 0x1343f)) return true;
    if (cp >= 0x1bca0 && cp <= 0x1bca3) return true;
    if (cp >= 0x1d173 && cp <= 0x1d17a) return true;
    if (cp == 0xe0001 || (cp >= 0xe0020 && cp <= 0xe007f)) return true;  // tags
    return false;
}

}  // namespace

// Zero means no character was consumed and *cp is untouched; the callers below then step over one
// byte themselves, so their loops still advance.
int utf8Next(const char* s, size_t n, uint32_t* cp) {
    if (n == 0) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    unsigned char c = p[0];
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    int len;
    uint32_t v, min;
    // The lead byte fixes the length and gives the top bits; min is the smallest code point that
    // needs that length. E2 82 AC starts with v = 2, then becomes 0x82 and 0x20ac.
    if (c >= 0xc2 && c <= 0xdf) {
        len = 2, v = c & 0x1f, min = 0x80;
    } else if (c >= 0xe0 && c <= 0xef) {
        len = 3, v = c & 0x0f, min = 0x800;
    } else if (c >= 0xf0 && c <= 0xf4) {
        len = 4, v = c & 0x07, min = 0x10000;
    } else {
        return 0;  // continuation byte, C0/C1 (always overlong) or F5..FF
    }
    // Checked before the loop, so a character cut off at the end of the text never causes a read
    // past n.
    if (n < (size_t)len) return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xc0) != 0x80) return 0;
        v = v << 6 | (p[i] & 0x3f);
    }
    // The lead byte alone can't rule these out: E0 80 80 yields 0 (below min), ED A0 80 yields
    // 0xd800, F4 90 80 80 yields 0x110000.
    if (v < min || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) return 0;
    *cp = v;
    return len;
}

std::string utf8Displayable(const std::string& text, size_t maxBytes) {
    static const char kReplacement[] = "\xef\xbf\xbd";
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        uint32_t cp = 0;
        int len = utf8Next(text.data() + i, text.size() - i, &cp);
        const char* piece = text.data() + i;
        size_t pieceLen = (size_t)len;
        // The output grows by three bytes but the input advances by one, so a cut E2 82 becomes
        // two replacement characters.
        if (len == 0) {
            piece = kReplacement;
            pieceLen = 3;
            len = 1;
        } else if (invisible(cp)) {
            i += (size_t)len;
            continue;
        }
        // Ends the text at the first piece that doesn't fit, even if a shorter one follows: with
        // maxBytes 3, "a€b" gives "a".
        if (maxBytes != std::string::npos && out.size() + pieceLen > maxBytes) break;
        out.append(piece, pieceLen);
        i += (size_t)len;
    }
    return out;
}

std::string escapeControlBytes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Unsigned, because a signed char would make bytes from 0x80 up negative and escape them as
    // control bytes; here they pass unchanged.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f)
            appendHex(out, c);
        else
            out += (char)c;
    }
    return out;
}

// Control characters are well-formed, so they pass through as they are; only undecodable bytes are
// escaped.
std::string utf8Escaped(const std::string& text, const char* prefix) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint32_t cp = 0;
        int len = utf8Next(text.data() + i, text.size() - i, &cp);
        if (len == 0) {
            appendHex(out, (unsigned char)text[i], prefix);
            ++i;
        } else {
            out.append(text, i, (size_t)len);
            i += (size_t)len;
        }
    }
    return out;
}

}  // namespace ze
