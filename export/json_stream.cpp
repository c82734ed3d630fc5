#include "export/json_stream.h"

#include <string>

JsonStream::JsonStream(std::ostream& out, Errors errors) : out_(out), errors_(errors) {}

// What comes before a member or an element: the separator from the one before, a new
// line at the depth of the open object or array, and the member's key.
void JsonStream::item(std::string_view key) {
    if (open_.empty()) return;
    Level& level = open_.back();
    out_ << (level.empty ? "\n" : ",\n") << std::string(2 * open_.size(), ' ');
    level.empty = false;
    if (level.object) out_ << nlohmann::json(std::string(key)).dump(-1, ' ', false, errors_) << ": ";
}

void JsonStream::begin_object(std::string_view key) {
    item(key);
    out_ << '{';
    open_.push_back({true});
}

void JsonStream::begin_array(std::string_view key) {
    item(key);
    out_ << '[';
    open_.push_back({false});
}

// A value dumped on its own starts at depth 0; every line after its first moves to the
// depth it stands at here (a text never holds a raw line break: dump escapes it).
void JsonStream::value(const nlohmann::ordered_json& v, std::string_view key) {
    item(key);
    const std::string text = v.dump(2, ' ', false, errors_);
    const std::string indent(2 * open_.size(), ' ');
    std::size_t from = 0;
    for (std::size_t line = text.find('\n'); line != std::string::npos; line = text.find('\n', from)) {
        out_.write(text.data() + from, static_cast<std::streamsize>(line + 1 - from));
        out_ << indent;
        from = line + 1;
    }
    out_.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

void JsonStream::end() {
    const Level level = open_.back();
    open_.pop_back();
    if (!level.empty) out_ << '\n' << std::string(2 * open_.size(), ' ');
    out_ << (level.object ? '}' : ']');
}
