// CSV fields by RFC 4180 and JSON cells from the same values.

#include <gtest/gtest.h>

#include <charconv>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "export/table_writers.h"
#include "text/number_text.h"

namespace {

TEST(TableWriters, CsvFieldsQuoteOnlyWhatNeedsItAndCarryNoCommandOrFormula) {
    const struct {
        Cell cell;
        const char* csv;
    } cases[] = {
        {std::monostate{}, ""},
        {number_cell(std::nan("")), ""},
        {number_cell(-std::numeric_limits<double>::infinity()), ""},
        {0.1 + 0.2, "0.30000000000000004"},
        {75.0, "75"},
        {1e-7, "0.0000001"},
        {1.5e300, "1.5e+300"},
        {std::string("antenna"), "antenna"},
        {std::string("a,b"), "\"a,b\""},
        {std::string("say \"hi\""), "\"say \"\"hi\"\"\""},
        {std::string("two\nlines"), "two lines"},
        // Control characters as the text views show them; nothing a terminal obeys.
        {std::string("a\x1b]0;title\x07" "b\x1b[31m"), "a?]0;title?b?[31m"},
        {std::string("nul\0here", 8), "nul?here"},
        // A text that a spreadsheet would run as a formula stays text; numbers do not change.
        {std::string("=HYPERLINK(\"x\")"), "\"'=HYPERLINK(\"\"x\"\")\""},
        {std::string("+1"), "'+1"},
        {std::string("-2+3"), "'-2+3"},
        {std::string("@SUM(A1)"), "'@SUM(A1)"},
        {std::string("a=b"), "a=b"},
        {-2.5, "-2.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_field(c.cell), c.csv);
}

TEST(TableWriters, RecordsEndInCrlfAndJsonCarriesTheSameValues) {
    std::ostringstream os;
    write_csv_header(os, {"a", "b", "c"});
    write_csv_record(os, {1.25, std::monostate{}, std::string("x")});
    EXPECT_EQ(os.str(), "a,b,c\r\n1.25,,x\r\n");
    const auto obj = json_object({"a", "b", "c"}, {1.25, std::monostate{}, std::string("x")});
    EXPECT_EQ(obj.dump(), R"({"a":1.25,"b":null,"c":"x"})");
}

TEST(TableWriters, ShortestDecimalReadsBackExactly) {
    for (double x : {0.1, 1.0 / 3, 2.0 / 3 * 1e-12, 123456789.125, 5e-324, 1.7976931348623157e308}) {
        const std::string text = shortest_decimal(x);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), x) << text;
        EXPECT_EQ(text.find(','), std::string::npos);
    }
}

// The shortest text as first written: the fixed form by the library, the general form
// when that runs past 20 characters.
std::string shortest_by_the_library(double value) {
    if (!std::isfinite(value)) return {};
    char buf[400];
    auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed).ptr;
    if (end - buf > 20) end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
}

// Laying the plain form out from the scientific digits gives the library's own text
// for every kind of value: across all magnitudes, both signs, round numbers, ties of
// length between the forms, and the neighbours of powers of ten.
TEST(TableWriters, ShortestDecimalWritesWhatTheLibrarysFixedFormWrites) {
    std::vector<double> values = {0.0, -0.0, 1, 10, 100, 1e14, 1e15, 123456789012345680.0, 1e19,
                                  1e20, 1e21, 0.5, 0.001, 1e-5, 1.25e-7, 0.30000000000000004,
                                  -2.5, 5e-324, 1.7976931348623157e308, 99999999999999.99};
    std::uint64_t state = 88172645463325252u;  // xorshift: the same values every run
    for (int k = 0; k < 200000; ++k) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;
        const int exponent = static_cast<int>(state % 60) - 30;
        double v = (state & 1 ? -1 : 1) * mantissa * std::pow(10.0, exponent);
        if (k % 3 == 0) v = std::nearbyint(v * 1000) / 1000;  // few digits
        values.push_back(v);
        if (k % 50 == 0) values.push_back(std::nextafter(std::pow(10.0, exponent), 0.0));
    }
    for (double v : values) ASSERT_EQ(shortest_decimal(v), shortest_by_the_library(v)) << v;
}

TEST(TableWriters, JsonObjectsWrittenFieldByFieldParseToTheSameValues) {
    const std::vector<std::string> names = {"a", "say \"b\"", "c", "d"};
    const std::vector<Cell> cells = {0.1 + 0.2, std::monostate{}, std::string("x\ty"), 100.0};
    std::string text;
    append_json_object(text, json_keys(names), cells);
    EXPECT_EQ(text, R"({"a":0.30000000000000004,"say \"b\"":null,"c":"x\ty","d":100})");
    EXPECT_EQ(nlohmann::json::parse(text), nlohmann::json::parse(json_object(names, cells).dump()));
}

// Texts as JSON strings: printable ASCII as it stands, everything else as the library
// escapes it (quotes, backslashes, control characters, DEL, UTF-8, broken UTF-8).
TEST(TableWriters, JsonStringsAreWhatTheLibraryWrites) {
    const std::string texts[] = {"", "antenna", "any-l", "datasheet, extrapolated", "say \"b\"", "a\\b",
                                 "x\ty\nz", std::string("nul\0here", 8), "\x1f\x7f", "\xc3\xa9t\xc3\xa9",
                                 "broken \xff\xfe", "~ {} []"};
    for (const std::string& t : texts) {
        std::string written;
        append_json_string(written, t);
        EXPECT_EQ(written, nlohmann::json(t).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) << t;
    }
}

// A record written cell by cell, each cell by the writer of its kind, is the record of
// the same list of cells, in CSV and in JSON (where cells beyond the keys are left out,
// as append_json_object leaves them); the program's own words, a comma among them, too.
TEST(TableWriters, RecordsWrittenCellByCellAreTheRecordsOfTheirCells) {
    const std::vector<Cell> cells = {3.5,         std::monostate{}, std::string("=sum, \"x\""), Flag{true},
                                     JsonText{"[1,2]"}, std::nan(""),  -0.0, 1e-5, std::string("datasheet, extrapolated"),
                                     std::string("model"), std::string("-own"), std::string("a\\b"), std::string("\xff")};
    const std::vector<std::string> keys = json_keys({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
    for (const bool json : {false, true}) {
        std::string whole;
        if (json)
            append_json_object(whole, keys, cells);
        else
            append_csv_record(whole, cells);
        TextBuffer by_cell, by_kind;
        RecordWriter record(by_cell, json ? &keys : nullptr), typed(by_kind, json ? &keys : nullptr);
        for (const Cell& c : cells) {
            record.add(c);
            if (const double* x = std::get_if<double>(&c))
                typed.add_number(*x);
            else if (const std::string* t = std::get_if<std::string>(&c))
                *t == "model" || *t == "-own" || t->starts_with("datasheet") ? typed.add_own_words(*t) : typed.add_text(*t);
            else if (const Flag* f = std::get_if<Flag>(&c))
                typed.add_flag(f->value);
            else if (const JsonText* j = std::get_if<JsonText>(&c))
                typed.add_json([&](TextBuffer& out) { out.append(j->text); });
            else
                typed.add_none();
        }
        record.finish();
        typed.finish();
        EXPECT_EQ(by_cell.view(), whole) << (json ? "JSON" : "CSV");
        EXPECT_EQ(by_kind.view(), whole) << (json ? "JSON" : "CSV");
    }
}

// Numbers in the library's own form: what nlohmann-json's dump writes for the same
// double, over every kind of value (integers, 1e-5 to 1e17, both signs, tiny, huge,
// random bits), and null where it is not finite.
TEST(TableWriters, LibraryNumbersAreWhatTheLibraryDumps) {
    std::vector<double> values = {0.0, -0.0, 500.0, 1.0, -3.0, 1e-5, 1e17, 1e15, 1e16, 123456789012345678.0,
                                  5e-324, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                  std::nan(""), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    std::uint64_t state = 7;
    const auto next = [&] { return state = state * 6364136223846793005ULL + 1442695040888963407ULL; };
    for (int e = -5; e <= 17; ++e)
        for (int k = 0; k < 2000; ++k) {
            const double mantissa = 1 + static_cast<double>(next() >> 11) * 0x1p-53 * 9;
            values.push_back((next() & 1 ? -1 : 1) * mantissa * std::pow(10.0, e));
            values.push_back(static_cast<double>(static_cast<std::int64_t>(next() >> (11 + k % 40))));
        }
    for (int k = 0; k < 100000; ++k) values.push_back(std::bit_cast<double>(next()));
    for (double v : values) {
        char text[kLibraryNumberRoom];
        const std::string written(text, write_library_json_number(text, v));
        ASSERT_EQ(written, nlohmann::json(v).dump()) << std::bit_cast<std::uint64_t>(v);
    }
}

}  // namespace
