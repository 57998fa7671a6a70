// CSBlockPool: the small blocks of the analyser and the simulator, served by size class from one
// reserved range.
#pragma once

#include <atomic>
#include <cstddef>
#include <pthread.h>

// One byte for each thread: its address tells the threads apart without a library call.
extern thread_local constinit char CSBlockPoolThreadMark [[gnu::tls_model("initial-exec")]];

// The analyser allocates and frees some 35 small objects a line of source (tree nodes, names,
// symbol records, arrays of them), and the general allocator spends more instructions on each
// than the analysis around it; the simulator's elaboration copies and frees as many (tree
// nodes, records, code). A pool serves each request of up to kLargest bytes from a class
// of 16-byte steps: a freed block goes on its class's list and serves the next request of that
// class; otherwise a class carves its blocks from a piece of kPieceBytes taken in turn from one
// range of address space, reserved at the first request. The range is marked for the kernel's
// large pages or against them, as its owner chooses: large pages spare translation misses, but
// each commits 2 MB at its first touch, and the kernel clears the 2 MB on the thread that
// touches it (a few percent of an analysis). So a range of large pages has a thread of its own
// that commits the large page after the one the pieces have reached, ahead of their first use;
// the served thread then finds its pages cleared. Its first pieces, carved before that thread
// could commit them, have small pages, which that thread commits beside the served thread's
// first touches. Blocks are 16-aligned, as the general allocator's are. Nothing goes back to
// the system before the pool is destroyed.
//
// Only the thread that made the first request is served: requests of other threads, larger
// ones and those past the range get null, and the caller serves them elsewhere. Any thread may
// hand a block back: one handed back by another thread goes on its class's shared list, which
// the served thread takes whole when the class's piece is used up, before it takes a new piece
// (so that objects freed elsewhere, a saved unit's tree, are used again).
class CSBlockPool {
public:
    static constexpr std::size_t kLargest = 512;
    static constexpr std::size_t kPieceBytes = 64 * 1024;
    // The kernel's large page on the processors we run on; large pages start at its multiples.
    static constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;
    // The first start of a large page at or above at.
    static char *LargePageStart(char *at);

    // The pages the range asks the kernel for.
    enum class Pages { Small, Large };

    // Nothing is reserved before the first Take; reserveBytes is rounded up to whole pieces.
    explicit constexpr CSBlockPool(std::size_t reserveBytes, Pages pages = Pages::Small)
        : m_reserveBytes((reserveBytes + kPieceBytes - 1) / kPieceBytes * kPieceBytes),
          m_pages(pages)
    {
    }
    ~CSBlockPool(); // stops the committing thread, unmaps the range: every block becomes invalid
    CSBlockPool(const CSBlockPool &) = delete;
    CSBlockPool &operator=(const CSBlockPool &) = delete;

    // A 16-aligned block of at least bytes (0 counts as 1), not initialised; null when the pool
    // does not serve the request.
    void *Take(std::size_t bytes)
    {
        if (void *block = TakeAtHand(bytes))
            return block;
        return TakeNew(bytes);
    }

    // Take's common case alone, with no call: a block of 1 to kLargest bytes for the served
    // thread, handed back before or carved from its class's piece; null otherwise (Take serves
    // the rest), so that a caller keeps its own fallback out of line and the common case saves
    // no registers for it.
    void *TakeAtHand(std::size_t bytes)
    {
        // A request of 0 bytes wraps round here and goes the slow way.
        if (bytes - 1 < kLargest && OnOwnerThread()) [[likely]] {
            const auto blockClass = static_cast<unsigned>((bytes + 15) / 16);
            if (FreeBlock *block = m_free[blockClass]) {
                m_free[blockClass] = block->next;
                __builtin_prefetch(block->next, 1);
                return block;
            }
            // Carved from the class's piece here too: a growing heap (an elaboration) takes
            // most of its blocks so.
            return Carve(blockClass);
        }
        return nullptr;
    }

    // A block of at least bytes aligned to alignment, a power of two up to kLargest; null when
    // the pool does not serve the request. The size is rounded up to the alignment: every
    // block of a class lies a multiple of the class's size from the start of its piece, which
    // starts a page, so a class whose size the alignment divides holds only aligned blocks.
    void *TakeAligned(std::size_t bytes, std::size_t alignment)
    {
        return alignment > kLargest ? nullptr : Take(AlignedSize(bytes, alignment));
    }
    // bytes (0 counts as 1) rounded up to a multiple of alignment, a power of two.
    static std::size_t AlignedSize(std::size_t bytes, std::size_t alignment)
    {
        return ((bytes == 0 ? 1 : bytes) + alignment - 1) & ~(alignment - 1);
    }

    // Whether the calling thread is the one served (none before the first request).
    bool ServesThisThread() const { return OnOwnerThread(); }

    // Has the committing thread of a range of large pages commit [from, to) too: pages outside
    // the range that the served thread is about to touch (the general allocator's heap). For
    // the served thread only; each request lies above the one before. Nothing is done without
    // the thread.
    void CommitBeside(char *from, char *to);

    // Hands back a block of this pool (true) for a later Take of its class; false, and nothing
    // done, for any other pointer (null included). The range's end, not the pieces' top, bounds
    // the test: it never changes once reserved, so other threads read it safely (no block lies
    // between the two).
    bool Give(void *block)
    {
        char *const at = static_cast<char *>(block);
        if (at < m_pieces || at >= m_limit)
            return false;
        FreeBlock *const freed = static_cast<FreeBlock *>(block);
        const unsigned blockClass = m_pieceClass[(at - m_pieces) / kPieceBytes];
        if (OnOwnerThread()) [[likely]] {
            freed->next = m_free[blockClass];
            m_free[blockClass] = freed;
        } else {
            GiveFromElsewhere(freed, blockClass);
        }
        return true;
    }

private:
    struct FreeBlock {
        FreeBlock *next;
    };
    static constexpr unsigned kClassCount = kLargest / 16 + 1; // class c holds 16 * c bytes

    static unsigned ClassOf(std::size_t bytes)
    {
        return bytes == 0 ? 1 : static_cast<unsigned>((bytes + 15) / 16);
    }
    bool OnOwnerThread() const { return m_owner == &CSBlockPoolThreadMark; }
    // A block carved from the class's current piece; null when the piece has no room for one
    // (before the range is reserved both ends are null).
    void *Carve(unsigned blockClass)
    {
        char *const block = m_carve[blockClass];
        const std::size_t blockBytes = std::size_t{blockClass} * 16;
        if (static_cast<std::size_t>(m_carveEnd[blockClass] - block) < blockBytes)
            return nullptr;
        m_carve[blockClass] = block + blockBytes;
        return block;
    }
    // A block carved from its class's piece, else one handed back by other threads, else one
    // from a new piece; reserves first.
    void *TakeNew(std::size_t bytes);
    void GiveFromElsewhere(FreeBlock *block, unsigned blockClass);
    bool Reserve();
    bool TakePiece(unsigned blockClass);
    void StartCommitting();
    char *FirstLargePage() const; // below it the pieces have small pages (large pages asked)
    void CommitAhead();
    void WakeCommitter();                 // after a new request
    static void *CommitPages(void *pool); // the committing thread's loop

    // Set when the range is reserved and only read after: every thread's Give reads them, so
    // they fill a cache line that no request writes (a line shared with the lists the served
    // thread pops and pushes at every request would travel between the processors at each Give
    // from another thread, a freed unit's tree at a time).
    std::size_t m_reserveBytes;            // size of the range to reserve
    Pages m_pages;                         // the advice given for the range when reserved
    char *m_base = nullptr;                // start of the range; null before the first Take
    char *m_pieces = nullptr;              // the first piece, after the table of piece classes
    char *m_limit = nullptr;               // end of the range
    unsigned char *m_pieceClass = nullptr; // class of each piece from m_pieces on, at m_base
    bool m_refused = false;                // the system refused the range: serve nothing
    const char *m_owner = nullptr;         // the served thread's CSBlockPoolThreadMark
    // The served thread's own state.
    alignas(64) char *m_top = nullptr;     // below it every piece has been handed to a class
    FreeBlock *m_free[kClassCount] = {};   // handed-back blocks of each class
    char *m_carve[kClassCount] = {};       // next uncarved byte of each class's current piece
    char *m_carveEnd[kClassCount] = {};    // end of each class's current piece
    // Blocks of each class handed back by other threads: they push, the served thread takes the
    // whole list at once (so a block is never taken while another thread reads its link). On
    // cache lines of their own: a push does not take from the served thread the lines of the
    // lists and pieces it uses at every request.
    alignas(64) std::atomic<FreeBlock *> m_freedElsewhere[kClassCount] = {};
    // The committing thread commits the range up to m_commitTarget (null: the thread ends),
    // and the pages outside it from m_besideFrom to m_besideTo; it sleeps until
    // m_requests, counting the requests, changes.
    std::atomic<char *> m_commitTarget{nullptr};
    std::atomic<char *> m_besideFrom{nullptr};
    std::atomic<char *> m_besideTo{nullptr};
    std::atomic<unsigned> m_requests{0};
    bool m_committing = false; // the committing thread runs (joined by the destructor)
    pthread_t m_committer{};
};
