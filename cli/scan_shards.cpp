#include "cli/scan_shards.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <stdexcept>

#include "text/number_text.h"

namespace {

constexpr std::string_view kCsvMark = "# hfchain shard ";

std::size_t whole_number(std::string_view text, std::string_view whole) {
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("--shard \"" + std::string(whole) + "\": expected K/N, as 2/4");
    return n;
}

double number(std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("\"" + std::string(text) + "\" is not a number");
    return v;
}

// A shard's scores are overall efficiencies: a percentage, never NaN.
double efficiency(double v, std::size_t record) {
    if (!(v >= 0 && v <= 100))
        throw std::invalid_argument("record " + std::to_string(record) + " has an efficiency of " +
                                    (std::isnan(v) ? std::string("NaN") : readable_text(v)) +
                                    " %, outside 0-100 %");
    return v;
}

ShardMeta meta_from(const nlohmann::ordered_json& j) {
    ShardMeta m;
    m.id = {j.at("shard").get<std::size_t>(), j.at("shards").get<std::size_t>()};
    m.range = {j.at("first").get<std::size_t>(), j.at("last").get<std::size_t>()};
    m.combinations = j.at("combinations").get<std::size_t>();
    m.station = j.at("station").get<std::string>();
    m.vary = j.at("vary").get<std::vector<std::string>>();
    m.mhz = j.at("mhz").get<std::vector<double>>();
    m.antenna_model = j.at("antenna_model").get<std::string>();
    m.bands = j.value("bands", std::vector<std::string>{});
    m.coax_loss = j.value("coax_loss", std::string("the model"));
    m.twinline_loss = j.value("twinline_loss", std::string("the model"));
    m.soil_eps = j.value("soil_permittivity", kDefaultSoilPermittivity);
    return m;
}

std::vector<std::string_view> split(std::string_view line, char by) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = line.find(by, at);
        parts.push_back(line.substr(at, next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

// CSV: the mark line, the --all header, then one record per combination:
// the varied values, the shard's own score, the per-frequency scores, the antenna.
ShardFile read_csv(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view line : split(text, '\n')) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) lines.push_back(line);
    }
    if (lines.size() < 2) throw std::invalid_argument("no heading and records of a scan shard");
    ShardFile f{meta_from(nlohmann::ordered_json::parse(lines[0].substr(kCsvMark.size()))), {}, {}};
    const std::size_t keys = f.meta.vary.size(), freqs = f.meta.mhz.size();
    for (std::size_t k = 2; k < lines.size(); ++k) {
        const std::vector<std::string_view> fields = split(lines[k], ',');
        if (fields.size() != keys + 1 + freqs + 1)
            throw std::invalid_argument("record " + std::to_string(k - 1) + " has " +
                                        std::to_string(fields.size()) + " fields, not " +
                                        std::to_string(keys + freqs + 2));
        std::vector<double> values, effs;
        for (std::size_t i = 0; i < keys; ++i) values.push_back(number(fields[i]));
        for (std::size_t i = 0; i < freqs; ++i) effs.push_back(efficiency(number(fields[keys + 1 + i]), k - 1));
        f.values.push_back(std::move(values));
        f.efficiencies.push_back(std::move(effs));
    }
    return f;
}

ShardFile read_json(std::string_view text) {
    // Ordered: the values object keeps the axes in the order they were varied.
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
    ShardFile f{meta_from(doc.at("shard")), {}, {}};
    for (const nlohmann::ordered_json& r : doc.at("results")) {
        std::vector<double> values;
        for (const auto& [key, v] : r.at("values").items()) values.push_back(v.get<double>());
        f.values.push_back(std::move(values));
        std::vector<double> effs = r.at("eff_pct").get<std::vector<double>>();
        for (double v : effs) efficiency(v, f.efficiencies.size() + 1);
        f.efficiencies.push_back(std::move(effs));
    }
    return f;
}

bool same_scan(const ShardMeta& a, const ShardMeta& b) {
    return a.id.count == b.id.count && a.combinations == b.combinations && a.station == b.station &&
           a.vary == b.vary && a.mhz == b.mhz && a.antenna_model == b.antenna_model &&
           a.bands == b.bands && a.coax_loss == b.coax_loss && a.twinline_loss == b.twinline_loss &&
           a.soil_eps == b.soil_eps;
}

// The shards missing among 1..count, runs of three or more said as one ("2 to 7, 9 and
// 11"): a scan of a billion shards given one file is a few words, never a billion numbers.
std::string missing_text(const std::map<std::size_t, const std::string*>& given, std::size_t count) {
    std::vector<std::string> items;
    std::size_t next = 1, shards = 0;
    const auto gap_to = [&](std::size_t end) {  // [next, end) is missing
        if (end <= next) return;
        shards += end - next;
        if (end - next >= 3) items.push_back(std::to_string(next) + " to " + std::to_string(end - 1));
        else
            for (std::size_t k = next; k < end; ++k) items.push_back(std::to_string(k));
    };
    for (const auto& [index, name] : given) {
        gap_to(index);
        next = index + 1;
    }
    gap_to(count + 1);
    if (items.empty()) return "";
    std::string list;
    for (std::size_t k = 0; k < items.size(); ++k)
        list += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
    return (shards == 1 ? "shard " + list + " of " + std::to_string(count) + " is missing"
                        : "shards " + list + " of " + std::to_string(count) + " are missing");
}

}  // namespace

ShardId parse_shard(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        throw std::invalid_argument("--shard \"" + std::string(text) + "\": expected K/N, as 2/4");
    const ShardId id{whole_number(text.substr(0, slash), text), whole_number(text.substr(slash + 1), text)};
    if (id.count == 0 || id.index == 0 || id.index > id.count)
        throw std::invalid_argument("--shard \"" + std::string(text) +
                                    "\": K must be from 1 to N, and N at least 1");
    return id;
}

ScanRange shard_range(std::size_t combinations, ShardId id) {
    const std::size_t q = combinations / id.count, r = combinations % id.count;
    const std::size_t k = id.index - 1;
    const std::size_t first = k * q + std::min(k, r);
    return {first, first + q + (k < r ? 1 : 0)};
}

nlohmann::ordered_json shard_json(const ShardMeta& m) {
    nlohmann::ordered_json j;
    j["shard"] = m.id.index;
    j["shards"] = m.id.count;
    j["first"] = m.range.first;
    j["last"] = m.range.last;
    j["combinations"] = m.combinations;
    j["station"] = m.station;
    j["vary"] = m.vary;
    j["mhz"] = m.mhz;
    j["antenna_model"] = m.antenna_model;
    j["bands"] = m.bands;
    j["coax_loss"] = m.coax_loss;
    j["twinline_loss"] = m.twinline_loss;
    // Only a soil other than average soil's, so the shards of other soils read as before.
    if (m.soil_eps != kDefaultSoilPermittivity) j["soil_permittivity"] = m.soil_eps;
    return j;
}

std::string shard_csv_line(const ShardMeta& meta) {
    return std::string(kCsvMark) +
           shard_json(meta).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\r\n";
}

ShardFile read_shard(std::string_view text) {
    try {
        if (text.substr(0, kCsvMark.size()) == kCsvMark) return read_csv(text);
        const std::size_t start = text.find_first_not_of(" \t\r\n");
        if (start != std::string_view::npos && text[start] == '{') return read_json(text);
    } catch (const nlohmann::json::exception&) {
        throw std::invalid_argument("its heading or records are not those of a scan shard");
    }
    throw std::invalid_argument("not a shard written by scan --shard");
}

std::vector<ScanResult> merge_shards(const std::vector<ShardFile>& shards,
                                     const std::vector<std::string>& names, const ScanGrid& grid,
                                     Objective objective, std::size_t top) {
    if (shards.empty()) throw std::invalid_argument("merge needs the files of a scan's shards");
    const ShardMeta& first = shards.front().meta;
    // Only the shards given are held: the count is the file's word, checked, not trusted.
    std::map<std::size_t, const std::string*> by_index;
    for (std::size_t s = 0; s < shards.size(); ++s) {
        const ShardMeta& m = shards[s].meta;
        if (!same_scan(m, first))
            throw std::invalid_argument(names[s] + " is a shard of another scan than " + names[0]);
        if (m.id.index == 0 || m.id.index > m.id.count || m.id.count > m.combinations ||
            shard_range(m.combinations, m.id).first != m.range.first ||
            shard_range(m.combinations, m.id).last != m.range.last)
            throw std::invalid_argument(names[s] + ": its shard and its combinations disagree");
        if (const auto seen = by_index.find(m.id.index); seen != by_index.end())
            throw std::invalid_argument(names[s] + " and " + *seen->second + " are both shard " +
                                        std::to_string(m.id.index) + " of " + std::to_string(m.id.count));
        by_index.emplace(m.id.index, &names[s]);
        const std::size_t expected = m.range.last - m.range.first;
        if (shards[s].efficiencies.size() != expected)
            throw std::invalid_argument(names[s] + ": shard " + std::to_string(m.id.index) + " of " +
                                        std::to_string(m.id.count) + " holds " +
                                        std::to_string(shards[s].efficiencies.size()) + " of its " +
                                        std::to_string(expected) + " combinations");
    }
    if (const std::string missing = missing_text(by_index, first.id.count); !missing.empty())
        throw std::invalid_argument(missing);
    TopResults best(top);
    for (std::size_t s = 0; s < shards.size(); ++s) {
        const ShardFile& f = shards[s];
        for (std::size_t i = 0; i < f.efficiencies.size(); ++i) {
            const std::size_t index = f.meta.range.first + i;
            if (f.values[i] != grid.values(index) || f.efficiencies[i].size() != first.mhz.size())
                throw std::invalid_argument(names[s] + ": record " + std::to_string(i + 1) +
                                            " is not combination " + std::to_string(index + 1) +
                                            " of the scan");
            best.offer({index, objective_score(f.efficiencies[i], objective), f.efficiencies[i]});
        }
    }
    return best.take_ranked();
}
