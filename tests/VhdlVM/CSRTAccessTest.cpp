// ACCESS cells: reads checked by kind and liveness, handles that name one cell only (also
// once its slot holds another), the composites that cells hold, and the leak report.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "RuntimeTestKit.h"
#include "SourceFileTestKit.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTDebugFile.h"
#include "VhdlVM/CSRunCode.h"
#include "VhdlVM/CSSimException.h"

namespace {

using namespace rttest;

constexpr const char *kBadAccess = "Error: CSSIM0020: Access through a bad ACCESS value\n";

class CSRTAccessTest : public RuntimeTest {
protected:
    void TearDown() override
    {
        EXPECT_EQ(CSRTAccess::GetNumLive(), 0) << "cells left alive";
        RuntimeTest::TearDown();
    }

    // Runs a read that must be a bad access: the message and the bad-access exception.
    template <class Read> void ExpectBadAccess(Read read)
    {
        ClearOutput();
        try {
            read();
            ADD_FAILURE() << "no bad access";
        } catch (const CSSimException &failure) {
            EXPECT_EQ(failure.GetKind(), CSSimException::BadAccess);
        }
        EXPECT_EQ(Output(), kBadAccess);
    }
};

TEST_F(CSRTAccessTest, AReadAfterDeallocateIsABadAccess)
{
    DWORD pointer = (new CSRTAccess(5))->GetWord();
    const DWORD kept = pointer; // another access value to the same object
    EXPECT_EQ(CSRTAccess::GetSingle(CSRTAccess::FromWord(pointer)), 5);

    CSRTAccess::Deallocate(pointer);
    EXPECT_EQ(pointer, 0u);
    EXPECT_EQ(CSRTAccess::FromWord(kept), nullptr);
    ExpectBadAccess([&] { CSRTAccess::GetSingle(CSRTAccess::FromWord(kept)); });
    // Deallocating it again through the other value, too; null does nothing.
    DWORD again = kept;
    ExpectBadAccess([&] { CSRTAccess::Deallocate(again); });
    DWORD null = 0;
    CSRTAccess::Deallocate(null);
    ExpectBadAccess([] { CSRTAccess::GetFloat(nullptr); });
}

TEST_F(CSRTAccessTest, ReadsCheckTheKindOfTheCell)
{
    auto *integer = new CSRTAccess(7);
    auto *real = new CSRTAccess(2.5);
    auto *physical = new CSRTAccess(int64_t{1} << 40);
    auto *byte = new CSRTAccess;
    byte->Init(CSRTData_Byte);
    auto *access = new CSRTAccess(integer);

    EXPECT_EQ(CSRTAccess::GetSingle(integer), 7);
    EXPECT_EQ(CSRTAccess::GetFloat(real), 2.5);
    EXPECT_EQ(CSRTAccess::GetBigInt(physical), int64_t{1} << 40);
    EXPECT_EQ(CSRTAccess::GetSingle(byte), 0);
    EXPECT_EQ(CSRTAccess::FromWord(CSRTAccess::GetAccess(access)), integer);
    ExpectBadAccess([&] { CSRTAccess::GetFloat(integer); });
    ExpectBadAccess([&] { CSRTAccess::GetSingle(real); });
    ExpectBadAccess([&] { CSRTAccess::GetBigInt(integer); });
    ExpectBadAccess([&] { CSRTAccess::GetComposite(physical); });
    ExpectBadAccess([&] { CSRTAccess::GetAccess(byte); });

    // A cell made without a value is not alive until Init.
    auto *blank = new CSRTAccess;
    EXPECT_EQ(blank->IsValid(), 0);
    EXPECT_EQ(CSRTAccess::FromWord(blank->GetWord()), nullptr);
    for (CSRTAccess *cell : {integer, real, physical, byte, access, blank})
        delete cell;
}

TEST_F(CSRTAccessTest, ScalarStoresTakeTheWidthOfTheCell)
{
    auto *integer = new CSRTAccess(7);
    auto *real = new CSRTAccess(0.0);
    auto *physical = new CSRTAccess(int64_t{0});
    auto *byte = new CSRTAccess;
    byte->Init(CSRTData_Byte);
    auto *access = new CSRTAccess(static_cast<const CSRTAccess *>(nullptr));
    auto *file = new CSRTAccess(static_cast<CSRTFile *>(nullptr));

    const DWORD one[] = {static_cast<DWORD>(-5)};
    CSRTAccess::SetScalar(integer, one);
    EXPECT_EQ(CSRTAccess::GetSingle(integer), -5);
    const DWORD position[] = {3};
    CSRTAccess::SetScalar(byte, position);
    EXPECT_EQ(CSRTAccess::GetSingle(byte), 3);
    const DWORD handle[] = {integer->GetWord()};
    CSRTAccess::SetScalar(access, handle);
    EXPECT_EQ(CSRTAccess::FromWord(CSRTAccess::GetAccess(access)), integer);
    DWORD wide[2];
    CSFrameSlot::SetReal(wide, 2.5);
    CSRTAccess::SetScalar(real, wide);
    EXPECT_EQ(CSRTAccess::GetFloat(real), 2.5);
    CSFrameSlot::SetBigInt(wide, int64_t{1} << 40);
    CSRTAccess::SetScalar(physical, wide);
    EXPECT_EQ(CSRTAccess::GetBigInt(physical), int64_t{1} << 40);

    ExpectBadAccess([&] { CSRTAccess::SetScalar(file, one); });
    ExpectBadAccess([&] { CSRTAccess::SetScalar(nullptr, one); });
    for (CSRTAccess *cell : {integer, real, physical, byte, access, file})
        delete cell;
}

TEST_F(CSRTAccessTest, AHandleNamesOneCellAlsoOnceItsSlotHoldsAnother)
{
    auto *first = new CSRTAccess(1);
    const DWORD stale = first->GetWord();
    delete first;
    // Freed slots wait in a queue before they are used again: free enough of them that
    // the next cell takes the first one's slot.
    std::vector<CSRTAccess *> others;
    for (int i = 0; i < 5000; ++i)
        others.push_back(new CSRTAccess(i));
    for (CSRTAccess *cell : others)
        delete cell;
    constexpr DWORD kSlot = (DWORD{1} << CSRTAccess::kSlotIndexBits) - 1;
    CSRTAccess *reused = nullptr;
    std::vector<CSRTAccess *> fresh;
    for (int i = 0; i < 5000 && !reused; ++i) {
        fresh.push_back(new CSRTAccess(2));
        if ((fresh.back()->GetWord() & kSlot) == (stale & kSlot))
            reused = fresh.back();
    }
    ASSERT_NE(reused, nullptr) << "the slot was not used again";
    EXPECT_NE(reused->GetWord(), stale);
    EXPECT_EQ(CSRTAccess::FromWord(reused->GetWord()), reused);
    EXPECT_EQ(CSRTAccess::FromWord(stale), nullptr);
    ExpectBadAccess([&] { CSRTAccess::GetSingle(CSRTAccess::FromWord(stale)); });
    for (CSRTAccess *cell : fresh)
        delete cell;

    // Words that name no slot at all.
    for (DWORD word : {DWORD{0x03FFFFFF}, DWORD{0xFFFFFFFF}, DWORD{0x04000000}})
        EXPECT_EQ(CSRTAccess::FromWord(word), nullptr) << word;
}

TEST_F(CSRTAccessTest, ACellHoldsOneReferenceOfItsComposite)
{
    CSRTByteArray *text = Bytes("abc");
    auto *cell = new CSRTAccess(text);
    EXPECT_EQ(text->GetRefCnt(), 2);
    EXPECT_EQ(cell->GetType(), CSRTData_Array);
    CSRTComposite *read = CSRTAccess::GetComposite(cell);
    EXPECT_EQ(read, text);
    EXPECT_EQ(text->GetRefCnt(), 3);
    read->Deref();

    // The cell takes the new string's reference over and lets go of the old one.
    CSRTRecDesc *descriptor = Descriptor({CSRTData_Int});
    auto *record = new CSRTRecord(descriptor, 0);
    cell->ReplaceComposite(record);
    EXPECT_EQ(text->GetRefCnt(), 1);
    EXPECT_EQ(cell->GetType(), CSRTData_Record);

    auto *copy = new CSRTAccess;
    copy->Init(CSRTData_Int);
    *copy = *cell; // both hold the record now
    delete cell;
    EXPECT_EQ(CSRTAccess::GetComposite(copy), record);
    record->Deref();
    delete copy;
    text->Deref();
    delete descriptor;
}

TEST_F(CSRTAccessTest, NoLeakReportWithoutLiveCells)
{
    delete new CSRTAccess(3);
    CSRTAccess::CheckLeaks();
    EXPECT_EQ(Output(), "");
}

// Three records allocated in a loop on one line and an integer and a string on another stay
// alive; one cell was made outside any statement. A null string on the second line is not
// counted (WRITELINE leaves one in every LINE), but it is deleted with the others.
TEST(CSRTAccessLeaks, TheReportCountsLiveCellsByAllocatingLine)
{
    EXPECT_EQ(korvantest::RunInChildForText([] {
                  std::ostringstream out;
                  CSError::InstallStream(&out);
                  const long heapAtStart = LiveHeapObjects();
                  const int file = SourceNumber("leaks.vhd");
                  CSRTDebugFile::InsertCode(file, {Marker(1), 12});
                  CSRTDebugFile::InsertCode(file, {Marker(2), 20});
                  CSRTRecDesc *descriptor = Descriptor({CSRTData_Int, CSRTData_Float});
                  for (int i = 0; i < 3; ++i) {
                      CSCurrentStatement = Marker(1);
                      auto *record = new CSRTRecord(descriptor, 0);
                      new CSRTAccess(record);
                      record->Deref();
                  }
                  CSCurrentStatement = Marker(2);
                  new CSRTAccess(4);
                  for (const char *text : {"", "ab"}) {
                      CSRTByteArray *string = Bytes(text);
                      new CSRTAccess(string);
                      string->Deref();
                  }
                  CSCurrentStatement = nullptr;
                  new CSRTAccess(5.0);

                  CSRTAccess::CheckLeaks();
                  const long live = LiveHeapObjects() - heapAtStart;
                  CSRTAccess::CheckLeaks(); // nothing is left
                  delete descriptor;
                  return out.str() + std::to_string(CSRTAccess::GetNumLive()) + " " +
                         std::to_string(live);
              }),
              "Warning: CSSIM0017: Found 6 ACCESS type object(s) that were never deallocated\n"
              "Note: CSSIM0018: leaks.vhd: (line 12): 3 Leaked ACCESS object(s) allocated at "
              "this line\n"
              "Note: CSSIM0018: leaks.vhd: (line 20): 2 Leaked ACCESS object(s) allocated at "
              "this line\n"
              "0 0");
}

TEST_F(CSRTAccessTest, NoLeakReportForNullStringsAlone)
{
    CSRTByteArray *string = Bytes("");
    new CSRTAccess(string);
    string->Deref();
    CSRTAccess::CheckLeaks();
    EXPECT_EQ(Output(), "");
}

} // namespace
