#pragma once
// The one number formatter of the screen: fixed point, right-aligned in a field.

#include <string>

/// Fixed point, `decimals` digits after the point (none and no point for 0), rounded
/// half away from zero on the decimal value, at least one digit before the point, a
/// minus sign for a negative value, right-aligned in `width`; wider values in full.
std::string format_fixed(double value, int width, int decimals);
