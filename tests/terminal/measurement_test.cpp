// The terminal-output measurement waits for each answer it asks for, however late, and
// says so with a failing status when one never comes.

#include <gtest/gtest.h>

#include <string>

#include "tmux_session.h"

#ifndef MEASURE_BINARY
#define MEASURE_BINARY "measure_terminal_output"
#endif
#ifndef LATE_SCREEN_BINARY
#define LATE_SCREEN_BINARY "late_screen"
#endif

namespace {

/// Runs the measurement on the stand-in with `options`; returns its output and status.
std::string measure(const std::string& options, int& status) {
    // The measurement runs the program by path alone, so the options go in a wrapper.
    char dir[] = "/tmp/hfchain-measure-XXXXXX";
    if (!mkdtemp(dir)) return "mkdtemp failed";
    const std::string wrapper = std::string(dir) + "/program";
    run_shell("printf '#!/bin/sh\\nexec %s %s\\n' '" LATE_SCREEN_BINARY "' '" + options +
              "' > " + wrapper + " && chmod +x " + wrapper);
    std::string out = run_shell("'" MEASURE_BINARY "' " + wrapper + " 2>&1", &status);
    run_shell("rm -rf " + std::string(dir));
    return out;
}

TEST(TerminalOutputMeasurement, WaitsForARepaintThatComesHalfASecondLate) {
    int status = -1;
    const std::string out = measure("--delay-ms 500", status);
    EXPECT_EQ(status, 0) << out;
    // The stand-in's repaint is a clear and 25 rows of 80 characters.
    EXPECT_NE(out.find("full repaint of main screen:  2007 bytes"), std::string::npos) << out;
}

TEST(TerminalOutputMeasurement, FailsAgainstAProgramThatNeverRepaints) {
    int status = 0;
    const std::string out = measure("--never-repaint", status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("no repaint after a resize from the program"), std::string::npos) << out;
    EXPECT_EQ(out.find("full repaint"), std::string::npos) << out;
}

}  // namespace
