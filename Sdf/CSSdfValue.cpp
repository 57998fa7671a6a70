// SDF values and value lists.
#include "Sdf/CSSdfValue.h"

// The value starts undefined, so a type other than the three kept here stays undefined.
CSSdfValue::CSSdfValue(CSSdfEType type, float min, float typ, float max) : m_value(Undefined())
{
    switch (type) {
    case CSSdf_Min:
        m_value = min;
        break;
    case CSSdf_Typ:
        m_value = typ;
        break;
    case CSSdf_Max:
        m_value = max;
        break;
    }
}

int CSSdfRvalueList::IsEqual(const CSSdfRvalueList *other) const
{
    // The counts are compared first, so GetAt on other stays in range.
    if (GetSize() != other->GetSize())
        return 0;
    for (int i = 0; i < GetSize(); ++i) {
        if (!GetAt(i).IsEqual(other->GetAt(i)))
            return 0;
    }
    return 1;
}

void CSSdfRvalueList::GetHashValues(unsigned int &start, unsigned int &step) const
{
    start = 0;
    step = 1;
    // Folding the count first makes the hash depend on the length as well as the values. The
    // values fold by their bits, as IsEqual compares them.
    SdfHashFold(start, step, static_cast<uint32_t>(GetSize()));
    for (const CSSdfValue &value : *this)
        SdfHashFoldNumber(start, step, value.GetBits());
}
