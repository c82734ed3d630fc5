#include "cli/cli.h"

#include <unistd.h>

#include "files/line_writer.h"

#include <iostream>

#include "cli/commands.h"
#include "cli/completion.h"
#include "measure/measurement.h"
#include "text/printable_text.h"

namespace {

using AddCommand = void (*)(CLI::App&, CliIo&);

// Every command of the program, in the order --help lists them.
constexpr AddCommand kCommands[] = {
    add_show_command,
    add_edit_command,
    add_bands_command,
    add_sweep_command,
    add_scan_command,
    add_merge_command,
    add_nec_command,
    add_cables_command,
    add_compare_command,
    add_fit_command,
    add_deembed_command,
    add_report_command,
};

/// The first line of a message, as it may go to a terminal: a message can quote a file
/// name, a key or a value as the user or the file gave it.
std::string first_line(const std::string& text) { return printable_text(text.substr(0, text.find('\n'))); }

/// The command the user was running when an error came, for the hint to its --help.
std::string command_path(const CLI::App& app) {
    std::string path = app.get_name();
    for (const CLI::App* sub = &app;;) {
        const auto chosen = sub->get_subcommands();
        if (chosen.empty()) return path;
        sub = chosen.front();
        path += " " + sub->get_name();
    }
}

int usage_failure(const CLI::App& app, const std::string& message, CliIo& io) {
    const std::string path = command_path(app);
    io.err << path << ": " << first_line(message) << "\n"
           << "Try '" << path << " --help' for more information.\n";
    return kStatusUsage;
}

int runtime_failure(const std::string& message, CliIo& io) {
    io.err << "hfchain: " << first_line(message) << "\n";
    return kStatusFailure;
}

/// An empty value ("--mhz ''", as `--mhz "$F"` gives with F unset) is refused rather than
/// taken as if the option were not there: a script would otherwise run on defaults it
/// did not ask for.
void refuse_empty_values(CLI::App& app) {
    const CLI::Validator non_empty(
        [](std::string& value) { return value.empty() ? std::string("needs a value, not an empty string") : ""; },
        "");
    for (CLI::Option* opt : app.get_options())
        if (opt->get_type_size_max() > 0) opt->check(non_empty);
    for (CLI::App* sub : app.get_subcommands(std::function<bool(CLI::App*)>())) refuse_empty_values(*sub);
}

void build_parser(CLI::App& app, CliIo& io) {
    app.set_version_flag("--version", version_text(), "Print the program's version and exit");
    app.require_subcommand(0, 1);
    for (AddCommand add : kCommands) add(app, io);
    refuse_empty_values(app);
    add_introspection_options(app, io.out);
}

/// A first word that is neither an option nor a command; CLI11 would only call it an
/// argument it did not expect.
std::optional<std::string> unknown_command(const CLI::App& app, int argc, const char* const* argv) {
    if (argc < 2 || argv[1][0] == '-') return std::nullopt;
    const std::string word = argv[1];
    std::string known;
    for (const CLI::App* sub : app.get_subcommands(std::function<bool(const CLI::App*)>())) {
        if (sub->get_name() == word) return std::nullopt;
        known += (known.empty() ? "" : ", ") + sub->get_name();
    }
    return "unknown command '" + word + "' (commands: " + known + ")";
}

int parse_and_run(CLI::App& app, int argc, const char* const* argv, CliIo& io) {
    if (const auto message = unknown_command(app, argc, argv)) return usage_failure(app, *message, io);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // --help and --version are output too: a full disk is a failure, not a success.
        const int status = app.exit(e, io.out, io.err);
        io.out.flush();
        if (!io.out) return runtime_failure("cannot write the output: standard output failed", io);
        return status;
    } catch (const CLI::ParseError& e) {
        return usage_failure(app, e.what(), io);
    }
    if (app.get_subcommands().empty()) return usage_failure(app, "needs a command", io);
    io.out.flush();
    if (!io.out) return runtime_failure("cannot write the output: standard output failed", io);
    return kStatusOk;
}

}  // namespace

std::string version_text() { return std::string("hfchain ") + HFCHAIN_VERSION; }

int run_cli(int argc, const char* const* argv, CliIo io) {
    CLI::App app("Calculator for an HF transmitting installation: L-network tuner, coaxial "
                 "line, balun, twin-wire feeder and a horizontal dipole over real soil.\n"
                 "Without a command it starts the interactive screen.",
                 "hfchain");
    build_parser(app, io);
    try {
        return parse_and_run(app, argc, argv, io);
    } catch (const UsageError& e) {
        return usage_failure(app, e.what(), io);
    } catch (const StationError& e) {
        io.err << "hfchain: " << printable_text(e.what()) << "\n";
        return kStatusUsage;
    } catch (const MeasurementError& e) {
        io.err << "hfchain: " << first_line(e.what()) << "\n";
        return kStatusUsage;
    } catch (const FileError& e) {
        return runtime_failure(e.what(), io);
    } catch (const RuntimeFailure& e) {
        return runtime_failure(e.what(), io);
    } catch (const CommandExit& e) {
        io.out.flush();
        return e.status;
    }
}

int run_cli(int argc, const char* const* argv) {
    // Each message line in one write: none is ever seen cut, however the program ends.
    LineWriter lines(STDERR_FILENO);
    std::ostream err(&lines);
    CliIo io{std::cout, err};
    const int status = run_cli(argc, argv, io);
    err.flush();
    return status;
}
