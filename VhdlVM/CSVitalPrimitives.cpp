// The VITAL primitives computed on the std_logic_1164 tables, with the one-time tables of
// the three-state primitives and of the state tables' outputs, and the table messages.
#include "VhdlVM/CSVitalPrimitives.h"

#include <string>
#include <vector>

#include "Common/CSError.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTResFunc.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSRunCode.h"
#include "VhdlVM/CSStdLogic.h"

namespace {

// Short names for the std_ulogic codes used throughout. F and T are '0' and '1'. Results of the
// To_X01 table are compared against X, F and T.
constexpr int U = CSStdU_U, X = CSStdU_X, F = CSStdU_0, T = CSStdU_1, Z = CSStdU_Z;

using Bytes = unsigned char;

// ---- values

int CheckedCode(int code)
{
    // Each code read from a vector passes this check before it indexes a std_logic table or a
    // result map, so a stray byte is reported instead of used as an index.
    if (code < 0 || code >= kCSStdULogicValues)
        CSRTInconsistentCode("std_ulogic value out of range");
    return code;
}

// Every VITAL vector argument is read as raw bytes, one std_ulogic code per element, so any other
// element type is reported.
const Bytes *BytesOf(const CSRTArray *array)
{
    if (array->GetElementType() != CSRTData_Byte)
        CSRTInconsistentCode("VITAL argument is not a vector of bytes");
    return static_cast<const Bytes *>(array->GetData());
}

// Element i (from the left) of a std_logic vector.
int CodeAt(const CSRTArray *vector, int i)
{
    // There is no bound check on i. Callers keep it below the vector's GetSize.
    return CheckedCode(BytesOf(vector)[i]);
}

// The result map's element for a code (0 to 3, or 4 for Z maps).
int Mapped(const CSRTArray *map, int code)
{
    // The map is indexed by the code. A four-element ResultMap covers U, X, 0 and 1 (codes 0 to
    // 3). A code of 4 (Z) needs a five-element Z map, or it is reported as too short.
    if (code >= map->GetSize())
        CSRTInconsistentCode("VITAL result map too short");
    return CodeAt(map, code);
}

// These lookups do no range check, so their arguments must already be valid codes.
int ToUX01(int code)
{
    return CSStdLogicToUX01Map[code];
}
int ToX01(int code)
{
    return CSStdLogicToX01Map[code];
}
int And(int a, int b)
{
    return CSStdLogicAndTable[a][b];
}
int Not(int a)
{
    return CSStdLogicNotMap[a];
}

// A new vector over left downto right (left - right + 1 elements, null when fewer).
CSRTByteArray *NewVector(int left, int right)
{
    // SetRange takes left, direction -1 and right. For example, left 3 and right 0 give four
    // elements, and left -1 and right 0 give the null vector that a truth table with no output
    // columns returns.
    auto *bounds = new CSRTRange[1];
    bounds->SetRange(left, -1, right);
    return new CSRTByteArray(1, bounds, 0, CSRTData_Byte, nullptr, nullptr);
}

// ---- tables

// Three-state rows by enable: the map applied to Data.
enum class Row { AllU, Pass, Invert, AllZ, AllX };
// Indexed by three-state kind, then Enable code, then Data code. CSVitalInitPrimTables fills it
// once, and Execute reads it without checking.
int ThreeStateTable[4][kCSStdULogicValues][kCSStdULogicValues];
// A state table's output symbol to a value: -1 keeps the present value, -2 is illegal.
int StateOutputMap[23];
// Guards CSVitalInitPrimTables so the tables are built only once. Every later call returns at
// once.
bool TablesBuilt = false;

// Kinds 1 and 3 are enabled by a high Enable, and kinds 2 and 3 invert. Enable U gives all U. 0 or
// L, or 1 or H, choose between Z and the data path. Any other enable (X, Z, W, -) gives all X. For
// example, kind 2 with enable '0' gives Invert, and with enable 'H' gives AllZ.
Row ThreeStateRow(int kind, int enable)
{
    const bool activeHigh = kind == 1 || kind == 3;
    switch (enable) {
    case CSStdU_U:
        return Row::AllU;
    case CSStdU_0:
    case CSStdU_L:
        return activeHigh ? Row::AllZ : (kind >= 2 ? Row::Invert : Row::Pass);
    case CSStdU_1:
    case CSStdU_H:
        return activeHigh ? (kind >= 2 ? Row::Invert : Row::Pass) : Row::AllZ;
    default:
        return Row::AllX;
    }
}

// ---- table symbols (VitalTableSymbolType positions)

enum Symbol : int {
    SymRise = 0,     // '/'
    SymFall = 1,     // '\'
    SymStar = 15,    // '*'
    SymX = 16,
    Sym0 = 17,
    Sym1 = 18,
    SymDash = 19,
    SymB = 20,
    SymZ = 21,
    SymS = 22,
    // Positions at or above kSymbols are rejected by Table::At. The count also matches the size of
    // StateOutputMap.
    kSymbols = 23,
};
// One character per symbol position, in the enum's order. It is used only to name a symbol in a
// table message.
constexpr char kSymbolChars[] = "/\\PNrfpnRF^vEAD*X01-BZS";

std::string SymbolText(int symbol)
{
    // A position outside the table prints as '?'.
    return std::string(1, symbol >= 0 && symbol < kSymbols ? kSymbolChars[symbol] : '?');
}

// The table messages, reported as VHDL assertions: routine, ": ", message, extra text.
void TableMessage(const char *routine, int number, const std::string &extra)
{
    struct Message {
        int number;
        const char *text;
        int severity;
    };
    // Severity 2 or 1 is passed to CSRTAssertMessage. For example, ("VitalStateTable", 4,
    // "PreviousDataIn<DataIn") reports "VitalStateTable: Vector (array) lengths not equal.
    // PreviousDataIn<DataIn" at severity 2.
    static const Message kMessages[] = {
        {1, "Illegal symbol in the input portion of a Truth/State table.", 2},
        {2, "Illegal symbol in the output portion of a Truth/State table.", 2},
        {3, "Illegal symbol in the state portion of a State table.", 2},
        {4, "Vector (array) lengths not equal. ", 2},
        {5, "Width of the Truth/State table is too small.", 2},
        {7, "Result of Truth/State table has too many elements.", 1},
        {8, "Result of Truth/State table has too few elements.", 1},
    };
    // A linear search. A number missing from kMessages, such as 6, produces no message at all.
    for (const Message &message : kMessages) {
        if (message.number == number) {
            const std::string text = std::string(routine) + ": " + message.text + extra;
            CSRTAssertMessage(text.c_str(), message.severity);
            return;
        }
    }
}

// The symbols of a two-dimensional table by (row, column) from the top left.
struct Table {
    const Bytes *symbols;
    int rows, columns;

    // Rows come from the first dimension's range and columns from the second. The symbols are
    // stored row by row from the top left.
    explicit Table(const CSRTArray *table)
    {
        if (table->GetDimensions() != 2)
            CSRTInconsistentCode("VITAL table is not two-dimensional");
        symbols = BytesOf(table);
        rows = table->GetRange()[0].GetSize();
        columns = table->GetRange()[1].GetSize();
    }
    int At(int row, int column) const
    {
        // For example, row 2, column 1 of a three-column table reads byte 7. A byte cannot be
        // negative, so only the upper bound is checked.
        const int symbol = symbols[row * columns + column];
        if (symbol >= kSymbols)
            CSRTInconsistentCode("VITAL table symbol out of range");
        return symbol;
    }
};

// Whether a truth-table input symbol accepts an X01 value.
bool TruthAccepts(int symbol, int value)
{
    // The value has already passed through To_X01. 'B' accepts 0 or 1, and '-' accepts anything.
    // Edge symbols, Z and S never match an input here.
    switch (symbol) {
    case SymX:
        return value == X;
    case Sym0:
        return value == F;
    case Sym1:
        return value == T;
    case SymDash:
        return true;
    case SymB:
        return value != X;
    default:
        return false;
    }
}

// Whether a state-table symbol accepts the change of an X01 value from was to becomes.
bool StateAccepts(int symbol, int was, int becomes)
{
    // Input columns receive the previous and the present DataIn value. State columns receive was =
    // X. StateRowIsLegal allows only level symbols there, so in those columns only becomes is
    // tested. For example, 'P' matches 0 to 1 and X to 1, but not 1 to 1. 'S' matches a steady 0
    // or 1.
    const bool change = was != becomes;
    switch (symbol) {
    case 0: // '/'
        return was == F && becomes == T;
    case 1: // '\'
        return was == T && becomes == F;
    case 2: // 'P'
        return change && becomes == T;
    case 3: // 'N'
        return change && becomes == F;
    case 4: // 'r'
        return was == F && becomes == X;
    case 5: // 'f'
        return was == T && becomes == X;
    case 6: // 'p'
        return change && was == F;
    case 7: // 'n'
        return change && was == T;
    case 8: // 'R'
        return (change && becomes == T) || (was == F && becomes == X);
    case 9: // 'F'
        return (change && becomes == F) || (was == T && becomes == X);
    case 10: // '^'
        return was == X && becomes == T;
    case 11: // 'v'
        return was == X && becomes == F;
    case 12: // 'E'
        return change && was == X;
    case 13: // 'A'
        return (was == X && becomes == T) || (was == F && becomes == X);
    case 14: // 'D'
        return (was == X && becomes == F) || (was == T && becomes == X);
    case SymStar:
        return change;
    case SymX:
        return becomes == X;
    case Sym0:
        return becomes == F;
    case Sym1:
        return becomes == T;
    case SymDash:
        return true;
    case SymB:
        return becomes != X;
    case SymS:
        return !change && becomes != X;
    default:
        return false;
    }
}

// The outputs of the first truth-table row that matches the inputs, from the left; all X
// when none matches or the table is wrong (with its message).
std::vector<int> TruthOutputs(const Table &table, const CSRTArray *dataIn)
{
    // The first w columns are inputs, and the rest are outputs. For example, a four-column table
    // with a three-element DataIn has one output. With no output columns, message 5 is reported
    // and an empty vector is returned.
    const int w = dataIn->GetSize();
    const int outputs = table.columns - w;
    std::vector<int> result(outputs > 0 ? static_cast<size_t>(outputs) : 0, X);
    if (outputs <= 0) {
        TableMessage("VitalTruthTable", 5, "");
        return result;
    }
    // The rows are checked one at a time, up to the first match. Any Z among the inputs of a
    // checked row stops the whole lookup with message 1 and an all-X result.
    for (int row = 0; row < table.rows; ++row) {
        for (int j = 0; j < w; ++j) {
            if (table.At(row, j) == SymZ) {
                TableMessage("VitalTruthTable", 1, SymbolText(SymZ));
                return result;
            }
        }
        bool matches = true;
        // DataIn goes through To_X01, so L and H compare as 0 and 1.
        for (int j = 0; j < w && matches; ++j)
            matches = TruthAccepts(table.At(row, j), ToX01(CodeAt(dataIn, j)));
        if (!matches)
            continue;
        // Outputs are filled from the right. An illegal symbol found after some columns are filled
        // resets the whole result to X, so no partial row is returned.
        for (int k = outputs - 1; k >= 0; --k) {
            const int symbol = table.At(row, w + k);
            switch (symbol) {
            case SymX:
            case SymDash:
                result[static_cast<size_t>(k)] = X;
                break;
            case Sym0:
                result[static_cast<size_t>(k)] = F;
                break;
            case Sym1:
                result[static_cast<size_t>(k)] = T;
                break;
            case SymZ:
                result[static_cast<size_t>(k)] = Z;
                break;
            default:
                TableMessage("VitalTruthTable", 2, SymbolText(symbol));
                result.assign(result.size(), X);
                return result;
            }
        }
        // Only the first matching row counts. Later rows are never read.
        return result;
    }
    return result;
}

// The legality of a state-table row: no Z among the inputs, only X, 0, 1, - and B among
// the states; an illegal one is reported.
bool StateRowIsLegal(const Table &table, int row, int w, int s)
{
    // Columns 0 to w-1 are inputs, and w to w+s-1 are states. Output columns are checked later,
    // through StateOutputMap.
    for (int j = 0; j < w + s; ++j) {
        const int symbol = table.At(row, j);
        if (j < w && symbol == SymZ) {
            TableMessage("VitalStateTable", 1, SymbolText(SymZ));
            return false;
        }
        if (j >= w && symbol != SymX && symbol != Sym0 && symbol != Sym1 && symbol != SymDash &&
            symbol != SymB) {
            TableMessage("VitalStateTable", 3, SymbolText(symbol));
            return false;
        }
    }
    return true;
}

// A vector variable's elements that the object may change in place: a value shared with
// another holder is replaced by a copy of its own first.
Bytes *WritableBytes(DWORD *slot)
{
    // Copy on write. If the value has another holder or is a view, MakeVarComposite makes a copy.
    // The copy is stored in the slot, and this slot's reference to the old value is released.
    // Writes then never reach the other holders.
    auto *value = CSFrameSlot::GetObject<CSRTArray>(slot);
    if (!value)
        CSRTMissingComposite();
    if (value->GetRefCnt() != 1 || value->IsView()) {
        CSRTArray *copy = value->MakeVarComposite();
        CSFrameSlot::SetObject(slot, copy);
        value->Deref();
        value = copy;
    }
    if (value->GetElementType() != CSRTData_Byte)
        CSRTInconsistentCode("VITAL argument is not a vector of bytes");
    return static_cast<Bytes *>(value->GetData());
}

// One step of a state table. present holds the present values of Result (its first s
// elements are the states) and receives the new ones; previous holds PreviousDataIn and
// receives DataIn in its first elements when the table was applied.
void StateTableStep(std::vector<int> &present, std::vector<int> &previous, const Table &table,
                    const CSRTArray *dataIn, int s)
{
    // The column layout is w inputs, s states, then o outputs. For example, a two-element DataIn,
    // one state and five columns give o = 2. These fill a two-element Result completely.
    const int w = dataIn->GetSize();
    const int r = static_cast<int>(present.size());
    const int o = table.columns - w - s;
    // The states are matched against this snapshot, so a row's outputs written into present cannot
    // affect the matching.
    const std::vector<int> before = present;
    // A PreviousDataIn shorter than DataIn gives all X. This return, like the one for o <= 0,
    // leaves previous unchanged.
    if (static_cast<int>(previous.size()) < w) {
        TableMessage("VitalStateTable", 4, "PreviousDataIn<DataIn");
        present.assign(present.size(), X);
        return;
    }
    if (o <= 0) {
        TableMessage("VitalStateTable", 5, "");
        present.assign(present.size(), X);
        return;
    }
    // A mismatched output count is only reported at severity 1. The step goes on.
    if (o < r)
        TableMessage("VitalStateTable", 7, "");
    else if (o > r)
        TableMessage("VitalStateTable", 8, "");
    // Starting from all X means that no matching row, or an illegal row, leaves Result all X.
    present.assign(present.size(), X);
    for (int row = 0; row < table.rows; ++row) {
        // An illegal row ends the search. PreviousDataIn is still updated below.
        if (!StateRowIsLegal(table, row, w, s))
            break;
        bool matches = true;
        for (int j = 0; j < w + s && matches; ++j) {
            // A state column compares X against the To_X01 of the state's present value. For
            // example, a state column '1' matches when before holds 'H'.
            const int was = j < w ? ToX01(previous[static_cast<size_t>(j)]) : X;
            const int becomes =
                j < w ? ToX01(CodeAt(dataIn, j)) : ToX01(before[static_cast<size_t>(j - w)]);
            matches = StateAccepts(table.At(row, j), was, becomes);
        }
        if (!matches)
            continue;
        // A matching row starts from the present values. When r exceeds o, the leftmost r - o
        // elements become X. For example, r = 3 and o = 2 give X, then the two output columns.
        present = before;
        for (int m = 0; m < r - o; ++m)
            present[static_cast<size_t>(m)] = X;
        const int written = o < r ? o : r;
        for (int m = 0; m < written; ++m) {
            // m counts from the right, so output column columns-1-m lands in element r-1-m. When o
            // exceeds r, only the rightmost r output columns are used.
            const int symbol = table.At(row, table.columns - 1 - m);
            const int value = symbol >= 0 && symbol < kSymbols ? StateOutputMap[symbol] : -2;
            auto &element = present[static_cast<size_t>(r - 1 - m)];
            // Edge and other non-output symbols map to -2. This reports message 2 and returns
            // Result all X.
            if (value == -2) {
                TableMessage("VitalStateTable", 2, SymbolText(symbol));
                present.assign(present.size(), X);
                break;
            }
            // 'S' (-1) keeps the element's present value after To_X01. For example, a present 'H'
            // stays as '1'.
            element = value == -1 ? ToX01(element) : value;
        }
        break;
    }
    // The raw codes are stored, not their To_X01 forms. The next call maps them again when it
    // compares them.
    for (int j = 0; j < w; ++j)
        previous[static_cast<size_t>(j)] = CodeAt(dataIn, j);
}

// The codes of a vector variable, and their return into it.
std::vector<int> CodesOf(DWORD *slot)
{
    const auto *value = CSFrameSlot::GetObject<CSRTArray>(slot);
    // A missing variable value is reported before its size is read.
    if (!value)
        CSRTMissingComposite();
    std::vector<int> codes(static_cast<size_t>(value->GetSize()));
    for (int i = 0; i < value->GetSize(); ++i)
        codes[static_cast<size_t>(i)] = CodeAt(value, i);
    return codes;
}
void StoreCodes(DWORD *slot, const std::vector<int> &codes)
{
    // codes has the variable's own length, since the callers build it with CodesOf from the same
    // slot.
    Bytes *bytes = WritableBytes(slot);
    for (size_t i = 0; i < codes.size(); ++i)
        bytes[i] = static_cast<Bytes>(codes[i]);
}

// ---- multiplexers and decoders

int Merge(int x, int y)
{
    // Inputs equal after To_UX01 keep their value, and different ones give X. For example,
    // Merge('H', '1') is '1', and Merge('0', '1') is X.
    return ToUX01(x) == ToUX01(y) ? ToUX01(x) : X;
}

// The element of data (positions first to first + 2 ** bits - 1) that the select codes
// sel[bit ...] choose, the leftmost select the most significant.
int Choose(const std::vector<int> &data, int first, const std::vector<int> &sel, int bit, int bits)
{
    // Each select bit halves the range. '1' keeps the left half and '0' takes the right half. For
    // example, with four elements, select "10" gives first 0, then first 1, which is left position
    // 1. An X select merges both halves, so the output is known only when they agree.
    if (bits == 0)
        return ToUX01(data[static_cast<size_t>(first)]);
    const int half = 1 << (bits - 1);
    switch (ToX01(sel[static_cast<size_t>(bit)])) {
    case T:
        return Choose(data, first, sel, bit + 1, bits - 1);
    case F:
        return Choose(data, first + half, sel, bit + 1, bits - 1);
    default:
        return Merge(Choose(data, first, sel, bit + 1, bits - 1),
                     Choose(data, first + half, sel, bit + 1, bits - 1));
    }
}

std::vector<int> CodesOf(const CSRTArray *vector)
{
    // Each element passes the code range check as it is copied.
    std::vector<int> codes(static_cast<size_t>(vector->GetSize()));
    for (int i = 0; i < vector->GetSize(); ++i)
        codes[static_cast<size_t>(i)] = CodeAt(vector, i);
    return codes;
}

// The 2 ** bits outputs of data[first ...] from position out of result (from the left),
// under the accumulated enable.
void DecodeBlock(Bytes *result, int out, const std::vector<int> &data, int first, int bits,
                 int enable, const CSRTArray *map)
{
    // The outputs for an all-1 data pattern come first from the left. Enable 0 or L writes the
    // mapped 0 everywhere without reading data. Any other enable, X included, is ANDed into each
    // output.
    const int count = 1 << bits;
    if (enable == CSStdU_0 || enable == CSStdU_L) {
        for (int k = 0; k < count; ++k)
            result[out + k] = static_cast<Bytes>(Mapped(map, F));
        return;
    }
    const int d0 = data[static_cast<size_t>(first)];
    if (bits == 1) {
        result[out] = static_cast<Bytes>(Mapped(map, And(enable, d0)));
        result[out + 1] = static_cast<Bytes>(Mapped(map, And(enable, Not(d0))));
        return;
    }
    const int d1 = data[static_cast<size_t>(first + 1)];
    if (bits == 2) {
        // For example, with d0 = 1, d1 = 0 and enable 1, only out+1 gets the mapped 1. The other
        // three get the mapped 0.
        result[out] = static_cast<Bytes>(Mapped(map, And(And(enable, d0), d1)));
        result[out + 1] = static_cast<Bytes>(Mapped(map, And(And(enable, d0), Not(d1))));
        result[out + 2] = static_cast<Bytes>(Mapped(map, And(And(enable, Not(d0)), d1)));
        result[out + 3] = static_cast<Bytes>(Mapped(map, And(And(enable, Not(d0)), Not(d1))));
        return;
    }
    if (bits == 3) {
        // The result map comes before the enable here.
        const int d2 = data[static_cast<size_t>(first + 2)];
        for (int k = 0; k < 8; ++k) {
            // k counts from the left, so k = 0 uses d0, d1 and d2 uncomplemented. Bit 2 of k
            // complements d0, bit 1 complements d1, and bit 0 complements d2.
            const int x2 = k < 4 ? d0 : Not(d0);
            const int x1 = k % 4 < 2 ? d1 : Not(d1);
            const int x0 = k % 2 == 0 ? d2 : Not(d2);
            result[out + k] = static_cast<Bytes>(And(enable, Mapped(map, And(And(x2, x1), x0))));
        }
        return;
    }
    // Wider data splits on its first bit. The left half gets enable AND d0 and the right half gets
    // enable AND NOT d0, until three bits remain.
    DecodeBlock(result, out, data, first + 1, bits - 1, And(enable, d0), map);
    DecodeBlock(result, out + count / 2, data, first + 1, bits - 1, And(enable, Not(d0)), map);
}

} // namespace

// Builds all four kinds by 9 enables by 9 data values. For example, kind 1 with enable 'H' and
// data 'L' gives '0', and kind 0 with enable '1' gives Z. The Execute methods rely on this having
// run.
void CSVitalInitPrimTables()
{
    if (TablesBuilt)
        return;
    for (int kind = 0; kind < 4; ++kind) {
        for (int enable = 0; enable < kCSStdULogicValues; ++enable) {
            for (int data = 0; data < kCSStdULogicValues; ++data) {
                int value = X;
                switch (ThreeStateRow(kind, enable)) {
                case Row::AllU:
                    value = U;
                    break;
                case Row::Pass:
                    value = ToUX01(data);
                    break;
                case Row::Invert:
                    // The complement through To_UX01, U included.
                    value = ToX01(Not(data));
                    break;
                case Row::AllZ:
                    value = Z;
                    break;
                case Row::AllX:
                    value = X;
                    break;
                }
                ThreeStateTable[kind][enable][data] = value;
            }
        }
    }
    // Every symbol starts as illegal (-2). Only X, 0, 1, '-', Z and S produce outputs, with '-'
    // giving X and S keeping the present value (-1).
    for (int &value : StateOutputMap)
        value = -2;
    StateOutputMap[SymX] = X;
    StateOutputMap[Sym0] = F;
    StateOutputMap[Sym1] = T;
    StateOutputMap[SymDash] = X;
    StateOutputMap[SymZ] = Z;
    StateOutputMap[SymS] = -1;
    TablesBuilt = true;
}

// ---------------------------------------------------------------------------------------
// Buffers

int CSVitalBUF::Execute()
{
    // Slots are input 0, ResultMap 1 and result 2. The To_UX01 value never reaches code 4, so a
    // four-element map suffices.
    SetCode(2, Mapped(Array(1), ToUX01(Code(0))));
    return 1;
}

int CSVitalIDENT::Execute()
{
    // Indexed by the code U, X, 0, 1, Z, W, L, H, '-'. It is To_UX01 except that Z stays Z, which
    // needs a five-element Z map.
    static constexpr int kIdentMap[kCSStdULogicValues] = {U, X, F, T, Z, X, F, T, X};
    SetCode(2, Mapped(Array(1), kIdentMap[Code(0)]));
    return 1;
}

int CSVitalINV::Execute()
{
    // The complement goes through To_UX01 before it indexes the four-element map.
    SetCode(2, Mapped(Array(1), ToUX01(Not(Code(0)))));
    return 1;
}

template <int Kind> int CSVitalThreeState<Kind>::Execute()
{
    // Slots are Data 0, Enable 1, map 2 and result 3. The table can yield Z, so the map needs five
    // elements.
    this->SetCode(3, Mapped(this->Array(2), ThreeStateTable[Kind][this->Code(1)][this->Code(0)]));
    return 1;
}

template class CSVitalThreeState<0>;
template class CSVitalThreeState<1>;
template class CSVitalThreeState<2>;
template class CSVitalThreeState<3>;

// ---------------------------------------------------------------------------------------
// Gates

template <CSVitalGateOp Op, int Inputs> int CSVitalGate<Op, Inputs>::Execute()
{
    // CSVitalGateOp lists And, Or, Xor, then their inverted forms in the same order. For example,
    // Nor (4) uses the Or table, then Not.
    const int base = static_cast<int>(Op) % 3; // and, or, xor
    static const CSStdLogicTable *const kTables[] = {&CSStdLogicAndTable, &CSStdLogicOrTable,
                                                     &CSStdLogicXorTable};
    const CSStdLogicTable &table = *kTables[base];
    // The fold starts from the operator's identity, 1 for AND and 0 for OR and XOR. So an empty
    // vector gives 1 for AND, 0 for OR and XOR, and their inverses for the inverted forms.
    int value = base == 0 ? T : F;
    if constexpr (Inputs == 0) {
        const CSRTArray *data = this->Array(0);
        for (int i = 0; i < data->GetSize(); ++i)
            value = table[value][CodeAt(data, i)];
    } else {
        value = this->Code(0);
        for (int i = 1; i < Inputs; ++i)
            value = table[value][this->Code(i)];
        value = ToUX01(value);
    }
    if (static_cast<int>(Op) >= 3)
        value = Not(value);
    // The vector form has its map in slot 1. The scalar forms put the map right after their
    // inputs. For example, AND3 reads inputs 0 to 2, its map from slot 3, and writes result slot
    // 4.
    const int map = Inputs == 0 ? 1 : Inputs;
    this->SetCode(map + 1, Mapped(this->Array(map), value));
    return 1;
}

template class CSVitalGate<CSVitalGateOp::And, 0>;
template class CSVitalGate<CSVitalGateOp::Or, 0>;
template class CSVitalGate<CSVitalGateOp::Xor, 0>;
template class CSVitalGate<CSVitalGateOp::Nand, 0>;
template class CSVitalGate<CSVitalGateOp::Nor, 0>;
template class CSVitalGate<CSVitalGateOp::Xnor, 0>;
template class CSVitalGate<CSVitalGateOp::And, 2>;
template class CSVitalGate<CSVitalGateOp::Or, 2>;
template class CSVitalGate<CSVitalGateOp::Xor, 2>;
template class CSVitalGate<CSVitalGateOp::Nand, 2>;
template class CSVitalGate<CSVitalGateOp::Nor, 2>;
template class CSVitalGate<CSVitalGateOp::Xnor, 2>;
template class CSVitalGate<CSVitalGateOp::And, 3>;
template class CSVitalGate<CSVitalGateOp::Or, 3>;
template class CSVitalGate<CSVitalGateOp::Xor, 3>;
template class CSVitalGate<CSVitalGateOp::Nand, 3>;
template class CSVitalGate<CSVitalGateOp::Nor, 3>;
template class CSVitalGate<CSVitalGateOp::Xnor, 3>;
template class CSVitalGate<CSVitalGateOp::And, 4>;
template class CSVitalGate<CSVitalGateOp::Or, 4>;
template class CSVitalGate<CSVitalGateOp::Xor, 4>;
template class CSVitalGate<CSVitalGateOp::Nand, 4>;
template class CSVitalGate<CSVitalGateOp::Nor, 4>;
template class CSVitalGate<CSVitalGateOp::Xnor, 4>;

// ---------------------------------------------------------------------------------------
// Multiplexers

int CSVitalMUX2::Execute()
{
    int value;
    // Slot 0 is Data1 and slot 1 is Data0, so select '0' takes slot 1 and '1' takes slot 0. Any
    // other select merges the two.
    switch (ToX01(Code(2))) {
    case F:
        value = ToUX01(Code(1));
        break;
    case T:
        value = ToUX01(Code(0));
        break;
    default:
        value = Merge(Code(0), Code(1));
        break;
    }
    SetCode(4, Mapped(Array(3), value));
    return 1;
}

template <int Bits> int CSVitalMUXN<Bits>::Execute()
{
    const CSRTArray *data = this->Array(0);
    const std::vector<int> sel = CodesOf(this->Array(1));
    const int n = static_cast<int>(sel.size());
    int value = X;
    if constexpr (Bits != 0) {
        // MUX4 needs exactly 2 select and 4 data elements, and MUX8 needs 3 and 8. Any other size
        // is reported.
        if (n != Bits || data->GetSize() != (1 << Bits))
            CSINTERR("mux input size mismatch");
    }
    // An empty select gives X through the map.
    if (n > 0) {
        // A shorter Data is extended on the left with X, a longer one gives its rightmost
        // elements.
        const std::vector<int> given = CodesOf(data);
        const int used = 1 << n;
        std::vector<int> extended(static_cast<size_t>(used), X);
        for (int i = 0; i < used; ++i) {
            // For example, with n = 2 and a three-element Data a, b, c, from runs -1, 0, 1, 2,
            // giving X, a, b, c. A six-element Data gives its last four elements.
            const int from = static_cast<int>(given.size()) - used + i;
            if (from >= 0)
                extended[static_cast<size_t>(i)] = given[static_cast<size_t>(from)];
        }
        value = Choose(extended, 0, sel, 0, n);
    }
    this->SetCode(3, Mapped(this->Array(2), value));
    return 1;
}

template class CSVitalMUXN<0>;
template class CSVitalMUXN<2>;
template class CSVitalMUXN<3>;

// ---------------------------------------------------------------------------------------
// Decoders

template <int Bits> int CSVitalDecoder<Bits>::Execute()
{
    std::vector<int> data;
    // DECODER2 reads its Data as a single std_ulogic. The other forms read a vector.
    if constexpr (Bits == 1)
        data.push_back(this->Code(0));
    else
        data = CodesOf(this->Array(0));
    const int n = static_cast<int>(data.size());
    const int count = 1 << n;
    // count elements, 2 ** n - 1 downto 0, allocated anew on every call and handed to the result
    // slot.
    CSRTByteArray *result = NewVector(count - 1, 0);
    auto *out = static_cast<Bytes *>(result->GetData());
    // Empty Data gives one X element, without the map or enable.
    if (n == 0)
        out[0] = static_cast<Bytes>(X);
    else
        DecodeBlock(out, 0, data, 0, n, this->Code(1), this->Array(2));
    this->SetComposite(3, result);
    return 1;
}

template class CSVitalDecoder<0>;
template class CSVitalDecoder<1>;
template class CSVitalDecoder<2>;
template class CSVitalDecoder<3>;

// ---------------------------------------------------------------------------------------
// Truth and state tables

int CSVitalTruthTableV::Execute()
{
    const Table table(Array(0));
    const CSRTArray *dataIn = Array(1);
    const std::vector<int> outputs = TruthOutputs(table, dataIn);
    // When count is zero or less, NewVector yields a null vector and outputs is empty. Otherwise
    // both have count elements.
    const int count = table.columns - dataIn->GetSize();
    CSRTByteArray *result = NewVector(count - 1, 0);
    auto *out = static_cast<Bytes *>(result->GetData());
    for (size_t k = 0; k < outputs.size(); ++k)
        out[k] = static_cast<Bytes>(outputs[k]);
    SetComposite(2, result);
    return 1;
}

int CSVitalTruthTable::Execute()
{
    const Table table(Array(0));
    const std::vector<int> outputs = TruthOutputs(table, Array(1));
    // With more than one output column, message 8 is reported and only the last column is
    // returned. An empty result, from a table with no output columns, gives X.
    if (outputs.size() > 1)
        TableMessage("VitalTruthTable", 8, "");
    SetCode(2, outputs.empty() ? X : outputs.back());
    return 1;
}

int CSVitalStateTableV::Execute()
{
    // Slot 0 is the Result variable, slot 1 PreviousDataIn, slot 2 StateTable, slot 3 DataIn and
    // slot 4 NumStates. Both variables are read, stepped, then written back through copy on write.
    std::vector<int> present = CodesOf(Word(0));
    std::vector<int> previous = CodesOf(Word(1));
    StateTableStep(present, previous, Table(Array(2)), Array(3), CSFrameSlot::GetInt(Word(4)));
    StoreCodes(Word(0), present);
    StoreCodes(Word(1), previous);
    return 1;
}

int CSVitalStateTable::Execute()
{
    // One element with s = 1 serves as both the state and the output.
    std::vector<int> present = {Code(0)};
    std::vector<int> previous = CodesOf(Word(1));
    StateTableStep(present, previous, Table(Array(2)), Array(3), 1);
    SetCode(0, present.front());
    StoreCodes(Word(1), previous);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Resolution

int CSVitalResolveBase::Execute()
{
    // The driver is looked up by the running process's id, or -1 with no process, and kept for
    // later calls. After a failed lookup m_driver stays null, so the next call looks again.
    if (!m_driver) {
        const int process = CSCurrentProcess ? CSCurrentProcess->GetId() : -1;
        m_driver = Signal(0)->GetDriver(process);
        if (!m_driver) {
            CSINTERR("Could not find vital driver");
            return 1;
        }
    }
    // The resolved value goes onto the driver with zero delay.
    m_driver->AddWaveZeroDelay(ResolvedData());
    return 1;
}

namespace {

// One element is its own value (the '-' included); none is Z; more fold from Z with the
// resolution table.
int Resolution(const std::vector<int> &values)
{
    // A single element is returned unresolved, '-' included. An empty Data gives Z. Otherwise the
    // values fold from Z through the resolution table. For example, '0' then '1' gives Z, then
    // '0', then X.
    if (values.size() == 1)
        return values.front();
    int result = Z;
    for (int value : values)
        result = CSStdLogicResolutionTable[result][value];
    return result;
}

} // namespace

int CSVitalResolve::ResolvedData() const
{
    // Data is the constant array in slot 1.
    return Resolution(CodesOf(Array(1)));
}

int CSVitalResolve2000::ResolvedData() const
{
    // Data is read from the present value of the signal in slot 1. A missing array value is
    // reported.
    const CSRTArray *value = Signal(1)->GetArrayValue();
    if (!value)
        CSRTMissingComposite();
    return Resolution(CodesOf(value));
}
