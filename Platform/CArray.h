// CArray and its typed instances: growable arrays indexed by int, over std::vector.
#pragma once

#include <stdexcept>
#include <vector>

#include "Platform/BaseTypes.h"
#include "Platform/CString.h"

class CObject;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() = default;
    virtual ~CArray() = default;

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }

    // The grow-by hint of the class library is accepted; vector growth is used instead.
    void SetSize(int newSize, int growBy = -1)
    {
        m_data.resize(newSize > 0 ? static_cast<size_t>(newSize) : 0);
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(int index) const { return m_data.at(Index(index)); }
    TYPE& GetAt(int index) { return m_data.at(Index(index)); }
    void SetAt(int index, ARG_TYPE element) { m_data.at(Index(index)) = element; }
    TYPE& ElementAt(int index) { return m_data.at(Index(index)); }
    const TYPE& operator[](int index) const { return GetAt(index); }
    TYPE& operator[](int index) { return GetAt(index); }
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }

    // Sets the element, growing the array with default elements when needed.
    void SetAtGrow(int index, ARG_TYPE element)
    {
        if (index < 0)
            throw std::out_of_range("CArray::SetAtGrow");
        if (static_cast<size_t>(index) >= m_data.size())
            m_data.resize(static_cast<size_t>(index) + 1);
        m_data[static_cast<size_t>(index)] = element;
    }
    int Add(ARG_TYPE element)
    {
        m_data.push_back(element);
        return GetUpperBound();
    }
    int Append(const CArray& other)
    {
        int first = GetSize();
        m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        return first;
    }
    void Copy(const CArray& other) { m_data = other.m_data; }

    // Inserts count copies of element before index; an index past the end grows the array.
    void InsertAt(int index, ARG_TYPE element, int count = 1)
    {
        if (index < 0 || count < 0)
            throw std::out_of_range("CArray::InsertAt");
        if (static_cast<size_t>(index) > m_data.size())
            m_data.resize(static_cast<size_t>(index));
        m_data.insert(m_data.begin() + index, static_cast<size_t>(count), element);
    }
    void RemoveAt(int index, int count = 1)
    {
        if (index < 0 || count < 0 || static_cast<size_t>(index) + count > m_data.size())
            throw std::out_of_range("CArray::RemoveAt");
        m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
    }

    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

protected:
    static size_t Index(int index)
    {
        if (index < 0)
            throw std::out_of_range("CArray index");
        return static_cast<size_t>(index);
    }

    std::vector<TYPE> m_data;
};

using CPtrArray = CArray<void*, void*>;
using CObArray = CArray<CObject*, CObject*>;
using CDWordArray = CArray<DWORD, DWORD>;
using CWordArray = CArray<WORD, WORD>;
using CByteArray = CArray<BYTE, BYTE>;
using CUIntArray = CArray<UINT, UINT>;
using CStringArray = CArray<CString, const char*>;

// An array of pointers (BASE is CObArray or CPtrArray) whose accessors take and give TYPE,
// a pointer to the element class, so that callers need no casts.
template <class BASE, class TYPE>
class CTypedPtrArray : public BASE {
public:
    TYPE GetAt(int index) const { return static_cast<TYPE>(BASE::GetAt(index)); }
    TYPE operator[](int index) const { return GetAt(index); }
    void SetAt(int index, TYPE element) { BASE::SetAt(index, element); }
    void SetAtGrow(int index, TYPE element) { BASE::SetAtGrow(index, element); }
    int Add(TYPE element) { return BASE::Add(element); }
    int Append(const CTypedPtrArray& other) { return BASE::Append(other); }
    void Copy(const CTypedPtrArray& other) { BASE::Copy(other); }
    void InsertAt(int index, TYPE element, int count = 1) { BASE::InsertAt(index, element, count); }
};
