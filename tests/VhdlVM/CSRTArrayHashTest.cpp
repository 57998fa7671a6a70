// The table of interned constant arrays: sharing equal arrays, copies of shared ones,
// removal, growth, and the references it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RuntimeTestKit.h"
#include "VhdlVM/CSRTArrayHash.h"

namespace {

using rttest::Bytes;

// Tests get a fresh table each; TearDown empties it and expects the size to be 4096 again, also
// after the growth test has doubled it.
class CSRTArrayHashTest : public rttest::RuntimeTest {
protected:
    void TearDown() override
    {
        m_table.RemoveAll();
        EXPECT_EQ(m_table.GetCount(), 0u);
        EXPECT_EQ(m_table.GetSize(), 4096u);
        rttest::RuntimeTest::TearDown();
    }

    CSRTArrayHash m_table;
};

TEST_F(CSRTArrayHashTest, EqualArraysShareTheFirstOne)
{
    // AddToHash takes over the caller's reference and returns the array in the table with one
    // reference for the caller and one for the table.
    CSRTArray *first = m_table.AddToHash(Bytes("abc"));
    EXPECT_TRUE(first->IsHashed());
    EXPECT_EQ(first->GetRefCnt(), 2) << "the caller's and the table's";
    long live = rttest::LiveHeapObjects();
    // Bytes allocates inside the call and the live count is unchanged afterwards, so AddToHash
    // frees an equal array and returns the stored one with one more reference.
    CSRTArray *second = m_table.AddToHash(Bytes("abc"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetRefCnt(), 3);
    EXPECT_EQ(rttest::LiveHeapObjects(), live) << "the second array is gone";

    // Equal elements with other bounds, 3 downto 1, make a second entry.
    CSRTArray *otherBounds = m_table.AddToHash(Bytes("abc", {3, -1, 1}));
    EXPECT_NE(otherBounds, first) << "interning keeps bounds";
    EXPECT_EQ(m_table.GetCount(), 2u);

    first->Deref();
    second->Deref();
    otherBounds->Deref();
}

TEST_F(CSRTArrayHashTest, AnArrayWithOtherHoldersIsCopiedIntoTheTable)
{
    CSRTByteArray *shared = Bytes("xyz");
    shared->Ref(); // another holder
    // The array has a count of 2, so the table interns a copy; the caller's reference moves to the
    // copy.
    CSRTArray *interned = m_table.AddToHash(shared);
    EXPECT_NE(interned, shared);
    EXPECT_EQ(shared->GetRefCnt(), 1) << "the caller's reference went to the copy";
    EXPECT_FALSE(shared->IsHashed());
    EXPECT_EQ(interned->GetRefCnt(), 2);
    shared->Deref();
    interned->Deref();
}

TEST_F(CSRTArrayHashTest, InterningAnInternedArrayAddsNoReference)
{
    CSRTArray *interned = m_table.AddToHash(Bytes("abc"));
    EXPECT_EQ(m_table.AddToHash(interned), interned);
    EXPECT_EQ(interned->GetRefCnt(), 2);
    interned->Deref();
    long live = rttest::LiveHeapObjects();
    // Once the caller's reference is dropped, the table's is the last one, and removal frees the
    // array.
    m_table.RemoveFromHash(interned);
    EXPECT_LT(rttest::LiveHeapObjects(), live) << "the table held the last reference";
}

TEST_F(CSRTArrayHashTest, RemovalDropsTheTablesReferenceOnly)
{
    CSRTArray *interned = m_table.AddToHash(Bytes("abc"));
    m_table.RemoveFromHash(interned);
    EXPECT_FALSE(interned->IsHashed());
    EXPECT_EQ(interned->GetRefCnt(), 1);
    EXPECT_EQ(m_table.GetCount(), 0u);
    m_table.RemoveFromHash(interned); // not there: nothing happens
    EXPECT_EQ(interned->GetRefCnt(), 1);
    // The array has a single holder again, so it is put in as it is rather than copied.
    CSRTArray *again = m_table.AddToHash(interned);
    EXPECT_EQ(again, interned) << "a free slot past the deleted marker";
    again->Deref();
}

TEST_F(CSRTArrayHashTest, GrowsPastThreeQuartersAndKeepsEveryEntry)
{
    std::vector<CSRTArray *> entries;
    // 3100 entries pass three quarters of 4096 (3072) and the table doubles to 8192. They stay
    // below three quarters of 8192 (6144), so it grows only once.
    for (int i = 0; i < 3100; ++i) {
        int32_t value = i;
        // A one-element array over 0 to 0 whose element is filled from value, so each entry is
        // distinct.
        auto *array =
            new CSRTIntArray(1, rttest::Ranges({{0, 1, 0}}), 0, CSRTData_Int, nullptr, &value);
        entries.push_back(m_table.AddToHash(array));
        entries.back()->Deref();
    }
    EXPECT_EQ(m_table.GetSize(), 8192u);
    EXPECT_EQ(m_table.GetCount(), 3100u);
    // Every 97th value is looked up by interning an equal probe. The probe is freed, and the
    // stored entry comes back with a reference, which is then dropped.
    for (int i = 0; i < 3100; i += 97) {
        auto *probe = rttest::Ints({{0, 1, 0}}, {i});
        CSRTArray *found = m_table.AddToHash(probe);
        EXPECT_EQ(found, entries[static_cast<size_t>(i)]);
        found->Deref();
    }
}

} // namespace
