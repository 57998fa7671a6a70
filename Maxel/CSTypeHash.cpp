// The type hash: items, display names, insertion and the type records.
#include "Maxel/CSTypeHash.h"

#include <cstdio>
#include <string>

#include "Common/CSError.h"
#include "Common/CSPipeRecords.h"
#include "Common/CSStringHash.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTComposite.h"

// The process-wide table; its destructor deletes every item Enter stored, while the created
// vectors handed to the insert calls only borrow them.
CSTypeHash TypeHash;

namespace {

// 32 slots at start, grown by doubling at three quarters.
constexpr unsigned int kInitialLog2 = 5;
constexpr float kLoadFactor = 0.75f;

// Items hash by the identity of the base type, and array items also by their name pointer, not by
// content; start takes the address shifted by two and step by three, so one pointer moves both
// values differently.
void MixPointer(const void *pointer, unsigned int &start, unsigned int &step)
{
    const auto bits = reinterpret_cast<uintptr_t>(pointer);
    start ^= static_cast<unsigned int>(bits >> 2);
    step ^= static_cast<unsigned int>(bits >> 3);
}

// Clamps at UINT64_MAX instead of wrapping, so a huge array still reads as larger than any limit:
// 2^32 times 2^32 gives UINT64_MAX, and a zero factor gives 0.
uint64_t SaturatedProduct(uint64_t a, uint64_t b)
{
    if (a != 0 && b > UINT64_MAX / a)
        return UINT64_MAX;
    return a * b;
}

uint64_t SaturatedSum(uint64_t a, uint64_t b)
{
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

// Direction 0 marks a null range of length 0; otherwise the length is the distance plus one,
// worked in 64 bits: 7 DOWNTO 0 gives a span of -7 and a length of 8.
uint64_t RangeLength(const CSTypeHashRange &range)
{
    if (range.direction == 0)
        return 0;
    const int64_t span = static_cast<int64_t>(range.right) - range.left;
    return static_cast<uint64_t>(span < 0 ? -span : span) + 1;
}

// A bound as the display name writes it: the literal of an enumeration index type, else
// the number.
std::string BoundText(const CSType *indexType, int32_t bound)
{
    const CSType *base = indexType ? indexType->GetBaseType() : nullptr;
    if (base && base->IsEnumType()) {
        const auto *enumeration = static_cast<const CSEnumType *>(base);
        const CSEnumLiteral *literal =
            bound >= 0 ? enumeration->GetEnumLiteral(static_cast<unsigned>(bound)) : nullptr;
        return literal && literal->GetNameStr() ? literal->GetNameStr() : "??";
    }
    return std::to_string(bound);
}

// The display name: an array subtype of an unconstrained array type is named by its base
// type with the ranges ("bit_vector(7 DOWNTO 0)"); any other array type by its own name.
const char *DisplayName(const CSType *type, const std::vector<CSTypeHashRange> &ranges)
{
    // Compare and GetHashValues use the returned pointer, so equal names must come back from
    // CSStringHash::Get as one pointer; a subtype whose base is constrained keeps its own name.
    const CSType *base = type->GetBaseType();
    if (!base->IsUnConstrained())
        return CSStringHash::Get(type->GetNameStr() ? type->GetNameStr() : "");
    const auto *array = static_cast<const CSUCArrayType *>(base);
    std::string name = base->GetNameStr() ? base->GetNameStr() : "";
    name += "(";
    for (size_t i = 0; i < ranges.size(); ++i) {
        const CSTypeHashRange &range = ranges[i];
        // A null range reads as the direction that makes it null.
        const bool downto =
            range.direction < 0 || (range.direction == 0 && range.left < range.right);
        // GetRangeType counts dimensions from 0, while GetConstRange counts them from 1.
        const CSType *index = array->GetRangeType(static_cast<int>(i));
        name += (i ? "," : "") + BoundText(index, range.left) + (downto ? " DOWNTO " : " TO ") +
                BoundText(index, range.right);
    }
    name += ")";
    return CSStringHash::Get(name.c_str());
}

// The static ranges of a constrained array type; a dimension whose range is not known
// before the run is given as a null range 0 TO -1 (the caller gives an object's own
// ranges through InsertWithRanges instead).
std::vector<CSTypeHashRange> StaticRanges(const CSUCArrayType *array)
{
    std::vector<CSTypeHashRange> ranges;
    for (int i = 0; i < array->GetNumDimensions(); ++i) {
        // The outputs are reset after a failed query, so nothing a failed call left in them is
        // used.
        int left = 0, right = -1, direction = 0;
        if (!array->GetConstRange(left, right, direction, i + 1)) {
            left = 0;
            right = -1;
            direction = 0;
        }
        ranges.push_back({left, direction, right});
    }
    return ranges;
}

// The product of the range lengths, times the scalars of one element when the element is
// composite. Example: 4 by 8 of a record with three scalar fields gives 96; any null range makes
// the whole count 0.
uint64_t ArrayScalars(const CSUCArrayType *array, const std::vector<CSTypeHashRange> &ranges)
{
    uint64_t count = 1;
    for (const CSTypeHashRange &range : ranges)
        count = SaturatedProduct(count, RangeLength(range));
    const CSType *element = array->GetElementType();
    if (element && element->IsCompositeType())
        count = SaturatedProduct(count, CSTypeHash::CountScalars(element));
    return count;
}

} // namespace

// ---- items

CSTypeHashItem::CSTypeHashItem(const CSType *type) : m_base(type->GetBaseType()) {}

// Only equality matters: 0 for equal, 1 otherwise. The constructor stores the base type, so all
// subtypes of one scalar or record type share one item and one id.
int CSTypeHashItem::Compare(const CSTypeHashItem *other) const
{
    // An array item never equals a plain one: a constrained array is named by its ranges.
    if (dynamic_cast<const CSTypeHashArrayItem *>(other))
        return 1;
    return m_base == other->m_base ? 0 : 1;
}

// The base type's name, or "" when it has none.
const char *CSTypeHashItem::GetName() const
{
    return m_base->GetNameStr() ? m_base->GetNameStr() : "";
}

// Array items add their name pointer as well, in the override below.
void CSTypeHashItem::GetHashValues(unsigned int &start, unsigned int &step) const
{
    MixPointer(m_base, start, step);
}

// m_name is computed from the already moved m_ranges, so m_ranges must be declared before m_name,
// because members initialize in declaration order. The type, not its base, is passed, so
// DisplayName can use a constrained subtype's own name.
CSTypeHashArrayItem::CSTypeHashArrayItem(const CSType *type, std::vector<CSTypeHashRange> ranges)
    : CSTypeHashItem(type), m_ranges(std::move(ranges)), m_name(DisplayName(type, m_ranges))
{
}

// Equal only to another array item with the same base and the same name pointer, so two subtypes
// with the same bounds share an id.
int CSTypeHashArrayItem::Compare(const CSTypeHashItem *other) const
{
    const auto *array = dynamic_cast<const CSTypeHashArrayItem *>(other);
    return array && array->m_base == m_base && array->m_name == m_name ? 0 : 1;
}

void CSTypeHashArrayItem::GetHashValues(unsigned int &start, unsigned int &step) const
{
    MixPointer(m_base, start, step);
    MixPointer(m_name, start, step);
}

namespace {

// Keeps the field order left, direction, right; a count of 0 gives no ranges.
std::vector<CSTypeHashRange> CopyRanges(const CSRTRange *ranges, int count)
{
    std::vector<CSTypeHashRange> copy;
    for (int i = 0; i < count; ++i)
        copy.push_back({ranges[i].GetLeft(), ranges[i].GetDir(), ranges[i].GetRight()});
    return copy;
}

} // namespace

CSTypeHashUCArrayItem::CSTypeHashUCArrayItem(const CSType *type, const CSRTRange *ranges,
                                             int count)
    : CSTypeHashArrayItem(type, CopyRanges(ranges, count))
{
}

// ---- the hash

CSTypeHash::CSTypeHash() : m_hash(kInitialLog2, kLoadFactor) {}

// Duplicates are deleted in Enter, so each item here is deleted exactly once.
CSTypeHash::~CSTypeHash()
{
    for (CSTypeHashItem *item : m_items)
        delete item;
}

// Returns the id, or -1. A dimension whose range is not static is keyed as the null range 0 TO -1,
// so such subtypes of one base share that name.
int CSTypeHash::Insert(const CSType *type, std::vector<CSTypeHashItem *> &created)
{
    if (type->IsArrayType()) {
        if (type->IsUnConstrained()) {
            CSError::InternalError("MaxelRegion", 461, "bad call to Insert with unconstrained array");
            return -1;
        }
        const auto *array = static_cast<const CSUCArrayType *>(type);
        return Enter(new CSTypeHashArrayItem(type, StaticRanges(array)), created);
    }
    return Enter(new CSTypeHashItem(type), created);
}

// The ranges come from a run-time object rather than from the type; count is the object's number
// of dimensions.
int CSTypeHash::InsertWithRanges(const CSType *type, const CSRTRange *ranges, int count,
                                 std::vector<CSTypeHashItem *> &created)
{
    return Enter(new CSTypeHashUCArrayItem(type, ranges, count), created);
}

// Scalars, records and arrays whose ranges are all static are keyed by type alone; any other array
// needs the value's own ranges, and a null value gives -1 with no error line.
int CSTypeHash::InsertForValue(const CSType *type, const CSRTArray *value,
                               std::vector<CSTypeHashItem *> &created)
{
    if (!type->IsArrayType() || HasStaticRanges(type))
        return Insert(type, created);
    return value ? InsertWithRanges(type, value->GetRange(), value->GetDimensions(), created) : -1;
}

// Takes ownership of item. When an equal item is already stored, the new one is deleted and the
// stored id is returned; a null result from FindOrAdd gives -1.
int CSTypeHash::Enter(CSTypeHashItem *item, std::vector<CSTypeHashItem *> &created)
{
    CSTypeHashItem *stored = m_hash.FindOrAdd(item);
    if (stored != item) {
        delete item;
        return stored ? stored->m_typeId : -1;
    }
    // The types it is made of first: their ids are fields of its record.
    const CSType *base = item->m_base;
    // The parts are inserted before this item gets its id, so they take lower ids and enter
    // created ahead of it. Example: a record of two integer fields, with integer new, gives
    // integer 0 and record 1, and created holds [integer, record]. The layout is the element id,
    // then one id per dimension's index type, or one id per record field.
    if (base->IsArrayType()) {
        const auto *array = static_cast<const CSUCArrayType *>(base);
        item->m_parts.push_back(Insert(array->GetElementType(), created));
        for (int i = 0; i < array->GetNumDimensions(); ++i)
            item->m_parts.push_back(Insert(array->GetRangeType(i), created));
    } else if (base->IsRecordType()) {
        const auto *record = static_cast<const CSRecordType *>(base);
        for (int i = 0; i < record->GetSize(); ++i)
            item->m_parts.push_back(Insert(record->GetFieldType(i), created));
    }
    // The id is the item's position in m_items, so GetItem indexes directly.
    item->m_typeId = static_cast<int>(m_items.size());
    m_items.push_back(item);
    created.push_back(item);
    return item->m_typeId;
}

// Any id out of range, including -1, gives null.
CSTypeHashItem *CSTypeHash::GetItem(int typeId) const
{
    return typeId >= 0 && typeId < GetCount() ? m_items[static_cast<size_t>(typeId)] : nullptr;
}

// An unconstrained array counts 0 scalars, a record the saturated sum of its fields (0 with no
// fields), and anything else 1. Arrays are measured on the type itself, because its constraint
// holds the ranges.
uint64_t CSTypeHash::CountScalars(const CSType *type)
{
    if (type->IsArrayType()) {
        if (type->IsUnConstrained())
            return 0;
        const auto *array = static_cast<const CSUCArrayType *>(type);
        return ArrayScalars(array, StaticRanges(array));
    }
    if (type->IsRecordType()) {
        const auto *record = static_cast<const CSRecordType *>(type->GetBaseType());
        uint64_t count = 0;
        for (int i = 0; i < record->GetSize(); ++i)
            count = SaturatedSum(count, CountScalars(record->GetFieldType(i)));
        return count;
    }
    return 1;
}

// True only for a constrained array where every dimension's range is constant.
bool CSTypeHash::HasStaticRanges(const CSType *type)
{
    if (!type->IsArrayType() || type->IsUnConstrained())
        return false;
    const auto *array = static_cast<const CSUCArrayType *>(type);
    for (int i = 0; i < array->GetNumDimensions(); ++i) {
        int left = 0, right = 0, direction = 0;
        if (!array->GetConstRange(left, right, direction, i + 1))
            return false;
    }
    return true;
}

// One line per item, with fields split by '\x01': the tag, the id, the name, a kind letter and the
// kind's fields; std::endl flushes each line. The character type is tested first, so it gets 'c'
// whatever the later tests would match.
void CSTypeHash::WriteTypeDescription(std::ostream &out, CSTypeHashItem *item)
{
    const CSType *base = item->m_base;
    out << CSPipeSpec(CSPipeRecordId::kType).tag << '\x01' << item->m_typeId << '\x01'
        << CSPipeText{item->GetName()} << '\x01';
    if (base == CSSymTable::CharType) {
        out << 'c';
    } else if (base->IsEnumType()) {
        const auto *enumeration = static_cast<const CSEnumType *>(base);
        out << 'e' << '\x01' << enumeration->GetSize();
        for (int i = 0; i < enumeration->GetSize(); ++i) {
            const CSEnumLiteral *literal = enumeration->GetEnumLiteral(static_cast<unsigned>(i));
            out << '\x01' << CSPipeField(literal ? literal->GetNameStr() : "");
        }
    } else if (base->IsPhysicalType()) {
        const auto *physical = static_cast<const CSPhysicalType *>(base);
        out << 'p' << '\x01' << physical->GetSize();
        for (int i = 0; i < physical->GetSize(); ++i) {
            const CSUnitName *unit = physical->GetUnit(i);
            const CString multiplier = unit ? unit->GetUnitMultiplierStr() : CString("0");
            out << '\x01' << CSPipeField(static_cast<const char *>(multiplier)) << '\x01'
                << CSPipeField(unit ? unit->GetNameStr() : "");
        }
    } else if (base->IsIntegerType()) {
        out << 'i';
    } else if (base->IsRealType()) {
        out << 'f';
    } else if (base->IsArrayType()) {
        const auto *array = static_cast<const CSUCArrayType *>(base);
        // The cast relies on every item with an array base being made by the array branch of
        // Insert or by InsertWithRanges.
        const auto *arrayItem = static_cast<const CSTypeHashArrayItem *>(item);
        const std::vector<CSTypeHashRange> &ranges = arrayItem->GetRanges();
        // Written as the element id and the dimension count, then for each dimension its index
        // type id, left, direction and right. Example: bit_vector(7 DOWNTO 0) writes a, element,
        // 1, index, 7, -1, 0.
        out << 'a' << '\x01' << item->m_parts[0] << '\x01' << ranges.size();
        for (size_t i = 0; i < ranges.size(); ++i) {
            const CSTypeHashRange &range = ranges[i];
            // A null range goes with the direction that makes it null.
            const int direction =
                range.direction != 0 ? range.direction : (range.left >= range.right ? 1 : -1);
            out << '\x01' << item->m_parts[i + 1] << '\x01' << range.left << '\x01' << direction
                << '\x01' << range.right;
        }
        // m_big is set only here, as the item is described, and counts the item's own ranges,
        // which for an object's item are its run-time ones.
        item->m_big = ArrayScalars(array, ranges) > kBigLimit;
        if (item->m_big)
            out << "\x01" "big";
    } else if (base->IsRecordType()) {
        const auto *record = static_cast<const CSRecordType *>(base);
        out << 'r' << '\x01' << record->GetSize();
        for (int i = 0; i < record->GetSize(); ++i) {
            const CSRecordField *field = record->GetField(i);
            out << '\x01' << CSPipeField(field ? field->GetNameStr() : "") << '\x01'
                << item->m_parts[static_cast<size_t>(i)];
        }
        // Static count only: a field of an unconstrained array type adds 0.
        item->m_big = CountScalars(base) > kBigLimit;
        if (item->m_big)
            out << "\x01" "big";
    } else {
        out << 'h';
    }
    out << std::endl;
}

// Lines follow the given order; passing the created vector from the insert calls writes each part
// before any type that refers to it.
void CSTypeHash::WriteTypeDescriptions(std::ostream &out, const std::vector<CSTypeHashItem *> &items)
{
    for (CSTypeHashItem *item : items)
        WriteTypeDescription(out, item);
}
