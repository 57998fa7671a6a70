// Interned strings and the prime table: prime edges, hash values, identity of
// interned copies, and interning from two threads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Common/CSStringHash.h"
#include "TestSupport.h"

namespace {

TEST(CSStringHashTest, PrimeTableEdges)
{
    struct Case {
        unsigned int n;
        unsigned int prime;
    } primeNum[] = {
        {0x1010, 3},                // index 0
        {0x1010 ^ 998, 7919},       // the last index
        {0x1010 ^ 999, 3},          // 999 wraps to index 0
        {0xFFFFFFFF, 3163},         // (0xFFFFEFEF) modulo 999 = 436
        {0x1010 + 301, 1999},       // index 301
    };
    // The cases fit an index of (n XOR 0x1010) modulo 999. Adding 301 to 0x1010 sets no shared
    // bits, so it equals XOR with 301.
    for (const Case& c : primeNum)
        EXPECT_EQ(CSGetPrimeNum(c.n), c.prime) << std::hex << c.n;

    // The result is the smallest table prime strictly above n. At 7919 or more none is left, so 0
    // is returned; 2 gives 3 because the table starts at 3.
    Case greater[] = {{0, 3},       {2, 3},       {3, 5},        {4, 5},      {30, 31},
                      {7906, 7907}, {7907, 7919}, {7918, 7919},  {7919, 0},   {0xFFFFFFFF, 0}};
    for (const Case& c : greater)
        EXPECT_EQ(CSGetGreaterPrimeNum(c.n), c.prime) << c.n;
}

TEST(CSStringHashTest, ProbeStepIsAnOddPrimeAboveThirty)
{
    EXPECT_EQ(CSGetProbeStep(0x1010), 1999u) << "prime 3 is too small: 301 is added once";
    EXPECT_EQ(CSGetProbeStep(0x1010 ^ 998), 7919u);
    // The seeds are spread by a multiplier, and every resulting step must exceed 30 and be odd.
    for (unsigned int seed = 0; seed < 5000; ++seed) {
        unsigned int step = CSGetProbeStep(seed * 2654435761u);
        ASSERT_GT(step, 30u);
        ASSERT_EQ(step % 2, 1u);
    }
}

TEST(CSStringHashTest, HashValuesFoldSignedCharacters)
{
    struct Case {
        const char* text;
        unsigned int start, step, fold;
    } cases[] = {
        {"", 0x0, 0x1, 0x0},
        {"a", 0x61, 0x68, 0x61},
        {"ab", 0x187, 0x34a, 0x372},
        {"clk", 0x7e4, 0x198d, 0x1bd0},
        {"Name", 0x11db, 0x86fe, 0x83b2},
        {"\xff", 0xffffffff, 0xfffffff6, 0xffffffff}, // 0xFF counts as -1
    };
    for (const Case& c : cases) {
        // Both values start at 7, so the empty-string row shows GetHashValues overwrites them
        // rather than adding to them.
        unsigned int start = 7;
        unsigned int step = 7;
        CSStringHash::GetHashValues(c.text, start, step);
        EXPECT_EQ(start, c.start) << c.text;
        EXPECT_EQ(step, c.step) << c.text;
        EXPECT_EQ(CSStringHash::Hash(c.text), c.fold) << c.text;
        EXPECT_EQ(CSStringHash::AddToHash(0, c.text, std::strlen(c.text)), c.fold) << c.text;
    }
    // With an explicit length of 3, the embedded zero byte and the "b" are hashed. A null text
    // leaves the running hash unchanged.
    EXPECT_EQ(CSStringHash::AddToHash(0x12345678, "a\0b", 3), 0x42bb75c7u);
    EXPECT_EQ(CSStringHash::AddToHash(0x12345678, nullptr), 0x12345678u);
}

TEST(CSStringHashTest, InterningGivesOneCopyPerExactText)
{
    std::string name = "CSStringHashTest_Signal";
    const char* interned = CSStringHash::Get(name.c_str());
    ASSERT_NE(interned, nullptr);
    EXPECT_NE(interned, name.c_str()) << "the table keeps its own copy";
    EXPECT_STREQ(interned, name.c_str());
    // Changing the caller's buffer does not change the table's copy.
    name[0] = 'X';
    EXPECT_STREQ(interned, "CSStringHashTest_Signal");
    EXPECT_EQ(CSStringHash::Get(std::string("CSStringHashTest_Signal").c_str()), interned);
    EXPECT_EQ(CSStringHash::Lookup("CSStringHashTest_Signal"), interned);
    EXPECT_EQ(CSStringHash::Get(interned), interned) << "an interned copy is its own";

    // A text buffer reused for another name gets that name's copy, not the last answer,
    // whether the names are new or interned already.
    for (int round = 0; round < 2; ++round) {
        // In round 2 both names are already interned, so the same paths run as lookups.
        char buffer[] = "CSStringHashTest_a";
        const char* first = CSStringHash::Get(buffer);
        // sizeof buffer - 2 is the last character before the terminator, turning "a" into "b".
        buffer[sizeof buffer - 2] = 'b';
        const char* second = CSStringHash::Get(buffer);
        EXPECT_NE(second, first);
        EXPECT_NE(second, buffer);
        EXPECT_STREQ(first, "CSStringHashTest_a");
        EXPECT_STREQ(second, "CSStringHashTest_b");
        EXPECT_EQ(CSStringHash::Get(first), first);
    }

    // Texts that differ only in case are different names.
    const char* texts[] = {"CSStringHashTest_clk", "CSStringHashTest_CLK", "CSStringHashTest_Clk"};
    const char* copies[3];
    for (int i = 0; i < 3; ++i)
        copies[i] = CSStringHash::Get(texts[i]);
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_NE(copies[1], copies[2]);
    EXPECT_NE(copies[0], copies[2]);
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(copies[i], texts[i]);
}

TEST(CSStringHashTest, LookupNeverInsertsAndNullStaysNull)
{
    // The count taken before must be unchanged afterward: Lookup of an unknown text adds nothing.
    int before = CSStringHash::GetCount();
    EXPECT_EQ(CSStringHash::Lookup("CSStringHashTest_never_interned"), nullptr);
    EXPECT_EQ(CSStringHash::GetCount(), before);
    EXPECT_EQ(CSStringHash::Get(nullptr), nullptr);
    EXPECT_EQ(CSStringHash::Lookup(nullptr), nullptr);
    const char* empty = CSStringHash::Get("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(CSStringHash::Get(""), empty);
}

TEST(CSStringHashTest, TheStringThatReachesTheThresholdGrowsTheTable)
{
    // In a child, so that the strings interned here do not change the other tests'
    // table; the test expects the table it inherits to be unused (CTest runs each test
    // alone).
    std::string result = korvantest::RunInChildForText([] {
        // Names are interned until the slot count changes. Every earlier name must then still be
        // found at its original copy.
        const int slots = CSStringHash::GetSlotCount();
        std::vector<std::string> names;
        std::vector<const char*> interned;
        while (CSStringHash::GetSlotCount() == slots) {
            names.push_back("CSStringHashTest_grow_" + std::to_string(names.size()));
            interned.push_back(CSStringHash::Get(names.back().c_str()));
        }
        for (size_t i = 0; i < names.size(); ++i) {
            if (CSStringHash::Lookup(names[i].c_str()) != interned[i] || names[i] != interned[i])
                return "lost " + names[i];
        }
        return std::to_string(slots) + " slots, grown to " +
               std::to_string(CSStringHash::GetSlotCount()) + " by string " +
               std::to_string(CSStringHash::GetCount());
    });
    // Growth happens on the 10649th string, with 16384 slots about 65 percent full, and doubles
    // the table.
    EXPECT_EQ(result, "16384 slots, grown to 32768 by string 10649");
}

TEST(CSStringHashTest, TwoThreadsInterningTheSameNamesGetTheSameCopies)
{
    constexpr int kNames = 30000; // enough to grow the table while both threads run
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back("CSStringHashTest_thread_" + std::to_string(i));
    std::vector<const char*> forward(kNames);
    std::vector<const char*> backward(kNames);
    // The two threads walk in opposite orders, so each name is interned by one thread while the
    // other may be looking it up.
    std::thread first([&] {
        for (int i = 0; i < kNames; ++i)
            forward[i] = CSStringHash::Get(names[i].c_str());
    });
    std::thread second([&] {
        for (int i = kNames - 1; i >= 0; --i)
            backward[i] = CSStringHash::Get(names[i].c_str());
    });
    first.join();
    second.join();
    // Both threads must hold the same copy for each name, with the right text, and a later Lookup
    // must agree.
    for (int i = 0; i < kNames; ++i) {
        ASSERT_EQ(forward[i], backward[i]) << names[i];
        ASSERT_STREQ(forward[i], names[i].c_str());
        ASSERT_EQ(CSStringHash::Lookup(names[i].c_str()), forward[i]);
    }
}

} // namespace
