// The pointer table: pages of addresses under one page directory, filled in order.
#include "VhdlVM/CSPtrTable.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "Common/CSError.h"

namespace {

constexpr DWORD kPages = 65536; // pages of kPageEntries cover every 32-bit index

struct Table {
    std::mutex lock;                               // serialises Add
    std::atomic<DWORD> count{1};                   // index 0 is null and never stored
    std::unique_ptr<std::atomic<void **>[]> pages; // kPages page pointers, null until used

    Table() : pages(new std::atomic<void **>[kPages]()) {}
    ~Table()
    {
        for (DWORD p = 0; p < kPages; ++p)
            delete[] pages[p].load(std::memory_order_relaxed);
    }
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
    std::atomic<void **> &page = table.pages[index / kPageEntries];
    void **entries = page.load(std::memory_order_relaxed);
    if (!entries) {
        entries = new void *[kPageEntries]();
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
    return table.pages[index / kPageEntries].load(std::memory_order_acquire)[index % kPageEntries];
}

DWORD CSPtrTable::GetCount()
{
    return TheTable().count.load(std::memory_order_acquire);
}
