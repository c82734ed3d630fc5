// Values far outside the usual, typed or swept there by holding a key: every results
// row, field by field, keeps each value apart from its neighbours and every label and
// unit intact.

#include <gtest/gtest.h>

#include <string>

#include "tests/app/session.h"
#include "tests/support/invariants.h"

namespace {

struct Case {
    const char* what;
    std::string keys;
};

const Case kCases[] = {
    {"a kilometre-long dipole at 60 MHz", "GL1e6\rF60\r"},
    {"frequency swept up 4000 steps", "G" + std::string(4000, '4')},
    {"coax impedance swept up 5000 steps", "G" + std::string(5000, 'U')},
    {"twin-line impedance swept up 5000 steps", "G" + std::string(5000, 'T')},
    {"both impedances swept up", "G" + std::string(5000, 'U') + std::string(5000, 'T')},
    {"long lines and a tall mast", "GA1e5\rE1e5\rH1000\rL1e4\r"},
    {"shortest dipole, lowest frequency", "GL0.5\rF1\r"},
};

TEST(WideResults, EveryRowKeepsItsFieldsApartAndItsLabelsIntact) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Session p;
        p.run(c.keys);
        EXPECT_EQ(invariants::result_fields_apart(p.con), "");
        EXPECT_EQ(invariants::result_labels_intact(p.con), "");
    }
}

// The case that once read "3.1940     2.1202398043.8708": the dipole's length in
// wavelengths now takes the exponent form within its own field.
TEST(WideResults, ElectricalLengthOfAVeryLongDipoleReadsOnItsOwn) {
    Session p;
    p.run("GL1e6\rF60\r");
    const std::string row = p.con.row_text(10);
    EXPECT_EQ(row.substr(29, 11), "     3.1940");
    EXPECT_EQ(row.substr(51, 11), " 3.980439E5") << row;
    EXPECT_EQ(row.substr(62), "  wavelengths     ");
}

}  // namespace
