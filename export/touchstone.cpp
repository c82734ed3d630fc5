#include "export/touchstone.h"

#include <charconv>
#include <cmath>
#include <string>

#include "text/printable_text.h"

namespace {

// The reference in its shortest exact form ("50"); every number of a data line in
// seventeen significant digits, which reads back to the same double. Either way a '.'
// whatever the locale.
void put_number(std::string& line, double v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    line.append(buf, end);
}

void put_precise(std::string& line, double v) {
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 16);
    line.append(buf, end);
}

}  // namespace

std::complex<double> reflection_coefficient(double r, double x, double ref_ohm) {
    const std::complex<double> z(r, x);
    return (z - ref_ohm) / (z + ref_ohm);
}

TouchstoneWriter::TouchstoneWriter(std::ostream& out, const TouchstoneHeader& header)
    : out_(out), ref_ohm_(header.ref_ohm) {
    std::string ref;
    put_number(ref, header.ref_ohm);
    out_ << "! " << header.program << ' ' << header.version << '\n'
         << "! station: " << printable_text(header.station) << '\n'
         << "! reflection at " << header.place << ", referred to " << ref << " ohms\n"
         << "# MHz S RI R " << ref << '\n';
}

bool TouchstoneWriter::add(double mhz, double r_in_ohm, double x_in_ohm) {
    if (!std::isfinite(r_in_ohm) || !std::isfinite(x_in_ohm)) return false;
    const std::complex<double> g = reflection_coefficient(r_in_ohm, x_in_ohm, ref_ohm_);
    if (!std::isfinite(g.real()) || !std::isfinite(g.imag())) return false;
    std::string line;
    put_precise(line, mhz);
    line += ' ';
    put_precise(line, g.real());
    line += ' ';
    put_precise(line, g.imag());
    line += '\n';
    out_ << line;
    return true;
}
