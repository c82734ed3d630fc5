#include "models/parts.h"

#include <array>
#include <cmath>

namespace {

constexpr std::array<std::string_view, 5> kKindNames = {"tuner", "coax", "twinline", "balun", "choke"};
constexpr std::array<std::string_view, 3> kBalunNames = {"ideal", "voltage", "current"};

}  // namespace

std::string_view part_kind_name(PartKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<PartKind> part_kind_by_name(std::string_view name) {
    for (std::size_t k = 0; k < kKindNames.size(); ++k)
        if (kKindNames[k] == name) return static_cast<PartKind>(k);
    return std::nullopt;
}

std::string_view balun_model_name(BalunModel model) { return kBalunNames[static_cast<std::size_t>(model)]; }

std::optional<BalunModel> balun_model_by_name(std::string_view name) {
    for (std::size_t k = 0; k < kBalunNames.size(); ++k)
        if (kBalunNames[k] == name) return static_cast<BalunModel>(k);
    return std::nullopt;
}

std::optional<WoundCore> wound_core(const PartSpec& part) {
    if (!part.core) return std::nullopt;
    const FerriteMix* mix = find_mix(part.core->mix);
    const ToroidSize* size = find_size(part.core->size);
    if (!mix || !size) return std::nullopt;
    return WoundCore{mix, size, part.core->stack, part.core->turns};
}

PortWave port_wave(std::complex<double> z, double w) {
    // P = |V|^2 Re(1/Z) = |I|^2 Re(Z).
    const double v = std::sqrt(w / (1.0 / z).real());
    return {v, v / std::abs(z)};
}
