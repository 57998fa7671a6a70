// CSBlockPool: the programs' small blocks (see CSBlockPool.h).
#include "Zorak/CSBlockPool.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

thread_local constinit char CSBlockPoolThreadMark = 0;

CSBlockPool::~CSBlockPool()
{
    if (m_committing) {
        m_commitTarget.store(nullptr, std::memory_order_release);
        WakeCommitter();
        pthread_join(m_committer, nullptr);
    }
    if (m_base)
        munmap(m_base, m_reserveBytes);
}

bool CSBlockPool::Reserve()
{
    // Address space only: the system commits a page when it is first touched.
    void *range = mmap(nullptr, m_reserveBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) {
        m_refused = true;
        return false;
    }
    // A kernel without large pages refuses the advice; the range then has small pages. Small
    // pages are asked for too, so that a kernel that gives large pages unasked does not.
    madvise(range, m_reserveBytes, m_pages == Pages::Large ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    m_base = static_cast<char *>(range);
    m_limit = m_base + m_reserveBytes;
    m_pieceClass = reinterpret_cast<unsigned char *>(m_base);
    const std::size_t pieceCount = m_reserveBytes / kPieceBytes;
    m_pieces = m_base + (pieceCount + kPieceBytes - 1) / kPieceBytes * kPieceBytes;
    m_top = m_pieces;
    m_owner = &CSBlockPoolThreadMark;
    // The served thread carves its first pieces at once, before any thread could commit them:
    // up to the first large page they have small pages, which its touches commit one at a
    // time, never 2 MB at once. The kernel takes a large page from its largest free blocks,
    // which a virtual machine's host may have taken back; then that first touch waits for the
    // host, milliseconds where a small page's costs a microsecond.
    if (m_pages == Pages::Large) {
        madvise(m_base, static_cast<std::size_t>(std::min(FirstLargePage(), m_limit) - m_base),
                MADV_NOHUGEPAGE);
        StartCommitting();
    }
    return true;
}

void CSBlockPool::StartCommitting()
{
    // The committing thread starts with the small pages of the first pieces, beside the
    // served thread's first touches, then commits large pages ahead of the pieces. Without
    // the thread the served thread's touches commit every page, as they would anyway.
    char *const start = FirstLargePage();
    if (start >= m_limit)
        return;
    m_commitTarget.store(start, std::memory_order_release);
    m_committing = pthread_create(&m_committer, nullptr, CommitPages, this) == 0;
}

char *CSBlockPool::LargePageStart(char *at)
{
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    return at + (kLargePageBytes - address % kLargePageBytes) % kLargePageBytes;
}

char *CSBlockPool::FirstLargePage() const
{
    return LargePageStart(m_pieces + 1);
}

void CSBlockPool::CommitAhead()
{
    // Up to the end of the large page after the one the pieces reach.
    char *const next = LargePageStart(m_top);
    if (next >= m_limit)
        return;
    char *const wanted = next + std::min(kLargePageBytes, static_cast<std::size_t>(m_limit - next));
    // Only this thread sets targets (the destructor's last one aside).
    if (wanted <= m_commitTarget.load(std::memory_order_relaxed))
        return;
    m_commitTarget.store(wanted, std::memory_order_release);
    WakeCommitter();
}

void CSBlockPool::CommitBeside(char *from, char *to)
{
    if (!m_committing)
        return;
    // The start first: the thread that sees the end sees this start or a later one.
    m_besideFrom.store(from, std::memory_order_relaxed);
    m_besideTo.store(to, std::memory_order_release);
    WakeCommitter();
}

void CSBlockPool::WakeCommitter()
{
    m_requests.fetch_add(1, std::memory_order_release);
    m_requests.notify_one();
}

namespace {

// Commits the pages of [from, to) as a write would, without writing; pages already in memory
// are left as they are. False where the kernel refuses.
bool Commit(char *from, char *to)
{
    return madvise(from, static_cast<std::size_t>(to - from), MADV_POPULATE_WRITE) == 0;
}

} // namespace

void *CSBlockPool::CommitPages(void *pool)
{
    const CSBlockPool &self = *static_cast<CSBlockPool *>(pool);
    char *committed = self.m_pieces;
    char *committedBeside = nullptr;
    for (;;) {
        // Read before the targets: a request made after this read wakes the wait below.
        const unsigned requests = self.m_requests.load(std::memory_order_acquire);
        char *const wanted = self.m_commitTarget.load(std::memory_order_acquire);
        if (!wanted)
            return nullptr;
        bool idle = true;
        if (wanted != committed) {
            // A kernel that cannot commit pages on request refuses: the served thread's
            // touches commit them.
            if (!Commit(committed, wanted))
                return nullptr;
            committed = wanted;
            idle = false;
        }
        char *const besideTo = self.m_besideTo.load(std::memory_order_acquire);
        if (besideTo != committedBeside) {
            // A start read after its end belongs to the same request or a later one (then
            // past this end: the next turn commits it). Pages beside the range may have been
            // given back to the system since they were asked for: the kernel refuses them.
            char *const from =
                std::max(self.m_besideFrom.load(std::memory_order_relaxed), committedBeside);
            if (from < besideTo)
                Commit(from, besideTo);
            committedBeside = besideTo;
            idle = false;
        }
        if (idle)
            self.m_requests.wait(requests, std::memory_order_acquire);
    }
}

bool CSBlockPool::TakePiece(unsigned blockClass)
{
    if (m_limit - m_top < static_cast<std::ptrdiff_t>(kPieceBytes))
        return false;
    m_pieceClass[(m_top - m_pieces) / kPieceBytes] = static_cast<unsigned char>(blockClass);
    m_carve[blockClass] = m_top;
    m_carveEnd[blockClass] = m_top + kPieceBytes;
    m_top += kPieceBytes;
    if (m_committing)
        CommitAhead();
    return true;
}

void *CSBlockPool::TakeNew(std::size_t bytes)
{
    if (bytes > kLargest || m_refused)
        return nullptr;
    if (!m_base && !Reserve())
        return nullptr;
    if (!OnOwnerThread())
        return nullptr;
    const unsigned blockClass = ClassOf(bytes);
    if (void *block = Carve(blockClass))
        return block;
    // Before a new piece, the blocks handed back: those of this thread (a request of 0 bytes
    // comes here without looking at them), else those handed back elsewhere, taken whole.
    if (!m_free[blockClass])
        m_free[blockClass] =
            m_freedElsewhere[blockClass].exchange(nullptr, std::memory_order_acquire);
    if (FreeBlock *block = m_free[blockClass]) {
        m_free[blockClass] = block->next;
        return block;
    }
    return TakePiece(blockClass) ? Carve(blockClass) : nullptr;
}

void CSBlockPool::GiveFromElsewhere(FreeBlock *block, unsigned blockClass)
{
    // Released: the served thread that takes the list reads each link written here.
    std::atomic<FreeBlock *> &list = m_freedElsewhere[blockClass];
    block->next = list.load(std::memory_order_relaxed);
    while (!list.compare_exchange_weak(block->next, block, std::memory_order_release,
                                       std::memory_order_relaxed)) {
    }
}
