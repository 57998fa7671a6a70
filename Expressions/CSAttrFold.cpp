// Static evaluation of the predefined attributes of locally static prefixes (LRM 93 7.4.1,
// 14.1): bounds, directions, lengths and ranges of scalar types and constrained arrays,
// positions and their neighbours, and 'IMAGE and 'VALUE. An attribute that does not fold
// stays for elaboration.
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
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
        range.left = static_cast<LONGLONG>(range.realLeft);
        range.right = static_cast<LONGLONG>(range.realRight);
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

// The whole text is one number of the run-time syntax.
bool WholeInteger(const std::string &text, int32_t &value)
{
    const int length = static_cast<int>(text.size());
    return length > 0 && CSRTParseInteger(text.c_str(), length, value) == length;
}

bool WholeReal(const std::string &text, double &value)
{
    const int length = static_cast<int>(text.size());
    return length > 0 && CSRTParseReal(text.c_str(), length, value) == length;
}

std::vector<std::string> Words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A physical value "number unit" or "unit" of the type's units, in base units.
bool ParsePhysical(const CSType *type, const std::string &text, LONGLONG &value)
{
    const auto *physical = dynamic_cast<const CSPhysicalType *>(type->GetBaseType());
    std::vector<std::string> words = Words(text);
    if (!physical || words.empty() || words.size() > 2)
        return false;
    std::string unitName = words.back();
    Lower(unitName);
    const CSUnitName *unit = physical->GetUnit(unitName.c_str());
    if (!unit)
        return false;
    const LONGLONG multiplier = unit->GetUnitMultiplier();
    if (words.size() == 1) {
        value = multiplier;
        return true;
    }
    int32_t count;
    double real;
    if (WholeInteger(words[0], count))
        return !__builtin_mul_overflow(static_cast<LONGLONG>(count), multiplier, &value);
    if (!WholeReal(words[0], real))
        return false;
    const double scaled = std::trunc(real * static_cast<double>(multiplier));
    // Beyond 64 bits is no value of the type.
    if (!(scaled > -9.2233720368547758e18 && scaled < 9.2233720368547758e18))
        return false;
    value = static_cast<LONGLONG>(scaled);
    return true;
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
    if (m_target->IsType())
        return static_cast<const CSType *>(m_target);
    if (!m_target->IsName()) {
        CSError::InternalError(this, __FILE__, __LINE__, "bad target of an attribute");
        return nullptr;
    }
    const CSType *subject = static_cast<const CSName *>(m_target)->GetType();
    if (subject && subject->IsAccessType() && CSAttr::IsArrayAttr(m_kind))
        subject = static_cast<const CSAccessType *>(subject->GetBaseType())->GetAccessType();
    if (!subject || subject->IsUnConstrained())
        return nullptr;
    int position;
    if (m_argument && m_argument->IsLiteral() &&
        static_cast<const CSLiteral *>(m_argument)->GetDiscretePos(position))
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
    const CSType *type = GetType() ? GetType() : CSSymTable::StringType;
    auto *image = new CSStringLit(type, text.get(), static_cast<int>(std::strlen(text.get())));
    image->SetSourceLine(this);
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
    if (type && type->IsIntegerType()) {
        int32_t value = 0;
        if (!WholeInteger(text, value)) {
            failed();
            value = 0;
        }
        return MakeLiteralExpr(value, value, value);
    }
    if (type && type->IsPhysicalType()) {
        LONGLONG value = 0;
        if (!ParsePhysical(type, text, value)) {
            failed();
            value = 0;
        }
        return MakeLiteralExpr(static_cast<int>(value), 0, value);
    }
    if (type && type->IsRealType()) {
        double value = 0;
        if (!WholeReal(text, value)) {
            failed();
            value = 0;
        }
        return MakeLiteralExpr(0, value, 0);
    }
    CSError::InternalError(this, __FILE__, __LINE__, "Bad type for attr VALUE");
    return this;
}
