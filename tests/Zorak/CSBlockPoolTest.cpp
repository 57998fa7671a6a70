// The analyser's pool of small blocks: classes of 16-byte steps, reuse of handed-back blocks,
// and the requests it leaves to the general allocator.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <utility>
#include <vector>

#include "PageResidency.h"
#include "Zorak/CSBlockPool.h"

namespace {

constexpr std::size_t kPiece = CSBlockPool::kPieceBytes;

bool Aligned16(const void *block)
{
    return reinterpret_cast<std::uintptr_t>(block) % 16 == 0;
}

// The kernel's flags of the mapping that holds the address ("rd wr mr ..."), from
// /proc/self/smaps; empty when no mapping holds it.
std::string MappingFlags(const void *address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t low = 0, high = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> low >> dash >> high && dash == '-') {
            inside = low <= at && at < high;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8) + " ";
    }
    return "";
}

TEST(BlockPoolTest, BlocksOfEachSizeAreAlignedAndDoNotOverlap)
{
    CSBlockPool pool(64 * kPiece);
    struct Taken {
        unsigned char *block;
        std::size_t bytes;
    };
    std::vector<Taken> taken;
    for (std::size_t bytes : {0, 1, 15, 16, 17, 100, 511, 512}) {
        for (int copy = 0; copy < 3; ++copy) {
            auto *block = static_cast<unsigned char *>(pool.Take(bytes));
            ASSERT_NE(block, nullptr) << bytes;
            EXPECT_TRUE(Aligned16(block)) << bytes;
            taken.push_back({block, bytes});
        }
    }
    // Each block filled to its size with its own mark keeps it: no block reaches into another.
    for (std::size_t i = 0; i < taken.size(); ++i)
        std::memset(taken[i].block, static_cast<int>(i + 1), taken[i].bytes);
    for (std::size_t i = 0; i < taken.size(); ++i)
        for (std::size_t at = 0; at < taken[i].bytes; ++at)
            ASSERT_EQ(taken[i].block[at], static_cast<unsigned char>(i + 1)) << i << " " << at;
}

// Over-aligned requests (a signal starts a cache line) share the classes of the plain ones: a
// block handed back by a plain request serves an aligned one too.
TEST(BlockPoolTest, AlignedBlocksAreAlignedWhereverTheirClassCarvesOrReusesThem)
{
    CSBlockPool pool(64 * kPiece);
    // Pieces carved by plain requests first, so that aligned blocks follow odd offsets.
    for (std::size_t bytes : {16, 48, 80, 112, 200})
        ASSERT_NE(pool.Take(bytes), nullptr);
    void *const plain64 = pool.Take(50); // the class of 49 to 64 bytes
    ASSERT_NE(plain64, nullptr);
    ASSERT_TRUE(pool.Give(plain64));
    struct Taken {
        unsigned char *block;
        std::size_t bytes;
    };
    std::vector<Taken> taken;
    for (std::size_t alignment : {32, 64, 128, 256, 512}) {
        for (std::size_t bytes : {0, 1, 40, 64, 65, 200, 512}) {
            if (bytes > alignment * (CSBlockPool::kLargest / alignment))
                continue;
            for (int copy = 0; copy < 3; ++copy) {
                auto *block = static_cast<unsigned char *>(pool.TakeAligned(bytes, alignment));
                ASSERT_NE(block, nullptr) << bytes << " " << alignment;
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u)
                    << bytes << " " << alignment;
                taken.push_back({block, bytes});
            }
        }
    }
    // 40 bytes at 32 is the first aligned request of the 64-byte class.
    EXPECT_EQ(taken[6].block, plain64);
    for (std::size_t i = 0; i < taken.size(); ++i)
        std::memset(taken[i].block, static_cast<int>(i + 1), taken[i].bytes);
    for (std::size_t i = 0; i < taken.size(); ++i)
        for (std::size_t at = 0; at < taken[i].bytes; ++at)
            ASSERT_EQ(taken[i].block[at], static_cast<unsigned char>(i + 1)) << i << " " << at;
    // Past the largest class, or aligned past it: the caller's.
    EXPECT_EQ(pool.TakeAligned(CSBlockPool::kLargest + 1, 64), nullptr);
    EXPECT_EQ(pool.TakeAligned(300, 512 * 2), nullptr);
}

TEST(BlockPoolTest, AHandedBackBlockServesTheNextRequestOfItsClassOnly)
{
    CSBlockPool pool(64 * kPiece);
    void *const forty = pool.Take(40); // class of 33 to 48 bytes
    void *const other = pool.Take(40);
    ASSERT_NE(forty, nullptr);
    EXPECT_TRUE(pool.Give(forty));
    struct Case {
        std::size_t bytes;
        bool getsTheHandedBackBlock;
    };
    for (const Case &c : {Case{32, false}, Case{49, false}, Case{512, false}, Case{33, true}}) {
        void *const block = pool.Take(c.bytes);
        EXPECT_EQ(block == forty, c.getsTheHandedBackBlock) << c.bytes;
    }
    // Last handed back, first served.
    EXPECT_TRUE(pool.Give(forty));
    EXPECT_TRUE(pool.Give(other));
    EXPECT_EQ(pool.Take(48), other);
    EXPECT_EQ(pool.Take(48), forty);
}

TEST(BlockPoolTest, RequestsItDoesNotServeAreLeftToTheCaller)
{
    CSBlockPool pool(64 * kPiece);
    EXPECT_EQ(pool.Take(CSBlockPool::kLargest + 1), nullptr);
    EXPECT_EQ(pool.Take(std::size_t{1} << 40), nullptr);

    // Pointers that are not the pool's are refused, before and after it reserved its range.
    CSBlockPool unused(64 * kPiece);
    void *onTheStack[2] = {};
    std::unique_ptr<char, decltype(&std::free)> fromMalloc(static_cast<char *>(std::malloc(16)),
                                                           &std::free);
    ASSERT_NE(pool.Take(16), nullptr);
    for (CSBlockPool *each : {&unused, &pool}) {
        EXPECT_FALSE(each->Give(nullptr));
        EXPECT_FALSE(each->Give(onTheStack));
        EXPECT_FALSE(each->Give(fromMalloc.get()));
    }
}

TEST(BlockPoolTest, TheRangeUsedUpServesOnlyTheClassesThatHavePieces)
{
    // One piece holds the table of piece classes, two are left for blocks.
    CSBlockPool pool(3 * kPiece);
    void *const small = pool.Take(16);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(pool.Take(32), nullptr);
    EXPECT_EQ(pool.Take(48), nullptr);
    // The class of 16 bytes fills its piece, then has no more.
    std::set<void *> blocks{small};
    while (void *block = pool.Take(16))
        EXPECT_TRUE(blocks.insert(block).second);
    EXPECT_EQ(blocks.size(), kPiece / 16);
    EXPECT_TRUE(pool.Give(small));
    EXPECT_EQ(pool.Take(16), small);
}

TEST(BlockPoolTest, TheCommonCaseServesOnlyWhatTakeWouldAndLeavesTheRestToIt)
{
    // The program's operator new asks TakeAtHand first and Take only when it gives null.
    CSBlockPool pool(4 * kPiece);            // the table's piece and three for blocks
    EXPECT_EQ(pool.TakeAtHand(16), nullptr); // nothing reserved yet
    void *const first = pool.Take(16);
    ASSERT_NE(first, nullptr);
    std::set<void *> blocks{first};
    // The class's piece serves until it is used up, then Take takes the next piece.
    while (void *block = pool.TakeAtHand(16)) {
        EXPECT_TRUE(Aligned16(block));
        EXPECT_TRUE(blocks.insert(block).second);
    }
    EXPECT_EQ(blocks.size(), kPiece / 16);
    void *const fromNextPiece = pool.Take(16);
    ASSERT_NE(fromNextPiece, nullptr);
    EXPECT_TRUE(blocks.insert(fromNextPiece).second);
    // A handed-back block is served at hand, first.
    EXPECT_TRUE(pool.Give(first));
    EXPECT_EQ(pool.TakeAtHand(9), first);
    // 0 bytes and too many are Take's; so are other threads' requests.
    EXPECT_EQ(pool.TakeAtHand(0), nullptr);
    EXPECT_NE(pool.Take(0), nullptr);
    EXPECT_EQ(pool.TakeAtHand(CSBlockPool::kLargest + 1), nullptr);
    EXPECT_EQ(pool.TakeAtHand(CSBlockPool::kLargest), nullptr); // its class has no piece yet
    ASSERT_NE(pool.Take(CSBlockPool::kLargest), nullptr);
    EXPECT_NE(pool.TakeAtHand(CSBlockPool::kLargest), nullptr);
    void *theirs = &theirs;
    std::thread([&] { theirs = pool.TakeAtHand(16); }).join();
    EXPECT_EQ(theirs, nullptr);
}

TEST(BlockPoolTest, TheRangeAsksForThePagesItsOwnerChose)
{
    // The large pages of the analyser, the small ones of the simulator, whose peak memory a
    // large page's 2 MB committed at its first touch would swell.
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "the kernel has no large pages to advise on";
    // The first pieces of a range of large pages, up to its first large page, have small
    // pages: they are touched before anything could commit them.
    struct Case {
        CSBlockPool::Pages pages;
        const char *first;  // the advice over the first pieces
        const char *beyond; // and over those from the first large page on
    };
    for (const Case &c : {Case{CSBlockPool::Pages::Large, " nh ", " hg "},
                          Case{CSBlockPool::Pages::Small, " nh ", " nh "}}) {
        CSBlockPool pool(64 * kPiece, c.pages);
        void *const first = pool.Take(CSBlockPool::kLargest);
        ASSERT_NE(first, nullptr);
        void *beyond = first;
        while (reinterpret_cast<std::uintptr_t>(beyond) < NextLargePage(first)) {
            beyond = pool.Take(CSBlockPool::kLargest);
            ASSERT_NE(beyond, nullptr);
        }
        for (const auto &[block, advised] : {std::pair{first, c.first}, {beyond, c.beyond}}) {
            const std::string flags = MappingFlags(block);
            ASSERT_FALSE(flags.empty());
            EXPECT_NE(flags.find(advised), std::string::npos) << flags;
            const char *const other = std::string(advised) == " hg " ? " nh " : " hg ";
            EXPECT_EQ(flags.find(other), std::string::npos) << flags;
        }
    }
}

TEST(BlockPoolTest, ARangeOfLargePagesHasTheNextLargePageCommittedAheadOfThePieces)
{
    // The kernel clears a large page on the thread that touches it first: the pool commits the
    // large page after the one its pieces reach beforehand, and only that one, so that its peak
    // memory grows by one large page at most; the small pages of its first pieces too, beside
    // their first touches. A range of small pages is left to its first touches.
    if (!KernelCommitsOnRequest())
        GTEST_SKIP() << "the kernel does not commit pages on request";
    struct Case {
        CSBlockPool::Pages pages;
        bool committedAhead;
    };
    for (const Case &c :
         {Case{CSBlockPool::Pages::Large, true}, Case{CSBlockPool::Pages::Small, false}}) {
        CSBlockPool pool(256 * kPiece, c.pages);
        void *const first = pool.Take(CSBlockPool::kLargest);
        ASSERT_NE(first, nullptr);
        const auto firstPiece = reinterpret_cast<std::uintptr_t>(first);
        const std::uintptr_t ahead = NextLargePage(first);
        if (c.committedAhead) {
            EXPECT_TRUE(CommittedSoon(firstPiece, ahead - firstPiece));
            EXPECT_TRUE(CommittedSoon(ahead));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_FALSE(Committed(firstPiece, kPiece));
            EXPECT_FALSE(Committed(ahead));
        }
        EXPECT_FALSE(Committed(ahead + kLargePage));
        // Pieces carved into the committed page: the page after it follows.
        void *block = first;
        while (reinterpret_cast<std::uintptr_t>(block) < ahead) {
            block = pool.Take(CSBlockPool::kLargest);
            ASSERT_NE(block, nullptr);
        }
        if (c.committedAhead) {
            EXPECT_TRUE(CommittedSoon(ahead + kLargePage));
        }
        EXPECT_FALSE(Committed(ahead + 2 * kLargePage));
    }
}

TEST(BlockPoolTest, OnlyTheFirstRequestsThreadIsServed)
{
    CSBlockPool pool(64 * kPiece);
    void *const mine = pool.Take(64);
    ASSERT_NE(mine, nullptr);
    void *theirs = &theirs;
    bool handedBack = false;
    std::thread other([&] {
        theirs = pool.Take(64);
        handedBack = pool.Give(mine);
    });
    other.join();
    EXPECT_EQ(theirs, nullptr);
    EXPECT_TRUE(handedBack);
}

// Blocks handed back by another thread (a saved unit freed there) serve the served thread
// again: once its class's piece is used up, before a new piece, and each block once.
TEST(BlockPoolTest, BlocksHandedBackElsewhereServeTheirClassOnceItsPieceIsUsedUp)
{
    CSBlockPool pool(64 * kPiece);
    constexpr std::size_t kBytes = 64;
    std::vector<void *> piece; // the class's whole first piece
    for (std::size_t i = 0; i < kPiece / kBytes; ++i) {
        piece.push_back(pool.Take(kBytes));
        ASSERT_NE(piece.back(), nullptr);
    }
    void *const other = pool.Take(48); // another class, with room left in its piece
    ASSERT_NE(other, nullptr);
    std::set<void *> elsewhere(piece.begin(), piece.begin() + 100);
    std::thread([&] {
        for (void *block : elsewhere)
            EXPECT_TRUE(pool.Give(block));
    }).join();
    // Another class does not take them; this thread's own block comes first.
    EXPECT_FALSE(elsewhere.count(pool.Take(48)));
    ASSERT_TRUE(pool.Give(piece.back()));
    EXPECT_EQ(pool.Take(kBytes), piece.back());
    std::set<void *> served;
    for (std::size_t i = 0; i < elsewhere.size(); ++i) {
        void *const block = pool.Take(kBytes);
        EXPECT_TRUE(elsewhere.count(block)) << i;
        EXPECT_TRUE(served.insert(block).second) << i;
    }
    // All served: the next comes from a new piece.
    void *const fresh = pool.Take(kBytes);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(std::count(piece.begin(), piece.end(), fresh));
}

// The served thread takes and hands back blocks of every class while another thread hands
// back those it is given: no block is served twice while in use, and the blocks handed back
// elsewhere are used again (the range holds a few times fewer blocks than are taken).
TEST(BlockPoolTest, BlocksHandedBackWhileTheServedThreadTakesAreNeitherLostNorServedTwice)
{
    // Room for a few pieces of each class: the blocks in use and those on their way back.
    constexpr std::size_t kPieces = 4 * (CSBlockPool::kLargest / 16 + 1) + 8;
    CSBlockPool pool(kPieces * kPiece);
    std::mutex lock;
    std::condition_variable ready;   // blocks to hand back, or the end
    std::condition_variable drained; // the other thread took its blocks
    std::vector<unsigned char *> handed;
    bool done = false;
    std::thread other([&] {
        for (;;) {
            std::vector<unsigned char *> batch;
            {
                std::unique_lock<std::mutex> hold(lock);
                ready.wait(hold, [&] { return done || !handed.empty(); });
                if (handed.empty())
                    return;
                batch.swap(handed);
            }
            drained.notify_one();
            for (unsigned char *block : batch) {
                // The mark written by the served thread is intact: no other block overlapped.
                EXPECT_EQ(block[0],
                          static_cast<unsigned char>(reinterpret_cast<std::uintptr_t>(block) >> 4));
                EXPECT_TRUE(pool.Give(block));
            }
        }
    });
    std::set<unsigned char *> inUse;
    std::vector<unsigned char *> kept;
    std::size_t takenBytes = 0;
    for (unsigned round = 0; takenBytes < 8 * kPieces * kPiece; ++round) {
        const std::size_t bytes = 1 + (round * 37) % CSBlockPool::kLargest;
        auto *block = static_cast<unsigned char *>(pool.Take(bytes));
        ASSERT_NE(block, nullptr) << "range used up after " << takenBytes << " bytes";
        ASSERT_TRUE(inUse.insert(block).second) << "served twice";
        block[0] = static_cast<unsigned char>(reinterpret_cast<std::uintptr_t>(block) >> 4);
        takenBytes += bytes;
        kept.push_back(block);
        if (kept.size() < 64)
            continue;
        // Half go back here, half elsewhere; the other thread never lags far behind, however
        // the machine's load delays it.
        std::unique_lock<std::mutex> hold(lock);
        drained.wait(hold, [&] { return handed.size() < 256; });
        for (std::size_t i = 0; i < kept.size(); ++i) {
            inUse.erase(kept[i]);
            if (i % 2)
                handed.push_back(kept[i]);
            else
                ASSERT_TRUE(pool.Give(kept[i]));
        }
        kept.clear();
        ready.notify_one();
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    ready.notify_one();
    other.join();
}

} // namespace
