#pragma once
// The amateur bands the models cover, lowest first: name and edges in MHz. Band
// tables, plots (shaded bands), the NEC cross-check and shell completion read it.

#include <array>
#include <string_view>

struct Band {
    std::string_view name;  ///< as typed after --bands: "160", "80", ... "6"
    double low_mhz;
    double high_mhz;
};

inline constexpr std::array<Band, 11> kBands = {{
    {"160", 1.800, 2.000},
    {"80", 3.500, 4.000},
    {"60", 5.3515, 5.3665},
    {"40", 7.000, 7.300},
    {"30", 10.100, 10.150},
    {"20", 14.000, 14.350},
    {"17", 18.068, 18.168},
    {"15", 21.000, 21.450},
    {"12", 24.890, 24.990},
    {"10", 28.000, 29.700},
    {"6", 50.000, 54.000},
}};

/// The band called `name` ("40" or "40m"), or nullptr.
constexpr const Band* find_band(std::string_view name) {
    if (name.size() > 1 && (name.back() == 'm' || name.back() == 'M'))
        name.remove_suffix(1);
    for (const Band& b : kBands)
        if (b.name == name) return &b;
    return nullptr;
}

/// The band that holds `mhz`, edges included, or nullptr.
constexpr const Band* band_of(double mhz) {
    for (const Band& b : kBands)
        if (mhz >= b.low_mhz && mhz <= b.high_mhz) return &b;
    return nullptr;
}
