#include "models/datasheet_loss.h"

#include <cmath>
#include <limits>

DatasheetLoss datasheet_loss(std::span<const LossPoint> table, double mhz) {
    if (table.empty() || !(mhz > 0)) return {std::numeric_limits<double>::quiet_NaN(), false};
    const LossPoint& first = table.front();
    const LossPoint& last = table.back();
    if (mhz < first.mhz) return {first.db_per_100m * std::sqrt(mhz / first.mhz), true};
    if (mhz > last.mhz) return {last.db_per_100m * std::sqrt(mhz / last.mhz), true};
    for (std::size_t i = 1; i < table.size(); ++i) {
        const LossPoint& lo = table[i - 1];
        const LossPoint& hi = table[i];
        if (mhz > hi.mhz) continue;
        if (mhz == hi.mhz) return {hi.db_per_100m, false};
        const double t = std::log(mhz / lo.mhz) / std::log(hi.mhz / lo.mhz);
        return {lo.db_per_100m * std::pow(hi.db_per_100m / lo.db_per_100m, t), false};
    }
    return {first.db_per_100m, false};  // a one-point table asked at its own frequency
}
