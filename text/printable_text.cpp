#include "text/printable_text.h"

#include "text/utf8.h"

namespace {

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
        const Utf8Char d = decode_utf8(text, i);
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

namespace {

// A spreadsheet opening the file takes a field that begins with one of these as a formula.
constexpr std::string_view kFormulaStarts = "=+-@";

}  // namespace

bool spreadsheet_text_unchanged(std::string_view text) {
    if (!text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    return true;
}

std::string spreadsheet_text(std::string_view text) {
    std::string shown = printable_text(text);
    if (!shown.empty() && kFormulaStarts.find(shown.front()) != std::string_view::npos) shown.insert(0, 1, '\'');
    return shown;
}
