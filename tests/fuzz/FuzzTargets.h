// The readers of outside files as fuzz targets: each reads one input the way the system
// reads such a file, uses what it accepted, and says whether anything happened besides the
// archive exception or a CSLIB report. The libFuzzer programs and the regression table
// share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace korvanfuzz {

struct Verdict {
    bool refused = false; // the archive exception or a CSLIB report turned the input away
    std::string summary;  // what was read, for targets that say more than read or refused
    std::string fault;    // anything else that happened (a report of another kind, another
                          // exception, state left behind); empty when nothing did
};

using Target = Verdict (*)(const uint8_t *data, size_t size);

struct NamedTarget {
    const char *name;
    Target run;
};
// "archive": objects of any class through the object archive, without a design unit.
// "unit": a library directory given as its catalogue and one unit archive per entry
//         (SplitParts), every catalogued unit read through the library.
// "catalog": a catalogue file, its entries looked up and written back.
// "coverage": a source-coverage database, its totals, sorting and saving.
// "ini": a korvan.ini file; a first line "-work <name>" gives the -work option. Path
//         separators and variable marks are replaced, so that every library directory it
//         names lies in the scratch directory.
// "sdf": an SDF file read for one value set and dumped; a CSSDF error turns it away.
// "textio", "file": the simulation run-time's readers (RunTimeFuzzTargets.h); a run-time
//         error of theirs, which ends the simulation run, turns the input away.
const std::vector<NamedTarget> &Targets();
// Null for an unknown name.
Target FindTarget(const std::string &name);

// KORVAN_FUZZ_SHOW=1 in the environment prints the reports, summary and faults of every
// input to standard error.

// Once per process, before the first input: a scratch directory that is the current
// directory while an input is read (and the installation root), progress lines off, and an
// exit function that unwinds, as the IDE's does.
void SetUp();
// Removes the scratch directory (a process that ends past its exit handlers calls it).
void TearDown();

// The scratch directory as the current directory for the life of the object.
class InScratch {
public:
    InScratch();
    ~InScratch();
    InScratch(const InScratch &) = delete;
    InScratch &operator=(const InScratch &) = delete;

private:
    int m_previous; // the caller's current directory, open
};
// Empties the current directory.
void RemoveScratchContents();
std::string ReadWholeFile(const std::string &path);

// The end of an input of a libFuzzer program: shown and fault printed on standard error
// when KORVAN_FUZZ_SHOW is set; a fault printed and the fuzzer stopped.
void EndInput(const std::string &shown, const std::string &fault);

// Runs body with the reports going to reports and standard output and standard error
// taken; returns the faults: an exception or an exit that escaped body, and any text
// written outside the reports.
std::string ReadGuarded(std::ostringstream &reports, const std::function<void()> &body);

// The parts of a library input: the catalogue, then one archive per catalogue entry.
std::vector<std::string> SplitParts(const std::string &input);
std::string JoinParts(const std::vector<std::string> &parts);

} // namespace korvanfuzz
