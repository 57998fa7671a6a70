// The analyser's heap on large pages: what the heap grows by after the run's start is marked
// for transparent large pages, and the large page after the one its furthest block reaches is
// committed ahead.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "PageResidency.h"
#include "Zorak/CSBlockPool.h"
#include "Zorak/CSHeapPages.h"

namespace {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool largePages = false; // VmFlags holds "hg": marked for transparent large pages
};

// The process's mappings, as /proc/self/smaps lists them.
std::vector<Mapping> Mappings()
{
    std::vector<Mapping> mappings;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (line.rfind("VmFlags:", 0) == 0 && !mappings.empty()) {
            mappings.back().largePages = (line + " ").find(" hg ") != std::string::npos;
        } else if (fields >> std::hex >> start >> dash >> end && dash == '-') {
            mappings.push_back({start, end, false});
        }
    }
    return mappings;
}

std::uintptr_t ProgramBreak()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

TEST(HeapPagesTest, WhatTheHeapGrowsByIsMarkedForLargePages)
{
    struct stat info {};
    if (stat("/sys/kernel/mm/transparent_hugepage", &info) != 0)
        GTEST_SKIP() << "the kernel has no transparent large pages";
    CSHeapPages::GrowInLargeSteps();
    const std::uintptr_t before = ProgramBreak();
    // Small blocks, as the analyser's nodes are: the allocator takes them from the heap's top.
    std::vector<std::unique_ptr<char[]>> blocks;
    for (unsigned long taken = 0; taken < 2 * CSHeapPages::kGrowthStep; taken += 4000)
        blocks.emplace_back(new char[4000]);
    CSHeapPages::AdviseGrownHeap();
    const std::uintptr_t after = ProgramBreak();
    if (after == before)
        GTEST_SKIP() << "the allocator does not take its memory from the program break";

    EXPECT_GE(after - before, 2 * CSHeapPages::kGrowthStep);
    int covering = 0;
    for (const Mapping &mapping : Mappings()) {
        if (mapping.end <= before || mapping.start >= after)
            continue;
        ++covering;
        EXPECT_TRUE(mapping.largePages) << std::hex << mapping.start << "-" << mapping.end;
    }
    EXPECT_GT(covering, 0);
}

TEST(HeapPagesTest, TheLargePageAfterTheOneTheFurthestBlockReachesIsCommittedAhead)
{
    // Only the next large page (and the rest of the block's): the peak memory grows by one at
    // most.
    if (!KernelCommitsOnRequest() || !std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "the kernel does not commit large pages on request";
    CSBlockPool committer(64 * CSBlockPool::kPieceBytes, CSBlockPool::Pages::Large);
    ASSERT_NE(committer.Take(16), nullptr);
    const std::uintptr_t start = ProgramBreak();
    CSHeapPages::GrowInLargeSteps();
    // Blocks up to the break the test started at: above it the heap's pages are untouched.
    std::vector<std::unique_ptr<char[]>> blocks;
    do {
        blocks.emplace_back(new char[4000]);
    } while (reinterpret_cast<std::uintptr_t>(blocks.back().get()) < start);
    CSHeapPages::AdviseGrownHeap();
    // Blocks handed out, as the program's allocator notes them; the one at hand.
    const auto take = [&] {
        blocks.emplace_back(new char[4000]);
        CSHeapPages::NoteBlock(blocks.back().get(), 4000, committer);
        return blocks.back().get();
    };
    const auto end = reinterpret_cast<std::uintptr_t>(take() + 4000);
    const std::uintptr_t ahead = NextLargePage(reinterpret_cast<void *>(end));
    if (ahead + 2 * kLargePage > ProgramBreak())
        GTEST_SKIP() << "the allocator does not take its memory from the program break";
    // The rest of the block's large page too: the heap's first one has small pages.
    const std::uintptr_t rest = end / getpagesize() * getpagesize();
    EXPECT_TRUE(CommittedSoon(rest, ahead - rest));
    EXPECT_TRUE(CommittedSoon(ahead));
    EXPECT_FALSE(Committed(ahead + kLargePage));
    // Blocks into the page committed: the page after it follows.
    while (reinterpret_cast<std::uintptr_t>(take()) < ahead) {
    }
    EXPECT_TRUE(CommittedSoon(ahead + kLargePage));
    EXPECT_FALSE(Committed(ahead + 2 * kLargePage));
}

} // namespace
