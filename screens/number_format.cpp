#include "screens/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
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

std::string pad_left(std::string text, int width) {
    if (int(text.size()) < width) text.insert(0, std::size_t(width) - text.size(), ' ');
    return text;
}

std::string fixed_text(double value, int decimals) {
    const Decimal d = decimal_of(std::fabs(value));
    std::string scaled = round_digits(d.digits, d.point + decimals);
    scaled.erase(0, std::min(scaled.find_first_not_of('0'), scaled.size()));
    if (int(scaled.size()) < decimals + 1) scaled.insert(0, std::size_t(decimals + 1) - scaled.size(), '0');
    if (decimals > 0) scaled.insert(scaled.size() - std::size_t(decimals), 1, '.');
    return value < 0 ? '-' + scaled : scaled;
}

// `significant` digits of mantissa and a plain exponent: 1.2346E4, -5E-7.
std::string exponent_text(double value, int significant) {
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

// The exponent form with the most digits that fit in `room`; empty when none fits.
std::string widest_exponent_text(double value, int room) {
    constexpr int kMostSignificant = 17;  // all a double holds
    for (int significant = kMostSignificant; significant >= 1; --significant) {
        std::string text = exponent_text(value, significant);
        if (int(text.size()) <= room) return text;
    }
    return {};
}

}  // namespace

// Three stars, right-aligned like a number: neighbouring fields stay apart, and no
// digit can be misread into it.
std::string non_finite_form(int width) {
    return pad_left(std::string(std::size_t(std::clamp(width, 1, 3)), '*'), width);
}

std::string format_fixed(double value, int width, int decimals) {
    if (!std::isfinite(value)) return non_finite_form(width);
    return pad_left(fixed_text(value, std::max(decimals, 0)), width);
}

std::string format_bounded(double value, int width, int decimals, int max_chars) {
    const int field = std::max(std::min(width, max_chars), 1);
    if (!std::isfinite(value)) return non_finite_form(field);
    const std::string fixed = fixed_text(value, std::max(decimals, 0));
    if (int(fixed.size()) <= std::max(max_chars, 1)) return pad_left(fixed, field);
    // One blank stays in front, so the value never runs into the label before it; when
    // not even one digit fits, the shortest exponent form may use the rest of the room.
    std::string text = widest_exponent_text(value, field > 1 ? field - 1 : field);
    if (text.empty()) text = exponent_text(value, 1);
    if (int(text.size()) > std::max(max_chars, 1)) return non_finite_form(field);
    return pad_left(text, field);
}

std::string format_in_field(double value, int width, int decimals) {
    width = std::max(width, 2);
    const int room = width - 1;  // the first column stays blank
    if (!std::isfinite(value)) return non_finite_form(width);
    const std::string fixed = fixed_text(value, std::max(decimals, 0));
    if (int(fixed.size()) <= room) return pad_left(fixed, width);
    const std::string text = widest_exponent_text(value, room);
    return text.empty() ? non_finite_form(width) : pad_left(text, width);
}
