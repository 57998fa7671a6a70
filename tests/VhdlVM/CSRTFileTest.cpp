// FILE objects and TEXTIO: open statuses and their reports, bad FILE values, the binary
// format of records and arrays with short files, READLINE over CR LF files, WRITELINE, and
// the READ table of every standard type with and without GOOD.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "Common/CSGlobals.h"
#include "RuntimeTestKit.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTFile.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/CSTTable.h"

namespace {

using namespace rttest;
using korvantest::FromHex;
using korvantest::ToHex;

std::string FileBytes(const std::string &path)
{
    // Reads the whole file in binary mode, so CR, LF and the number bytes come back untranslated.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void MakeFile(const std::string &path, const std::string &bytes)
{
    // Writes the bytes exactly as given, with no newline translation.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A LINE holding the text.
CSRTAccess *Line(const std::string &text)
{
    CSRTByteArray *string = Bytes(text);
    // The access takes its own reference to the string; dropping the creator's one leaves the LINE
    // as its only holder, so reads and WRITELINE may change the string in place.
    auto *line = new CSRTAccess(string);
    string->Deref();
    return line;
}

std::string TextOfLine(const CSRTAccess *line)
{
    return TextOf(static_cast<const CSRTArray *>(line->GetCompositeUnsafe()));
}

class CSRTFileTest : public RuntimeTest {
protected:
    void TearDown() override
    {
        // Closes any file a test left open, so no file carries over to the next test.
        CSRTFile::CloseAll();
        CSRTAccess::CheckLeaks(); // a test that failed half-way leaves its LINEs
        RuntimeTest::TearDown();
    }
    // A path inside the test's own temporary directory.
    std::string Path(const char *name) const { return m_dir.File(name); }

    // Runs an operation that must end the run: the exception's kind and the report.
    std::string RunError(const std::function<void()> &operation, int kind)
    {
        // Only the output of this operation is returned.
        ClearOutput();
        try {
            operation();
            // Returned when the operation did not end the run.
            return "no error";
        } catch (const CSSimException &failure) {
            EXPECT_EQ(failure.GetKind(), kind);
        }
        // The report printed before the exception.
        return Output();
    }

    // Each test gets its own temporary directory for the files it makes.
    korvantest::TempDir m_dir;
};

// ---- open, close, statuses

TEST_F(CSRTFileTest, OpenStatusesAndTheFileTheyLeaveAssociated)
{
    auto *file = new CSRTFile(CSRTFile_Read);
    // A missing file gives NameError and leaves the FILE unassociated.
    EXPECT_EQ(CSRTFile::FileOpen(file, Path("missing").c_str(), CSRTFile_Read), CSRTFile_NameError);
    EXPECT_EQ(file->GetFileName(), nullptr);
    // A directory cannot be read as a file and a path in a missing directory cannot be created:
    // both are ModeError, not NameError.
    EXPECT_EQ(CSRTFile::FileOpen(file, m_dir.Path().c_str(), CSRTFile_Read), CSRTFile_ModeError);
    EXPECT_EQ(CSRTFile::FileOpen(file, Path("no/such/dir").c_str(), CSRTFile_Write),
              CSRTFile_ModeError);

    MakeFile(Path("data"), "x");
    EXPECT_EQ(CSRTFile::FileOpen(file, Path("data").c_str(), CSRTFile_Read), CSRTFile_OpenOk);
    // A second FILE_OPEN fails and the first file stays open.
    EXPECT_EQ(CSRTFile::FileOpen(file, Path("other").c_str(), CSRTFile_Write),
              CSRTFile_StatusError);
    EXPECT_EQ(file->GetFileName(), Path("data"));
    // The file still holds its one byte.
    EXPECT_EQ(CSRTFile::EndOfFile(file), 0);

    CSRTFile::Close(file);
    CSRTFile::Close(file); // closing twice does nothing
    EXPECT_EQ(file->GetFileName(), nullptr);
    // Once closed, any access ends the run with the bad-FILE report.
    EXPECT_EQ(RunError([&] { CSRTFile::EndOfFile(file); }, CSSimException::BadFile),
              "Error: CSSIM0021: Access through a bad FILE value: Reason: Already closed or not "
              "opened\n");
    delete file;
}

// A closed file is no longer associated, whichever way it was opened: it opens again,
// on the same file or another, in any mode; a failed FILE_OPEN leaves it free too.
TEST_F(CSRTFileTest, AClosedFileOpensAgain)
{
    struct Case {
        const char *name;
        bool byDeclaration;
    };
    const Case cases[] = {{"opened by its declaration", true}, {"opened by FILE_OPEN", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.byDeclaration ? "declared" : "opened");
        CSRTFile *file = nullptr;
        if (c.byDeclaration) {
            // Opened by the constructor, as a FILE declaration does.
            file = new CSRTFile(path.c_str(), CSRTFile_Write);
        } else {
            file = new CSRTFile(CSRTFile_Write);
            ASSERT_EQ(CSRTFile::FileOpen(file, path.c_str(), CSRTFile_Write), CSRTFile_OpenOk);
        }
        ASSERT_EQ(file->GetStatus(), CSRTFile_OpenOk);
        // Write returns 1 on success; the integer takes four bytes.
        EXPECT_EQ(CSRTFile::Write(file, int32_t{7}), 1);
        CSRTFile::Close(file);
        EXPECT_EQ(file->GetFileName(), nullptr);

        // Append mode keeps the 7 and adds the 9 after it.
        EXPECT_EQ(CSRTFile::FileOpen(file, path.c_str(), CSRTFile_Append), CSRTFile_OpenOk);
        EXPECT_EQ(CSRTFile::Write(file, int32_t{9}), 1);
        CSRTFile::Close(file);
        // A failed open leaves the FILE unassociated, so the next FILE_OPEN still succeeds.
        EXPECT_EQ(CSRTFile::FileOpen(file, Path("missing").c_str(), CSRTFile_Read),
                  CSRTFile_NameError);
        EXPECT_EQ(file->GetFileName(), nullptr);
        EXPECT_EQ(CSRTFile::FileOpen(file, path.c_str(), CSRTFile_Read), CSRTFile_OpenOk);
        int32_t first = 0, second = 0;
        CSRTFile::Read(file, first);
        CSRTFile::Read(file, second);
        EXPECT_EQ(first, 7);
        EXPECT_EQ(second, 9) << "the append kept the first value";
        // Eight bytes were read, all the file holds.
        EXPECT_EQ(CSRTFile::EndOfFile(file), 1);
        delete file;
    }
}

TEST_F(CSRTFileTest, FailedOpensReportTheirReasonAndStopTheRun)
{
    struct Case {
        int status;
        CSRTFileMode mode;
        const char *operation;
        const char *reason;
    } cases[] = {
        {CSRTFile_NameError, CSRTFile_Read, "FILE_OPEN", "File 'x.txt' does not exist"},
        {CSRTFile_ModeError, CSRTFile_Write, "FILE declaration",
         "File 'x.txt' does not have write permission"},
        {CSRTFile_ModeError, CSRTFile_Read, "FILE_OPEN",
         "File 'x.txt' does not have read permission"},
        {CSRTFile_StatusError, CSRTFile_Read, "FILE_OPEN",
         "Can't use FILE_OPEN on a FILE that is already associated with file-name 'x.txt' "
         "(multiple FILE_OPENs perhaps on same file-name)"},
        {9, CSRTFile_Read, "FILE_OPEN", "unknown"},
    };
    // The status picks the reason, the mode picks read or write permission, and the operation name
    // heads the report; status 9 has no reason text and gives "unknown". The file argument is null
    // throughout.
    for (const Case &c : cases) {
        EXPECT_EQ(RunError(
                      [&] {
                          CSRTFile::HandleBadFileStatus(nullptr, c.status, c.operation, c.mode,
                                                        "x.txt");
                      },
                      CSSimException::FileIo),
                  std::string("Error: CSSIM0022: ") + c.operation +
                      ": FILE operation/opening failed.\n\tReason: " + c.reason + "\n");
    }
    ClearOutput();
    // OpenOk is not a failure: no report and no exception.
    CSRTFile::HandleBadFileStatus(nullptr, CSRTFile_OpenOk, "FILE_OPEN", CSRTFile_Read, "x");
    EXPECT_EQ(Output(), "");
}

TEST_F(CSRTFileTest, BadFileValuesAreReportedWithTheirReason)
{
    MakeFile(Path("in"), "");
    auto *reader = new CSRTFile(Path("in").c_str(), CSRTFile_Read);
    auto *writer = new CSRTFile(Path("out").c_str(), CSRTFile_Write);
    auto *gone = new CSRTFile(Path("gone").c_str(), CSRTFile_Write);
    delete gone;
    int32_t value = 0;
    // The reason follows the FILE's state: null, opened in the other mode, no longer open, or at
    // its end.
    const std::string prefix = "Error: CSSIM0021: Access through a bad FILE value: Reason: ";
    EXPECT_EQ(RunError([&] { CSRTFile::Write(nullptr, 1); }, CSSimException::BadFile),
              prefix + "unknown\n");
    EXPECT_EQ(RunError([&] { CSRTFile::Write(reader, 1); }, CSSimException::BadFile),
              prefix + "Not opened for writing\n");
    EXPECT_EQ(RunError([&] { CSRTFile::Read(writer, value); }, CSSimException::BadFile),
              prefix + "Not opened for reading\n");
    EXPECT_EQ(RunError([&] { CSRTFile::Write(gone, 1); }, CSSimException::BadFile),
              prefix + "Already closed or not opened\n");
    // READLINE at the end of the file.
    EXPECT_EQ(RunError([&] { CSRTFile::ReadLine(reader, nullptr); }, CSSimException::BadFile),
              prefix + "End-Of-File\n");
    delete reader;
    delete writer;
}

// ---- the binary format

TEST_F(CSRTFileTest, RecordsOfBitIntegerAndRealTakeThirteenBytesAndReadBack)
{
    // An enumeration field has the byte kind in the descriptor of file records.
    CSRTRecDesc *descriptor = Descriptor({CSRTData_Byte, CSRTData_Int, CSRTData_Float});
    auto *writer = new CSRTFile(Path("records").c_str(), CSRTFile_Write);
    for (int i = 0; i < 3; ++i) {
        auto *record = new CSRTRecord(descriptor, 0);
        SetWord(record, 0, i % 2);
        SetWord(record, 1, -1000 * i);
        SetWide(record, 2, 0.5 + i);
        EXPECT_EQ(CSRTFile::Write(writer, record), 1);
        record->Deref();
    }
    CSRTFile::Close(writer);
    const std::string bytes = FileBytes(Path("records"));
    // 1 byte for the bit, 4 for the integer and 8 for the real, with no padding, make 13 per
    // record; three records make 39.
    ASSERT_EQ(bytes.size(), 39u);
    // The second record: bit 1, -1000 as 0xFFFFFC18 and 1.5 as the double 0x3FF8000000000000, each
    // least significant byte first.
    EXPECT_EQ(ToHex(bytes.substr(13, 13)), "01 18 fc ff ff 00 00 00 00 00 00 f8 3f");

    auto *reader = new CSRTFile(Path("records").c_str(), CSRTFile_Read);
    std::string read;
    // Reads records into fresh objects until the file's end, which falls exactly after the third.
    while (!CSRTFile::EndOfFile(reader)) {
        auto *record = new CSRTRecord(descriptor, 0);
        EXPECT_EQ(CSRTFile::Read(reader, record), 1);
        double real;
        // Copies the eight bytes of the real field into a double.
        std::memcpy(&real, record->GetField(2), sizeof real);
        read += std::to_string(*record->GetField(0)) + "/" +
                std::to_string(static_cast<int32_t>(*record->GetField(1))) + "/" +
                std::to_string(real) + " ";
        record->Deref();
    }
    EXPECT_EQ(read, "0/0/0.500000 1/-1000/1.500000 0/-2000/2.500000 ");
    delete reader;
    delete writer;
    delete descriptor;
}

TEST_F(CSRTFileTest, ArraysReadTheirLengthOrUpToTheEndAndAShortFileIsReported)
{
    MakeFile(Path("ints"), FromHex("01 00 00 00 02 00 00 00 03 00 00 00"));
    auto *file = new CSRTFile(Path("ints").c_str(), CSRTFile_Read);
    CSRTIntArray *two = Ints({{0, 1, 1}}, {0, 0});
    // A target of two elements reads exactly two, 1 and 2, the first eight bytes.
    EXPECT_EQ(CSRTFile::Read(file, two), 1);
    EXPECT_EQ(IntsOf(two), (std::vector<int32_t>{1, 2}));
    // An unconstrained target: up to its length, stopping at the end.
    CSRTIntArray *five = Ints({{1, 1, 5}}, {0, 0, 0, 0, 0});
    int length = -1;
    EXPECT_EQ(CSRTFile::Read(file, five, length), 1);
    // One four-byte element, 3, was left, so length is 1 and the read still succeeds.
    EXPECT_EQ(length, 1);
    EXPECT_EQ(IntsOf(five)[0], 3);
    delete file;

    MakeFile(Path("short"), FromHex("07 00 00 00 08 00"));
    file = new CSRTFile(Path("short").c_str(), CSRTFile_Read);
    // The file holds 7 and then two bytes of 8, so a two-element read finds only one whole
    // element.
    EXPECT_EQ(RunError([&] { CSRTFile::Read(file, two); }, CSSimException::FileIo),
              "Error: CSSIM0022: READ: FILE operation/opening failed.\n\tReason: Trying to read 2 "
              "array elements, read only 1 elements\n");
    delete file;
    file = new CSRTFile(Path("short").c_str(), CSRTFile_Read);
    // The length form fails the same way here: the file ends in the middle of the second element.
    EXPECT_EQ(RunError([&] { CSRTFile::Read(file, five, length); }, CSSimException::FileIo),
              "Error: CSSIM0022: READ: FILE operation/opening failed.\n\tReason: Trying to read 5 "
              "array elements, read only 1 elements\n");
    // A scalar cut short by the end (two bytes of four) is reported too, not assembled.
    int32_t scalar = 0;
    file = new CSRTFile(Path("short").c_str(), CSRTFile_Read);
    // The first four bytes make 7; the two left cannot form another integer.
    EXPECT_EQ(CSRTFile::Read(file, scalar), 1);
    EXPECT_EQ(scalar, 7);
    EXPECT_EQ(RunError([&] { CSRTFile::Read(file, scalar); }, CSSimException::FileIo),
              "Error: CSSIM0022: READ: FILE operation/opening failed.\n\tReason: Trying to read "
              "a value of 4 bytes, the file ends before\n");
    // Closes the reader still open before the arrays are released.
    CSRTFile::CloseAll();
    two->Deref();
    five->Deref();
}

TEST_F(CSRTFileTest, ScalarsAndNestedArraysWriteLeastSignificantByteFirst)
{
    auto *file = new CSRTFile(Path("out").c_str(), CSRTFile_Write);
    CSRTFile::Write(file, static_cast<unsigned char>(0xAB));
    CSRTFile::Write(file, int64_t{-2});
    CSRTFile::Write(file, 1.0);
    // An array whose two elements are byte strings of different lengths; only the elements' bytes
    // go out, with no bounds or lengths between them.
    auto *rows = new CSRTCompositeArray(1, Ranges({{0, 1, 1}}), 0, CSRTData_Array);
    rows->SetComposite(0, Bytes("ab"));
    rows->SetComposite(1, Bytes("c"));
    CSRTFile::Write(file, rows);
    rows->Deref();
    // Nothing reaches the file before a flush unless every write is to go out at once.
    EXPECT_EQ(FileBytes(Path("out")), "");
    // With auto-flush on, this write sends out all buffered bytes, the earlier ones too; it is
    // switched off again at once so later writes stay buffered.
    CSGlobalAutoFlush = 1;
    CSRTFile::Write(file, int32_t{0x01020304});
    CSGlobalAutoFlush = 0;
    // 0xAB; -2 as eight bytes of two's complement; 1.0 as 0x3FF0000000000000; 'a', 'b', 'c'; and
    // 0x01020304 reversed.
    EXPECT_EQ(ToHex(FileBytes(Path("out"))), "ab fe ff ff ff ff ff ff ff 00 00 00 00 00 00 f0 3f "
                                             "61 62 63 04 03 02 01");
    delete file;
}

// ---- READLINE and WRITELINE

TEST_F(CSRTFileTest, ReadLineDropsTheCarriageReturnOfCrLfLines)
{
    // CR LF endings, a lone LF and a final line with no line feed; each CR before a line feed is
    // dropped.
    MakeFile(Path("text"), "ab\r\ncd\r\n\r\n\nlast");
    auto *file = new CSRTFile(Path("text").c_str(), CSRTFile_Read);
    CSRTAccess *line = nullptr;
    std::string lines;
    while (!CSRTFile::EndOfFile(file)) {
        // ReadLine takes the LINE from the previous round and returns the one to use next; the
        // unterminated last line is read before the end is reported.
        line = CSRTFile::ReadLine(file, line);
        lines += "[" + TextOfLine(line) + "]";
    }
    EXPECT_EQ(lines, "[ab][cd][][][last]");
    delete line;
    delete file;
}

TEST_F(CSRTFileTest, ReadLineRefillsAnUnsharedLineAndReplacesASharedOne)
{
    MakeFile(Path("text"), "short\nlonger line\n");
    auto *file = new CSRTFile(Path("text").c_str(), CSRTFile_Read);
    CSRTAccess *line = Line("0123456789");
    CSRTComposite *before = line->GetCompositeUnsafe();
    // The line alone holds its string, so ReadLine refills it in place: same LINE, same string,
    // its range cut to the five characters read.
    EXPECT_EQ(CSRTFile::ReadLine(file, line), line);
    EXPECT_EQ(line->GetCompositeUnsafe(), before);
    EXPECT_EQ(TextOfLine(line), "short");
    EXPECT_TRUE(Is(*static_cast<CSRTArray *>(before)->GetRange(), 1, 1, 5));

    CSRTComposite *shared = CSRTAccess::GetComposite(line); // another holder of the string
    EXPECT_EQ(CSRTFile::ReadLine(file, line), line);
    // With a second holder the LINE gets a new string, and the shared one keeps "short".
    EXPECT_NE(line->GetCompositeUnsafe(), shared);
    EXPECT_EQ(TextOfLine(line), "longer line");
    EXPECT_EQ(TextOf(static_cast<CSRTArray *>(shared)), "short");
    // Drops the reference GetComposite took.
    shared->Deref();
    delete line;
    delete file;
}

// WRITELINE writes the line and a line feed, and L comes back designating a null string
// (LRM 93 14.3): the same cell, its string emptied in place when the cell alone holds it and
// replaced when another holder shares it; a new cell when there was no line.
TEST_F(CSRTFileTest, WriteLineWritesALineFeedAndLeavesANullString)
{
    auto *file = new CSRTFile(Path("out").c_str(), CSRTFile_Write);
    CSRTAccess *line = Line("first");
    const CSRTComposite *own = line->GetCompositeUnsafe();
    EXPECT_EQ(CSRTFile::WriteLine(file, line), line);
    EXPECT_EQ(line->GetCompositeUnsafe(), own);
    // Emptied in place: the same string object, now with a range of no elements.
    EXPECT_TRUE(Is(*static_cast<const CSRTArray *>(own)->GetRange(), 1, 1, 0));

    CSRTAccess *other = Line("second");
    CSRTComposite *shared = CSRTAccess::GetComposite(other); // another holder of the string
    EXPECT_EQ(CSRTFile::WriteLine(file, other), other);
    EXPECT_NE(other->GetCompositeUnsafe(), shared);
    EXPECT_EQ(TextOfLine(other), "");
    EXPECT_EQ(TextOf(static_cast<CSRTArray *>(shared)), "second");
    shared->Deref();

    // With no line, WriteLine writes just a line feed and returns a new cell designating a null
    // string.
    CSRTAccess *made = CSRTFile::WriteLine(file, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(TextOfLine(made), "");
    EXPECT_EQ(CSRTFile::WriteLine(file, line), line); // the null string: an empty line
    CSRTFile::Close(file);
    // Each WriteLine adds one line feed: first, second, the line made from nothing, and the
    // emptied first line.
    EXPECT_EQ(FileBytes(Path("out")), "first\nsecond\n\n\n");
    delete line;
    delete other;
    delete made;
    delete file;

    std::ostringstream output;
    std::ostream *standard = CSRTKernel::CSGlobalOStream;
    // STD_OUTPUT writes to CSGlobalOStream, redirected here to capture the text and set back
    // afterwards.
    CSRTKernel::CSGlobalOStream = &output;
    file = new CSRTFile(CSRTFile_Write);
    EXPECT_EQ(CSRTFile::FileOpen(file, "STD_OUTPUT", CSRTFile_Write), CSRTFile_OpenOk);
    // The returned LINE is not kept.
    delete CSRTFile::WriteLine(file, Line("hello"));
    delete file;
    CSRTKernel::CSGlobalOStream = standard;
    EXPECT_EQ(output.str(), "hello\n");
}

TEST_F(CSRTFileTest, FlushAllAndCloseAllReachEveryOpenFile)
{
    auto *first = new CSRTFile(Path("a").c_str(), CSRTFile_Write);
    // Not kept by the test; CloseAll still reaches it.
    new CSRTFile(Path("b").c_str(), CSRTFile_Append);
    delete CSRTFile::WriteLine(first, Line("x"));
    // FlushAll puts the buffered line on disk while the file stays open.
    CSRTFile::FlushAll();
    EXPECT_EQ(FileBytes(Path("a")), "x\n");
    CSRTFile::CloseAll();
    // After CloseAll the FILE no longer counts as valid.
    EXPECT_EQ(first->IsValidThis(), 0);
}

// ---- READ from a LINE

enum Target { kBit, kBool, kChar, kInt, kReal, kTime, kBitVector, kString };

// One READ: the value (or "bad") and the rest of the line, "value [rest]"; a run-time
// error gives its report.
std::string ReadOnce(Target target, int size, const std::string &text, int report,
                     const std::function<std::string()> &messages)
{
    CSRTAccess *line = Line(text);
    // The elements of an array target before the read: 7 for bits, '?' for characters.
    CSRTByteArray *array =
        Bytes(std::string(static_cast<size_t>(size), target == kBitVector ? '\x07' : '?'));
    int32_t single = 0;
    double real = 0;
    int64_t time = 0;
    int good = 0;
    // With report 0 a failed read returns 0, as READ with GOOD does; with 1 it ends the run with a
    // report, seen here as an exception. Some errors, such as a TIME finer than the resolution,
    // end the run in both modes.
    try {
        switch (target) {
        case kBit:
            good = CSRTFile::ReadBitFromLine(report, line, &single);
            break;
        case kBool:
            good = CSRTFile::ReadBoolFromLine(report, line, &single);
            break;
        case kChar:
            good = CSRTFile::ReadCharFromLine(report, line, &single);
            break;
        case kInt:
            good = CSRTFile::ReadIntFromLine(report, line, &single);
            break;
        case kReal:
            good = CSRTFile::ReadRealFromLine(report, line, &real);
            break;
        case kTime:
            good = CSRTFile::ReadTimeFromLine(report, line, &time);
            break;
        case kBitVector:
            good = CSRTFile::ReadBVFromLine(report, line, array);
            break;
        case kString:
            good = CSRTFile::ReadStringFromLine(report, line, array);
            break;
        }
    } catch (const CSSimException &failure) {
        delete line;
        array->Deref();
        return failure.GetKind() == CSSimException::BadFile ? messages() : "wrong kind";
    }
    std::string value;
    if (target == kReal) {
        std::ostringstream printed;
        // Default stream formatting: 10.25 prints as "10.25", -150 as "-150" and minus zero as
        // "-0".
        printed << real;
        value = printed.str();
    } else if (target == kTime) {
        value = std::to_string(time);
    } else if (target == kBitVector) {
        // Bits are held as 0 or 1 and printed as digits; an element still holding the fill of 7
        // would print as '7'.
        for (char bit : TextOf(array))
            value += static_cast<char>('0' + bit);
    } else if (target == kString) {
        value = TextOf(array);
    } else {
        value = std::to_string(single);
    }
    array->Deref();
    // A failed read shows "bad" instead of its value; the bracket holds what is left of the line.
    std::string result = (good ? value : "bad") + " [" + TextOfLine(line) + "]";
    delete line;
    return result;
}

// One row of the table. In the rows a failed read leaves the line as it was apart from leading
// blanks, which are gone even then: "  1e-3" ends as "1e-3".
struct ReadCase {
    Target target;
    int size; // of a BIT_VECTOR or STRING target
    const char *line;
    const char *withGood;    // READ(L, v, GOOD)
    const char *withoutGood; // READ(L, v): the value, or the report
};

// At a resolution of 1 ns.
const ReadCase kReadCases[] = {
    {kInt, 0, "  12_3 rest", "123 [ rest]", "123 [ rest]"},
    {kInt, 0, "1e3", "1000 []", "1000 []"},
    {kInt, 0, "+7E+1x", "70 [x]", "70 [x]"},
    {kInt, 0, "12_", "12 [_]", "12 [_]"},
    {kInt, 0, "-2147483648,", "-2147483648 [,]", "-2147483648 [,]"},
    {kInt, 0, "  1e-3", "bad [1e-3]", "Error: CSSIM0036: Error reading INTEGER from line [1e-3]\n"},
    {kInt, 0, "2147483648", "bad [2147483648]",
     "Error: CSSIM0036: Error reading INTEGER from line [2147483648]\n"},
    {kInt, 0, "1e10", "bad [1e10]", "Error: CSSIM0036: Error reading INTEGER from line [1e10]\n"},
    {kInt, 0, "12e", "bad [12e]", "Error: CSSIM0036: Error reading INTEGER from line [12e]\n"},
    {kInt, 0, "_1", "bad [_1]", "Error: CSSIM0036: Error reading INTEGER from line [_1]\n"},
    {kInt, 0, "   ", "bad []", "Error: CSSIM0035: Premature end of line while reading\n"},
    // Plain digits read without the general path, and where that path takes over again.
    {kInt, 0, "007 ", "7 [ ]", "7 [ ]"},
    {kInt, 0, "-0", "0 []", "0 []"},
    {kInt, 0, "000000000000002147483647", "2147483647 []", "2147483647 []"},
    {kInt, 0, "999999999999999", "bad [999999999999999]",
     "Error: CSSIM0036: Error reading INTEGER from line [999999999999999]\n"},
    {kReal, 0, "-1.5e2 z", "-150 [ z]", "-150 [ z]"},
    {kReal, 0, "1_0.2_5", "10.25 []", "10.25 []"},
    {kReal, 0, "-0", "-0 []", "-0 []"},
    {kReal, 0, "+42,", "42 [,]", "42 [,]"},
    {kReal, 0, "1e-400", "0 []", "0 []"},
    {kReal, 0, "1.", "bad [1.]", "Error: CSSIM0036: Error reading REAL from line [1.]\n"},
    {kReal, 0, "1e400", "bad [1e400]", "Error: CSSIM0036: Error reading REAL from line [1e400]\n"},
    {kTime, 0, "5 ns", "5 []", "5 []"},
    {kTime, 0, " 1.5 US;", "1500 [;]", "1500 [;]"},
    {kTime, 0, "-3  sec", "-3000000000 []", "-3000000000 []"},
    {kTime, 0, "ns", "0 []", "0 []"},
    {kTime, 0, "0 ps", "0 []", "0 []"},
    {kTime, 0, "1234567890 us", "1234567890000 []", "1234567890000 []"},
    {kTime, 0, "5ns", "bad [5ns]",
     "Error: CSSIM0036: Error reading TIME (missing space after number) from line [5ns]\n"},
    {kTime, 0, "5 xs", "bad [5 xs]",
     "Error: CSSIM0036: Error reading TIME (bad time unit) from line [5 xs]\n"},
    {kTime, 0, "1e30 hr", "bad [1e30 hr]",
     "Error: CSSIM0036: Error reading TIME (out of range) from line [1e30 hr]\n"},
    {kTime, 0, "5", "bad [5]", "Error: CSSIM0035: Premature end of line while reading\n"},
    {kTime, 0, "x.5 ns", "bad [x.5 ns]",
     "Error: CSSIM0036: Error reading TIME (bad time unit) from line [x.5 ns]\n"},
    // Finer than the resolution: the run stops, with GOOD too.
    {kTime, 0, "2 ps",
     "Error: CSSIM0036: Error reading TIME resolution less than required. May have lost "
     "information while reading from line [2 ps]\n",
     "Error: CSSIM0036: Error reading TIME resolution less than required. May have lost "
     "information while reading from line [2 ps]\n"},
    {kBool, 0, "TRUE,", "1 [,]", "1 [,]"},
    {kBool, 0, " false", "0 []", "0 []"},
    {kBool, 0, "tru", "bad [tru]", "Error: CSSIM0036: Error reading BOOLEAN from line [tru]\n"},
    {kBit, 0, " 1x", "1 [x]", "1 [x]"},
    {kBit, 0, "2", "bad [2]", "Error: CSSIM0036: Error reading BIT from line [2]\n"},
    {kChar, 0, " a", "32 [a]", "32 [a]"},
    {kChar, 0, "", "bad []", "Error: CSSIM0035: Premature end of line while reading\n"},
    {kBitVector, 4, "10110", "1011 [0]", "1011 [0]"},
    {kBitVector, 4, "1012", "bad [1012]",
     "Error: CSSIM0036: Error reading BIT_VECTOR (length mismatch) from line [1012]\n"},
    {kBitVector, 0, "", " []", " []"},
    {kString, 5, "abc", "bad [abc]",
     "Error: CSSIM0036: Error reading STRING (length mismatch) from line [abc]\n"},
    {kString, 5, " abcdef", " abcd [ef]", " abcd [ef]"},
    {kString, 0, "x", " [x]", " [x]"},
};

TEST_F(CSRTFileTest, ReadFromALineWithAndWithoutGood)
{
    // The table's TIME rows assume this resolution; it is set back at the end.
    CSSetResolution(2, 1);
    // CHARACTER and STRING reads take leading blanks as data (" a" reads 32, the code of a space,
    // and " abcdef" into five characters reads " abcd"), while the other kinds skip them.
    for (const ReadCase &c : kReadCases) {
        for (int report : {0, 1}) {
            ClearOutput();
            CSError::ClearErrors(); // the error limit is not what is tested
            EXPECT_EQ(ReadOnce(c.target, c.size, c.line, report, [this] { return Output(); }),
                      report ? c.withoutGood : c.withGood)
                << "\"" << c.line << "\"" << (report ? " without GOOD" : " with GOOD");
        }
    }
    CSSetResolution(0, 1);
}

TEST_F(CSRTFileTest, ReadingASharedLineLeavesTheOtherHolderAlone)
{
    CSRTAccess *line = Line("42 rest");
    CSRTComposite *other = CSRTAccess::GetComposite(line);
    int32_t value = 0;
    // The LINE moves on to " rest" while the other holder's string is left whole.
    EXPECT_EQ(CSRTFile::ReadIntFromLine(1, line, &value), 1);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(TextOfLine(line), " rest");
    EXPECT_EQ(TextOf(static_cast<CSRTArray *>(other)), "42 rest");
    // Drops the reference GetComposite took.
    other->Deref();
    delete line;
}

} // namespace
