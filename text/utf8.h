#pragma once
// The one UTF-8 decoder for text from outside the program, with the same rules whether
// a whole string is walked (a station's name on its way into a message or a plot) or
// keys arrive one byte at a time (the number reader). Well-formed means what the UTF-8
// standard says: no overlong form, no surrogate, nothing beyond U+10FFFF.

#include <cstddef>
#include <string_view>

/// How many bytes a character beginning with `lead` takes: 1 for ASCII, 2 to 4 for a
/// lead byte, 0 for a byte no well-formed character begins with (a continuation byte,
/// C0, C1, F5 to FF).
std::size_t utf8_length(unsigned char lead);

/// Whether `next` may follow `lead` and `taken` continuation bytes after it: 80 to BF,
/// narrowed for the first one after E0, ED, F0 and F4, where the rest of that range would
/// make an overlong form, a surrogate or a code point beyond U+10FFFF.
bool utf8_continues(unsigned char lead, std::size_t taken, unsigned char next);

/// One decoded character: its code point and how many bytes it took.
struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;  ///< 0: the bytes there are not a well-formed character
};

/// The character whose bytes begin at `text[i]`; a length of 0 when they are not one
/// (a stray byte, an ill-formed sequence, one cut short).
Utf8Char decode_utf8(std::string_view text, std::size_t i);

/// UTF-8 read one byte at a time, by the rules above. Each byte either continues the
/// character begun before it or begins another: a byte that may not continue the open
/// character begins one of its own, so an overlong form or a surrogate gives a
/// beginning per byte. A character cut short by a byte that begins another counts as
/// one, since its first bytes were taken as they came.
class Utf8Stream {
public:
    /// True when `byte` continues the character before it, false when it begins one.
    bool continues(unsigned char byte);

private:
    unsigned char lead_ = 0;
    std::size_t taken_ = 0;   ///< continuation bytes after lead_ so far
    std::size_t length_ = 0;  ///< bytes lead_ announced; 0 once nothing is open
};
