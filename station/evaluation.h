#pragma once
// How the command line evaluates a station: the one place where a station and the
// options chosen become the complete settings of its evaluation.

#include <span>
#include <string>
#include <vector>

#include "analysis/evaluate.h"
#include "station/station.h"

/// The settings of an evaluation of `station` as `choice` asks: the line loss from the
/// chosen source (a line with no type keeps the model), the lines' datasheets, the station's own tuner (the screen's when it
/// has no [tuner] table), the antenna on NEC-2's `feeds` when given, and the power.
/// An automatic antenna is NEC-2's when `feeds` are given (the command found nec2c and
/// ran it), the quick model's when not.
/// Asking for the datasheet (not automatic) when neither line names a type throws
/// StationError naming the fix, unless `untyped_keeps_model` (a comparison where
/// another station names one): then this station's lines keep the model, as its
/// outputs say.
EvaluationSettings evaluation_settings(const Station& station, const EvaluationChoice& choice,
                                       const DipoleFeedTable* feeds = nullptr,
                                       bool untyped_keeps_model = false);

/// The antenna asked for the chain of `station`: --antenna when given, else the
/// station file's [antenna] model, else automatic.
AntennaRequest station_antenna(const Station& station, const EvaluationChoice& choice);

/// One warning per line whose datasheet, at some of `mhz`, is below the loss of the
/// line's own conductors (which the chain then uses instead): the line, its type, the
/// two figures at the first such frequency.
std::vector<std::string> line_floor_warnings(const Station& station, const EvaluationSettings& settings,
                                             std::span<const double> mhz);

/// True when either line of the station names a type.
bool has_line_type(const Station& station);
