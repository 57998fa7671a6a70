// The heap of code words: pieces by size, reuse of freed pieces, large pieces apart, and
// code arrays over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "VhdlVM/CSCodeHeap.h"

namespace {

TEST(CSCodeHeap, AFreedPieceServesTheNextRequestOfItsSizeOnly)
{
    void *keeper = CSCodeHeap::Allocate(16); // the blocks stay while it lives
    void *piece = CSCodeHeap::Allocate(40);
    std::memset(piece, 0x5A, 40);
    CSCodeHeap::Free(piece, 40);
    void *larger = CSCodeHeap::Allocate(100);
    EXPECT_NE(larger, piece);
    void *again = CSCodeHeap::Allocate(33); // rounds to the freed piece's size
    EXPECT_EQ(again, piece);
    for (void *p : {keeper, larger, again})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    CSCodeHeap::Free(again, 33);
    CSCodeHeap::Free(larger, 100);
    CSCodeHeap::Free(keeper, 16);
}

TEST(CSCodeHeap, PiecesOfTheBlocksLieOneAfterAnother)
{
    // Fresh pieces of a size no list holds come from the block one after another.
    void *first = CSCodeHeap::Allocate(CSCodeHeap::kLargestPiece - 16);
    void *second = CSCodeHeap::Allocate(CSCodeHeap::kLargestPiece - 32);
    const auto gap = reinterpret_cast<uintptr_t>(second) - reinterpret_cast<uintptr_t>(first);
    EXPECT_EQ(gap, CSCodeHeap::kLargestPiece - 16);
    CSCodeHeap::Free(second, CSCodeHeap::kLargestPiece - 32);
    CSCodeHeap::Free(first, CSCodeHeap::kLargestPiece - 16);
}

TEST(CSCodeHeap, CodeArraysGrowAndCopyOverIt)
{
    CSCodeWords words;
    for (int i = 0; i < 5000; ++i) // past the largest piece: the ordinary heap takes over
        words.Add(static_cast<short>(i * 7));
    words.FreeExtra();
    CSCodeWords copy;
    copy.Copy(words);
    CSCodeWords taken;
    taken.Swap(copy);
    ASSERT_EQ(taken.GetSize(), 5000);
    for (int i = 0; i < 5000; i += 499)
        EXPECT_EQ(taken[i], static_cast<short>(i * 7)) << i;
    EXPECT_EQ(copy.GetSize(), 0);
}

} // namespace
