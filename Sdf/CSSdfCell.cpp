// Cells of an SDF file.
#include "Sdf/CSSdfCell.h"

#include <algorithm>

#include "Sdf/CSSdfData.h"
#include "Sdf/CSSdfInstPath.h"
#include "Sdf/CSSdfTimingEntries.h"
#include "VhdlVM/CSElabInfo.h"

// m_instPath can also be listed in m_instances, because CSSdfData::AddCell appends a new cell's
// current path without clearing m_instPath. Deleting it only when it is not listed keeps the path
// from being deleted twice. The listed paths are then freed by the loop.
CSSdfCell::~CSSdfCell()
{
    if (m_instPath && std::find(m_instances.begin(), m_instances.end(), m_instPath) ==
                          m_instances.end())
        delete m_instPath;
    for (CSSdfInstPath *path : m_instances)
        delete path;
}

void CSSdfCell::GetHashValues(unsigned int &start, unsigned int &step) const
{
    start = 0;
    step = 1;
    SdfHashFoldPointer(start, step, m_cellType);
    SdfHashFoldPointer(start, step, m_timingSpecs);
    // The two flags fold as one value, wild in bit 0 and empty in bit 1. For example, a cell
    // without an instance path is empty and not wild, so it folds 2. This matches the fields that
    // IsEqual compares, so equal cells hash alike.
    SdfHashFold(start, step, static_cast<uint32_t>(IsWild() | (IsEmpty() << 1)));
}

int CSSdfCell::IsEqual(const CSSdfCell *other) const
{
    // Cell type and timing specs compare by pointer, which works because both are interned.
    return m_cellType == other->m_cellType && m_timingSpecs == other->m_timingSpecs &&
           IsWild() == other->IsWild() && IsEmpty() == other->IsEmpty();
}

void CSSdfCell::SetInstPath(CSSdfInstPath *path)
{
    // The same check as in the destructor: a path already in the instance list belongs to the list
    // and must not be deleted here.
    if (m_instPath && std::find(m_instances.begin(), m_instances.end(), m_instPath) ==
                          m_instances.end())
        delete m_instPath;
    m_instPath = path;
}

CSSdfInstPath *CSSdfCell::TakeInstPath()
{
    CSSdfInstPath *path = m_instPath;
    m_instPath = nullptr;
    return path;
}

int CSSdfCell::IsWild() const
{
    return m_instPath && m_instPath->IsWild();
}

int CSSdfCell::IsEmpty() const
{
    return !m_instPath || m_instPath->IsEmpty();
}

void CSSdfCell::SetTimingSpecs(CSSdfData *data, CSSdfTimingSpecs *specs)
{
    m_timingSpecs = data->GetTimingSpecsItem(specs);
}

const CSSdfInstPath *CSSdfCell::GetNextInstance(int &position) const
{
    // With two instances, position goes -1 to 0 (first path) and then 0 to 1 (second path). At 1,
    // the test 1 + 1 >= 2 holds, so the method returns null and position stays 1.
    if (position + 1 >= m_instances.GetSize())
        return nullptr;
    ++position;
    return m_instances[position];
}

const CSElabInfo *CSSdfCell::FindPrevElabInfo(const CSElabInfo *instance) const
{
    // The search runs backward so that the most recently added matching instance is returned.
    for (int i = m_annotated.GetSize() - 1; i >= 0; --i) {
        const CSElabInfo *earlier = m_annotated[i];
        if (earlier->GetCurrentUnit() == instance->GetCurrentUnit() &&
            earlier->GetArch() == instance->GetArch())
            return earlier;
    }
    return nullptr;
}
