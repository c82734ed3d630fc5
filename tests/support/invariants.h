#pragma once
// What must hold whenever the program waits for a key, whatever was typed before.
// Each check returns an empty string when it holds, or what is wrong.

#include <cmath>
#include <string>

#include "state/inputs.h"
#include "screens/console.h"

namespace invariants {

inline bool main_screen_up(const Console& con) {
    // The panels' grey background at the top left, the black gap at column 27.
    return con.at(1, 1).bg == 7 && con.at(27, 1).bg == 0 && con.at(1, 7).bg == 0;
}

inline std::string printable_screen(const Console& con) {
    for (int r = 1; r <= Console::kRows; ++r)
        for (int c = 1; c <= Console::kCols; ++c) {
            unsigned char ch = static_cast<unsigned char>(con.at(c, r).ch);
            if (ch < 0x20 || ch > 0x7e)
                return "unprintable byte " + std::to_string(ch) + " at row " + std::to_string(r) +
                       " column " + std::to_string(c);
        }
    return {};
}

// The forms the C library gives a NaN or an infinity must never reach the results.
inline std::string no_c_library_nonfinite(const Console& con) {
    for (int r = 1; r <= 22; ++r) {
        const std::string row = con.row_text(r);
        for (const char* bad : {"nan", "NAN", "inf", "INF"})
            if (row.find(bad) != std::string::npos) {
                std::string why = bad;
                why += " on row " + std::to_string(r) + ": " + row;
                return why;
            }
    }
    return {};
}

inline std::string panels_intact(const Console& con) {
    struct Text {
        int col, row;
        const char* text;
    };
    static const Text kTexts[] = {
        {1, 1, " ** Coaxial Line ********"},  {28, 1, " ** Balanced Twin Line **"},
        {55, 1, " ** Dipole **************"}, {1, 2, " A. Length metres"},
        {1, 3, " P. Zo, ohms ...."},          {1, 4, " C. Inner dia, mm"},
        {1, 5, " D. Velocity Fac."},          {1, 6, " B. Balun Z ratio"},
        {28, 2, " E. Length metres"},         {28, 3, " N. Zo, ohms ...."},
        {28, 4, " K. Wire dia, mm."},         {28, 5, " V. Velocity Fac."},
        {55, 2, " L. Length metres"},         {55, 3, " H. Height metres"},
        {55, 4, " W. Wire dia, mm."},         {55, 5, " S. Soil, ohm.m.."},
        {55, 6, " F. Freq, MHz ..."},
    };
    for (const Text& t : kTexts) {
        const std::string want = t.text;
        if (con.row_text(t.row).substr(t.col - 1, want.size()) != want)
            return "panel text damaged on row " + std::to_string(t.row) + ": " +
                   con.row_text(t.row);
    }
    return {};
}

// The label texts left of the first value column are never covered by a value.
inline std::string result_labels_intact(const Console& con) {
    struct Text {
        int row;
        const char* text;
    };
    static const Text kTexts[] = {
        {8, "                                CoaxLine   TwinLine    Dipole"},
        {9, "                                --------   --------   --------"},
        {10, "            Electrical Length"}, {11, "             Input Resistance"},
        {12, "              Input Reactance"}, {13, "                  SWR on line"},
        {14, "             Line attenuation"}, {15, " Actual efficiency = Pout/Pin"},
        {16, "   Actual loss in line/dipole"}, {18, "  L-match, series X"},
        {19, "   L-match, shunt X"},           {20, " L-match efficiency"},
    };
    for (const Text& t : kTexts) {
        const std::string want = t.text;
        if (con.row_text(t.row).substr(0, want.size()) != want)
            return "results label damaged on row " + std::to_string(t.row) + ": " +
                   con.row_text(t.row);
    }
    return {};
}

/// The results table, field by field: every value field keeps its first column blank
/// and holds one number (or stars), so no value touches its neighbour or label; every
/// cell outside the fields is the label line's own, so every label and unit is intact.
inline std::string result_fields_apart(const Console& con) {
    static const char* const kLabelRows[] = {
        "            Electrical Length                                   wavelengths",
        "             Input Resistance                                   ohms",
        "              Input Reactance                                   ohms ",
        "                  SWR on line                                        ",
        "             Line attenuation                        dB/100 feet or dB/30m",
        " Actual efficiency = Pout/Pin                                   percent",
        "   Actual loss in line/dipole                                   decibels",
        "",
        "  L-match, series X                           Overall efficiency       percent",
        "   L-match, shunt X                                 Overall loss       decibels",
        " L-match efficiency        percent                 Equivalent to       S-units",
    };
    enum Kind { Number, Unit, Side };
    struct Field {
        int row, col, width;
        Kind kind = Number;
    };
    static const Field kFields[] = {
        {10, 30, 11}, {10, 41, 11}, {10, 52, 11}, {11, 32, 9},  {11, 41, 11}, {11, 52, 11},
        {12, 32, 9},  {12, 43, 9},  {12, 54, 9},  {13, 32, 9},  {13, 41, 11}, {14, 30, 11},
        {14, 41, 11}, {15, 30, 11}, {15, 41, 11}, {15, 52, 11}, {16, 30, 11}, {16, 41, 11},
        {16, 52, 11}, {18, 20, 7},  {18, 27, 3, Unit}, {18, 65, 6}, {19, 20, 7},
        {19, 27, 3, Unit}, {19, 31, 13, Side}, {19, 65, 6}, {20, 20, 7}, {20, 65, 6},
    };
    const auto where = [](int row, int col) {
        return " at row " + std::to_string(row) + " column " + std::to_string(col);
    };
    for (int row = 10; row <= 20; ++row) {
        const std::string text = con.row_text(row);
        std::string label = kLabelRows[row - 10];
        label.resize(Console::kCols, ' ');
        std::string expected_outside = label;
        for (const Field& f : kFields) {
            if (f.row != row) continue;
            const std::string cell = text.substr(std::size_t(f.col - 1), std::size_t(f.width));
            const auto why = [&](const std::string& what) {
                return what + where(row, f.col) + ": \"" + cell + "\" in " + text;
            };
            for (std::size_t i = 0; i < cell.size(); ++i) expected_outside[f.col - 1 + i] = '#';
            if (f.kind == Side) continue;
            if (f.kind == Unit) {
                if (cell != " uH" && cell != " pF" && cell != "   ") return why("unit damaged");
                continue;
            }
            if (cell.front() != ' ') return why("value touches what stands before it");
            const std::size_t first = cell.find_first_not_of(' ');
            if (first == std::string::npos) continue;  // not written yet
            if (cell.find_first_not_of("0123456789.-E*", first) != std::string::npos)
                return why("value field holds more than one number");
        }
        for (int col = 1; col <= Console::kCols; ++col) {
            const char want = expected_outside[std::size_t(col - 1)];
            if (want != '#' && text[std::size_t(col - 1)] != want)
                return "label or unit damaged" + where(row, col) + ": " + text;
        }
    }
    return {};
}

inline std::string inputs_within_bounds(const SystemState& s) {
    struct Bound {
        const char* name;
        double value, low, high;
    };
    const double none = INFINITY;
    const Bound bounds[] = {
        {"L3", s.L3, 0.0001, none},  {"ZO3", s.ZO3, 20, none},     {"D3", s.D3, 0.1, none},
        {"V3", s.V3, 0.2, 1},        {"ZR", s.ZR, 1, none},        {"L2", s.L2, 0.0001, none},
        {"ZO2", s.ZO2, 40, none},    {"D2", s.D2, 0.1, none},      {"V2", s.V2, 0.2, 1},
        {"LX", s.LX, 0.5, none},     {"H1", s.H1, 0.1, 1000},      {"D1", s.D1, 0.1, none},
        {"GRND", s.GRND, 0.22, 20000}, {"FREQ", s.FREQ, 1, none},
    };
    for (const Bound& b : bounds)
        if (!std::isfinite(b.value) || b.value < b.low || b.value > b.high)
            return std::string(b.name) + " out of bounds: " + std::to_string(b.value);
    return {};
}

/// Every check that applies to the screen shown and the inputs.
inline std::string check_all(const Console& con, const SystemState& s) {
    std::string why = printable_screen(con);
    if (why.empty()) why = inputs_within_bounds(s);
    if (why.empty() && main_screen_up(con)) why = panels_intact(con);
    if (why.empty() && main_screen_up(con)) why = no_c_library_nonfinite(con);
    return why;
}

}  // namespace invariants
