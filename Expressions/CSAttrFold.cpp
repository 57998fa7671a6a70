// Static evaluation of the predefined attributes of locally static prefixes (LRM 93 7.4.1,
// 14.1): bounds, directions, lengths and ranges of scalar types and constrained arrays,
// positions and their neighbours, and 'IMAGE and 'VALUE. An attribute that does not fold
// stays for elaboration.
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSNumUtil.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSRTNumberText.h"
#include "VhdlVM/CSRTScalarRange.h"

namespace {

const CSError MsgValueNotOfType(CSErr_Error, "CSVHEX0049",
                                "Evaluation of 'VALUE failed. string \"%s\" is not of type '%s'");
const CSError MsgValueEmpty(CSErr_Error, "CSVHEX0050",
                            "Evaluation of 'VALUE failed. Argument is an empty string");

// A static range read in the representation of its type: reals as doubles, physical values
// in 64 bits, the rest as ints (kept in the 64-bit fields).
struct StaticRange {
    bool real = false;
    double realLeft = 0, realRight = 0;
    LONGLONG left = 0, right = 0;
    int direction = 0; // 1 ascending, -1 descending, 0 null

    // Left greater than right: a null range counts as ascending.
    bool NullAscending() const { return real ? realLeft > realRight : left > right; }
    int EffectiveDirection() const
    {
        if (direction)
            return direction;
        return NullAscending() ? 1 : -1;
    }
    bool Contains(LONGLONG value) const
    {
        if (direction > 0)
            return value >= left && value <= right;
        if (direction < 0)
            return value <= left && value >= right;
        return false;
    }
};

bool ReadRange(const CSType *subject, int dimension, StaticRange &range)
{
    if (subject->IsRealType()) {
        range.real = true;
        if (!subject->GetConstRange(range.realLeft, range.realRight, range.direction))
            return false;
        // The whole-number view of a real range: REAL'LOW lies far outside 64 bits.
        range.left = CSSaturatingToInt64(range.realLeft);
        range.right = CSSaturatingToInt64(range.realRight);
        return true;
    }
    if (subject->IsPhysicalType()) {
        if (!subject->GetConstRange(range.left, range.right, range.direction))
            return false;
    } else {
        int left, right;
        if (!subject->GetConstRange(left, right, range.direction, dimension))
            return false;
        range.left = left;
        range.right = right;
    }
    range.realLeft = static_cast<double>(range.left);
    range.realRight = static_cast<double>(range.right);
    return true;
}

// The number in a literal: a discrete position, or a physical literal's full value.
bool LiteralValue(const CSExpr *expr, LONGLONG &value)
{
    if (!expr || !expr->IsLiteral())
        return false;
    if (expr->IsPhysicalLiteral()) {
        value = static_cast<const CSPhysicalLit *>(expr)->GetValue();
        return true;
    }
    int pos;
    if (!static_cast<const CSLiteral *>(expr)->GetDiscretePos(pos))
        return false;
    value = pos;
    return true;
}

// The 'VALUE text of a printed argument: one enclosing double quote and white space around
// it dropped.
std::string ValueText(const char *printed)
{
    std::string text(printed);
    size_t begin = 0;
    if (begin < text.size() && text[begin] == '"')
        ++begin;
    while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    size_t end = text.size();
    if (end > begin && text[end - 1] == '"')
        --end;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

void Lower(std::string &text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The multipliers of the units of a physical type, as 'VALUE looks them up.
CSRTUnitLookup UnitsOf(const CSType *type)
{
    const auto *physical = dynamic_cast<const CSPhysicalType *>(type->GetBaseType());
    return [physical](const std::string &name, int64_t &multiplier) {
        std::string lower = name;
        Lower(lower);
        const CSUnitName *unit = physical ? physical->GetUnit(lower.c_str()) : nullptr;
        if (unit)
            multiplier = unit->GetUnitMultiplier();
        return unit != nullptr;
    };
}

// A value read from a 'VALUE text folds only where run time would take it: inside the
// bounds of the type's static range (either order, as the run-time check reads them).
// Outside it is the run-time error of LRM 93 14.1.
bool InStaticRange(const CSType *type, int64_t whole, double real)
{
    StaticRange range;
    if (!ReadRange(type, 1, range))
        return false;
    if (range.real)
        return CSRTRealRange{range.realLeft, range.realRight, range.direction}.Holds(real);
    return CSRTPhysRange{range.left, range.right, range.direction}.Holds(whole);
}

} // namespace

CSLiteral *CSAttrExpr::MakeLiteralOf(const CSType *type, int discrete, double real,
                                     LONGLONG wide) const
{
    CSLiteral *literal = nullptr;
    if (type && type->IsEnumType())
        literal = new CSEnumLit(type, discrete);
    else if (type && type->IsIntegerType())
        literal = new CSIntegerLit(type, discrete);
    else if (type && type->IsPhysicalType())
        literal = new CSPhysicalLit(type, wide);
    else if (type && type->IsRealType())
        literal = new CSRealLit(type, real);
    else
        CSError::InternalError(this, __FILE__, __LINE__, "Bad call to this function");
    if (literal)
        literal->SetSourceLine(this);
    return literal;
}

CSLiteral *CSAttrExpr::MakeLiteralExpr(int discrete, double real, LONGLONG wide) const
{
    return MakeLiteralOf(GetType(), discrete, real, wide);
}

const CSType *CSAttrExpr::FoldSubject(int &dimension) const
{
    dimension = 1;
    int position;
    const bool dimensionGiven =
        m_argument && m_argument->IsLiteral() &&
        static_cast<const CSLiteral *>(m_argument)->GetDiscretePos(position);
    if (m_target->IsType()) {
        // A'LENGTH(n) of a constrained array type reads dimension n, as of an object.
        if (dimensionGiven && CSAttr::IsArrayAttr(m_kind))
            dimension = position;
        return static_cast<const CSType *>(m_target);
    }
    if (!m_target->IsName()) {
        CSError::InternalError(this, __FILE__, __LINE__, "bad target of an attribute");
        return nullptr;
    }
    const CSType *subject = static_cast<const CSName *>(m_target)->GetType();
    if (subject && subject->IsAccessType() && CSAttr::IsArrayAttr(m_kind))
        subject = static_cast<const CSAccessType *>(subject->GetBaseType())->GetAccessType();
    if (!subject || subject->IsUnConstrained())
        return nullptr;
    if (dimensionGiven)
        dimension = position;
    return subject;
}

CSExpr *CSAttrExpr::EvalStatic()
{
    if (!EVALStatic(m_argument) || IsBad() || m_prefix || !m_target || m_userAttr ||
        m_kind >= CSAttrOther || !IsLocallyStatic())
        return this;
    if (ExpressionsIsTimeWhileCompiling(GetType()) ||
        (m_argument && ExpressionsIsTimeWhileCompiling(m_argument->GetType())))
        return this;
    // The analyser reports a missing argument; nothing folds without it.
    if ((m_kind == CSAttrImage || m_kind == CSAttrValue) && !m_argument)
        return this;
    switch (m_kind) {
    case CSAttrImage:
        return FoldImage();
    case CSAttrValue:
        return FoldValue();
    default:
        break;
    }
    // The other kinds ('BASE as a prefix, signal attributes, names, 'FOREIGN) are read
    // where their code is made.
    if (m_kind < CSAttrLeft || m_kind > CSAttrLength)
        return this;
    int dimension;
    const CSType *subject = FoldSubject(dimension);
    if (!subject)
        return this;
    return FoldOnRange(subject, dimension);
}

CSExpr *CSAttrExpr::FoldOnRange(const CSType *subject, int dimension)
{
    StaticRange range;
    if (!ReadRange(subject, dimension, range)) {
        CSError::InternalError(this, __FILE__, __LINE__,
                               "Unable to get range of a locally static type?");
        return this;
    }
    const auto bound = [&](bool left) -> CSExpr * {
        return MakeLiteralExpr(static_cast<int>(left ? range.left : range.right),
                               left ? range.realLeft : range.realRight,
                               left ? range.left : range.right);
    };
    const bool leftIsHigh =
        range.real ? range.realLeft >= range.realRight : range.left >= range.right;
    switch (m_kind) {
    case CSAttrLeft:
        return bound(true);
    case CSAttrRight:
        return bound(false);
    case CSAttrHigh:
        return bound(leftIsHigh);
    case CSAttrLow:
        return bound(!leftIsHigh);
    case CSAttrAscending: {
        const bool ascending =
            range.direction > 0 || (range.direction == 0 && range.NullAscending());
        auto *literal = new CSEnumLit(GetType(), ascending ? CSSymTable::True : CSSymTable::False);
        literal->SetSourceLine(this);
        return literal;
    }
    case CSAttrLength: {
        const LONGLONG length = range.direction * (range.direction + range.right - range.left);
        // A length beyond INTEGER (INTEGER'LENGTH itself) is left to run time.
        if (length > INT32_MAX)
            return this;
        CSLiteral *literal = MakeLiteralExpr(static_cast<int>(length), 0, length);
        if (literal)
            literal->SetUniversal(1);
        return literal ? static_cast<CSExpr *>(literal) : this;
    }
    case CSAttrRange:
    case CSAttrReverseRange:
        return FoldRange(subject, range.EffectiveDirection());
    case CSAttrPos:
    case CSAttrVal:
        return FoldPosition(subject, static_cast<int>(range.left), static_cast<int>(range.right),
                            range.direction);
    case CSAttrSucc:
    case CSAttrPred:
    case CSAttrLeftOf:
    case CSAttrRightOf: {
        LONGLONG value;
        if (!LiteralValue(m_argument, value) || range.real)
            return this;
        const int step = m_kind == CSAttrSucc     ? 1
                         : m_kind == CSAttrPred   ? -1
                         : m_kind == CSAttrLeftOf ? -range.direction
                                                  : range.direction;
        const LONGLONG result = value + step;
        // Past the end of the range it is the run-time error of LRM 93 14.1.
        if (!step || !range.Contains(result))
            return this;
        CSLiteral *literal = MakeLiteralExpr(static_cast<int>(result), 0, result);
        return literal ? static_cast<CSExpr *>(literal) : this;
    }
    default:
        CSError::InternalError(this, __FILE__, __LINE__, "bad attribute type");
        return this;
    }
}

CSExpr *CSAttrExpr::FoldRange(const CSType *subject, int direction)
{
    int dimension;
    FoldSubject(dimension);
    StaticRange range;
    ReadRange(subject, dimension, range);
    const CSType *boundType = GetType();
    const auto make = [&](bool left) -> CSExpr * {
        return MakeLiteralOf(boundType, static_cast<int>(left ? range.left : range.right),
                             left ? range.realLeft : range.realRight,
                             left ? range.left : range.right);
    };
    const bool reverse = m_kind == CSAttrReverseRange;
    CSExpr *from = make(!reverse);
    CSExpr *to = make(reverse);
    if (!from || !to) {
        delete from;
        delete to;
        return this;
    }
    const bool downTo = reverse ? direction != -1 : direction == -1;
    auto *folded = new CSRangeExpr(boundType, from, to, downTo ? CSRangeDownTo : CSRangeTo);
    folded->SetSourceLine(this);
    return folded;
}

CSExpr *CSAttrExpr::FoldPosition(const CSType *subject, int left, int right, int direction)
{
    int position;
    if (!m_argument || !m_argument->IsLiteral() ||
        !static_cast<const CSLiteral *>(m_argument)->GetDiscretePos(position)) {
        CSError::InternalError(this, __FILE__, __LINE__, "Evaluation of 'POS failed?");
        return this;
    }
    if (m_kind == CSAttrVal) {
        StaticRange range;
        range.left = left;
        range.right = right;
        range.direction = direction;
        // A position outside the type is the run-time error of LRM 93 14.1.
        if (!subject->IsPhysicalType() && !range.Contains(position))
            return this;
    }
    CSLiteral *literal = MakeLiteralExpr(position, position, position);
    if (literal && m_kind == CSAttrPos)
        literal->SetUniversal(1);
    return literal ? static_cast<CSExpr *>(literal) : this;
}

CSExpr *CSAttrExpr::FoldImage()
{
    const std::unique_ptr<char[]> text(m_argument->AsAString());
    // LRM 93 14.1: the image is a STRING value, held as its aggregate.
    auto *image = new CSAggregateExpr(text.get(), this, 0);
    if (GetType())
        image->SetType(GetType());
    return image;
}

CSExpr *CSAttrExpr::FoldValue()
{
    const std::unique_ptr<char[]> printed(m_argument->AsAString());
    std::string text = ValueText(printed.get());
    if (text.empty())
        MsgValueEmpty.PrintExpr(this);
    const CSType *type = GetType();
    const char *typeName = CSSymbol::NameOf(type);
    const auto failed = [&] { MsgValueNotOfType.PrintExpr(this, text.c_str(), typeName); };
    if (type && type->IsEnumType()) {
        std::string name = text;
        // An extended identifier and a character literal keep their case.
        if (name.empty() || (name[0] != '\\' && name[0] != '\''))
            Lower(name);
        const auto *enumeration = dynamic_cast<const CSEnumType *>(type->GetBaseType());
        int position = 0;
        if (!enumeration || !enumeration->FindEnumLiteral(name.c_str(), position)) {
            failed();
            position = 0;
        }
        return MakeLiteralExpr(position, 0, position);
    }
    // A text that is no number of the type, or one beyond its representation, folds to 0
    // after the report; a value outside the subtype's range stays for run time, which
    // reports it.
    if (type && type->IsIntegerType()) {
        int32_t value = 0;
        const CSRTValueRead read = CSRTReadValueInteger(text, value);
        if (read != CSRTValueRead::Value)
            failed();
        else if (!InStaticRange(type, value, 0))
            return this;
        return MakeLiteralExpr(value, value, value);
    }
    if (type && type->IsPhysicalType()) {
        int64_t value = 0;
        const CSRTValueRead read = type->GetBaseType() == CSSymTable::TimeType
                                       ? CSRTReadValueTime(text, UnitsOf(type), value)
                                       : CSRTReadValuePhysical(text, UnitsOf(type), value);
        if (read != CSRTValueRead::Value)
            failed();
        else if (!InStaticRange(type, value, 0))
            return this;
        return MakeLiteralExpr(static_cast<int>(value), 0, value);
    }
    if (type && type->IsRealType()) {
        double value = 0;
        const CSRTValueRead read = CSRTReadValueReal(text, value);
        if (read != CSRTValueRead::Value)
            failed();
        else if (!InStaticRange(type, 0, value))
            return this;
        return MakeLiteralExpr(0, value, 0);
    }
    CSError::InternalError(this, __FILE__, __LINE__, "Bad type for attr VALUE");
    return this;
}
