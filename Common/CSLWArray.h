// CSLWArray and CSLWArrayPtr: one-pointer growable arrays whose capacity and count
// stand in front of the elements, on the run-time heap or the C heap.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "Common/CSMemoryHeap.h"
#include "Platform/CException.h"

// The object is one pointer: null for an array that never had a block, else the
// first element of a block laid out as
//   int32 capacity, int32 count, capacity elements of sizeof(T) bytes each.
// N selects the heap of the block: 0 the run-time heap (lists of one simulation; they
// vanish when that heap is cleaned, so the array never frees itself), 1 the C heap
// (lists that outlive a simulation; freed with the array). Indices are not checked.
template <class T, int N>
class CSLWArray {
    static_assert(N == 0 || N == 1, "0: run-time heap, 1: C heap");
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");
    static_assert(alignof(T) <= 8, "elements follow an 8-byte header");

public:
    CSLWArray() = default;
    ~CSLWArray()
    {
        if constexpr (N == 1)
            Free();
    }
    CSLWArray(const CSLWArray&) = delete;
    CSLWArray& operator=(const CSLWArray&) = delete;
    CSLWArray(CSLWArray&& other) noexcept : m_data(other.m_data) { other.m_data = nullptr; }
    CSLWArray& operator=(CSLWArray&& other) noexcept
    {
        if (this != &other) {
            Free();
            m_data = other.m_data;
            other.m_data = nullptr;
        }
        return *this;
    }

    int GetSize() const { return m_data ? Header()[1] : 0; }
    int GetCapacity() const { return m_data ? Header()[0] : 0; }
    T& operator[](int index) { return m_data[index]; }
    const T& operator[](int index) const { return m_data[index]; }
    T* GetData() const { return m_data; }

    // Appends and returns the new element's index.
    int Add(T value)
    {
        int count = MakeRoomForOne();
        m_data[count] = value;
        Header()[1] = count + 1;
        return count;
    }
    // Inserts before the element at index (index = count appends).
    void InsertAt(int index, T value)
    {
        int count = MakeRoomForOne();
        std::memmove(m_data + index + 1, m_data + index, sizeof(T) * (count - index));
        m_data[index] = value;
        Header()[1] = count + 1;
    }
    // Removes the last occurrence of value; the block goes when it held only that.
    void Remove(T value)
    {
        int count = GetSize();
        for (int i = count - 1; i >= 0; --i) {
            if (!(m_data[i] == value))
                continue;
            if (count == 1) {
                Free();
                return;
            }
            std::memmove(m_data + i, m_data + i + 1, sizeof(T) * (count - 1 - i));
            Header()[1] = count - 1;
            return;
        }
    }
    // Sets the count, at most the capacity; the block is kept.
    void SetSize(int count)
    {
        if (m_data)
            Header()[1] = count;
    }
    // Makes the block hold capacity elements; a count above it is cut to it.
    void SetCapacity(int capacity)
    {
        capacity = capacity < 0 ? 0 : capacity;
        if (!m_data)
            Attach(static_cast<int32_t*>(Allocate(BlockBytes(1))), 1, 0);
        int count = GetSize() < capacity ? GetSize() : capacity;
        Attach(static_cast<int32_t*>(Reallocate(Header(), BlockBytes(capacity))), capacity, count);
    }
    // The capacity a full array grows to when it must hold n elements.
    static int RoundCapacity(int n)
    {
        if (n <= 4)
            return (n + 1) & ~1;
        if (n < 128)
            return (n + 15) & ~15;
        if (n < 0x100000)
            return (n + 1023) & ~1023;
        return (n + 0x3FFFF) & ~0x3FFFF;
    }
    // Frees the block; the array is empty again.
    void Free()
    {
        if (!m_data)
            return;
        if constexpr (N == 0)
            CSRTMemoryManager::FreeOne(Header());
        else
            std::free(Header());
        m_data = nullptr;
    }

private:
    static constexpr size_t kHeaderBytes = 2 * sizeof(int32_t);

    static size_t BlockBytes(int capacity) { return kHeaderBytes + sizeof(T) * capacity; }
    int32_t* Header() const { return reinterpret_cast<int32_t*>(m_data) - 2; }
    void Attach(int32_t* block, int capacity, int count)
    {
        block[0] = capacity;
        block[1] = count;
        m_data = reinterpret_cast<T*>(block + 2);
    }
    // Ensures room for one more element; returns the count.
    int MakeRoomForOne()
    {
        if (!m_data)
            Attach(static_cast<int32_t*>(Allocate(BlockBytes(1))), 1, 0);
        int count = Header()[1];
        if (count == Header()[0])
            SetCapacity(RoundCapacity(count + 1));
        return count;
    }
    static void* Allocate(size_t bytes)
    {
        if constexpr (N == 0)
            return CSRTMemoryManager::AllocOne(static_cast<unsigned int>(bytes));
        return Checked(std::malloc(bytes));
    }
    static void* Reallocate(void* block, size_t bytes)
    {
        if constexpr (N == 0)
            return CSRTMemoryManager::ReAllocOne(block, static_cast<unsigned int>(bytes));
        return Checked(std::realloc(block, bytes));
    }
    static void* Checked(void* block)
    {
        if (!block)
            throw CMemoryException();
        return block;
    }

    T* m_data = nullptr; // first element, behind the capacity and count words
};

// The same array for pointer elements that it owns: destruction deletes them, last
// to first (null elements skipped), then frees the block.
template <class P, int N>
class CSLWArrayPtr : public CSLWArray<P, N> {
    static_assert(std::is_pointer_v<P>, "the elements are owned pointers");

public:
    CSLWArrayPtr() = default;
    ~CSLWArrayPtr()
    {
        for (int i = this->GetSize() - 1; i >= 0; --i)
            delete (*this)[i];
        this->Free();
    }
    CSLWArrayPtr(CSLWArrayPtr&&) noexcept = default;
    CSLWArrayPtr& operator=(CSLWArrayPtr&&) = delete; // would drop owned elements
};
