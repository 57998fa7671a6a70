// CSStringHash: the prime table, the interning table with its lock-free lookups, and
// the hash folds.
#include "Common/CSStringHash.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Common/CSError.h"

namespace {

constexpr int kPrimeCount = 999;

// The odd primes from 3 on, followed by one 0 entry.
constexpr std::array<uint16_t, kPrimeCount + 1> MakePrimeTable()
{
    std::array<uint16_t, kPrimeCount + 1> primes{};
    int found = 0;
    for (unsigned candidate = 3; found < kPrimeCount; candidate += 2) {
        bool prime = true;
        for (int i = 0; i < found && primes[i] * primes[i] <= candidate; ++i) {
            if (candidate % primes[i] == 0) {
                prime = false;
                break;
            }
        }
        if (prime)
            primes[found++] = static_cast<uint16_t>(candidate);
    }
    return primes;
}

constexpr std::array<uint16_t, kPrimeCount + 1> kPrimes = MakePrimeTable();
static_assert(kPrimes[0] == 3 && kPrimes[1] == 5 && kPrimes[kPrimeCount - 2] == 7907 &&
                  kPrimes[kPrimeCount - 1] == 7919 && kPrimes[kPrimeCount] == 0,
              "the prime table holds the 999 odd primes from 3 to 7919");

constexpr int kInitialLog2 = 14;
constexpr int kLimitLog2 = 30; // 2^30 slots would not fit the 32-bit probe arithmetic
constexpr float kLoadFactor = 0.65f;
// Reports keep the location they have always carried, so that logs stay comparable.
constexpr const char* kReportFile = "../Common/CSStringHash.cpp";
constexpr int kReportLine = 95;

unsigned int RotateLeft(unsigned int value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

unsigned int SignedByte(char c)
{
    return static_cast<unsigned int>(static_cast<int>(static_cast<signed char>(c)));
}

struct Hashes {
    unsigned int start;
    unsigned int stepHash; // gives the probe step (CSGetProbeStep), needed past the first slot
};

// The table places a name by a 64-bit multiplicative hash, not by the two folds of
// GetHashValues: those folds are linear and lose bits at every character (50,000
// generated signal names give about 12,000 distinct start values), which made probe
// paths four times longer. The step keeps the prime rule, so every path still visits
// every slot.
Hashes HashesOf(const char* text)
{
    uint64_t h = 0xcbf29ce484222325ull; // FNV-1a, then a 64-bit finaliser
    for (; *text; ++text) {
        h ^= static_cast<unsigned char>(*text);
        h *= 0x100000001b3ull;
    }
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return {static_cast<unsigned int>(h), static_cast<unsigned int>(h >> 32)};
}

// One slot array; readers may probe it without the lock at any time, so a slot once
// filled never changes and the array is never freed.
struct SlotArray {
    explicit SlotArray(int log2In)
        : log2(log2In), size(1u << log2In), mask(size - 1),
          threshold(static_cast<uint32_t>(static_cast<float>(size) * kLoadFactor)),
          slots(new std::atomic<const char*>[size]())
    {}

    int log2;
    uint32_t size;
    uint32_t mask;
    uint32_t threshold; // count that triggers a growth
    std::unique_ptr<std::atomic<const char*>[]> slots;
};

enum class ProbeEnd { kFound, kEmpty, kExhausted };

struct ProbeResult {
    ProbeEnd end;
    uint32_t slot;
    const char* found;
};

ProbeResult Probe(const SlotArray& array, const char* text, const Hashes& hashes)
{
    uint32_t slot = hashes.start & array.mask;
    uint32_t step = 0; // known at the first collision: most probes end at their first slot
    for (uint32_t probes = 0; probes < array.size; ++probes) {
        const char* stored = array.slots[slot].load(std::memory_order_acquire);
        if (!stored)
            return {ProbeEnd::kEmpty, slot, nullptr};
        if (stored[0] == text[0] && std::strcmp(stored, text) == 0)
            return {ProbeEnd::kFound, slot, stored};
        if (!step)
            step = CSGetProbeStep(hashes.stepHash);
        slot = (slot + step) & array.mask;
    }
    return {ProbeEnd::kExhausted, 0, nullptr};
}

class InternTable {
public:
    InternTable() { Publish(std::make_unique<SlotArray>(kInitialLog2)); }

    const SlotArray& Current() const { return *m_current.load(std::memory_order_acquire); }

    const char* Insert(const char* text, const Hashes& hashes)
    {
        std::lock_guard<std::mutex> locked(m_insertLock);
        for (;;) {
            SlotArray& array = *m_current.load(std::memory_order_relaxed);
            ProbeResult probe = Probe(array, text, hashes);
            if (probe.end == ProbeEnd::kFound)
                return probe.found;
            if (probe.end == ProbeEnd::kEmpty) {
                const char* copy = CopyOf(text);
                array.slots[probe.slot].store(copy, std::memory_order_release);
                if (++m_count >= static_cast<int>(array.threshold))
                    Grow();
                return copy;
            }
            if (!Grow())
                return nullptr;
        }
    }

    int Count()
    {
        std::lock_guard<std::mutex> locked(m_insertLock);
        return m_count;
    }

private:
    static const char* CopyOf(const char* text)
    {
        size_t bytes = std::strlen(text) + 1;
        char* copy = new char[bytes];
        std::memcpy(copy, text, bytes);
        return copy;
    }

    // Doubles the slot array; false when the table may not grow any more.
    bool Grow()
    {
        const SlotArray& old = *m_current.load(std::memory_order_relaxed);
        if (old.log2 + 1 >= kLimitLog2) {
            CSReportOutOfStringSpace(kReportFile, kReportLine);
            return false;
        }
        auto grown = std::make_unique<SlotArray>(old.log2 + 1);
        m_count = 0;
        for (uint32_t i = 0; i < old.size; ++i) {
            if (const char* stored = old.slots[i].load(std::memory_order_relaxed)) {
                PlaceNew(*grown, stored);
                ++m_count;
            }
        }
        Publish(std::move(grown));
        return true;
    }

    // Puts a string known to be absent at the first empty slot of its probe path.
    static void PlaceNew(SlotArray& array, const char* text)
    {
        Hashes hashes = HashesOf(text);
        const uint32_t step = CSGetProbeStep(hashes.stepHash);
        uint32_t slot = hashes.start & array.mask;
        while (array.slots[slot].load(std::memory_order_relaxed))
            slot = (slot + step) & array.mask;
        array.slots[slot].store(text, std::memory_order_relaxed);
    }

    void Publish(std::unique_ptr<SlotArray> array)
    {
        m_current.store(array.get(), std::memory_order_release);
        m_arrays.push_back(std::move(array));
    }

    std::atomic<SlotArray*> m_current{nullptr};
    std::mutex m_insertLock;                      // taken by insertions only
    std::vector<std::unique_ptr<SlotArray>> m_arrays; // every array ever used; guarded
    int m_count = 0;                              // strings stored; guarded
};

// The interned copies handed out last, one for each slot of their addresses. Callers
// often pass an interned name back (a symbol made of a declared name, a look-up going
// from region to region); such a text is its own interned copy, since copies are never
// freed and no other text can lie at their address, and is answered without hashing.
// Relaxed loads suffice: a pointer read from here is only compared, never followed.
constexpr std::size_t kRecentSlots = 256;
std::atomic<const char*> g_recent[kRecentSlots];

std::atomic<const char*>& RecentSlotOf(const char* text)
{
    // Copies are allocated on 8-byte boundaries at least.
    return g_recent[(reinterpret_cast<std::uintptr_t>(text) >> 3) & (kRecentSlots - 1)];
}

const char* Remembered(const char* interned)
{
    if (interned)
        RecentSlotOf(interned).store(interned, std::memory_order_relaxed);
    return interned;
}

// Never destroyed: interned names are used until the process ends, also by the
// destructors of other static objects.
InternTable& TheTable()
{
    static InternTable* const table = new InternTable;
    return *table;
}

} // namespace

unsigned int CSGetPrimeNum(unsigned int n)
{
    return kPrimes[(n ^ 0x1010u) % kPrimeCount];
}

unsigned int CSGetGreaterPrimeNum(unsigned int n)
{
    const uint16_t* end = kPrimes.data() + kPrimeCount;
    const uint16_t* greater = std::upper_bound(kPrimes.data(), end, n,
                                               [](unsigned int v, uint16_t p) { return v < p; });
    return greater == end ? 0 : *greater;
}

unsigned int CSGetProbeStep(unsigned int stepHash)
{
    unsigned int prime = CSGetPrimeNum(stepHash);
    while (prime <= 30) {
        stepHash += 301;
        prime = CSGetPrimeNum(stepHash);
    }
    return prime;
}

void CSReportOutOfStringSpace(const char* file, int line)
{
    CSError::InternalError(file, line, "Out of string space");
}

const char* CSStringHash::Get(const char* text)
{
    if (!text)
        return nullptr;
    if (RecentSlotOf(text).load(std::memory_order_relaxed) == text)
        return text;
    Hashes hashes = HashesOf(text);
    InternTable& table = TheTable();
    ProbeResult probe = Probe(table.Current(), text, hashes);
    if (probe.end == ProbeEnd::kFound)
        return Remembered(probe.found);
    return Remembered(table.Insert(text, hashes));
}

const char* CSStringHash::Lookup(const char* text)
{
    if (!text)
        return nullptr;
    ProbeResult probe = Probe(TheTable().Current(), text, HashesOf(text));
    return probe.found;
}

void CSStringHash::GetHashValues(const char* text, unsigned int& start, unsigned int& step)
{
    start = 0;
    step = 1;
    for (; text && *text; ++text) {
        unsigned int c = SignedByte(*text);
        start ^= RotateLeft(start, 2) ^ c;
        step ^= RotateLeft(step, 3) ^ c;
    }
}

unsigned int CSStringHash::AddToHash(unsigned int h, const char* text)
{
    if (!text)
        return h;
    for (; *text; ++text)
        h = (h >> 2) ^ (h << 3) ^ SignedByte(*text);
    return h;
}

unsigned int CSStringHash::AddToHash(unsigned int h, const char* data, unsigned int length)
{
    for (unsigned int i = 0; i < length; ++i)
        h = (h >> 2) ^ (h << 3) ^ SignedByte(data[i]);
    return h;
}

int CSStringHash::GetCount()
{
    return TheTable().Count();
}

int CSStringHash::GetSlotCount()
{
    return static_cast<int>(TheTable().Current().size);
}
