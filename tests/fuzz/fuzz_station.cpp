// The station reader on arbitrary bytes as a file: either a station whose every input
// is within its prompt's limits (a frequency above them only with a warning), or a
// clear error; an accepted station written back reads back identical.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "state/inputs.h"
#include "station/station.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> warnings;
    Station st;
    try {
        st = parse_station(text, "fuzz.toml", warnings);
    } catch (const StationError& e) {
        check(std::strncmp(e.what(), "fuzz.toml", 9) == 0);
        return 0;
    }
    for (const InputSpec& in : kInputs) {
        const double v = st.inputs.*in.member;
        const bool above_with_warning = in.upper && v > *in.upper && !warnings.empty();
        check(within_entry_limits(in, v) || above_with_warning);
    }
    const std::string written = station_toml(st);
    std::vector<std::string> again;
    const Station back = parse_station(written, "written.toml", again);
    check(back.name == st.name);
    for (const InputSpec& in : kInputs) {
        const double a = st.inputs.*in.member, b = back.inputs.*in.member;
        check(std::memcmp(&a, &b, sizeof a) == 0);
    }
    check(station_toml(back) == written);

    // Written back into its own text with one value changed: that value moves, to
    // within 1e-12, and nothing else does. The screen's inputs are the classic chain's:
    // a listed station keeps its lengths in its parts, and edit refuses it.
    if (is_listed(st)) return 0;
    Station edited = st;
    edited.inputs.L3 = st.inputs.L3 + 0.01;
    edited.origin[0] = InputOrigin::set;
    std::vector<std::string> third;
    const Station moved = parse_station(station_file_text(edited), "edited.toml", third);
    check(moved.name == st.name && moved.coax_type == st.coax_type);
    for (const InputSpec& in : kInputs) {
        const double want = edited.inputs.*in.member, got = moved.inputs.*in.member;
        if (in.member == &SystemState::L3)
            check(std::fabs(got - want) <= 1e-12 * std::fmax(1.0, want));
        else
            check(std::memcmp(&want, &got, sizeof want) == 0);
    }
    return 0;
}
