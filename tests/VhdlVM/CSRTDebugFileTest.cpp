// The debug line table: one record per line with every marker of the line, the sorted
// index and the searches the front end uses, copies of records, and the source-file
// numbers that get no table.
#include <gtest/gtest.h>

#include "VMTestKit.h"
#include "VhdlVM/CSRTDebugFile.h"
#include "VhdlVM/CSRTKernel.h"

namespace {

using namespace vmtest;

std::vector<int> Lines(const CSRTDebugFile &file)
{
    std::vector<int> lines;
    for (int i = 0; i < file.GetNumLines(); ++i)
        lines.push_back(file.GetLineInfo(i)->GetLineNum());
    return lines;
}

TEST(CSRTDebugFile, OneRecordPerLineWithEveryMarkerOfTheLine)
{
    CSRTDebugFile file(1, "a.vhd");
    short code[8] = {};
    CSRTDbgLineInfo *first = file.InsertCode(CSRTDbgLineInfo(code, 20));
    CSRTDbgLineInfo *second = file.InsertCode(CSRTDbgLineInfo(code + 5, 20));
    EXPECT_EQ(first, second);
    ASSERT_EQ(first->GetNumMarkers(), 2);
    EXPECT_EQ(first->GetMarkerAt(0), code);
    EXPECT_EQ(first->GetMarkerAt(1), code + 5);

    // Out of order, lines end up sorted; a line before every other goes first.
    file.InsertCode(CSRTDbgLineInfo(code + 1, 5));
    file.InsertCode(CSRTDbgLineInfo(code + 2, 12));
    file.InsertCode(CSRTDbgLineInfo(code + 3, 12));
    EXPECT_EQ(Lines(file), (std::vector<int>{5, 12, 20}));
    EXPECT_EQ(file.FindCode(12)->GetNumMarkers(), 2);
    EXPECT_EQ(file.FindCode(13), nullptr);

    // A breakpoint on a line without code goes to the next line with code.
    EXPECT_EQ(file.FindClosestCode(12)->GetLineNo(), 12);
    EXPECT_EQ(file.FindClosestCode(13)->GetLineNo(), 20);
    EXPECT_EQ(file.FindClosestCode(1)->GetLineNo(), 5);
    EXPECT_EQ(file.FindClosestCode(21), nullptr);
    EXPECT_EQ(CSRTDebugFile(2, "empty.vhd").FindClosestCode(1), nullptr);

    // Counts only grow.
    first->IncExecCount();
    first->IncExecCount();
    EXPECT_EQ(file.FindCode(20)->GetExecCount(), 2);
}

TEST(CSRTDebugFile, ACopyOwnsItsMarkers)
{
    short code[4] = {};
    auto several = std::make_unique<CSRTDbgLineInfo>(code, 7);
    several->AddCodeIndex(code + 1);
    several->AddCodeIndex(code + 2);
    several->IncExecCount();
    const CSRTDbgLineInfo copy(*several);
    several.reset();
    EXPECT_EQ(copy.GetLineNum(), 7);
    EXPECT_EQ(copy.GetExecCount(), 1);
    ASSERT_EQ(copy.GetNumMarkers(), 3);
    EXPECT_EQ(copy.GetMarkerAt(2), code + 2);

    const CSRTDbgLineInfo single(code + 3, 8);
    EXPECT_EQ(CSRTDbgLineInfo(single).GetMarkerAt(0), code + 3);
    EXPECT_EQ(single.GetNumMarkers(), 1);
}

TEST(CSRTDebugFile, TablesOnlyForFilesTheLibrariesKnow)
{
    short code[2] = {};
    const int known = SourceNumber("dbg_known.vhd");
    CSRTDbgLineInfo *record = CSRTDebugFile::InsertCode(known, CSRTDbgLineInfo(code, 3));
    ASSERT_NE(record, nullptr);
    CSRTDebugFile *file = CSRTDebugFile::GetDbgFileInfoById(known);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetId(), known);
    EXPECT_TRUE(rttest::Contains(std::string(file->GetName()), "dbg_known.vhd"));
    EXPECT_EQ(file->FindCode(3), record);
    EXPECT_GT(CSRTDebugFile::GetNumDbgFiles(), known);

    EXPECT_EQ(CSRTDebugFile::InsertCode(65535, CSRTDbgLineInfo(code, 3)), nullptr);
    EXPECT_EQ(CSRTDebugFile::GetDbgFileInfoById(-1), nullptr);
    EXPECT_EQ(CSRTDebugFile::GetDbgFileInfoById(60000), nullptr) << "no such file";
}

TEST(CSRTDebugFile, TheDesignsCleanUpForgetsItsMarkers)
{
    // The code that the markers lie in goes with the design; a breakpoint set on the next
    // design's line must not reach it.
    short code[2] = {};
    const int known = SourceNumber("dbg_cleaned.vhd");
    CSRTDebugFile::InsertCode(known, CSRTDbgLineInfo(code, 9));
    CSRTKernel::Cleanup();
    CSRTDebugFile *file = CSRTDebugFile::GetDbgFileInfoById(known);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetNumLines(), 0);
    EXPECT_EQ(file->FindClosestCode(1), nullptr);
}

} // namespace
