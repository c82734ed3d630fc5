#pragma once
// The one number formatter of the screen: fixed point, right-aligned in a field.

#include <string>

/// Fixed point, `decimals` digits after the point (none and no point for 0), rounded
/// half away from zero on the decimal value, at least one digit before the point, a
/// minus sign for a negative value, right-aligned in `width`; wider values in full.
/// A value that is not finite shows as the non-finite form of `width`.
std::string format_fixed(double value, int width, int decimals);

/// What a value that is not a number shows: `width` asterisks (at least one), so it
/// can never be read as a number and keeps the labels beside it in place.
std::string non_finite_form(int width);

/// format_fixed when its text has at most `max_chars` characters; otherwise the compact
/// exponent form ("1.0000E4", "-2.5E-7") right-aligned in `width`, with the most
/// significant digits that fit; when not even one digit fits, the non-finite form of
/// min(width, max_chars). The text never exceeds max(max_chars, 1) characters.
std::string format_bounded(double value, int width, int decimals, int max_chars);
