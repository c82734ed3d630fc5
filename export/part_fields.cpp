#include "export/part_fields.h"

#include "models/lines.h"

const std::vector<PartField> kPartFields = {
    {"r_in_ohm", "input resistance", "ohm", [](const PartFigures& p) { return p.z_in.real(); }},
    {"x_in_ohm", "input reactance", "ohm", [](const PartFigures& p) { return p.z_in.imag(); }},
    {"swr", "SWR", "", [](const PartFigures& p) { return p.swr; }},
    {"eff_pct", "efficiency", "%", [](const PartFigures& p) { return p.eff_pct; }},
    {"loss_db", "loss", "dB", [](const PartFigures& p) { return p.loss_db; }},
    {"in_w", "power in", "W", [](const PartFigures& p) { return p.in_w; }},
    {"lost_w", "power lost", "W", [](const PartFigures& p) { return p.lost_w; }},
    {"v_max_v", "largest voltage", "V", [](const PartFigures& p) { return p.v_max_v; }},
    {"i_max_a", "largest current", "A", [](const PartFigures& p) { return p.i_max_a; }},
    {"core_w", "core loss", "W", [](const PartFigures& p) { return p.core_w; }, true},
    {"flux_mt", "peak flux density", "mT", [](const PartFigures& p) { return p.flux_mt; }, true},
};

bool carries(const PartField& field, const PartFigures& part) {
    return !field.balun_only || part.kind == PartKind::balun;
}

nlohmann::ordered_json parts_json(const ChainWalk& walk) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PartFigures& p : walk.parts) {
        nlohmann::ordered_json one;
        one["name"] = p.name;
        one["kind"] = std::string(part_kind_name(p.kind));
        for (const PartField& f : kPartFields)
            if (carries(f, p)) one[std::string(f.name)] = json_cell(number_cell(f.number(p)));
        list.push_back(one);
    }
    return list;
}

void append_part_columns(const ChainWalk& walk, std::vector<std::string>& names, std::vector<Cell>& cells) {
    for (const PartFigures& p : walk.parts)
        for (const PartField& f : kPartFields) {
            if (!carries(f, p)) continue;
            names.push_back(p.name + "_" + std::string(f.name));
            cells.push_back(number_cell(f.number(p)));
        }
}

std::vector<std::string> listed_result_names() {
    return {"overall_eff_pct", "overall_loss_db", "overall_s_units", "shack_r_in_ohm", "shack_x_in_ohm",
            "shack_swr",       "shack_return_loss_db", "tuner_power_limit_w", "tuner_power_limit_part"};
}

std::vector<Cell> listed_result_cells(const ChainWalk& walk, double ref_ohm) {
    const ShackMatch shack = shack_match(walk.z_in, ref_ohm);
    return {number_cell(walk.eff_pct),           number_cell(walk.loss_db),
            number_cell(walk.loss_db / kDecibelsPerSUnit), number_cell(walk.z_in.real()),
            number_cell(walk.z_in.imag()),       number_cell(shack.swr),
            number_cell(shack.return_loss_db),
            number_cell(walk.tuner_power_limit_w),
            walk.tuner_power_limit_part.empty() ? Cell{} : Cell(walk.tuner_power_limit_part)};
}
