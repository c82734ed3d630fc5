#include "export/svg_document.h"

#include "text/utf8.h"

namespace plot {

std::string xml_text(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                case '\t': case '\n': case '\r': out += ' '; break;
                default: out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
            }
            ++i;
        } else if (const Utf8Char u = decode_utf8(in, i); u.length && u.code != 0xFFFE && u.code != 0xFFFF) {
            out.append(in.substr(i, u.length));  // U+FFFE and U+FFFF are no characters to XML
            i += u.length;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

std::size_t char_count(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace plot
