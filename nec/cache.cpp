#include "nec/cache.h"

#include "files/atomic_output.h"
#include "files/bounded_read.h"
#include "text/printable_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr std::string_view kMagic = "hfchain NEC-2 result 1";
constexpr std::string_view kVersionsMagic = "hfchain NEC-2 engines 1";
constexpr std::size_t kMaxEntryBytes = 4u << 20;
constexpr std::size_t kMaxEnginesBytes = 1u << 20;

std::string hex64(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// FNV-1a: stable across builds and machines, which std::hash is not.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string exact(double v) {
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::string("nan");
}

std::optional<double> read_double(std::istream& in) {
    std::string word;
    if (!(in >> word)) return {};
    double v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc{} || end != word.data() + word.size()) return {};
    return v;
}

bool make_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    if (errno != ENOENT) return false;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    return make_folder(path.substr(0, slash)) && (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST);
}

// The cache's files are the program's own: only a regular file at the name itself is
// read (a link is never followed, a FIFO never waited on), and only up to a bound far
// above any entry's size (a few tens of KiB), so /dev/zero behind a name cannot fill
// the memory. Anything else reads as no entry.
std::string read_small(const std::string& path, std::size_t max_bytes) {
    try {
        return read_regular_file(path, max_bytes, Links::Refuse);
    } catch (const std::exception&) {
        return {};
    }
}

// Through the one atomic writer: a reader sees the old entry or the new one, never
// half of one. Whatever stands at the name (a link to a user's file included) is
// replaced, never written through. A cache that cannot be written costs time, not the run.
void write_atomically(const std::string& path, const std::string& text) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || !make_folder(path.substr(0, slash))) return;
    try {
        write_file_atomically(FileTarget::resolve_own(path), text);
    } catch (const std::exception&) {
    }
}

}  // namespace

std::string default_cache_dir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/hfchain";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/hfchain";
    return {};
}

bool prepare_cache_dir(const std::string& dir) { return !dir.empty() && make_folder(dir + "/nec"); }

std::string cache_entry_text(const std::string& engine, const std::string& cards,
                             const NecResult& r) {
    std::ostringstream os;
    os << kMagic << "\nengine " << engine << "\ncards " << cards.size() << "\n" << cards;
    os << "figures";
    for (double v : {r.r_in_ohm, r.x_in_ohm, r.eff_pct, r.conductor_loss_pct, r.ground_loss_pct,
                     r.average_gain, r.solid_angle_pi, r.max_gain_dbi, r.takeoff_deg,
                     r.max_azimuth_deg})
        os << ' ' << exact(v);
    os << "\ncannot " << r.cannot_model << "\npattern " << r.pattern.size() << "\n";
    for (const PatternPoint& p : r.pattern)
        os << exact(p.theta_deg) << ' ' << exact(p.phi_deg) << ' ' << exact(p.gain_dbi) << "\n";
    os << "end\n";
    return os.str();
}

std::optional<NecResult> parse_cache_entry(const std::string& text, const std::string& engine,
                                           const std::string& cards) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic) return {};
    if (!std::getline(in, line) || line != "engine " + engine) return {};
    if (!std::getline(in, line) || line != "cards " + std::to_string(cards.size())) return {};
    std::string stored(cards.size(), '\0');
    if (!in.read(stored.data(), static_cast<std::streamsize>(stored.size())) || stored != cards) return {};
    std::string word;
    if (!(in >> word) || word != "figures") return {};
    NecResult r;
    for (double* v : {&r.r_in_ohm, &r.x_in_ohm, &r.eff_pct, &r.conductor_loss_pct, &r.ground_loss_pct,
                      &r.average_gain, &r.solid_angle_pi, &r.max_gain_dbi, &r.takeoff_deg,
                      &r.max_azimuth_deg}) {
        const auto value = read_double(in);
        if (!value) return {};
        *v = *value;
    }
    in.ignore(1);
    if (!std::getline(in, line) || line.rfind("cannot ", 0) != 0) return {};
    // Printed as people read it, whatever was written into the file.
    r.cannot_model = printable_text(line.substr(7));
    std::size_t count = 0;
    if (!(in >> word) || word != "pattern" || !(in >> count) || count > 100000) return {};
    r.pattern.resize(count);
    for (PatternPoint& p : r.pattern) {
        const auto theta = read_double(in), phi = read_double(in), gain = read_double(in);
        if (!theta || !phi || !gain) return {};
        p = {*theta, *phi, *gain};
    }
    if (!(in >> word) || word != "end" || (in >> word)) return {};
    return r;
}

std::string cache_entry_path(const NecCache& cache, const std::string& cards) {
    return cache.dir + "/nec/" + hex64(fnv1a(cache.engine + "\n" + cards)) + ".result";
}

std::optional<NecResult> cache_load(const NecCache& cache, const std::string& cards) {
    if (cache.dir.empty() || cache.engine.empty()) return {};
    auto r = parse_cache_entry(read_small(cache_entry_path(cache, cards), kMaxEntryBytes), cache.engine, cards);
    // Checked as the engine's own output is: an entry outside physics (edited by hand,
    // or damaged) is not used, and the point runs again and replaces it.
    if (r && !implausible_result(*r).empty()) return {};
    return r;
}

void cache_store(const NecCache& cache, const std::string& cards, const NecResult& result) {
    if (cache.dir.empty() || cache.engine.empty()) return;
    write_atomically(cache_entry_path(cache, cards), cache_entry_text(cache.engine, cards, result));
}

std::string engine_identity(const std::string& program) {
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0) return {};
    std::ostringstream os;
    os << program << '\t' << st.st_dev << '\t' << st.st_ino << '\t' << st.st_size << '\t'
       << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
    return os.str();
}

std::string remembered_version(const std::string& cache_dir, const std::string& identity) {
    if (cache_dir.empty() || identity.empty()) return {};
    std::istringstream in(read_small(cache_dir + "/nec/engines", kMaxEnginesBytes));
    std::string line;
    if (!std::getline(in, line) || line != kVersionsMagic) return {};
    while (std::getline(in, line))
        if (line.size() > identity.size() && line.compare(0, identity.size(), identity) == 0 &&
            line[identity.size()] == '\t')
            return line.substr(identity.size() + 1);
    return {};
}

void remember_version(const std::string& cache_dir, const std::string& identity,
                      const std::string& version) {
    if (cache_dir.empty() || identity.empty() || version.empty()) return;
    const std::string path = cache_dir + "/nec/engines";
    std::string text = read_small(path, kMaxEnginesBytes);
    if (text.rfind(std::string(kVersionsMagic) + "\n", 0) != 0) text = std::string(kVersionsMagic) + "\n";
    write_atomically(path, text + identity + '\t' + version + '\n');
}
