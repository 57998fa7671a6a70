// CSStringHash: the process-wide table of interned names, the prime table of the probe
// steps, and the hash folds that callers use for their own tables.
#pragma once

#include <cstdint>

// Entry (n XOR 0x1010) modulo 999 of the table of the 999 odd primes from 3 to 7919.
unsigned int CSGetPrimeNum(unsigned int n);
// The first of the 999 primes above n; 0 when n is 7919 or more.
unsigned int CSGetGreaterPrimeNum(unsigned int n);
// The probe step of a double-hashing table for a raw step hash: the first prime
// above 30 that CSGetPrimeNum gives for the hash, retried with 301 added. An odd
// step visits every slot of a power-of-two table.
unsigned int CSGetProbeStep(unsigned int stepHash);
// Ends the run with the internal error that every interning table raises when it
// would need 2^30 slots; file and line name the table's source.
void CSReportOutOfStringSpace(const char* file, int line);

// Interning: Get returns one unique, never-freed copy per distinct text, so interned
// names compare by pointer.
//
// Two threads of the simulator intern names, so the table is shared safely: a name
// already interned is found without a lock (one acquire load of the table and the
// probe loads), and only an insertion takes the insertion lock, which costs one
// uncontended lock and unlock next to the copy it makes. A growth publishes a
// complete new slot array; the old arrays stay allocated until the process ends
// because a reader may still probe them (together less than the live array).
class CSStringHash {
public:
    CSStringHash() = delete;

    // The interned copy of text, inserted when new; null for null.
    static const char* Get(const char* text);
    // The interned copy when text has been interned, else null; never inserts.
    static const char* Lookup(const char* text);
    // Two raw hashes of a NUL-terminated text for callers' own open-addressing tables
    // (no prime applied): per signed char c, start = start ^ rotl(start, 2) ^ c from 0
    // and step = step ^ rotl(step, 3) ^ c from 1.
    static void GetHashValues(const char* text, unsigned int& start, unsigned int& step);

    // General-purpose folds for callers' own tables: per byte c, taken as a signed
    // char, h = (h >> 2) ^ (h << 3) ^ c. A null text returns h.
    static unsigned int AddToHash(unsigned int h, const char* text);
    static unsigned int AddToHash(unsigned int h, const char* data, unsigned int length);
    static unsigned int Hash(const char* text) { return AddToHash(0, text); }

    // Strings interned so far and the current slot count (for tests and statistics).
    static int GetCount();
    static int GetSlotCount();
};
