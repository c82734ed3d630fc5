#include "export/progress.h"

#include <string>

#include <unistd.h>

namespace {

constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr int kWidth = 40;

}  // namespace

ProgressBar::ProgressBar(std::size_t total, bool enabled, std::FILE* out, Clock clock)
    : total_(total), enabled_(enabled && total > 0), out_(out),
      clock_(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)) {
    if (enabled_) start_ = last_draw_ = clock_();
}

ProgressBar::~ProgressBar() { wipe(); }

void ProgressBar::wipe() {
    if (drawn_) {
        std::fprintf(out_, "\r%*s\r", kWidth + 16, "");
        std::fflush(out_);
    }
    drawn_ = false;
    enabled_ = false;
}

bool ProgressBar::stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

void ProgressBar::update(std::size_t done) {
    // Reading the clock for every one of a million items would cost more than the bar; a
    // run of a few long items (NEC-2's runs, a fit's blocks) reads it at nearly each one.
    if (!enabled_) return;
    const bool few_calls = ++calls_ % 256 != 0;
    const bool little_done = done >= clock_done_ && (done - clock_done_) < total_ / 256 + 1;
    if (done != total_ && few_calls && little_done) return;
    clock_done_ = done;
    const auto now = clock_();
    if (now - start_ < kQuietStart || (drawn_ && now - last_draw_ < kRedraw && done != total_))
        return;
    last_draw_ = now;
    draw(done);
}

void ProgressBar::draw(std::size_t done) {
    const double fraction = static_cast<double>(done) / static_cast<double>(total_);
    const int filled = static_cast<int>(fraction * kWidth);
    const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '-');
    std::fprintf(out_, "\r[%s] %3d %%", bar.c_str(), static_cast<int>(fraction * 100));
    std::fflush(out_);
    drawn_ = true;
}
