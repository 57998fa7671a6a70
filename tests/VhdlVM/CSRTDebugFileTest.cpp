// The debug line table: entries merged by line, kept sorted when lines come out of order
// (also across index pages), breakpoints on the nearest line with code, files without a
// table, and markers found again for the leak report. The tables live as long as the
// process, so every scenario runs in a child of its own.
#include <gtest/gtest.h>

#include <string>

#include "SourceFileTestKit.h"
#include "TestSupport.h"
#include "VhdlVM/CSRTDebugFile.h"
#include "VhdlVM/CSRTKernel.h"

namespace {

using korvantest::RunInChildForText;
using rttest::Marker;
using rttest::SourceNumber;

// "line:markers" of every entry of the table, in index order.
std::string Lines(const CSRTDebugFile *file)
{
    std::string text;
    for (int i = 0; i < file->GetNumLines(); ++i) {
        const CSRTDbgLineInfo *entry = file->GetLineInfo(i);
        text += (text.empty() ? "" : " ") + std::to_string(entry->GetLineNum()) + ":" +
                std::to_string(entry->GetNumMarkers());
    }
    return text;
}

TEST(CSRTDebugFile, MarkersOfOneLineShareAnEntryAndBreakpointsFindTheNextLineWithCode)
{
    EXPECT_EQ(RunInChildForText([] {
                  const int number = SourceNumber("top.vhd");
                  CSRTDbgLineInfo *ten = CSRTDebugFile::InsertCode(number, {Marker(0), 10});
                  // A second process with code on line 10.
                  CSRTDbgLineInfo *again = CSRTDebugFile::InsertCode(number, {Marker(1), 10});
                  CSRTDebugFile::InsertCode(number, {Marker(2), 14});
                  CSRTDebugFile *file = CSRTDebugFile::GetDbgFileInfoById(number);
                  ten->IncExecCount();
                  ten->IncExecCount();
                  std::string text = std::string(file->GetName()) + " " + Lines(file) + "\n";
                  text += std::to_string(again == ten) + " " +
                          std::to_string(ten->GetMarkerAt(1) == Marker(1)) + " count " +
                          std::to_string(file->FindCode(10)->GetExecCount()) + "\n";
                  for (int line : {9, 10, 12, 14, 15}) {
                      const CSRTDbgLineInfo *closest = file->FindClosestCode(line);
                      const CSRTDbgLineInfo *exact = file->FindCode(line);
                      text += std::to_string(line) + "->" +
                              (closest ? std::to_string(closest->GetLineNum()) : "none") +
                              (exact ? " exact" : "") + "\n";
                  }
                  return text;
              }),
              "top.vhd 10:2 14:1\n"
              "1 1 count 2\n"
              "9->10\n10->10 exact\n12->14\n14->14 exact\n15->none\n");
}

TEST(CSRTDebugFile, LinesRegisteredOutOfOrderEndSortedAcrossIndexPages)
{
    EXPECT_EQ(RunInChildForText([] {
                  const int number = SourceNumber("order.vhd");
                  for (int line : {5, 20, 12, 20})
                      CSRTDebugFile::InsertCode(number, {Marker(line), line});
                  CSRTDebugFile *file = CSRTDebugFile::GetDbgFileInfoById(number);
                  std::string text = Lines(file) + "\n";

                  // 600 lines from the last down: every insertion shifts the index, whose
                  // pages hold 256 entries; the entries themselves never move.
                  const int other = SourceNumber("reverse.vhd");
                  CSRTDbgLineInfo *last = CSRTDebugFile::InsertCode(other, {Marker(0), 1000});
                  for (int line = 999; line >= 400; --line)
                      CSRTDebugFile::InsertCode(other, {Marker(line), line});
                  CSRTDebugFile *reverse = CSRTDebugFile::GetDbgFileInfoById(other);
                  bool sorted = reverse->GetNumLines() == 601;
                  for (int i = 0; sorted && i < reverse->GetNumLines(); ++i)
                      sorted = reverse->GetLineInfo(i)->GetLineNum() == 400 + i;
                  text += std::to_string(sorted) + " " +
                          std::to_string(reverse->FindCode(1000) == last) + " " +
                          std::to_string(reverse->FindCode(655)->GetMarkerAt(0) == Marker(655));
                  return text;
              }),
              "5:1 12:1 20:2\n1 1 1");
}

TEST(CSRTDebugFile, NumbersWithoutAFileHaveNoTable)
{
    EXPECT_EQ(RunInChildForText([] {
                  const int known = SourceNumber("known.vhd");
                  std::string text;
                  for (int number : {65535, known + 7, -1})
                      text += std::to_string(CSRTDebugFile::InsertCode(number, {Marker(0), 3}) ==
                                             nullptr);
                  text += " " + std::to_string(CSRTDebugFile::GetNumDbgFiles() == known + 8);
                  return text;
              }),
              "111 1");
}

TEST(CSRTDebugFile, AMarkerIsFoundWithItsFileAndLine)
{
    EXPECT_EQ(RunInChildForText([] {
                  const int first = SourceNumber("a.vhd");
                  const int second = SourceNumber("b.vhd");
                  CSRTDebugFile::InsertCode(first, {Marker(1), 4});
                  CSRTDebugFile::InsertCode(second, {Marker(2), 7});
                  CSRTDebugFile::InsertCode(second, {Marker(3), 7});
                  std::string text;
                  for (int n : {3, 1, 9}) {
                      CSRTDbgLineInfo *entry = nullptr;
                      const CSRTDebugFile *file = CSRTDebugFile::FindMarker(Marker(n), entry);
                      text += file ? std::string(file->GetName()) + ":" +
                                         std::to_string(entry->GetLineNum()) + " "
                                   : std::string("none");
                  }
                  return text;
              }),
              "b.vhd:7 a.vhd:4 none");
}

TEST(CSRTDebugFile, TheDesignsCleanUpForgetsItsMarkers)
{
    // The code the markers lie in goes with the design; a breakpoint set on a line of the
    // next design must not reach it.
    EXPECT_EQ(RunInChildForText([] {
                  const int number = SourceNumber("cleaned.vhd");
                  CSRTDebugFile::InsertCode(number, {Marker(5), 9});
                  CSRTKernel::Cleanup();
                  CSRTDbgLineInfo *entry = nullptr;
                  const CSRTDebugFile *file = CSRTDebugFile::GetDbgFileInfoById(number);
                  return std::to_string(file->GetNumLines()) + " " +
                         std::to_string(CSRTDebugFile::FindMarker(Marker(5), entry) == nullptr);
              }),
              "0 1");
}

} // namespace
