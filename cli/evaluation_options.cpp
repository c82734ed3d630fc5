#include "cli/evaluation_options.h"

#include <string>

#include "cli/antenna_option.h"
#include "cli/number_options.h"
#include "station/evaluation.h"
#include "text/printable_text.h"

void add_evaluation_options(CLI::App& sub, EvaluationChoice& choice, EvaluationOptionSet offered) {
    add_antenna_option(sub, choice.antenna);
    sub.add_flag_function(
        "--no-cache", [&choice](std::int64_t) { choice.nec_cache = false; },
        "Run NEC-2 on every deck, even one whose result is kept");
    // A command that offers no choice of line loss computes the lines as the screen does.
    if (!offered.line_loss) choice.line_loss = LineLossChoice::model;
    if (offered.line_loss)
        sub.add_option_function<std::string>(
               "--line-loss",
               [&choice](const std::string& name) {
                   choice.line_loss = name == "model"       ? LineLossChoice::model
                                      : name == "datasheet" ? LineLossChoice::datasheet
                                                            : LineLossChoice::automatic;
               },
               "Matched loss of the lines: auto (a typed line's datasheet, the model for "
               "the others; default), model (conductors only, as on the screen) or "
               "datasheet (as auto, and a station with no typed line is refused)")
            ->type_name("SOURCE")
            ->check(CLI::IsMember({"auto", "model", "datasheet"}));
    if (offered.ref_ohm)
        sub.add_option("--ref-ohm", choice.ref_ohm,
                       "Reference resistance of the shack SWR and return loss, and of a sweep's Touchstone file "
                       "and Smith chart (default 50)")
            ->type_name("R")
            ->transform(decimal_number(NumberRule().over(0).in("ohm")));
    if (!offered.power) return;
    sub.add_option("--power", choice.power_w, "Watts at the transmitter (default 100)")
        ->type_name("W")
        ->transform(decimal_number(NumberRule().over(0).in("W")));
}

void add_elevation_option(CLI::App& sub, EvaluationChoice& choice) {
    sub.add_option("--elevation-deg", choice.gain_elevations_deg,
                   "Elevations of the system gain reported on NEC-2's antenna, as 5,10,15 "
                   "(whole degrees; default 10,20,30)")
        ->type_name("LIST")
        ->delimiter(',')
        ->transform(decimal_number(NumberRule().count().range(1, 90).in("degrees")));
}

void warn_line_floors(const Station& station, const EvaluationSettings& settings, std::span<const double> mhz,
                      std::ostream& err) {
    for (const std::string& w : line_floor_warnings(station, settings, mhz))
        err << "hfchain: warning: " << printable_text(w) << "\n";
}
