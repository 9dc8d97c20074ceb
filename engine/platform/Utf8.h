// UTF-8 for text that comes from outside (servers, files, names): a strict decoder and the three
// forms such text is shown, logged and answered in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ze {

// Length (1 to 4) of the well-formed UTF-8 character at s (at most n bytes), with its code point in
// *cp; 0 when the bytes there are not one (overlong form, surrogate, beyond U+10FFFF, stray or cut
// continuation byte).
int utf8Next(const char* s, size_t n, uint32_t* cp);

// Text for a label: each ill-formed byte becomes U+FFFD, control and
// format characters (C0, DEL, C1, bidirectional marks, zero-width and other invisible ones) are
// dropped. The result is at most maxBytes long, cut at a character boundary.
std::string utf8Displayable(const std::string& text, size_t maxBytes = std::string::npos);

// Text for one log line: control bytes (below 0x20 and 0x7f) as \xNN, so outside text can neither
// colour a terminal nor start a line of its own.
std::string escapeControlBytes(const std::string& text);

// Always well-formed UTF-8: each byte that is not part of a well-formed character becomes the
// prefix and two hex digits (\xNN by default; inside a JSON string the prefix is a backslash
// escaped for JSON, then x).
std::string utf8Escaped(const std::string& text, const char* prefix = "\\x");

}  // namespace ze
