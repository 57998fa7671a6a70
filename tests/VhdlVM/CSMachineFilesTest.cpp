// The access, FILE and TEXTIO instructions: WRITE texts as a table, a TEXTIO round trip
// through a temporary file against a golden file, FILE_OPEN of a missing file, and
// access values.
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "VMTestKit.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTFile.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/CSTTable.h"

namespace {

using vmtest::At;
using vmtest::SlotOf;

class CSMachineFilesTest : public vmtest::VMTest {
protected:
    void SetUp() override
    {
        VMTest::SetUp();
        // Every TimeOf value below divides by CSResolutionUnit, so with this setting the times in
        // the tests count in the resolution's own unit; the comment beside the call names that
        // unit.
        CSSetResolution(1, 1); // ps
        home = vmtest::MakeRecord("files", 40);
    }
    void TearDown() override
    {
        // CloseAll runs after the failed-run state is cleared, so a file left open by a test (for
        // example one whose run stopped before its FILE_CLOSE) is not seen by the next test.
        vmtest::ForgetFailedRun();
        CSRTFile::CloseAll();
        // Resets the resolution so each test starts from the same setting, whatever resolution a
        // test switched to.
        CSSetResolution(0, 1);
        VMTest::TearDown();
    }
    // Turns a slot number of the 40-slot record into the operand id that instructions take.
    CSEId S(int slot) const { return At(*home, slot); }
    void SetString(int slot, const std::string &text)
    {
        // Stores a new byte array holding the text as the slot's object, for use as a file name or
        // a WRITE operand.
        CSFrameSlot::SetObject(SlotOf(S(slot)), rttest::Bytes(text));
    }
    void Release(int slot)
    {
        // Drops the reference that the slot's composite holds. Zeroing the slot afterwards leaves
        // no slot that names the released object.
        CSFrameSlot::GetObject<CSRTComposite>(SlotOf(S(slot)))->Deref();
        vmtest::SetInt(S(slot), 0);
    }
    // The text of the LINE in the slot.
    std::string LineText(int slot)
    {
        // The slot holds the LINE as a 32-bit access word. A word with no access behind it yields
        // null, shown as "<null>" so that a comparison fails readably.
        const CSRTAccess *line = CSRTAccess::FromWord(static_cast<DWORD>(vmtest::Int(S(slot))));
        return line ? rttest::TextOf(static_cast<const CSRTArray *>(line->GetCompositeUnsafe()))
                    : "<null>";
    }
    void DeallocateLine(int slot)
    {
        auto word = static_cast<DWORD>(vmtest::Int(S(slot)));
        // Frees the LINE through its word, then zeroes the slot so that the next WRITE starts from
        // a null LINE.
        CSRTAccess::Deallocate(word);
        vmtest::SetInt(S(slot), 0);
    }
    static int64_t TimeOf(int64_t count, int unitIx)
    {
        // Multiplies the count by the unit's table count and divides by the resolution unit. The
        // division is integer division, so a unit finer than the resolution truncates toward zero.
        return count * CSTTable[unitIx].count / CSResolutionUnit;
    }
    // A file of the bytes in the folder, opened into slot 0 in the mode (its name in slot
    // 1, the mode in slot 2), and closed again when close is set.
    void OpenFileOf(const korvantest::TempDir &dir, const std::string &bytes, int mode,
                    bool close = false)
    {
        const std::string path = dir.File("values.bin");
        // The temporary stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before the program opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        SetString(1, path);
        vmtest::SetInt(S(2), mode);
        vmtest::Program open(*home);
        // Opens the named file into slot 0 in the mode taken from slot 2, in the same way a file
        // declaration does.
        open.Add<CSTripleCode>(CSOp_FileNewNamed, S(0), S(1), S(2));
        // Lets a case hold a file object that exists but is already closed.
        if (close)
            open.Add<CSSingleCode>(CSOp_FileClose, S(0));
        open.Add<CSMiscCode>(CSOp_End);
        open.Run();
    }
    // Runs the program; true when the run stopped with a run-time error.
    static bool RunStops(vmtest::Program &program)
    {
        // Both streams are captured so that the run-time report does not reach the test log. The
        // captured text is thrown away, while Output() still holds the messages the tests check.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        bool stopped = false;
        try {
            program.Run();
        } catch (const CSSimException &) {
            stopped = true;
            // Clears the record of the failed run, as TearDown also does, before the test runs
            // further programs.
            vmtest::ForgetFailedRun();
        }
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return stopped;
    }
    std::unique_ptr<CSElabInfo> home;
};

// Justification values as the WRITE instructions take them in the justified operand.
constexpr int kRight = 0, kLeft = 1;
// Indices into CSTTable, for use with TimeOf.
constexpr int kPs = 1, kNs = 2, kUs = 3, kMin = 6, kHr = 7;

// Slots: 0 L, 2-3 value, 4 justified, 5 field, 6-7 digits or unit.
TEST_F(CSMachineFilesTest, WriteTextsWithJustificationAndField)
{
    // One WRITE into an empty LINE and the exact text that the LINE must hold afterwards.
    struct Case {
        int opcode;
        int64_t value; // a real's bits are set from real
        double real;
        int justified, field;
        // Only WRITE of a real or a time reads this fifth operand.
        int64_t extra; // digits, or the unit in resolution units
        std::string text;
    };
    // The cases show that a field narrower than the text does not cut it ("-12345" in a field of
    // 2), that a real with 0 digits takes exponent form, and that 1500 ps written in ns gives "1.5
    // ns".
    const Case cases[] = {
        {CSOp_WriteInteger, 42, 0, kRight, 5, 0, "   42"},
        {CSOp_WriteInteger, 42, 0, kLeft, 5, 0, "42   "},
        {CSOp_WriteInteger, -12345, 0, kRight, 2, 0, "-12345"},
        {CSOp_WriteBit, 1, 0, kRight, 0, 0, "1"},
        {CSOp_WriteBoolean, 0, 0, kLeft, 7, 0, "false  "},
        {CSOp_WriteCharacter, 'x', 0, kRight, 3, 0, "  x"},
        {CSOp_WriteReal, 0, 3.5, kLeft, 8, 2, "3.50    "},
        {CSOp_WriteReal, 0, 3.5, kRight, 8, 2, "    3.50"},
        {CSOp_WriteReal, 0, 1.0, kRight, 0, 0, "1.000000e+00"},
        {CSOp_WriteReal, 0, -2.5e-7, kLeft, 14, 0, "-2.500000e-07 "},
        // Fields far wider than any fixed buffer.
        {CSOp_WriteReal, 0, 3.5, kLeft, 3000, 2, "3.50" + std::string(2996, ' ')},
        {CSOp_WriteReal, 0, -1.25, kRight, 2500, 3, std::string(2494, ' ') + "-1.250"},
        {CSOp_WriteInteger, 7, 0, kRight, 4000, 0, std::string(3999, ' ') + "7"},
        {CSOp_WriteTime, TimeOf(5, kNs), 0, kRight, 0, TimeOf(1, kNs), "5 ns"},
        {CSOp_WriteTime, TimeOf(1500, kPs), 0, kLeft, 8, TimeOf(1, kNs), "1.5 ns  "},
        {CSOp_WriteTime, TimeOf(1500, kPs), 0, kRight, 0, TimeOf(1, kPs), "1500 ps"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A real and a 64-bit value each fill the slot pair 2-3.
        if (c.opcode == CSOp_WriteReal)
            vmtest::SetReal(S(2), c.real);
        else
            vmtest::SetBigInt(S(2), c.value);
        vmtest::SetInt(S(4), c.justified);
        vmtest::SetInt(S(5), c.field);
        vmtest::SetBigInt(S(6), c.extra);
        vmtest::Program program(*home);
        // WRITE of a real or a time takes five operands; the other WRITEs take four.
        if (c.opcode == CSOp_WriteReal || c.opcode == CSOp_WriteTime)
            program.Add<CSQuintCode>(c.opcode, S(0), S(2), S(4), S(5), S(6));
        else
            program.Add<CSQuadCode>(c.opcode, S(0), S(2), S(4), S(5));
        program.Add<CSMiscCode>(CSOp_End);
        program.Run();
        EXPECT_EQ(LineText(0), c.text);
        // Each case starts from a null LINE, so the expected text is that of one WRITE only.
        DeallocateLine(0);
    }
    // None of the cases, the very wide fields included, may produce a warning.
    EXPECT_EQ(Output(), "");
}

TEST_F(CSMachineFilesTest, UnknownTimeUnitWarnsAndWritesTheResolutionUnit)
{
    CSSetResolution(2, 1); // ns: 1 ps counts 0 resolution units
    vmtest::SetBigInt(S(2), 5);
    // Unit 0 matches no known unit, so the instruction warns and falls back to the resolution
    // unit. The value 5 is therefore written as "5 ns".
    vmtest::SetBigInt(S(6), 0);
    vmtest::Program program(*home);
    program.Add<CSQuintCode>(CSOp_WriteTime, S(0), S(2), S(4), S(5), S(6));
    program.Add<CSMiscCode>(CSOp_End);
    program.Run();
    EXPECT_EQ(LineText(0), "5 ns");
    EXPECT_TRUE(rttest::Contains(Output(), "CSSIM0031"));
    EXPECT_TRUE(rttest::Contains(Output(), "Defaulting to 'ns'"));
    DeallocateLine(0);
}

// At a resolution of several units (10 ps, 100 ns) TIME values and the UNIT operand still
// count the resolution's unit: every unit from it up is known and writes its multiples.
TEST_F(CSMachineFilesTest, WriteTimeKnowsEveryUnitAtAResolutionOfSeveralUnits)
{
    // TIME values are given as a count of a unit and converted by TimeOf under the case's
    // resolution. Worked example: 90*60 ns is 5400 ns, and 5400 / 60e9 ns per minute gives
    // 0.00000009 min.
    struct Case {
        int resolution, multiplier;
        int64_t count;
        int countUnit, unit;
        const char *text;
    } cases[] = {
        {kPs, 10, 1500, kPs, kNs, "1.5 ns"},
        {kPs, 10, 90, kNs, kUs, "0.09 us"},
        {kPs, 10, 90 * 60, kNs, kMin, "0.00000009 min"},
        {kPs, 100, 1, kHr, kHr, "1 hr"},
        {kNs, 100, 1800, kNs, kUs, "1.8 us"},
        {kNs, 100, 1, kHr, kMin, "60 min"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A resolution with a multiplier; TearDown restores the default afterwards.
        CSSetResolution(c.resolution, c.multiplier);
        vmtest::SetBigInt(S(2), TimeOf(c.count, c.countUnit));
        vmtest::SetInt(S(4), kRight);
        vmtest::SetInt(S(5), 0);
        vmtest::SetBigInt(S(6), TimeOf(1, c.unit));
        vmtest::Program program(*home);
        program.Add<CSQuintCode>(CSOp_WriteTime, S(0), S(2), S(4), S(5), S(6));
        program.Add<CSMiscCode>(CSOp_End);
        program.Run();
        EXPECT_EQ(LineText(0), c.text);
        DeallocateLine(0);
    }
    EXPECT_EQ(Output(), "");
}

// A LINE whose string another LINE shares is copied before it grows.
TEST_F(CSMachineFilesTest, WriteToASharedLineLeavesTheOtherLineAlone)
{
    // Both accesses refer to the one string. Dropping the local reference leaves the two accesses
    // as its only holders.
    CSRTByteArray *text = rttest::Bytes("ab");
    auto *first = new CSRTAccess(text);
    auto *second = new CSRTAccess(text);
    text->Deref();
    vmtest::SetInt(S(0), static_cast<int32_t>(first->GetWord()));
    vmtest::SetInt(S(1), static_cast<int32_t>(second->GetWord()));
    SetString(2, "cd");
    vmtest::Program program(*home);
    // Appends slot 2's "cd" to the LINE in slot 0; slot 1's LINE holds the same string.
    program.Add<CSQuadCode>(CSOp_WriteString, S(0), S(2), S(4), S(5));
    program.Add<CSMiscCode>(CSOp_End);
    program.Run();
    EXPECT_EQ(LineText(0), "abcd");
    EXPECT_EQ(LineText(1), "ab");
    // Both LINEs and the operand string are freed so that nothing outlives the test.
    DeallocateLine(0);
    DeallocateLine(1);
    Release(2);
}

// Slots: 0 f, 1 name, 2 kind, 3 status.
TEST_F(CSMachineFilesTest, OpeningAMissingFileGivesNameError)
{
    korvantest::TempDir dir;
    // A name inside a fresh temporary folder, so the file is known to be missing.
    SetString(1, dir.File("missing.txt"));
    vmtest::SetInt(S(2), CSRTFile_Read);
    // The status is preset to -1 so the check proves that the instruction wrote it.
    vmtest::SetInt(S(3), -1);
    vmtest::Program withStatus(*home);
    // FILE_OPEN with a status works on a file object that FileNew created unopened.
    withStatus.Add<CSSingleCode>(CSOp_FileNew, S(0));
    withStatus.Add<CSQuadCode>(CSOp_FileOpenStatus, S(0), S(1), S(2), S(3));
    withStatus.Add<CSMiscCode>(CSOp_End);
    withStatus.Run();
    EXPECT_EQ(vmtest::Int(S(3)), CSRTFile_NameError);
    EXPECT_EQ(Output(), "") << "the status is the whole answer";

    vmtest::Program reported(*home);
    // The same open without a status operand reports CSSIM0022 and stops the run instead.
    reported.Add<CSTripleCode>(CSOp_FileOpen, S(0), S(1), S(2));
    reported.Add<CSMiscCode>(CSOp_End);
    testing::internal::CaptureStdout();
    EXPECT_THROW(reported.Run(), CSSimException);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(rttest::Contains(Output(), "CSSIM0022"));
    EXPECT_TRUE(rttest::Contains(Output(), "FILE_OPEN"));

    vmtest::Program deleted(*home);
    // The second delete meets the zero that the first one left in slot 0 and does nothing, as the
    // check below shows.
    deleted.Add<CSSingleCode>(CSOp_FileDelete, S(0));
    deleted.Add<CSSingleCode>(CSOp_FileDelete, S(0));
    deleted.Add<CSMiscCode>(CSOp_End);
    deleted.Run();
    EXPECT_EQ(vmtest::Int(S(0)), 0);
    Release(1);
}

// A file its declaration opened for writing, closed, opened again for reading by
// FILE_OPEN without status (a failure would end the run), then for appending with status.
// Slots: 0 f, 1 name, 2 kind, 3 written, 4 read, 5 ENDFILE, 6 read kind, 7 append kind,
// 8 status.
TEST_F(CSMachineFilesTest, AClosedFileOpensAgain)
{
    korvantest::TempDir dir;
    const std::string path = dir.File("again.bin");
    SetString(1, path);
    vmtest::SetInt(S(2), CSRTFile_Write);
    // Written as a binary integer of 4 bytes, so one value makes the file 4 bytes long.
    vmtest::SetInt(S(3), 4711);
    vmtest::SetInt(S(6), CSRTFile_Read);
    vmtest::SetInt(S(7), CSRTFile_Append);
    // Preset so that the check shows FILE_OPEN with status wrote OpenOk.
    vmtest::SetInt(S(8), -1);
    vmtest::Program program(*home);
    program.Add<CSTripleCode>(CSOp_FileNewNamed, S(0), S(1), S(2));
    program.Add<CSDoubleCode>(CSOp_FileWriteInt, S(0), S(3));
    program.Add<CSSingleCode>(CSOp_FileClose, S(0));
    program.Add<CSTripleCode>(CSOp_FileOpen, S(0), S(1), S(6));
    program.Add<CSDoubleCode>(CSOp_FileReadInt, S(0), S(4));
    // ENDFILE after the single value read gives 1.
    program.Add<CSDoubleCode>(CSOp_EndFile, S(5), S(0));
    program.Add<CSSingleCode>(CSOp_FileClose, S(0));
    // Appending keeps the first 4 bytes and adds another 4, giving the 8 bytes checked below.
    program.Add<CSQuadCode>(CSOp_FileOpenStatus, S(0), S(1), S(7), S(8));
    program.Add<CSDoubleCode>(CSOp_FileWriteInt, S(0), S(3));
    // The file object is released, but the file stays on disk: its size is read below.
    program.Add<CSSingleCode>(CSOp_FileDelete, S(0));
    program.Add<CSMiscCode>(CSOp_End);
    EXPECT_NO_THROW(program.Run());
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(vmtest::Int(S(4)), 4711);
    EXPECT_EQ(vmtest::Int(S(5)), 1);
    EXPECT_EQ(vmtest::Int(S(8)), CSRTFile_OpenOk);
    // Opening at the end makes tellg the file's size.
    std::ifstream written(path, std::ios::binary | std::ios::ate);
    EXPECT_EQ(written.tellg(), 8) << "the append added the second value";
    Release(1);
}

// Writes four lines through WRITE and WRITELINE, compares the file with the golden
// file, then reads every value back with READLINE and READ.
// Slots: 0 f, 1 name, 2 kind, 3 L, 4-5 value, 6 justified, 7 field, 8-9 digits/unit,
// 10 good, 11-12 read value, 13 string target.
TEST_F(CSMachineFilesTest, TextioRoundTripMatchesTheGoldenFile)
{
    korvantest::TempDir dir;
    const std::string path = dir.File("round.txt");
    SetString(1, path);
    vmtest::SetInt(S(2), CSRTFile_Write);

    struct Write {
        // A zero opcode marks a WRITELINE of the LINE in slot 3 into the file in slot 0.
        int opcode; // 0: WRITELINE
        int64_t value;
        double real;
        const char *text;
        int justified, field;
        int64_t extra;
    };
    // Four lines of two WRITEs each. The WRITEs cover integers, reals with and without digits,
    // times in ns, and strings with both justifications.
    const Write writes[] = {
        {CSOp_WriteInteger, 42, 0, nullptr, kRight, 5, 0},
        {CSOp_WriteInteger, -7, 0, nullptr, kRight, 4, 0},
        {0, 0, 0, nullptr, 0, 0, 0},
        {CSOp_WriteReal, 0, 3.5, nullptr, kLeft, 8, 2},
        {CSOp_WriteReal, 0, 1.0, nullptr, kRight, 0, 0},
        {0, 0, 0, nullptr, 0, 0, 0},
        {CSOp_WriteTime, TimeOf(5, kNs), 0, nullptr, kRight, 8, TimeOf(1, kNs)},
        {CSOp_WriteTime, TimeOf(1500, kPs), 0, nullptr, kRight, 7, TimeOf(1, kNs)},
        {0, 0, 0, nullptr, 0, 0, 0},
        {CSOp_WriteString, 0, 0, "left", kLeft, 6, 0},
        {CSOp_WriteString, 0, 0, "right", kRight, 7, 0},
        {0, 0, 0, nullptr, 0, 0, 0},
    };
    vmtest::Program create(*home);
    // Opened in its own program; each later program finds the file object in slot 0.
    create.Add<CSTripleCode>(CSOp_FileNewNamed, S(0), S(1), S(2));
    create.Add<CSMiscCode>(CSOp_End);
    create.Run();
    int32_t lineWord = 0;
    for (const Write &w : writes) {
        vmtest::Program program(*home);
        if (w.opcode == 0) {
            program.Add<CSDoubleCode>(CSOp_WriteLine, S(0), S(3));
        } else {
            // A string operand needs an object in the slot, while the other values go in as
            // scalars.
            if (w.text)
                SetString(4, w.text);
            else if (w.opcode == CSOp_WriteReal)
                vmtest::SetReal(S(4), w.real);
            else
                vmtest::SetBigInt(S(4), w.value);
            vmtest::SetInt(S(6), w.justified);
            vmtest::SetInt(S(7), w.field);
            vmtest::SetBigInt(S(8), w.extra);
            if (w.opcode == CSOp_WriteReal || w.opcode == CSOp_WriteTime)
                program.Add<CSQuintCode>(w.opcode, S(3), S(4), S(6), S(7), S(8));
            else
                program.Add<CSQuadCode>(w.opcode, S(3), S(4), S(6), S(7));
        }
        program.Add<CSMiscCode>(CSOp_End);
        program.Run();
        // The string operand is freed at once because the next write may set slot 4 again.
        if (w.text)
            Release(4);
        // The checks below apply only after a WRITELINE.
        if (w.opcode != 0)
            continue;
        // L designates a null string, in the cell the first WRITE made, for every line.
        EXPECT_EQ(LineText(3), "") << "WRITELINE leaves L designating a null string";
        // The first WRITELINE fixes the LINE word that every later one must leave in slot 3.
        if (lineWord == 0)
            lineWord = vmtest::Int(S(3));
        EXPECT_EQ(vmtest::Int(S(3)), lineWord) << "the next WRITE goes into the same cell";
    }
    vmtest::Program close(*home);
    // The file is released before it is read back for the comparison with the golden file.
    close.Add<CSSingleCode>(CSOp_FileDelete, S(0));
    close.Add<CSMiscCode>(CSOp_End);
    close.Run();
    korvantest::ExpectGolden(korvantest::ReadFile(path),
                             std::string(KORVAN_FIXTURES) + "/VhdlVM/textio_round_trip.txt");

    // Back: READLINE, then READ with GOOD of each value.
    vmtest::SetInt(S(2), CSRTFile_Read);
    vmtest::Program open(*home);
    open.Add<CSTripleCode>(CSOp_FileNewNamed, S(0), S(1), S(2));
    open.Add<CSMiscCode>(CSOp_End);
    open.Run();
    // Moves the next line of the file into the LINE in slot 3.
    auto readLine = [&] {
        vmtest::Program program(*home);
        program.Add<CSDoubleCode>(CSOp_ReadLine, S(0), S(3));
        program.Add<CSMiscCode>(CSOp_End);
        program.Run();
    };
    // GOOD is cleared before each READ, so a 1 afterwards shows that this READ succeeded. A string
    // goes into slot 13 and every other value into slots 11-12. The final true selects the form
    // with GOOD.
    auto read = [&](int opcode) {
        vmtest::SetInt(S(10), 0);
        vmtest::Program program(*home);
        program.Add<CSCodeReadFromLine>(opcode, S(3), S(opcode == CSOp_ReadString ? 13 : 11), S(10),
                                        true);
        program.Add<CSMiscCode>(CSOp_End);
        program.Run();
        EXPECT_EQ(vmtest::Int(S(10)), 1) << "GOOD of " << opcode;
    };
    readLine();
    read(CSOp_ReadInteger);
    EXPECT_EQ(vmtest::Int(S(11)), 42);
    read(CSOp_ReadInteger);
    EXPECT_EQ(vmtest::Int(S(11)), -7);
    readLine();
    read(CSOp_ReadReal);
    EXPECT_EQ(vmtest::Real(S(11)), 3.5);
    read(CSOp_ReadReal);
    EXPECT_EQ(vmtest::Real(S(11)), 1.0);
    readLine();
    // "5 ns" reads back as the TIME count that TimeOf gives for 5 ns.
    read(CSOp_ReadTime);
    EXPECT_EQ(vmtest::BigInt(S(11)), TimeOf(5, kNs));
    read(CSOp_ReadTime);
    EXPECT_EQ(vmtest::BigInt(S(11)), TimeOf(1500, kPs));
    readLine();
    // The four-character target takes the first four characters of "left  " + "  right", which is
    // "left".
    SetString(13, "....");
    read(CSOp_ReadString);
    EXPECT_EQ(rttest::TextOf(CSFrameSlot::GetObject<CSRTArray>(SlotOf(S(13)))), "left");
    Release(13);

    // The line is used up: READ with GOOD only says so, READ without it reports.
    vmtest::Program empty(*home);
    // The true flag selects the GOOD form, which reports failure only through slot 10.
    empty.Add<CSCodeReadFromLine>(CSOp_ReadInteger, S(3), S(11), S(10), true);
    empty.Add<CSMiscCode>(CSOp_End);
    // Preset to 1 so that the 0 afterwards shows the READ wrote it.
    vmtest::SetInt(S(10), 1);
    empty.Run(); // "    right" holds no integer
    EXPECT_EQ(vmtest::Int(S(10)), 0);
    EXPECT_EQ(Output(), "");
    // After this the LINE is null, and READ without GOOD on it reports CSSIM0034 and stops the
    // run.
    DeallocateLine(3);
    vmtest::Program nullLine(*home);
    nullLine.Add<CSCodeReadFromLine>(CSOp_ReadInteger, S(3), S(11), S(10), false);
    nullLine.Add<CSMiscCode>(CSOp_End);
    testing::internal::CaptureStdout();
    EXPECT_THROW(nullLine.Run(), CSSimException);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(rttest::Contains(Output(), "CSSIM0034"));
    Release(1);
}

// Slots: 0 p, 1 q, 2-3 value, 4-5 read back.
TEST_F(CSMachineFilesTest, AccessValuesAllocateDereferenceAndDeallocate)
{
    // 0.1 has no exact binary form, so reading it back equal shows that nothing was rounded away.
    vmtest::SetReal(S(2), 0.1);
    vmtest::Program program(*home);
    // Allocates a cell holding the real and puts its access word in slot 0.
    program.Add<CSCodeUnaryOp>(CSOp_NewReal, S(0), S(2));
    program.Add<CSCodeUnaryOp>(CSOp_DerefReal, S(4), S(0));
    // Frees the cell and sets slot 0 to null.
    program.Add<CSSingleCode>(CSOp_Deallocate, S(0));
    program.Add<CSSingleCode>(CSOp_Deallocate, S(0)); // null: nothing
    program.Add<CSMiscCode>(CSOp_End);
    // Counted before the run; an unchanged count afterwards shows the cell was freed.
    const int live = CSRTAccess::GetNumLive();
    program.Run();
    EXPECT_EQ(vmtest::Real(S(4)), 0.1) << "all 64 bits kept";
    EXPECT_EQ(vmtest::Int(S(0)), 0);
    EXPECT_EQ(CSRTAccess::GetNumLive(), live);

    vmtest::Program nullDeref(*home);
    // Slot 0 is null after the deallocation above, so this dereference must stop the run.
    nullDeref.Add<CSCodeUnaryOp>(CSOp_DerefInt, S(4), S(0));
    nullDeref.Add<CSMiscCode>(CSOp_End);
    // A sentinel that a dereference which stopped must leave untouched.
    vmtest::SetInt(S(4), 77);
    testing::internal::CaptureStdout();
    try {
        nullDeref.Run();
        ADD_FAILURE() << "a null dereference ran on";
    } catch (const CSSimException &failure) {
        EXPECT_EQ(failure.GetKind(), CSSimException::BadAccess);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(rttest::Contains(Output(), "CSSIM0049"));
    EXPECT_EQ(vmtest::Int(S(4)), 77) << "the destination keeps its value";
}

// Every binary WRITE form into a file of its own, then READ back in the same order: the
// values come back whole, and ENDFILE holds after the last.
// Slots: 0 f, 1 name, 2 kind, 3 byte, 4 integer, 6-7 real, 8-9 time, 10 integer array,
// 11 record; the values read: 13 byte, 14 integer, 16-17 real, 18-19 time, 20 array,
// 21 record, 22 ENDFILE.
TEST_F(CSMachineFilesTest, BinaryWritesReadBackInOrder)
{
    korvantest::TempDir dir;
    SetString(1, dir.File("values.bin"));
    vmtest::SetInt(S(2), CSRTFile_Write);
    vmtest::SetInt(S(3), 0xA5);
    vmtest::SetInt(S(4), -123456);
    vmtest::SetReal(S(6), -2.5e-7);
    vmtest::SetBigInt(S(8), INT64_C(-9000000000123));
    // The array holds the largest 32-bit value, so a narrowing in the write or read path would
    // change it.
    CSRTIntArray *array = rttest::Ints({{0, 1, 2}}, {7, -8, 2147483647});
    CSFrameSlot::SetObject(SlotOf(S(10)), array);
    // The record's fields are an integer, a float and a byte, which covers three field widths in
    // one value.
    CSRTRecDesc *descriptor = rttest::Descriptor({CSRTData_Int, CSRTData_Float, CSRTData_Byte});
    auto *record = new CSRTRecord(descriptor, 0);
    rttest::SetWord(record, 0, 31);
    rttest::SetWide(record, 1, 0.125);
    *static_cast<unsigned char *>(static_cast<void *>(record->GetField(2))) = 'q';
    CSFrameSlot::SetObject(SlotOf(S(11)), record);
    // Targets of the same shape receive the values read back.
    CSFrameSlot::SetObject(SlotOf(S(20)), rttest::Ints({{0, 1, 2}}, {0, 0, 0}));
    auto *readRecord = new CSRTRecord(descriptor, 0);
    CSFrameSlot::SetObject(SlotOf(S(21)), readRecord);

    vmtest::Program write(*home);
    write.Add<CSTripleCode>(CSOp_FileNewNamed, S(0), S(1), S(2));
    write.Add<CSDoubleCode>(CSOp_FileWriteByte, S(0), S(3));
    write.Add<CSDoubleCode>(CSOp_FileWriteInt, S(0), S(4));
    write.Add<CSDoubleCode>(CSOp_FileWriteReal, S(0), S(6));
    write.Add<CSDoubleCode>(CSOp_FileWritePhys, S(0), S(8));
    write.Add<CSDoubleCode>(CSOp_FileWriteArray, S(0), S(10));
    write.Add<CSDoubleCode>(CSOp_FileWriteRecord, S(0), S(11));
    write.Add<CSSingleCode>(CSOp_FileClose, S(0));
    write.Add<CSMiscCode>(CSOp_End);
    write.Run();

    vmtest::SetInt(S(2), CSRTFile_Read);
    vmtest::Program read(*home);
    // Releases the closed file object left from writing before a new one is opened for reading.
    read.Add<CSSingleCode>(CSOp_FileDelete, S(0));
    read.Add<CSTripleCode>(CSOp_FileNewNamed, S(0), S(1), S(2));
    read.Add<CSDoubleCode>(CSOp_FileReadByte, S(0), S(13));
    read.Add<CSDoubleCode>(CSOp_FileReadInt, S(0), S(14));
    read.Add<CSDoubleCode>(CSOp_FileReadReal, S(0), S(16));
    read.Add<CSDoubleCode>(CSOp_FileReadPhys, S(0), S(18));
    read.Add<CSDoubleCode>(CSOp_FileReadArray, S(0), S(20));
    read.Add<CSDoubleCode>(CSOp_FileReadRecord, S(0), S(21));
    // After the last value the file must be at its end.
    read.Add<CSDoubleCode>(CSOp_EndFile, S(22), S(0));
    read.Add<CSSingleCode>(CSOp_FileDelete, S(0));
    read.Add<CSMiscCode>(CSOp_End);
    read.Run();
    EXPECT_EQ(Output(), "");

    EXPECT_EQ(vmtest::Int(S(13)), 0xA5);
    EXPECT_EQ(vmtest::Int(S(14)), -123456);
    EXPECT_EQ(vmtest::Real(S(16)), -2.5e-7);
    EXPECT_EQ(vmtest::BigInt(S(18)), INT64_C(-9000000000123));
    EXPECT_EQ(rttest::IntsOf(CSFrameSlot::GetObject<CSRTArray>(SlotOf(S(20)))),
              (std::vector<int32_t>{7, -8, 2147483647}));
    EXPECT_EQ(rttest::DumpOf(readRecord), rttest::DumpOf(record));
    EXPECT_EQ(vmtest::Int(S(22)), 1);
    // The records are released before their shared descriptor is deleted.
    for (int slot : {1, 10, 11, 20, 21})
        Release(slot);
    delete descriptor;
}

// READ of a scalar at the end of the file, or of one the end cuts short, ends the run
// instead of giving zeros. Slots: 0 f, 1 name, 2 kind, 3 the value.
TEST_F(CSMachineFilesTest, ScalarReadPastTheEndStopsTheRun)
{
    struct Case {
        const char *name;
        std::string bytes;
        int opcode;
        const char *error;
    } cases[] = {
        {"integer, empty file", "", CSOp_FileReadInt, "CSSIM0021"},
        {"character, empty file", "", CSOp_FileReadByte, "End-Of-File"},
        {"integer cut short", "xyz", CSOp_FileReadInt, "Trying to read a value of 4 bytes"},
        {"real cut short", "abcdefg", CSOp_FileReadReal, "Trying to read a value of 8 bytes"},
        {"time cut short", "a", CSOp_FileReadPhys, "CSSIM0022"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearOutput();
        korvantest::TempDir dir;
        OpenFileOf(dir, c.bytes, CSRTFile_Read);
        // The sentinel checked after the run, showing that the stopped READ left no partial or
        // zero value.
        vmtest::SetBigInt(S(3), 77);
        vmtest::Program read(*home);
        read.Add<CSDoubleCode>(c.opcode, S(0), S(3));
        read.Add<CSMiscCode>(CSOp_End);
        EXPECT_TRUE(RunStops(read));
        EXPECT_TRUE(rttest::Contains(Output(), c.error)) << Output();
        EXPECT_EQ(vmtest::BigInt(S(3)), 77) << "the target keeps its value";
        // The file object and its name are released in each pass, since each case uses a new
        // folder.
        vmtest::Program close(*home);
        close.Add<CSSingleCode>(CSOp_FileDelete, S(0));
        close.Add<CSMiscCode>(CSOp_End);
        close.Run();
        Release(1);
    }
}

// READ(f, a, n) of an unconstrained array from a file of integers, twice: a takes what
// the file holds up to its own length and n the number read; the file is tested first.
// Slots: 0 f, 1 name, 2 kind, 3 a, 4 n.
struct UnconstrainedRead {
    const char *name;
    std::string bytes;                  // the file
    // -1 opens the file for reading and closes it again at once, so the READ meets a closed file.
    int mode;                           // the kind it is opened in; -1: opened and closed again
    std::vector<int32_t> first, second; // a after each READ; n is the count of values
    // A first vector that is empty means that the first READ must fail.
    const char *error;                  // of the second READ, or of the first when first is empty
};

TEST_F(CSMachineFilesTest, UnconstrainedReadGivesTheElementsAndTheirNumber)
{
    // Packs 32-bit values into a byte string in the machine's own byte order, 4 bytes each.
    auto ints = [](std::initializer_list<int32_t> values) {
        std::string bytes;
        for (int32_t v : values)
            bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
        return bytes;
    };
    const UnconstrainedRead cases[] = {
        {"longer file", ints({1, 2, 3, 4, 5, 6, 7}), CSRTFile_Read, {1, 2, 3, 4}, {5, 6, 7}, ""},
        {"shorter file", ints({-9, 8}), CSRTFile_Read, {-9, 8}, {}, "End-Of-File"},
        {"file of the array's length",
         ints({1, 2, 3, 4}),
         CSRTFile_Read,
         {1, 2, 3, 4},
         {},
         "End-Of-File"},
        {"empty file", "", CSRTFile_Read, {}, {}, "End-Of-File"},
        {"last value cut short",
         ints({1}) + "xy",
         CSRTFile_Read,
         {},
         {},
         "Trying to read 4 array elements, read only 1 elements"},
        {"file for writing", "", CSRTFile_Write, {}, {}, "Not opened for reading"},
        {"closed file", ints({1}), -1, {}, {}, "Already closed or not opened"},
    };
    for (const UnconstrainedRead &c : cases) {
        SCOPED_TRACE(c.name);
        ClearOutput();
        korvantest::TempDir dir;
        // A negative mode opens the file for reading and then closes it.
        OpenFileOf(dir, c.bytes, c.mode < 0 ? CSRTFile_Read : c.mode, c.mode < 0);
        // Each case gets a fresh 4-element target of zeros.
        CSFrameSlot::SetObject(SlotOf(S(3)), rttest::Ints({{1, 1, 4}}, {0, 0, 0, 0}));
        // Preset to -1 so that a count of 0 or more shows the READ wrote n.
        vmtest::SetInt(S(4), -1);
        vmtest::Program read(*home);
        read.Add<CSTripleCode>(CSOp_FileReadUnc, S(0), S(3), S(4));
        read.Add<CSMiscCode>(CSOp_End);

        // Each expected vector stands for one READ in order. An empty vector means that READ stops
        // the run and the case ends there.
        for (const std::vector<int32_t> *expected : {&c.first, &c.second}) {
            const bool fails = expected->empty();
            // An ASSERT, because reading the target after an unexpected stop would check stale
            // data.
            ASSERT_EQ(RunStops(read), fails) << Output();
            if (fails) {
                EXPECT_TRUE(rttest::Contains(Output(), c.error));
                break;
            }
            const std::vector<int32_t> read4 =
                rttest::IntsOf(CSFrameSlot::GetObject<CSRTArray>(SlotOf(S(3))));
            // Only the first n elements are compared: after a short READ the elements beyond n are
            // not checked.
            EXPECT_EQ(vmtest::Int(S(4)), static_cast<int>(expected->size()));
            EXPECT_EQ(std::vector<int32_t>(read4.begin(), read4.begin() + expected->size()),
                      *expected);
        }
        // Releases the file object, then the name and the target array.
        vmtest::Program close(*home);
        close.Add<CSSingleCode>(CSOp_FileDelete, S(0));
        close.Add<CSMiscCode>(CSOp_End);
        close.Run();
        Release(1);
        Release(3);
    }
}

} // namespace
