#include "station/key_depth.h"

#include <string>

#include "station/station.h"

namespace {

bool is_bare_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Walks the text once, counting the parts of each chain of key parts joined by dots.
// A number such as 1.5 is a chain of two, well within the bound, so values need not
// be told from keys.
class KeyChains {
public:
    explicit KeyChains(std::string_view text) : text_(text) {}

    void check(std::string_view source) {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '#') {
                skip_to_line_end();
                end_chain();
            } else if (c == '"' || c == '\'') {
                part();
                skip_string(c);
            } else if (is_bare_key_char(c)) {
                part();
                while (at_ < text_.size() && is_bare_key_char(text_[at_])) advance();
            } else if (c == '.' && in_chain_ && !after_dot_) {
                after_dot_ = true;
                advance();
            } else if ((c == ' ' || c == '\t') && in_chain_) {
                advance();
            } else {
                end_chain();
                advance();
            }
            if (parts_ > kMostKeyParts) refuse(source);
        }
    }

private:
    void part() {
        if (!(in_chain_ && after_dot_)) {  // a new chain; "a b" is two, not one key
            in_chain_ = true;
            parts_ = 0;
            start_line_ = line_;
            start_column_ = column_;
        }
        ++parts_;
        after_dot_ = false;
    }

    void end_chain() {
        in_chain_ = false;
        after_dot_ = false;
        parts_ = 0;
    }

    void advance() {
        if (text_[at_] == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        ++at_;
    }

    void skip_to_line_end() {
        while (at_ < text_.size() && text_[at_] != '\n') advance();
    }

    // A quoted part, or a value; a multi-line string ends at its closing triple, a
    // one-line string at its quote or the line's end (the parser then names the error).
    void skip_string(char quote) {
        const std::string triple(3, quote);
        if (text_.compare(at_, 3, triple) == 0) {
            for (int i = 0; i < 3; ++i) advance();
            while (at_ < text_.size() && text_.compare(at_, 3, triple) != 0) {
                if (quote == '"' && text_[at_] == '\\' && at_ + 1 < text_.size()) advance();
                advance();
            }
            while (at_ < text_.size() && text_[at_] == quote) advance();
            return;
        }
        advance();
        while (at_ < text_.size() && text_[at_] != quote && text_[at_] != '\n') {
            if (quote == '"' && text_[at_] == '\\' && at_ + 1 < text_.size() && text_[at_ + 1] != '\n')
                advance();
            advance();
        }
        if (at_ < text_.size() && text_[at_] == quote) advance();
    }

    [[noreturn]] void refuse(std::string_view source) {
        while (at_ < text_.size()) {  // count the whole key for the message
            const char c = text_[at_];
            if (c == '.' && !after_dot_) {
                after_dot_ = true;
            } else if (is_bare_key_char(c)) {
                if (after_dot_) ++parts_;
                after_dot_ = false;
                while (at_ + 1 < text_.size() && is_bare_key_char(text_[at_ + 1])) ++at_;
            } else if (c == '"' || c == '\'') {
                if (!after_dot_) break;
                ++parts_;
                after_dot_ = false;
                skip_string(c);
                continue;
            } else if (c != ' ' && c != '\t') {
                break;
            }
            ++at_;
        }
        throw StationError(std::string(source) + ":" + std::to_string(start_line_) + ":" +
                           std::to_string(start_column_) + ": a key of " + std::to_string(parts_) +
                           " dotted parts; keys and table headers may have at most " +
                           std::to_string(kMostKeyParts));
    }

    std::string_view text_;
    std::size_t at_ = 0, line_ = 1, column_ = 1;
    bool in_chain_ = false, after_dot_ = false;
    std::size_t parts_ = 0, start_line_ = 1, start_column_ = 1;
};

}  // namespace

void refuse_deep_keys(std::string_view text, std::string_view source) { KeyChains(text).check(source); }
