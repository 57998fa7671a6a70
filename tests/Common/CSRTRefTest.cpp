// Run-time arena and compressed references: round trips at both ends of the range,
// null, and addresses or references outside the range as internal errors.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "Common/CSError.h"
#include "Common/CSMemoryHeap.h"
#include "Common/CSRTRef.h"
#include "TestSupport.h"

namespace {

// Each test routes CSError output into m_out, so an internal error's text can be searched.
// ExpectInternalError counts on a failing step throwing korvantest::ExitCalled, and the test then
// carries on; m_exit is held for the fixture's whole life.
class CSRTRefTest : public ::testing::Test {
protected:
    void SetUp() override { CSError::InstallStream(&m_out); }
    void TearDown() override
    {
        CSError::UnInstallStream();
        // The stream is detached and the recorded errors are cleared after each test, so one
        // test's errors never reach the next.
        CSError::ClearErrors();
    }
    void ExpectInternalError(const std::function<void()>& step, const char* text)
    {
        // The stream is emptied before each step, so the searches below only see that step's
        // message.
        m_out.str("");
        EXPECT_THROW(step(), korvantest::ExitCalled);
        EXPECT_NE(m_out.str().find(std::string("Internal Error: ")), std::string::npos);
        EXPECT_NE(m_out.str().find(text), std::string::npos) << m_out.str();
    }

    std::ostringstream m_out;
    korvantest::ScopedThrowingExit m_exit;
};

TEST_F(CSRTRefTest, FirstAndLastBlockOfTheArenaRoundTrip)
{
    CSRTArena& arena = CSRTArena::Instance();
    // The offsets below assume the singleton reserves exactly kProcessReserve bytes.
    ASSERT_EQ(arena.GetReservedBytes(), CSRTArena::kProcessReserve);
    // The first usable block sits right after the guard granule. References are byte offsets
    // shifted right by 3, so this block encodes as kGranule >> 3 and no valid reference is
    // smaller.
    char* first = arena.GetBase() + CSRTArena::kGranule;
    // This is the last 8-byte word. Its offset, reserve - 8, shifted by 3 gives 0xFFFFFFFF only
    // when the reserve is 2^35 bytes: (2^35 - 8) / 8 = 2^32 - 1.
    char* last = arena.GetBase() + arena.GetReservedBytes() - 8;
    EXPECT_EQ(CSRTRefCodec::Encode(first), CSRTArena::kGranule >> 3);
    EXPECT_EQ(CSRTRefCodec::Encode(last), 0xFFFFFFFFu) << "32 GiB is exactly the 32-bit reach";
    EXPECT_EQ(CSRTRefCodec::Decode(CSRTRefCodec::Encode(first)), first);
    EXPECT_EQ(CSRTRefCodec::Decode(CSRTRefCodec::Encode(last)), last);
    EXPECT_EQ(CSRTRef<char>(last).Get(), last);
}

TEST_F(CSRTRefTest, ZeroIsNullBothWays)
{
    // Raw value 0 is kept for null. The guard granule means no real object has offset 0.
    EXPECT_EQ(CSRTRefCodec::Decode(0), nullptr);
    EXPECT_EQ(CSRTRefCodec::Encode(nullptr), 0u);
    CSRTRef<int> empty;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_EQ(CSRTRef<int>(nullptr), empty);
    // A raw value of 0 turned into a reference must also read back as null.
    EXPECT_EQ(CSRTRef<int>::FromRaw(0).Get(), nullptr);
}

TEST_F(CSRTRefTest, AddressesOutsideTheArenaAreInternalErrors)
{
    CSRTArena& arena = CSRTArena::Instance();
    int onStack = 0;
    auto heapObject = std::make_unique<long>(1);
    // Each address fails a different check: stack, C++ heap, the guard granule's start and last
    // word, one past the end, and an address inside the range but not 8-aligned.
    char* outside[] = {
        reinterpret_cast<char*>(&onStack),
        reinterpret_cast<char*>(heapObject.get()),
        arena.GetBase(),                                    // the guard granule
        arena.GetBase() + CSRTArena::kGranule - 8,          // its last word
        arena.GetBase() + arena.GetReservedBytes(),         // one past the end
        arena.GetBase() + CSRTArena::kGranule + 4,          // not 8-aligned
    };
    for (char* address : outside) {
        ExpectInternalError([&] { CSRTRefCodec::Encode(address); },
                            "run-time object outside the run-time heap's address range");
    }
    // Raw values 1 and (kGranule >> 3) - 1 decode into the guard granule, so both are refused.
    // Value 0 is left out because it means null.
    for (DWORD ref : {1u, static_cast<DWORD>((CSRTArena::kGranule >> 3) - 1)}) {
        ExpectInternalError([&] { CSRTRefCodec::Decode(ref); },
                            "run-time reference outside the run-time heap's address range");
    }
}

TEST_F(CSRTRefTest, RunTimeHeapBlocksEncodeAndDecode)
{
    // Blocks from CSMemoryHeap lie inside the arena, as the round trips below require.
    CSMemoryHeap heap;
    struct Value {
        int64_t number;
        // A compressed reference stored inside an object links it to another block in the same
        // heap.
        CSRTRef<Value> next;
    };
    auto* a = static_cast<Value*>(heap.Malloc(sizeof(Value)));
    auto* b = static_cast<Value*>(heap.Malloc(sizeof(Value)));
    a->number = 1;
    a->next = CSRTRef<Value>(b);
    b->number = 2;
    b->next = CSRTRef<Value>();
    EXPECT_EQ(a->next.Get(), b);
    EXPECT_EQ(a->next.Get()->number, 2);
    EXPECT_TRUE(b->next.IsNull());
    // The raw value of a non-null reference is never 0, and rebuilding from it gives back b.
    EXPECT_NE(a->next.GetRaw(), 0u);
    EXPECT_EQ(CSRTRef<Value>::FromRaw(a->next.GetRaw()).Get(), b);
    heap.CleanHeap(1);
}

TEST_F(CSRTRefTest, ArenaCommitsZeroedChunksAndReusesReturnedRanges)
{
    // This is a private arena of four granules. The first is the guard, which leaves three
    // granules to commit.
    CSRTArena arena(4 * CSRTArena::kGranule); // a guard and three granules
    // A 1-byte request is rounded up to a whole granule. This first chunk starts just after the
    // guard.
    auto* a = static_cast<char*>(arena.CommitChunk(1)); // rounded to one granule
    auto* b = static_cast<char*>(arena.CommitChunk(2 * CSRTArena::kGranule));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a, arena.GetBase() + CSRTArena::kGranule);
    // a holds one granule and b holds two, so the three usable granules are taken. A further
    // request returns nullptr rather than raising an error.
    EXPECT_EQ(arena.CommitChunk(CSRTArena::kGranule), nullptr) << "the range is used up";
    // The committed total counts rounded sizes: 1 + 2 granules.
    EXPECT_EQ(arena.GetCommittedBytes(), 3 * CSRTArena::kGranule);
    // Both chunks are filled with nonzero bytes so the zero checks after recommitting mean
    // something.
    std::memset(a, 0x77, CSRTArena::kGranule);
    std::memset(b, 0x66, 2 * CSRTArena::kGranule);

    arena.ReleaseChunk(a, CSRTArena::kGranule);
    // The only free range is a's granule, so the same address comes back.
    auto* again = static_cast<char*>(arena.CommitChunk(CSRTArena::kGranule));
    EXPECT_EQ(again, a);
    EXPECT_EQ(again[0], 0) << "a recommitted range starts zeroed";
    EXPECT_EQ(again[CSRTArena::kGranule - 1], 0);

    // Returned neighbours merge, so one larger chunk fits where two small ones were.
    arena.ReleaseChunk(again, CSRTArena::kGranule);
    // Both returned ranges sit next to each other from a onward, and the committed total drops to
    // 0.
    arena.ReleaseChunk(b, 2 * CSRTArena::kGranule);
    EXPECT_EQ(arena.GetCommittedBytes(), 0u);
    // Three granules only fit if the two returned ranges were merged into one starting at a.
    EXPECT_EQ(arena.CommitChunk(3 * CSRTArena::kGranule), a);

    // The guard granule was never committed, so giving it back is refused as an internal error.
    ExpectInternalError([&] { arena.ReleaseChunk(arena.GetBase(), CSRTArena::kGranule); },
                        "chunk given back outside the run-time arena");
}

} // namespace
