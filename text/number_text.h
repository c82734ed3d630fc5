#pragma once
// Numbers written for other programs: the shortest decimal that reads back to the same
// double, "." as the decimal point whatever the locale (std::to_chars ignores it).

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstddef>
#include <string>

/// Appends the shortest round-trip text of a finite `value` ("10.62", "75", "0.0001")
/// to `out`, in plain digits unless that takes more than 20 characters ("1e+300");
/// nothing for NaN or infinity, which no output writes as a number. The shortest digits
/// are found once, in scientific form, and laid out as plain digits from there; only
/// a value of 1e15 or more, whose plain form may carry more digits than its shortest,
/// or one too long for plain digits is written a second way.
inline void append_shortest_decimal(std::string& out, double value) {
    if (!std::isfinite(value)) return;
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

/// The shortest round-trip text of a finite `value`, as append_shortest_decimal writes
/// it; "" for NaN or infinity.
inline std::string shortest_decimal(double value) {
    std::string text;
    append_shortest_decimal(text, value);
    return text;
}

/// The shortest plain decimal within 1e-12 of `value` (relative, for values above 1):
/// what a value stepped by repeated additions was meant to be, "20.05" for
/// 20.050000000000008. "" for NaN or infinity.
inline std::string near_decimal(double value) {
    if (!std::isfinite(value)) return {};
    const double tolerance = 1e-12 * std::fmax(1.0, std::fabs(value));
    for (int digits = 1; digits <= 17; ++digits) {
        char buf[64];
        const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                       digits - 1).ptr;
        double back = 0;
        std::from_chars(buf, end, back);
        if (std::fabs(back - value) <= tolerance) return shortest_decimal(back);
    }
    return shortest_decimal(value);
}
