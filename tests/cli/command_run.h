#pragma once
// Running the command line in-process for tests (with a temporary folder per test).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/support/temp_folder.h"

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

inline CommandRun run_command(std::vector<std::string> args) {
    args.insert(args.begin(), "hfchain");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = run_cli(static_cast<int>(argv.size()), argv.data(), CliIo{out, err});
    return {status, out.str(), err.str()};
}
