// Type conversions: the closely-related rule with its reports, folding of static operands,
// printing, copying and the archive record.
#include "Expressions/CSTypeConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "Common/CSError.h"
#include "Common/CSNumUtil.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"

IMPLEMENT_SERIAL(CSTypeConversion, CSExpr, VERSIONABLE_SCHEMA | 1)

namespace {

const CSError MsgBadConversion(CSErr_Error, "CSVHEX0055", "Bad type conversion to '%s'");
const CSError MsgNotRelated(CSErr_Error, "CSVHEX0056",
                            "Type conversions are only allowed on closely related numeric and "
                            "array types");
const CSError MsgOperandNotOf(CSErr_Error, "CSVHEX0057",
                              "Operand of type conversion is not a %s type.");
const CSError MsgDimensions(CSErr_Error, "CSVHEX0058",
                            "Cannot convert from type '%s' of %d dimension(s) to type '%s' of %d "
                            "dimensions");
const CSError MsgIndexTypes(CSErr_Error, "CSVHEX0059",
                            "Cannot convert from type '%s' to type '%s' because their index types "
                            "mismatch");
const CSError MsgElementTypes(CSErr_Error, "CSVHEX0060",
                              "Cannot convert from type '%s' to type '%s' because their element "
                              "types mismatch");
const CSError MsgAmbiguousOperand(CSErr_Error, "CSVHEX0061",
                                  "Operand of type conversion has an ambigous type");

bool IsNumeric(const CSType *type)
{
    return type->IsIntegerType() || type->IsRealType();
}

const CSUCArrayType *ArrayOf(const CSType *type)
{
    return dynamic_cast<const CSUCArrayType *>(type);
}

// Whether an operand of an unconstrained array type, a literal or aggregate, has the bounds
// that its type gives (LRM 93 7.3.2.2): no element of it, nor of its subaggregates of the
// later dimensions, is named, which would bound it by its choices.
bool BoundedByType(const CSExpr *operand, int dimensions)
{
    if (!operand || !operand->IsAggregate())
        return true;
    const auto *aggregate = static_cast<const CSAggregateExpr *>(operand);
    for (int i = 0; i < aggregate->GetSize(); ++i) {
        if (aggregate->GetChoiceAt(i) ||
            (dimensions > 1 && !BoundedByType(aggregate->GetExprAt(i), dimensions - 1)))
            return false;
    }
    return true;
}

// Whether a static operand, a literal or aggregate, keeps its bounds when it is typed anew
// with the unconstrained array type to, as folding does: the bounds come from its type,
// and each dimension of its type starts where to's index subtype starts, in the same
// direction (a literal or aggregate of an unconstrained type starts at its index
// subtype's left bound).
bool FoldKeepsBounds(const CSType *to, const CSExpr *operand)
{
    const CSUCArrayType *target = ArrayOf(to);
    const CSType *from = operand->GetType();
    if (!target || !from ||
        (from->IsUnConstrained() && !BoundedByType(operand, target->GetNumDimensions())))
        return false;
    for (int d = 1; d <= target->GetNumDimensions(); ++d) {
        int toLeft, toRight, toDirection, fromLeft, fromRight, fromDirection;
        if (!to->GetConstRange(toLeft, toRight, toDirection, d) ||
            !from->GetConstRange(fromLeft, fromRight, fromDirection, d) || toLeft != fromLeft ||
            toDirection != fromDirection)
            return false;
    }
    return true;
}

} // namespace

CSTypeConversion::CSTypeConversion(const CSType *type, CSExpr *operand)
    : CSExpr(type), m_operand(operand)
{
}

CSTypeConversion::CSTypeConversion(const CSTypeConversion &other)
    : CSExpr(other), m_operand(other.m_operand ? other.m_operand->Dup() : nullptr)
{
}

CSTypeConversion::~CSTypeConversion()
{
    delete m_operand;
}

void CSTypeConversion::SetExpr(CSExpr *operand)
{
    if (operand != m_operand)
        delete m_operand;
    m_operand = operand;
}

void CSTypeConversion::FinalizeType(const CSType *)
{
    const CSType *target = GetType();
    if (!m_operand || !target)
        return;
    if (m_operand->IsLiteral())
        m_operand->FinalizeType(target);
    else if (!m_operand->GetType())
        m_operand->ResolveType();
    if (!m_operand->GetType()) {
        MsgAmbiguousOperand.PrintExpr(this);
        MakeBad();
        return;
    }
    if (!IsCloselyRelated(target, m_operand->GetType(), 0) && !IsBad() && !m_operand->IsBad()) {
        MsgBadConversion.PrintExpr(this, CSSymbol::NameOf(target));
        MakeBad();
    }
}

int CSTypeConversion::IsCloselyRelated(const CSType *to, const CSType *from, int nested) const
{
    if (!from || !to)
        return 0;
    if (to == from || to->GetBaseType() == from->GetBaseType())
        return 1;
    if (to->IsArrayType())
        return ArraysCloselyRelated(to, from, nested);
    // Physical types are not numeric here: only integer and real types convert.
    if (IsNumeric(to)) {
        if (IsNumeric(from))
            return 1;
        if (!nested)
            MsgOperandNotOf.PrintExpr(this, "numeric");
        return 0;
    }
    if (!nested)
        MsgNotRelated.PrintExpr(this);
    return 0;
}

int CSTypeConversion::ArraysCloselyRelated(const CSType *to, const CSType *from, int nested) const
{
    const CSUCArrayType *target = ArrayOf(to);
    const CSUCArrayType *source = from->IsArrayType() ? ArrayOf(from) : nullptr;
    if (!source || !target) {
        MsgOperandNotOf.PrintExpr(this, "array");
        return 0;
    }
    const int sourceCount = source->GetNumDimensions();
    const int targetCount = target->GetNumDimensions();
    if (sourceCount <= 0 || targetCount <= 0) {
        CSError::InternalError(this, __FILE__, __LINE__, "Bad dimension");
        return 0;
    }
    if (sourceCount != targetCount) {
        MsgDimensions.PrintExpr(this, CSSymbol::NameOf(from), sourceCount, CSSymbol::NameOf(to),
                                targetCount);
        return 0;
    }
    for (int i = targetCount - 1; i >= 0; --i) {
        if (!IsCloselyRelated(target->GetRangeType(i), source->GetRangeType(i), 1)) {
            MsgIndexTypes.PrintExpr(this, CSSymbol::NameOf(from), CSSymbol::NameOf(to));
            return 0;
        }
    }
    if (target->GetElementBaseType() != source->GetElementBaseType()) {
        MsgElementTypes.PrintExpr(this, CSSymbol::NameOf(from), CSSymbol::NameOf(to));
        return 0;
    }
    return 1;
}

CSExpr *CSTypeConversion::RoundedInteger(double value)
{
    const CSType *target = GetType();
    int left = INT32_MIN, right = INT32_MAX, direction;
    // The base type's range: a value outside the subtype is the literal's own report.
    if (!target->GetBaseType()->GetConstRange(left, right, direction, 1))
        left = INT32_MIN, right = INT32_MAX;
    int64_t rounded;
    // LRM 93 7.3.5: a real converts to the nearest integer.
    if (!CSRoundRealToInteger(value, std::min(left, right), std::max(left, right), rounded)) {
        char text[32];
        CSRealLit::ConvToStr(value, text);
        ExpressionsReportValueOutside(this, target, text);
        MakeBad();
        return nullptr;
    }
    auto *literal = new CSIntegerLit(target, static_cast<int>(rounded));
    literal->SetSourceLine(this);
    return literal;
}

CSExpr *CSTypeConversion::EvalStatic()
{
    const CSType *target = GetType();
    if (IsBad() || !m_operand || !target)
        return this;
    const bool operandStatic = EVALStatic(m_operand) != 0;
    // LRM 93 7.3.5: converted to an unconstrained subtype of its own base type, an array
    // is its operand, with its bounds (one converted to a constrained subtype takes the
    // subtype's bounds).
    const bool isOperand = target->IsArrayType() && target->IsUnConstrained() &&
                           m_operand->GetBaseType() == target->GetBaseType();
    if (!operandStatic)
        return isOperand ? m_operand->Dup() : this;
    if (m_operand->IsIntegerLiteral() && target->IsRealType()) {
        auto *literal = new CSRealLit(
            target, static_cast<double>(static_cast<CSIntegerLit *>(m_operand)->GetValue()));
        literal->SetSourceLine(this);
        return literal;
    }
    if (m_operand->IsRealLiteral() && target->IsIntegerType()) {
        CSExpr *rounded = RoundedInteger(static_cast<CSRealLit *>(m_operand)->GetValue());
        return rounded ? rounded : this;
    }
    // Converted to an unconstrained type, the value keeps the operand's bounds, which the
    // operand typed anew may not have.
    if (target->IsArrayType() && target->IsUnConstrained() && !FoldKeepsBounds(target, m_operand))
        return isOperand ? m_operand->Dup() : this;
    if (!m_operand->IsLiteral() && target->IsArrayType())
        return ConvertedAggregate(target);
    CSExpr *copy = m_operand->Dup();
    if (copy->IsStringLiteral() && target->IsArrayType())
        copy->SetType(target);
    // A number converted within its class keeps its value and takes the target type: a
    // folded attribute of another integer or floating type (myint'high) is of that type.
    if (IsNumeric(target) && (copy->IsIntegerLiteral() || copy->IsRealLiteral())) {
        copy->SetType(target);
        copy->SetUniversal(0);
    }
    return copy;
}

// LRM 93 7.3.5: the elements of a converted array value correspond from left to right; the
// target gives the bounds. The operand's copy keeps its type while its packed form and its
// OTHERS become elements in index order; their values, without choices, are then matched
// anew to the target. An OTHERS too wide to expand keeps the conversion.
CSExpr *CSTypeConversion::ConvertedAggregate(const CSType *target)
{
    if (!m_operand->IsAggregate()) {
        CSError::InternalError(this, __FILE__, __LINE__, "Expecting Aggregate here");
        return this;
    }
    std::unique_ptr<CSAggregateExpr> expanded(static_cast<CSAggregateExpr *>(m_operand->Dup()));
    expanded->ExplodeArrayAggregate(1);
    if (expanded->HasOthers() || expanded->HasRange() || expanded->IsBad())
        return this;
    CSAggregateExpr *copy = expanded->DupNoChoices(this);
    copy->SetType(nullptr);
    copy->MakeTypeFixed(0);
    copy->FinalizeType(target);
    if (copy->IsBad()) {
        delete copy;
        MakeBad();
        return this;
    }
    CSExpr *folded = copy->EvalStatic();
    if (folded != copy)
        delete copy;
    if (folded->IsAggregate())
        static_cast<CSAggregateExpr *>(folded)->MakeTypeFixed(1);
    return folded;
}

void CSTypeConversion::ExtractSensitivity(CSExprArray *out) const
{
    if (m_operand)
        m_operand->ExtractSensitivity(out);
}

void CSTypeConversion::Iterate(CSExprIterHelper *helper)
{
    if (m_operand)
        m_operand->Iterate(helper);
    helper->ActOn(this);
}

int CSTypeConversion::IsGloballyStatic() const
{
    return m_operand ? m_operand->IsGloballyStatic() : 1;
}

void CSTypeConversion::PrintVhdl(std::ostream &out, int indent) const
{
    out << CSSymbol::NameOf(GetType()) << "(";
    if (m_operand)
        m_operand->PrintVhdl(out, indent);
    out << ")";
}

void CSTypeConversion::Serialize(CArchive &archive)
{
    CSExpr::Serialize(archive);
    if (archive.IsStoring())
        archive.WriteObject(m_operand);
    else
        archive >> m_operand;
}
