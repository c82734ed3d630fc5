#include "cli/evaluation_options.h"

#include <cmath>
#include <string>

#include "cli/antenna_option.h"

void add_evaluation_options(CLI::App& sub, EvaluationChoice& choice, EvaluationOptionSet offered) {
    add_antenna_option(sub, choice.antenna);
    if (offered.line_loss)
        sub.add_option_function<std::string>(
               "--line-loss",
               [&choice](const std::string& name) {
                   choice.line_loss =
                       name == "datasheet" ? LineLossSource::datasheet : LineLossSource::model;
               },
               "Matched loss of a line with a type: model (conductors only, as on the "
               "screen; default) or datasheet (its published attenuation)")
            ->type_name("SOURCE")
            ->check(CLI::IsMember({"model", "datasheet"}));
    if (!offered.power) return;
    sub.add_option("--power", choice.power_w, "Watts at the transmitter (default 100)")
        ->type_name("W")
        ->check(CLI::Validator(
            [](const std::string& text) -> std::string {
                double w = 0;
                try {
                    w = std::stod(text);
                } catch (...) {
                    return "not a number";
                }
                return std::isfinite(w) && w > 0 ? "" : "must be above 0 W";
            },
            "W > 0"));
}
