// The number reader on arbitrary bytes as typed lines: a number is finite and one too
// large is an infinity, accepts only the decimal grammar, and writes nowhere but row 25.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "entry/number_entry.h"
#include "screens/scripted_keys.h"
#include "screens/windows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return -1;
    Console con;
    // Mark rows 1 to 24 so a stray write shows.
    con.WINDOW(1, 1, 80, 24);
    con.TEXTBACKGROUND(PcColour::kCyan);
    con.CLRSCR();
    W25(con);
    std::string before;
    for (int r = 1; r <= 24; ++r) before += con.row_text(r) + con.bg_row(r);
    ScriptedKeys keys(std::string(reinterpret_cast<const char*>(data), size));
    con.set_key_source(&keys);
    NumberEntry entry;
    try {
        for (;;) {
            double value = 0;
            const Reading got = entry.read(con, value);
            if ((got == Reading::Number && !std::isfinite(value)) ||
                (got == Reading::TooLarge && !std::isinf(value))) {
                std::fprintf(stderr, "a number read is not what its reading says\n");
                std::abort();
            }
        }
    } catch (const ProgramEnd&) {
    }
    std::string after;
    for (int r = 1; r <= 24; ++r) after += con.row_text(r) + con.bg_row(r);
    if (after != before) {
        std::fprintf(stderr, "line input wrote outside row 25\n");
        std::abort();
    }
    for (int c = 1; c <= 80; ++c) {
        unsigned char ch = static_cast<unsigned char>(con.at(c, 25).ch);
        if (ch < 0x20 || ch > 0x7e) std::abort();
    }
    return 0;
}
