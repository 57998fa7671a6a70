// The std_logic_1164 tables, their derived forms and the dispatcher of the package's
// vector functions and conversions.
#include "VhdlVM/CSStdLogic.h"

#include <cstdlib>
#include <string>

#include "Common/CSError.h"
#include "VhdlVM/CSAccelVector.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTCompositeOps.h"
#include "VhdlVM/CSRTResFunc.h"
#include "VhdlVM/CSRTSignal.h"

namespace {

constexpr int8_t U = CSStdU_U, X = CSStdU_X, F = CSStdU_0, T = CSStdU_1, Z = CSStdU_Z, W = CSStdU_W,
                 L = CSStdU_L, H = CSStdU_H, D = CSStdU_DontCare;

} // namespace

// IEEE Std 1164 and_table, or_table and xor_table; rows and columns U X 0 1 Z W L H -.
const CSStdLogicTable CSStdLogicAndTable = {
    {U, U, F, U, U, U, F, U, U}, {U, X, F, X, X, X, F, X, X}, {F, F, F, F, F, F, F, F, F},
    {U, X, F, T, X, X, F, T, X}, {U, X, F, X, X, X, F, X, X}, {U, X, F, X, X, X, F, X, X},
    {F, F, F, F, F, F, F, F, F}, {U, X, F, T, X, X, F, T, X}, {U, X, F, X, X, X, F, X, X},
};
const CSStdLogicTable CSStdLogicOrTable = {
    {U, U, U, T, U, U, U, T, U}, {U, X, X, T, X, X, X, T, X}, {U, X, F, T, X, X, F, T, X},
    {T, T, T, T, T, T, T, T, T}, {U, X, X, T, X, X, X, T, X}, {U, X, X, T, X, X, X, T, X},
    {U, X, F, T, X, X, F, T, X}, {T, T, T, T, T, T, T, T, T}, {U, X, X, T, X, X, X, T, X},
};
const CSStdLogicTable CSStdLogicXorTable = {
    {U, U, U, U, U, U, U, U, U}, {U, X, X, X, X, X, X, X, X}, {U, X, F, T, X, X, F, T, X},
    {U, X, T, F, X, X, T, F, X}, {U, X, X, X, X, X, X, X, X}, {U, X, X, X, X, X, X, X, X},
    {U, X, F, T, X, X, F, T, X}, {U, X, T, F, X, X, T, F, X}, {U, X, X, X, X, X, X, X, X},
};
const CSStdLogicMap CSStdLogicNotMap = {U, X, T, F, X, X, T, F, X};
const CSStdLogicMap CSStdLogicToX01Map = {X, X, F, T, X, X, F, T, X};
const CSStdLogicMap CSStdLogicToX01ZMap = {X, X, F, T, Z, X, F, T, X};
const CSStdLogicMap CSStdLogicToUX01Map = {U, X, F, T, X, X, F, T, X};
const CSStdLogicMap CSStdLogicIsXMap = {1, 1, 0, 0, 1, 1, 0, 0, 1};

CSStdLogicTable CSStdLogicNandTable;
CSStdLogicTable CSStdLogicNorTable;
CSStdLogicTable CSStdLogicXnorTable;
CSStdLogicTable CSStdLogicAndNotTable;
CSStdLogicTable CSStdLogicNandNotTable;
CSStdLogicTable CSStdLogicOrNotTable;
CSStdLogicTable CSStdLogicNorNotTable;

void CSStdLogicInitTables()
{
    for (int l = 0; l < kCSStdULogicValues; ++l) {
        for (int r = 0; r < kCSStdULogicValues; ++r) {
            CSStdLogicNandTable[l][r] = CSStdLogicNotMap[CSStdLogicAndTable[l][r]];
            CSStdLogicNorTable[l][r] = CSStdLogicNotMap[CSStdLogicOrTable[l][r]];
            CSStdLogicXnorTable[l][r] = CSStdLogicNotMap[CSStdLogicXorTable[l][r]];
        }
    }
    // The negated-right forms read the negated tables, so these come second.
    for (int l = 0; l < kCSStdULogicValues; ++l) {
        for (int r = 0; r < kCSStdULogicValues; ++r) {
            const int notR = CSStdLogicNotMap[r];
            CSStdLogicAndNotTable[l][r] = CSStdLogicAndTable[l][notR];
            CSStdLogicNandNotTable[l][r] = CSStdLogicNandTable[l][notR];
            CSStdLogicOrNotTable[l][r] = CSStdLogicOrTable[l][notR];
            CSStdLogicNorNotTable[l][r] = CSStdLogicNorTable[l][notR];
        }
    }
}

namespace {

// The derived tables are ready before any design is elaborated.
const struct CSStdLogicTablesAtLoad {
    CSStdLogicTablesAtLoad() { CSStdLogicInitTables(); }
} g_tablesAtLoad;

using Bytes = unsigned char;

// A code read from a slot; a word outside the nine values is broken code, which must not
// index past a table.
int CodeIn(const DWORD *slot)
{
    const int32_t code = CSFrameSlot::GetInt(slot);
    if (code < 0 || code >= kCSStdULogicValues)
        CSRTInconsistentCode("std_ulogic value out of range");
    return code;
}
int CodeAt(const Bytes *elements, int i)
{
    const int code = elements[i];
    if (code >= kCSStdULogicValues)
        CSRTInconsistentCode("std_ulogic value out of range");
    return code;
}

// A null operand is the result itself, with one more reference: it keeps its own range.
bool ReturnedNull(DWORD *dst, const CSRTArray *operand)
{
    if (operand->GetSize() != 0)
        return false;
    CSAccelPutSame(dst, operand);
    return true;
}

// A vector whose element i is convert(operand elements, i), in storage order.
template <class Convert>
void MapVector(DWORD *dst, const DWORD *operand, CSAccelRange range, Convert &&convert)
{
    const CSRTArray *vector = CSAccelVectorIn(operand);
    if (ReturnedNull(dst, vector))
        return;
    const int n = vector->GetSize();
    CSRTByteArray *result = CSAccelNewVector(n, range);
    Bytes *out = result->GetElements();
    const Bytes *in = CSAccelElements(vector);
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<Bytes>(convert(in, i));
    CSAccelPutVector(dst, result);
}
void MapCodes(DWORD *dst, const DWORD *operand, const CSStdLogicMap &map)
{
    MapVector(dst, operand, CSAccelRange::Ascending,
              [&map](const Bytes *in, int i) { return map[CodeAt(in, i)]; });
}
// BIT values 0 and 1 to '0' and '1'.
int CodeOfBit(int bit)
{
    return bit ? CSStdU_1 : CSStdU_0;
}
int BitsToCodes(const Bytes *bits, int i)
{
    return CodeOfBit(bits[i]);
}
// To_bit: 0 for '0' and 'L', 1 for '1' and 'H', else xmap.
int BitOfCode(int code, int xmap)
{
    switch (code) {
    case CSStdU_0:
    case CSStdU_L:
        return 0;
    case CSStdU_1:
    case CSStdU_H:
        return 1;
    default:
        return xmap;
    }
}

const char *OperatorName(int sub)
{
    static const char *const names[] = {"and", "nand", "or", "nor", "xor", "xnor"};
    return names[sub - CSSL_AndVector];
}
const CSStdLogicTable &OperatorTable(int sub)
{
    static const CSStdLogicTable *const tables[] = {
        &CSStdLogicAndTable, &CSStdLogicNandTable, &CSStdLogicOrTable,
        &CSStdLogicNorTable, &CSStdLogicXorTable,  &CSStdLogicXnorTable,
    };
    return *tables[sub - CSSL_AndVector];
}

// The vector operators: lengths that differ are a FAILURE report (the overloaded
// operators of IEEE Std 1164 assert it); if the run goes on, the result is a copy of the
// left operand. Both null: the left operand itself.
void VectorOperator(int sub, DWORD *dst, const DWORD *a, const DWORD *b)
{
    const CSRTArray *left = CSAccelVectorIn(a);
    const CSRTArray *right = CSAccelVectorIn(b);
    const int n = left->GetSize();
    const Bytes *l = CSAccelElements(left);
    if (n != right->GetSize()) {
        CSStdLogicReportLengths(OperatorName(sub));
        CSRTByteArray *copy = CSAccelNewVector(n, CSAccelRange::Ascending);
        for (int i = 0; i < n; ++i)
            copy->GetElements()[i] = l[i];
        CSAccelPutVector(dst, copy);
        return;
    }
    if (ReturnedNull(dst, left))
        return;
    const CSStdLogicTable &table = OperatorTable(sub);
    const Bytes *r = CSAccelElements(right);
    CSRTByteArray *result = CSAccelNewVector(n, CSAccelRange::Ascending);
    Bytes *out = result->GetElements();
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<Bytes>(table[CodeAt(l, i)][CodeAt(r, i)]);
    CSAccelPutVector(dst, result);
}

// rising_edge and falling_edge (IEEE Std 1164): an event now, the value in to, the last
// value in from (each as To_X01 sees it).
bool Edge(const DWORD *operand, int to, int from)
{
    CSRTSignal *signal = CSRTSignalInSlot(operand - 1);
    if (!signal)
        CSRTInconsistentCode("edge function on a value without signal");
    const void *last = signal->GetLastValueRef();
    if (!last || signal->GetType() > CSRTData_Int)
        CSRTInconsistentCode("Bad prev-value reference");
    DWORD lastValue = 0;
    CSRTLoadScalar(&lastValue, last, signal->GetType());
    const int lastCode = CodeIn(&lastValue);
    return signal->IsSigEvent() && CSStdLogicToX01Map[CodeIn(operand)] == to &&
           CSStdLogicToX01Map[lastCode] == from;
}

bool AnyIsX(const DWORD *operand)
{
    const CSRTArray *vector = CSAccelVectorIn(operand);
    const Bytes *in = CSAccelElements(vector);
    for (int i = 0; i < vector->GetSize(); ++i) {
        if (CSStdLogicIsXMap[CodeAt(in, i)])
            return true;
    }
    return false;
}

// IEEE Std 1164 resolved: one driver gives its own value ('-' included), none 'Z', more
// the table folded from 'Z' in storage order.
int Resolved(const DWORD *operand)
{
    const CSRTArray *vector = CSAccelVectorIn(operand);
    const Bytes *in = CSAccelElements(vector);
    const int n = vector->GetSize();
    if (n == 1)
        return CodeAt(in, 0);
    int result = CSStdU_Z;
    for (int i = 0; i < n; ++i)
        result = CSStdLogicResolutionTable[result][CodeAt(in, i)];
    return result;
}

void SetCode(DWORD *dst, int code)
{
    CSFrameSlot::SetInt(dst, code);
}

// Operand slots of a 928 (frame) or 929 (unit table) instruction after its sub word.
struct ShortSlots {
    const short *ip;
    DWORD *frame;
    static constexpr int kWords = 1;
    DWORD *operator()(int i) const { return frame + ip[2 + i]; }
};
struct LongSlots {
    const short *ip;
    static constexpr int kWords = 2;
    DWORD *operator()(int i) const
    {
        const short *at = ip + 2 + 2 * i;
        return CSElabInfoBase::GetData(static_cast<uint16_t>(at[0]), at[1]);
    }
};

template <class Slots> int Exec(const short *ip, const Slots &slot)
{
    const int sub = ip[1];
    const int operands = CSStdLogicTakesTwoOperands(sub) ? 2 : 1;
    CSStdLogicCall(sub, slot(0), slot(1), operands == 2 ? slot(2) : nullptr);
    return 2 + Slots::kWords * (1 + operands);
}

} // namespace

void CSStdLogicReportLengths(const char *name)
{
    const std::string text =
        std::string("arguments of overloaded '") + name + "' operator are not of the same length";
    CSRTAssertMessage(text.c_str(), 3);
}

void CSStdLogicCall(int sub, DWORD *dst, const DWORD *a, const DWORD *b)
{
    switch (sub) {
    case CSSL_AndVector:
    case CSSL_NandVector:
    case CSSL_OrVector:
    case CSSL_NorVector:
    case CSSL_XorVector:
    case CSSL_XnorVector:
        VectorOperator(sub, dst, a, b);
        return;
    case CSSL_NotVector:
        MapCodes(dst, a, CSStdLogicNotMap);
        return;
    case CSSL_ToBit:
        CSFrameSlot::SetInt(dst, BitOfCode(CodeIn(a), CSFrameSlot::GetInt(b) ? 1 : 0));
        return;
    case CSSL_ToBitVector: {
        const int xmap = CSFrameSlot::GetInt(b) ? 1 : 0;
        MapVector(dst, a, CSAccelRange::DescendingToZero,
                  [xmap](const Bytes *in, int i) { return BitOfCode(CodeAt(in, i), xmap); });
        return;
    }
    case CSSL_ToStdULogic:
    case CSSL_ToX01Bit:
    case CSSL_ToX01ZBit:
    case CSSL_ToUX01Bit:
        SetCode(dst, CodeOfBit(CSFrameSlot::GetInt(a)));
        return;
    case CSSL_ToStdLogicVectorFromBits:
        MapVector(dst, a, CSAccelRange::DescendingToZero, BitsToCodes);
        return;
    case CSSL_ToStdLogicVectorFromLogic:
        MapVector(dst, a, CSAccelRange::DescendingToZero, CodeAt);
        return;
    case CSSL_ToX01Vector:
        MapCodes(dst, a, CSStdLogicToX01Map);
        return;
    case CSSL_ToX01ZVector:
        MapCodes(dst, a, CSStdLogicToX01ZMap);
        return;
    case CSSL_ToUX01Vector:
        MapCodes(dst, a, CSStdLogicToUX01Map);
        return;
    case CSSL_ToX01:
        SetCode(dst, CSStdLogicToX01Map[CodeIn(a)]);
        return;
    case CSSL_ToX01Z:
        SetCode(dst, CSStdLogicToX01ZMap[CodeIn(a)]);
        return;
    case CSSL_ToUX01:
        SetCode(dst, CSStdLogicToUX01Map[CodeIn(a)]);
        return;
    case CSSL_ToX01BitVector:
    case CSSL_ToX01ZBitVector:
    case CSSL_ToUX01BitVector:
        MapVector(dst, a, CSAccelRange::Ascending, BitsToCodes);
        return;
    case CSSL_RisingEdge:
        CSFrameSlot::SetInt(dst, Edge(a, CSStdU_1, CSStdU_0) ? 1 : 0);
        return;
    case CSSL_FallingEdge:
        CSFrameSlot::SetInt(dst, Edge(a, CSStdU_0, CSStdU_1) ? 1 : 0);
        return;
    case CSSL_IsXVector:
        CSFrameSlot::SetInt(dst, AnyIsX(a) ? 1 : 0);
        return;
    case CSSL_IsX:
        CSFrameSlot::SetInt(dst, CSStdLogicIsXMap[CodeIn(a)]);
        return;
    case CSSL_Resolved:
        SetCode(dst, Resolved(a));
        return;
    default:
        CSINTERR("illegal instr");
        std::abort(); // an exit function that returns must not let the run go on
    }
}

int CSStdLogicExec(const short *ip, DWORD *frame)
{
    return Exec(ip, ShortSlots{ip, frame});
}

int CSStdLogicExecOuter(const short *ip)
{
    return Exec(ip, LongSlots{ip});
}
