#pragma once
// The named results of one computed installation: the one list that every output
// format (text, CSV, JSON, TOML comments, Markdown) and every command reads, so a
// result has the same name and the same value wherever it appears. Names are
// snake_case with their unit, following the station-file keys.

#include <array>
#include <string>
#include <string_view>

#include "export/table_writers.h"
#include "state/system_state.h"

struct ResultField {
    std::string_view name;  ///< e.g. "coax_r_in_ohm"
    std::string_view unit;  ///< "ohm", "pct", "dB", "" ...
    /// The value; NaN or infinity where it cannot be computed or does not apply (a
    /// tuner part that is not a coil has no uH value). Null for the text field.
    double (*number)(const SystemState&) = nullptr;
    /// A text result; null for numbers.
    std::string_view (*text)(const SystemState&) = nullptr;
    /// A result that may be a text, a flag or nothing (the tuner's network); null for the others.
    Cell (*cell)(const SystemState&) = nullptr;
};

/// Every result after CALCULATEALL, in output order.
extern const std::array<ResultField, 34> kResultFields;

/// Where the tuner's shunt element stands: "antenna", "transmitter" or "none" (no
/// match, or a T or pi, which have no one shunt element).
std::string_view tuner_shunt_at(const SystemState& s);

/// The designed network's parts from the transmitter side, compactly: "C 212 pF, L 1.84
/// uH, C 500 pF"; "" when it has no match.
std::string network_parts_text(const SystemState& s);

/// The field called `name`, or nullptr.
const ResultField* find_result(std::string_view name);
