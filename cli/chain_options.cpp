#include "cli/chain_options.h"

#include <cmath>
#include <string>

void add_chain_options(CLI::App& sub, ChainChoice& choice) {
    sub.add_option("--line-loss", choice.line_loss,
                   "Matched loss of a line with a type: model (conductors only, as on the "
                   "screen; default) or datasheet (its published attenuation)")
        ->type_name("SOURCE")
        ->check(CLI::IsMember({"model", "datasheet"}));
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
