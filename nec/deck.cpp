#include "nec/deck.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Shortest text that reads back as the same double; NEC reads it as a real field.
std::string num(double v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::string("0");
}

std::string card(std::string_view name, std::initializer_list<std::string> fields) {
    std::string line(name);
    for (const std::string& f : fields) line += ' ' + f;
    return line + '\n';
}

// NEC readers take at most 80 columns a card; longer lines are split or refused.
constexpr std::size_t kCommentChars = 76;

std::string comments(const NecAntenna& a, double mhz, const DeckOptions& o) {
    std::string out = "CM hfchain: centre-fed horizontal dipole\n";
    if (!a.name.empty()) out += "CM station: " + comment_text(a.name, kCommentChars - 9) + '\n';
    out += "CM " + num(a.length_m) + " m long, " + num(a.wire_mm) + " mm wire, " +
           num(a.height_m) + " m high, " + num(mhz) + " MHz\n";
    switch (o.ground) {
        case NecGround::Soil:
            out += "CM ground: soil " + num(a.resistivity_ohm_m) + " ohm.m, relative permittivity " +
                   num(o.eps) + '\n';
            break;
        case NecGround::Perfect: out += "CM ground: perfectly conducting\n"; break;
        case NecGround::Free: out += "CM ground: none, free space\n"; break;
    }
    const Segmentation seg = segmentation(a.length_m, mhz);
    out += "CM " + std::to_string(seg.segments) + " segments" +
           (seg.bounded ? " (bounded: fewer than 20 per half wavelength)" : "") + '\n';
    out += o.lossless ? "CM perfect conductor\n" : "CM copper conductor\n";
    return out + "CE\n";
}

}  // namespace

std::string_view ground_name(NecGround ground) {
    switch (ground) {
        case NecGround::Soil: return "soil";
        case NecGround::Perfect: return "perfect";
        case NecGround::Free: return "free";
    }
    return "soil";
}

NecAntenna nec_antenna(const SystemState& inputs, std::string name) {
    return {std::move(name), inputs.LX, inputs.H1, inputs.D1, inputs.GRND};
}

Segmentation segmentation(double length_m, double mhz) {
    const double half_wave = 150 / mhz;
    const double wanted = std::ceil(20 * length_m / half_wave);
    Segmentation s;
    if (!(wanted <= kMaxSegments)) {  // NaN and huge wires alike take the bound
        s.segments = kMaxSegments;
        s.bounded = true;
        return s;
    }
    int n = std::max(kMinSegments, static_cast<int>(wanted));
    if (n % 2 == 0) ++n;
    s.segments = std::min(n, kMaxSegments);
    return s;
}

std::string comment_text(std::string_view text, std::size_t max_chars) {
    std::string out;
    for (char c : text) {
        if (out.size() == max_chars) break;
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7f) ? c : ' ';
    }
    return out;
}

std::string deck_body(const NecAntenna& a, double mhz, const DeckOptions& o) {
    const Segmentation seg = segmentation(a.length_m, mhz);
    const double half = a.length_m / 2;
    const double radius_m = a.wire_mm / 2000;
    std::string out;
    // The wire lies along y, centred over the origin; the source is its middle segment.
    out += card("GW", {"1", std::to_string(seg.segments), "0", num(-half), num(a.height_m), "0",
                       num(half), num(a.height_m), num(radius_m)});
    out += card("GE", {o.ground == NecGround::Free ? "0" : "1"});
    if (!o.lossless) out += card("LD", {"5", "1", "0", "0", num(kCopperSiemensPerM)});
    if (o.ground == NecGround::Soil)
        out += card("GN", {"2", "0", "0", "0", num(o.eps), num(1 / a.resistivity_ohm_m)});
    else if (o.ground == NecGround::Perfect)
        out += card("GN", {"1"});
    out += card("EX", {"0", "1", std::to_string((seg.segments + 1) / 2), "0", "1", "0"});
    out += card("FR", {"0", "1", "0", "0", num(mhz), "0"});
    out += card("PT", {"-1"});  // no table of currents: the output stays small
    // Average power gain (XNDA 1001) over the whole space the wire radiates into: the
    // upper half-space over ground, the sphere in free space; 3 by 6 degree steps.
    const std::string thetas = o.ground == NecGround::Free ? "61" : "31";
    out += card("RP", {"0", thetas, "61", "1001", "0", "0", "3", "6"});
    return out;
}

std::string write_deck(const NecAntenna& a, double mhz, const DeckOptions& o) {
    return comments(a, mhz, o) + deck_body(a, mhz, o) + "EN\n";
}

std::string write_decks(const NecAntenna& a, std::span<const double> mhz, const DeckOptions& o) {
    std::string out;
    for (std::size_t i = 0; i < mhz.size(); ++i) {
        if (i > 0) out += "NX\n";
        out += comments(a, mhz[i], o) + deck_body(a, mhz[i], o);
    }
    return out + "EN\n";
}
