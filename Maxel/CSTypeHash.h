// The type hash of the simulator's connected mode: every type that an object record or a
// probe names gets one process-wide type id, and the IDE learns each id once from a type
// record sent before the first record that uses it. Scalar and record types are known by
// their base type; an array type by its display name ("bit_vector(7 DOWNTO 0)") and its
// base type, so that two subtypes with the same ranges share an id.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "Common/CSOpenHash.h"

class CSRTArray;
class CSRTRange;
class CSType;

// One index range of an array item: left, direction (1 TO, -1 DOWNTO, 0 null) and right.
struct CSTypeHashRange {
    int32_t left;
    int32_t direction;
    int32_t right;
};

class CSTypeHashItem {
public:
    explicit CSTypeHashItem(const CSType *type);
    virtual ~CSTypeHashItem() = default;
    CSTypeHashItem(const CSTypeHashItem &) = delete;
    CSTypeHashItem &operator=(const CSTypeHashItem &) = delete;

    // 0 when both items stand for the same type.
    virtual int Compare(const CSTypeHashItem *other) const;
    // The name field of the type record: the base type's name.
    virtual const char *GetName() const;
    // Hash values for the open hash (start 0, step 1 on entry).
    virtual void GetHashValues(unsigned int &start, unsigned int &step) const;
    int IsEqual(const CSTypeHashItem *other) const { return Compare(other) == 0; }

    const CSType *GetBaseType() const { return m_base; }
    int GetTypeId() const { return m_typeId; }
    // Set by WriteTypeDescription when the type has more than 16384 scalar elements.
    bool IsBig() const { return m_big; }

protected:
    friend class CSTypeHash;
    const CSType *m_base;
    int m_typeId = -1;
    bool m_big = false;
    // The ids of the types this one is made of: an array's element type, then its index
    // types; a record's field types in declaration order.
    std::vector<int> m_parts;
};

// A constrained array: its ranges and display name.
class CSTypeHashArrayItem : public CSTypeHashItem {
public:
    // type is the constrained array subtype; ranges one a dimension.
    CSTypeHashArrayItem(const CSType *type, std::vector<CSTypeHashRange> ranges);

    int Compare(const CSTypeHashItem *other) const override;
    const char *GetName() const override { return m_name; }
    void GetHashValues(unsigned int &start, unsigned int &step) const override;
    const std::vector<CSTypeHashRange> &GetRanges() const { return m_ranges; }

protected:
    std::vector<CSTypeHashRange> m_ranges;
    const char *m_name; // interned
};

// A value of an unconstrained array type, with the ranges of the value.
class CSTypeHashUCArrayItem : public CSTypeHashArrayItem {
public:
    CSTypeHashUCArrayItem(const CSType *type, const CSRTRange *ranges, int count);
};

// The process-wide table of type items by identity, and the items by type id.
class CSTypeHash {
public:
    // Types of more scalar elements are "big": their values are never sent.
    static constexpr uint64_t kBigLimit = 16384;

    CSTypeHash();
    ~CSTypeHash();
    CSTypeHash(const CSTypeHash &) = delete;
    CSTypeHash &operator=(const CSTypeHash &) = delete;

    // The type id of a type that is not an unconstrained array type, registering it and
    // the types it is made of when new; each new item is appended to created, the types a
    // type is made of before it. An unconstrained array type is an internal error (-1).
    int Insert(const CSType *type, std::vector<CSTypeHashItem *> &created);
    // The same for a value of an unconstrained array type with the value's index ranges.
    int InsertWithRanges(const CSType *type, const CSRTRange *ranges, int count,
                         std::vector<CSTypeHashItem *> &created);
    // The type id of an object of type whose value is value (null when it has none yet):
    // an array type whose ranges are not fixed before the run is registered with the
    // value's ranges, -1 without a value; any other type by Insert.
    int InsertForValue(const CSType *type, const CSRTArray *value,
                       std::vector<CSTypeHashItem *> &created);
    // Writes the item's type record to out; sets the item's big flag when it has more
    // than kBigLimit scalar elements.
    void WriteTypeDescription(std::ostream &out, CSTypeHashItem *item);
    // Writes the records of the items in order.
    void WriteTypeDescriptions(std::ostream &out, const std::vector<CSTypeHashItem *> &items);

    // The item of a type id; null outside the ids given so far.
    CSTypeHashItem *GetItem(int typeId) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // The number of scalar elements of a type, saturated at UINT64_MAX.
    static uint64_t CountScalars(const CSType *type);
    // True for a constrained array type whose index ranges are known before the run; an
    // object of another array type is registered with its value's ranges.
    static bool HasStaticRanges(const CSType *type);

private:
    int Enter(CSTypeHashItem *item, std::vector<CSTypeHashItem *> &created);

    CSOpenHash<CSTypeHashItem> m_hash;
    std::vector<CSTypeHashItem *> m_items; // owned, by type id
};

// The type hash of the process.
extern CSTypeHash TypeHash;
