#pragma once
// The one record of every value of the installation: the fourteen inputs, every
// derived value of the models, the tuner's outcome, the stored set and the last key.
// Units: MHz, metres, millimetres, ohms, uH, pF, radians, rad/us, percent, dB, nepers.

#include <array>

#include "state/tuner_outcome.h"

struct SystemState {
    // ---- Inputs, in canonical order -------------------------------------------------
    double L3 = 0;    ///< physical length of the coaxial line, m
    double ZO3 = 0;   ///< nominal characteristic impedance of the coaxial line, ohms
    double D3 = 0;    ///< diameter of the coaxial inner conductor, mm
    double V3 = 0;    ///< velocity factor of the coaxial line
    double ZR = 0;    ///< balun impedance step-up ratio, coax to twin line
    double L2 = 0;    ///< physical length of the balanced twin line, m
    double ZO2 = 0;   ///< nominal characteristic impedance of the twin line, ohms
    double D2 = 0;    ///< diameter of each twin-line wire, mm
    double V2 = 0;    ///< velocity factor of the twin line
    double LX = 0;    ///< entered end-to-end length of the dipole, m
    double H1 = 0;    ///< average height of the dipole above ground, m
    double D1 = 0;    ///< diameter of the dipole conductor, mm
    double GRND = 0;  ///< soil resistivity, ohm-metres
    double FREQ = 0;  ///< operating frequency, MHz

    // ---- Frequency and dipole length (calculation chain) ----------------------------
    double OMEGA = 0;   ///< angular frequency 2*pi*FREQ, rad/us
    double LAMBDA = 0;  ///< free-space wavelength 300/FREQ, m
    double J = 0;       ///< end-effect factor of the dipole conductor
    double L1 = 0;      ///< electrical length of the whole dipole, end effect included, m

    // ---- Dipole ---------------------------------------------------------------------
    double WAV1 = 0;   ///< L1/LAMBDA, wavelengths
    double U = 0;      ///< geometry factor of the dipole's Zo and inductance
    double ZO1 = 0;    ///< average characteristic impedance of the dipole, ohms
    double L = 0;      ///< inductance of the dipole wire, uH
    double RR = 0;     ///< radiation resistance at the current maximum, height factor applied, ohms
    double SD = 0;     ///< skin depth of the soil, m
    double THETA = 0;  ///< electrical height of the dipole, at most pi/2, rad
    double RW1 = 0;    ///< RF resistance of the dipole conductor, ohms
    double RTOT = 0;   ///< total dipole resistance RGRND + RW1 + 2*RR, ohms
    double RO1 = 0;    ///< resistive part of the dipole's complex Zo, ohms
    double XO1 = 0;    ///< reactive part of the dipole's complex Zo, ohms
    double N1 = 0;     ///< attenuation of the dipole's equivalent line, at most 7, nepers
    double VF = 0;     ///< velocity factor of the dipole
    double WAV4 = 0;   ///< electrical length of one arm after the velocity factor, wavelengths
    double A1 = 0;     ///< 2*pi*WAV4, rad
    double RIN1 = 0;   ///< feed-point resistance of the dipole, ohms
    double XIN1 = 0;   ///< feed-point reactance of the dipole, ohms
    double E1 = 0;     ///< dipole efficiency, percent
    double DB1 = 0;    ///< dipole loss, dB

    // ---- Induced ground loss --------------------------------------------------------
    double RSLAB = 0;  ///< resistance of the soil slab under the dipole, ohms
    double M = 0;      ///< mutual inductance between the dipole and its image, uH
    double XM = 0;     ///< mutual reactance OMEGA*M, ohms
    double RG = 0;     ///< loss resistance of the magnetic path, ohms
    double CG = 0;     ///< capacitance between the dipole wire and the ground, pF
    double RC = 0;     ///< soil resistance of the capacitive path, then loss of the electric path, ohms
    double XL = 0;     ///< reactance of the dipole's inductance OMEGA*L, ohms
    double RGRND = 0;  ///< induced ground loss resistance, ohms

    // ---- Twin line (2) and coaxial line (3) -----------------------------------------
    double WAV2 = 0, WAV3 = 0;      ///< electrical length at the line's own velocity, wavelengths
    double RW2 = 0, RW3 = 0;        ///< conductor resistance of the whole line, ohms
    double A2 = 0, A3 = 0;          ///< electrical length as a phase angle, rad
    double RO2 = 0, XO2 = 0;        ///< complex characteristic impedance of the twin line, ohms
    double RO3 = 0, XO3 = 0;        ///< complex characteristic impedance of the coaxial line, ohms
    double N2 = 0, N3 = 0;          ///< matched attenuation of the whole line, at most 8, nepers
    double DB30M2 = 0, DB30M3 = 0;  ///< matched attenuation per 30 metres, dB
    double RIN2 = 0, XIN2 = 0;      ///< input impedance of the loaded twin line, ohms
    double RIN3 = 0, XIN3 = 0;      ///< input impedance of the loaded coaxial line, ohms
    double GAMMA2 = 0, GAMMA3 = 0;  ///< magnitude of the reflection coefficient at the load end
    double SWR2 = 0, SWR3 = 0;      ///< standing-wave ratio on the line
    double E2 = 0, E3 = 0;          ///< power efficiency of the line, percent
    double DB2 = 0, DB3 = 0;        ///< loss of the line, dB

    // ---- Tuner and totals -----------------------------------------------------------
    TunerOutcome SIDE = TunerOutcome::no_match;  ///< end of the L-network holding the shunt element
    double XS = 0;     ///< reactance of the series element (positive a coil), ohms
    double XP = 0;     ///< reactance of the shunt element (positive a coil), ohms
    double E4 = 0;     ///< efficiency of the L-network, 0.01 to 100, percent
    double DB4 = 0;    ///< loss of the L-network, dB
    double DBTOT = 0;  ///< overall loss DB1 + DB2 + DB3 + DB4, dB
    NetworkParts network;  ///< the user's tuner as designed (the command line's; the screen's L for any-l)

    // ---- Stored set: copies of the fourteen inputs in canonical order ---------------
    double AA0 = 0, AA1 = 0, AA2 = 0, AA3 = 0, AA4 = 0, AA5 = 0, AA6 = 0;
    double AA7 = 0, AA8 = 0, AA9 = 0, AA10 = 0, AA11 = 0, AA12 = 0, AA13 = 0;

    char CHOICE = 0;  ///< the last menu key read, upper-cased
};

/// One S-unit in decibels, as the overall loss is counted in S-units.
inline constexpr double kDecibelsPerSUnit = 6.021;

/// Overall efficiency of the installation, percent: the product of the four parts'.
inline double overall_efficiency(const SystemState& s) { return s.E1 * s.E2 * s.E3 * s.E4 / 1000000; }
