#include "screens/results.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "screens/number_format.h"
#include "screens/windows.h"

namespace {

using enum PcColour;

constexpr int kFirstLabelRow = 2;  // window row of the first label line

/// The fixed lines of window rows 2 to 14, blanks included.
constexpr std::array<const char*, 13> kLabels = {
    "                                CoaxLine   TwinLine    Dipole",
    "                                --------   --------   --------",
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

// The rows that carry values; they are drawn afresh from their labels in every cycle.
constexpr int kFirstValueRow = 4, kLastValueRow = 14;

/// One number to show, with its field and its colours.
struct Shown {
    double value;
    int width;
    int decimals;
    PcColour text = kYellow;
    PcColour background = kBlack;
};

/// Writes `v` in its field at (col, row). The field's first column stays blank whatever
/// the value, so a value never touches the value or label before it, and never reaches
/// past its field into the one after.
void write_at(Console& con, int col, int row, const Shown& v) {
    con.GOTOXY(col, row);
    con.TEXTBACKGROUND(v.background);
    con.TEXTCOLOR(v.text);
    con.write(format_in_field(v.value, v.width, v.decimals));
}

/// Values in fields side by side from `col`.
void write_run(Console& con, int col, int row, std::initializer_list<Shown> run) {
    for (const Shown& v : run) {
        write_at(con, col, row, v);
        col += v.width;
    }
}

/// An input reactance, coloured by its sign: inductive red on light grey, zero or
/// capacitive light cyan on red.
Shown reactance(double x) {
    const bool inductive = x > 0;
    return {x, 9, 1, inductive ? kRed : kLightCyan, inductive ? kLightGrey : kRed};
}

/// A tuner reactance as the component it needs, always 10 characters: a coil in uH or
/// a capacitor in pF, capped. Its first column stays blank, so it never runs into the
/// label's X: a coil of a thousand microhenries or more, the cap included, takes the
/// exponent form. The element of a reactance that is not a number is unknown, so it
/// shows no unit.
std::string component_text(double reactance_ohms, double omega) {
    constexpr double kMostMicrohenries = 9999.99, kMostPicofarads = 999999;
    if (std::isnan(reactance_ohms)) return non_finite_form(7) + "   ";
    const PartSetting part = part_setting(reactance_ohms, omega);
    if (part.coil) return format_in_field(std::min(part.value, kMostMicrohenries), 7, 2) + " uH";
    return format_in_field(std::min(part.value, kMostPicofarads), 7, 0) + " pF";
}

void write_component(Console& con, int row, double reactance_ohms, double omega) {
    con.GOTOXY(20, row);
    con.TEXTCOLOR(kYellow);
    con.TEXTBACKGROUND(kBlack);
    con.write(component_text(reactance_ohms, omega));
}

/// The window is never cleared between cycles, so a value that narrows, or a label a
/// too-wide value ran over, would keep the old characters: each value row gets its
/// label line back, padded to the full width, before its values are written.
void restore_value_rows(Console& con) {
    con.TEXTCOLOR(kLightGrey);
    con.TEXTBACKGROUND(kBlack);
    constexpr std::string_view kBlankRow = "                                        "
                                           "                                        ";
    for (int row = kFirstValueRow; row <= kLastValueRow; ++row) {
        const std::string_view label = kLabels[std::size_t(row - kFirstLabelRow)];
        con.GOTOXY(1, row);
        con.write(label);
        con.write(kBlankRow.substr(std::min(label.size(), kBlankRow.size())));
    }
}

/// The shunt element's component, a blank, and the end it stands at in magenta.
void write_shunt_row(const SystemState& s, Console& con) {
    write_component(con, 13, s.XP, s.OMEGA);
    con.write(" ");
    con.TEXTBACKGROUND(kMagenta);
    con.TEXTCOLOR(kLightGreen);
    con.write(side_text(s.SIDE));
}

void write_line_columns(const SystemState& s, Console& con) {
    write_run(con, 30, 4, {{s.WAV3, 11, 4}, {s.WAV2, 11, 4}, {2 * s.WAV4, 11, 4}});
    write_run(con, 32, 5, {{s.RIN3, 9, 1, kWhite, kGreen}, {s.RIN2, 11, 1}, {s.RIN1, 11, 1}});
    // Each reactance keeps to its own coloured cell, so a sign colour never spreads
    // into the black between the cells or onto the label.
    write_at(con, 32, 6, reactance(s.XIN3));
    write_at(con, 43, 6, reactance(s.XIN2));
    write_at(con, 54, 6, reactance(s.XIN1));
    write_run(con, 32, 7, {{s.SWR3, 9, 1, kWhite, kBlue}, {s.SWR2, 11, 1}});
    write_run(con, 30, 8, {{s.DB30M3, 11, 2}, {s.DB30M2, 11, 2}});
    write_run(con, 30, 9, {{s.E3, 11, 1}, {s.E2, 11, 1}, {s.E1, 11, 1}});
    write_run(con, 30, 10, {{s.DB3, 11, 2}, {s.DB2, 11, 2}, {s.DB1, 11, 2}});
}

void write_tuner_and_totals(const SystemState& s, Console& con) {
    write_component(con, 12, s.XS, s.OMEGA);
    write_shunt_row(s, con);
    write_at(con, 20, 14, {s.E4, 7, 1});
    write_at(con, 65, 12, {overall_efficiency(s), 6, 1});
    write_at(con, 65, 13, {s.DBTOT, 6, 1});
    write_at(con, 65, 14, {s.DBTOT / kDecibelsPerSUnit, 6, 1});
}

}  // namespace

std::string_view side_text(TunerOutcome outcome) {
    switch (outcome) {
        case TunerOutcome::shunt_at_antenna: return " Antenna end ";
        case TunerOutcome::shunt_at_transmitter: return " Xmitter end ";
        case TunerOutcome::tee: return " T network   ";
        case TunerOutcome::pi: return " Pi network  ";
        case TunerOutcome::no_match: break;
    }
    return " No match    ";
}

void OUTPUTDATAWINDOW(Console& con) {
    W7(con);
    con.CLRSCR();
    con.line_end();
    for (const char* label : kLabels) con.writeln(label);
}

void WRITERESULTS(const SystemState& s, Console& con) {
    W7(con);
    restore_value_rows(con);
    write_line_columns(s, con);
    write_tuner_and_totals(s, con);
    con.TEXTCOLOR(kYellow);
    con.TEXTBACKGROUND(kBlack);
}
