// The opcode table: the instruction lengths of the code format, pairs and long forms,
// unassigned words, lengths that depend on a count, and the disassembly.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "VhdlVM/CSOpcodes.h"

namespace {

// The lengths the code format gives, short form / long form.
static_assert(CSFixedLength(48) == 5 && CSFixedLength(49) == 7 && CSFixedLength(56) == 5);
// Lengths count every word of an instruction, the opcode word included, so a length of 1 is an
// opcode standing alone.
static_assert(CSFixedLength(50) == 4 && CSFixedLength(51) == 5 && CSFixedLength(62) == 4);
static_assert(CSFixedLength(802) == 4 && CSFixedLength(805) == 5);
static_assert(CSFixedLength(840) == 5 && CSFixedLength(841) == 7);
static_assert(CSFixedLength(848) == 5 && CSFixedLength(849) == 7);
static_assert(CSFixedLength(948) == 3 && CSFixedLength(969) == 1);
static_assert(CSFixedLength(0) == 3 && CSFixedLength(1) == 5 && CSFixedLength(22) == 4);
static_assert(CSFixedLength(23) == 7 && CSFixedLength(64) == 4 && CSFixedLength(8) == 5);
static_assert(CSFixedLength(9) == 7 && CSFixedLength(72) == 5 && CSFixedLength(73) == 7);
static_assert(CSFixedLength(838) == 5 && CSFixedLength(839) == 7);
static_assert(CSFixedLength(842) == 7 && CSFixedLength(843) == 9);
static_assert(CSFixedLength(846) == 5 && CSFixedLength(852) == 3 && CSFixedLength(855) == 5);
static_assert(CSFixedLength(975) == 1 && CSFixedLength(954) == 1 && CSFixedLength(951) == 1);
static_assert(CSFixedLength(953) == 1 && CSFixedLength(961) == 1 && CSFixedLength(963) == 2);
static_assert(CSFixedLength(972) == 5 && CSFixedLength(973) == 5 && CSFixedLength(974) == 1);
static_assert(CSFixedLength(850) == -1, "the case table's length depends on its count");
static_assert(CSFixedLength(84) == 4 && CSFixedLength(85) == 7 && CSFixedLength(92) == 3);
static_assert(CSFixedLength(96) == 4 && CSFixedLength(97) == 6 && CSFixedLength(101) == 6);
static_assert(CSFixedLength(124) == 5 && CSFixedLength(195) == 7 && CSFixedLength(203) == 5);
static_assert(CSFixedLength(896) == 2 && CSFixedLength(897) == 3 && CSFixedLength(958) == 2);
static_assert(CSFixedLength(959) == 2 && CSFixedLength(962) == 1);
static_assert(CSFixedLength(900) == -1 && CSFixedLength(960) == -1, "copy pairs by count");
static_assert(CSFixedLength(902) == 4 && CSFixedLength(903) == 7 && CSFixedLength(922) == 3);
static_assert(CSFixedLength(927) == 5 && CSFixedLength(930) == 5 && CSFixedLength(935) == 8);
static_assert(CSFixedLength(936) == 4 && CSFixedLength(943) == 5 && CSFixedLength(944) == 2);
static_assert(CSFixedLength(945) == 3 && CSFixedLength(965) == 4 && CSFixedLength(966) == 2);
static_assert(CSFixedLength(928) == -1, "the function number decides the operands");

// The fused-branch table: a jump-if-zero takes the opposite comparison.
static_assert(CSGetFusedBranch(CSOp_JumpZ, CSOp_Eq) == CSOp_JumpNe);
// Under JumpNZ the comparison keeps its sense, so Eq gives JumpEq and PhysGe gives JumpPhysGe;
// only JumpZ turns it round.
static_assert(CSGetFusedBranch(CSOp_JumpNZ, CSOp_Eq) == CSOp_JumpEq);
static_assert(CSGetFusedBranch(CSOp_JumpZ, CSOp_Lt) == CSOp_JumpGe);
static_assert(CSGetFusedBranch(CSOp_JumpZ, CSOp_Eq1) == CSOp_JumpNe1);
static_assert(CSGetFusedBranch(CSOp_JumpZ, CSOp_NotNand) == CSOp_JumpNZ);
static_assert(CSGetFusedBranch(CSOp_JumpZ, CSOp_RealLt) == CSOp_JumpRealGe);
static_assert(CSGetFusedBranch(CSOp_JumpNZ, CSOp_PhysGe) == CSOp_JumpPhysGe);
static_assert(CSGetFusedBranch(CSOp_JumpZ, CSOp_RecordEq) == CSOp_JumpRecordNe);
static_assert(CSGetFusedBranch(CSOp_JumpZ, CSOp_Add) == CSOp_Sentinel, "no fused form");

// CSMarkerBefore picks the marker put in front of an instruction: the fused form for an
// instruction listed in kCSMarkedForms, else the plain Marker, which also covers long forms,
// markers, End and Sentinel.
TEST(CSOpcodes, FusedMarkersAndTheInstructionsTheyRun)
{
    struct Case {
        int next;   // the instruction after a marker
        int marker; // the marker's form in front of it
    };
    const Case cases[] = {
        {CSOp_Inc, CSOp_MarkedInc},
        {CSOp_Inc + 1, CSOp_Marker}, // long forms are not fused
        {CSOp_IndexWord1, CSOp_MarkedIndexWord1},
        {CSOp_JumpGe, CSOp_MarkedJumpGe},
        {CSOp_Jump, CSOp_MarkedJump},
        {CSOp_NewProc, CSOp_MarkedNewProc},
        {CSOp_CondDriveInt, CSOp_MarkedCondDriveInt},
        {CSOp_CountLine, CSOp_Marker},
        {CSOp_Marker, CSOp_Marker},
        {CSOp_BreakMarker, CSOp_Marker},
        {CSOp_End, CSOp_Marker},
        {CSOp_Sentinel, CSOp_Marker},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.next);
        EXPECT_EQ(CSMarkerBefore(c.next), c.marker);
    }
    // Every marked form can stand where a plain marker stands: it has the same length, the same
    // two P operands, and both predicates accept it.
    for (const CSMarkedForm &form : kCSMarkedForms) {
        SCOPED_TRACE(form.code);
        EXPECT_EQ(CSMarkerBefore(form.next), form.code);
        EXPECT_EQ(CSFixedLength(form.code), CSFixedLength(CSOp_Marker));
        EXPECT_STREQ(CSGetOpcodeInfo(form.code)->operands, "PP");
        EXPECT_TRUE(CSIsPlainMarker(form.code));
        EXPECT_TRUE(CSIsMarker(form.code));
    }
    EXPECT_STREQ(CSGetOpcodeInfo(CSOp_MarkedLoad)->name, "MarkedLoad");
    // kCSMarkedOpcodeEnd lies one past the last marked form, so a range check against it still
    // takes in that form.
    EXPECT_EQ(kCSMarkedOpcodeEnd, kCSMarkedForms.back().code + 1);
    // BreakMarker is a marker but not a plain one; CountLine, End, Sentinel, kCSOpcodeCount and -1
    // are neither, so words outside the table are rejected by both predicates.
    const struct {
        int opcode;
        bool plain, any;
    } kinds[] = {
        {CSOp_Marker, true, true},       {CSOp_BreakMarker, false, true},
        {CSOp_CountLine, false, false},  {CSOp_End, false, false},
        {CSOp_Sentinel, false, false},   {kCSOpcodeCount, false, false},
        {CSOp_MarkedInc, true, true},    {-1, false, false},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.opcode);
        EXPECT_EQ(CSIsPlainMarker(k.opcode), k.plain);
        EXPECT_EQ(CSIsMarker(k.opcode), k.any);
    }
}

// Each row gives whether the word has a table entry, whether it is the long form of a pair and
// whether it runs; 58, 59, 976, 1018, -1 and 32767 have no entry, so CSGetOpcodeInfo answers null
// for them.
TEST(CSOpcodes, PairsSingleOpcodesAndUnassignedWords)
{
    struct Case {
        int opcode;
        bool assigned, longForm, runs;
    };
    const Case cases[] = {
        {0, true, false, true},      {1, true, true, true},     {855, true, true, true},
        {947, true, true, true},     {948, true, false, true},  {949, true, false, true},
        {951, true, false, true},    {963, true, false, true},  {975, true, false, true},
        {967, true, false, true},    {945, true, true, true},   {343, true, true, true},
        {58, false, false, false},   {59, false, false, false}, {976, false, false, false},
        {-1, false, false, false},   {84, true, false, true},   {32767, false, false, false},
        {85, true, true, true},      {902, true, false, true},  {218, true, false, true},
        {219, true, true, true},     {897, true, true, true},   {960, true, false, true},
        {478, true, false, true},    {481, true, true, true},   {729, true, true, true},
        {965, true, false, true},    {937, true, true, true},   {943, true, true, true},
        {1004, true, false, true},   {1005, true, true, true},  {1015, true, true, true},
        {1016, true, false, true},   {1017, true, true, true},  {1018, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opcode);
        const CSOpcodeInfo *info = CSGetOpcodeInfo(c.opcode);
        // The ASSERT stops the test at the first word whose entry is present or absent against
        // expectation; runs is then read only for words that have an entry.
        ASSERT_EQ(info != nullptr, c.assigned);
        EXPECT_EQ(CSIsLongForm(c.opcode), c.longForm);
        if (info) {
            EXPECT_EQ(info->runs, c.runs);
        }
    }
    EXPECT_STREQ(CSGetOpcodeInfo(CSOp_CaseJump)->name, "CaseJump");
    EXPECT_STREQ(CSGetOpcodeInfo(CSOp_Load + 1)->operands, "SS");
}

// The length is read from the count word: opcode, selector, count n, then n + 1 two-word jump
// targets (the choices and OTHERS), so n = 2 gives 1 + 1 + 1 + 3 × 2 = 9 words.
TEST(CSOpcodes, CaseTableLengthFollowsItsCount)
{
    // selector, n = 2, then three jumps (two choices and OTHERS).
    const short shortForm[] = {CSOp_CaseJump, 4, 2, 0, 0, 0, 0, 0, 0};
    const short longForm[] = {CSOp_CaseJump + 1, 3, 4, 2, 0, 0, 0, 0, 0, 0};
    std::string letters;
    // The letters are the same for both forms; only the length grows, by one word, because the
    // long form spells the selector as unit and slot (3, 4).
    EXPECT_EQ(CSInstructionLength(shortForm, &letters), 9);
    EXPECT_EQ(letters, "SWJJJ");
    EXPECT_EQ(CSInstructionLength(longForm, &letters), 10);
    EXPECT_EQ(letters, "SWJJJ");

    // With a count of 0 only the OTHERS target remains: 1 + 1 + 1 + 2 = 5 words.
    const short noChoices[] = {CSOp_CaseJump, 4, 0, 0, 0};
    EXPECT_EQ(CSInstructionLength(noChoices), 5);
    // A negative count can't be measured, and -1 is the answer for any instruction whose length
    // can't be found.
    const short negativeCount[] = {CSOp_CaseJump, 4, -1};
    EXPECT_EQ(CSInstructionLength(negativeCount), -1);
    // The third argument is the number of words available: with 2 the count at word 2 lies outside
    // them; with 3 it can be read, and the whole length 9 is given even though the jumps lie past
    // those words.
    EXPECT_EQ(CSInstructionLength(shortForm, nullptr, 2), -1) << "the count is not there";
    EXPECT_EQ(CSInstructionLength(shortForm, nullptr, 3), 9);
    const short sentinel[] = {CSOp_Sentinel};
    EXPECT_EQ(CSInstructionLength(sentinel), -1);
}

TEST(CSOpcodes, StdLogicDispatcherLengthFollowsItsFunction)
{
    struct Case {
        short sub;
        int shortLength, longLength;
        const char *letters;
    };
    // The vector operators, To_bit and To_bitvector take two operands; every other
    // function (an unknown one too) one.
    const Case cases[] = {
        {7, 5, 8, "WSSS"},  {12, 5, 8, "WSSS"}, {14, 5, 8, "WSSS"}, {15, 5, 8, "WSSS"},
        {6, 4, 6, "WSS"},   {13, 4, 6, "WSS"},  {16, 4, 6, "WSS"},  {31, 4, 6, "WSS"},
        {100, 4, 6, "WSS"}, {-1, 4, 6, "WSS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sub);
        // The short form is opcode, function number and three one-word slots; the long form spells
        // each slot as two words, so two operands take 5 or 8 words and one operand takes 4 or 6.
        const short shortForm[] = {CSOp_StdLogicCall, c.sub, 1, 2, 3};
        const short longForm[] = {CSOp_StdLogicCall + 1, c.sub, 0, 1, 0, 2, 0, 3};
        std::string letters;
        EXPECT_EQ(CSInstructionLength(shortForm, &letters), c.shortLength);
        EXPECT_EQ(letters, c.letters);
        EXPECT_EQ(CSInstructionLength(longForm, &letters), c.longLength);
        EXPECT_EQ(letters, c.letters);
    }
    // Without the function word there is no telling how many operands follow, so one available
    // word gives -1.
    const short truncated[] = {CSOp_StdLogicCall};
    EXPECT_EQ(CSInstructionLength(truncated, nullptr, 1), -1) << "no function number";
}

TEST(CSOpcodes, DisassemblyNamesOperandsAndTargets)
{
    // A long form gives each operand a unit word and a slot word (7 words for Add.L); a jump
    // target is two words, low word first, counted from the instruction's first word, so JumpZ at
    // 7 with -7, -1 lands on 0, and the case targets 4, 0 and 6, 0 at 11 land on 15 and 17.
    const short code[] = {
        CSOp_Add + 1,
        3,
        4,
        2,
        5,
        3,
        6, // long form: u3:4 := u2:5 + u3:6
        CSOp_JumpZ,
        2,
        -7,
        -1, // back to word 0
        CSOp_CaseJump,
        1,
        1,
        4,
        0,
        6,
        0, // targets 15 and 17
        CSOp_VitalStep,
        12,
        CSOp_End,
        CSOp_Sentinel,
        58,
    };
    std::ostringstream out;
    // Each line starts with the word offset, right-aligned in six columns; an unassigned word is
    // printed with its value and the walk goes on to the given end.
    CSDisassemble(out, code, static_cast<int>(std::size(code)));
    EXPECT_EQ(out.str(), "     0  Add.L u3:4, u2:5, u3:6\n"
                         "     7  JumpZ s2, @0\n"
                         "    11  CaseJump s1, #1, @15, @17\n"
                         "    18  VitalStep #12\n"
                         "    20  End\n"
                         "    21  Sentinel\n"
                         "    22  not an instruction: 58\n");
}

TEST(CSOpcodes, DisassemblyStopsAtATruncatedInstruction)
{
    // Each call gets only two words: the Move's operands and the CaseJump's count lie past them,
    // so each is printed as not an instruction with its opcode word, and offsets start at 0 for
    // each call.
    const short code[] = {CSOp_Move, 1, CSOp_CaseJump, 4};
    std::ostringstream out;
    CSDisassemble(out, code, 2);
    CSDisassemble(out, code + 2, 2);
    EXPECT_EQ(out.str(), "     0  not an instruction: 0\n"
                         "     0  not an instruction: 850\n");
}

} // namespace
