#include "screens/intro.h"

#include "screens/windows.h"

namespace {

using enum LineKind;

// ---- Introduction ----------------------------------------------------------------------

constexpr PageLine kIntroLines[] = {
    {Para, " A high dipole, fed at its centre through a balanced-pair line, is an efficient"},
    {More, " multiband radiator at all frequencies above the one at which its end-to-end"},
    {More, " length is about 0.35 wavelengths. The site and the station layout often call"},
    {More, " for a coaxial cable between the balanced line and the transmitter, with a"},
    {More, " balanced-to-unbalanced transformer (balun) of suitable ratio at the junction"},
    {More, " of the two lines. At the transmitter output a variable L and C network, the"},
    {More, " tuner, transforms the input impedance of the coaxial line, Z = R+jX, into a"},
    {More, " purely resistive load for the transmitter, typically 50 ohms."},
    {Para, " From a brief description of each part of the antenna system, the program"},
    {More, " computes the input impedance and transmission efficiency of every part. Loss"},
    {More, " in the soil under a low antenna is included in the antenna assessment. The"},
    {More, " matching network's component values and efficiency are computed too. Overall"},
    {More, " radiating efficiency is the product of the four individual efficiencies."},
    {Para, " The program lets you assess various antenna and feedline arrangements at any"},
    {More, " operating frequency from 1 to 60 MHz."},
};

constexpr IntroTexts kIntro{
    " Program Name: VELMORA.exe",
    "               TUNER + COAX LINE + BALUN + BALANCED LINE + DIPOLE",
    " Enter menu selections and all numerical data on bottom line against cursor.",
    {kIntroLines,
     " E(nter data now),  M(ore notes),  G(5RV),  O(ne sixty),  Q(uit program) ...  ",
     "EGMOQ", true, false},
};

// ---- Notes page 1 ----------------------------------------------------------------------

constexpr PageLine kNotes1[] = {
    {Head, "                             Program input data."},
    {Para, " The whole feeder may be made coaxial or balanced pair by setting the length of"},
    {More, " the other line to zero, but usually both are used, with the balun at their"},
    {More, " junction. When a line length is set to zero, sensible values of Zo, velocity"},
    {More, " factor and conductor diameter must still be entered for that line."},
    {Para, " Conductor diameter is needed to calculate line loss. Halving the diameter"},
    {More, " roughly doubles the attenuation in decibels and has a significant effect on"},
    {More, " input impedance. Copper or aluminium conductors are assumed. All calculations"},
    {More, " use the exact classical transmission line formulae, without approximations."},
    {Para, " Velocity factors are as important as line lengths, and they are not difficult"},
    {More, " to measure at HF. The Zo of twin line stated by its manufacturer can be 10% or"},
    {More, " more in error. The program can be used to investigate the effect of such"},
    {More, " discrepancies on the expected performance."},
    {Para, " A full set of data for a G5RV antenna is entered by hitting \"G\" when G(5RV) is"},
    {More, " offered on the bottom line menu. This antenna has a dipole length of 1.5"},
    {More, " wavelengths at 14.15 MHz and a balanced feedline half a wavelength long."},
    {Para, " A ready-made set of data for a low dipole for the 160 m band is entered by"},
    {More, " hitting O(ne sixty) when it is offered on the bottom line menu."},
};

// ---- Notes page 2 ----------------------------------------------------------------------

constexpr PageLine kNotes2[] = {
    {Head, "                             Program output data."},
    {Para, " Line lengths in wavelengths refer to the velocity on each line itself, not to"},
    {More, " free space. The antenna is treated as a balanced twin line, open-circuit at"},
    {More, " its far end, with an electrical length of half its actual dipole length plus"},
    {More, " the end effect plus the effects of ground proximity. Power efficiency is"},
    {More, " Pout/Pin x 100% and includes the increase in line loss caused by the"},
    {More, " non-uniform current distribution of standing waves."},
    {Para, " Line attenuation in dB/100 feet is the value for a Zo-matched line. It helps"},
    {More, " when the attenuation is known but the conductor diameter is not (dB/100 feet ="},
    {More, " dB/30 metres). HF attenuation of all lines is proportional to the square root"},
    {More, " of frequency. Vary the wire diameter until the known attenuation is matched."},
    {Head, "   Multiband antennas - Searching for minimum SWR and resonance frequencies."},
    {Para, " For multiband adjustment the frequencies of interest are the resonances, where"},
    {More, " the input impedance of a line is resistive; they are not harmonically related."},
    {More, " To help the search, Xin is highlighted by a change of colour when its sign"},
    {More, " changes, and SWR and Rin are highlighted too. The SWR on a line is always at a"},
    {More, " minimum where Xin changes from negative to positive with rising frequency."},
    {More, " Antenna and line lengths can be varied continuously with adjacent up/down"},
    {More, " keys, listed in the menu near the bottom of the data screen."},
};

// ---- Notes page 3 ----------------------------------------------------------------------

constexpr PageLine kNotes3[] = {
    {Head, "                                     Baluns"},
    {Para, " All baluns should use HF-grade ferrite cores. For multiband use a 1:1 choke"},
    {More, " balun is the most appropriate: a ferrite ring of about 2 inches mean diameter"},
    {More, " wound with twin figure-of-eight flexible cable, or with small-gauge coaxial"},
    {More, " cable for lower powers. The line wound on the core should not exceed 1/8"},
    {More, " wavelength, at its own velocity, at the highest operating frequency, and at"},
    {More, " the lowest frequency the inductive reactance of the winding should be at"},
    {More, " least 4 or 5 times the line Zo."},
    {Para, " The electrical length of the cable wound on any balun should be added to the"},
    {More, " length of the coaxial or the balanced line on one side of it, according to the"},
    {More, " construction. The small loss of the balun and the effect of its winding length"},
    {More, " on the system input impedance are then approximately included."},
    {Head, "                    Storage facility for program input data."},
    {Para, " Any set of input data shown on the data screen can be stored with"},
    {More, " the \"[\" key and recalled later with the \"]\" key. This leaves the"},
    {More, " data screen free for other configurations while the stored set"},
    {More, " is kept. Recalling overwrites the data on the screen, which is"},
    {More, " then lost. The stored set remains available until a newly stored"},
    {More, " set overwrites it."},
};

// ---- Notes page 4 ----------------------------------------------------------------------

constexpr PageLine kNotes4[] = {
    {Head, "                        The Tuner - an L-Match Network."},
    {Para, " Any pair of complex impedances can be matched with an L-network, with minimum"},
    {More, " tuner loss, although inconvenient L or C values may occur. The L and C circuit"},
    {More, " positions must be interchangeable."},
    {Para, " The tuner sits at the transmitter output and transforms the input impedance"},
    {More, " of the coaxial line to 50 ohms. If the coaxial line is of negligible length,"},
    {More, " it transforms the input impedance of the balun to 50 ohms; with a 1:1 balun"},
    {More, " that equals the input impedance of the balanced line."},
    {Para, " The component settings of the L-network are computed and shown in uH and pF."},
    {More, " Either or both of the components may be an L or a C. A shunt component at the"},
    {More, " antenna end of the network is marked \"Ant end\", and one at the transmitter end"},
    {More, " is marked \"Tx end\"."},
    {Para, " The network power efficiency assumes that all loss occurs in the inductors and"},
    {More, " none in the capacitors. Inductors are taken to have an unloaded Q of 220 at"},
    {More, " the operating frequency; if both components are capacitors the loss is zero."},
    {More, " Doubling the coil Q halves the power loss for the same through power. Always"},
    {More, " look at the tuner loss before accepting a system. The loss of an equivalent"},
    {More, " T-network is always greater than that of the L."},
};

// ---- Notes page 5 ----------------------------------------------------------------------

constexpr PageLine kNotes5[] = {
    {Head, "    Uncertainties in performance predictions due to program and environment."},
    {Para, " The transformation of the antenna input impedance to 50 ohms is as accurate"},
    {More, " as the data input. When the length of line wound on a 1:1 choke balun is added"},
    {More, " to the coaxial or twin line length, the residual error from the imperfections"},
    {More, " of the balun is negligible."},
    {Para, " With a balun ratio other than 1:1, one winding is in shunt with the coaxial"},
    {More, " line and shifts the input impedance of the balun by an amount that depends"},
    {More, " on the inductance of the transformer. The effect shows only on the lowest"},
    {More, " band for which the balun was designed, as a shift of the computed tuner L"},
    {More, " and C settings. Balun loss is ignored here; in a good HF balun it is less"},
    {More, " than 0.1 dB."},
    {Para, " The greatest uncertainty comes from poor knowledge of the soil and from"},
    {More, " structures in the near field. At low heights the radiation resistance falls"},
    {More, " and the ground loss rises; at extremely low heights an antenna becomes a very"},
    {More, " lossy ground radial."},
    {Para, " At heights above 1/3 or 1/2 wavelength, only a very asymmetrical feedline"},
    {More, " might noticeably affect the input impedance. It does not affect the radiating"},
    {More, " efficiency, except that a distorted radiation pattern may in rare cases count"},
    {More, " as a loss of power."},
};

// ---- Notes page 6 ----------------------------------------------------------------------

constexpr PageLine kNotes6[] = {
    {Head, "                                 Hints and Tips."},
    {Para, " Set the parameter to be varied somewhere in the desired range before using its"},
    {More, " up/down sweep keys. Sweep speed depends on the speed of the computer."},
    {Para, " Sweep the frequency to find the system resonances, where the input reactances"},
    {More, " change sign. At resonance the input resistance may be low or extremely high;"},
    {More, " only the low values are of interest. The frequency can be swept fast or slow,"},
    {More, " and should be swept slowly near a resonance. Vary the frequency to find the"},
    {More, " SWR bandwidth limits. The coaxial line Zo is usually made equal to the load"},
    {More, " the transmitter requires, though this is not essential."},
    {Para, " To place resonances in the required bands, vary the line lengths or line Zo"},
    {More, " as well as the antenna length. The same serves to force resonance at a"},
    {More, " particular frequency so that no tuner is needed, or to avoid an awkward L or C"},
    {More, " value or circuit arrangement in the tuner."},
    {Para, " Repeat with another balun ratio and see whether it lowers the average coaxial"},
    {More, " SWR over the bands, or increases the number of bands that need no tuner. In"},
    {More, " most cases a 1:1 choke or current balun is the best choice: it is a true"},
    {More, " longitudinal choke, with a better high-frequency response than an N-to-1"},
    {More, " transformer. For input impedance problems, changing the open-wire length is"},
    {More, " the best approach."},
};

// Each page fills rows 1 to 23 exactly; page 4 spends one row on its leading empty line
// and ends its last line, which leaves the cursor on the empty row 24.
constexpr TextPage kNotesPages[] = {
    {kNotes1, " M(ore notes),  Q(uit program) ....  ", "MQ", false, false},
    {kNotes2, " M(ore notes),  Q(uit program) ....   ", "MQ", false, false},
    {kNotes3, " M(ore notes),  Q(uit program) ....   ", "MQ", false, false},
    {kNotes4, " M(ore notes),  Q(uit program) ....  ", "MQ", true, true},
    {kNotes5, " M(ore notes),  Q(uit program) ....  ", "MQ", false, false},
    {kNotes6,
     " E(nter data now),  B(egin again),  G(5RV),  O(ne sixty),  Q(uit program) ..  ",
     "BEGOQ", false, false},
};

// The windows the pages open themselves.
constexpr Window kSubtitleWindow{1, 2, 80, 4, PcColour::kYellow, PcColour::kGreen, true};
constexpr Window kIntroBodyWindow{1, 5, 80, 24, PcColour::kLightCyan, PcColour::kBlack, true};
constexpr Window kNotesWindow{1, 1, 80, 24, PcColour::kLightCyan, PcColour::kBlack, true};

/// Writes a page body: paragraphs one empty line apart, headings through PRINTLN
/// (which leaves its own empty line), and a line end only where another line follows,
/// so that the last row of a full window never scrolls.
void write_body(Console& con, const TextPage& page) {
    if (page.leading_empty_line) con.line_end();
    bool line_open = false;  // a text line is written and still waits for its line end
    for (const PageLine& line : page.lines) {
        if (line_open) con.line_end();
        if (line_open && line.kind != LineKind::More) con.line_end();
        if (line.kind == LineKind::Head) {
            PRINTLN(con, line.text);
            line_open = false;
        } else {
            con.write(line.text);
            line_open = true;
        }
    }
    if (line_open && page.ends_last_line) con.line_end();
}

void write_menu(Console& con, std::string_view menu) {
    W25(con);
    con.write(menu);
}

char upper_case(char key) { return (key >= 'a' && key <= 'z') ? char(key - 'a' + 'A') : key; }

/// Reads keys into CHOICE until one of `keys` comes; any other key is ignored silently.
void read_choice(SystemState& s, Console& con, std::string_view keys) {
    do {
        s.CHOICE = upper_case(con.READKEY());
    } while (keys.find(s.CHOICE) == std::string_view::npos);
}

void draw_introduction(Console& con) {
    W1(con);
    con.CLRSCR();  // W1 leaves row 1 as it was
    con.write(kIntro.title);
    open_window(con, kSubtitleWindow);
    con.line_end();
    con.write(kIntro.subtitle);
    open_window(con, kIntroBodyWindow);
    write_body(con, kIntro.page);
    W24(con);
    con.write(kIntro.guidance);
    write_menu(con, kIntro.page.menu);
}

void draw_notes_page(Console& con, const TextPage& page) {
    open_window(con, kNotesWindow);
    write_body(con, page);
    write_menu(con, page.menu);
}

}  // namespace

const IntroTexts& intro_texts() { return kIntro; }

std::span<const TextPage> notes_pages() { return kNotesPages; }

void INTRODUCTION(SystemState& s, Console& con) {
    draw_introduction(con);
    read_choice(s, con, kIntro.page.keys);
    if (s.CHOICE == 'M') NOTES(s, con);
    if (s.CHOICE == 'Q') QUITPROGRAM(con);
}

void NOTES(SystemState& s, Console& con) {
    for (const TextPage& page : kNotesPages) {
        draw_notes_page(con, page);
        read_choice(s, con, page.keys);
        if (s.CHOICE == 'Q') QUITPROGRAM(con);
        if (s.CHOICE != 'M') return;  // the last page's B, E, G or O
    }
}
