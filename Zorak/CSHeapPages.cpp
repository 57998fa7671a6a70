// The analyser's heap on large pages (see CSHeapPages.h).
#include "Zorak/CSHeapPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "Zorak/CSBlockPool.h"

namespace {

// The program break up to which the heap is marked; null until GrowInLargeSteps.
std::uintptr_t AdvisedEnd = 0;

// The program break, or 0 where it cannot be read.
std::uintptr_t ProgramBreak()
{
    void *const end = sbrk(0);
    return end == reinterpret_cast<void *>(-1) ? 0 : reinterpret_cast<std::uintptr_t>(end);
}

} // namespace

namespace CSHeapPages {

void GrowInLargeSteps()
{
    mallopt(M_TOP_PAD, static_cast<int>(kGrowthStep));
    AdvisedEnd = ProgramBreak();
    // The heap below is not marked: no page of it is committed ahead.
    FurthestWatched = AdvisedEnd;
}

void AdviseGrownHeap()
{
    const std::uintptr_t end = ProgramBreak();
    if (AdvisedEnd == 0 || end <= AdvisedEnd)
        return;
    const std::uintptr_t pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = AdvisedEnd & ~(pageSize - 1);
    // A kernel without large pages refuses the advice; the heap then stays as it was.
    madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
    AdvisedEnd = end;
}

void AskPageAfter(std::uintptr_t end, CSBlockPool &committer)
{
    // A block beyond the marked heap (one mapped on its own lies above the break) asks for
    // nothing; the next block past the mark asks again.
    char *const next = CSBlockPool::LargePageStart(reinterpret_cast<char *>(end));
    char *const after = next + CSBlockPool::kLargePageBytes;
    if (reinterpret_cast<std::uintptr_t>(after) > AdvisedEnd)
        return;
    // From the block's end on: a large page is committed whole at its first touch, but the
    // heap's first one, partly below the mark, has small pages, which are committed ahead too.
    static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    committer.CommitBeside(reinterpret_cast<char *>(end & ~(pageSize - 1)), after);
    FurthestWatched = reinterpret_cast<std::uintptr_t>(next);
}

} // namespace CSHeapPages
