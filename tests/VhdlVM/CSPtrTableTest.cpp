// The pointer table of pointer operands: null, round trips across pages, indices never
// handed out, and one thread reading what another adds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include "Common/CSError.h"
#include "TestSupport.h"
#include "VhdlVM/CSPtrTable.h"

namespace {

TEST(CSPtrTable, NullIsIndexZeroAndIndicesNameTheirAddressForGood)
{
    // Index 0 is kept for the null pointer, so Add(nullptr) returns 0 and Get(0) returns nullptr.
    EXPECT_EQ(CSPtrTable::Add(nullptr), 0u);
    EXPECT_EQ(CSPtrTable::Get(0), nullptr);

    // More entries than one page holds, so that indices cross a page boundary.
    static int objects[CSPtrTable::kPageEntries + 10];
    std::vector<DWORD> indices;
    for (int &object : objects)
        indices.push_back(CSPtrTable::Add(&object));
    // Each Add returns the previous index plus one, including where the indices cross into the
    // next page.
    for (size_t i = 1; i < indices.size(); ++i)
        ASSERT_EQ(indices[i], indices[i - 1] + 1);
    for (size_t i = 0; i < indices.size(); ++i)
        ASSERT_EQ(CSPtrTable::Get(indices[i]), &objects[i]);
    // GetCount is one past the last index handed out.
    EXPECT_EQ(CSPtrTable::GetCount(), indices.back() + 1);
    // A pointer already in the table gets a new index, not its old one.
    EXPECT_NE(CSPtrTable::Add(&objects[0]), indices[0]) << "the table only appends";
}

TEST(CSPtrTable, AnIndexNeverHandedOutIsAnInternalError)
{
    // Within this scope an internal error's exit throws ExitCalled, so the test can catch it.
    korvantest::ScopedThrowingExit exitThrows;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    // GetCount() is the first index not yet handed out, so it counts as never handed out.
    EXPECT_THROW(CSPtrTable::Get(CSPtrTable::GetCount()), korvantest::ExitCalled);
    EXPECT_THROW(CSPtrTable::Get(0xFFFFFFFFu), korvantest::ExitCalled);
    CSError::UnInstallStream();
    EXPECT_NE(reports.str().find("Bad pointer table index"), std::string::npos);
}

TEST(CSPtrTable, AReaderSeesWhatAnotherThreadAdded)
{
    constexpr int kCount = 20000;
    static int objects[kCount];
    std::atomic<int> published{0};
    std::vector<DWORD> indices(kCount);
    std::atomic<bool> mismatch{false};

    // The writer stores each index before publishing the count with release order. The reader's
    // acquire load then guarantees that indices[seen] is visible for every seen below ready.
    auto writer = std::async(std::launch::async, [&] {
        for (int i = 0; i < kCount; ++i) {
            indices[i] = CSPtrTable::Add(&objects[i]);
            published.store(i + 1, std::memory_order_release);
        }
    });
    auto reader = std::async(std::launch::async, [&] {
        // The reader spins until it has checked all kCount entries.
        for (int seen = 0; seen < kCount;) {
            const int ready = published.load(std::memory_order_acquire);
            for (; seen < ready; ++seen) {
                if (CSPtrTable::Get(indices[seen]) != &objects[seen])
                    mismatch = true;
            }
        }
    });
    // A 20-second wait on each task turns a hang into a failure.
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "watchdog";
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "watchdog";
    EXPECT_FALSE(mismatch);
}

} // namespace
