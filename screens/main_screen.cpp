#include "screens/main_screen.h"

#include "screens/panels.h"
#include "screens/results.h"
#include "screens/windows.h"

void draw_main_screen(Console& con) {
    ABC(con);
    INPUTWINDOWA(con);
    INPUTWINDOWB(con);
    INPUTWINDOWC(con);
    OUTPUTDATAWINDOW(con);
}
