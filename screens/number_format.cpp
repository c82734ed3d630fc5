#include "screens/number_format.h"

#include <algorithm>
#include <cmath>

#include "text/number_text.h"

namespace {

std::string pad_left(std::string text, int width) {
    if (int(text.size()) < width) text.insert(0, std::size_t(width) - text.size(), ' ');
    return text;
}

// The exponent form with the most digits that fit in `room`; empty when none fits.
std::string widest_exponent_text(double value, int room) {
    constexpr int kMostSignificant = 17;  // all a double holds
    for (int significant = kMostSignificant; significant >= 1; --significant) {
        std::string text = decimal_exponent(value, significant);
        if (int(text.size()) <= room) return text;
    }
    return {};
}

}  // namespace

// Three stars, right-aligned like a number: neighbouring fields stay apart, and no
// digit can be misread into it.
std::string non_finite_form(int width) {
    return pad_left(std::string(kNotComputedText.substr(0, std::size_t(std::clamp(width, 1, 3)))), width);
}

std::string format_fixed(double value, int width, int decimals) {
    if (!std::isfinite(value)) return non_finite_form(width);
    return pad_left(decimal_fixed(value, decimals), width);
}

std::string format_bounded(double value, int width, int decimals, int max_chars) {
    const int field = std::max(std::min(width, max_chars), 1);
    if (!std::isfinite(value)) return non_finite_form(field);
    const std::string fixed = decimal_fixed(value, decimals);
    if (int(fixed.size()) <= std::max(max_chars, 1)) return pad_left(fixed, field);
    // One blank stays in front, so the value never runs into the label before it; when
    // not even one digit fits, the shortest exponent form may use the rest of the room.
    std::string text = widest_exponent_text(value, field > 1 ? field - 1 : field);
    if (text.empty()) text = decimal_exponent(value, 1);
    if (int(text.size()) > std::max(max_chars, 1)) return non_finite_form(field);
    return pad_left(text, field);
}

std::string format_in_field(double value, int width, int decimals) {
    width = std::max(width, 2);
    const int room = width - 1;  // the first column stays blank
    if (!std::isfinite(value)) return non_finite_form(width);
    const std::string fixed = decimal_fixed(value, decimals);
    if (int(fixed.size()) <= room) return pad_left(fixed, width);
    const std::string text = widest_exponent_text(value, room);
    return text.empty() ? non_finite_form(width) : pad_left(text, width);
}
