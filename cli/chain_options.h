#pragma once
// The options that change how every command on an installation evaluates and reports
// it: where the lines' loss comes from and the power at the transmitter.

#include <CLI/CLI.hpp>

#include "analysis/evaluate.h"

struct ChainChoice {
    std::string line_loss = "model";  ///< "model" or "datasheet"
    double power_w = 100;             ///< at the transmitter

    LineLossSource source() const {
        return line_loss == "datasheet" ? LineLossSource::datasheet : LineLossSource::model;
    }
};

/// --line-loss model|datasheet and --power W.
void add_chain_options(CLI::App& sub, ChainChoice& choice);
