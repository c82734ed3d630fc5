// Opening the program on the main screen with inputs from elsewhere (a station file).

#include <gtest/gtest.h>

#include "screens/scripted_keys.h"
#include "state/presets.h"
#include "tests/app/session.h"

namespace {

int open_with(Session& p, const std::string& script) {
    ScriptedKeys keys(script);
    p.con.set_key_source(&keys);
    int status = -1;
    try {
        open_on_main_screen(p.s, p.con, p.entry);
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    p.con.set_key_source(nullptr);
    return status;
}

// The frequency stays above 60 MHz, as after the sweep keys; ']' after a sweep brings
// back what the program was opened with, and 'Q' ends with status 0.
TEST(OpenOnMainScreen, ShowsTheGivenInputsStoredForRecall) {
    Session p;
    G5RV(p.s);
    p.s.FREQ = 70.25;
    p.s.L3 = 12.5;
    const std::vector<double> given = p.inputs();
    EXPECT_EQ(open_with(p, ""), kStatusInputEnded);
    EXPECT_EQ(p.stored(), given);
    bool panel_shows = false;
    for (int row = 1; row <= 25; ++row) {
        const std::string text = p.con.row_text(row);
        panel_shows |= text.find("70.250") != std::string::npos;
    }
    EXPECT_TRUE(panel_shows) << "frequency 70.250 on a panel";

    Session q;
    q.s = p.s;
    q.s.CHOICE = 0;
    EXPECT_EQ(open_with(q, "000]Q"), 0);
    EXPECT_EQ(q.inputs(), given);

    Session r;
    r.s = p.s;
    EXPECT_EQ(open_with(r, "00Q"), 0);
    EXPECT_DOUBLE_EQ(r.s.L3, 12.52);
}

}  // namespace
