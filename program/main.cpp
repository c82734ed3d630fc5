// The program: alone, the interactive screen as it always was; with arguments, the
// command line.

#include "app/screen_session.h"
#include "cli/cli.h"

int main(int argc, char** argv) {
    if (argc <= 1) {
        SystemState s;
        return run_screen(s, ScreenStart::Introduction);
    }
    return run_cli(argc, argv);
}
