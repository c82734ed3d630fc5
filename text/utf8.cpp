#include "text/utf8.h"

std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool utf8_continues(unsigned char lead, std::size_t taken, unsigned char next) {
    if ((next & 0xC0) != 0x80) return false;
    if (taken > 0) return true;
    switch (lead) {
        case 0xE0: return next >= 0xA0;  // below: overlong
        case 0xED: return next < 0xA0;   // above: the surrogates
        case 0xF0: return next >= 0x90;  // below: overlong
        case 0xF4: return next < 0x90;   // above: beyond U+10FFFF
        default: return true;
    }
}

Utf8Char decode_utf8(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    const std::size_t n = utf8_length(lead);
    if (n == 0 || i + n > text.size()) return {};
    char32_t code = n == 1 ? lead : lead & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        if (!utf8_continues(lead, k - 1, byte(i + k))) return {};
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    return {code, n};
}

bool Utf8Stream::continues(unsigned char byte) {
    if (length_ > 0 && utf8_continues(lead_, taken_, byte)) {
        if (++taken_ + 1 == length_) length_ = 0;  // the character is complete
        return true;
    }
    lead_ = byte;
    taken_ = 0;
    length_ = utf8_length(byte) > 1 ? utf8_length(byte) : 0;
    return false;
}
