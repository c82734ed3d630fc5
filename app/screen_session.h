#pragma once
// The interactive program on the real terminal, for `hfchain` alone and for `edit`.

#include "state/system_state.h"

enum class ScreenStart {
    Introduction,  ///< as the program starts: the 160 m preset, the introduction
    MainScreen,    ///< straight on the main screen with the inputs in `s`, stored
};

/// Runs the interactive program until it ends and the terminal is restored; returns
/// its exit status: 0 after Q, 1 when input ended or no terminal, 128 + n after
/// signal n. `s` holds the inputs as they were at the end.
int run_screen(SystemState& s, ScreenStart start);
