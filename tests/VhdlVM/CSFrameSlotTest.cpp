// Typed frame slots: the halves of 64-bit values, reals, and run-time objects held as
// compressed references.
#include <gtest/gtest.h>

#include "RuntimeTestKit.h"
#include "VhdlVM/CSFrameSlot.h"

namespace {

TEST(CSFrameSlot, SixtyFourBitValuesKeepTheLowHalfInTheLowerSlot)
{
    // The third slot is filled so the test sees that a 64-bit write touches only two slots.
    DWORD slots[3] = {0, 0, 0xAAAAAAAAu};
    CSFrameSlot::SetBigInt(slots, 0x1122334455667788LL);
    EXPECT_EQ(slots[0], 0x55667788u);
    EXPECT_EQ(slots[1], 0x11223344u);
    EXPECT_EQ(slots[2], 0xAAAAAAAAu);
    EXPECT_EQ(CSFrameSlot::GetBigInt(slots), 0x1122334455667788LL);

    // The value is written at an odd slot, so the two halves need not be 8-byte aligned.
    CSFrameSlot::SetBigInt(slots + 1, -2); // 4-byte aligned only
    EXPECT_EQ(CSFrameSlot::GetBigInt(slots + 1), -2);
    CSFrameSlot::SetReal(slots, -0.1);
    EXPECT_EQ(CSFrameSlot::GetReal(slots), -0.1);
    // The real's bit pattern in the same two slots reads back as the 64-bit integer shown.
    EXPECT_EQ(CSFrameSlot::GetBigInt(slots), static_cast<int64_t>(0xBFB999999999999AULL));
    // A 32-bit write fills only the lower slot.
    CSFrameSlot::SetInt(slots, -1);
    EXPECT_EQ(slots[0], 0xFFFFFFFFu);
    EXPECT_EQ(CSFrameSlot::GetInt(slots), -1);
}

class CSFrameSlotObjects : public rttest::RuntimeTest {};

TEST_F(CSFrameSlotObjects, RunTimeObjectsAreCompressedReferences)
{
    CSRTIntArray *array = rttest::Ints({{0, 1, 1}}, {4, 5});
    // The slot starts with all bits set, so the written reference is visible.
    DWORD slot = 0xFFFFFFFFu;
    CSFrameSlot::SetObject(&slot, array);
    // The slot holds the compressed reference, not the pointer itself.
    EXPECT_EQ(slot, CSRTRef<CSRTIntArray>(array).GetRaw());
    EXPECT_EQ(CSFrameSlot::GetObject<CSRTIntArray>(&slot), array);
    // A null object is stored as 0 and reads back as null.
    CSFrameSlot::SetObject<CSRTIntArray>(&slot, nullptr);
    EXPECT_EQ(slot, 0u);
    EXPECT_EQ(CSFrameSlot::GetObject<CSRTIntArray>(&slot), nullptr);
    // Drops the test's reference to the array.
    array->Deref();

    int outside = 0;
    // A pointer to a stack variable lies outside the run-time heap. Storing it reports an error
    // and exits, which the test kit turns into ExitCalled.
    EXPECT_THROW(CSFrameSlot::SetObject(&slot, &outside), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "outside the run-time heap"));
}

} // namespace
