// The VHDL time units and the simulation time resolution: how femtosecond values become
// resolution units, how computed times are rounded, and time arithmetic that saturates.
#pragma once

#include <cstdint>

// One VHDL TIME unit: its name and its length, in femtoseconds in CSTTable and in
// resolution units in CSTTableResolved.
struct _CSTTable {
    const char *name;
    int64_t count;
};

constexpr int CSTTableSize = 8;

// fs, ps, ns, us, ms, sec, min, hr.
extern const _CSTTable CSTTable[CSTTableSize];
// The same units counted in resolution units; 0 for the units finer than the resolution.
extern _CSTTable CSTTableResolved[CSTTableSize];

// Simulation time is a signed count of resolution units: one unit of CSTTable, counted
// CSResolutionMult at a time. Set before elaboration and only read afterwards.
extern int CSResolutionUnitIx;   // index of the resolution unit in CSTTable
extern int64_t CSResolutionUnit; // femtoseconds of that unit
extern int CSResolutionMult;     // 1, 10 or 100
extern int64_t CSResolutionFull; // femtoseconds of one resolution step (mult * unit)
extern int64_t CSResolutionHalf; // CSResolutionFull / 2; 0 at a resolution of 1 fs

// TIME'HIGH: also the simulation's "no time" (no timeout, no event, no stop time).
constexpr int64_t CSTimeHigh = INT64_MAX;

// Makes the resolution unitIx of CSTTable times multiplier (the front end passes 1, 10 or
// 100). An index outside the table or a multiplier of 0 is a program error that changes
// nothing.
void CSSetResolution(unsigned unitIx, unsigned multiplier);
// Femtoseconds to resolution units, to the nearest resolution step (halves away from
// zero); the result is a multiple of CSResolutionMult.
int64_t CSAdjustToResolution(int64_t femtoseconds);
// A computed time rounded to the nearest multiple of the multiplier, halves away from zero.
int64_t CSRoundToResolution(int64_t time);

// time + delay, held at TIME'HIGH (or the lowest time) instead of overflowing: a WAIT FOR
// TIME'HIGH or a delay of TIME'HIGH never moves time backwards.
inline int64_t CSAddTime(int64_t time, int64_t delay)
{
    int64_t sum;
    if (__builtin_add_overflow(time, delay, &sum))
        return delay > 0 ? CSTimeHigh : INT64_MIN;
    return sum;
}
