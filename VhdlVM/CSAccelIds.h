// Acceleration ids of the IEEE packages' subprograms: the package classes, the routine numbers
// of each class and the declarations that carry them, all made from CSAccelIds.def.
#pragma once

#include <cstdint>

#include "Common/CSGlobals.h"

// The package class, the high half of an acceleration id.
enum CSAccelPackage : int {
    CSAccelStdLogic1164 = 0,
    CSAccelStdLogicArith = 1,
    CSAccelVital = 2,
    CSAccelNumericStd = 3,
    CSAccelNumericBit = 4,
};

// Routine numbers, the low half of an id: one enumeration per class. The std_logic_1164
// numbers are the sub-operations of the std_logic dispatcher; the others index the routine
// tables of their packages. The names are the table's routine names with a class prefix:
// CSSL_And (std_logic_1164), CSSLA_AddUS (std_logic_arith), CSNS_ShiftLeftU (numeric_std),
// CSNB_RisingEdge (numeric_bit), CSVF_BUF (VITAL).
//
// The rows of one class: CSACCEL_CLASS<n>_<Package>(Row, Number, Ident) expands to
// Row(Number, Ident) when Package is class n (the CSAccelPackage value) and to nothing
// otherwise. An enumeration here, or a routine table of a package, defines CSACCEL_ROUTINE
// to paste its class onto it with its own Row macro:
//   #define CSACCEL_ROUTINE(Package, Number, Ident) CSACCEL_CLASS3_##Package(Row, Number, Ident)
#define CSACCEL_KEEP(Row, Number, Ident) Row(Number, Ident)
#define CSACCEL_DROP(Row, Number, Ident)
#define CSACCEL_CLASS0_StdLogic1164 CSACCEL_KEEP
#define CSACCEL_CLASS0_StdLogicArith CSACCEL_DROP
#define CSACCEL_CLASS0_Vital CSACCEL_DROP
#define CSACCEL_CLASS0_NumericStd CSACCEL_DROP
#define CSACCEL_CLASS0_NumericBit CSACCEL_DROP
#define CSACCEL_CLASS1_StdLogic1164 CSACCEL_DROP
#define CSACCEL_CLASS1_StdLogicArith CSACCEL_KEEP
#define CSACCEL_CLASS1_Vital CSACCEL_DROP
#define CSACCEL_CLASS1_NumericStd CSACCEL_DROP
#define CSACCEL_CLASS1_NumericBit CSACCEL_DROP
#define CSACCEL_CLASS2_StdLogic1164 CSACCEL_DROP
#define CSACCEL_CLASS2_StdLogicArith CSACCEL_DROP
#define CSACCEL_CLASS2_Vital CSACCEL_KEEP
#define CSACCEL_CLASS2_NumericStd CSACCEL_DROP
#define CSACCEL_CLASS2_NumericBit CSACCEL_DROP
#define CSACCEL_CLASS3_StdLogic1164 CSACCEL_DROP
#define CSACCEL_CLASS3_StdLogicArith CSACCEL_DROP
#define CSACCEL_CLASS3_Vital CSACCEL_DROP
#define CSACCEL_CLASS3_NumericStd CSACCEL_KEEP
#define CSACCEL_CLASS3_NumericBit CSACCEL_DROP
#define CSACCEL_CLASS4_StdLogic1164 CSACCEL_DROP
#define CSACCEL_CLASS4_StdLogicArith CSACCEL_DROP
#define CSACCEL_CLASS4_Vital CSACCEL_DROP
#define CSACCEL_CLASS4_NumericStd CSACCEL_DROP
#define CSACCEL_CLASS4_NumericBit CSACCEL_KEEP

// One enumeration of routine numbers: Prefix##Ident = Number for the rows of the class.
#define CSACCEL_ENUMERATOR(Prefix, Number, Ident) Prefix##Ident = Number,

enum CSRTStdLogicCodes : int {
#define CSACCEL_SL_ROW(Number, Ident) CSACCEL_ENUMERATOR(CSSL_, Number, Ident)
#define CSACCEL_ROUTINE(Package, Number, Ident) CSACCEL_CLASS0_##Package(CSACCEL_SL_ROW, Number, Ident)
#define CSACCEL_SUBPROGRAM(Package, Ident, Designator, Arity, Params, Result)
#include "VhdlVM/CSAccelIds.def"
#undef CSACCEL_SL_ROW
};

enum CSStdLogicArithRoutine : int {
#define CSACCEL_SLA_ROW(Number, Ident) CSACCEL_ENUMERATOR(CSSLA_, Number, Ident)
#define CSACCEL_ROUTINE(Package, Number, Ident) CSACCEL_CLASS1_##Package(CSACCEL_SLA_ROW, Number, Ident)
#define CSACCEL_SUBPROGRAM(Package, Ident, Designator, Arity, Params, Result)
#include "VhdlVM/CSAccelIds.def"
#undef CSACCEL_SLA_ROW
};

enum CSNumericStdRoutine : int {
#define CSACCEL_NS_ROW(Number, Ident) CSACCEL_ENUMERATOR(CSNS_, Number, Ident)
#define CSACCEL_ROUTINE(Package, Number, Ident) CSACCEL_CLASS3_##Package(CSACCEL_NS_ROW, Number, Ident)
#define CSACCEL_SUBPROGRAM(Package, Ident, Designator, Arity, Params, Result)
#include "VhdlVM/CSAccelIds.def"
#undef CSACCEL_NS_ROW
};

enum CSNumericBitRoutine : int {
#define CSACCEL_NB_ROW(Number, Ident) CSACCEL_ENUMERATOR(CSNB_, Number, Ident)
#define CSACCEL_ROUTINE(Package, Number, Ident) CSACCEL_CLASS4_##Package(CSACCEL_NB_ROW, Number, Ident)
#define CSACCEL_SUBPROGRAM(Package, Ident, Designator, Arity, Params, Result)
#include "VhdlVM/CSAccelIds.def"
#undef CSACCEL_NB_ROW
};

// The VITAL function numbers: the built-in object that a call of the subprogram makes.
enum CSVitalFunction : int {
#define CSACCEL_VF_ROW(Number, Ident) CSACCEL_ENUMERATOR(CSVF_, Number, Ident)
#define CSACCEL_ROUTINE(Package, Number, Ident) CSACCEL_CLASS2_##Package(CSACCEL_VF_ROW, Number, Ident)
#define CSACCEL_SUBPROGRAM(Package, Ident, Designator, Arity, Params, Result)
#include "VhdlVM/CSAccelIds.def"
#undef CSACCEL_VF_ROW
};
#undef CSACCEL_ENUMERATOR

constexpr std::int32_t CSMakeAccelId(CSAccelPackage package, int number)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(package) << 16) |
                                     static_cast<std::uint32_t>(number & 0xFFFF));
}

// The class of an id: an arithmetic shift, so that -1 (no id) gives class -1.
constexpr int CSAccelClassOf(std::int32_t id)
{
    return id >> 16;
}

constexpr int CSAccelNumberOf(std::int32_t id)
{
    return id & 0xFFFF;
}

// The classes whose built-in routines exist. Calls of the others run their VHDL bodies
// whatever CSGlobalAccelOk says, so that no empty routine-table entry is ever called.
constexpr std::uint32_t kCSAccelClassesBuilt =
    (1u << CSAccelStdLogic1164) | (1u << CSAccelStdLogicArith) | (1u << CSAccelNumericStd) |
    (1u << CSAccelNumericBit) | (1u << CSAccelVital);

// Whether calls of the class run built in: a class whose routines exist, enabled by its
// bit (1 << class) of CSGlobalAccelOk. Class -1 (no id) and unknown classes never are.
inline bool CSAccelClassEnabled(int package)
{
    if (package < 0 || package > CSAccelNumericBit)
        return false;
    return (CSGlobalAccelOk & kCSAccelClassesBuilt & (1u << package)) != 0;
}

// One built-in routine of a class.
struct CSAccelRoutine {
    CSAccelPackage package;
    int number;
    const char *ident; // its C++ name, without the class prefix
};

// One declaration in a package's VHDL source that carries an acceleration id.
struct CSAccelSubprogram {
    CSAccelPackage package;
    int number;             // the routine whose id it carries
    const char *designator; // as declared; an operator symbol keeps its quotation marks
    int arity;
    // base types of the parameters, comma-separated, lower case; a signal or variable
    // parameter of a VITAL subprogram carries its class in front ("signal:std_ulogic")
    const char *params;
    const char *result; // base type of the result; "" for a procedure
};

inline constexpr CSAccelRoutine CSAccelRoutines[] = {
#define CSACCEL_ROUTINE(Package, Number, Ident) {CSAccel##Package, Number, #Ident},
#define CSACCEL_SUBPROGRAM(Package, Ident, Designator, Arity, Params, Result)
#include "VhdlVM/CSAccelIds.def"
};

namespace csaccel_detail {
// Every routine of every class as Package_Ident, the number a subprogram row refers to.
enum RoutineNumber : int {
#define CSACCEL_ROUTINE(Package, Number, Ident) Package##_##Ident = Number,
#define CSACCEL_SUBPROGRAM(Package, Ident, Designator, Arity, Params, Result)
#include "VhdlVM/CSAccelIds.def"
};
} // namespace csaccel_detail

inline constexpr CSAccelSubprogram CSAccelSubprograms[] = {
#define CSACCEL_ROUTINE(Package, Number, Ident)
#define CSACCEL_SUBPROGRAM(Package, Ident, Designator, Arity, Params, Result)                      \
    {CSAccel##Package, csaccel_detail::Package##_##Ident, Designator, Arity, Params, Result},
#include "VhdlVM/CSAccelIds.def"
};

// The number of routines of a class: the length of its routine table.
constexpr int CSAccelRoutineCount(CSAccelPackage package)
{
    int count = 0;
    for (const CSAccelRoutine &routine : CSAccelRoutines)
        count += routine.package == package;
    return count;
}

// The tables of the built-in routines have these lengths; the std_logic_1164 dispatcher
// knows numbers 0 to 34 and the resolution function 100.
static_assert(CSAccelRoutineCount(CSAccelStdLogic1164) == 36);
static_assert(CSAccelRoutineCount(CSAccelStdLogicArith) == 102);
static_assert(CSAccelRoutineCount(CSAccelNumericStd) == 114);
static_assert(CSAccelRoutineCount(CSAccelNumericBit) == 112);
static_assert(CSAccelRoutineCount(CSAccelVital) == 69);
