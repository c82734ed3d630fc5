#include "models/ground.h"

#include <cmath>

void CALCULATEINDUCEDGROUNDLOSSRESISTANCE(SystemState& s) {
    // Magnetic path: a slab L1 long, H1 + 3 SD wide and SD thick carries the image current.
    s.RSLAB = s.GRND * s.L1 / (s.H1 + 3 * s.SD) / s.SD;
    double X = s.L1 / (2 * s.H1 + s.SD);
    X = std::log(X + std::sqrt(X * X + 1)) - std::sqrt((1 / X) / X + 1) + 1 / X;
    s.M = 0.2 * s.L1 * X;
    s.XM = s.OMEGA * s.M;
    s.RG = s.XM * s.XM * s.RSLAB / (s.XM * s.XM + s.RSLAB * s.RSLAB);

    // Electric path: the wire's capacitance to ground feeds a soil resistance.
    s.CG = 55.55 * s.L1 / std::log((4000 * s.H1 + s.D1) / s.D1);
    s.RC = 35.36 * s.GRND / s.CG / (s.H1 + s.SD / 2);
    s.XL = s.OMEGA * s.L;
    const double Y = 4000000 / s.OMEGA / s.CG;
    const double RP = s.RC + Y * Y / s.RC;
    s.RC = RP / ((RP / s.XL) * (RP / s.XL) + 1);

    const double cos_theta = std::cos(s.THETA);
    s.RGRND = (s.RG + s.RC) * (cos_theta * cos_theta);
    s.RGRND = 0.4 * s.RGRND;
}
