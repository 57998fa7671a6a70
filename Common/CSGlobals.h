// The process-wide switches of the core library that the analyser, the simulator and
// the IDE set from their options and the other subsystems read.
#pragma once

#include <cstdint>
#include <iosfwd>

extern int CSCompiling;                // the analyser runs: TIME is not folded, stays in fs
extern int CSGlobalOptionSilent;       // no progress, summary or library lines
extern int CSGlobalOptionDashExplicit; // 1: explicit subprograms hide implicit homographs
extern int CSGlobalDashStrict;         // strict VHDL checks
extern int CSAllow87;                  // VHDL-87 file declarations and bit-string typing
extern int CSCompileUseVital2000;      // VITAL package names map to their 2000 editions
extern int CSDisableTimeStampCheck;    // no time-stamp check of referenced units
extern int CSAllowBuiltins;            // the built-in marker of attribute specs is honoured
extern int CSGlobalDebugLevel;         // trace level; 0 none
extern int CSGlobalOptionNoWireOpt;    // no collapsing of wire processes before the run
extern int CSGlobalOptionNoIfOpt;      // no optimised code for IF statements
extern int CSGlobalOptionCoverage;     // a hit counter behind every statement marker
extern int CSGlobalOptionNoMarkers;    // no statement markers
extern int CSGlobalExportSpecialized;  // specialised units also written as VHDL text
extern int CSGlobalAutoFlush;          // TEXTIO writes flush at once
extern int CSGlobalActiveAttrUsed;     // code for 'ACTIVE or 'LAST_ACTIVE was generated
extern int CSIsConnected;              // the simulator serves the IDE over its pipes
// Enabled accelerated package classes, bit (1 << class): 1 std_logic_1164,
// 2 std_logic_arith, 4 VITAL, 8 numeric_std, 16 numeric_bit; all bits set at start.
extern uint32_t CSGlobalAccelOk;

// The elaboration trace: closed unless the front end opens it (the simulator does from
// debug level 2 on, on "elab.log"); writes to it while closed go nowhere.
extern std::ofstream CSElabLog;
