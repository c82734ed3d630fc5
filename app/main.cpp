// The program: with no arguments, one state, one screen, one number reader and the
// terminal around them; with arguments, the command line.
// ProgramEnd is caught outside the terminal's lifetime, so the terminal is restored
// before the status is returned, whichever way the program ended.

#include <unistd.h>

#include <cstdio>
#include <exception>

#include "app/main_loop.h"
#include "cli/cli.h"
#include "state/system_state.h"
#include "entry/number_entry.h"
#include "screens/console.h"
#include "screens/terminal.h"

namespace {

[[noreturn]] void run(SystemState& s, Console& con, NumberEntry& entry) {
    Terminal terminal;
    con.set_key_source(&terminal);
    MAIN(s, con, entry);
}

int run_screen() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("hfchain: needs a terminal for its keyboard and screen\n", stderr);
        return 1;
    }
    SystemState s;
    Console con;
    NumberEntry entry;
    try {
        run(s, con, entry);
    } catch (const ProgramEnd& end) {
        return end.status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hfchain: %s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc <= 1) return run_screen();
    return run_cli(argc, argv);
}
