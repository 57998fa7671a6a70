// Individual association of formals: the pieces of one formal gathered from a generic or port
// map and folded into one aggregate, the actual of a single association of the whole formal.
// Each actual has one owner: the gathered associations keep theirs, and the aggregate holds
// copies. A slice is one element over its range, however long the range is.
#include "Zorak/CSIndividualAssociation.h"

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggElement.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSRecordField.h"
#include "Zorak/CSStmtChecks.h"

namespace {

const CSError MsgSubElementTwice(CSErr_Error, "CSVHDL0256",
                                 "Multiple associations to the same element/sub-element '%s'");
const CSError MsgSliceAsPrefix(CSErr_Error, "CSVHDL0257",
                               "Use of a slice as prefix is not allowed in associations");
const CSError MsgNullSlice(CSErr_Warning, "CSVHDL0261",
                           "NULL range in port slice association. Association is ignored");

// The positions, lowest and highest, that an array-level choice covers. Positions are those
// of the index type (32 bits); spans and counts are computed in 64 bits, so that a range from
// INTEGER'LOW to INTEGER'HIGH neither overflows nor is walked element by element.
struct Span {
    long low;
    long high;
};

bool LiteralPosition(const CSExpr *expr, long &position)
{
    int value = 0;
    if (!expr || !expr->IsLiteral() || !static_cast<const CSLiteral *>(expr)->GetDiscretePos(value))
        return false;
    position = value;
    return true;
}

bool RangeSpan(const CSExpr *range, Span &span, long &count)
{
    if (!range || !range->IsRangeExpr())
        return false;
    const auto *bounds = static_cast<const CSRangeExpr *>(range);
    long left = 0;
    long right = 0;
    if (!LiteralPosition(bounds->GetLeft(), left) || !LiteralPosition(bounds->GetRight(), right))
        return false;
    const long direction = bounds->IsAscending() ? 1 : -1;
    count = (right - left + direction) * direction;
    span = direction > 0 ? Span{left, right} : Span{right, left};
    return true;
}

Span ChoiceSpan(const CSExpr *choice)
{
    Span span{0, -1};
    long position = 0;
    long count = 0;
    if (LiteralPosition(choice, position))
        span = {position, position};
    else if (!RangeSpan(choice, span, count))
        CSError::InternalError(choice, __FILE__, __LINE__, "unexpected type of assoc");
    return span;
}

// The element of an array-level aggregate that shares a position with span; null when none.
CSAggElement *FindOverlap(const CSAggregateExpr *aggregate, Span span)
{
    for (int i = 0; i < aggregate->GetSize(); ++i) {
        const Span other = ChoiceSpan(aggregate->GetChoiceAt(i));
        if (other.low <= span.high && span.low <= other.high)
            return aggregate->GetAt(i);
    }
    return nullptr;
}

const CSRecordField *FieldOfChoice(const CSExpr *choice)
{
    const CSName *name = choice && choice->IsNameExpr()
                             ? static_cast<const CSNameExpr *>(choice)->GetValue()
                             : nullptr;
    const auto *field = dynamic_cast<const CSRecordField *>(name);
    if (!field)
        CSError::InternalError(choice, __FILE__, __LINE__, "unexpected type of assoc");
    return field;
}

CSAggElement *FindField(const CSAggregateExpr *aggregate, const CSRecordField *field)
{
    for (int i = 0; i < aggregate->GetSize(); ++i) {
        if (FieldOfChoice(aggregate->GetChoiceAt(i)) == field)
            return aggregate->GetAt(i);
    }
    return nullptr;
}

void ReportTwice(const CSExpr *formalPart)
{
    MsgSubElementTwice.PrintExpr(formalPart, CSExprText(formalPart).c_str());
}

bool IsFoldedAggregate(const CSExpr *value)
{
    return value && value->IsAggregate() &&
           static_cast<const CSAggregateExpr *>(value)->GetFlag() == kIndividualAggregateFlag;
}

CSAggregateExpr *NewFoldedAggregate(const CSExpr *where)
{
    auto *aggregate = new CSAggregateExpr(nullptr);
    aggregate->SetFlag(kIndividualAggregateFlag);
    aggregate->SetSourceLine(where);
    return aggregate;
}

// One level down: into the nested aggregate of the element present for the choice, or of a
// new element made for it. The reference moves there; false when the sub-element was
// associated whole already.
bool DescendIntoElement(CSAggregateExpr *&aggregate, CSAggElement *present, const CSExpr *choice,
                        const CSExpr *formalPart)
{
    if (present) {
        if (!IsFoldedAggregate(present->GetExpr())) {
            ReportTwice(formalPart);
            return false;
        }
        aggregate = static_cast<CSAggregateExpr *>(present->GetExpr());
        return true;
    }
    CSAggregateExpr *nested = NewFoldedAggregate(aggregate);
    aggregate->Add(new CSAggElementChoice(choice->Dup(), nested));
    aggregate = nested;
    return true;
}

bool AddLevel(const CSExpr *formalPart, CSAggregateExpr *&aggregate, const CSExpr *actual,
              bool leaf);

bool AddFieldElement(const CSSelectedExpr *selected, CSAggregateExpr *&aggregate,
                     const CSExpr *actual, bool leaf)
{
    auto *field = dynamic_cast<CSRecordField *>(selected->GetFieldSymbol());
    if (!field) {
        CSError::InternalError(selected, __FILE__, __LINE__, "bad expr");
        return false;
    }
    CSAggElement *present = FindField(aggregate, field);
    auto *choice = new CSNameExpr(field);
    choice->SetSourceLine(selected);
    if (!leaf) {
        const bool descended = DescendIntoElement(aggregate, present, choice, selected);
        delete choice;
        return descended;
    }
    if (present) {
        delete choice;
        ReportTwice(selected);
        return false;
    }
    aggregate->Add(new CSAggElementChoice(choice, actual->Dup()));
    return true;
}

bool AddIndexElements(const CSIndexedExpr *indexed, CSAggregateExpr *&aggregate,
                      const CSExpr *actual, bool leaf)
{
    const CSExprArray *indices = indexed->GetIndices();
    const int count = indices ? indices->GetSize() : 0;
    // p(i, j) nests one level per index.
    for (int i = 0; i < count; ++i) {
        const CSExpr *index = indices->GetAt(i);
        long position = 0;
        if (!LiteralPosition(index, position))
            return false;
        CSAggElement *present = FindOverlap(aggregate, Span{position, position});
        const bool last = leaf && i == count - 1;
        if (!last) {
            if (!DescendIntoElement(aggregate, present, index, indexed))
                return false;
            continue;
        }
        if (present) {
            ReportTwice(indexed);
            return false;
        }
        aggregate->Add(new CSAggElementChoice(index->Dup(), actual->Dup()));
    }
    return true;
}

bool AddSliceElements(const CSSliceExpr *slice, CSAggregateExpr *&aggregate, const CSExpr *actual,
                      bool leaf)
{
    Span span{0, -1};
    long count = 0;
    if (!RangeSpan(slice->GetRange(), span, count)) {
        CSError::InternalError(slice, __FILE__, __LINE__, "Could not determine slice range");
        return false;
    }
    if (count <= 0) {
        MsgNullSlice.PrintExpr(slice);
        return true;
    }
    if (!leaf) {
        MsgSliceAsPrefix.PrintExpr(slice);
        return false;
    }
    if (FindOverlap(aggregate, span)) {
        ReportTwice(slice);
        return false;
    }
    aggregate->Add(new CSAggElementChoice(slice->GetRange()->Dup(), actual->Dup()));
    return true;
}

// The outer levels (the prefix) first, then this one; leaf is set for the level the actual
// belongs to.
bool AddLevel(const CSExpr *formalPart, CSAggregateExpr *&aggregate, const CSExpr *actual,
              bool leaf)
{
    const CSExpr *prefix = static_cast<const CSPrefixedExpr *>(formalPart)->GetPrefix();
    if (prefix && prefix->IsPrefixedExpr() && !AddLevel(prefix, aggregate, actual, false))
        return false;
    if (const auto *indexed = dynamic_cast<const CSIndexedExpr *>(formalPart))
        return AddIndexElements(indexed, aggregate, actual, leaf);
    if (const auto *slice = dynamic_cast<const CSSliceExpr *>(formalPart))
        return AddSliceElements(slice, aggregate, actual, leaf);
    if (const auto *selected = dynamic_cast<const CSSelectedExpr *>(formalPart))
        return AddFieldElement(selected, aggregate, actual, leaf);
    CSError::InternalError(formalPart, __FILE__, __LINE__, "bad individual assoc");
    return false;
}

} // namespace

bool AddIndividualAssociation(const CSExpr *formalPart, CSAggregateExpr *aggregate,
                              const CSExpr *actual)
{
    if (!formalPart || !formalPart->IsPrefixedExpr() || !actual) {
        CSError::InternalError(formalPart, __FILE__, __LINE__, "bad individual assoc");
        return false;
    }
    CSAggregateExpr *level = aggregate;
    return AddLevel(formalPart, level, actual, true);
}

CSAggregateExpr *FoldIndividualAssociations(const CSActualParams *pieces)
{
    CSAggregateExpr *aggregate = NewFoldedAggregate(pieces->GetAt(0)->GetFormal());
    for (int i = 0; i < pieces->GetSize(); ++i) {
        const CSActualParamBase *element = pieces->GetAt(i);
        if (!element->GetActual()) {
            CSError::InternalError(element->GetFormal(), __FILE__, __LINE__,
                                   "not expecting open ind. assoc");
        }
        if (!AddIndividualAssociation(element->GetFormal(), aggregate, element->GetActual())) {
            delete aggregate;
            return nullptr;
        }
    }
    return aggregate;
}
