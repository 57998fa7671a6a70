// CArray and its typed instances: growable arrays indexed by int, over std::vector; the
// persistent object and byte arrays CObArray and CByteArray.
#pragma once

#include <stdexcept>
#include <vector>

#include "Platform/BaseTypes.h"
#include "Platform/CObject.h"
#include "Platform/CString.h"

// Allocator: where the elements lie (the ordinary heap unless an array names its own).
template <class TYPE, class ARG_TYPE = const TYPE&, class Allocator = std::allocator<TYPE>>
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
    void Swap(CArray& other) noexcept { m_data.swap(other.m_data); }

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

    std::vector<TYPE, Allocator> m_data;
};

using CPtrArray = CArray<void*, void*>;
using CDWordArray = CArray<DWORD, DWORD>;
using CWordArray = CArray<WORD, WORD>;
using CUIntArray = CArray<UINT, UINT>;

// The class library's object array: a persistent list of objects that it holds without
// owning them. Lists that own their elements derive from it, read the elements as owned
// (SerializeElements) and delete them in their destructors.
class CObArray : public CObject, public CArray<CObject*, CObject*> {
    DECLARE_SERIAL(CObArray)

public:
    CObArray() = default;
    CObArray(const CObArray&) = delete;
    CObArray& operator=(const CObArray&) = delete;
    ~CObArray() override = default;

    // The count (WriteCount), then each element as an object; loading reads references.
    void Serialize(CArchive& ar) override;

protected:
    enum class Elements { referenced, owned };
    // The array form with the element rules of a derived list: loading sizes the array to
    // the count first (null slots) and reads each element into its slot, as an object of
    // elementClass or a descendant (null: any). Owned elements are taken over one by one,
    // so a destructor that deletes the non-null slots frees exactly what was read. A null
    // element throws CArchiveException(genericException) unless nullAllowed.
    void SerializeElements(CArchive& ar, const CRuntimeClass* elementClass, Elements elements,
                           bool nullAllowed);
};

// The class library's byte array: the count (WriteCount), then the bytes.
class CByteArray : public CObject, public CArray<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)

public:
    CByteArray() = default;
    CByteArray(const CByteArray&) = delete;
    CByteArray& operator=(const CByteArray&) = delete;
    ~CByteArray() override = default;

    void Serialize(CArchive& ar) override;
};

// The class library's string array, a persistent value: the count (WriteCount), then each
// string.
class CStringArray : public CObject, public CArray<CString, const char*> {
    DECLARE_SERIAL(CStringArray)

public:
    CStringArray() = default;
    CStringArray(const CStringArray&) = default;
    CStringArray& operator=(const CStringArray&) = default;
    ~CStringArray() override = default;

    void Serialize(CArchive& ar) override;
};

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
