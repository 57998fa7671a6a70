// The declarations of the acceleration table with the VHDL source of vhdl/ieee/ that
// declares each and that source's package.
#pragma once

#include <string>
#include <vector>

#include "VhdlVM/CSAccelIds.h"

namespace korvantest {

struct AccelSourcedRow {
    std::string file;    // "numeric_std.vhd"
    std::string package; // "numeric_std"
    CSAccelSubprogram row;
};

// The one source of each class but VITAL, whose four sources announce themselves in the
// table (CSACCEL_SOURCE).
inline const char *AccelSourceOf(CSAccelPackage package)
{
    switch (package) {
    case CSAccelStdLogic1164:
        return "std_logic_1164.vhd";
    case CSAccelStdLogicArith:
        return "std_logic_arith.vhd";
    case CSAccelNumericStd:
        return "numeric_std.vhd";
    case CSAccelNumericBit:
        return "numeric_bit.vhd";
    case CSAccelVital:
        break;
    }
    return "";
}

inline std::vector<AccelSourcedRow> AccelSourcedRows()
{
    std::vector<AccelSourcedRow> rows;
    std::string vitalFile;
    size_t next = 0;
#define CSACCEL_ROUTINE(Package, Number, Ident)
#define CSACCEL_SOURCE(file) vitalFile = file;
#define CSACCEL_SUBPROGRAM(Package, Ident, Designator, Arity, Params, Result)                      \
    {                                                                                              \
        const std::string file =                                                                   \
            CSAccel##Package == CSAccelVital ? vitalFile : AccelSourceOf(CSAccel##Package);        \
        rows.push_back({file, file.substr(0, file.size() - 4), CSAccelSubprograms[next++]});       \
    }
#include "VhdlVM/CSAccelIds.def"
    return rows;
}

} // namespace korvantest
