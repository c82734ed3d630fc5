#include "analysis/evaluate.h"

#include "models/chain.h"

SystemState evaluate(const SystemState& inputs, double mhz, const EvalOptions&) {
    SystemState s = inputs;
    s.FREQ = mhz;
    CALCULATEALL(s);
    return s;
}
