#pragma once
// Scans beyond one machine: `scan --shard K/N` evaluates one share of the combinations
// and writes the records `--all` writes, headed by what `merge` needs to rank the
// shards together as one scan would; `merge` reads them back.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "state/soil.h"
#include "analysis/scan.h"
#include "analysis/sweep.h"

/// Shard `index` (1..count) of `count`.
struct ShardId {
    std::size_t index = 0, count = 0;
};

/// Reads "K/N" (whole numbers, 1 <= K <= N); throws std::invalid_argument naming the
/// text otherwise.
ShardId parse_shard(std::string_view text);

/// The combinations of shard `id` among `combinations`: N blocks in order, their sizes
/// differing by at most one, so every combination lies in exactly one shard.
ScanRange shard_range(std::size_t combinations, ShardId id);

/// What heads a shard's file: the shard, its combinations, and the scan it belongs to.
struct ShardMeta {
    ShardId id;
    ScanRange range;
    std::size_t combinations = 0;
    std::string station;
    std::vector<std::string> vary;  ///< the --vary texts, as given
    std::vector<double> mhz;
    std::string antenna_model;
    std::vector<std::string> bands = {};  ///< each frequency's band, as ScanHeading's
    std::string coax_loss = "the model", twinline_loss = "the model";  ///< as ScanHeading's
    double soil_eps = kDefaultSoilPermittivity;  ///< as ScanHeading's; written when not the default
};

nlohmann::ordered_json shard_json(const ShardMeta& meta);

/// The first line of a CSV shard: "# hfchain shard " and the meta as JSON.
std::string shard_csv_line(const ShardMeta& meta);

/// One shard's file as read back: its meta and, per combination in order, the
/// values of the varied inputs and the per-frequency scores.
struct ShardFile {
    ShardMeta meta;
    std::vector<std::vector<double>> values, efficiencies;
};

/// Reads a shard written as CSV or JSON; throws std::invalid_argument saying what is
/// wrong (the caller names the file).
ShardFile read_shard(std::string_view text);

/// The combinations of every shard ranked as one scan ranks them: the best `top` by
/// `objective`, ties to the earlier combination. Throws std::invalid_argument naming
/// the missing shards, a shard given twice, or a file from another scan.
std::vector<ScanResult> merge_shards(const std::vector<ShardFile>& shards,
                                     const std::vector<std::string>& names, const ScanGrid& grid,
                                     Objective objective, std::size_t top);
