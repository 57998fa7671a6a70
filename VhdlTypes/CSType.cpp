// The type base: parent chain, flags, user resolution, the subtype check, structural
// matching, printing and the archive record; type lists and signatures.
#include "VhdlTypes/CSType.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <strings.h>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSNumUtil.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/VhdlTypesInternal.h"
#include "VhdlVM/CSTTable.h"

IMPLEMENT_SERIAL(CSType, CSSymbol, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSTypeArray, CSSymbolArray, 1)

// Set from load until CSInitializeStdLibs has built STANDARD.
int CSType::m_pDoingStdPackage = 1;

namespace {

// The name of the resolution function of std_logic_1164, which the accelerated package
// resolves built in.
constexpr const char *kAcceleratedResolution = "resolved";
constexpr uint32_t kAccelStdLogic1164 = 0x1;

const CSType *BaseOf(const CSType *type)
{
    return type ? type->GetBaseType() : nullptr;
}

// A value range [low, high] whatever the direction; empty for a null range.
template <class T> struct Interval {
    T low;
    T high;
    bool empty;
};

template <class T> Interval<T> ToInterval(T left, T right, int direction)
{
    if (direction > 0)
        return {left, right, false};
    if (direction < 0)
        return {right, left, false};
    return {left, right, true};
}

// LRM 93 12.6.2: a value needs no check when it lies in the target's range. Bounds are
// compared by value, not by position, so that a descending range is compared with an
// ascending one correctly; a null range on either side is always checked.
template <class T> int OutsideRange(const Interval<T> &source, const Interval<T> &target)
{
    if (source.empty || target.empty)
        return 1;
    return source.low < target.low || source.high > target.high ? 1 : 0;
}

template <class T> int ValueOutsideRange(T value, const Interval<T> &target)
{
    if (target.empty)
        return 1;
    return value < target.low || value > target.high ? 1 : 0;
}

// The predefined type that stands for every value of the scalar class of type: the
// value of a conversion or of a predefined operator may be any value of that class.
const CSType *StandardTypeOfClass(const CSType *type)
{
    if (type->IsIntegerType())
        return CSSymTable::IntegerType;
    if (type->IsRealType())
        return CSSymTable::RealType;
    if (type->IsPhysicalType())
        return CSSymTable::TimeType;
    return type;
}

// A value made by a conversion or a predefined operation, which ranges over its class.
int IsUnconstrainedValue(const CSExpr *expr)
{
    if (expr->IsTypeConversion())
        return 1;
    if (!expr->IsFunctionCall())
        return 0;
    const CSProcedureName *callee = static_cast<const CSFunctionCall *>(expr)->GetSubprogramName();
    return callee && callee->IsImplicit() ? 1 : 0;
}

// The largest divisor that right can be, when it can be no negative value: a positive
// literal, or an object (no alias) of a subtype whose static range holds no negative value
// (an object holds values of its subtype only; a zero divisor stops the run). 0 otherwise.
int LargestDivisor(const CSExpr *right)
{
    int value = 0;
    if (right->IsIntegerLiteral())
        return static_cast<const CSLiteral *>(right)->GetDiscretePos(value) && value > 0 ? value
                                                                                       : 0;
    if (!right->IsNameExpr())
        return 0;
    const CSName *object = static_cast<const CSNameExpr *>(right)->GetValue();
    const CSType *type = right->GetType();
    int left = 0, last = 0, direction = 0;
    if (!object || object->IsAlias() || !type || !type->IsIntegerType() ||
        !type->GetConstRange(left, last, direction, 1) || direction == 0)
        return 0;
    const Interval<int> divisors = ToInterval(left, last, direction);
    return divisors.low >= 0 ? divisors.high : 0;
}

// The values of a predefined integer "mod" whose right operand is never negative (see
// LargestDivisor), at most c: 0 to c - 1, whatever the left operand. False for any other
// expression.
bool ModulusRange(const CSExpr *expr, Interval<int> &range)
{
    if (!expr->IsFunctionCall())
        return false;
    const auto *call = static_cast<const CSFunctionCall *>(expr);
    const CSProcedureName *callee = call->GetSubprogramName();
    if (!callee || !callee->IsImplicit() || callee->GetOperator() != CSOpMod ||
        call->GetNumParams() != 2)
        return false;
    const CSExpr *left = call->GetParam(0)->GetActual();
    const CSExpr *right = call->GetParam(1)->GetActual();
    const CSType *type = left ? left->GetType() : nullptr;
    const int modulus = type && type->IsIntegerType() && right ? LargestDivisor(right) : 0;
    if (modulus <= 0)
        return false;
    range = ToInterval(0, modulus - 1, 1);
    return true;
}

// The value of a real or physical literal; false for a literal of another kind.
bool LiteralValue(const CSExpr *expr, double &value)
{
    const auto *real = dynamic_cast<const CSRealLit *>(expr);
    if (real)
        value = real->GetValue();
    return real != nullptr;
}

bool LiteralValue(const CSExpr *expr, LONGLONG &value)
{
    const auto *physical = dynamic_cast<const CSPhysicalLit *>(expr);
    if (physical)
        value = physical->GetValue();
    return physical != nullptr;
}

int CheckDiscrete(const CSType *target, const CSType *source, const CSExpr *expr, int literal)
{
    int left, right, direction;
    if (!target->GetConstRange(left, right, direction, 1))
        return 1;
    const Interval<int> range = ToInterval(left, right, direction);
    if (literal) {
        int position;
        if (!static_cast<const CSLiteral *>(expr)->GetDiscretePos(position))
            return 1;
        return ValueOutsideRange(position, range);
    }
    if (!source->GetConstRange(left, right, direction, 1))
        return 1;
    return OutsideRange(ToInterval(left, right, direction), range);
}

template <class T>
int CheckWide(const CSType *target, const CSType *source, const CSExpr *expr, int literal)
{
    T left, right;
    int direction;
    if (!target->GetConstRange(left, right, direction))
        return 1;
    const Interval<T> range = ToInterval(left, right, direction);
    if (literal) {
        T value;
        if (!LiteralValue(expr, value))
            return 1;
        return ValueOutsideRange(value, range);
    }
    if (!source->GetConstRange(left, right, direction))
        return 1;
    return OutsideRange(ToInterval(left, right, direction), range);
}

} // namespace

CSType::CSType() = default;

CSType::~CSType()
{
    // A type allocated later at this address must never find them.
    CSAggregateExpr::ForgetSharedLiterals(this);
}

CSType::CSType(const char *name, CSType *parent)
    : CSSymbol(name), m_parent(parent), m_resolution(parent ? parent->m_resolution : nullptr)
{
    MakeType();
}

CSType::CSType(const CSType &other)
    : CSSymbol(other), m_parent(CSMapWhileDuplicating(other.m_parent)),
      m_resolution(CSMapWhileDuplicating(other.m_resolution)), m_typeFlags(other.m_typeFlags)
{
}

CSEntityTag CSType::GetEntityTag() const
{
    // LRM 93 3.1, 3.2.1: an integer, floating point or physical type declaration, and a
    // constrained array type declaration, declare an anonymous type and name a subtype of it.
    if (!m_parent)
        return IsIntegerType() || IsRealType() || IsPhysicalType() ||
                       (IsArrayType() && IsConstrained())
                   ? CSTagSubtype
                   : CSTagType;
    const char *name = GetNameStr();
    return name && name[0] == '\'' ? CSTagNone : CSTagSubtype;
}

void CSType::PrintVhdl(std::ostream &out, int indent) const
{
    IndentVhdl(out, indent);
    const char *name = GetNameStr() ? GetNameStr() : "";
    // An anonymous type made by the analyser is shown as a comment.
    if (name[0] == '\'')
        out << "-- ";
    out << (m_parent ? "SUBTYPE " : "TYPE ") << name << " IS ";
    if (m_resolution)
        out << CSSymbol::NameOf(m_resolution) << " ";
    if (m_parent)
        out << CSSymbol::NameOf(m_parent) << " ";
}

void CSType::SetTypeHaveUserResFunc()
{
    if (m_parent && m_parent->DoesTypeHaveUserResFunc()) {
        SetTypeFlag(CSTypeUserResFunc);
        return;
    }
    if (!m_resolution)
        return;
    // The resolution of std_logic_1164 runs built in while its acceleration is on.
    const char *name = m_resolution->GetNameStr();
    if (m_resolution->IsAccelerated() && name && std::strcmp(name, kAcceleratedResolution) == 0 &&
        (CSGlobalAccelOk & kAccelStdLogic1164))
        return;
    SetTypeFlag(CSTypeUserResFunc);
}

const char *CSType::FindNonResolvedScalar() const
{
    if (IsScalarType() && m_resolution)
        return nullptr;
    return GetNameStr();
}

int CSType::GetConstRange(LONGLONG &left, LONGLONG &right, int &direction) const
{
    return 0;
}

int CSType::GetConstRange(double &left, double &right, int &direction) const
{
    return 0;
}

int CSType::GetConstRange(int &left, int &right, int &direction, int dimension) const
{
    return 0;
}

void CSType::CreateFrameObject(CSElabInfo *info, CSName *object) const
{
    CSError::InternalError(this, __FILE__, __LINE__, "not yet elaborated");
}

void CSType::SetBaseType(CSType *parent, CSSymbol *resolution)
{
    m_parent = parent;
    m_resolution = resolution;
}

template <class Stop> const CSType *CSType::WalkParents(Stop &&stop, bool &cyclic) const
{
    // Two walkers, one twice as fast: in a cycle the fast one comes round to the slow one.
    cyclic = false;
    const CSType *slow = this;
    const CSType *fast = this;
    while (fast) {
        if (stop(fast))
            return fast;
        fast = fast->m_parent;
        if (!fast)
            break;
        if (stop(fast))
            return fast;
        fast = fast->m_parent;
        slow = slow->m_parent;
        if (fast == slow) {
            cyclic = true;
            return slow;
        }
    }
    return nullptr;
}

CSType *CSType::BaseTypeAfterWalk() const
{
    bool cyclic;
    return const_cast<CSType *>(
        WalkParents([](const CSType *link) { return !link->m_parent; }, cyclic));
}

int CSType::IsSubTypeOf(const CSType *type) const
{
    bool cyclic;
    const CSType *found = WalkParents([type](const CSType *link) { return link == type; }, cyclic);
    return found && !cyclic ? 1 : 0;
}

int CSType::IsSimilarType(const CSType *other) const
{
    return (m_typeFlags & kKindMask) == (other->m_typeFlags & kKindMask) ? 1 : 0;
}

CSType *CSType::DupType() const
{
    CSSymbol *copy = Dup();
    if (!copy)
        return nullptr;
    copy->SetId(0);
    copy->MakeInternal();
    return static_cast<CSType *>(copy);
}

int CSType::NeedSubTypeCheck(const CSExpr *expr) const
{
    if (!expr)
        return 0;
    const CSType *source = expr->GetType();
    if (!source || !source->IsScalarType())
        return 0;
    // A remainder of a positive modulus needs no check where the target holds all of them.
    Interval<int> remainders;
    int left, right, direction;
    if (IsIntegerType() && ModulusRange(expr, remainders) && IsFinalized() &&
        GetConstRange(left, right, direction, 1))
        return OutsideRange(remainders, ToInterval(left, right, direction));
    const CSType *base = GetBaseType();
    const int literal = expr->IsLiteral();
    const bool sameOrSubtype = source == this || source->IsSubTypeOf(this);
    const CSType *range = source;
    if (IsEnumType() || base == CSSymTable::IntegerType || base == CSSymTable::RealType ||
        base == CSSymTable::TimeType) {
        // A literal takes the subtype of its target, so its type says nothing when that
        // range was not known to the analyser: it is checked like any value.
        if (sameOrSubtype && !(literal && !IsFinalized()))
            return 0;
        if (!IsFinalized() || (!literal && !source->IsFinalized()))
            return 1;
    } else {
        const int own = IsUnconstrainedValue(expr) ? 0 : 1;
        if (own && !literal && sameOrSubtype)
            return 0;
        if (!IsFinalized() || (!literal && !source->IsFinalized()))
            return 1;
        if (!own)
            range = StandardTypeOfClass(source);
    }
    if (!range)
        return 1;
    if (range->IsIntegerType() || range->IsEnumType())
        return CheckDiscrete(this, range, expr, literal);
    if (range->IsPhysicalType())
        return CheckWide<LONGLONG>(this, range, expr, literal);
    if (range->IsRealType())
        return CheckWide<double>(this, range, expr, literal);
    return 0;
}

int CSType::MatchType(const CSType *a, const CSType *b)
{
    if (a == b)
        return 1;
    const auto *left = dynamic_cast<const CSUCArrayType *>(a);
    const auto *right = dynamic_cast<const CSUCArrayType *>(b);
    if (!left || !right || left->GetNumDimensions() != right->GetNumDimensions())
        return 0;
    VhdlTypesNesting nesting;
    if (nesting.TooDeep() || !MatchType(left->GetElementBaseType(), right->GetElementBaseType()))
        return 0;
    for (int i = left->GetNumDimensions() - 1; i >= 0; --i) {
        if (!MatchType(left->GetRangeBaseType(i), right->GetRangeBaseType(i)))
            return 0;
    }
    return 1;
}

void CSType::Serialize(CArchive &archive)
{
    CSSymbol::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_parent);
        CSWriteSymbolRef(archive, m_resolution);
        archive << m_typeFlags;
        return;
    }
    CSReadSymbolRef(archive, m_parent);
    CSReadSymbolRef(archive, m_resolution);
    archive >> m_typeFlags;
    // The kind bits belong to the class: each kind checks its own, and the base carries
    // none.
    if ((m_typeFlags & (kAllKinds | CSTypeUnConstrained)) != GetKindBits())
        VhdlTypesRefuse();
    // A parent chain that runs in a cycle never reaches a base type.
    bool cyclic;
    WalkParents([](const CSType *) { return false; }, cyclic);
    if (cyclic)
        VhdlTypesRefuse();
}

// ---------------------------------------------------------------------------------------
// Time texts

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The delta count behind the '+': its leading integer, held to the int range.
int DeltaCount(const char *text)
{
    const long long count = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(count, INT_MIN, INT_MAX));
}

// Rounds a time toward zero after a tenth is added away from zero, so that a product
// that lies a little below a whole count (1.1 * 1000) is not cut short.
LONGLONG TimeFromDouble(double time)
{
    return CSSaturatingToInt64(time < 0 ? time - 0.1 : time + 0.1);
}

} // namespace

int CSType::GetTimeMultiplier(const char *unit, LONGLONG &mult)
{
    for (const _CSTTable &entry : CSTTable) {
        if (unit && strcasecmp(unit, entry.name) == 0) {
            mult = entry.count;
            return 1;
        }
    }
    return 0;
}

LONGLONG CSType::UnitToMult(const char *unit)
{
    LONGLONG mult = 0;
    if (GetTimeMultiplier(unit, mult))
        return mult;
    std::cerr << "Error: Invalid time unit. '" << (unit ? unit : "") << "'. Valid units are (";
    for (int i = 0; i < CSTTableSize; ++i)
        std::cerr << (i ? ", " : "") << CSTTable[i].name;
    std::cerr << ")" << std::endl;
    return 0;
}

LONGLONG CSType::ParseTime(const char *text, int *delta)
{
    if (delta)
        *delta = INT_MAX;
    if (!text || !*text)
        return 0;
    std::string time(text);
    // A '+' right after an exponent mark belongs to the number.
    size_t plus = time.find('+');
    if (plus != std::string::npos && plus > 0 && (time[plus - 1] == 'e' || time[plus - 1] == 'E'))
        plus = time.find('+', plus + 1);
    if (plus != std::string::npos && plus > 0) {
        if (delta)
            *delta = DeltaCount(time.c_str() + plus + 1);
        time.erase(plus);
    }
    size_t unitStart = time.size();
    while (unitStart > 0 && IsAsciiLetter(time[unitStart - 1]))
        --unitStart;
    if (unitStart == 0 && !time.empty())
        return UnitToMult(time.c_str());
    const double number = CSAtof(time.c_str());
    // A bare number counts whole resolution units.
    if (unitStart == time.size()) {
        const LONGLONG count = TimeFromDouble(number);
        LONGLONG femtoseconds;
        if (__builtin_mul_overflow(count, static_cast<LONGLONG>(CSResolutionUnit), &femtoseconds))
            return count < 0 ? LLONG_MIN : LLONG_MAX;
        return femtoseconds;
    }
    const LONGLONG mult = UnitToMult(time.c_str() + unitStart);
    return TimeFromDouble(number * static_cast<double>(mult));
}

// ---------------------------------------------------------------------------------------
// CSTypeArray

void CSTypeArray::InsertAt(int i, const CSTypeArray *list)
{
    for (int k = list->GetUpperBound(); k >= 0; --k)
        InsertAt(i, list->GetAt(k));
}

CSTypeArray *CSTypeArray::Dup() const
{
    auto *copy = new CSTypeArray;
    copy->SetSize(GetSize());
    for (int i = 0; i < GetSize(); ++i)
        copy->SetAt(i, CSMapWhileDuplicating(GetAt(i)));
    return copy;
}

void CSTypeArray::PrintVhdl(std::ostream &out, int indent) const
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->PrintVhdl(out, indent);
}

// ---------------------------------------------------------------------------------------
// CSSignature

CSSignature::CSSignature(CSTypeArray *types, const CSType *result)
    : m_argTypes(types), m_returnType(BaseOf(result))
{
    for (int i = 0; m_argTypes && i < m_argTypes->GetSize(); ++i)
        m_argTypes->SetAt(i, const_cast<CSType *>(BaseOf(m_argTypes->GetAt(i))));
}

CSSignature::CSSignature(const CSFormalParams *formals, const CSType *result)
    : m_argTypes(nullptr), m_returnType(BaseOf(result))
{
    if (!formals || formals->GetSize() == 0)
        return;
    m_argTypes = new CSTypeArray;
    // A formal's name that refers into a unit still being read is null until that unit is
    // complete.
    for (int i = 0; i < formals->GetSize(); ++i)
        m_argTypes->Add(formals->GetName(i) ? formals->GetBaseType(i) : nullptr);
}

CSSignature::~CSSignature()
{
    delete m_argTypes;
}

CSSignature *CSSignature::Dup() const
{
    return new CSSignature(m_argTypes ? m_argTypes->Dup() : nullptr,
                           CSMapWhileDuplicating(const_cast<CSType *>(m_returnType)));
}

void CSSignature::SetReturnType(const CSType *type)
{
    m_returnType = BaseOf(type);
}

int CSSignature::Match(const CSSignature *other) const
{
    if (other == this)
        return 1;
    if (!other || m_returnType != other->m_returnType)
        return 0;
    if (m_argTypes == other->m_argTypes)
        return 1;
    if (!m_argTypes || !other->m_argTypes || m_argTypes->GetSize() != other->m_argTypes->GetSize())
        return 0;
    for (int i = m_argTypes->GetUpperBound(); i >= 0; --i) {
        if (m_argTypes->GetAt(i) != other->m_argTypes->GetAt(i))
            return 0;
    }
    return 1;
}

int CSSignature::CompareFormals(const CSFormalParams *formals) const
{
    if (!m_argTypes)
        return !formals || formals->GetSize() == 0 ? 1 : 0;
    if (!formals || formals->GetSize() != m_argTypes->GetSize())
        return 0;
    for (int i = formals->GetUpperBound(); i >= 0; --i) {
        if (formals->GetBaseType(i) != m_argTypes->GetAt(i))
            return 0;
    }
    return 1;
}

int CSSignature::Match(const CSFunctionName *function) const
{
    return Match(static_cast<const CSProcedureName *>(function));
}

int CSSignature::Match(const CSProcedureName *procedure) const
{
    return BaseOf(procedure->GetType()) == m_returnType && CompareFormals(procedure->GetFormals())
               ? 1
               : 0;
}

int CSSignature::Match(const CSEnumLiteral *literal) const
{
    const auto *type = dynamic_cast<const CSEnumType *>(m_returnType);
    if (m_argTypes || !type)
        return 0;
    // An alias of a literal has a name of its own, which its type does not hold.
    if (literal->IsAlias())
        return literal->GetBaseType() == type->GetBaseType() ? 1 : 0;
    int pos;
    return type->FindEnumLiteral(literal, pos) ? 1 : 0;
}

void CSSignature::PrintVhdl(std::ostream &out, int indent) const
{
    if (!m_argTypes && !m_returnType)
        return;
    out << "[";
    const int count = m_argTypes ? m_argTypes->GetSize() : 0;
    for (int i = 0; i < count; ++i)
        out << (i ? ", " : "") << CSSymbol::NameOf(m_argTypes->GetAt(i));
    if (count && m_returnType)
        out << " ";
    if (m_returnType)
        out << "RETURN " << CSSymbol::NameOf(m_returnType);
    out << "]";
}
