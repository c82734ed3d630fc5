// A document written as it goes is the document dumped whole.

#include <gtest/gtest.h>

#include <sstream>

#include "export/json_stream.h"

namespace {

using Json = nlohmann::ordered_json;

// Streams `doc` (an object whose members may be arrays of elements) with the arrays
// opened and their elements given one by one, the objects among them opened in turn.
void stream_value(JsonStream& out, const Json& v, std::string_view key) {
    if (v.is_array() || v.is_object()) {
        if (v.is_array())
            out.begin_array(key);
        else
            out.begin_object(key);
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (v.is_array())
                stream_value(out, *it, {});
            else
                stream_value(out, *it, it.key());
        }
        out.end();
        return;
    }
    out.value(v, key);
}

TEST(JsonStream, WritesWhatTheLibraryDumpsOfTheWholeDocument) {
    const Json docs[] = {
        Json::object(),
        Json::array(),
        Json{{"points", Json::array()}, {"rms", 0.25}},
        Json::parse(R"({"to": "antenna", "points": [{"mhz": 3.5, "r_ohm": 12.25, "x_ohm": null},
                        {"mhz": 3.6, "r_ohm": -0.0, "x_ohm": 1e-05}], "minima": [], "empty": {}})"),
        Json::parse(R"({"nested": [[1, 2], [], [{"a": [true, false]}]], "text": "say \"x\"\n\tthen é",
                        "deep": {"deeper": {"deepest": [1.5, {"k": {}}]}}})"),
    };
    for (const Json& doc : docs) {
        std::ostringstream streamed, streamed_values;
        JsonStream opened(streamed);
        stream_value(opened, doc, {});
        EXPECT_EQ(streamed.str(), doc.dump(2));
        // The same document with every member a value dumped whole in its place.
        JsonStream members(streamed_values);
        if (doc.is_object()) {
            members.begin_object();
            for (auto it = doc.begin(); it != doc.end(); ++it) members.value(*it, it.key());
            members.end();
        } else {
            members.value(doc);
        }
        EXPECT_EQ(streamed_values.str(), doc.dump(2));
    }
}

// A text that is not UTF-8 is replaced or refused as the dump's error handler says.
TEST(JsonStream, BrokenTextIsReplacedOrRefusedAsTheDumpWould) {
    const Json doc = {{"label", "bad \xff byte"}, {"points", {1, 2}}};
    std::ostringstream out;
    JsonStream replaced(out, JsonStream::Errors::replace);
    stream_value(replaced, doc, {});
    EXPECT_EQ(out.str(), doc.dump(2, ' ', false, JsonStream::Errors::replace));
    std::ostringstream refused_out;
    JsonStream refused(refused_out);
    refused.begin_object();
    EXPECT_THROW(refused.value(doc["label"], "label"), nlohmann::json::type_error);
}

}  // namespace
