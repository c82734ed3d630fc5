#include "cli/number_options.h"

#include <cmath>
#include <stdexcept>

#include "analysis/frequency_points.h"
#include "text/number_text.h"

namespace {

constexpr double kLargestCount = 9007199254740992.0;  // 2^53

std::string with_unit(double v, std::string_view unit) {
    return shortest_decimal(v) + (unit.empty() ? "" : " " + std::string(unit));
}

// The rule as the help shows it beside the option: "[1 - 100]", "> 0".
std::string help_text(const NumberRule& rule) {
    if (rule.at_least && rule.at_most)
        return "[" + shortest_decimal(*rule.at_least) + " - " + shortest_decimal(*rule.at_most) + "]";
    if (rule.above) return "> " + shortest_decimal(*rule.above);
    if (rule.at_least) return ">= " + shortest_decimal(*rule.at_least);
    return "";
}

}  // namespace

std::string rule_text(const NumberRule& rule) {
    std::string text = rule.whole ? "a whole number" : "a decimal number";
    if (rule.above) text += " above " + with_unit(*rule.above, rule.unit);
    if (rule.at_least && rule.at_most)
        text += " from " + shortest_decimal(*rule.at_least) + " to " + with_unit(*rule.at_most, rule.unit);
    else if (rule.at_least)
        text += " of at least " + with_unit(*rule.at_least, rule.unit);
    else if (rule.at_most)
        text += " of at most " + with_unit(*rule.at_most, rule.unit);
    else if (!rule.above && !rule.unit.empty())
        text += " of " + std::string(rule.unit);
    return text;
}

CLI::Validator decimal_number(NumberRule rule) {
    return CLI::Validator(
        [rule](std::string& text) -> std::string {
            if (text.empty()) return "needs a value, not an empty string";
            const std::string refused = "\"" + text + "\" must be " + rule_text(rule) +
                                        (rule.hint.empty() ? "" : "; " + std::string(rule.hint));
            double v = 0;
            try {
                v = parse_number(text, "");
            } catch (const std::invalid_argument&) {
                return refused;
            }
            const bool fits = (!rule.whole || v == std::floor(v)) && (!rule.above || v > *rule.above) &&
                              (!rule.at_least || v >= *rule.at_least) && (!rule.at_most || v <= *rule.at_most);
            if (!fits) return refused;
            // A count past what a double holds exactly cannot be converted to one.
            if (rule.whole && v > kLargestCount)
                return "\"" + text + "\" must be " + rule_text(rule) + " (and at most " +
                       shortest_decimal(kLargestCount) + ")";
            text = shortest_decimal(v);
            return "";
        },
        help_text(rule));
}
