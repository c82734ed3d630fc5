#pragma once
// The one reader of every numeric option: the decimal form of parse_number, then what
// the option's value must be (above zero, a whole count, within a range), refused with
// one message that names the option, the value as typed and what it must be.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>

/// Built in a chain: NumberRule().count().range(1, 1024), NumberRule().above(0).in("W").
struct NumberRule {
    bool whole = false;               ///< a count: no fraction
    std::optional<double> above;      ///< strictly above this
    std::optional<double> at_least;
    std::optional<double> at_most;
    std::string_view unit;            ///< as the message says it: "W", "MHz", "" for none
    std::string_view hint;            ///< said after the rule when it is broken, or ""

    NumberRule count() const { return with([](NumberRule& r) { r.whole = true; }); }
    NumberRule over(double low) const { return with([=](NumberRule& r) { r.above = low; }); }
    NumberRule least(double low) const { return with([=](NumberRule& r) { r.at_least = low; }); }
    NumberRule range(double low, double high) const {
        return with([=](NumberRule& r) { r.at_least = low, r.at_most = high; });
    }
    NumberRule in(std::string_view u) const { return with([=](NumberRule& r) { r.unit = u; }); }
    NumberRule or_else(std::string_view h) const { return with([=](NumberRule& r) { r.hint = h; }); }

private:
    template <class F>
    NumberRule with(F change) const {
        NumberRule r = *this;
        change(r);
        return r;
    }
};

/// What a value under `rule` must be: "a whole number from 2 to 1000000000".
std::string rule_text(const NumberRule& rule);

/// A CLI11 transform for a numeric option: refuses what `rule` refuses ("VALUE must
/// be ..."), and hands CLI11 the number's shortest form, so that every option converts
/// the same text the same way (no hex, no blanks, "1e3" for a count).
CLI::Validator decimal_number(NumberRule rule = {});
