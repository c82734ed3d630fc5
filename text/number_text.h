#pragma once
// Numbers as text, for every output in one place, with '.' as the decimal point
// whatever the locale. A value that cannot be computed (NaN or an infinity) has one
// form per kind of output:
//   text for people (the screen, text and Markdown views, messages): "***"
//   CSV: an empty field (shortest_decimal, through export's csv_field)
//   JSON: null (export's json_cell; nlohmann-json writes a NaN as null too)
// The models let such values flow as NaN or infinity; only these forms decide.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

/// What text for people shows for a value that cannot be computed, as the screen does.
inline constexpr std::string_view kNotComputedText = "***";

/// A finite value in fixed point with `decimals` decimals (none and no point for 0),
/// rounded half away from zero on its shortest decimal (0.125 gives 0.13, as a person
/// rounds what the screen once showed), at least one digit before the point, a minus
/// sign for a negative value, written in full however wide.
std::string decimal_fixed(double value, int decimals);

/// A finite value with `significant` digits of mantissa (at least 1) and a plain
/// exponent, rounded as decimal_fixed: 1.2346E4, -5E-7.
std::string decimal_exponent(double value, int significant);

/// From this size on, text for people writes a value with six significant digits.
inline constexpr double kLargestFixedText = 1e15;

/// For people: decimal_fixed, or "***"; a value that rounds to zero without its sign
/// ("0.00"), and one of kLargestFixedText or more as significant_text(value, 6) does
/// ("1e+308"), so that no column is widened to hundreds of digits.
std::string fixed_text(double value, int decimals);

/// For people: fixed_text with the zeros after the last significant decimal (and a
/// bare point) left off: "12", "3.5", "0.0625".
std::string trimmed_text(double value, int decimals);

/// For people: a frequency in MHz with three decimals, or four when the fourth is not
/// zero, as band edges need: "1.800", "5.3515".
std::string mhz_text(double mhz);

/// For people: `digits` significant digits in the shorter of the fixed and the
/// exponent form, as printf's %g writes them: "7.1", "0.0125", "1.5e+07"; or "***".
std::string significant_text(double value, int digits);

/// For people: six significant digits, enough to read a value by and to quote an
/// input back: "14.15", "31.401", "1e-05"; or "***".
std::string readable_text(double value);

/// For other programs: `value` to at most `decimals` places, rounded on its binary
/// value as std::to_chars rounds, the zeros after the last significant decimal left off
/// and never "-0": "12", "3.5", "-0.25"; "" for NaN or infinity.
std::string shortest_fixed(double value, int decimals);

/// The room write_shortest_decimal may fill.
inline constexpr std::size_t kShortestDecimalRoom = 32;

/// The shortest round-trip digits of a finite value in scientific form: -d.ddde-XX.
struct ShortestDigits {
    bool negative = false;
    char digits[20];   ///< significant digits, without the point
    int count = 0;     ///< how many
    int exponent = 0;  ///< of the first digit
};

/// The digits and exponent of a scientific form [text, end), as std::to_chars writes it.
inline ShortestDigits digits_of_scientific(const char* text, const char* end) {
    ShortestDigits d;
    const char* p = text;
    d.negative = *p == '-';
    if (d.negative) ++p;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') d.digits[d.count++] = *p;
    const bool below_one = p + 1 < end && p[1] == '-';
    for (p += 2; p < end; ++p) d.exponent = 10 * d.exponent + (*p - '0');
    if (below_one) d.exponent = -d.exponent;
    return d;
}

/// Writes `value` (whose shortest digits are `d`) at `at` as append_shortest_decimal
/// does where the library's own shortest form is not plain digits, and returns the end.
inline char* write_laid_out(char* at, const ShortestDigits& d, double value) {
    const int count = d.count, exponent = d.exponent;
    const int plain = d.negative + (exponent >= 0 ? std::max(exponent + 1, count) + (count > exponent + 1)
                                                  : 1 - exponent + count);
    if (exponent >= 15 || plain > 20) {
        char buf[400];
        char* fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed).ptr;
        if (fixed - buf > 20) fixed = std::to_chars(buf, buf + sizeof buf, value).ptr;
        const auto n = static_cast<std::size_t>(fixed - buf);
        std::copy_n(buf, n, at);
        return at + n;
    }
    if (d.negative) *at++ = '-';
    if (exponent < 0) {
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -exponent - 1, '0');
        return std::copy_n(d.digits, count, at);
    }
    if (count <= exponent + 1) {
        at = std::copy_n(d.digits, count, at);
        return std::fill_n(at, exponent + 1 - count, '0');
    }
    at = std::copy_n(d.digits, exponent + 1, at);
    *at++ = '.';
    return std::copy_n(d.digits + exponent + 1, count - exponent - 1, at);
}

/// The shortest digits of a finite `value` laid out as plain digits, or another form where
/// that takes more than 20 characters, found from its scientific form: what
/// append_shortest_decimal writes where the library's own shortest form is not plain digits.
inline void append_shortest_decimal_laid_out(std::string& out, double value) {
    char sci[kShortestDecimalRoom], text[kShortestDecimalRoom];
    const char* end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    out.append(text, static_cast<std::size_t>(write_laid_out(text, digits_of_scientific(sci, end), value) - text));
}

/// For other programs: writes the shortest round-trip text of a finite `value` ("10.62",
/// "75", "0.0001") at `at`, which has kShortestDecimalRoom bytes of room, and returns
/// its end: plain digits unless that takes more than 20 characters ("1e+300"); nothing
/// for NaN or infinity, which no output writes as a number. Below 1e15 the library's
/// shortest form, where it chooses plain digits, is exactly that text (the same fewest
/// digits, laid out the same way); where it chooses the exponent form (1e-05) its digits
/// are laid out from there; a value of 1e15 or more, whose plain form may carry more
/// digits than its shortest, has its digits found in scientific form.
inline char* write_shortest_decimal(char* at, double value) {
    if (!std::isfinite(value)) return at;
    char* end = std::to_chars(at, at + kShortestDecimalRoom, value).ptr;
    // An exponent form ends in e, its sign and two or three digits.
    const bool exponent_form = end - at >= 4 && (end[-4] == 'e' || (end - at >= 5 && end[-5] == 'e'));
    if (std::fabs(value) < 1e15 && !exponent_form) return end;
    if (exponent_form) return write_laid_out(at, digits_of_scientific(at, end), value);
    char sci[kShortestDecimalRoom];
    const char* sci_end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    return write_laid_out(at, digits_of_scientific(sci, sci_end), value);
}

/// For other programs: appends write_shortest_decimal's text of `value` to `out`.
inline void append_shortest_decimal(std::string& out, double value) {
    char text[kShortestDecimalRoom];
    out.append(text, static_cast<std::size_t>(write_shortest_decimal(text, value) - text));
}

/// For other programs: the shortest round-trip text of a finite `value`, as
/// append_shortest_decimal writes it; "" for NaN or infinity. Also what a message
/// quotes back of an input, which is always finite there.
inline std::string shortest_decimal(double value) {
    std::string text;
    append_shortest_decimal(text, value);
    return text;
}


/// The shortest plain decimal within 1e-12 of `value` (relative, for values above 1):
/// what a value stepped by repeated additions was meant to be, "20.05" for
/// 20.050000000000008. "" for NaN or infinity.
std::string near_decimal(double value);
