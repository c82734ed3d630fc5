#pragma once
// The views of `scan`: the ranked best combinations (text, CSV, JSON), or every
// combination streamed in order (CSV, JSON) for --all.

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "analysis/evaluate.h"
#include "analysis/scan.h"
#include "state/soil.h"

/// The most combinations --top ranks (scan's and merge's): they are held in memory with
/// their scores at every frequency, about 300 bytes each at a few frequencies; 100000
/// of them stay within 100 MB.
inline constexpr double kMostRanked = 100'000;

struct ScanHeading {
    std::string station;
    const ScanGrid& grid;
    const std::vector<double>& mhz;
    Objective objective;
    AntennaModel antenna = AntennaModel::Model;
    /// The band of each frequency ("80m"; "" for one given by --mhz), or empty: the text
    /// view then shows a column per band when a column per frequency would not fit.
    std::vector<std::string> bands = {};
    /// Where each line's loss comes from: "the model" or "the datasheet of RG-213".
    std::string coax_loss = "the model", twinline_loss = "the model";
    double ref_ohm = 50;  ///< the shack SWR's reference, for --objective shack-swr
    double soil_eps = kDefaultSoilPermittivity;  ///< NEC-2's soil, named with it
};

/// The top results, best first, as a whole document.
std::string scan_ranked(const ScanHeading& heading, const std::vector<ScanResult>& ranked,
                        std::string_view format);
/// The same written to `out` as it goes.
void write_scan_ranked(std::ostream& out, const ScanHeading& heading, const std::vector<ScanResult>& ranked,
                       std::string_view format);

/// Every combination, one at a time, in combination order; CSV or JSON.
class ScanStream {
public:
    /// `shard`, when given, heads the records: as the CSV's first line (`csv_preface`)
    /// or as the JSON heading's "shard" member.
    ScanStream(std::ostream& out, const ScanHeading& heading, bool json,
               const nlohmann::ordered_json* shard = nullptr, const std::string& csv_preface = "");
    /// One combination's record, without separators; safe on any thread.
    std::string record(const ScanResult& result) const;
    /// Writes the next record.
    void add(const std::string& record);
    void add(const ScanResult& result) { add(record(result)); }
    /// Appends record `k` of the stream (0 the first), with its separator, to `text`;
    /// safe on any thread.
    void append(std::string& text, const ScanResult& result, std::size_t k) const;
    /// Writes records joined by append, `count` of them.
    void add_joined(const std::string& text, std::size_t count);
    void finish();

private:
    std::ostream& out_;
    const ScanHeading& heading_;
    bool json_, first_ = true;
    std::vector<std::string> value_keys_;  ///< the varied inputs' JSON keys, quoted once
    std::string score_key_;
};
