// CSPtrTable: the process-wide table through which code words name objects of the
// running program. A pointer operand of an instruction is two 16-bit words, too narrow
// for a 64-bit address, so it holds the index of the address in this table instead.
#pragma once

#include "Platform/BaseTypes.h"

// Append-only: an index, once handed out, names the same address for the life of the
// process, and index 0 is the null pointer. Adding takes a lock; lookups take none, so
// the interpreter may read entries that the elaborating thread added before it handed
// the code over.
class CSPtrTable {
public:
    // Entries of one page; pages never move once allocated.
    static constexpr DWORD kPageEntries = 65536;

    // A new index for the address (0 for null). More than 2**32 - 1 entries is the
    // internal error "Overflow of pointer table".
    static DWORD Add(const void *address);
    // The address of an index handed out by Add; an index never handed out is the
    // internal error "Bad pointer table index".
    static void *Get(DWORD index);
    // Entries handed out so far, index 0 included.
    static DWORD GetCount();
};
