#include "tmux_session.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef HFCHAIN_BINARY
#define HFCHAIN_BINARY "hfchain"
#endif

namespace {

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::vector<int> sgr_params(const std::string& body) {
    std::vector<int> params;
    std::stringstream in(body);
    std::string item;
    while (std::getline(in, item, ';')) params.push_back(item.empty() ? 0 : std::stoi(item));
    if (params.empty()) params.push_back(0);
    return params;
}

void apply_sgr(const std::vector<int>& p, PaneCell& pen) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) pen = PaneCell{};
        else if (v == 1) pen.bold = true;
        else if (v == 22) pen.bold = false;
        else if (v >= 30 && v <= 37) pen.fg = v - 30;
        else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
        else if (v == 39) pen.fg = -1;
        else if (v >= 40 && v <= 47) pen.bg = v - 40;
        else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
        else if (v == 49) pen.bg = -1;
        else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (v == 38 ? pen.fg : pen.bg) = p[i + 2];
            i += 2;
        }
    }
}

}  // namespace

PaneRows parse_capture(const std::string& text, int cols) {
    PaneRows rows(1);
    PaneCell pen;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            rows.emplace_back();
        } else if (c == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
            // A control sequence ends at its first byte from '@' to '~'.
            std::size_t end = i + 2;
            while (end < text.size() && (text[end] < '@' || text[end] > '~')) ++end;
            if (end >= text.size()) break;
            if (text[end] == 'm') apply_sgr(sgr_params(text.substr(i + 2, end - i - 2)), pen);
            i = end;
        } else {
            PaneCell cell = pen;
            cell.ch = c;
            rows.back().push_back(cell);
        }
    }
    if (rows.back().empty()) rows.pop_back();
    PaneCell missing;
    missing.reported = false;
    for (auto& row : rows)
        if (int(row.size()) < cols) row.resize(std::size_t(cols), missing);
    return rows;
}

std::string run_shell(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    int raw = pclose(pipe);
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

bool process_running(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The state letter follows the parenthesised command name.
    auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TmuxSession::TmuxSession() {
    char templ[] = "/tmp/hfchain-tmux-XXXXXX";
    if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    socket_ = dir_ + "/sock";
}

namespace {

// True while `pid` is a live process whose command line mentions `mark`: a pid taken
// over by another process after ours ended counts as ended, and is never signalled.
bool running_with(int pid, const std::string& mark) {
    if (pid <= 1 || !process_running(pid)) return false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::string words((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return words.find(mark) != std::string::npos;
}

}  // namespace

TmuxSession::~TmuxSession() {
    kill_server();
    // The pane's shell writes the terminal's settings and the status after the program
    // ends; the folder is removed only once it has ended, or a file it writes while the
    // folder is being emptied would keep the folder behind.
    int shell = -1;
    std::ifstream(dir_ + "/shell-pid") >> shell;
    if (!wait_until([&] { return !running_with(shell, dir_); })) {
        if (running_with(shell, dir_)) ::kill(shell, SIGKILL);
        wait_until([&] { return !running_with(shell, dir_); }, 5);
    }
    std::error_code ignored;
    for (int attempt = 0; attempt < 5 && std::filesystem::exists(dir_, ignored); ++attempt)
        std::filesystem::remove_all(dir_, ignored);
}

std::string TmuxSession::tmux(const std::string& args) const {
    return run_shell("tmux -S " + quoted(socket_) + " " + args + " 2>/dev/null");
}

void TmuxSession::start(const std::string& term, int cols, int rows) { launch(term, cols, rows, ""); }

void TmuxSession::start_with_args(const std::string& term, const std::vector<std::string>& args) {
    std::string words;
    for (const std::string& a : args) words += " " + quoted(a);
    launch(term, 80, 25, words + " 2> stderr");
}

void TmuxSession::launch(const std::string& term, int cols, int rows,
                         const std::string& args_and_redirect) {
    cols_ = cols;
    const std::string pid_file = dir_ + "/pid";
    // The inner shell records its pid, then becomes the program; the outer one reports.
    std::ofstream(dir_ + "/run.sh")
        << "cd " << quoted(dir_) << "\necho $$ > shell-pid\nstty -a > stty-before\n"
        << environment_ << (environment_.empty() ? "" : " ") << "TERM=" << quoted(term)
        << " sh -c 'echo $$ > \"$0\"; exec \"$@\"' "
        << quoted(pid_file) << " " << quoted(HFCHAIN_BINARY) << args_and_redirect << "\n"
        << "status=$?\nstty -a > stty-after\necho \"EXIT=$status\"\n"
        // The pane stays open, so what the shell printed stays readable.
        << "echo \"$status\" > exit\nexec sleep 600\n";
    // Bounded even if this test process is killed before it can kill the server: when
    // the pane's first process ends, tmux closes the pane, which ends the program.
    tmux("-f /dev/null new-session -d -s hf -x " + std::to_string(cols) + " -y " +
         std::to_string(rows) + " " +
         quoted("timeout --foreground 300 sh " + quoted(dir_ + "/run.sh")));
    wait_until([&] {
        std::ifstream in(pid_file);
        return bool(in >> pid_);
    });
}

void TmuxSession::send_text(const std::string& text) { tmux("send-keys -t hf -l " + quoted(text)); }

void TmuxSession::send_key(const std::string& key_name) { tmux("send-keys -t hf " + key_name); }

void TmuxSession::send_hex(const std::string& hex_bytes) {
    tmux("send-keys -t hf -H " + hex_bytes);
}

void TmuxSession::resize(int cols, int rows) {
    cols_ = cols;
    tmux("resize-window -t hf -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

int TmuxSession::signal_program(int sig) const { return pid_ > 1 ? ::kill(pid_, sig) : -1; }

void TmuxSession::kill_server() { tmux("kill-server"); }

std::string TmuxSession::read_file(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int TmuxSession::exit_status() const {
    std::ifstream in(dir_ + "/exit");
    int status = -1;
    return (in >> status) ? status : -1;
}

bool TmuxSession::alternate_screen() const {
    return tmux("display-message -t hf -p '#{alternate_on}'").starts_with("1");
}

std::string TmuxSession::frequency_cell() const {
    const auto rows = text_rows();
    return rows.size() >= 6 ? rows[5].substr(71, 8) : std::string();
}

bool TmuxSession::wait_for_frequency(const std::string& cell) const {
    return wait_until([&] { return frequency_cell() == cell; });
}

std::vector<std::string> TmuxSession::text_rows() const {
    std::vector<std::string> rows;
    std::stringstream in(tmux("capture-pane -t hf -p -N"));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

PaneRows TmuxSession::cells() const {
    return parse_capture(tmux("capture-pane -t hf -p -N -e"), cols_);
}

bool TmuxSession::wait_until(const std::function<bool()>& ready, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool TmuxSession::wait_for_row(int row, const std::string& text, double seconds) const {
    return wait_until([&] {
        auto rows = text_rows();
        return int(rows.size()) >= row && rows[row - 1].starts_with(text);
    }, seconds);
}

bool TmuxSession::wait_for_text(const std::string& text, double seconds) const {
    return wait_until([&] {
        for (const auto& r : text_rows())
            if (r.find(text) != std::string::npos) return true;
        return false;
    }, seconds);
}
