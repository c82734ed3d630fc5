#include "export/printable_text.h"

namespace {

/// The code point of the well-formed UTF-8 sequence at `s[i]` and its length, or a
/// length of 0 when the bytes there are not one (a stray byte, an overlong form, a
/// surrogate, beyond U+10FFFF, cut short).
struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;
};

Decoded decode(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    const std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return {};
    char32_t code = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {};
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if ((n == 3 && code < 0x800) || (n == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return {code, n};
}

/// Characters that are not controls by byte but still steer a terminal's output: the
/// C1 controls (U+009B is CSI on many terminals), the marks and overrides that reorder
/// the text around them, and the separators that start a new line.
bool steers_the_terminal(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string printable_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '\t' || c == '\n' || c == '\r')
                out += ' ';
            else
                out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
            ++i;
            continue;
        }
        const Decoded d = decode(text, i);
        if (d.length == 0) {
            out += '?';
            ++i;
            continue;
        }
        if (steers_the_terminal(d.code))
            out += '?';
        else
            out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}
