// Ranges: bounds, lengths, folding, printing, copying and the archive record.
#include "Expressions/CSRangeExpr.h"

#include <algorithm>
#include <cstdlib>

#include "Common/CSError.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSType.h"

// Registers the class for dynamic creation and archive loading, with schema 1.
IMPLEMENT_SERIAL(CSRangeExpr, CSExpr, VERSIONABLE_SCHEMA | 1)

namespace {

// Bit 0 of the stored direction byte. Loading tests only this bit, so other bits in the byte are
// ignored.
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
    // Each call may replace a bound pointer with its folded node and delete the old one. The range
    // is kept rather than folded away, so callers still have its direction and both bounds.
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
    // A missing bound makes the range not static; the three static tests follow the same rule.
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
    // Only literal bounds have positions, so a range whose bounds are not folded yet gives 0
    // lengths and no overlap answer.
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
    // The positions are put in ascending order and computed in long long, so the difference of two
    // int positions cannot overflow. 3 TO 7 and 7 DOWNTO 3 both run 3..7, giving 5. 3 DOWNTO 7
    // gives from 7 and to 3, which is a null range, so 0.
    const long long from = m_direction == CSRangeTo ? left : right;
    const long long to = m_direction == CSRangeTo ? right : left;
    return from > to ? 0 : static_cast<unsigned long>(to - from + 1);
}

unsigned long CSRangeExpr::GetRawLength() const
{
    int left, right;
    if (!BoundPositions(left, right))
        return 0;
    // The direction is ignored here: 3 DOWNTO 7 gives 5, although it is a null range.
    return static_cast<unsigned long>(std::llabs(static_cast<long long>(right) - left) + 1);
}

void CSRangeExpr::Serialize(CArchive &archive)
{
    CSExpr::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_left);
        archive.WriteObject(m_right);
        // The direction is stored after both bounds, in the same order that loading reads them.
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

// ---------------------------------------------------------------------------------------
// Typing

namespace {

// Reported when the bounds' base types differ in class or are not scalar, and when a pair of
// untyped literals cannot share a type.
const CSError MsgBoundsNotSameType(CSErr_Error, "CSVHEX0016",
                                   "Bounds of a range must be of the same scalar type");
const CSError MsgBoundsUnresolved(CSErr_Error, "CSVHEX0017",
                                  "Unable to resolve types of the range bounds");

// An integer literal or a universal attribute ('POS, 'LENGTH): of universal integer.
bool IsUniversalIntegerBound(const CSExpr *bound)
{
    // Only when both bounds are universal does the range become INTEGER without consulting the
    // context.
    return bound->IsIntegerLiteral() || (bound->IsAttrExpr() && bound->IsUniversal());
}

} // namespace

void CSRangeExpr::ResolveType()
{
    // A range that is already typed or bad is left alone, so repeated calls do nothing.
    if (IsBad() || GetType() || !m_left || !m_right)
        return;
    if (m_left->IsBad() || m_right->IsBad()) {
        MakeBad();
        return;
    }
    if (m_left->GetType() && m_right->GetType()) {
        // LRM 93 3.2.1.1: bounds of universal integer make an INTEGER range.
        if (IsUniversalIntegerBound(m_left) && IsUniversalIntegerBound(m_right)) {
            SetType(CSSymTable::IntegerType);
            return;
        }
        const CSType *leftBase = m_left->GetBaseType();
        const CSType *rightBase = m_right->GetBaseType();
        // Runtime classes are compared, not base types. Two integer types pass this test and go on
        // to the next step. An enumeration bound with a real bound fails it and is reported.
        if (leftBase->GetRuntimeClass() != rightBase->GetRuntimeClass() ||
            !leftBase->IsScalarType()) {
            MsgBoundsNotSameType.PrintExpr(this);
            MakeBad();
            return;
        }
        // Two base types of one class stay open for the context to choose.
        if (leftBase == rightBase)
            SetType(m_left->GetType() == m_right->GetType() ? m_left->GetType() : leftBase);
        return;
    }
    // With an untyped bound, a range whose bounds are not both literals waits for the context to
    // type it. Two untyped enumeration literals, which may belong to several types, also wait. Any
    // other pair of literals is reported here.
    if (!m_left->IsLiteral() || !m_right->IsLiteral())
        return;
    if (m_left->IsEnumLiteral() && m_right->IsEnumLiteral())
        return;
    MsgBoundsNotSameType.PrintExpr(this);
    MakeBad();
}

bool CSRangeExpr::LiteralBoundsNotNull(const CSType *type)
{
    // MatchType calls this only when both bounds are literals of one class, which is what makes
    // these casts valid.
    auto *left = static_cast<CSLiteral *>(m_left);
    auto *right = static_cast<CSLiteral *>(m_right);
    // Whether each bound can be of the type, without typing it yet.
    if ((!left->GetType() && !left->MatchType(type, 0)) ||
        (!right->GetType() && !right->MatchType(type, 0)))
        return false;
    bool ascendingOrEqual;
    if (type->IsDiscreteType()) {
        int low, high;
        if (!left->GetDiscretePos(low) || !right->GetDiscretePos(high))
            return false;
        // The names low and high are just left and right. For 0 TO 7 the test is 7 >= 0, true. For
        // 7 TO 0 it is false, so the range is null and its bounds are not checked against the
        // subtype.
        ascendingOrEqual = m_direction == CSRangeTo ? high >= low : low >= high;
    } else if (type->IsPhysicalType() && left->IsPhysicalLiteral() && right->IsPhysicalLiteral()) {
        const LONGLONG low = static_cast<CSPhysicalLit *>(left)->GetValue();
        const LONGLONG high = static_cast<CSPhysicalLit *>(right)->GetValue();
        ascendingOrEqual = m_direction == CSRangeTo ? high >= low : low >= high;
    } else if (left->IsRealLiteral() && right->IsRealLiteral()) {
        const double low = static_cast<CSRealLit *>(left)->GetValue();
        const double high = static_cast<CSRealLit *>(right)->GetValue();
        ascendingOrEqual = m_direction == CSRangeTo ? high >= low : low >= high;
    } else {
        // Literals of any other kind count as unchecked, like a null range.
        return false;
    }
    return ascendingOrEqual;
}

int CSRangeExpr::MatchType(const CSType *type, int finalise)
{
    if (IsBad() || !m_left || !m_right)
        return 0;
    if (m_left->IsBad() || m_right->IsBad()) {
        MakeBad();
        return 0;
    }
    // A range already of this type matches at once, with nothing to report.
    if (GetType() == type)
        return 1;
    // The bounds of a null range need not lie in the subtype (LRM 93 3.1): only a range that
    // is not null has its literal bounds checked.
    bool checked = false;
    if (finalise && m_left->IsLiteral() && m_right->IsLiteral() &&
        m_left->GetRuntimeClass() == m_right->GetRuntimeClass())
        checked = LiteralBoundsNotNull(type);
    const auto matchBound = [&](CSExpr *bound) {
        // A non-literal bound, or a literal bound of a range found not null, is matched the usual
        // way. Any other literal bound is typed with the subtype check switched off, so a bound of
        // a null range may lie outside the subtype.
        if (!bound->IsLiteral() || checked)
            return CSFunctionCall::MatchType(type, bound, finalise);
        CSLiteral::DisableSubtypeCheck();
        const int matched = static_cast<CSLiteral *>(bound)->MatchType(type, 1);
        // The check is switched back on at once, so every literal typed later is checked again.
        CSLiteral::EnableSubtypeCheck();
        return matched;
    };
    // Both bounds are matched before the results are tested, so each bound is typed or reported
    // even when the other fails.
    const int leftMatches = matchBound(m_left);
    const int rightMatches = matchBound(m_right);
    if (leftMatches && rightMatches) {
        if (finalise)
            SetType(type);
        return 1;
    }
    // Only a finalising match reports and marks the range bad; a trial match returns 0 so the
    // caller can try another type.
    if (finalise) {
        MsgBoundsUnresolved.PrintExpr(this);
        MakeBad();
    }
    return 0;
}

void CSRangeExpr::TypeConvert(const CSType *type)
{
    // Only integer and real targets convert; any other type leaves the range unchanged.
    if (!type || !(type->IsIntegerType() || type->IsRealType()))
        return;
    const CRuntimeClass *wanted = type->GetRuntimeClass();
    // An untyped range takes the type only when both bounds already have types of the target's
    // class, for example two INTEGER bounds converted to another integer type.
    if (!GetType()) {
        const CSType *leftType = m_left ? m_left->GetType() : nullptr;
        const CSType *rightType = m_right ? m_right->GetType() : nullptr;
        if (leftType && rightType && leftType->GetRuntimeClass() == wanted &&
            rightType->GetRuntimeClass() == wanted)
            SetType(type);
        return;
    }
    if (GetType()->GetRuntimeClass() == wanted)
        SetType(type);
}

int CSRangeExpr::DoesChoiceOverlap(const CSExpr *other) const
{
    if (!other)
        return -1;
    // A literal choice decides the overlap itself, with the range passed as its argument.
    if (other->IsLiteral())
        return other->DoesChoiceOverlap(this);
    // The class is compared exactly, so any class other than CSRangeExpr gives -1.
    if (other->GetRuntimeClass() != RUNTIME_CLASS(CSRangeExpr))
        return -1;
    const auto *range = static_cast<const CSRangeExpr *>(other);
    int left, right, otherLeft, otherRight;
    if (!BoundPositions(left, right) || !range->BoundPositions(otherLeft, otherRight))
        return -1;
    // The two ranges share a value when their combined extent is shorter than the sum of their
    // lengths. For 1 TO 4 and 3 TO 6, the extent 1..6 is 6 and the sum is 4 + 4 = 8, so 1. For 1
    // TO 2 and 3 TO 4, 4 is not less than 4, so 0. Lengths are taken as |right - left| + 1,
    // whatever the direction.
    const long long low = std::min({left, right, otherLeft, otherRight});
    const long long high = std::max({left, right, otherLeft, otherRight});
    const long long spans = std::llabs(static_cast<long long>(right) - left) + 1 +
                            std::llabs(static_cast<long long>(otherRight) - otherLeft) + 1;
    return high - low + 1 < spans ? 1 : 0;
}
