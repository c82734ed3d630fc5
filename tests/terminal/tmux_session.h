#pragma once
// The built program in a private tmux server at a fixed size: keys go in with
// send-keys, the screen comes back with capture-pane, as text and as colours.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

/// One cell as tmux reports it: colours are terminal colour numbers, -1 for the default.
struct PaneCell {
    char ch = ' ';
    int fg = -1;
    int bg = -1;
    bool bold = false;
    /// False for a cell tmux left out: the blanks that an erase left at a line's end.
    bool reported = true;
};
using PaneRows = std::vector<std::vector<PaneCell>>;

/// Turns capture-pane -e output (SGR sequences carried across lines) into cells.
PaneRows parse_capture(const std::string& text, int cols);

/// How long a wait for something that must happen polls before it gives up: generous,
/// so a test on a machine whose every core is busy waits rather than fails.
inline constexpr double kPatience = 30.0;

class TmuxSession {
public:
    TmuxSession();   ///< a fresh directory for the socket, the pid file and the script
    ~TmuxSession();  ///< kills the server, always, and removes the directory
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    /// Runs the program under `term` from a shell that records the terminal's settings
    /// before and after it, and then prints "EXIT=<status>" in the pane.
    void start(const std::string& term, int cols = 80, int rows = 25);
    /// The same with command-line arguments, at 80x25, standard error going to a file
    /// that stderr_text() reads (standard output stays the pane).
    void start_with_args(const std::string& term, const std::vector<std::string>& args);
    /// Assignments ("LINES=20 COLUMNS=60") the next start puts in the program's environment.
    void set_environment(const std::string& assignments) { environment_ = assignments; }
    void send_text(const std::string& text);      ///< typed literally
    void send_key(const std::string& key_name);   ///< a tmux key name: Escape, BSpace, Up
    void send_hex(const std::string& hex_bytes);  ///< raw bytes, e.g. "1b 5b 41"
    void resize(int cols, int rows);
    void kill_server();

    std::vector<std::string> text_rows() const;  ///< the pane's rows, trailing blanks kept
    PaneRows cells() const;
    int program_pid() const { return pid_; }
    /// Sends `sig` to the program; -1 without sending when its pid was never read, so a
    /// program that did not start can never turn this into kill(-1), every process.
    int signal_program(int sig) const;
    /// The program's exit status once the shell has recorded it, else -1.
    int exit_status() const;
    std::string stty_before() const { return read_file("stty-before"); }
    std::string stty_after() const { return read_file("stty-after"); }
    std::string stderr_text() const { return read_file("stderr"); }
    /// True while the pane shows the alternate screen (the program's own).
    bool alternate_screen() const;

    /// Polls `ready` until it holds or `seconds` pass; true if it held.
    static bool wait_until(const std::function<bool()>& ready, double seconds = kPatience);
    /// Waits until row `row` (1-based) starts with `text`.
    bool wait_for_row(int row, const std::string& text, double seconds = kPatience) const;
    /// Waits until some row contains `text`.
    bool wait_for_text(const std::string& text, double seconds = kPatience) const;
    /// The frequency cell of the main screen's dipole panel, columns 72 to 79 of row 6.
    std::string frequency_cell() const;
    /// Waits until the frequency cell reads `cell`.
    bool wait_for_frequency(const std::string& cell) const;

private:
    void launch(const std::string& term, int cols, int rows, const std::string& args_and_redirect);
    std::string tmux(const std::string& args) const;
    std::string read_file(const std::string& name) const;
    std::string dir_;
    std::string socket_;
    int pid_ = -1;
    int cols_ = 80;
    std::string environment_;
};

/// Runs a shell command, returning its standard output; `status` gets its exit status.
std::string run_shell(const std::string& command, int* status = nullptr);

/// True while process `pid` exists and is not a zombie.
bool process_running(int pid);
