#pragma once
// The one number formatter of the screen: fixed point, right-aligned in a field.

#include <string>

/// Fixed point, `decimals` digits after the point (none and no point for 0), rounded
/// half away from zero on the decimal value, at least one digit before the point, a
/// minus sign for a negative value, right-aligned in `width`; wider values in full.
/// A value that is not finite shows as the non-finite form of `width`.
std::string format_fixed(double value, int width, int decimals);

/// What a value that is not a number shows: "***" right-aligned in `width` (fewer stars
/// in a narrower field), so it can never be read as a number and keeps its neighbours.
std::string non_finite_form(int width);

/// Like format_fixed, but never more than `max_chars` characters (at least 1), padded
/// to min(width, max_chars): the fixed text when it fits, else the compact exponent
/// form (" 1.000E4", " -2.5E-7") with the most significant digits that fit the field
/// behind one blank, else the non-finite form.
std::string format_bounded(double value, int width, int decimals, int max_chars);

/// A value in a field that its neighbours touch on both sides: the fixed text while it
/// leaves the field's first column blank, otherwise the exponent form with the most
/// significant digits that fit behind that blank, otherwise the non-finite form. Always
/// exactly `width` characters (at least 2), so neighbours never run together.
std::string format_in_field(double value, int width, int decimals);
