#include "nec/deck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// A real field in at most `digits` significant digits, without trailing zeros: the
// shortest text for what was typed (18.118, not 18.118000000000002), and short enough
// that nine fields fit a card.
std::string num(double v, int digits) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

/// Coordinates and radii: seven digits are micrometres on a 10 m wire.
std::string coord(double v) { return num(v, 7); }
/// Frequencies, conductivities and permittivities keep what was typed.
std::string value(double v) { return num(v, 12); }

std::string card(std::string_view name, std::initializer_list<std::string> fields) {
    std::string line(name);
    for (const std::string& f : fields) line += ' ' + f;
    return line + '\n';
}

// NEC readers take at most 80 columns a card.
constexpr std::size_t kCardColumns = 80;

// `text` as CM cards, split between words so none is longer than a card.
std::string comment_cards(std::string_view text) {
    const std::size_t room = kCardColumns - 3;
    std::string out;
    std::string clean = comment_text(text, text.size());
    std::string_view rest = clean;
    while (!rest.empty()) {
        std::size_t cut = rest.size();
        if (cut > room) {
            cut = rest.rfind(' ', room);
            if (cut == std::string_view::npos || cut == 0) cut = room;
        }
        std::string_view line = rest.substr(0, cut);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        out += "CM " + std::string(line) + '\n';
        rest.remove_prefix(cut);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
    return out;
}

std::string shape_text(const NecAntenna& a) {
    const DipoleGeometry& g = a.geometry;
    std::string out = g.shape == DipoleShape::InvertedV
                          ? "inverted-V dipole, legs " + value(g.apex_angle_deg) + " degrees apart"
                          : std::string("horizontal dipole");
    if (g.feed_offset == 0) return out + ", fed at its centre";
    return out + ", fed " + value(g.feed_offset) + " of the half-length off centre, " +
           num(feed_place_m(a), 6) + " m from one end";
}

std::string comments(const NecAntenna& a, double mhz, const DeckOptions& o) {
    std::string out = comment_cards("hfchain: " + shape_text(a));
    // The name on one card, cut short: however long, it is never more than a comment.
    if (!a.name.empty()) out += "CM station: " + comment_text(a.name, kCardColumns - 12) + '\n';
    out += comment_cards(value(a.length_m) + " m long, " + value(a.wire_mm) + " mm wire, " +
                         value(a.height_m) + " m high" +
                         (a.geometry.shape == DipoleShape::InvertedV ? " at the apex, " : ", ") +
                         value(mhz) + " MHz");
    switch (o.ground) {
        case NecGround::Soil:
            out += comment_cards("ground: soil " + value(a.resistivity_ohm_m) +
                                 " ohm.m, relative permittivity " + value(o.eps));
            break;
        case NecGround::Perfect: out += "CM ground: perfectly conducting\n"; break;
        case NecGround::Free: out += "CM ground: none, free space\n"; break;
    }
    const Segmentation seg = segmentation(a.length_m, mhz);
    out += comment_cards(std::to_string(plan_segments(wire_plan(a, mhz))) + " segments" +
                         (seg.bounded ? " (bounded: fewer than 20 per half wavelength)" : ""));
    out += o.lossless ? "CM perfect conductor\n" : "CM copper conductor\n";
    return out + "CE\n";
}

double half_angle_rad(const DipoleGeometry& g) {
    return g.apex_angle_deg / 2 * std::numbers::pi / 180;
}

}  // namespace

double feed_place_m(const NecAntenna& a) { return a.length_m / 2 * (1 - a.geometry.feed_offset); }

std::string_view ground_name(NecGround ground) {
    switch (ground) {
        case NecGround::Soil: return "soil";
        case NecGround::Perfect: return "perfect";
        case NecGround::Free: return "free";
    }
    return "soil";
}

NecAntenna nec_antenna(const SystemState& inputs, std::string name, const DipoleGeometry& geometry) {
    return {std::move(name), inputs.LX, inputs.H1, inputs.D1, inputs.GRND, geometry};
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

std::string geometry_problem(const NecAntenna& a, const DeckOptions& o) {
    if (o.ground == NecGround::Free) return {};
    const double radius_m = a.wire_mm / 2000;
    double lowest = a.height_m;
    if (a.geometry.shape == DipoleShape::InvertedV)
        lowest -= a.length_m / 2 * std::cos(half_angle_rad(a.geometry));
    if (lowest - radius_m > 0) return {};
    if (a.geometry.shape == DipoleShape::InvertedV && lowest < a.height_m)
        return "the inverted V's ends come down to " + num(lowest, 4) + " m, within the wire's " +
               "radius of " + num(radius_m, 4) + " m of the ground";
    return "the wire's radius of " + num(radius_m, 4) + " m reaches the ground from " +
           num(lowest, 4) + " m high";
}

namespace {

// The point `t` metres along the wire from its -y end: on the level wire, or on the V's
// legs, which meet at the apex (t = L/2) at the station's height.
struct WirePoint {
    double y = 0, z = 0;
};

WirePoint point_along(const NecAntenna& a, double t) {
    const double half = a.length_m / 2;
    if (a.geometry.shape == DipoleShape::Flat) return {t - half, a.height_m};
    const double beta = half_angle_rad(a.geometry);
    const double from_apex = t - half;
    return {from_apex * std::sin(beta), a.height_m - std::fabs(from_apex) * std::cos(beta)};
}

// Straight pieces of the wire between places along it, each of about `step` long
// segments; the piece marked `feed` is one segment, the source's, centred on the feed.
struct Piece {
    double from = 0, to = 0;
    bool feed = false;
};

WirePlan plan_of(const NecAntenna& a, const std::vector<Piece>& pieces, double step) {
    WirePlan plan;
    for (const Piece& p : pieces) {
        const int tag = static_cast<int>(plan.wires.size()) + 1;
        const int n = p.feed ? 1 : std::max(1, static_cast<int>(std::lround((p.to - p.from) / step)));
        const WirePoint from = point_along(a, p.from), to = point_along(a, p.to);
        plan.wires.push_back({tag, n, from.y, from.z, to.y, to.z});
        if (p.feed) {
            plan.feed_tag = tag;
            plan.feed_segment = 1;
            plan.feed_along_m = (p.from + p.to) / 2;
        }
    }
    return plan;
}

// A source segment shorter than this share of the others would cost NEC-2 accuracy;
// a feed that close to the V's apex is fed on the apex segment, within half of that.
constexpr double kShortestFeedShare = 0.1;

}  // namespace

WirePlan wire_plan(const NecAntenna& a, double mhz) {
    const int n = segmentation(a.length_m, mhz).segments;
    const double length = a.length_m;
    const double h = a.height_m;
    const double step = length / n;
    // The feed's place along the wire from the -y end, exactly where the station says:
    // an off-centre feed is a one-segment wire of its own centred there, between the
    // wire's other pieces, so it stays put as the segment count changes with frequency.
    const double along = length / 2 * (1 + a.geometry.feed_offset);
    const double off = along - length / 2;
    const bool flat = a.geometry.shape == DipoleShape::Flat;
    if (flat && off != 0)
        return plan_of(a, {{0, along - step / 2}, {along - step / 2, along + step / 2, true}, {along + step / 2, length}},
                       step);
    if (!flat && off > kShortestFeedShare * step) {
        // The legs meet at the apex; the feed's segment lies on the +y leg.
        if (off >= step)
            return plan_of(a, {{0, length / 2}, {length / 2, along - step / 2},
                               {along - step / 2, along + step / 2, true}, {along + step / 2, length}},
                           step);
        return plan_of(a, {{0, length / 2}, {length / 2, length / 2 + 2 * off, true}, {length / 2 + 2 * off, length}},
                       step);
    }
    WirePlan plan;
    plan.feed_along_m = length / 2;
    if (flat) {
        plan.wires.push_back({1, n, -length / 2, h, length / 2, h});
        plan.feed_segment = (n + 1) / 2;
        return plan;
    }
    // Two legs from a one-segment apex, so a centre feed has a segment of its own.
    const int leg_segments = (n - 1) / 2;
    const double leg = (length - step) / 2;
    const double beta = half_angle_rad(a.geometry);
    const double dy = leg * std::sin(beta);
    const double dz = leg * std::cos(beta);
    plan.wires.push_back({1, leg_segments, -step / 2 - dy, h - dz, -step / 2, h});
    plan.wires.push_back({2, 1, -step / 2, h, step / 2, h});
    plan.wires.push_back({3, leg_segments, step / 2, h, step / 2 + dy, h - dz});
    plan.feed_tag = 2;
    plan.feed_segment = 1;
    return plan;
}

int plan_segments(const WirePlan& plan) {
    int total = 0;
    for (const DeckWire& w : plan.wires) total += w.segments;
    return total;
}

std::string deck_body(const NecAntenna& a, double mhz, const DeckOptions& o) {
    const WirePlan plan = wire_plan(a, mhz);
    const std::string radius = coord(a.wire_mm / 2000);
    std::string out;
    // The wire lies in the y-z plane, centred over the origin.
    for (const DeckWire& w : plan.wires)
        out += card("GW", {std::to_string(w.tag), std::to_string(w.segments), "0", coord(w.y1),
                           coord(w.z1), "0", coord(w.y2), coord(w.z2), radius});
    out += card("GE", {o.ground == NecGround::Free ? "0" : "1"});
    if (!o.lossless) out += card("LD", {"5", "0", "0", "0", value(kCopperSiemensPerM)});
    if (o.ground == NecGround::Soil)
        out += card("GN", {"2", "0", "0", "0", value(o.eps), value(1 / a.resistivity_ohm_m)});
    else if (o.ground == NecGround::Perfect)
        out += card("GN", {"1"});
    out += card("EX", {"0", std::to_string(plan.feed_tag), std::to_string(plan.feed_segment), "0",
                       "1", "0"});
    out += card("FR", {"0", "1", "0", "0", value(mhz), "0"});
    out += card("PT", {"-1"});  // no table of currents: the output stays small
    // Average power gain (XNDA 1001) over the whole space the wire radiates into: the
    // upper half-space over ground, the sphere in free space; 3 by 6 degree steps. Its
    // gains are also the coarse search for the strongest direction.
    const std::string thetas = o.ground == NecGround::Free ? "61" : "31";
    out += card("RP", {"0", thetas, "61", "1001", "0", "0", "3", "6"});
    // Elevation by the degree along the wire both ways and broadside (phi -90, 0, 90);
    // the pattern is the same on the other side of the wire's plane.
    out += card("RP", {"0", "91", "3", "1000", "0", "-90", "1", "90"});
    if (o.azimuth_elevation_deg)
        out += card("RP", {"0", "1", "73", "1000", value(90 - *o.azimuth_elevation_deg), "0", "0", "5"});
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
