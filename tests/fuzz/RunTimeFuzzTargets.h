// The simulation run-time's readers of outside input as fuzz targets: TEXTIO's READ from a
// LINE, and the reader of VHDL binary files and text lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "FuzzTargets.h"

namespace korvanfuzz {

// "textio": byte 0 the resolution unit (bits 0-2) and the report flag of READ without
//           GOOD (bit 3); byte 1 the number n of READs (bits 0-3); n bytes, each a READ
//           (bits 0-2: BIT, BOOLEAN, CHARACTER, INTEGER, REAL, TIME, BIT_VECTOR, STRING;
//           bits 3-7 the length of a BIT_VECTOR or STRING target); the rest is the LINE.
// "file": byte 0 the number n of operations (bits 0-3); n pairs of bytes, an operation
//         (bits 0-2: a scalar, an array, an unconstrained array, a record, READLINE,
//         ENDFILE) and its parameter (kinds and length); the rest is the file.
// A run-time report of a bad value, a short line or a short file, ending the run with the
// bad-file, file-operation or bad-access exception, turns the input away.
Verdict ReadTextio(const uint8_t *data, size_t size);
Verdict ReadDataFile(const uint8_t *data, size_t size);

// Seeds of the two targets.
std::vector<std::pair<std::string, std::string>> RunTimeSeeds(const std::string &target);

} // namespace korvanfuzz
