// Helpers of the SDF tests: SDF text read from a scratch file for a value set and a time
// resolution, with the messages it gave.
#pragma once

#include <string>

#include "Sdf/CSSdfHashedObject.h"

namespace sdftest {

struct ReadResult {
    std::string messages; // the reports, the scratch file's name shown as "t.sdf"
    int loaded = 0;       // LoadData's result
    std::string dump;     // SdfDump of what was read
};

// Reads text as the file t.sdf at a resolution of 1, 10 or 100 of fs, ps or ns ("1ps").
ReadResult Read(const std::string &text, CSSdfEType type = CSSdf_Typ,
                const std::string &resolution = "1ps");

// Sets the simulator's time resolution: 1, 10 or 100 of fs, ps or ns ("1ps").
void SetResolution(const std::string &resolution);

// The lines of text that start with prefix, each with its line end.
std::string LinesStartingWith(const std::string &text, const std::string &prefix);

} // namespace sdftest
