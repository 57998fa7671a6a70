// Elaboration of packages that the analyser read from VHDL text, as the simulator runs it:
// the analyser program saves the units into the library work of a scratch directory, then a
// child process reads them from there and elaborates them into "*global*".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "VhdlVM/CSElabInfo.h"

class CSRTComposite;
class CSSdfSpecArray;

namespace elabtest {

struct AnalysedRun {
    // The analyser's output when it failed; empty when every unit was saved.
    std::string analysis;
    // What the elaborating child wrote: the reports of the elaboration (with the run-time
    // error that stopped it, if any), then the text of the inspection.
    std::string text;
};

// Analyses vhdl (one design file) with zorak; then, in a child, reads each package of
// packages from work with its body, elaborates them all and appends inspect's text to the
// reports. The default inspection lists the objects of "*global*" with their values.
AnalysedRun ElaborateAnalysed(const std::string &vhdl, const std::vector<std::string> &packages,
                              const std::function<std::string()> &inspect = {});

// One generic override as the simulator's front end hands it over: name and value
// lower-cased unless quoted, both trimmed.
struct Override {
    std::string name, value;
};
// The top unit of an elaboration ("e(a)" or a configuration's name), its -g and -G
// overrides, and for a run the time to run to (as the simulator's -t reads it) and the
// simulator's switches that turn the wire and IF optimisations off. sdf, when given, makes
// the SDF requests in the child (their files attached) before the top is elaborated with
// them.
struct TopUnit {
    std::string name;
    std::vector<Override> g, G;
    std::string runUntil = "";
    bool noWireOpt = false, noIfOpt = false;
    std::function<CSSdfSpecArray *()> sdf = {};
};

// Analyses vhdl as ElaborateAnalysed does; the child elaborates the packages that the top
// unit needs and then the top unit, and appends inspect's text (by default the top
// record's objects) to the reports.
AnalysedRun ElaborateAnalysedTop(const std::string &vhdl, const TopUnit &top,
                                 const std::function<std::string()> &inspect = {});

// The top architecture's record; null before a top unit is elaborated.
CSElabInfo *TopRecord();
// The objects of the top architecture's record with their values, one a line.
std::string TopObjects();

// As ElaborateAnalysedTop for a top unit with runUntil: the signals of the top architecture
// (its ports, then its own signals, in declaration order) become the columns of the list
// file, and the design runs to that time. The text is the reports, "-- list" and the list
// file.
AnalysedRun RunAnalysedTop(const std::string &vhdl, const TopUnit &top);

// In an inspection of ElaborateAnalysed: the packages read and elaborated once more in the
// same process, into a fresh library set (the first one's packages' record is gone and no
// record owns the unit numbers it had); the text as ElaborateAnalysed gives it.
std::string ElaborateAgain(const std::vector<std::string> &packages,
                           const std::function<std::string()> &inspect = {});

// The objects of "*global*" with their values, one a line; "" before any elaboration.
std::string GlobalObjects();

// The instructions of the code of the subprogram whose record is named name, up to its
// sentinel; none when there is no such subprogram.
std::vector<const short *> SubprogramInstructions(const std::string &name);
// The same, one instruction a line as the disassembler writes it without the index column,
// pointer operands as p*, and unit numbers (of long storage operands and of the callee that
// starts a call) as the name of the unit's record in parentheses, which does not depend on
// the units made before in the process; "" when none.
std::string SubprogramListing(const std::string &name);
// The words of code listed the same way.
std::string CodeListing(const short *code, int words);

// The lines of text that start with prefix (a package's label, say), in order.
std::string LinesStartingWith(const std::string &text, const std::string &prefix);

// A package object of a table test: a shared variable of the subtype, initialised by the
// expression, and the value the dump must show for it ("" when only its code matters).
struct ObjectCase {
    const char *name, *type, *expression, *value;
};
// The declarations of the cases, one a line.
std::string SharedVariables(const std::vector<ObjectCase> &cases);
// Expects each case's line "<label><name> = <value>" in text.
void ExpectObjectValues(const std::string &text, const std::string &label,
                        const std::vector<ObjectCase> &cases);
// The names of the cases.
std::vector<std::string> ObjectNames(const std::vector<ObjectCase> &cases);

// An inspection: for each object of the package of work, "-- <name>" and the code of its
// initial value generated once more into "*global*" without target, listed as the
// disassembler writes it with pointer operands as "p*" (not run).
std::string InitialValueCode(const std::string &package, const std::vector<std::string> &objects);

// The text of a fixture file below tests/fixtures.
std::string FixtureText(const std::string &name);

// For inspections: the initial value of a constant of a package
// of work generated again, without target, into a record of its own; the names of the
// instructions left to run (short and long forms alike), blank-separated, and where the
// value is. With inSubprogram the record is a subprogram's.
struct Regenerated {
    std::string opcodes;
    CSEId result;
    const CSRTComposite *composite; // held by result's slot when it is a composite slot
};
Regenerated RegenerateValue(const char *unit, const char *constant, bool inSubprogram = false);
// The element id of a declared item of a package of work (the null id when there is none).
CSEId IdOf(const char *unit, const char *item);

// The value printed for an object of the dump, or "missing <name>".
std::string DumpedValue(const std::string &dump, const std::string &name);

} // namespace elabtest
