// Timing entries of SDF cells: construction through the file's tables, equality
// and hashing for interning.
#include "Sdf/CSSdfTimingEntries.h"

#include <typeinfo>

#include "Sdf/CSSdfData.h"

namespace {

// Two values equal, or both undefined.
bool SameValue(CSSdfValue a, CSSdfValue b)
{
    // Undefined values are NaNs, so the second test is what lets two undefined values match even
    // when IsEqual does not.
    return a.IsEqual(b) || (a.IsUndefined() && b.IsUndefined());
}

// Every undefined value hashes alike, whatever NaN it is.
uint32_t ValueHashBits(CSSdfValue value)
{
    // Folding one fixed pattern for every undefined value keeps the hash consistent with
    // SameValue: values SameValue treats as equal must hash alike.
    return value.IsDefined() ? value.GetBits() : CSSdfValue::kUndefinedBits;
}

} // namespace

// The hash restarts from start 0 and step 1, then folds the entry's fields through the virtual
// AddHashValue. Each derived class folds its base's fields before its own.
void CSSdfTimingSpec::GetHashValues(unsigned int &start, unsigned int &step) const
{
    start = 0;
    step = 1;
    AddHashValue(start, step);
}

int CSSdfTimingSpec::IsSameClass(const CSSdfTimingSpec *other) const
{
    // The dynamic types are compared, so a CSSdfIoPath never equals a CSSdfIoPathCond or a
    // CSSdfDelayPort with the same fields. The derived IsEqual methods rely on this check before
    // they cast other to their own class.
    return typeid(*this) == typeid(*other);
}

// The port is interned in the file's table, so equal ports are the same pointer; IsEqual and
// AddHashValue can then work on addresses.
CSSdfDelayPort::CSSdfDelayPort(CSSdfData *data, CSSdfPortPath *port,
                               const CSSdfRvalueList *delays, int increment)
    : m_increment(increment), m_portPath(data->GetPortPathItem(port)), m_delays(delays)
{
}

int CSSdfDelayPort::IsEqual(const CSSdfTimingSpec *other) const
{
    if (!IsSameClass(other))
        return 0;
    const auto *port = static_cast<const CSSdfDelayPort *>(other);
    // Port paths and delay lists are interned, so comparing pointers is enough to compare their
    // contents.
    return m_increment == port->m_increment && m_portPath == port->m_portPath &&
           m_delays == port->m_delays;
}

void CSSdfDelayPort::AddHashValue(unsigned int &start, unsigned int &step) const
{
    SdfHashFold(start, step, static_cast<uint32_t>(m_increment));
    SdfHashFoldPointer(start, step, m_portPath);
    SdfHashFoldPointer(start, step, m_delays);
}

// The output is the base's port path; the input is interned on its own.
CSSdfIoPath::CSSdfIoPath(CSSdfData *data, CSSdfPortPath *input, CSSdfPortPath *output,
                         const CSSdfRvalueList *delays, int increment)
    : CSSdfDelayPort(data, output, delays, increment), m_input(data->GetPortPathItem(input))
{
}

int CSSdfIoPath::IsEqual(const CSSdfTimingSpec *other) const
{
    // The base test already includes IsSameClass, so other is known to be a CSSdfIoPath when it is
    // cast below.
    if (!CSSdfDelayPort::IsEqual(other))
        return 0;
    const auto *path = static_cast<const CSSdfIoPath *>(other);
    // The RETAIN list takes part in equality, so two IOPATHs that differ only in RETAIN values
    // stay separate entries.
    return m_input == path->m_input && m_retain == path->m_retain;
}

void CSSdfIoPath::AddHashValue(unsigned int &start, unsigned int &step) const
{
    CSSdfDelayPort::AddHashValue(start, step);
    SdfHashFoldPointer(start, step, m_input);
    SdfHashFoldPointer(start, step, m_retain);
}

CSSdfIoPathCond::CSSdfIoPathCond(CSSdfData *data, CSSdfExpr *condition, CSSdfPortPath *input,
                                 CSSdfPortPath *output, const CSSdfRvalueList *delays,
                                 int increment)
    : CSSdfIoPath(data, input, output, delays, increment),
      m_condition(data->GetExprItem(condition))
{
}

int CSSdfIoPathCond::IsEqual(const CSSdfTimingSpec *other) const
{
    // Two CONDELSE entries both hold a null condition and so compare equal on it.
    return CSSdfIoPath::IsEqual(other) &&
           m_condition == static_cast<const CSSdfIoPathCond *>(other)->m_condition;
}

void CSSdfIoPathCond::AddHashValue(unsigned int &start, unsigned int &step) const
{
    CSSdfIoPath::AddHashValue(start, step);
    SdfHashFoldPointer(start, step, m_condition);
}

// The load becomes the base's port path and the source is interned separately, mirroring IOPATH's
// output and input.
CSSdfInterconnect::CSSdfInterconnect(CSSdfData *data, CSSdfPortPath *source, CSSdfPortPath *load,
                                     const CSSdfRvalueList *delays, int increment)
    : CSSdfDelayPort(data, load, delays, increment), m_source(data->GetPortPathItem(source))
{
}

int CSSdfInterconnect::IsEqual(const CSSdfTimingSpec *other) const
{
    return CSSdfDelayPort::IsEqual(other) &&
           m_source == static_cast<const CSSdfInterconnect *>(other)->m_source;
}

void CSSdfInterconnect::AddHashValue(unsigned int &start, unsigned int &step) const
{
    CSSdfDelayPort::AddHashValue(start, step);
    SdfHashFoldPointer(start, step, m_source);
}

CSSdfTimingCheck::CSSdfTimingCheck(CSSdfData *data, CSSdfCheckType type, CSSdfPortPath *port1,
                                   CSSdfPortPath *port2, CSSdfValue value)
    : m_type(type), m_port1(data->GetPortPathItem(port1)),
      m_port2(data->GetPortPathItem(port2)), m_value1(value)
{
}

// m_port2 is null for WIDTH and PERIOD; comparing pointers treats two nulls as equal.
int CSSdfTimingCheck::IsEqual(const CSSdfTimingSpec *other) const
{
    if (!IsSameClass(other))
        return 0;
    const auto *check = static_cast<const CSSdfTimingCheck *>(other);
    return m_type == check->m_type && m_port1 == check->m_port1 && m_port2 == check->m_port2 &&
           SameValue(m_value1, check->m_value1);
}

void CSSdfTimingCheck::AddHashValue(unsigned int &start, unsigned int &step) const
{
    SdfHashFold(start, step, static_cast<uint32_t>(m_type));
    SdfHashFoldPointer(start, step, m_port1);
    SdfHashFoldPointer(start, step, m_port2);
    // A value is a number, not an interned pointer, so it goes through ValueHashBits to match
    // SameValue.
    SdfHashFoldNumber(start, step, ValueHashBits(m_value1));
}

CSSdfTimingCheck2::CSSdfTimingCheck2(CSSdfData *data, CSSdfCheckType type, CSSdfPortPath *port1,
                                     CSSdfPortPath *port2, CSSdfValue value1, CSSdfValue value2)
    : CSSdfTimingCheck(data, type, port1, port2, value1), m_value2(value2)
{
}

int CSSdfTimingCheck2::IsEqual(const CSSdfTimingSpec *other) const
{
    return CSSdfTimingCheck::IsEqual(other) &&
           SameValue(m_value2, static_cast<const CSSdfTimingCheck2 *>(other)->m_value2);
}

void CSSdfTimingCheck2::AddHashValue(unsigned int &start, unsigned int &step) const
{
    CSSdfTimingCheck::AddHashValue(start, step);
    SdfHashFoldNumber(start, step, ValueHashBits(m_value2));
}

// The entries are interned, so lists holding the same entries in the same order match pointer by
// pointer; the same entries in another order give different lists.
int CSSdfTimingSpecs::IsEqual(const CSSdfTimingSpecs *other) const
{
    if (GetSize() != other->GetSize())
        return 0;
    for (int i = 0; i < GetSize(); ++i) {
        if (GetAt(i) != other->GetAt(i))
            return 0;
    }
    return 1;
}

void CSSdfTimingSpecs::GetHashValues(unsigned int &start, unsigned int &step) const
{
    start = 0;
    step = 1;
    // The size is folded before the entries, so the hash depends on both the count and the order
    // of the entries.
    SdfHashFold(start, step, static_cast<uint32_t>(GetSize()));
    for (const CSSdfTimingSpec *entry : *this)
        SdfHashFoldPointer(start, step, entry);
}
