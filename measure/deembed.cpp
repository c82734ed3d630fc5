#include "measure/deembed.h"

#include "models/lines.h"

std::optional<DeembedTo> deembed_place(std::string_view name) {
    if (name == "coax-end") return DeembedTo::CoaxEnd;
    if (name == "twinline-input") return DeembedTo::TwinlineInput;
    if (name == "antenna") return DeembedTo::Antenna;
    return std::nullopt;
}

std::string_view deembed_place_name(DeembedTo to) {
    switch (to) {
        case DeembedTo::CoaxEnd: return "coax-end";
        case DeembedTo::TwinlineInput: return "twinline-input";
        case DeembedTo::Antenna: return "antenna";
    }
    return "";
}

std::complex<double> deembed(const SystemState& s, std::complex<double> z_shack, DeembedTo to) {
    const std::complex<double> coax_end = line_load_from_input(s.RO3, s.XO3, s.N3, s.A3, z_shack);
    if (to == DeembedTo::CoaxEnd) return coax_end;
    // The ideal balun steps the coax's load up by its ratio.
    const std::complex<double> twinline_input = coax_end * s.ZR;
    if (to == DeembedTo::TwinlineInput) return twinline_input;
    return line_load_from_input(s.RO2, s.XO2, s.N2, s.A2, twinline_input);
}
