// Elaboration of VHDL text analysed by zorak: the text is analysed into a scratch library,
// then, in a child process, its packages are read back as the simulator reads them and
// elaborated into the packages' record, whose objects are dumped with their values.
#pragma once

#include <functional>
#include <string>

namespace elabtest {

struct ZorakElaboration {
    std::string analysis; // zorak's output when it failed, else empty
    std::string objects;  // "<region>:<name> = <value>" lines of the packages' record
    std::string reports;  // the reports of the elaboration, one a line
    std::string failure;  // "CSSimException <kind>" when the elaboration stopped at a
                          // run-time error, "exit <status>" when it ended the program
};

// Analyses text (one design file) and elaborates its packages; prepare, when given, runs in
// the child before the units are read (to set the simulation resolution). A text that zorak
// refuses gives its output in analysis and nothing else.
ZorakElaboration ElaborateWithZorak(const std::string &text,
                                    const std::function<void()> &prepare = {});

// The value printed for name in a dump of objects ("" when the name is not there).
std::string ValueOf(const std::string &objects, const std::string &name);

} // namespace elabtest
