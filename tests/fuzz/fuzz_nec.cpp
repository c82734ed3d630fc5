// The reader of nec2c's output and the deck writer on arbitrary bytes. The reader
// either refuses with a reason or gives finite figures whose losses add up to the
// whole; the bytes as a station's name never change a deck's cards or make a line
// longer than a card or unprintable.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "nec/deck.h"
#include "nec/output.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::string card_names(const std::string& deck) {
    std::string names;
    std::istringstream lines(deck);
    for (std::string line; std::getline(lines, line);) {
        check(line.size() <= 80);
        for (char c : line) check(c >= 0x20 && c < 0x7f);
        names += line.substr(0, 2) + ",";
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (double angle : {2.0, 4.0}) {
        const ParsedOutput p = parse_nec_output(text, angle);
        check(p.result.has_value() == p.error.empty());
        if (!p.result) continue;
        const NecResult& r = *p.result;
        // An answer outside physics is a point NEC-2 cannot model: no figures, a reason.
        if (!r.cannot_model.empty()) {
            check(std::isnan(r.r_in_ohm) && std::isnan(r.eff_pct) && std::isnan(r.conductor_loss_pct));
            continue;
        }
        check(std::isfinite(r.r_in_ohm) && std::isfinite(r.x_in_ohm));
        // The averaging grid is good to a percent, which the reader allows either side.
        check(r.eff_pct >= 0 && r.eff_pct <= 101);
        check(r.conductor_loss_pct >= 0 && r.conductor_loss_pct <= 101);
        check(r.ground_loss_pct >= -1);
        check(std::fabs(r.eff_pct + r.conductor_loss_pct + r.ground_loss_pct - 100) < 1e-6);
    }
    // A name, however strange, is one comment card like a plain one.
    static const std::string plain = card_names(write_deck({"x", 31.401, 10, 1.63, 120, {}}, 14.15, {}));
    check(card_names(write_deck({"x" + text, 31.401, 10, 1.63, 120, {}}, 14.15, {})) == plain);
    return 0;
}
