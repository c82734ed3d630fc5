#include "app/screen_session.h"

#include <unistd.h>

#include <cstdio>
#include <exception>

#include "app/main_loop.h"
#include "entry/number_entry.h"
#include "screens/console.h"
#include "screens/terminal.h"

namespace {

[[noreturn]] void run(SystemState& s, ScreenStart start, Console& con, NumberEntry& entry) {
    Terminal terminal;
    con.set_key_source(&terminal);
    if (start == ScreenStart::MainScreen) open_on_main_screen(s, con, entry);
    MAIN(s, con, entry);
}

}  // namespace

// ProgramEnd is caught outside the terminal's lifetime, so the terminal is restored
// before the status is returned, whichever way the program ended.
int run_screen(SystemState& s, ScreenStart start) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("hfchain: needs a terminal for its keyboard and screen\n", stderr);
        return 1;
    }
    Console con;
    NumberEntry entry;
    try {
        run(s, start, con, entry);
    } catch (const ProgramEnd& end) {
        return end.status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hfchain: %s\n", e.what());
        return 1;
    }
}
