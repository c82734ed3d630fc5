#pragma once
// A captured pane read back as PC colours and written in the golden screens' format,
// so the real terminal can be compared with the in-memory screens stored for them.

#include <string>

#include "tmux_session.h"

/// Rows first..last of the pane as the golden files have them ("text", "text colour",
/// "background" blocks, one hex digit a cell), colours read back for a terminal of
/// `terminal_colours` colours. A colour that is no PC colour shows as '?'. What the
/// pane cannot tell is written as '.': the text colour of a blank cell, and the
/// background of the blanks that tmux leaves out of a capture after erasing a line's
/// end (on terminals that erase in the background colour).
std::string render_pane(const PaneRows& pane, int terminal_colours, int first, int last);

/// Rows first..last of a golden screen with '.' wherever render_pane of `pane` has to
/// write one, so that the two compare.
std::string golden_as_seen(const std::string& golden, const PaneRows& pane, int first, int last);
