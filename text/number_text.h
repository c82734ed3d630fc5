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
