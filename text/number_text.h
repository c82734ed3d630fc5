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

/// The shortest digits of a finite `value` laid out as plain digits, or another form where
/// that takes more than 20 characters; what append_shortest_decimal writes where the
/// library's own shortest form is not plain digits.
inline void append_shortest_decimal_laid_out(std::string& out, double value);

/// For other programs: appends the shortest round-trip text of a finite `value` ("10.62", "75", "0.0001")
/// to `out`, in plain digits unless that takes more than 20 characters ("1e+300");
/// nothing for NaN or infinity, which no output writes as a number. Below 1e15 the
/// library's shortest form, where it chooses plain digits, is exactly that text (the
/// same fewest digits, laid out the same way); the rest (a shorter exponent form such as
/// 1e-05, or a value of 1e15 or more, whose plain form may carry more digits than its
/// shortest) has its digits found in scientific form and laid out from there.
inline void append_shortest_decimal(std::string& out, double value) {
    if (!std::isfinite(value)) return;
    char buf[32];
    const char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    // An exponent form ends in e, its sign and two or three digits.
    const bool exponent_form = end - buf >= 4 && (end[-4] == 'e' || (end - buf >= 5 && end[-5] == 'e'));
    if (std::fabs(value) < 1e15 && !exponent_form) {
        out.append(buf, static_cast<std::size_t>(end - buf));
        return;
    }
    append_shortest_decimal_laid_out(out, value);
}

inline void append_shortest_decimal_laid_out(std::string& out, double value) {
    char sci[32];
    const char* end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[24];
    int count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    const int plain = negative + (exponent >= 0 ? std::max(exponent + 1, count) + (count > exponent + 1)
                                                : 1 - exponent + count);
    if (exponent >= 15 || plain > 20) {
        char buf[400];
        char* fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed).ptr;
        if (fixed - buf > 20) fixed = std::to_chars(buf, buf + sizeof buf, value).ptr;
        out.append(buf, static_cast<std::size_t>(fixed - buf));
        return;
    }
    if (negative) out += '-';
    if (exponent < 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits, static_cast<std::size_t>(count));
    } else if (count <= exponent + 1) {
        out.append(digits, static_cast<std::size_t>(count));
        out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        out.append(digits, static_cast<std::size_t>(exponent + 1));
        out += '.';
        out.append(digits + exponent + 1, static_cast<std::size_t>(count - exponent - 1));
    }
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
