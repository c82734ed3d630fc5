#include "cli/chain_options.h"

#include <string>

#include "cli/number_options.h"

void add_chain_options(CLI::App& sub, ChainChoice& choice) {
    sub.add_option("--line-loss", choice.line_loss,
                   "Matched loss of a line with a type: model (conductors only, as on the "
                   "screen; default) or datasheet (its published attenuation)")
        ->type_name("SOURCE")
        ->check(CLI::IsMember({"model", "datasheet"}));
    sub.add_option("--power", choice.power_w, "Watts at the transmitter (default 100)")
        ->type_name("W")
        ->transform(decimal_number(NumberRule().over(0).in("W")));
}
