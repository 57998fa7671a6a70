// The run-time's fuzz targets: TEXTIO's READ family on a LINE, and binary READs, READLINE
// and ENDFILE on a file, each input a short program of operations and the text or file
// they read. Values are checked against their types; the run-time memory and the live
// ACCESS cells must be as before the input.
#include "RunTimeFuzzTargets.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Common/CSError.h"
#include "Common/CSMemoryHeap.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTFile.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/CSTTable.h"

namespace korvanfuzz {
namespace {

// The reports of a READ that turns its input away; each ends the run.
constexpr const char *kRunTimeReports[] = {
    "Error: CSSIM0020: ", "Error: CSSIM0021: ", "Error: CSSIM0022: ", "Error: CSSIM0035: ",
    "Error: CSSIM0036: "};
constexpr const char *kFileName = "input";

long LiveHeapObjects()
{
    long objects = 0, chunks = 0, active = 0, allocated = 0, peak = 0;
    CSRTMemoryManager::GetHeap()->MMstats(&objects, &chunks, &active, &allocated, &peak);
    return objects;
}

bool IsRunTimeReport(const std::string &reports)
{
    for (const char *prefix : kRunTimeReports) {
        if (reports.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    }
    return false;
}

// What one operation leaves to release, also when it ends the run.
struct Held {
    CSRTComposite *value = nullptr;
    CSRTRecDesc *descriptor = nullptr;
    CSRTAccess *line = nullptr;
    ~Held()
    {
        if (value)
            value->Deref();
        delete descriptor;
        delete line;
    }
};

// Runs one input in the scratch directory. The run-time error that ends the run (one
// report of the readers', then the bad-file, file-operation or bad-access exception)
// turns the input away; any other report or exception, and memory or cells not given
// back, are faults.
template <class Body> Verdict Guarded(Body &&body)
{
    InScratch scratch;
    Verdict verdict;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    const long heapAtStart = LiveHeapObjects();
    bool ended = false;
    try {
        body(verdict);
    } catch (const CSSimException &failure) {
        const int kind = failure.GetKind();
        ended = kind == CSSimException::BadFile || kind == CSSimException::FileIo ||
                kind == CSSimException::BadAccess;
        if (!ended)
            verdict.fault += std::string("run ended by: ") + failure.what() + "\n";
    } catch (const std::exception &e) {
        verdict.fault += std::string("exception: ") + e.what() + "\n";
    } catch (...) {
        verdict.fault += "unknown exception (an internal error?)\n";
    }
    CSRTFile::CloseAll();
    CSSetResolution(0, 1);
    // Each run-time error ends the run: exactly one report, and one of the readers'.
    const bool oneReport = CSError::GetErrCount() == 1 && CSError::GetWarningCount() == 0;
    if (ended && oneReport && IsRunTimeReport(reports.str()))
        verdict.refused = true;
    else if (ended || !reports.str().empty())
        verdict.fault += "reports: " + reports.str() + "\n";
    CSError::UnInstallStream();
    if (LiveHeapObjects() != heapAtStart)
        verdict.fault += "run-time memory not given back\n";
    if (CSRTAccess::GetNumLive() != 0)
        verdict.fault += "ACCESS cells left alive\n";
    if (std::getenv("KORVAN_FUZZ_SHOW"))
        std::fprintf(stderr, "%s%s%s", reports.str().c_str(), verdict.summary.c_str(),
                     verdict.fault.c_str());
    RemoveScratchContents();
    return verdict;
}

CSRTByteArray *Text(const std::string &text)
{
    return new CSRTByteArray(reinterpret_cast<const unsigned char *>(text.data()),
                             static_cast<int>(text.size()));
}

int LineLength(const CSRTAccess *line)
{
    return static_cast<const CSRTArray *>(line->GetCompositeUnsafe())->GetSize();
}

// One READ of the target the byte selects; its value is checked against its type.
void ReadOnce(unsigned char op, int report, CSRTAccess *line, Verdict &verdict)
{
    Held target;
    auto *array = Text(std::string(op >> 3, '?'));
    target.value = array;
    int32_t single = 0;
    double real = 0.0;
    int64_t time = 0;
    switch (op & 7) {
    case 0:
        if (CSRTFile::ReadBitFromLine(report, line, &single) && single != 0 && single != 1)
            verdict.fault += "a BIT that is neither 0 nor 1\n";
        break;
    case 1:
        if (CSRTFile::ReadBoolFromLine(report, line, &single) && single != 0 && single != 1)
            verdict.fault += "a BOOLEAN that is neither FALSE nor TRUE\n";
        break;
    case 2:
        if (CSRTFile::ReadCharFromLine(report, line, &single) && (single < 0 || single > 255))
            verdict.fault += "a CHARACTER outside 0 to 255\n";
        break;
    case 3:
        CSRTFile::ReadIntFromLine(report, line, &single);
        break;
    case 4:
        if (CSRTFile::ReadRealFromLine(report, line, &real) && !std::isfinite(real))
            verdict.fault += "a REAL that is not finite\n";
        break;
    case 5:
        CSRTFile::ReadTimeFromLine(report, line, &time);
        break;
    case 6:
        if (CSRTFile::ReadBVFromLine(report, line, array)) {
            for (int i = 0; i < array->GetSize(); ++i) {
                if (static_cast<unsigned char *>(array->GetData())[i] > 1)
                    verdict.fault += "a BIT_VECTOR element that is neither 0 nor 1\n";
            }
        }
        break;
    default:
        CSRTFile::ReadStringFromLine(report, line, array);
        break;
    }
}

Verdict RunTextio(const uint8_t *data, size_t size)
{
    return Guarded([&](Verdict &verdict) {
        const size_t reads = size < 2 ? 0 : data[1] & 15;
        if (size < 2 + reads)
            return;
        CSSetResolution(data[0] & 7, 1);
        const int report = (data[0] >> 3) & 1;
        Held held;
        CSRTByteArray *text =
            Text(std::string(reinterpret_cast<const char *>(data) + 2 + reads, size - 2 - reads));
        held.line = new CSRTAccess(text);
        text->Deref();
        for (size_t i = 0; i < reads; ++i) {
            const int before = LineLength(held.line);
            ReadOnce(data[2 + i], report, held.line, verdict);
            if (LineLength(held.line) > before)
                verdict.fault += "a READ made the LINE longer\n";
        }
    });
}

// A one-dimensional array of length elements of the kind; arrays of arrays hold byte
// arrays of two elements.
CSRTArray *MakeArray(int kind, int length)
{
    auto *range = new CSRTRange[1];
    range->SetRange(1, 1, length);
    if (kind != CSRTData_Array)
        return CSRTArray::MakeNewComposite(1, range, 0, static_cast<CSRTDataType>(kind));
    auto *rows = new CSRTCompositeArray(1, range, 0, CSRTData_Array);
    for (int i = 0; i < length; ++i)
        rows->SetComposite(i, MakeArray(CSRTData_Byte, 2));
    return rows;
}

// A record of three fields of the kinds the byte selects (two bits each), with a byte
// array of three elements as a fourth field when bit 6 is set.
CSRTRecord *MakeRecord(unsigned char parameter, Held &held)
{
    char kinds[4];
    short count = 0;
    for (int field = 0; field < 3; ++field)
        kinds[count++] = static_cast<char>((parameter >> (2 * field)) & 3);
    const bool nested = (parameter & 0x40) != 0;
    if (nested)
        kinds[count++] = CSRTData_Array;
    held.descriptor = new CSRTRecDesc(count, kinds, nullptr, 0);
    auto *record = new CSRTRecord(held.descriptor, 0);
    held.value = record;
    if (nested)
        record->SetCompositeField(3, MakeArray(CSRTData_Byte, 3));
    return record;
}

void ReadScalar(CSRTFile *file, int which)
{
    unsigned char byte;
    int32_t word;
    int64_t wide;
    double real;
    if (which == 0)
        CSRTFile::Read(file, byte);
    else if (which == 1)
        CSRTFile::Read(file, word);
    else if (which == 2)
        CSRTFile::Read(file, wide);
    else
        CSRTFile::Read(file, real);
}

void RunOperation(unsigned char op, unsigned char parameter, CSRTFile *file, Held &lines,
                  const std::string &content, Verdict &verdict)
{
    const int length = parameter >> 3;
    Held target;
    switch (op & 7) {
    case 0:
        ReadScalar(file, parameter & 3);
        break;
    case 1:
    case 2: {
        // Element kinds 0 to 3, and 4 for arrays of arrays: those that files hold.
        CSRTArray *array = MakeArray((parameter & 7) % 5, length);
        target.value = array;
        int read = -1;
        if ((op & 7) == 1)
            CSRTFile::Read(file, array);
        else if (CSRTFile::Read(file, array, read) && (read < 0 || read > length))
            verdict.fault += "an unconstrained READ counted more elements than its target has\n";
        break;
    }
    case 3:
        CSRTFile::Read(file, MakeRecord(parameter, target));
        break;
    case 4: {
        lines.line = CSRTFile::ReadLine(file, lines.line);
        const auto *text = static_cast<const CSRTArray *>(lines.line->GetCompositeUnsafe());
        const std::string read(static_cast<const char *>(text->GetData()),
                               static_cast<size_t>(text->GetSize()));
        if (read.find('\n') != std::string::npos || content.find(read) == std::string::npos)
            verdict.fault += "a line that the file does not hold\n";
        break;
    }
    default:
        CSRTFile::EndOfFile(file);
        break;
    }
}

Verdict RunDataFile(const uint8_t *data, size_t size)
{
    return Guarded([&](Verdict &verdict) {
        const size_t operations = size < 1 ? 0 : data[0] & 15;
        if (size < 1 + 2 * operations)
            return;
        const std::string content(reinterpret_cast<const char *>(data) + 1 + 2 * operations,
                                  size - 1 - 2 * operations);
        std::ofstream(kFileName, std::ios::binary) << content;
        auto *file = new CSRTFile(kFileName, CSRTFile_Read); // CloseAll deletes it
        if (file->GetStatus() != CSRTFile_OpenOk) {
            verdict.fault += "the input file could not be opened\n";
            return;
        }
        Held lines;
        for (size_t i = 0; i < operations; ++i)
            RunOperation(data[1 + 2 * i], data[2 + 2 * i], file, lines, content, verdict);
    });
}

} // namespace

Verdict ReadTextio(const uint8_t *data, size_t size)
{
    return RunTextio(data, size);
}

Verdict ReadDataFile(const uint8_t *data, size_t size)
{
    return RunDataFile(data, size);
}

std::vector<std::pair<std::string, std::string>> RunTimeSeeds(const std::string &target)
{
    if (target == "textio") {
        return {{"mixed", std::string("\x02\x04\x03\x05\x01\x00", 6) + "  12_3 5 ns TRUE 1"},
                {"arrays", "\x0a\x03\x04\x26\x2f-1.5e2 1011abcde"},
                {"resolution", "\x01\x02\x05\x05"
                               "2 ps ns"},
                {"integers", "\x08\x04\x03\x03\x03\x03"
                             "1e3 -2147483648 2147483648 1e-3"}};
    }
    if (target != "file")
        return {};
    // Three records of a BIT, an INTEGER and a REAL, 13 bytes each.
    std::string records;
    for (int i = 0; i < 3; ++i) {
        const int32_t integer = -1000 * i;
        const double real = 0.5 + i;
        records += static_cast<char>(i % 2);
        records.append(reinterpret_cast<const char *>(&integer), 4);
        records.append(reinterpret_cast<const char *>(&real), 8);
    }
    const int32_t ints[2] = {1, 2};
    return {
        {"records", std::string("\x04\x03\x34\x03\x34\x03\x34\x05\x00", 9) + records},
        {"lines", std::string("\x04\x04\x00\x04\x00\x04\x00\x04\x00", 9) + "ab\r\ncd\r\n\r\nlast"},
        {"arrays", std::string("\x03\x01\x11\x02\x28\x01\x14", 7) +
                       std::string(reinterpret_cast<const char *>(ints), 8) + "xyz" +
                       std::string(8, '\0')}};
}

} // namespace korvanfuzz
