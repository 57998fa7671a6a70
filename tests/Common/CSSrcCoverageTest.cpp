// Source coverage: counters and totals, sorting, the big-endian database format, saving
// through a temporary file, and refusing damaged or foreign databases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "Common/CSSrcCoverage.h"
#include "Common/zipstream.h"
#include "TestSupport.h"

namespace {

// Four bytes, most significant first.
std::string Be(uint32_t value)
{
    // Each shift moves one byte into the low 8 bits, and the cast to char keeps just that byte.
    // For example, Be(16) gives 00 00 00 10.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string Reserved()
{
    // The reserved block is a count of 16 followed by sixteen zero words, 68 bytes in all. It
    // follows each file record and the global exceptions in the saved layout.
    std::string bytes = Be(16);
    for (int i = 0; i < 16; ++i)
        bytes += Be(0);
    return bytes;
}

std::string Saved(CSSrcCoverage& database)
{
    // Save writes the uncompressed big-endian bytes, so a string stream captures them exactly.
    std::ostringstream out;
    database.Save(out);
    return out.str();
}

std::unique_ptr<CSSrcCoverage> LoadBytes(const std::string& bytes, CString& error)
{
    std::istringstream in(bytes);
    // Load returns an owned pointer. On failure it returns null with the reason in error.
    return std::unique_ptr<CSSrcCoverage>(CSSrcCoverage::Load(in, error));
}

bool HaveProgram(const char* name)
{
    // PATH is split at colons and empty entries are skipped. An unset PATH yields no directories,
    // so the result is false.
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// The decompressed content of a gzip file: by zcat when installed, else by zlib itself.
std::string Decompress(const std::string& file)
{
    // zcat must exit with status 0, and its standard output is the decompressed data.
    if (HaveProgram("zcat")) {
        korvantest::ProgramResult run = korvantest::RunProgram({"zcat", file});
        EXPECT_EQ(run.status, 0);
        return run.output;
    }
    gzFile in = gzopen(file.c_str(), "rb");
    std::string data;
    char buffer[4096];
    // The loop reads 4096-byte pieces until gzread returns 0 or less. If gzopen failed, in is null
    // and the result stays empty.
    for (int n; in && (n = gzread(in, buffer, sizeof buffer)) > 0;)
        data.append(buffer, static_cast<size_t>(n));
    if (in)
        gzclose(in);
    return data;
}

struct FileTotals {
    const char* name;
    int codeLines;
    int linesHit;
    uint32_t maxHits;
    double percentage;
};

// Three files registered in this order: alu (6 lines, 4 hit), Top (2 lines after an
// excluded range, both hit), util (6 lines, 1 hit).
const FileTotals kAlu{"/src/alu.vhd", 6, 4, 5, 100.0 * 4 / 6};
const FileTotals kTop{"/src/Top.vhd", 2, 2, 7, 100.0};
// util has one hit line of six, at 100 hits. alu's hits 2, 5, 1, 3 give a maximum of 5 and 4 of 6
// lines.
const FileTotals kUtil{"/src/util.vhd", 6, 1, 100, 100.0 * 1 / 6};

void FillThreeFiles(CSSrcCoverage& database)
{
    // The second argument is the file's line count. RegisterLine adds counters beyond it as
    // needed.
    CSSrcFileCoverage* alu = database.RegisterFile(kAlu.name, 0);
    for (int line = 1; line <= 6; ++line)
        alu->RegisterLine(line);
    alu->RegisterHit(1, 2);
    alu->RegisterHit(2, 5);
    alu->RegisterHit(3, 1);
    alu->RegisterHit(5, 3);

    CSSrcFileCoverage* top = database.RegisterFile(kTop.name, 21);
    for (int line : {10, 11, 12, 20})
        top->RegisterLine(line);
    top->RegisterHit(10, 1);
    top->RegisterHit(12, 50);
    top->RegisterHit(20, 7);
    top->AddException(11, 12);

    CSSrcFileCoverage* util = database.RegisterFile(kUtil.name, 7);
    for (int line = 1; line <= 6; ++line)
        util->RegisterLine(line);
    util->RegisterHit(1, 100);

    database.GetGlobalExceptions().Add("D/src/gen");
    database.GetGlobalExceptions().Add("");
    database.GetGlobalExceptions().Add("F/src/tb.vhd");
    // The totals read later need CalcHitCounts. Before it runs, GetNumCodeLines reports -1.
    database.CalcHitCounts();
}

void ExpectTotals(const CSSrcFileCoverage* file, const FileTotals& expected)
{
    // In this void helper, a failed ASSERT returns from the helper only; the calling test goes on.
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->GetFileName(), expected.name);
    EXPECT_EQ(file->GetNumCodeLines(), expected.codeLines) << expected.name;
    EXPECT_EQ(file->GetNumCodeLinesHit(), expected.linesHit) << expected.name;
    EXPECT_EQ(file->GetMaxHitCount(), expected.maxHits) << expected.name;
    EXPECT_DOUBLE_EQ(file->GetHitPercentage(), expected.percentage) << expected.name;
}

void ExpectOrder(const CSSrcCoverage& database, std::vector<const FileTotals*> order)
{
    ASSERT_EQ(database.GetNumFiles(), static_cast<int>(order.size()));
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_STREQ(database.GetFileAt(static_cast<int>(i))->GetFileName(), order[i]->name) << i;
}

// Loads the database saved by the test below and checks it; run in a fresh process.
void CheckReloaded(const std::string& path)
{
    // izipstream decompresses the gzip file that SaveFile wrote.
    izipstream in(path.c_str());
    CString error;
    std::unique_ptr<CSSrcCoverage> loaded(CSSrcCoverage::Load(in, error));
    // A stream that is still good shows Load stopped at the data's end without reading past it.
    EXPECT_TRUE(in.good());
    ASSERT_NE(loaded, nullptr) << error.c_str();
    EXPECT_EQ(loaded->GetGlobalExceptions().GetSize(), 2); // the empty text is dropped
    EXPECT_STREQ(loaded->GetGlobalExceptions()[1], "F/src/tb.vhd");
    const CSSrcFileCoverage* top = loaded->GetFileAt(1);
    EXPECT_EQ(top->GetLineCount(), 21);
    EXPECT_EQ(top->GetHitCount(12), 51u);
    EXPECT_EQ(top->GetExceptionCount(), 1);

    // Totals are recomputed after loading, then compared with the same constants as the original.
    loaded->CalcHitCounts();
    ExpectTotals(loaded->GetFileAt(0), kAlu);
    ExpectTotals(loaded->GetFileAt(1), kTop);
    ExpectTotals(loaded->GetFileAt(2), kUtil);
    // Lines descending puts util and alu (6 each) before Top (2). The tie falls to the previous
    // key, percentage ascending, so util (16.7) comes before alu (66.7).
    loaded->SortEntries("lines", 0);
    ExpectOrder(*loaded, {&kUtil, &kAlu, &kTop});
    // Percentage ascending: util 16.7, alu 66.7, Top 100.
    loaded->SortEntries("percentage", 1);
    ExpectOrder(*loaded, {&kUtil, &kAlu, &kTop});
    loaded->SortEntries("percentage", 0);
    ExpectOrder(*loaded, {&kTop, &kAlu, &kUtil});

    // Saved again, the database gives the same bytes.
    CSSrcCoverage original;
    // The original is built the same way, loses the empty exception, and gets the same two sorts.
    // Its sort keys, directions, order and exceptions then match the reloaded database byte for
    // byte.
    FillThreeFiles(original);
    original.GetGlobalExceptions().RemoveAt(1);
    original.SortEntries("lines", 0);
    original.SortEntries("percentage", 0);
    EXPECT_EQ(Saved(*loaded), Saved(original));
}

} // namespace

TEST(CSSrcFileCoverage, CountersAndTotals)
{
    CSSrcFileCoverage file("f.vhd", 0);
    file.RegisterLine(7);
    EXPECT_EQ(file.GetLineCount(), 8);
    EXPECT_EQ(file.GetHitCount(7), 1u);
    file.RegisterHit(7, 3);
    // Three hits add to the stored 1, giving 4.
    EXPECT_EQ(file.GetHitCount(7), 4u);
    file.RegisterLine(7); // already code: unchanged
    EXPECT_EQ(file.GetHitCount(7), 4u);
    EXPECT_TRUE(file.HaveCodeAtLine(7) && file.HaveHitAtLine(7));
    file.CalcHitCounts();
    EXPECT_EQ(file.GetNumCodeLines(), 1);
    EXPECT_EQ(file.GetNumCodeLinesHit(), 1);
    // The maximum is reported as hits, the stored 4 minus 1.
    EXPECT_EQ(file.GetMaxHitCount(), 3u);
    EXPECT_DOUBLE_EQ(file.GetHitPercentage(), 100.0);

    file.RegisterLine(2); // code never run
    file.CalcHitCounts();
    EXPECT_DOUBLE_EQ(file.GetHitPercentage(), 50.0);

    // An excluded range covering the hit line takes it out of both totals; a range that
    // starts beyond the last line excludes nothing.
    file.AddException(6, 9);
    file.AddException(100, 200);
    file.CalcHitCounts();
    EXPECT_EQ(file.GetNumCodeLines(), 1);
    EXPECT_EQ(file.GetNumCodeLinesHit(), 0);
    EXPECT_EQ(file.GetMaxHitCount(), 0u);
    EXPECT_DOUBLE_EQ(file.GetHitPercentage(), 0.0);
    EXPECT_TRUE(file.IsLineDisabled(7));
    EXPECT_FALSE(file.IsLineDisabled(5));
    EXPECT_FALSE(file.IsLineDisabled(1000));
    unsigned first = 0;
    unsigned last = 0;
    // Ranges are kept in the order added, so index 1 is 100-200, stored even though it lies past
    // the counters.
    file.GetExceptionAt(1, first, last);
    EXPECT_EQ(first, 100u);
    EXPECT_EQ(last, 200u);

    // Disabling the whole file leaves no code lines, and a percentage of -1 marks that there is
    // nothing to measure.
    file.SetDisabled(1);
    file.CalcHitCounts();
    EXPECT_EQ(file.GetNumCodeLines(), 0);
    EXPECT_EQ(file.GetNumCodeLinesHit(), 0);
    EXPECT_DOUBLE_EQ(file.GetHitPercentage(), -1.0);

    CSSrcFileCoverage noCode("empty.vhd", 5);
    // GetNumCodeLines reports -1 until CalcHitCounts has run.
    EXPECT_EQ(noCode.GetNumCodeLines(), -1); // not computed yet
    noCode.CalcHitCounts();
    EXPECT_EQ(noCode.GetNumCodeLines(), 0);
    EXPECT_DOUBLE_EQ(noCode.GetHitPercentage(), -1.0);
}

TEST(CSSrcFileCoverage, CountersSaturate)
{
    CSSrcFileCoverage file("f.vhd", 0);
    file.RegisterLine(1);
    // The stored 1 plus two adds of 0x7FFFFFFF is exactly 0xFFFFFFFF. The counter then stays there
    // through both +5 and -5.
    file.RegisterHit(1, 0x7FFFFFFF);
    file.RegisterHit(1, 0x7FFFFFFF);
    EXPECT_EQ(file.GetHitCount(1), 0xFFFFFFFFu);
    file.RegisterHit(1, 5);
    file.RegisterHit(1, -5);
    EXPECT_EQ(file.GetHitCount(1), 0xFFFFFFFFu);
    file.CalcHitCounts();
    // The maximum is the saturated stored value less 1 for the registration.
    EXPECT_EQ(file.GetMaxHitCount(), 0xFFFFFFFEu);
}

TEST(CSSrcFileCoverage, RealLineCountAndRelativeName)
{
    korvantest::TempDir dir;
    const std::string source = dir.File("src/a.vhd");
    std::filesystem::create_directories(dir.File("src"));
    ASSERT_TRUE(korvantest::WriteFile(source, "l1\nl2\nl3\n"));
    CSSrcFileCoverage file(source.c_str(), 2);
    // The file has three newline-ended lines, more than the registered count of 2, and both
    // methods report 3.
    EXPECT_EQ(file.GetRealLineCount(), 3);
    EXPECT_EQ(file.GetRealLineCountQuick(), 3);
    file.RegisterLine(9);
    EXPECT_EQ(file.GetRealLineCount(), 10); // at least the counters

    CSSrcFileCoverage missing(dir.File("gone.vhd").c_str(), 4);
    // A file that cannot be read falls back to the registered count of 4.
    EXPECT_EQ(missing.GetRealLineCount(), 4);

    // Until CalcRelativeFileName runs, the relative name is the full path. Relative to dir/work it
    // becomes ../src/a.vhd.
    EXPECT_STREQ(file.GetRelativeFileName(), source.c_str());
    file.CalcRelativeFileName(dir.File("work").c_str());
    EXPECT_STREQ(file.GetRelativeFileName(), "../src/a.vhd");
}

TEST(CSSrcCoverage, RegisterFileComparesWithCase)
{
    CSSrcCoverage database;
    CSSrcFileCoverage* lower = database.RegisterFile("/src/a.vhd", 3);
    // An exact name returns the existing entry and ignores the new line count of 9, so it stays 3.
    EXPECT_EQ(database.RegisterFile("/src/a.vhd", 9), lower);
    EXPECT_NE(database.RegisterFile("/src/A.vhd", 3), lower);
    EXPECT_EQ(database.GetNumFiles(), 2);
    EXPECT_EQ(lower->GetLineCount(), 3);

    CSSrcFileCoverage* moved = database.GetFileAt(0);
    database.RemoveFileAt(0);
    EXPECT_EQ(database.GetNumFiles(), 1);
    // Index 5 is past the single remaining entry, so the file goes to the end, at index 1.
    database.InsertFileAt(5, moved);
    EXPECT_EQ(database.GetFileAt(1), moved);
    database.Clear();
    // Clear keeps both entries but resets their counters, leaving zero lines.
    EXPECT_EQ(moved->GetLineCount(), 0);
    EXPECT_EQ(database.GetNumFiles(), 2);
}

TEST(CSSrcCoverage, SortKeysAndOrder)
{
    CSSrcCoverage database;
    FillThreeFiles(database);
    // The defaults are percentage as the primary key and lines as the secondary.
    EXPECT_STREQ(database.GetKeyTypeStr(), "percentage");
    EXPECT_STREQ(database.GetKeyTypeStr2(), "lines");

    // alu and util both have 6 lines: the secondary key (the earlier percentage,
    // ascending) puts util first, against their registration order.
    database.SortEntries("LINES", 0);
    // The key name matches without regard to case. The old primary key becomes the secondary,
    // keeping its ascending direction.
    EXPECT_EQ(database.GetKeyType(), CSCodeCov_Lines);
    EXPECT_FALSE(database.IsSortAscending());
    EXPECT_EQ(database.GetKeyType2(), CSCodeCov_Percentage);
    EXPECT_TRUE(database.IsSortAscending2());
    ExpectOrder(database, {&kUtil, &kAlu, &kTop});

    database.SortEntries("percentage", 0);
    // Sorting by percentage makes lines, the previous primary key, the secondary again. Percentage
    // descending gives Top 100, alu 66.7, util 16.7.
    EXPECT_STREQ(database.GetKeyTypeStr2(), "lines");
    ExpectOrder(database, {&kTop, &kAlu, &kUtil});

    database.SortEntries("filename", 1); // without case: alu, Top, util
    ExpectOrder(database, {&kAlu, &kTop, &kUtil});
    // The hits key orders by lines hit, not by maximum hits. Ascending, that is util 1, Top 2, alu
    // 4.
    database.SortEntries(CSCodeCov_Hits, 1);
    ExpectOrder(database, {&kUtil, &kTop, &kAlu});

    database.SortEntries("no such key", 1);
    // An unknown key name falls back to percentage, here ascending: util, alu, Top.
    EXPECT_EQ(database.GetKeyType(), CSCodeCov_Percentage);
    // Sorting with no key keeps the order the fallback produced.
    database.SortEntries(CSCodeCov_None, 1); // keeps the order
    ExpectOrder(database, {&kUtil, &kAlu, &kTop});
}

TEST(CSSrcCoverage, DatabaseBytesAreBigEndian)
{
    CSSrcCoverage database;
    CSSrcFileCoverage* file = database.RegisterFile("a.vhd", 3);
    file->RegisterLine(1);
    file->RegisterLine(2);
    file->RegisterHit(2, 2);
    file->AddException(2, 2);
    file->SetDisabled(1);
    database.GetGlobalExceptions().Add("Dw");
    database.SortEntries(CSCodeCov_FileName, 0);

    const std::string expected = Be(1) + Be(3) + Be(0) + Be(0) + Be(1) + Be(1) +
                                 // the file record
                                 Be(1) + Be(1) + std::string("a.vhd", 6) + Be(3) + Be(0) + Be(1) +
                                 Be(3) + Be(2) + Be(2) + Be(2) + Reserved() +
                                 // the global exceptions
                                 Be(1) + std::string("Dw", 3) + Reserved();
    EXPECT_EQ(Saved(database), expected);
}

TEST(CSSrcCoverage, SavedAtLevel9AndReloadedInAFreshProcess)
{
    korvantest::TempDir dir;
    const std::string path = dir.File("cov.db");
    // An old file is put at the target path so the save has to replace it.
    ASSERT_TRUE(korvantest::WriteFile(path, "an older database"));
    {
        CSSrcCoverage database;
        FillThreeFiles(database);
        // SaveFile writes a compressed temporary file and then renames it over the target.
        ASSERT_EQ(database.SaveFile(path.c_str()), CSSrcCoverage::kSaved);
    }
    // The temporary file was renamed over the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);

    const std::string content = Decompress(path);
    ASSERT_GT(content.size(), 24u + 68u);
    EXPECT_EQ(content.substr(0, 24), Be(1) + Be(0) + Be(1) + Be(1) + Be(1) + Be(3));
    // The file ends with the 68-byte reserved block that follows the global exceptions.
    EXPECT_EQ(content.substr(content.size() - 68), Reserved());

    // The checks run in a child process. _exit skips stdio flushing, hence the fflush first, and
    // status 0 means the child saw no failure.
    int status = korvantest::RunInChild([&] {
        CheckReloaded(path);
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    });
    EXPECT_EQ(status, 0);
}

TEST(CSSrcCoverage, ForeignVersionsAreRefused)
{
    CString error;
    // A version above 1 is refused. Empty input is reported as version 0.
    EXPECT_EQ(LoadBytes(Be(2) + Be(0), error), nullptr);
    EXPECT_STREQ(error, "CSSRCCOVERAGE_VERSION mismatch. Expecting version > 0 && <= 1, got 2");
    EXPECT_EQ(LoadBytes("", error), nullptr);
    EXPECT_STREQ(error, "CSSRCCOVERAGE_VERSION mismatch. Expecting version > 0 && <= 1, got 0");

    const std::string header = Be(1) + Be(0) + Be(1) + Be(1) + Be(1) + Be(1);
    // The database header is accepted, but the first file record carries version 2.
    EXPECT_EQ(LoadBytes(header + Be(2), error), nullptr);
    EXPECT_STREQ(error, "CSSRCFILECOVERAGE_VERSION mismatch. Expecting version > 0 && <= 1, got 2");

    // A version-2 database on disk, compressed, read through the stream.
    korvantest::TempDir dir;
    const std::string path = dir.File("v2.db");
    {
        // Be(2) replaces the first header word, and substr(4) keeps the other five words. The
        // result is written compressed at level 9.
        ozipstream out(path.c_str(), std::ios::out, 9);
        out << Be(2) << header.substr(4);
    }
    izipstream in(path.c_str());
    EXPECT_EQ(CSSrcCoverage::Load(in, error), nullptr);
    EXPECT_NE(std::string(error).find("got 2"), std::string::npos);
}

TEST(CSSrcCoverage, TruncatedDatabasesAreRefused)
{
    CSSrcCoverage database;
    FillThreeFiles(database);
    const std::string bytes = Saved(database);
    CString error;
    // The whole byte string loads, so each failure below comes only from cutting it short.
    ASSERT_NE(LoadBytes(bytes, error), nullptr);

    // Every shorter prefix fails with a reason; none yields a partial database.
    for (size_t length = 0; length < bytes.size(); ++length) {
        error.Empty();
        EXPECT_EQ(LoadBytes(bytes.substr(0, length), error), nullptr) << length;
        EXPECT_FALSE(error.IsEmpty()) << length;
        if (length >= 4) {
            EXPECT_STREQ(error, "Unexpected end of the coverage database") << length;
        }
    }

    // A compressed database cut in half.
    korvantest::TempDir dir;
    const std::string path = dir.File("cut.db");
    ASSERT_EQ(database.SaveFile(path.c_str()), CSSrcCoverage::kSaved);
    const std::string compressed = korvantest::ReadFile(path);
    // Half of the gzip bytes are kept, so decompression runs out partway through the database.
    ASSERT_TRUE(korvantest::WriteFile(path, compressed.substr(0, compressed.size() / 2)));
    izipstream in(path.c_str());
    EXPECT_EQ(CSSrcCoverage::Load(in, error), nullptr);
    EXPECT_STREQ(error, "Unexpected end of the coverage database");
}

TEST(CSSrcCoverage, DamagedCountsAreRefused)
{
    const std::string header = Be(1) + Be(0) + Be(1) + Be(1) + Be(1);
    const std::string record = Be(1) + Be(0) + std::string("x.vhd", 6);
    // A count whose top bit is set reads as negative and is refused with its signed value. The
    // exception value count must be even, since it holds pairs. Sort key 7 is not a valid key. A
    // name with no terminator runs off the end. The 0x80000000 case sits in the word after an
    // empty file list and an empty exception list, where the reserved count goes.
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        // A line count far beyond the data: nothing is allocated for it.
        {header + Be(1) + record + Be(0x7FFFFFFF) + Be(1) + Be(2),
         "Unexpected end of the coverage database"},
        {header + Be(0x7FFFFFFF) + record, "Unexpected end of the coverage database"},
        {header + Be(0xFFFFFFFB), "Damaged coverage database: count -5"},
        {header + Be(1) + record + Be(0xFFFFFFFF), "Damaged coverage database: count -1"},
        {header + Be(1) + record + Be(0) + Be(3) + Be(1) + Be(2) + Be(3),
         "Damaged coverage database: odd exception count 3"},
        {header + Be(0) + Be(0) + Be(0x80000000), "Damaged coverage database: count -2147483648"},
        {Be(1) + Be(7) + Be(1) + Be(1) + Be(1) + Be(0),
         "Damaged coverage database: sort keys 7 and 1"},
        {header + Be(1) + Be(1) + Be(0) + "no terminator",
         "Unexpected end of the coverage database"},
    };
    for (const auto& c : cases) {
        CString error;
        EXPECT_EQ(LoadBytes(c.bytes, error), nullptr) << c.error;
        EXPECT_STREQ(error, c.error);
    }
}

TEST(CSSrcCoverage, SaveFileFailureKeepsTheOldFile)
{
    korvantest::TempDir dir;
    CSSrcCoverage database;
    FillThreeFiles(database);
    // A missing directory means the temporary file cannot be created, which is reported as
    // kCouldNotOpen.
    EXPECT_EQ(database.SaveFile(dir.File("no/such/dir/cov.db").c_str()),
              CSSrcCoverage::kCouldNotOpen);

    // A directory in the database's place cannot be replaced: the rename fails and the
    // temporary file goes away.
    std::filesystem::create_directories(dir.File("taken/inner"));
    EXPECT_EQ(database.SaveFile(dir.File("taken").c_str()), CSSrcCoverage::kWriteFailed);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken/inner")));
    // Only "taken" is left in the directory, so no temporary file remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}
