#pragma once
// The options that change how every command on an installation evaluates and reports
// it: where the lines' loss comes from and the power at the transmitter.

#include <CLI/CLI.hpp>

#include "analysis/evaluate.h"

struct ChainChoice {
    std::string line_loss = "auto";  ///< "auto", "model" or "datasheet"
    double power_w = 100;             ///< at the transmitter

    /// auto and datasheet follow a typed line's datasheet; model never does.
    LineLossSource source() const {
        return line_loss == "model" ? LineLossSource::model : LineLossSource::datasheet;
    }
    /// With auto a line that names no type keeps the model, without complaint.
    bool untyped_keeps_model() const { return line_loss == "auto"; }
};

/// --line-loss auto|model|datasheet and --power W.
void add_chain_options(CLI::App& sub, ChainChoice& choice);
