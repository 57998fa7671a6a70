// The hostile files of the bad-input tables: what each program and Tcl command that reads a
// named file is given in place of a good one.
#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"

namespace korvantest {

// A hostile file where a program reads a named file. An empty file and a FIFO without a
// writer read as empty (the FIFO must not block the open); a folder, a file without read
// permission and a name whose file is gone (a link whose target was removed after it was
// named) cannot be opened.
struct HostileInput {
    const char* kind;
    std::string name; // in the folder that MakeHostileInputs made them in
    bool readsEmpty;
};
// Makes the hostile inputs in dir. The file without read permission only when the tests do
// not run as root, who reads it anyway; none of them when one cannot be made (a test fails).
std::vector<HostileInput> MakeHostileInputs(const TempDir& dir);

} // namespace korvantest
