#pragma once
// How the command line evaluates a station: its lines' published attenuation when the
// datasheet is asked for, and its own tuner's coil Q.

#include "analysis/evaluate.h"
#include "station/station.h"

/// The evaluation options of `station` with the line loss from `source`. Asking for the
/// datasheet when neither line names a type throws StationError naming the fix.
EvalOptions station_eval_options(const Station& station, LineLossSource source);

/// The user's tuner, or the screen's when the station has no [tuner] table.
TunerSpec station_tuner(const Station& station);
