// Seed inputs of the fuzz targets, written by the system's own writers.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvanfuzz {

// Named seed inputs of a target (see Targets); built in the current directory, which is
// left empty. Needs SetUp.
std::vector<std::pair<std::string, std::string>> Seeds(const std::string &target);

// A valid library as the "unit" target reads it: packages with bodies, use clauses,
// attribute specifications, aliases, nested regions, references into other units and
// two bodies that use each other's packages.
std::string ValidLibrary();

} // namespace korvanfuzz
