// The built-in numeric_bit: the routines shared with numeric_std on BIT elements (no
// metavalues; a zero divisor gives zeros), the logical operators of BIT_VECTOR on UNSIGNED
// and SIGNED, and RISING_EDGE and FALLING_EDGE.
#include "VhdlVM/CSNumBit.h"

#include "Common/CSError.h"
#include "VhdlVM/CSAccelRoutines.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSNumericRoutines.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSignal.h"

namespace {

struct NumericBit {
    static constexpr unsigned char kZero = 0, kOne = 1, kX = 0;
    static constexpr bool kMetavalues = false;
    static constexpr const char *kPrefix = "NUMERIC_BIT.";
    static int Digit(unsigned char element) { return element ? 1 : 0; }
    static CSRTByteArray *&NullVector() { return CSRTKernel::NumericBitNullVector; }
    static bool Quiet() { return CSRTKernel::NumericBitNoWarning != 0; }
};

enum class Logic { And, Or, Nand, Nor, Xor, Xnor };

unsigned char Apply(Logic op, unsigned char l, unsigned char r)
{
    const bool a = l != 0, b = r != 0;
    switch (op) {
    case Logic::And:
        return a && b;
    case Logic::Or:
        return a || b;
    case Logic::Nand:
        return !(a && b);
    case Logic::Nor:
        return !(a || b);
    case Logic::Xor:
        return a != b;
    default:
        return a == b;
    }
}

class Routines : public CSNumericRoutines<NumericBit> {
public:
    // The predefined operators of BIT_VECTOR on the elements; results over length-1
    // downto 0, a null one too (-1 downto 0, not NAU). SIGNED and UNSIGNED alike.
    static void NotU(DWORD *r, DWORD *a, DWORD *) { Not(r, a); }
    static void AndU(DWORD *r, DWORD *a, DWORD *b) { Logical(r, a, b, Logic::And); }
    static void OrU(DWORD *r, DWORD *a, DWORD *b) { Logical(r, a, b, Logic::Or); }
    static void NandU(DWORD *r, DWORD *a, DWORD *b) { Logical(r, a, b, Logic::Nand); }
    static void NorU(DWORD *r, DWORD *a, DWORD *b) { Logical(r, a, b, Logic::Nor); }
    static void XorU(DWORD *r, DWORD *a, DWORD *b) { Logical(r, a, b, Logic::Xor); }
    static void XnorU(DWORD *r, DWORD *a, DWORD *b) { Logical(r, a, b, Logic::Xnor); }
    static void NotS(DWORD *r, DWORD *a, DWORD *b) { NotU(r, a, b); }
    static void AndS(DWORD *r, DWORD *a, DWORD *b) { AndU(r, a, b); }
    static void OrS(DWORD *r, DWORD *a, DWORD *b) { OrU(r, a, b); }
    static void NandS(DWORD *r, DWORD *a, DWORD *b) { NandU(r, a, b); }
    static void NorS(DWORD *r, DWORD *a, DWORD *b) { NorU(r, a, b); }
    static void XorS(DWORD *r, DWORD *a, DWORD *b) { XorU(r, a, b); }
    static void XnorS(DWORD *r, DWORD *a, DWORD *b) { XnorU(r, a, b); }

    // The signal pair of the call: the run-time signal in a, its value in b.
    static void RisingEdge(DWORD *r, DWORD *a, DWORD *b) { PutBool(r, Edge(a, b, 1)); }
    static void FallingEdge(DWORD *r, DWORD *a, DWORD *b) { PutBool(r, Edge(a, b, 0)); }

private:
    static void Not(DWORD *r, const DWORD *a)
    {
        const Operand v = In(a);
        CSRTByteArray *vector = NewVector(v.length);
        for (int i = 0; i < v.length; ++i)
            vector->GetElements()[i] = v.elements[i] ? 0 : 1;
        CSAccelPutVector(r, vector);
    }
    // Lengths that differ end the run with the size mismatch of the predefined operators.
    static void Logical(DWORD *r, const DWORD *a, const DWORD *b, Logic op)
    {
        const Operand l = In(a), rv = In(b);
        if (l.length != rv.length)
            CSRTRange::SizeMismatchError(rv.array->GetRange(), l.array->GetRange(), 1);
        CSRTByteArray *vector = NewVector(l.length);
        for (int i = 0; i < l.length; ++i)
            vector->GetElements()[i] = Apply(op, l.elements[i], rv.elements[i]);
        CSAccelPutVector(r, vector);
    }
    // An event on the signal in this cycle, and the value given.
    static bool Edge(const DWORD *signalSlot, const DWORD *value, int bit)
    {
        CSRTSignal *signal = CSRTSignalInSlot(signalSlot);
        if (!signal)
            CSRTInconsistentCode("edge function on a value without signal");
        return signal->IsSigEvent() && CSFrameSlot::GetInt(value) == bit;
    }
};

int g_firstRun = 1;

// The table is ready before any design is elaborated.
const CSNumericBitAccelInit g_tableAtLoad;

} // namespace

CSNumericBitAccelInit::CSNumericBitAccelInit()
{
    if (!g_firstRun)
        CSINTERR("Bad Numeric_Bit initialization");
#define CS_NUMERIC_BIT_ENTRY_ROW(Number, Ident) CSNumericBitAccelTable[Number] = &Routines::Ident;
#define CSACCEL_ROUTINE(Package, Number, Ident) CSACCEL_CLASS4_##Package(CS_NUMERIC_BIT_ENTRY_ROW, Number, Ident)
#define CSACCEL_SUBPROGRAM(Package, Ident, Designator, Arity, Params, Result)
#include "VhdlVM/CSAccelIds.def"
#undef CS_NUMERIC_BIT_ENTRY_ROW
    g_firstRun = 0;
}
