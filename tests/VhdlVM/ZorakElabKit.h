// Elaboration of VHDL that the analyser zorak read: the files are analysed into library work
// of a temporary directory, then, in a child process, every package of work is read as the
// simulator reads it and the packages are elaborated into "*global*" with the debug dump of
// its objects.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "VhdlVM/CSElabInfo.h"

class CSRTComposite;

namespace elabtest {

// A VHDL file to analyse: its name and its text.
struct VhdlFile {
    std::string name;
    std::string text;
};

// The text of a fixture file below tests/fixtures.
std::string FixtureText(const std::string &name);

// Analyses the files in order; when zorak fails, "zorak failed:" and its output. Otherwise,
// in a child: the dump of "*global*" after ElaboratePackages (or, when a run-time error
// stopped it, "stopped: " and the exception's text), then the text of after (when
// given; it runs in the child once the packages are elaborated, with the record's
// composites and signals still alive), then the child's standard error and reports.
std::string ElaborateAnalysed(const std::vector<VhdlFile> &files,
                              const std::function<std::string()> &after = {});

// For the after functions of ElaborateAnalysed: the initial value of a constant of a package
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
