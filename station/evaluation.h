#pragma once
// How the command line evaluates a station: its lines' published attenuation when the
// datasheet is asked for, and its own tuner's coil Q.

#include "analysis/evaluate.h"
#include "station/station.h"

/// The evaluation options of `station` with the line loss from `source`. Asking for the
/// datasheet when neither line names a type throws StationError naming the fix, unless
/// `untyped_keeps_model` (a comparison where another station names one): then this
/// station's lines keep the model, as its outputs say.
EvalOptions station_eval_options(const Station& station, LineLossSource source,
                                 bool untyped_keeps_model = false);

/// True when either line of the station names a type.
bool has_line_type(const Station& station);

/// The user's tuner, or the screen's when the station has no [tuner] table.
TunerSpec station_tuner(const Station& station);
