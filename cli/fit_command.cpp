// fit: the values of the varied inputs that bring the station's model closest to a
// measurement at the shack end, each with its uncertainty, and the station with them.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "analysis/frequency_points.h"
#include "analysis/ordered_parallel.h"
#include "cli/commands.h"
#include "cli/number_options.h"
#include "cli/measurement_input.h"
#include "cli/output_targets.h"
#include "cli/run_options.h"
#include "cli/text_table.h"
#include "export/table_writers.h"
#include "export/progress.h"
#include "measure/fit.h"
#include "measure/solver_module.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

struct FitOptions {
    MeasurementOptions input;
    std::vector<std::string> vary;
    std::string format, output;
};

bool is_dipole_input(const InputSpec& in) {
    return in.member == &SystemState::LX || in.member == &SystemState::H1 || in.member == &SystemState::D1 ||
           in.member == &SystemState::GRND;
}

std::vector<FitVary> checked_vary(const FitOptions& o, const Station& station, AntennaModel antenna) {
    std::vector<FitVary> vary;
    for (const std::string& text : o.vary) {
        const std::string key = text.substr(0, text.find('='));
        const InputSpec* in = find_input(key);
        const std::string part = key.substr(0, key.find('.'));
        if (!in && std::any_of(station.parts.begin(), station.parts.end(), [&](const PartSpec& p) { return p.name == part; }))
            throw UsageError("--vary " + key + ": fit varies the dipole's keys of a station that lists its parts; a "
                             "part's keys are varied by scan");
        FitVary v{};
        try {
            v = parse_fit_vary(text, in ? station.inputs.*in->member : 0);
        } catch (const std::invalid_argument& e) {
            throw UsageError(e.what());
        }
        for (const FitVary& seen : vary)
            if (seen.input == v.input) throw UsageError("--vary " + key + " is given twice");
        if (is_listed(station) && !is_dipole_input(*v.input))
            throw UsageError("--vary " + key + ": on a station that lists its parts fit varies the dipole's keys "
                             "(dipole.length_m, dipole.height_m, dipole.wire_mm, ground.resistivity_ohm_m); a part's "
                             "keys are varied by scan");
        if (antenna == AntennaModel::Nec && is_dipole_input(*v.input))
            throw UsageError("--vary " + key + ": on NEC-2's antenna only the lines and the balun can be " +
                             "fitted; give --antenna model to fit the dipole on our model");
        vary.push_back(v);
    }
    return vary;
}

std::string key_of(const FittedValue& f) { return std::string(f.input->file_key); }

std::string unit_of(const FittedValue& f) { return f.input->unit.empty() ? "" : " " + std::string(f.input->unit); }

std::vector<std::string> warnings_of(const FitResult& r) {
    std::vector<std::string> w;
    for (std::size_t i : r.at_range_end)
        w.push_back(key_of(r.fitted[i]) + " ended at the end of its range (" + shortest_decimal(r.fitted[i].value) +
                    unit_of(r.fitted[i]) + "): the best value may lie beyond it; widen the range with --vary " +
                    key_of(r.fitted[i]) + "=LO:HI");
    if (r.rms_after > r.rms_before)
        w.push_back("the fit ends worse than the station's own values (RMS |dGamma| " + fixed_text(r.rms_before, 6) +
                    " before, " + fixed_text(r.rms_after, 6) +
                    " after): the ranges searched hold none as good; the station is better kept as it is");
    if (std::isfinite(r.measured_noise) && r.rms_after > kNoiseWarningRatio * r.measured_noise)
        w.push_back("the fit leaves RMS |dGamma| " + fixed_text(r.rms_after, 6) + ", " +
                    fixed_text(r.rms_after / r.measured_noise, 1) + " times the measurement's own scatter (about " +
                    fixed_text(r.measured_noise, 6) +
                    "): the model with these keys does not explain the measurement");
    if (!r.covariance_known)
        w.push_back("the uncertainties cannot be computed: the fit does not depend on every varied input");
    for (const Correlation& c : r.correlated)
        w.push_back(std::string(r.fitted[c.a].input->file_key) + " and " + std::string(r.fitted[c.b].input->file_key) +
                    " are correlated " + fixed_text(c.rho, 3) + ": this measurement cannot tell them apart");
    return w;
}

std::string fit_json(const FitResult& r, std::size_t points) {
    nlohmann::ordered_json fitted = nlohmann::ordered_json::array();
    for (const FittedValue& f : r.fitted)
        fitted.push_back({{"key", f.input->file_key},
                          {"value", f.value},
                          {"sigma", json_cell(number_cell(f.sigma))},
                          {"start", f.start}});
    const nlohmann::ordered_json out = {{"fitted", fitted},
                                        {"rms_delta_gamma_before", json_cell(number_cell(r.rms_before))},
                                        {"rms_delta_gamma_after", json_cell(number_cell(r.rms_after))},
                                        {"points", points},
                                        {"warnings", warnings_of(r)}};
    return out.dump(2) + "\n";
}

std::string fit_text(const FitResult& r, const std::string& label, const std::string& file, std::size_t points,
                     double ref_ohm) {
    std::string out = "Fit of " + printable_text(label) + " to " + printable_text(file) + " (" +
                      std::to_string(points) + " points, reflections against " + shortest_decimal(ref_ohm) +
                      " ohms)\n\n";
    TextTable t{{"Key", "Fitted", "Sigma", "Unit", "Start"}, {true, false, false, true, false}, {}};
    for (const FittedValue& f : r.fitted) {
        const int d = fitted_decimals(f.sigma);
        t.rows.push_back({std::string(f.input->file_key), fixed_text(f.value, d),
                          std::isfinite(f.sigma) ? fixed_text(f.sigma, d) : "-", std::string(f.input->unit),
                          shortest_decimal(f.start)});
    }
    out += table_text(t) + "\nRMS |dGamma|: " + fixed_text(r.rms_before, 6) + " before, " + fixed_text(r.rms_after, 6) +
           " after\n";
    for (const std::string& w : warnings_of(r)) out += "warning: " + w + "\n";
    return out;
}

void run_fit(FitOptions& o, CliIo& io) {
    if (o.vary.empty()) throw UsageError("fit needs at least one --vary KEY[=LO:HI]");
    check_measurement_outputs(o.input, {{"-o", o.output}});
    std::optional<FileTarget> output = output_target(o.output);
    const auto m = load_measured_station(o.input, io);
    const std::vector<FitVary> vary = checked_vary(o, m->station, m->eval.antenna);
    if (m->measurement.points.size() <= vary.size())
        throw UsageError("a fit of " + std::to_string(vary.size()) + (vary.size() == 1 ? " input" : " inputs") +
                         " needs at least " + std::to_string(vary.size() + 1) + " measured points; " +
                         o.input.file + " has " + std::to_string(m->measurement.points.size()));
    for (const MeasuredPoint& p : m->measurement.points)
        if (!std::isfinite(std::abs(reflection_of(p.z_ohm, o.input.ref_ohm))))
            throw MeasurementError(o.input.file + ": at " + shortest_decimal(p.mhz) + " MHz the measured " +
                                   shortest_decimal(p.z_ohm.real()) + " ohm has no reflection against " +
                                   shortest_decimal(o.input.ref_ohm) + " ohms to fit");
    warn_negative_resistance(*m, o.input.file, io);
    // The coarse search steps each key by a quarter of its misfit's period: wide ranges
    // of many keys multiply up, and the user hears of it before it runs.
    const double evaluations = fit_evaluations(m->station.inputs, m->measurement, vary);
    if (evaluations > kMaxEvaluations && !o.input.run.force)
        throw UsageError("this fit's coarse search needs " + shortest_decimal(evaluations) +
                         " evaluations, more than ten million: narrow the --vary ranges, or add --force to run it");
    // The station file's folder is opened, and its temporary made, before the fit runs:
    // a fit of minutes must not end in "cannot write".
    std::optional<AtomicOutput> written;
    if (output) written.emplace(std::move(*output));
    const JobLimit jobs(o.input.run.jobs);
    FitResult r;
    {
        std::optional<ProgressBar> bar;
        const bool progress = progress_wanted(o.input.run);
        const FitProgress shown = [&](std::size_t done, std::size_t total) {
            if (!bar) bar.emplace(total, progress);
            bar->update(done);
        };
        try {
            r = fit_station(m->station.inputs, m->measurement, m->eval, vary, o.input.ref_ohm, shown);
        } catch (const std::domain_error& e) {
            throw RuntimeFailure(std::string("fit: ") + e.what());
        } catch (const SolverModuleMissing& e) {
            throw RuntimeFailure(std::string("fit: ") + e.what());
        }
    }  // the bar wiped before the results
    const std::size_t points = m->measurement.points.size();
    if (o.format == "json") io.out << fit_json(r, points);
    else io.out << fit_text(r, m->label, o.input.file, points, o.input.ref_ohm);
    if (written) {
        Station fitted = m->station;
        fitted.inputs = with_fitted(fitted.inputs, r);
        written->stream() << station_file_text(fitted);
        written->commit();
    }
}

}  // namespace

void add_fit_command(CLI::App& app, CliIo& io) {
    auto o = std::make_shared<FitOptions>();
    CLI::App* sub = app.add_subcommand(
        "fit", "The station's inputs that best explain a measurement at the shack end");
    add_measurement_options(*sub, o->input);
    o->input.station.takes_list = true;
    sub->add_option("--vary", o->vary, "An input to fit, in its own range or LO to HI (repeatable)")
        ->type_name("KEY[=LO:HI]")
        ->allow_extra_args(false);
    add_format_option(*sub, o->format, {"text", "json"});
    sub->add_option("-o,--output", o->output, "Write the station with the fitted values to FILE")
        ->type_name("FILE");
    sub->callback([o, &io] { run_fit(*o, io); });
}
