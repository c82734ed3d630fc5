// merge: the files of a scan's shards (scan --shard K/N) ranked together as the one
// scan over all their combinations would rank them, in any of its formats.

#include <deque>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/number_options.h"
#include "cli/output_targets.h"
#include "cli/run_options.h"
#include "cli/scan_shards.h"
#include "cli/scan_views.h"
#include "files/bounded_read.h"
#include "files/file_error.h"

namespace {

struct MergeOptions {
    std::vector<std::string> files;
    std::string objective = "mean", format, output;
    std::size_t top = 10;
};

// A shard is a regular file of bounded size: a name linked to /dev/zero or a FIFO is
// refused at once, and a scan too large for one file is split into more shards.
constexpr std::size_t kMaxShardBytes = std::size_t{1} << 30;

std::string read_file(const std::string& path) {
    try {
        return read_regular_file(path, kMaxShardBytes, Links::Follow);
    } catch (const FileError& e) {
        const std::string why = e.what();
        if (why.find("larger than") == std::string::npos) throw;
        throw FileError(why + "; split the scan into more shards (--shard K/N)");
    }
}

void run_merge_command(const MergeOptions& o, CliIo& io) {
    for (std::size_t k = 0; k < o.files.size(); ++k) {
        const std::string& path = o.files[k];
        std::error_code ec;
        if (!o.output.empty() && std::filesystem::equivalent(o.output, path, ec))
            throw UsageError("-o " + o.output + " is one of the shards read; give the ranking its own file");
        // One file named twice (or by two spellings) is one shard, not two.
        for (std::size_t j = 0; j < k; ++j)
            if (o.files[j] == path || std::filesystem::equivalent(o.files[j], path, ec))
                throw UsageError(o.files[j] == path ? path + " is given twice"
                                                    : o.files[j] + " and " + path + " are one file, given twice");
    }
    std::vector<ShardFile> shards;
    for (const std::string& path : o.files) {
        try {
            shards.push_back(read_shard(read_file(path)));
        } catch (const std::invalid_argument& e) {
            throw UsageError(path + ": " + e.what());
        }
    }
    try {
        const ShardMeta& meta = shards.front().meta;
        std::vector<VaryAxis> axes;
        // A listed station's scan varies its parts' keys by their names: the grid only
        // names those and counts their values.
        std::deque<VaryTarget> named;
        const VaryLookup lookup = [&named](std::string_view key) -> const VaryTarget* {
            if (const VaryTarget* target = find_vary_target(key)) return target;
            if (key.find('.') == std::string_view::npos) return nullptr;
            return &named.emplace_back(
                VaryTarget{std::string(key), nullptr, nullptr, nullptr, [](double) { return std::string(); }});
        };
        for (const std::string& v : meta.vary) axes.push_back(parse_vary(v, lookup));
        const ScanGrid grid(std::move(axes));
        if (static_cast<std::size_t>(grid.combinations()) != meta.combinations)
            throw std::invalid_argument(o.files.front() + ": its --vary gives " +
                                        std::to_string(grid.combinations()) + " combinations, not " +
                                        std::to_string(meta.combinations));
        const Objective objective = o.objective == "worst" ? Objective::Worst : Objective::Mean;
        const std::vector<ScanResult> ranked = merge_shards(shards, o.files, grid, objective, o.top);
        const ScanHeading heading{meta.station, grid, meta.mhz, objective,
                                  meta.antenna_model == "nec" ? AntennaModel::Nec : AntennaModel::Model,
                                  meta.bands, meta.coax_loss, meta.twinline_loss, 50, meta.soil_eps};
        std::optional<FileTarget> output = output_target(o.output);
        if (!output) {
            write_scan_ranked(io.out, heading, ranked, o.format);
            return;
        }
        AtomicOutput file(std::move(*output));
        write_scan_ranked(file.stream(), heading, ranked, o.format);
        file.commit();
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
}

}  // namespace

void add_merge_command(CLI::App& app, CliIo& io) {
    auto o = std::make_shared<MergeOptions>();
    CLI::App* sub = app.add_subcommand(
        "merge", "The files of a scan's shards ranked together, as the whole scan would rank them");
    sub->add_option("FILES", o->files, "The shards' files (scan --shard K/N), in any order")
        ->required()
        ->type_name("FILE");
    sub->add_option("--objective", o->objective, "Rank by the mean or the worst efficiency (default mean)")
        ->check(CLI::IsMember({"mean", "worst"}));
    sub->add_option("--top", o->top, "How many combinations to show (default 10)")
        ->type_name("N")
        ->transform(decimal_number(NumberRule().count().range(1, kMostRanked).or_else(
            "the shards' files themselves hold every combination")));
    add_format_option(*sub, o->format, {"text", "csv", "json"});
    sub->add_option("-o,--output", o->output, "Write to FILE instead of stdout")->type_name("FILE");
    sub->callback([o, &io] { run_merge_command(*o, io); });
}
