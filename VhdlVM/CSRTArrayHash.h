// CSRTArrayHash: the table of interned constant arrays, through which equal constant
// array values are stored once.
#pragma once

#include "Common/CSOpenHash.h"
#include "VhdlVM/CSRTArray.h"

// Entries are arrays marked interned; the table holds one reference of each. An array
// is found equal to an entry when IsEqual holds (same element kind and bounds, equal
// elements).
class CSRTArrayHash : public CSOpenHash<CSRTArray> {
public:
    // 4,096 slots, grown to the next power of two at three quarters full.
    CSRTArrayHash() : CSOpenHash<CSRTArray>(12, 0.75f) {}
    // Leaves the entries alone: a table that lives to program exit may outlive the
    // run-time heap. Its owner empties it with RemoveAll.
    ~CSRTArrayHash() = default;

    // Takes over the caller's reference of array and returns the interned array equal
    // to it, holding one reference for the caller: an entry already there (array loses
    // the caller's reference), else array itself or, when array has other holders, a
    // copy of it, now entered.
    CSRTArray *AddToHash(CSRTArray *array);
    // Takes array out of the table, clears its mark and drops the table's reference.
    void RemoveFromHash(CSRTArray *array);
    // Removes every entry that way; the table is empty at its initial size again.
    void RemoveAll();
};
