// The built-in numeric_std: the routines shared with numeric_bit on std_logic elements,
// the logical operators of std_logic_1164 on UNSIGNED and SIGNED, STD_MATCH and TO_01.
#include "VhdlVM/CSNumStd.h"

#include <array>

#include "Common/CSError.h"
#include "VhdlVM/CSAccelRoutines.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSNumericRoutines.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSStdLogic.h"
#include "VhdlVM/CSStdLogicCodes.h"

namespace {

// The 0/1 view of a code: '0' and 'L' 0, '1' and 'H' 1, any other value a metavalue.
constexpr std::array<signed char, 256> MakeDigits()
{
    std::array<signed char, 256> digits{};
    for (signed char &digit : digits)
        digit = -1;
    digits[CSStdU_0] = digits[CSStdU_L] = 0;
    digits[CSStdU_1] = digits[CSStdU_H] = 1;
    return digits;
}
constexpr std::array<signed char, 256> kDigits = MakeDigits();

struct NumericStd {
    static constexpr unsigned char kZero = CSStdU_0, kOne = CSStdU_1, kX = CSStdU_X;
    static constexpr bool kMetavalues = true;
    static constexpr const char *kPrefix = "NUMERIC_STD.";
    static int Digit(unsigned char element) { return kDigits[element]; }
    static CSRTByteArray *&NullVector() { return CSRTKernel::NumericStdNullVector; }
    static bool Quiet() { return CSRTKernel::NumericStdNoWarning != 0; }
};

// A std_ulogic scalar; a word outside the nine values is broken code.
int CodeIn(const DWORD *slot)
{
    const int32_t code = CSFrameSlot::GetInt(slot);
    if (code < 0 || code >= kCSStdULogicValues)
        CSRTInconsistentCode("std_ulogic value out of range");
    return code;
}

// IEEE 1076.3 MATCH_TABLE: '-' matches anything, otherwise two values match when both
// are 0 or both are 1 in the 0/1 view.
bool Match(int l, int r)
{
    if (l == CSStdU_DontCare || r == CSStdU_DontCare)
        return true;
    return kDigits[l] >= 0 && kDigits[l] == kDigits[r];
}

class Routines : public CSNumericRoutines<NumericStd> {
public:
    // The logical operators are those of std_logic_1164 on the elements; their results
    // are over length-1 downto 0, a null one too (-1 downto 0, not NAU).
    static void NotU(DWORD *r, DWORD *a, DWORD *) { Not(r, a); }
    static void AndU(DWORD *r, DWORD *a, DWORD *b) { Logical(r, a, b, "and", CSStdLogicAndTable); }
    static void OrU(DWORD *r, DWORD *a, DWORD *b) { Logical(r, a, b, "or", CSStdLogicOrTable); }
    static void NandU(DWORD *r, DWORD *a, DWORD *b)
    {
        Logical(r, a, b, "nand", CSStdLogicNandTable);
    }
    static void NorU(DWORD *r, DWORD *a, DWORD *b) { Logical(r, a, b, "nor", CSStdLogicNorTable); }
    static void XorU(DWORD *r, DWORD *a, DWORD *b) { Logical(r, a, b, "xor", CSStdLogicXorTable); }
    static void XnorU(DWORD *r, DWORD *a, DWORD *b)
    {
        Logical(r, a, b, "xnor", CSStdLogicXnorTable);
    }
    static void NotS(DWORD *r, DWORD *a, DWORD *b) { NotU(r, a, b); }
    static void AndS(DWORD *r, DWORD *a, DWORD *b) { AndU(r, a, b); }
    static void OrS(DWORD *r, DWORD *a, DWORD *b) { OrU(r, a, b); }
    static void NandS(DWORD *r, DWORD *a, DWORD *b) { NandU(r, a, b); }
    static void NorS(DWORD *r, DWORD *a, DWORD *b) { NorU(r, a, b); }
    static void XorS(DWORD *r, DWORD *a, DWORD *b) { XorU(r, a, b); }
    static void XnorS(DWORD *r, DWORD *a, DWORD *b) { XnorU(r, a, b); }

    static void StdMatchL(DWORD *r, DWORD *a, DWORD *b) { PutBool(r, Match(CodeIn(a), CodeIn(b))); }
    // STD_MATCH of two vectors of any of the four vector types.
    static void StdMatchV(DWORD *r, DWORD *a, DWORD *b)
    {
        const Operand l = In(a), rv = In(b);
        if (l.length == 0 || rv.length == 0) {
            Warn("STD_MATCH: null detected, returning FALSE");
            return PutBool(r, false);
        }
        if (l.length != rv.length) {
            Warn("STD_MATCH: L'LENGTH /= R'LENGTH, returning FALSE");
            return PutBool(r, false);
        }
        for (int i = 0; i < l.length; ++i) {
            if (!Match(l.elements[i], rv.elements[i]))
                return PutBool(r, false);
        }
        PutBool(r, true);
    }

    static void To01U(DWORD *r, DWORD *a, DWORD *b) { To01(r, a, b, "NAU"); }
    static void To01S(DWORD *r, DWORD *a, DWORD *b) { To01(r, a, b, "NAS"); }

private:
    static void Not(DWORD *r, const DWORD *a)
    {
        const Operand v = In(a);
        CSRTByteArray *vector = NewVector(v.length);
        unsigned char *out = vector->GetElements();
        for (int i = 0; i < v.length; ++i)
            out[i] = static_cast<unsigned char>(CSStdLogicNotMap[Code(v.elements[i])]);
        CSAccelPutVector(r, vector);
    }
    // Lengths that differ are std_logic_1164's FAILURE; if the run goes on, the result is a
    // copy of the left operand.
    static void Logical(DWORD *r, const DWORD *a, const DWORD *b, const char *name,
                        const CSStdLogicTable &table)
    {
        const Operand l = In(a), rv = In(b);
        if (l.length != rv.length) {
            CSStdLogicReportLengths(name);
            return CSAccelPutVector(r, CSAccelCopyVector(l.elements, l.length));
        }
        CSRTByteArray *vector = NewVector(l.length);
        unsigned char *out = vector->GetElements();
        for (int i = 0; i < l.length; ++i)
            out[i] = static_cast<unsigned char>(table[Code(l.elements[i])][Code(rv.elements[i])]);
        CSAccelPutVector(r, vector);
    }
    static int Code(unsigned char element)
    {
        if (element >= kCSStdULogicValues)
            CSRTInconsistentCode("std_ulogic value out of range");
        return element;
    }
    // IEEE TO_01: '0' and 'L' give '0', '1' and 'H' give '1'; any other element makes every
    // element XMAP.
    static void To01(DWORD *r, const DWORD *a, const DWORD *b, const char *nullName)
    {
        const Operand v = In(a);
        if (v.length == 0) {
            Warn(std::string("TO_01: null detected, returning ") + nullName);
            return PutNull(r);
        }
        if (HasMetavalue(v))
            return PutFilled(r, v.length, static_cast<unsigned char>(CodeIn(b)));
        PutBits(r, Bits(v));
    }
};

int g_firstRun = 1;

// The table is ready before any design is elaborated.
const CSNumericStdAccelInit g_tableAtLoad;

} // namespace

CSNumericStdAccelInit::CSNumericStdAccelInit()
{
    if (!g_firstRun)
        CSINTERR("Bad Numeric_Std initialization");
#define CS_NUMERIC_STD_ENTRY_ROW(Number, Ident) CSNumericStdAccelTable[Number] = &Routines::Ident;
#define CSACCEL_ROUTINE(Package, Number, Ident) CSACCEL_CLASS3_##Package(CS_NUMERIC_STD_ENTRY_ROW, Number, Ident)
#define CSACCEL_SUBPROGRAM(Package, Ident, Designator, Arity, Params, Result)
#include "VhdlVM/CSAccelIds.def"
#undef CS_NUMERIC_STD_ENTRY_ROW
    g_firstRun = 0;
}
