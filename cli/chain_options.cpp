#include "cli/chain_options.h"

#include <string>

#include "cli/number_options.h"

void add_chain_options(CLI::App& sub, ChainChoice& choice) {
    sub.add_option("--line-loss", choice.line_loss,
                   "Matched loss of the lines: auto (a typed line's datasheet, the model for "
                   "the others; default), model (conductors only, as on the screen) or "
                   "datasheet (as auto, and a station with no typed line is refused)")
        ->type_name("SOURCE")
        ->check(CLI::IsMember({"auto", "model", "datasheet"}));
    sub.add_option("--power", choice.power_w, "Watts at the transmitter (default 100)")
        ->type_name("W")
        ->transform(decimal_number(NumberRule().over(0).in("W")));
}
