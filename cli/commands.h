#pragma once
// One registration function per command, each in its own cli/NAME_command.cpp.

#include "cli/cli.h"

void add_show_command(CLI::App& app, CliIo& io);
void add_edit_command(CLI::App& app, CliIo& io);
void add_bands_command(CLI::App& app, CliIo& io);
void add_sweep_command(CLI::App& app, CliIo& io);
void add_scan_command(CLI::App& app, CliIo& io);
void add_nec_command(CLI::App& app, CliIo& io);
void add_cables_command(CLI::App& app, CliIo& io);
void add_compare_command(CLI::App& app, CliIo& io);
