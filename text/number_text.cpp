#include "text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// A finite magnitude as its shortest round-trip decimal digits: 0.digits x 10^point.
// Rounding this digit string, not the binary value, is what makes 0.125 go to 0.13.
struct Decimal {
    std::string digits;  ///< significant digits, no leading zero; empty for zero
    int point = 0;       ///< how many of them stand before the decimal point
};

Decimal decimal_of(double magnitude) {
    Decimal d;
    if (magnitude == 0) return d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = text.find('e');
    for (char ch : text.substr(0, e))
        if (ch != '.') d.digits += ch;
    int exponent = 0;
    std::string_view exp_text = text.substr(e + 1);
    if (exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    d.point = exponent + 1;
    return d;
}

// The first `keep` digits (zeros appended when there are fewer), rounded half away from
// zero on the first digit dropped; a carry out of the top adds a leading '1'.
std::string round_digits(const std::string& digits, int keep) {
    if (keep < 0) return {};
    std::string kept = digits.substr(0, std::min<std::size_t>(digits.size(), std::size_t(keep)));
    kept.resize(std::size_t(keep), '0');
    if (std::size_t(keep) >= digits.size() || digits[std::size_t(keep)] < '5') return kept;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return kept;
        }
        *it = '0';
    }
    return '1' + kept;
}

// "12.500" to "12.5", "3.000" to "3"; a text without a point stays as it is.
std::string without_trailing_zeros(std::string text) {
    if (text.find('.') == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

std::string decimal_fixed(double value, int decimals) {
    decimals = std::max(decimals, 0);
    const Decimal d = decimal_of(std::fabs(value));
    std::string scaled = round_digits(d.digits, d.point + decimals);
    scaled.erase(0, std::min(scaled.find_first_not_of('0'), scaled.size()));
    if (int(scaled.size()) < decimals + 1) scaled.insert(0, std::size_t(decimals + 1) - scaled.size(), '0');
    if (decimals > 0) scaled.insert(scaled.size() - std::size_t(decimals), 1, '.');
    return value < 0 ? '-' + scaled : scaled;
}

std::string decimal_exponent(double value, int significant) {
    significant = std::max(significant, 1);
    Decimal d = decimal_of(std::fabs(value));
    if (d.digits.empty()) d = Decimal{"0", 1};
    std::string mantissa = round_digits(d.digits, significant);
    int exponent = d.point - 1;
    if (int(mantissa.size()) > significant) {
        mantissa.pop_back();
        ++exponent;
    }
    if (significant > 1) mantissa.insert(1, 1, '.');
    return (value < 0 ? "-" : "") + mantissa + 'E' + std::to_string(exponent);
}

std::string fixed_text(double value, int decimals) {
    if (!std::isfinite(value)) return std::string(kNotComputedText);
    // Far beyond any figure of an installation (a measured R of 1e308) the fixed form
    // runs to hundreds of digits and widens every column it stands in.
    if (std::fabs(value) >= kLargestFixedText) return significant_text(value, 6);
    std::string text = decimal_fixed(value, decimals);
    // What rounds to zero is zero: "0.00", never "-0.00".
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string trimmed_text(double value, int decimals) {
    return without_trailing_zeros(fixed_text(value, decimals));
}

std::string mhz_text(double mhz) {
    std::string text = fixed_text(mhz, 4);
    if (text.size() > 1 && text.back() == '0') text.pop_back();
    return text;
}

std::string significant_text(double value, int digits) {
    if (!std::isfinite(value)) return std::string(kNotComputedText);
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits).ptr;
    return std::string(buf, end);
}

std::string readable_text(double value) { return significant_text(value, 6); }

std::string shortest_fixed(double value, int decimals) {
    if (!std::isfinite(value)) return {};
    char buf[400];  // room for the widest double in fixed form
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::max(decimals, 0)).ptr;
    const std::string text = without_trailing_zeros(std::string(buf, end));
    return text == "-0" ? "0" : text;
}

std::string near_decimal(double value) {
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
