// Instance paths of SDF cells and ports.
#include <string>

#include "Sdf/CSSdfHashedObject.h"
#include "Sdf/CSSdfInstPath.h"

void CSSdfInstPath::Append(const CSSdfInstPath &other)
{
    // The other path's components go after this path's own, in order; this path's wildcard flag is
    // left as it is.
    m_components.insert(m_components.end(), other.m_components.begin(), other.m_components.end());
}

int CSSdfInstPath::IsEqual(const CSSdfInstPath *other) const
{
    // Components compare by pointer, and vector equality checks the size first. Two paths that
    // spell the same names with different pointers are unequal.
    return m_wild == other->m_wild && m_components == other->m_components;
}

void CSSdfInstPath::GetHashValues(unsigned int &start, unsigned int &step) const
{
    start = 0;
    step = 1;
    AddHashValue(start, step);
}

void CSSdfInstPath::AddHashValue(unsigned int &start, unsigned int &step) const
{
    // The first word puts the component count above the wildcard bit: two components, not wild,
    // give (2 << 2) | 0 = 8.
    SdfHashFold(start, step, (static_cast<uint32_t>(m_components.size()) << 2) | (m_wild ? 1 : 0));
    for (const char *component : m_components)
        SdfHashFoldPointer(start, step, component);
}

void CSSdfInstPath::Print(std::string &text, char separator) const
{
    // A wildcard path prints only "*", whatever components it also holds.
    if (m_wild) {
        text += '*';
        return;
    }
    for (size_t i = 0; i < m_components.size(); ++i) {
        if (i > 0)
            text += separator;
        text += m_components[i];
    }
}
