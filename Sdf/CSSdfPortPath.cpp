// Port paths of SDF entries.
#include "Sdf/CSSdfPortPath.h"

#include <typeinfo>

#include "Sdf/CSSdfData.h"
#include "Sdf/CSSdfTokens.h"

void CSSdfPortPath::GetHashValues(unsigned int &start, unsigned int &step) const
{
    start = 0;
    step = 1;
    AddHashValue(start, step);
}

int CSSdfPortPath::IsEqual(const CSSdfPortPath *other) const
{
    // The typeid test comes first, so the static_casts in the subclasses' IsEqual are valid. A bit
    // select and a range never compare equal. Interned parts compare by pointer.
    return typeid(*this) == typeid(*other) && m_portName == other->m_portName &&
           m_edge == other->m_edge && m_condition == other->m_condition &&
           m_instPath == other->m_instPath;
}

void CSSdfPortPath::AddHashValue(unsigned int &start, unsigned int &step) const
{
    // Interned parts fold by address, which matches IsEqual comparing them by pointer.
    SdfHashFoldPointer(start, step, m_portName);
    SdfHashFold(start, step, static_cast<uint32_t>(m_edge));
    SdfHashFoldPointer(start, step, m_condition);
    SdfHashFoldPointer(start, step, m_instPath);
}

void CSSdfPortPath::PrintVhdl(std::ostream &out) const
{
    out << m_portName;
}

void CSSdfPortPath::SetInstPath(CSSdfData *data, CSSdfInstPath *path)
{
    // The stored pointer is the table's item, which may be an earlier equal path rather than path
    // itself.
    m_instPath = data->GetInstPathItem(path);
}

void CSSdfPortPath::SetCondition(CSSdfData *data, CSSdfExpr *condition)
{
    m_condition = data->GetExprItem(condition);
}

const char *CSSdfPortPath::MapEdgeToVhdl(int edge)
{
    static const char *const names[] = {"noedge", "posedge", "negedge", "01", "10",
                                        "0z",     "z1",      "1z",      "z0"};
    if (edge < 0 || edge >= static_cast<int>(std::size(names)))
        return "??";
    return names[edge];
}

int CSSdfPortPathBit::IsEqual(const CSSdfPortPath *other) const
{
    // The static_cast is valid because the base IsEqual has already checked that both objects are
    // the same class.
    return CSSdfPortPath::IsEqual(other) &&
           m_index == static_cast<const CSSdfPortPathBit *>(other)->m_index;
}

void CSSdfPortPathBit::AddHashValue(unsigned int &start, unsigned int &step) const
{
    CSSdfPortPath::AddHashValue(start, step);
    SdfHashFoldNumber(start, step, static_cast<uint32_t>(m_index));
}

void CSSdfPortPathBit::PrintVhdl(std::ostream &out) const
{
    CSSdfPortPath::PrintVhdl(out);
    // Port d with index 3 prints d, then _, the '[' mnemonic, _3, then the ']' mnemonic, which
    // gives d_OSB_3CSB.
    out << '_' << SdfTokenMnemonic('[') << '_' << m_index << SdfTokenMnemonic(']');
}

int CSSdfPortPathRange::IsEqual(const CSSdfPortPath *other) const
{
    return CSSdfPortPathBit::IsEqual(other) &&
           m_right == static_cast<const CSSdfPortPathRange *>(other)->m_right;
}

void CSSdfPortPathRange::AddHashValue(unsigned int &start, unsigned int &step) const
{
    CSSdfPortPathBit::AddHashValue(start, step);
    SdfHashFoldNumber(start, step, static_cast<uint32_t>(m_right));
}

void CSSdfPortPathRange::PrintVhdl(std::ostream &out) const
{
    // Calls the base PrintVhdl, not CSSdfPortPathBit's, so the left index appears only once:
    // d[7:0] gives d_OSB_7TO0CSB.
    CSSdfPortPath::PrintVhdl(out);
    out << '_' << SdfTokenMnemonic('[') << '_' << GetLeft() << "TO" << m_right
        << SdfTokenMnemonic(']');
}
