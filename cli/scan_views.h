#pragma once
// The views of `scan`: the ranked best combinations (text, CSV, JSON), or every
// combination streamed in order (CSV, JSON) for --all.

#include <ostream>
#include <string>
#include <vector>

#include "analysis/evaluate.h"
#include "analysis/scan.h"

struct ScanHeading {
    std::string station;
    const ScanGrid& grid;
    const std::vector<double>& mhz;
    Objective objective;
    AntennaModel antenna = AntennaModel::Model;
};

/// The top results, best first, as a whole document.
std::string scan_ranked(const ScanHeading& heading, const std::vector<ScanResult>& ranked,
                        std::string_view format);

/// Every combination, one at a time, in combination order; CSV or JSON.
class ScanStream {
public:
    ScanStream(std::ostream& out, const ScanHeading& heading, bool json);
    /// One combination's record, without separators; safe on any thread.
    std::string record(const ScanResult& result) const;
    /// Writes the next record.
    void add(const std::string& record);
    void add(const ScanResult& result) { add(record(result)); }
    void finish();

private:
    std::ostream& out_;
    const ScanHeading& heading_;
    bool json_, first_ = true;
    std::vector<std::string> value_keys_;  ///< the varied inputs' JSON keys, quoted once
    std::string score_key_;
};
