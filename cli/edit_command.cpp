// edit: the interactive screen on a station file. Q writes back what changed, in place;
// any other end (a signal, a terminal that went away) leaves the file as it was.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/screen_session.h"
#include "cli/antenna_option.h"
#include "cli/commands.h"
#include "files/atomic_output.h"
#include "files/temp_name.h"
#include "state/inputs.h"
#include "text/printable_text.h"

namespace {

struct EditOptions {
    std::string file;
};

bool file_exists(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return true;
    if (errno == ENOENT) return false;
    throw FileError(path + ": cannot read: " + std::strerror(errno));
}

/// A new file in the temporary folder named after the station, or "" when none can be made.
std::string fallback_path(const std::string& path) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (base.size() > 5 && base.ends_with(".toml")) base.resize(base.size() - 5);
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + fitted_name("hfchain-", base, "-XXXXXX.toml");
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0) return {};
    ::close(fd);
    return name;
}

/// The inputs must not be lost when their own file cannot be written: they go to the
/// temporary folder, or as a last resort to the error stream itself.
int save_elsewhere(const Station& station, const std::string& path, const std::string& reason,
                   CliIo& io) {
    const std::string text = station_file_text(station);
    const std::string elsewhere = fallback_path(path);
    if (!elsewhere.empty()) {
        try {
            write_file_atomically(elsewhere, text);
            io.err << "hfchain: " << printable_text(reason) << "; the inputs were written to "
                   << printable_text(elsewhere) << " instead\n";
            return kStatusFailure;
        } catch (const FileError&) {
            ::unlink(elsewhere.c_str());
        }
    }
    io.err << "hfchain: " << printable_text(reason) << "; no file could be written, so here are the inputs:\n"
           << text;
    return kStatusFailure;
}

int run_edit(const EditOptions& options, CliIo& io) {
    FileTarget target = FileTarget::resolve(options.file);
    const bool exists = file_exists(options.file);
    std::vector<std::string> warnings;
    Station station = exists ? read_station_file(options.file, warnings) : preset_station("160m");
    if (!station.part_entries.empty())
        throw StationError(options.file + ": this station's chain is a list of parts (or its balun has a core); "
                           "the screen shows the classic chain only (tuner, coax, ideal balun, twin line, dipole): "
                           "show, bands, sweep and scan take it");
    // The screen is the quick model's: it cannot show another shape.
    if (!quick_model_takes(station.geometry))
        throw StationError(shape_refusal(options.file, station.geometry) +
                         "; the screen cannot edit it (show, bands, sweep and scan take it with "
                         "--antenna nec)");
    for (const std::string& w : warnings) io.err << "hfchain: warning: " << printable_text(w) << "\n";
    io.err.flush();
    SystemState s = station.inputs;
    const int status = run_screen(s, ScreenStart::MainScreen);
    if (status != 0) {
        io.err << "hfchain: " << printable_text(options.file) << (exists ? " left as it was" : " not created")
               << " (the program did not end by Q)\n";
        return status;
    }
    // What the screen changed becomes the user's own value; the rest of the file stays.
    bool changed = !exists;
    for (std::size_t i = 0; i < kInputs.size(); ++i) {
        const double before = station.inputs.*kInputs[i].member, after = s.*kInputs[i].member;
        if (std::memcmp(&before, &after, sizeof after) == 0) continue;
        station.inputs.*kInputs[i].member = after;
        station.origin[i] = InputOrigin::set;
        changed = true;
    }
    if (!changed) {
        io.out << "unchanged " << printable_text(options.file) << "\n";
        return kStatusOk;
    }
    return save_edited_station(std::move(target), station, io);
}

}  // namespace

int save_edited_station(FileTarget target, const Station& station, CliIo& io) {
    const std::string path = target.named();
    try {
        write_file_atomically(std::move(target), station_file_text(station));
    } catch (const FileError& e) {
        return save_elsewhere(station, path, e.what(), io);
    }
    io.out << "saved " << printable_text(path) << "\n";
    return kStatusOk;
}

void add_edit_command(CLI::App& app, CliIo& io) {
    auto options = std::make_shared<EditOptions>();
    CLI::App* sub = app.add_subcommand(
        "edit", "The interactive screen on a station file; Q saves it (a new file starts from "
                "the 160 m preset)");
    sub->add_option("STATION", options->file, "Station file (TOML)")->required();
    sub->callback([options, &io] {
        const int status = run_edit(*options, io);
        if (status != kStatusOk) throw CommandExit{status};
    });
}
