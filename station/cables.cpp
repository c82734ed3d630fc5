#include "station/cables.h"

#include <numbers>

#include "models/lines.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Diameters published in inches are written here in mm, times 25.4 exactly.

// The documents the figures come from, as cited in each entry.
#define NA5N "P. Harden NA5N, \"Coaxial Cable Specifications\" data sheet (scribd.com/document/288288424)"
#define ARRL "ARRL General Class License Manual, Table 6-1 Feedline Characteristics, corrected (arrl.org/Chapter-6-Antennas)"
#define SCC "Santa Clara County ARES/RACES, Coaxial Cable, Cable Attenuation table (scc-ares-races.org/operations/equipment/antenna/cable)"
#define RG6TABLE "the RG6 Cabling table of github.com/herereadthis/timballisto, docs/antennas.md, row Belden 1694A (linked to belden.com/techdatas/english/1694A.pdf)"

constexpr LossPoint kRg58Loss[] = {per_100ft(10, 1.2), per_100ft(30, 2.47), per_100ft(150, 5.63)};
constexpr LossPoint kRg8xLoss[] = {per_100ft(10, 1.0), per_100ft(30, 2.0), per_100ft(50, 2.3),
                                   per_100ft(150, 4.7), per_100ft(450, 8.6)};
constexpr LossPoint kRg213Loss[] = {per_100ft(10, 0.5), per_100ft(30, 1.08),
                                    per_100ft(150, 2.53)};
constexpr LossPoint kBelden9913Loss[] = {per_100ft(10, 0.5),  per_100ft(30, 0.8),
                                         per_100ft(50, 1.0),  per_100ft(150, 1.6),
                                         per_100ft(220, 1.9), per_100ft(450, 2.8)};
constexpr LossPoint kLmr400Loss[] = {per_100ft(10, 0.4),  per_100ft(30, 0.7),
                                    per_100ft(50, 0.9),  per_100ft(150, 1.5),
                                    per_100ft(220, 1.9), per_100ft(450, 2.7)};
constexpr LossPoint kRg59Loss[] = {per_100ft(10, 1.1), per_100ft(30, 1.79), per_100ft(150, 4.11)};
constexpr LossPoint kRg6Loss[] = {per_100ft(270, 3.17), per_100ft(1000, 6.30)};
constexpr LossPoint kRg11Loss[] = {per_100ft(10, 0.4)};
constexpr LossPoint kWireman553Loss[] = {{3.6, 0.75}};
constexpr LossPoint kTwinlead300Loss[] = {per_100ft(100, 1.4)};
constexpr LossPoint kWindow450Loss[] = {per_100ft(28, 0.146), per_100ft(30, 0.152)};

}  // namespace

const std::array<Cable, 13> kCables = {{
    {"RG-58", LineKind::coax, "50-ohm, solid PE, solid copper inner", 50, 0.66, 0.8128,
     kRg58Loss,
     "Zo, 30 and 150 MHz loss: " ARRL ". Velocity, inner 0.032 in (printed 0.32 inside a "
     "0.116 in dielectric) and 10 MHz loss: " NA5N ", row RG-58."},
    {"RG-8X", LineKind::coax, "50-ohm, cellular PE, 0.240 in", 50, 0.78, std::nullopt,
     kRg8xLoss,
     "Zo: " ARRL ". Velocity 78 %: Belden coax specifications table as reproduced at "
     "cbworldinformer.com/coax-types-lengths. Loss 10-450 MHz: " SCC ". No inner diameter "
     "found: give coax.inner_mm."},
    {"RG-213", LineKind::coax, "50-ohm, solid PE, 7-strand inner (the RG-8A/U build)", 50, 0.66,
     2.159, kRg213Loss,
     "Zo, 30 and 150 MHz loss: " ARRL ". Velocity, inner 7/21 0.085 in and 10 MHz loss: " NA5N
     ", row RG-8A (RG-213/U is the RG-8A/U construction, cbworldinformer.com/coax-types-lengths)."},
    {"Belden-9913", LineKind::coax, "50-ohm low-loss 10 mm, semi-solid PE, solid inner", 50,
     0.84, 2.7432, kBelden9913Loss,
     "Zo: " ARRL ". Velocity, inner 0.108 in: " NA5N ", row 9913. Loss 10-450 MHz: " SCC "."},
    {"LMR-400", LineKind::coax, "50-ohm low-loss 10 mm, 0.405 in, foil and braid shield", 50,
     std::nullopt, std::nullopt, kLmr400Loss,
     "Zo 50 (the LMR family is 50-ohm): github.com/jintonic/jintonic.github.io, "
     "learning/_posts/2015-02-19-introduction-to-coaxial-cable.md. Diameter, shield and loss "
     "10-450 MHz: " SCC ". No velocity factor or inner diameter found first-hand: give "
     "coax.velocity and coax.inner_mm."},
    {"RG-59", LineKind::coax, "75-ohm, solid PE, solid copper inner", 75, 0.66, 0.5842,
     kRg59Loss,
     "Zo, 30 and 150 MHz loss: " ARRL ". Velocity, inner 0.023 in and 10 MHz loss: " NA5N
     ", row RG-59."},
    {"RG-6", LineKind::coax, "75-ohm, 18 AWG inner (Belden 1694A)", 75, 0.81, 1.024, kRg6Loss,
     "Zo 75, 18 AWG inner, velocity 81 % and loss at 270 and 1000 MHz: " RG6TABLE
     "; 18 AWG is 1.024 mm."},
    {"RG-11", LineKind::coax, "75-ohm, foam PE, solid copper inner", 75, 0.78, 1.6256,
     kRg11Loss,
     "Velocity, inner 0.064 in, 17 pF/ft (1/(v C) = 77 ohms, the 75-ohm type) and 10 MHz "
     "loss: " NA5N ", row RG-11."},
    {"Wireman-553", LineKind::twinline, "windowed ladder line, 18 AWG stranded copper-clad steel",
     395, 0.902, 1.024, kWireman553Loss,
     "Zo 395 and velocity 0.902 (from N7WS's measurements): AC6LA, TowerTalk, February 2017 "
     "(lists.contesting.com/_towertalk/2017-02/msg00136.html); 18 AWG is 1.024 mm. Matched "
     "loss 0.0075 dB/m at 3.6 MHz from N7WS's curves: O. Duffy (owenduffy.net/blog/?p=3514)."},
    {"Twinlead-300", LineKind::twinline, "300-ohm TV twin lead, 22 AWG", 300, std::nullopt, 0.644,
     kTwinlead300Loss,
     "1.4 dB/100 ft at 100 MHz for 22 AWG 300-ohm line: the Belden catalogue as quoted by W8JI, "
     "TowerTalk, June 2004 (lists.contesting.com/pipermail/towertalk/2004-June/064709.html); "
     "22 AWG is 0.644 mm. No velocity factor found: give twinline.velocity."},
    {"Window-450", LineKind::twinline, "the window ladder line sold as 450-ohm, 18 AWG", 405,
     std::nullopt, 1.024, kWindow450Loss,
     "Zo 405, 18 AWG and 0.152 dB/100 ft at 30 MHz: ARRL's TLW figures for \"450-Ohm Window "
     "Ladder Line\" as quoted by S. Hunt G3TXQ, TowerTalk, December 2010 "
     "(lists.contesting.com/_towertalk/2010-12/msg00017.html), who finds the loss optimistic; "
     "0.146 dB/100 ft at 28 MHz, the same program's, as quoted in TowerTalk, June 2004 "
     "(lists.contesting.com/pipermail/towertalk/2004-June/064709.html). 18 AWG is 1.024 mm. "
     "No velocity factor found: give twinline.velocity."},
    {"Window-300", LineKind::twinline, "the window line sold as 300-ohm", 300, std::nullopt,
     std::nullopt, {},
     "Zo 300: the nominal impedance it is sold by. No datasheet found for its wire, velocity "
     "factor or loss: give twinline.wire_mm and twinline.velocity; no published attenuation, "
     "so its loss is the model's."},
    {"Open-wire-600", LineKind::twinline, "600-ohm open-wire line, 2 mm copper spaced 150 mm",
     600, std::nullopt, 2.0, {},
     "2 mm copper conductors spaced 150 mm as the nominal 600-ohm open-wire line: O. Duffy "
     "(owenduffy.net/blog/?p=3514); its Zo follows from them, 120 acosh(150/2) = 601.3 ohm. "
     "No velocity factor found: give twinline.velocity; no published attenuation, so its "
     "loss is the model's conductor loss.",
     150.0},
}};

#undef NA5N
#undef ARRL
#undef SCC
#undef RG6TABLE

namespace {

bool same_name(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

double two_wire_zo_ohm(double spacing, double wire, double velocity) {
    return 120 * velocity * std::acosh(spacing / wire);
}

const Cable* find_cable(std::string_view name) {
    for (const Cable& c : kCables)
        if (same_name(c.name, name)) return &c;
    return nullptr;
}

std::string known_cable_names(LineKind kind) {
    std::string names;
    for (const Cable& c : kCables) {
        if (c.kind != kind) continue;
        if (!names.empty()) names += ", ";
        names += c.name;
    }
    return names;
}

std::string_view line_kind_name(LineKind kind) {
    return kind == LineKind::coax ? "coax" : "twinline";
}

std::optional<double> conductor_floor_db_per_100m(const Cable& c, double mhz) {
    if (!c.conductor_mm || (c.kind == LineKind::coax && !c.velocity)) return std::nullopt;
    const double velocity = c.velocity.value_or(1);
    const double rw = c.kind == LineKind::twinline ? twin_line_rw(100, mhz, *c.conductor_mm)
                                                   : coax_line_rw(100, mhz, *c.conductor_mm, c.zo_ohm, velocity);
    return conductor_db_per_100m({.length = 100, .zo = c.zo_ohm, .velocity = velocity, .rw = rw,
                                  .load_r = c.zo_ohm, .load_x = 0},
                                 2 * std::numbers::pi * mhz);
}
