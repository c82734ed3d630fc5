// CSV fields by RFC 4180 and JSON cells from the same values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "export/table_writers.h"
#include "text/number_text.h"

namespace {

TEST(TableWriters, CsvFieldsQuoteOnlyWhatNeedsIt) {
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
        {std::string("two\nlines"), "\"two\nlines\""},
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

}  // namespace
