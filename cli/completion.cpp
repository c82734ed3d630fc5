#include "cli/completion.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "analysis/band_plan.h"
#include "state/inputs.h"
#include "station/station.h"

namespace {

/// A command as completion sees it: its name ("" for the program itself), its visible
/// options (those of its option groups included) and whether it takes positionals.
struct Command {
    std::string name;
    std::vector<const CLI::Option*> options;
    bool positional = false;
    std::string description = {};
};

bool visible(const CLI::Option* opt) { return !opt->get_group().empty(); }

/// Options of `app` and of its option groups (unnamed subcommands), recursively.
void collect(const CLI::App& app, Command& cmd) {
    for (const CLI::Option* opt : app.get_options()) {
        if (opt->nonpositional()) {
            if (visible(opt)) cmd.options.push_back(opt);
        } else if (opt->get_positional()) {
            cmd.positional = true;
        }
    }
    const auto is_group = [](const CLI::App* a) { return a->get_name().empty(); };
    for (const CLI::App* group : app.get_subcommands(is_group)) collect(*group, cmd);
}

/// The program itself first, then each visible command in the parser's order.
std::vector<Command> commands(const CLI::App& app) {
    std::vector<Command> out(1);
    collect(app, out.front());
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App* a) {
             return !a->get_name().empty() && !a->get_group().empty();
         })) {
        Command cmd{sub->get_name(), {}, false, sub->get_description()};
        collect(*sub, cmd);
        out.push_back(std::move(cmd));
    }
    return out;
}

/// Every spelling of an option, long names first: "--format", "-f".
std::vector<std::string> spellings(const CLI::Option* opt) {
    std::vector<std::string> out;
    for (const std::string& l : opt->get_lnames()) out.push_back("--" + l);
    for (const std::string& s : opt->get_snames()) out.push_back("-" + s);
    return out;
}

std::string joined(const std::vector<std::string>& words, const char* sep = " ") {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : sep) + w;
    return out;
}

/// The choices a validator states in the option's type name, "TEXT:{text,csv,json}".
std::vector<std::string> choices(const CLI::Option* opt) {
    const std::string type = opt->get_type_name();
    const auto open = type.find('{');
    const auto close = type.find('}', open);
    std::vector<std::string> out;
    if (open == std::string::npos || close == std::string::npos) return out;
    std::string item;
    for (char c : type.substr(open + 1, close - open - 1)) {
        if (c == ',') {
            out.push_back(item);
            item.clear();
        } else if (c != ' ') {
            item += c;
        }
    }
    out.push_back(item);
    return out;
}

bool has_name(const CLI::Option* opt, const char* lname) {
    for (const std::string& l : opt->get_lnames())
        if (l == lname) return true;
    return false;
}

/// What the value of an option is, as every shell's completion offers it.
enum class ValueKind { free, words, bands, keys, vary_keys, files };

struct ValueOffer {
    ValueKind kind;
    std::vector<std::string> words = {};  ///< the choices, for ValueKind::words
};

ValueOffer value_offer(const CLI::Option* opt) {
    if (has_name(opt, "bands")) return {ValueKind::bands};
    if (has_name(opt, "set") || has_name(opt, "each")) return {ValueKind::keys};
    if (has_name(opt, "vary")) return {ValueKind::vary_keys};
    if (std::vector<std::string> list = choices(opt); !list.empty()) return {ValueKind::words, std::move(list)};
    const std::string type = opt->get_type_name();
    if (type.find("FILE") != std::string::npos || type.find("PATH") != std::string::npos ||
        type.find("DIR") != std::string::npos)
        return {ValueKind::files};
    return {ValueKind::free};  // a number or free text: nothing to offer
}

/// The bash statement that completes the value of `opt` in `cur`.
std::string value_completion(const CLI::Option* opt) {
    const ValueOffer offer = value_offer(opt);
    switch (offer.kind) {
    case ValueKind::bands: return "_hfchain_list \"$_hfchain_bands\" \"$cur\"";
    case ValueKind::keys: return "_hfchain_words \"$_hfchain_keys\" \"$cur\" nospace";
    case ValueKind::vary_keys: return "_hfchain_words \"$_hfchain_vary_keys\" \"$cur\" nospace";
    case ValueKind::words: return "_hfchain_words \"" + joined(offer.words) + "\" \"$cur\"";
    case ValueKind::files: return "_hfchain_files \"$cur\"";
    case ValueKind::free: break;
    }
    return "COMPREPLY=()";
}

std::vector<std::string> band_names() {
    std::vector<std::string> names;
    for (const Band& b : kBands) names.emplace_back(b.name);
    return names;
}

std::string band_words() { return joined(band_names()); }

/// Every key of the station table, as "coax.length_m="; with `varied`, those --vary
/// takes (the numbers, but the frequency, which the frequencies asked for set).
std::vector<std::string> station_key_words(bool varied) {
    std::vector<std::string> keys;
    for (const StationKey& k : station_keys())
        if (!varied || (k.vary && k.vary->input != &SystemState::FREQ)) keys.push_back(k.name + "=");
    return keys;
}

std::string key_words(bool varied) { return joined(station_key_words(varied)); }

// The fixed part of the script: the word helpers and how the words are read.
constexpr const char* kPrologue = R"(_hfchain_words() {  # words, current word, [nospace]
    mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2")
    [[ ${3:-} == nospace ]] && compopt -o nospace 2>/dev/null
    return 0
}

_hfchain_list() {  # words, current word: completes the last item of a comma list
    local head="" tail="$2"
    if [[ $2 == *,* ]]; then head="${2%,*},"; tail="${2##*,}"; fi
    mapfile -t COMPREPLY < <(compgen -P "$head" -W "$1" -- "$tail")
    compopt -o nospace 2>/dev/null
    return 0
}

_hfchain_files() {  # current word
    mapfile -t COMPREPLY < <(compgen -f -- "$1")
    compopt -o filenames 2>/dev/null
    return 0
}

_hfchain() {
    local cur="${COMP_WORDS[COMP_CWORD]}" prev="" cmd="" i
    ((COMP_CWORD > 0)) && prev="${COMP_WORDS[COMP_CWORD-1]}"
    # bash splits "--set=KEY" at "=": the option is then one or two words back.
    if [[ $cur == "=" ]]; then
        cur=""
    elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
        prev="${COMP_WORDS[COMP_CWORD-2]}"
    fi
)";

}  // namespace

void write_option_list(const CLI::App& app, std::ostream& out) {
    for (const Command& cmd : commands(app)) {
        const std::string name = cmd.name.empty() ? "-" : cmd.name;
        if (!cmd.name.empty()) out << "command " << name << "\n";
        for (const CLI::Option* opt : cmd.options)
            for (const std::string& s : spellings(opt))
                out << "option " << name << " " << s << "\n";
    }
}

void write_bash_completion(const CLI::App& app, std::ostream& out) {
    const std::vector<Command> cmds = commands(app);
    std::vector<std::string> names;
    for (const Command& c : cmds)
        if (!c.name.empty()) names.push_back(c.name);

    out << "# bash completion for hfchain, written by the program itself:\n"
        << "#   hfchain --completion bash\n\n"
        << "_hfchain_bands=\"" << band_words() << "\"\n"
        << "_hfchain_keys=\"" << key_words(false) << "\"\n"
        << "_hfchain_vary_keys=\"" << key_words(true) << "\"\n\n"
        << kPrologue;
    out << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        << "        case \"${COMP_WORDS[i]}\" in\n"
        << "            " << joined(names, "|") << ") cmd=\"${COMP_WORDS[i]}\"; break ;;\n"
        << "        esac\n"
        << "    done\n\n";

    // The value of an option that takes one.
    out << "    case \"$cmd $prev\" in\n";
    for (const Command& c : cmds)
        for (const CLI::Option* opt : c.options) {
            if (opt->get_expected_max() == 0) continue;  // a flag
            std::vector<std::string> patterns;
            for (const std::string& s : spellings(opt))
                patterns.push_back("\"" + c.name + " " + s + "\"");
            out << "        " << joined(patterns, "|") << ") " << value_completion(opt)
                << "; return ;;\n";
        }
    out << "    esac\n\n";

    // An option name, then a command or a file.
    out << "    if [[ $cur == -* ]]; then\n        case \"$cmd\" in\n";
    for (const Command& c : cmds) {
        std::vector<std::string> words;
        for (const CLI::Option* opt : c.options)
            for (const std::string& s : spellings(opt)) words.push_back(s);
        out << "            \"" << c.name << "\") _hfchain_words \"" << joined(words)
            << "\" \"$cur\" ;;\n";
    }
    out << "        esac\n        return 0\n    fi\n"
        << "    case \"$cmd\" in\n"
        << "        \"\") _hfchain_words \"" << joined(names) << "\" \"$cur\" ;;\n";
    for (const Command& c : cmds)
        if (!c.name.empty() && c.positional)
            out << "        " << c.name << ") _hfchain_files \"$cur\" ;;\n";
    out << "        *) COMPREPLY=() ;;\n    esac\n    return 0\n}\n\n"
        << "complete -F _hfchain hfchain\n";
}

namespace {

/// The names of the commands, in the parser's order.
std::vector<std::string> command_names(const std::vector<Command>& cmds) {
    std::vector<std::string> names;
    for (const Command& c : cmds)
        if (!c.name.empty()) names.push_back(c.name);
    return names;
}

/// `text` in fish's single quotes.
std::string fish_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

/// `text` in zsh's single quotes ('' cannot escape inside them: '\'' ends, escapes, resumes).
std::string zsh_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

/// The fish arguments that complete the value of `opt`.
std::string fish_value(const CLI::Option* opt) {
    const ValueOffer offer = value_offer(opt);
    switch (offer.kind) {
    case ValueKind::bands: return " -x -a '(__hfchain_list " + band_words() + ")'";
    case ValueKind::keys: return " -x -a " + fish_quoted(key_words(false));
    case ValueKind::vary_keys: return " -x -a " + fish_quoted(key_words(true));
    case ValueKind::words: return " -x -a " + fish_quoted(joined(offer.words));
    case ValueKind::files: return " -r -F";
    case ValueKind::free: break;
    }
    return " -x";
}

/// The zsh statement that completes the value of `opt` after compset has taken any
/// `--opt=` before it.
std::string zsh_value(const CLI::Option* opt) {
    const ValueOffer offer = value_offer(opt);
    switch (offer.kind) {
    case ValueKind::bands: return "compset -P '*,'; compadd -S '' -a bands";
    case ValueKind::keys: return "compadd -S '' -a keys";
    case ValueKind::vary_keys: return "compadd -S '' -a vary_keys";
    case ValueKind::words: return "compadd -- " + joined(offer.words);
    case ValueKind::files: return "_files";
    case ValueKind::free: break;
    }
    return "return 1";  // a number or free text: nothing to offer
}

}  // namespace

void write_fish_completion(const CLI::App& app, std::ostream& out) {
    const std::vector<Command> cmds = commands(app);
    out << "# fish completion for hfchain, written by the program itself:\n"
        << "#   hfchain --completion fish\n\n"
        << "# The last item of a comma list, as --bands 80,4<Tab> gives 80,40.\n"
        << "function __hfchain_list\n"
        << "    set -l head (string match -r -- '^.*,' (commandline -ct))\n"
        << "    for word in $argv\n"
        << "        printf '%s%s\\n' \"$head\" $word\n"
        << "    end\n"
        << "end\n\n"
        << "complete -c hfchain -f\n";
    for (const Command& c : cmds) {
        const std::string when = c.name.empty() ? "__fish_use_subcommand" : "__fish_seen_subcommand_from " + c.name;
        if (!c.name.empty())
            out << "complete -c hfchain -n __fish_use_subcommand -a " << c.name << " -d "
                << fish_quoted(c.description) << "\n";
        if (c.positional) out << "complete -c hfchain -n " << fish_quoted(when) << " -F\n";
        for (const CLI::Option* opt : c.options) {
            out << "complete -c hfchain -n " << fish_quoted(when);
            for (const std::string& l : opt->get_lnames()) out << " -l " << l;
            for (const std::string& sname : opt->get_snames()) out << " -s " << sname;
            if (!opt->get_description().empty()) out << " -d " << fish_quoted(opt->get_description());
            out << (opt->get_expected_max() == 0 ? "" : fish_value(opt)) << "\n";
        }
    }
}

void write_zsh_completion(const CLI::App& app, std::ostream& out) {
    const std::vector<Command> cmds = commands(app);
    const std::vector<std::string> names = command_names(cmds);
    out << "#compdef hfchain\n"
        << "# zsh completion for hfchain, written by the program itself:\n"
        << "#   hfchain --completion zsh\n\n"
        << "_hfchain() {\n"
        << "    local -a bands keys vary_keys\n"
        << "    bands=(" << band_words() << ")\n"
        << "    keys=(" << key_words(false) << ")\n"
        << "    vary_keys=(" << key_words(true) << ")\n"
        << "    local cmd=\"\" opt=\"${words[CURRENT-1]}\" i\n"
        << "    for ((i = 2; i < CURRENT; i++)); do\n"
        << "        case \"${words[i]}\" in\n"
        << "            (" << joined(names, "|") << ") cmd=\"${words[i]}\"; break ;;\n"
        << "        esac\n"
        << "    done\n"
        << "    # --set=KEY: the option and its value in one word.\n"
        << "    if [[ $PREFIX == --*=* ]]; then\n"
        << "        opt=\"${PREFIX%%=*}\"\n"
        << "        compset -P '*='\n"
        << "    fi\n\n"
        << "    case \"$cmd $opt\" in\n";
    for (const Command& c : cmds)
        for (const CLI::Option* opt : c.options) {
            if (opt->get_expected_max() == 0) continue;  // a flag
            std::vector<std::string> patterns;
            for (const std::string& sp : spellings(opt)) patterns.push_back(zsh_quoted(c.name + " " + sp));
            const std::string value = zsh_value(opt);
            out << "        (" << joined(patterns, "|") << ") " << value
                << (value == "return 1" ? " ;;\n" : "; return ;;\n");
        }
    out << "    esac\n\n"
        << "    if [[ $PREFIX == -* ]]; then\n"
        << "        case \"$cmd\" in\n";
    for (const Command& c : cmds) {
        std::vector<std::string> words;
        for (const CLI::Option* opt : c.options)
            for (const std::string& sp : spellings(opt)) words.push_back(sp);
        out << "            (" << zsh_quoted(c.name) << ") compadd -- " << joined(words) << " ;;\n";
    }
    out << "        esac\n        return\n    fi\n"
        << "    case \"$cmd\" in\n"
        << "        ('') compadd -- " << joined(names) << " ;;\n";
    std::vector<std::string> with_files;
    for (const Command& c : cmds)
        if (!c.name.empty() && c.positional) with_files.push_back(c.name);
    if (!with_files.empty()) out << "        (" << joined(with_files, "|") << ") _files ;;\n";
    out << "        (*) return 1 ;;\n    esac\n}\n\n"
        << "# Autoloaded from fpath the file is the function; sourced, it registers it.\n"
        << "if [[ ${funcstack[1]} == _hfchain ]]; then _hfchain \"$@\"; else compdef _hfchain hfchain; fi\n";
}

void add_introspection_options(CLI::App& app, std::ostream& out) {
    app.add_flag_callback(
           "--list-options",
           [&app, &out] {
               write_option_list(app, out);
               throw CLI::Success();
           },
           "List every command and option")
        ->group("")
        ->trigger_on_parse();
    app.add_option_function<std::string>(
           "--completion",
           [&app, &out](const std::string& shell) {
               // Checked here, not by a validator: an option run while parsing is
               // refused by CLI11 without its name.
               if (shell == "bash") write_bash_completion(app, out);
               else if (shell == "zsh") write_zsh_completion(app, out);
               else if (shell == "fish") write_fish_completion(app, out);
               else
                   throw CLI::ValidationError("--completion",
                                              "\"" + shell + "\" must be a shell it writes for: bash, zsh, fish");
               throw CLI::Success();
           },
           "Write the shell completion script")
        ->group("")
        ->trigger_on_parse();
}
