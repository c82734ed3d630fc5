// The analyser-file reader on arbitrary bytes: every file is refused with a one-line
// message naming the file and a line, or read into at least one point whose frequencies
// rise from 0 Hz on and whose impedances are finite, each warning one line naming the file.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "measure/measurement.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const Measurement m = parse_measurement(text, "f.s1p");
        if (m.points.empty()) fail("accepted without a point");
        for (std::size_t i = 0; i < m.points.size(); ++i) {
            const MeasuredPoint& p = m.points[i];
            if (!(p.mhz >= 0) || !std::isfinite(p.mhz)) fail("a frequency below zero");
            if (i && !(p.mhz > m.points[i - 1].mhz)) fail("frequencies that do not rise");
            if (!std::isfinite(p.z_ohm.real()) || !std::isfinite(p.z_ohm.imag())) fail("an impedance not finite");
        }
        for (const std::string& w : m.warnings)
            if (w.rfind("f.s1p:", 0) != 0 || w.find('\n') != std::string::npos) fail("a warning of another file or lines");
    } catch (const MeasurementError& e) {
        const std::string message = e.what();
        if (message.rfind("f.s1p:", 0) != 0) fail("a message that does not name the file");
        if (message.find('\n') != std::string::npos) fail("a message of more than one line");
    }
    return 0;
}
