// Ranges: bounds, lengths, folding, printing, copying and the archive record.
#include "Expressions/CSRangeExpr.h"

#include <cstdlib>

#include "Expressions/CSLiteral.h"

IMPLEMENT_SERIAL(CSRangeExpr, CSExpr, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr BYTE kStoredDownTo = 0x1;

} // namespace

CSRangeExpr::CSRangeExpr(const CSType *type, CSExpr *left, CSExpr *right, CSRangeDir direction)
    : CSExpr(type), m_left(left), m_right(right), m_direction(direction)
{
}

CSRangeExpr::CSRangeExpr(const CSRangeExpr &other)
    : CSExpr(other), m_left(other.m_left ? other.m_left->Dup() : nullptr),
      m_right(other.m_right ? other.m_right->Dup() : nullptr), m_direction(other.m_direction)
{
}

CSRangeExpr::~CSRangeExpr()
{
    delete m_left;
    delete m_right;
}

CSExpr *CSRangeExpr::EvalStatic()
{
    EVALStatic(m_left);
    EVALStatic(m_right);
    return this;
}

void CSRangeExpr::Iterate(CSExprIterHelper *helper)
{
    if (m_left)
        m_left->Iterate(helper);
    if (m_right)
        m_right->Iterate(helper);
    helper->ActOn(this);
}

int CSRangeExpr::IsGloballyStatic() const
{
    return m_left && m_right && m_left->IsGloballyStatic() && m_right->IsGloballyStatic() ? 1 : 0;
}

int CSRangeExpr::IsLocallyStatic() const
{
    return m_left && m_right && m_left->IsLocallyStatic() && m_right->IsLocallyStatic() ? 1 : 0;
}

int CSRangeExpr::IsVitalStatic() const
{
    return m_left && m_right && m_left->IsVitalStatic() && m_right->IsVitalStatic() ? 1 : 0;
}

void CSRangeExpr::PrintVhdl(std::ostream &out, int indent) const
{
    if (m_left)
        m_left->PrintVhdl(out, indent);
    out << (m_direction == CSRangeDownTo ? " DOWNTO " : " TO ");
    if (m_right)
        m_right->PrintVhdl(out, indent);
}

bool CSRangeExpr::BoundPositions(int &left, int &right) const
{
    if (!m_left || !m_right || !m_left->IsLiteral() || !m_right->IsLiteral())
        return false;
    return static_cast<const CSLiteral *>(m_left)->GetDiscretePos(left) &&
           static_cast<const CSLiteral *>(m_right)->GetDiscretePos(right);
}

unsigned long CSRangeExpr::GetLength() const
{
    int left, right;
    if (!BoundPositions(left, right))
        return 0;
    const long long from = m_direction == CSRangeTo ? left : right;
    const long long to = m_direction == CSRangeTo ? right : left;
    return from > to ? 0 : static_cast<unsigned long>(to - from + 1);
}

unsigned long CSRangeExpr::GetRawLength() const
{
    int left, right;
    if (!BoundPositions(left, right))
        return 0;
    return static_cast<unsigned long>(std::llabs(static_cast<long long>(right) - left) + 1);
}

void CSRangeExpr::Serialize(CArchive &archive)
{
    CSExpr::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_left);
        archive.WriteObject(m_right);
        archive << static_cast<BYTE>(m_direction == CSRangeDownTo ? kStoredDownTo : 0);
        return;
    }
    archive >> m_left;
    archive >> m_right;
    // A range has both bounds.
    if (!m_left || !m_right)
        throw CArchiveException(CArchiveException::genericException);
    BYTE direction;
    archive >> direction;
    m_direction = (direction & kStoredDownTo) ? CSRangeDownTo : CSRangeTo;
}
