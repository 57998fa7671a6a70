// CSBigArray: a paged array whose elements never move once appended.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

#include "Platform/CException.h"

// Elements live in pages of 2^LOG2 elements, one allocation each, found through a
// page table grown by reallocation: element i is entry i & (2^LOG2 - 1) of page
// i >> LOG2. Pages are only added (one when the count reaches the capacity) and all
// freed together, so an element's address stays valid until RemoveAll.
template <class T, class ARG, int LOG2>
class CSBigArray {
    static_assert(LOG2 > 0 && LOG2 < 24, "pages of 2 to 2^23 elements");
    static_assert(alignof(T) <= alignof(std::max_align_t), "pages come from malloc");

public:
    static constexpr int kPageLength = 1 << LOG2;

    CSBigArray() = default;
    ~CSBigArray() { RemoveAll(); }
    CSBigArray(const CSBigArray&) = delete;
    CSBigArray& operator=(const CSBigArray&) = delete;

    int GetSize() const { return m_count; }
    int GetCapacity() const { return m_pageCount * kPageLength; }

    // Appends a copy of element; returns its index.
    int Add(ARG element) { return Emplace(element); }
    // Appends an element made from the arguments; returns its index.
    template <class... Args>
    int Emplace(Args&&... args)
    {
        if (m_count == GetCapacity())
            AddPage();
        new (&Slot(m_count)) T(std::forward<Args>(args)...);
        return m_count++;
    }
    T& ElementAt(int index) { return Slot(index); }
    const T& GetAt(int index) const { return m_pages[index >> LOG2][index & (kPageLength - 1)]; }
    T& operator[](int index) { return Slot(index); }
    const T& operator[](int index) const { return GetAt(index); }

    // Destroys every element and frees every page and the page table.
    void RemoveAll()
    {
        for (int i = m_count - 1; i >= 0; --i)
            Slot(i).~T();
        for (int page = 0; page < m_pageCount; ++page)
            std::free(m_pages[page]);
        std::free(m_pages);
        m_pages = nullptr;
        m_pageCount = 0;
        m_count = 0;
    }

private:
    T& Slot(int index) { return m_pages[index >> LOG2][index & (kPageLength - 1)]; }

    void AddPage()
    {
        void* table = std::realloc(m_pages, sizeof(T*) * (m_pageCount + 1));
        if (!table)
            throw CMemoryException();
        m_pages = static_cast<T**>(table);
        void* page = std::malloc(sizeof(T) * kPageLength);
        if (!page)
            throw CMemoryException();
        m_pages[m_pageCount++] = static_cast<T*>(page);
    }

    T** m_pages = nullptr; // page table; owned, as are the pages
    int m_pageCount = 0;
    int m_count = 0;
};
