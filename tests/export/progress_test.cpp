#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "export/progress.h"

namespace {

using namespace std::chrono_literals;

// What a run of `total` items wrote, the clock advancing `per_item` each item.
std::string bar_output(std::size_t total, bool enabled, std::chrono::microseconds per_item) {
    std::FILE* f = std::tmpfile();
    auto now = std::chrono::steady_clock::time_point{};
    {
        ProgressBar bar(total, enabled, f, [&] { return now; });
        for (std::size_t i = 1; i <= total; ++i) {
            now += per_item;
            bar.update(i);
        }
    }
    std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
}

TEST(ProgressBar, LongRunsDrawAndWipeShortOrDisabledRunsWriteNothing) {
    const std::string long_run = bar_output(100000, true, 20us);  // two seconds
    EXPECT_NE(long_run.find("\r[##########"), std::string::npos);
    EXPECT_NE(long_run.find("] 100 %"), std::string::npos);
    EXPECT_EQ(long_run.back(), '\r');  // the line is wiped at the end
    // Ten redraws a second at most: two seconds, less the quiet half second.
    std::size_t draws = 0;
    for (std::size_t p = long_run.find("\r["); p != std::string::npos; p = long_run.find("\r[", p + 1))
        ++draws;
    EXPECT_LE(draws, 17u);
    EXPECT_GE(draws, 10u);

    // A few long items (NEC-2 runs of a fifth of a second): drawn as they finish.
    const std::string few = bar_output(10, true, 200000us);
    EXPECT_NE(few.find("]  30 %"), std::string::npos) << few;
    EXPECT_NE(few.find("]  90 %"), std::string::npos) << few;

    EXPECT_EQ(bar_output(100000, true, 4us), "");   // 0.4 s: under half a second
    EXPECT_EQ(bar_output(100000, false, 20us), ""); // --quiet or not a terminal
}

}  // namespace
