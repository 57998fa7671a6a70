// The pointer table: pages of addresses under one page directory, filled in order.
#include "VhdlVM/CSPtrTable.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include "Common/CSError.h"

namespace {

constexpr DWORD kPages = 65536; // pages of kPageEntries cover every 32-bit index

// The directory and the pages come from calloc and malloc and are never written beyond
// what is handed out: both are large enough to be mapped afresh, so the part of them that
// no index reaches yet costs no memory (a design of a few thousand pointers would
// otherwise hold a megabyte of zeros). Entries at or beyond the count are never read.
struct Table {
    std::mutex lock;             // serialises Add
    std::atomic<DWORD> count{1}; // index 0 is null and never stored
    void ***pages;               // kPages page pointers, null until used; read atomically

    Table() : pages(static_cast<void ***>(std::calloc(kPages, sizeof(void **))))
    {
        if (!pages)
            throw std::bad_alloc();
    }
    // Only the pages that entries reached are read: the rest of the directory stays
    // untouched to the end.
    ~Table()
    {
        const DWORD used = count.load(std::memory_order_acquire);
        for (DWORD p = 0; p <= (used - 1) / CSPtrTable::kPageEntries; ++p)
            std::free(Page(p).load(std::memory_order_relaxed));
        std::free(pages);
    }
    std::atomic_ref<void **> Page(DWORD page) const { return std::atomic_ref<void **>(pages[page]); }
};

Table &TheTable()
{
    static Table table;
    return table;
}

} // namespace

DWORD CSPtrTable::Add(const void *address)
{
    if (!address)
        return 0;
    Table &table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    const DWORD index = table.count.load(std::memory_order_relaxed);
    if (index == 0xFFFFFFFFu) {
        CSINTERR("Overflow of pointer table");
        return 0;
    }
    const std::atomic_ref<void **> page = table.Page(index / kPageEntries);
    void **entries = page.load(std::memory_order_relaxed);
    if (!entries) {
        entries = static_cast<void **>(std::malloc(kPageEntries * sizeof(void *)));
        if (!entries)
            throw std::bad_alloc();
        page.store(entries, std::memory_order_release);
    }
    entries[index % kPageEntries] = const_cast<void *>(address);
    table.count.store(index + 1, std::memory_order_release);
    return index;
}

void *CSPtrTable::Get(DWORD index)
{
    if (index == 0)
        return nullptr;
    Table &table = TheTable();
    if (index >= table.count.load(std::memory_order_acquire)) {
        CSINTERR("Bad pointer table index");
        return nullptr;
    }
    return table.Page(index / kPageEntries).load(std::memory_order_acquire)[index % kPageEntries];
}

DWORD CSPtrTable::GetCount()
{
    return TheTable().count.load(std::memory_order_acquire);
}
