// The simulator front end's program body: the settings its options fill, the option table,
// the usage text, the batch run with its summary and time lines, the exit statuses and the
// exit function that flushes and merges before the process ends.
#pragma once

#include <cstdint>

#include "Platform/CString.h"
#include "Sdf/CSSdfRequests.h"
#include "VhdlBase/CSEntity.h"

// ---- program-wide settings, filled by the options and read by the rest of the front end
extern const char *WorkLibraryName; // -work; null: the core library's default work library
extern const char *IniFileName;     // -ini; null: the core library's search for korvan.ini
extern const char *TopUnitName;     // the one argument that is not an option
extern const char *DoScriptName;    // -do; null: no script
extern const char *CoverageDbName;  // -coverage; null: no coverage
extern const char *CoverageIniName; // -coverageini; null: the installation's, if any
extern const char *StopTimeText;    // -t as given; null: no stop time
extern CSSdfSpecArray SdfSpecs;
extern CSGenericOverrides TopGenericOverrides; // -g
extern CSGenericOverrides AllGenericOverrides; // -G
extern CString OemName;
extern CString OemBugReportUrl;
extern long long ElabStartTicks; // monotonic milliseconds at the start of the timed stage
extern int KernelCleanedUp;

// The program body; returns the exit status.
int SimMain(int argc, char **argv);

// The batch run of the elaborated design: the run, "Simulation stopped at:" with the last
// time reached, the leak report and the coverage merge; 1 when a simulation exception (an
// assertion at or above -breakon, a run-time error) ended the run, else 0.
int RunElaboratedDesign();

// How reading the options ended.
enum class CSOptionsOutcome {
    kRun,        // exactly the unit argument is left
    kFailed,     // reported; the caller adds the note and ends with status 1
    kUsageShown, // -h or -help: status 0
};
// Reads the options left to right, removing each consumed option from the vector.
CSOptionsOutcome ParseCommandLine(int &argc, char **argv);

// The usage text on standard output; the batch-only lines only when not connected.
void PrintUsage(const char *programPath);

// "Error: in command line: " and the text on standard error.
void ReportOptionError(const char *text);

// [1|10|100] and a unit name of the time-unit table: sets the resolution and returns 1;
// else reports the reason and returns 0.
int ParseResolution(const char *text);
// The time in femtoseconds (a bare number counts resolution units); 0 or less is invalid.
int64_t ParseStopTime(const char *text);
// "name=value": the override, with the name lower-cased unless it is an extended identifier
// and the value lower-cased unless it is quoted; null when there is no '='.
CSGenericOverride *ParseGenericOverride(const char *text);
// The suffix after "-sdf": "" and "typ" typical, "min", "max"; 0 for anything else.
int ParseSdfType(const char *suffix, CSSdfEType &type);

// TEXTIO INPUT and OUTPUT from and to files: 1 on success, 0 after the error line.
int AttachTextioInput(const char *fileName);
int AttachTextioOutput(const char *fileName);

// The label, then " %02dh:%02dm:%02ds:%03dms", on standard output, flushed.
void PrintElapsedTime(const char *label, long long milliseconds);

// CSRTKernel::Cleanup, once per process.
void CleanupKernelOnce();

// Flushes the list file, the TEXTIO output, the VHDL files and standard output: what was
// written reaches its files before the process ends, however it ends.
void FlushOutputFiles();

// The batch run's exit function: flushes the list file, the TEXTIO output and the VHDL
// files, merges coverage, and ends the process with the status.
[[noreturn]] void BatchSafeExit(int status);
