// CMap and its typed instances: chained hash maps with the class library's hashing
// and walk order (buckets in index order, newest entry first within a bucket).
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/BaseTypes.h"
#include "Platform/CString.h"

class CObject;

// The class library's hash of a key: integers and pointers drop their low four bits,
// strings fold every byte as h = h * 33 + byte.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key)
{
    // Integer keys such as WORD use this primary template. For example, a pointer 0x1230 hashes to
    // 0x123 = 291, which lands in bucket 291 % 17 = 2 of the default table.
    return static_cast<UINT>(static_cast<uintptr_t>(key) >> 4);
}
template <>
inline UINT HashKey<void*>(void* key)
{
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
}
template <>
inline UINT HashKey<const void*>(const void* key)
{
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
}
template <>
inline UINT HashKey<const char*>(const char* key)
{
    // The key "ab" gives 97, then 97 * 33 + 98 = 3299, which is bucket 3299 % 17 = 1.
    UINT hash = 0;
    while (*key)
        hash = (hash << 5) + hash + static_cast<unsigned char>(*key++);
    return hash;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
    // The full hash is stored so that GetNextAssoc can find the entry's bucket without hashing the
    // key again.
    struct Assoc : __POSITION {
        Assoc* next;
        UINT hash;
        KEY key;
        VALUE value;
    };

public:
    explicit CMap(int blockSize = 10) {}
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    virtual ~CMap() { RemoveAll(); }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    UINT GetHashTableSize() const { return m_tableSize; }

    // Sets the bucket count; takes effect only while the map is empty.
    void InitHashTable(UINT size, BOOL allocNow = TRUE)
    {
        // Once entries exist the bucket count is fixed, because their bucket indexes depend on it.
        // allocNow is not read: the vector is allocated lazily on first insertion.
        if (m_count == 0 && size > 0) {
            m_buckets.clear();
            m_tableSize = size;
        }
    }

    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        const Assoc* assoc = Find(key);
        if (!assoc)
            return FALSE;
        value = assoc->value;
        return TRUE;
    }
    // A pointer to the stored value, or null.
    VALUE* PLookup(ARG_KEY key)
    {
        Assoc* assoc = Find(key);
        return assoc ? &assoc->value : nullptr;
    }
    VALUE& operator[](ARG_KEY key)
    {
        // A missing key is inserted with a value-initialised value. This means even a read through
        // operator[] adds an entry.
        if (Assoc* assoc = Find(key))
            return assoc->value;
        return Insert(key)->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }

    BOOL RemoveKey(ARG_KEY key)
    {
        // A map that has never inserted has no buckets, so there is nothing to remove.
        if (m_buckets.empty())
            return FALSE;
        UINT hash = HashKey<ARG_KEY>(key);
        // Walking a pointer to each link lets the entry be unlinked the same way whether it heads
        // its bucket or not.
        for (Assoc** link = &m_buckets[hash % m_tableSize]; *link; link = &(*link)->next) {
            if ((*link)->key == key) {
                Assoc* dead = *link;
                *link = dead->next;
                delete dead;
                --m_count;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        for (Assoc*& head : m_buckets) {
            while (head) {
                Assoc* next = head->next;
                delete head;
                head = next;
            }
        }
        // The buckets are freed too, so the next insertion reallocates them at the current
        // m_tableSize.
        m_buckets.clear();
        m_count = 0;
    }

    POSITION GetStartPosition() const { return m_count ? FirstFrom(0) : nullptr; }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        // pos must come from GetStartPosition or an earlier GetNextAssoc. After a bucket's chain
        // ends, the walk moves to the next non-empty bucket, and null marks the end.
        const Assoc* assoc = static_cast<const Assoc*>(pos);
        key = assoc->key;
        value = assoc->value;
        pos = assoc->next ? assoc->next : FirstFrom(assoc->hash % m_tableSize + 1);
    }

private:
    Assoc* Find(ARG_KEY key) const
    {
        if (m_buckets.empty())
            return nullptr;
        for (Assoc* assoc = m_buckets[HashKey<ARG_KEY>(key) % m_tableSize]; assoc;
             assoc = assoc->next) {
            if (assoc->key == key)
                return assoc;
        }
        return nullptr;
    }
    Assoc* Insert(ARG_KEY key)
    {
        // The table is allocated here with m_tableSize null heads, 17 unless InitHashTable changed
        // it.
        if (m_buckets.empty())
            m_buckets.assign(m_tableSize, nullptr);
        Assoc* assoc = new Assoc();
        assoc->hash = HashKey<ARG_KEY>(key);
        assoc->key = key;
        Assoc*& head = m_buckets[assoc->hash % m_tableSize];
        // New entries are prepended, which gives the newest-first order within a bucket.
        assoc->next = head;
        head = assoc;
        ++m_count;
        return assoc;
    }
    POSITION FirstFrom(UINT bucket) const
    {
        // Returns the head of the first non-empty bucket at or after the given index. An index
        // past the table yields null.
        for (; bucket < m_buckets.size(); ++bucket) {
            if (m_buckets[bucket])
                return m_buckets[bucket];
        }
        return nullptr;
    }

    std::vector<Assoc*> m_buckets; // allocated on first insertion
    UINT m_tableSize = 17;
    int m_count = 0;
};

using CMapStringToPtr = CMap<CString, const char*, void*, void*>;
using CMapStringToString = CMap<CString, const char*, CString, const char*>;
using CMapStringToOb = CMap<CString, const char*, CObject*, CObject*>;
using CMapPtrToPtr = CMap<void*, void*, void*, void*>;
using CMapPtrToWord = CMap<void*, void*, WORD, WORD>;
using CMapWordToPtr = CMap<WORD, WORD, void*, void*>;
using CMapWordToOb = CMap<WORD, WORD, CObject*, CObject*>;
