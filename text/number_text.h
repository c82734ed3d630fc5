#pragma once
// Numbers written for other programs: the shortest decimal that reads back to the same
// double, "." as the decimal point whatever the locale (std::to_chars ignores it).

#include <charconv>
#include <cmath>
#include <string>

/// The shortest round-trip text of a finite `value` ("10.62", "75", "0.0001"), in
/// plain digits unless that takes more than 20 characters ("1e+300"); "" for NaN or
/// infinity, which no output writes as a number.
inline std::string shortest_decimal(double value) {
    if (!std::isfinite(value)) return {};
    char buf[400];
    auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed).ptr;
    if (end - buf > 20) end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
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
