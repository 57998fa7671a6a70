// The opcodes of the intermediate code, their descriptors (name, operand letters, long
// form), instruction lengths, the fused branches of the jump optimiser and the text
// disassembly, all read from CSOpcodes.def.
#pragma once

#include <array>
#include <limits>
#include <ostream>
#include <string>

#include "VhdlVM/CSStdLogicCodes.h"

enum CSOpcode : int {
#define CSOP_PAIR(code, Name, Exec, operands) CSOp_##Name = code,
#define CSOP_SINGLE(code, Name, Exec, operands) CSOp_##Name = code,
#define CSOP_CONTROL_PAIR(code, Name, Exec, operands) CSOp_##Name = code,
#define CSOP_CONTROL(code, Name, Exec, operands) CSOp_##Name = code,
#define CSOP_END(code, Name) CSOp_##Name = code,
#define CSOP_LATER_PAIR(code, Name, operands) CSOp_##Name = code,
#define CSOP_LATER(code, Name, operands) CSOp_##Name = code,
#define CSOP_MARKED(code, Next) CSOp_Marked##Next = code,
#include "VhdlVM/CSOpcodes.def"
    CSOp_Sentinel = 976, // after the last instruction of every code array; never valid
};

// A statement marker fused with the instruction after it.
struct CSMarkedForm {
    int code; // the fused opcode, in place of the marker's
    int next; // the opcode of the instruction after the marker
};

inline constexpr auto kCSMarkedForms = std::to_array<CSMarkedForm>({
#define CSOP_SIDE_TABLES
#define CSOP_MARKED(code, Next) {code, CSOp_##Next},
#include "VhdlVM/CSOpcodes.def"
});

// The fused markers follow the sentinel.
constexpr int kCSFirstMarkedOpcode = CSOp_Sentinel + 1;

// One past the last fused marker: the fused element branches follow.
constexpr int kCSMarkedOpcodeEnd = kCSFirstMarkedOpcode + static_cast<int>(kCSMarkedForms.size());
static_assert(CSOp_JumpElementEq == kCSMarkedOpcodeEnd, "element branches follow the markers");

// Opcodes run from 0 to the long form of the fused element move after the element branches;
// every other word is illegal.
constexpr int kCSOpcodeCount = CSOp_IndexWordMoveUp1 + 2;
// Below this, opcodes come in pairs: the even short form and the odd long form. Above
// it only 970 and 971, the fused element branches and the element move are pairs
// (CSIsLongForm tells every pair).
constexpr int kCSFirstSingleOpcode = 948;

struct CSOpcodeInfo {
    bool assigned = false; // false: every other field is unset
    const char *name = nullptr;
    const char *operands = nullptr; // the operand letters of CSOpcodes.def
    bool paired = false;            // the odd twin is the long form
    bool runs = false;              // the interpreter runs it (else: illegal instruction)
};

namespace csopcodes {

constexpr std::array<CSOpcodeInfo, kCSOpcodeCount> MakeTable()
{
    std::array<CSOpcodeInfo, kCSOpcodeCount> table{};
    auto pair = [&table](int code, const char *name, const char *operands, bool runs) {
        table[code] = {true, name, operands, true, runs};
        table[code + 1] = table[code];
    };
    auto single = [&table](int code, const char *name, const char *operands, bool runs) {
        table[code] = {true, name, operands, false, runs};
    };
#define CSOP_PAIR(code, Name, Exec, operands) pair(code, #Name, operands, true);
#define CSOP_SINGLE(code, Name, Exec, operands) single(code, #Name, operands, true);
#define CSOP_CONTROL_PAIR(code, Name, Exec, operands) pair(code, #Name, operands, true);
#define CSOP_CONTROL(code, Name, Exec, operands) single(code, #Name, operands, true);
#define CSOP_END(code, Name) single(code, #Name, "", true);
#define CSOP_LATER_PAIR(code, Name, operands) pair(code, #Name, operands, false);
#define CSOP_LATER(code, Name, operands) single(code, #Name, operands, false);
#define CSOP_MARKED(code, Next) single(code, "Marked" #Next, "PP", true);
#include "VhdlVM/CSOpcodes.def"
    return table;
}

inline constexpr std::array<CSOpcodeInfo, kCSOpcodeCount> kTable = MakeTable();

// Words of one operand letter; N is the one count word in front of its group.
constexpr int LetterWords(char letter, int storageWords)
{
    switch (letter) {
    case 'S':
    case 'O':
        return storageWords;
    case 'W':
    case 'N':
        return 1;
    case 'L':
    case 'P':
    case 'J':
        return 2;
    default:
        return 0;
    }
}

// One row of the fused-branch table.
struct CSFusedBranch {
    int compare;   // a comparison (or move, or negation) into a temporary
    int ifZero;    // what it and a following 802 on the temporary become
    int ifNonZero; // what it and a following 804 become
};

constexpr auto kFusedBranches = std::to_array<CSFusedBranch>({
#define CSOP_SIDE_TABLES
#define CSOP_FUSE(compare, ifZero, ifNonZero) {compare, ifZero, ifNonZero},
#include "VhdlVM/CSOpcodes.def"
});

constexpr bool SameText(const char *a, const char *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// A fused branch tests the comparison's sources (its operands after the destination)
// and then jumps: its layout is theirs followed by J.
constexpr bool FusedLayoutsAgree()
{
    for (const CSFusedBranch &row : kFusedBranches) {
        const CSOpcodeInfo &compare = kTable[row.compare];
        if (!compare.assigned || compare.operands[0] != 'S')
            return false;
        char expected[8] = {};
        int length = 0;
        for (const char *letter = compare.operands + 1; *letter && length < 6; ++letter)
            expected[length++] = *letter;
        expected[length] = 'J';
        for (int branch : {row.ifZero, row.ifNonZero}) {
            if (!kTable[branch].assigned || !SameText(kTable[branch].operands, expected))
                return false;
        }
    }
    return true;
}
static_assert(FusedLayoutsAgree(), "a fused branch takes its comparison's sources and a jump");

// The fused markers are numbered without a gap, and each fuses a short form or a single
// of a fixed length.
constexpr bool MarkedFormsAgree()
{
    int code = kCSFirstMarkedOpcode;
    for (const CSMarkedForm &form : kCSMarkedForms) {
        const CSOpcodeInfo &next = kTable[form.next];
        if (form.code != code++ || !next.assigned || !next.runs)
            return false;
        if (next.paired && (form.next & 1))
            return false;
    }
    return true;
}
static_assert(MarkedFormsAgree(), "fused markers follow the sentinel, each before a short form");

} // namespace csopcodes

// The fused compare-and-branch that a comparison (or a move or negation) followed by the
// conditional jump jumpOpcode (802 or 804) on its result becomes; 976 when there is none.
constexpr int CSGetFusedBranch(int jumpOpcode, int compareOpcode)
{
    for (const csopcodes::CSFusedBranch &row : csopcodes::kFusedBranches) {
        if (row.compare == compareOpcode)
            return jumpOpcode == CSOp_JumpZ ? row.ifZero : row.ifNonZero;
    }
    return CSOp_Sentinel;
}

// The opcode of a statement marker without a breakpoint in front of the instruction with
// opcode next: its fused form, or the plain marker.
constexpr int CSMarkerBefore(int next)
{
    for (const CSMarkedForm &form : kCSMarkedForms) {
        if (form.next == next)
            return form.code;
    }
    return CSOp_Marker;
}

// Whether the word is a statement marker without a breakpoint (plain or fused).
constexpr bool CSIsPlainMarker(int opcode)
{
    return opcode == CSOp_Marker || (opcode >= kCSFirstMarkedOpcode && opcode < kCSMarkedOpcodeEnd);
}

// Whether the word is a statement marker of any form, with a breakpoint or not.
constexpr bool CSIsMarker(int opcode)
{
    return opcode == CSOp_BreakMarker || CSIsPlainMarker(opcode);
}

// Whether the word is an assigned opcode (either member of a pair).
constexpr bool CSIsAssigned(int opcode)
{
    return opcode >= 0 && opcode < kCSOpcodeCount && csopcodes::kTable[opcode].assigned;
}

// The descriptor of an opcode (either member of a pair), or null for a word that is not
// an assigned opcode.
inline const CSOpcodeInfo *CSGetOpcodeInfo(int opcode)
{
    return CSIsAssigned(opcode) ? &csopcodes::kTable[opcode] : nullptr;
}

// True for the odd member of a pair: every storage operand takes a unit and a slot word.
constexpr bool CSIsLongForm(int opcode)
{
    return CSIsAssigned(opcode) && csopcodes::kTable[opcode].paired && (opcode & 1);
}

// Words of one storage operand of the opcode.
constexpr int CSStorageWords(int opcode)
{
    return CSIsLongForm(opcode) ? 2 : 1;
}

// The words of operands laid out by letters, storage operands of storageWords words each;
// -1 when the layout repeats a group by a count, or has an operand, that only the code
// decides.
constexpr int CSOperandWords(const char *operands, int storageWords)
{
    int words = 0;
    for (const char *letter = operands; *letter; ++letter) {
        if (*letter == 'N' || *letter == 'O')
            return -1;
        words += csopcodes::LetterWords(*letter, storageWords);
    }
    return words;
}

// The length in words of every instruction with this opcode, the opcode word included;
// -1 for an unassigned opcode or one whose length depends on a count in the code.
constexpr int CSFixedLength(int opcode)
{
    if (!CSIsAssigned(opcode))
        return -1;
    int words = CSOperandWords(csopcodes::kTable[opcode].operands, CSStorageWords(opcode));
    return words < 0 ? -1 : 1 + words;
}

// The length in words of the instruction at code (counts read from its words); -1 when
// its first word is not an assigned opcode, or a count is negative or lies at or past
// the available words. letters, when given, receives its operands' letters with every
// repeated group written out (N becomes W).
int CSInstructionLength(const short *code, std::string *letters = nullptr,
                        int available = std::numeric_limits<int>::max());

// An opcode (the sentinel 976 included) as decimal text, in a buffer of the calling thread that the
// next call overwrites; "BadInstr" for any other value.
const char *GetOpcodeText(int opcode);

// Writes one line per instruction of words code[0 .. count-1], with its index, name (".L"
// after a long form) and operands: s<slot>, u<unit>:<slot>, #<word>, =<value>, p<index>
// and @<target index>. Stops at the first word that is not an instruction.
void CSDisassemble(std::ostream &out, const short *code, int count);
