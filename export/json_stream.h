#pragma once
// A JSON document written as it goes, laid out as nlohmann-json's dump(2) lays out the
// same document held whole: for outputs of many points, which are never held whole.
// Objects and arrays are opened and closed; their members and elements are values
// (each dumped and indented to its depth) or objects and arrays opened in turn.

#include <nlohmann/json.hpp>

#include <ostream>
#include <string_view>
#include <vector>

class JsonStream {
public:
    using Errors = nlohmann::json::error_handler_t;
    /// `errors`: what becomes of a text that is not UTF-8, as in dump.
    explicit JsonStream(std::ostream& out, Errors errors = Errors::strict);
    /// Opens an object or an array: a member called `key` of the open object, an
    /// element of the open array (no key), or the document itself.
    void begin_object(std::string_view key = {});
    void begin_array(std::string_view key = {});
    /// A member (with its key) or an element (without).
    void value(const nlohmann::ordered_json& v, std::string_view key = {});
    /// Closes the innermost open object or array.
    void end();

private:
    struct Level {
        bool object;
        bool empty = true;
    };
    void item(std::string_view key);
    std::ostream& out_;
    Errors errors_;
    std::vector<Level> open_;
};
