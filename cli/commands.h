#pragma once
// One registration function per command, each in its own cli/NAME_command.cpp.

#include "cli/cli.h"
#include "files/atomic_output.h"
#include "station/station.h"

void add_show_command(CLI::App& app, CliIo& io);
void add_edit_command(CLI::App& app, CliIo& io);
void add_bands_command(CLI::App& app, CliIo& io);
void add_sweep_command(CLI::App& app, CliIo& io);
void add_scan_command(CLI::App& app, CliIo& io);
void add_merge_command(CLI::App& app, CliIo& io);
void add_nec_command(CLI::App& app, CliIo& io);
void add_cables_command(CLI::App& app, CliIo& io);
void add_compare_command(CLI::App& app, CliIo& io);
void add_fit_command(CLI::App& app, CliIo& io);
void add_deembed_command(CLI::App& app, CliIo& io);
void add_report_command(CLI::App& app, CliIo& io);

/// edit's end by Q: writes `station` to `target` (as it stood when edit started), or,
/// when that cannot be done, to a new file in the temporary folder, saying so; returns
/// the command's status.
int save_edited_station(FileTarget target, const Station& station, CliIo& io);
