#pragma once
// What the parser knows, told to the outside: a list of every command and option (so a
// check can hold the manual to it) and bash, zsh and fish completion scripts written
// from the same tree, the band plan and the station's table of keys (so completion
// cannot fall behind).

#include <iosfwd>

namespace CLI {
class App;
}

/// One line per command ("command NAME") and per visible option of each
/// ("option NAME --long" and "option NAME -s"; NAME is "-" for the program itself),
/// in the order the parser holds them.
void write_option_list(const CLI::App& app, std::ostream& out);

/// A bash script defining the completion of `hfchain`: the commands, each command's
/// options, the choices of options that have them, band names after --bands, the
/// dotted station keys after --set and --vary, files for station and output arguments.
void write_bash_completion(const CLI::App& app, std::ostream& out);

/// The same for zsh: a `#compdef hfchain` function, for fpath or to be sourced.
void write_zsh_completion(const CLI::App& app, std::ostream& out);

/// The same for fish: `complete -c hfchain` lines, for fish's completions folder.
void write_fish_completion(const CLI::App& app, std::ostream& out);

/// Adds the hidden options `--list-options` and `--completion bash|zsh|fish` to the program's
/// parser; each writes to `out` and ends the parse as --help does (exit status 0).
/// Call it once the whole tree of commands and options is built.
void add_introspection_options(CLI::App& app, std::ostream& out);
