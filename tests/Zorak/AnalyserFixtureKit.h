// Annotated analyser fixtures: VHDL files that carry the diagnostics zorak must report on the
// lines that provoke them ("-- expect CSVHDL0018", several codes after one "expect" for several
// reports on one line), run through the zorak program; and the dump of the units a run saved,
// each re-read from the library and printed back as VHDL.
#pragma once

#include <string>
#include <vector>

namespace zorakkit {

// One diagnostic: its code at a line (0 for a report without line) of the analysed file.
struct Diagnostic {
    int line;
    std::string code;
    bool operator<(const Diagnostic &other) const;
    bool operator==(const Diagnostic &other) const;
};

// The diagnostics a VHDL text announces with "-- expect CODE ..." comments, sorted.
std::vector<Diagnostic> ExpectedDiagnostics(const std::string &text);

// What zorak reported for one file: "<Severity>: <code>: <file>: (line N): ..." lines,
// sorted; the summary's skipped-files report (CSVHDL0265), which follows every failed file,
// is left out. errors is set when one of them is an error.
std::vector<Diagnostic> ReportedDiagnostics(const std::string &output, bool &errors);

// The diagnostics one per line, "<line> <code>", for comparisons that show differences.
std::string DiagnosticText(const std::vector<Diagnostic> &diagnostics);

// Runs zorak with the options on the files in the directory (library work, work.kvl there);
// status and output.
struct ZorakResult {
    int status;
    std::string output;
};
ZorakResult RunZorak(const std::string &directory, const std::vector<std::string> &files,
                     const std::vector<std::string> &options = {});

// The options a fixture asks zorak for on a line "-- zorak options: -#b ...".
std::vector<std::string> FixtureOptions(const std::string &text);

// Every unit of the library work in the directory, read back in a fresh process as the
// simulator reads it and printed with PrintVhdl: "-- unit <full name>" and its text, in
// catalogue order, with the VITAL marks of entities and architectures as comments; a unit
// the library refuses gives "-- refused <full name>" and the reports.
std::string DumpLibraryUnits(const std::string &directory);

// The fixture files: every "*.vhd" in the directories below tests/fixtures/Zorak/analysis,
// as "<directory>/<file>" relative to it, sorted. A directory is one group of fixtures.
std::vector<std::string> AnalyserFixtureFiles();
std::string AnalyserFixtureRoot();

} // namespace zorakkit
