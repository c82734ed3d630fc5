#pragma once
// Running the command line in-process for tests, and a temporary folder per test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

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

class CommandFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hfchain-commands-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream os;
        os << in.rdbuf();
        return os.str();
    }
    /// Names in the folder, so a test can see that no temporary was left behind.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir_;
};
