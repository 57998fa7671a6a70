// Matching aggregates to array and record types (LRM 93 7.3.2): the trial of overload
// resolution and the commit that types the aggregate and rewrites it into its normal form.
#include <memory>
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSUCArrayType.h"

namespace {

// Each diagnostic is printed by PrintExpr at an expression, with its '%s' and '%d' arguments
// filled in order. In trials (report 0) most of them stay silent.
const CSError MsgTooManyRecordItems(CSErr_Error, "CSVHEX0020",
                                    "Too many items in the record aggregate for type '%s'");
// The arguments are the type's name, then the field count, then the item count. For example, a
// record of 3 fields given (1, 2) reads "must be '3', Got '2' items".
const CSError MsgRecordItemCount(CSErr_Error, "CSVHEX0021",
                                 "Number of items in the record aggregate without an OTHERS "
                                 "choice for type '%s' must be '%d', Got '%d' items");
const CSError MsgFieldMismatch(CSErr_Error, "CSVHEX0022",
                               "Type mismatch for record field '%s.%s' of type '%s'");
const CSError MsgInvalidField(CSErr_Error, "CSVHEX0023",
                              "Invalid record field '%s' for record type '%s'");
const CSError MsgFieldChoiceForm(CSErr_Error, "CSVHEX0024",
                                 "The choice must be a simple name indicating a record field. "
                                 "Expressions and prefixes not allowed");
const CSError MsgFieldTwice(CSErr_Error, "CSVHEX0025",
                            "Record field '%s' is being assigned multiple times");
const CSError MsgOthersFieldTypes(CSErr_Error, "CSVHEX0026",
                                  "Record fields represented by OTHERS are not all of the same "
                                  "type");
const CSError MsgOthersValueType(CSErr_Error, "CSVHEX0027",
                                 "Type mismatch for fields represented by OTHERS. Expecting "
                                 "expression of base type '%s'");
const CSError MsgFieldUnassigned(CSErr_Error, "CSVHEX0028", "Record field '%s.%s' is unassigned");
const CSError MsgIndexMismatch(CSErr_Error, "CSVHEX0029",
                               "Expression for named association does not match index type '%s' "
                               "for array type '%s");
const CSError MsgElementMismatch(CSErr_Error, "CSVHEX0032",
                                 "Element type mismatch. Expecting type '%s'");
const CSError MsgDimensionality(CSErr_Error, "CSVHEX0033",
                                "Dimensionality mismatch. Expecting a sub-aggregate here to match "
                                "type '%s'");
const CSError MsgOthersNoField(CSErr_Error, "CSVHEX0034",
                               "OTHERS does not match any record field of record type '%s'");
const CSError MsgMixedAssociations(CSErr_Error, "CSVHEX0035",
                                   "All items of an array aggregate must be either positional or "
                                   "named");
const CSError MsgNotComposite(CSErr_Error, "CSVHEX0036",
                              "Type mismatch. Aggregate/string cannot match non-composite type "
                              "'%s'");
const CSError MsgAggregateType(CSErr_Error, "CSVHEX0037",
                               "Type mismatch on aggregate/string. Expected type '%s' and got "
                               "type '%s'");
const CSError MsgOthersUnconstrained(CSErr_Error, "CSVHEX0039",
                                     "OTHERS not allowed on type '%s' because it is "
                                     "unconstrained");
const CSError MsgOthersNotStatic(CSErr_Error, "CSVHEX0072",
                                 "OTHERS not allowed in an aggregate with other named associations "
                                 "because type '%s' is a non-locally-static-array-type");
const CSError MsgPositionalAfterNamed(CSErr_Error, "CSVHEX0076",
                                      "Positional associations not allowed after named "
                                      "associations");

const char *NameOf(const CSSymbol *symbol)
{
    return CSSymbol::NameOf(symbol);
}

// The field a record aggregate's choice names (LRM 93 7.3.2.1: a simple name): an
// enumeration literal's name, a simple name, or a call without parameters (a function of
// that name hides the field's name while the choice is read); null for anything else.
const char *FieldNameOf(const CSExpr *choice)
{
    // An enumeration literal with no symbol gives null, so such a choice is refused as an invalid
    // form.
    if (const auto *literal = dynamic_cast<const CSEnumLit *>(choice))
        return literal->GetSymbol() ? literal->GetSymbol()->GetNameStr() : nullptr;
    // This tests the exact class, so a class derived from CSNameExpr does not take this branch. It
    // falls through to the call test and then to null.
    if (choice->GetRuntimeClass() == RUNTIME_CLASS(CSNameExpr)) {
        const CSName *name = static_cast<const CSNameExpr *>(choice)->GetValue();
        return name ? name->GetNameStr() : nullptr;
    }
    // Only a call without parameters counts. A call with arguments is an expression, not a field
    // name.
    if (choice->IsFunctionCall()) {
        const auto *call = static_cast<const CSFunctionCall *>(choice);
        return call->GetNumParams() == 0 ? call->GetName() : nullptr;
    }
    return nullptr;
}

// A named element for the field with the value, at the value's line.
CSAggElement *FieldElement(CSRecordField *field, CSExpr *value, const CSExpr *where)
{
    // The choice is a name expression of the field itself, so later passes find the field without
    // looking its name up again.
    auto *choice = new CSNameExpr(field);
    if (where)
        choice->SetSourceLine(where);
    return new CSAggElementChoice(choice, value);
}

// A one-dimensional array type whose element type is a character type.
int IsCharacterArray(const CSType *type)
{
    // The type must be an array of exactly one dimension whose element's base type is a character
    // type. A missing element type gives 0.
    const auto *array = dynamic_cast<const CSUCArrayType *>(type);
    const CSType *element = array ? array->GetElementType() : nullptr;
    return array && array->GetNumDimensions() == 1 && element &&
                   element->GetBaseType()->IsCharType()
               ? 1
               : 0;
}

} // namespace

// Matching runs as a trial (report 0), which leaves the aggregate as it is and prints almost
// nothing, or as a commit (report 1). A commit types the aggregate, rewrites it and marks it bad
// on failure.
int CSAggregateExpr::Match(const CSType *type, int report)
{
    // A bad aggregate or a null type fails at once, with no message.
    if (IsBad() || !type)
        return 0;
    // A fixed type is compared by base type only, so any subtype of the same base type is accepted
    // without checking bounds.
    if (IsTypeFixed()) {
        if (type->GetBaseType() == GetBaseType())
            return 1;
        if (report) {
            MsgAggregateType.PrintExpr(this, NameOf(type), NameOf(GetType()));
            MakeBad();
        }
        return 0;
    }
    // A typed aggregate is a value of its base type only (as a typed string literal is), and
    // keeps its own subtype where the type asks for nothing more: the same type, or an
    // unconstrained one (an actual of an unconstrained formal). Another constrained subtype
    // of the base type is matched again, for its bounds.
    if (GetType() && GetBaseType() != type->GetBaseType()) {
        if (report) {
            MsgAggregateType.PrintExpr(this, NameOf(type), NameOf(GetType()));
            MakeBad();
        }
        return 0;
    }
    // A typed aggregate keeps its subtype for the same type or for an unconstrained one. Other
    // constrained subtypes of the base type fall through and are matched again for their bounds.
    if (GetType() && (GetType() == type || type->IsUnConstrained()))
        return 1;
    // Scalar types can never take an aggregate or a string.
    if (!type->IsArrayType() && !type->IsRecordType()) {
        if (report) {
            MsgNotComposite.PrintExpr(this, NameOf(type));
            MakeBad();
        }
        return 0;
    }
    // LRM 93 7.3.1: overload resolution types a string literal by its context alone,
    // knowing only that it is a one-dimensional array of a character type; its characters
    // are checked once the type is chosen.
    if (!report && IsString() && !GetType())
        return IsCharacterArray(type);
    // The packed store becomes an element list here, because the element matchers below read
    // associations.
    ExplodeString();
    const int matched =
        type->IsRecordType() ? MatchRecordType(type, report) : MatchArrayType(type, report);
    // A failure that did not already mark the aggregate bad gets the general type-mismatch
    // message. Element messages such as an index mismatch do not mark it bad, so this message
    // follows them as well.
    if (!matched && report && !IsBad()) {
        MsgAggregateType.PrintExpr(this, NameOf(type), GetType() ? NameOf(GetType()) : "unknown");
        MakeBad();
    }
    return matched;
}

// ---------------------------------------------------------------------------------------
// Arrays

int CSAggregateExpr::MatchArrayType(const CSType *type, int report)
{
    // A type that is not an unconstrained-array class fails silently here, and Match reports the
    // general mismatch.
    const auto *array = dynamic_cast<const CSUCArrayType *>(type);
    return array && MatchArrayType(array, 0, report) ? 1 : 0;
}

// Depth is the dimension being matched. Each sub-aggregate is matched at depth+1 against the same
// array type. On commit the inner rows finish first, since they commit inside MatchArrayElement.
// For a 2-D type the outer aggregate gets dimension number 1 and each row gets 2.
int CSAggregateExpr::MatchArrayType(const CSUCArrayType *type, int depth, int report)
{
    // A row written as a string literal is still packed at this point. Match has exploded only the
    // outermost aggregate.
    if (IsString())
        ExplodeString();
    // The size is read after exploding, since the packed and list forms can differ in count.
    const int size = GetSize();
    for (int i = 0; i < size; ++i) {
        if (!MatchArrayElement(type, depth, i, report))
            return 0;
    }
    // The type, the dimension and the normal form are set only after every element matched, so a
    // failed trial changes nothing.
    if (report) {
        SetType(type);
        SetDimension(static_cast<unsigned>(depth + 1));
        ExplodeArrayAggregate(0);
        Compress();
    }
    return 1;
}

int CSAggregateExpr::MatchArrayElement(const CSUCArrayType *type, int depth, int index, int report)
{
    CSAggElement *element = GetAt(index);
    const int size = GetSize();
    // The positional/named check runs once, at the first element. It compares every later element
    // up to the first OTHERS. For example, (1, 2, others=>0) passes, while (0=>1, 2) fails.
    if (index == 0) {
        // LRM 93 7.3.2.2: positional and named associations do not mix, OTHERS apart.
        const bool named = element->GetChoice() != nullptr;
        for (int j = 1; j < size && !GetAt(j)->IsOthers(); ++j) {
            if ((GetAt(j)->GetChoice() != nullptr) != named) {
                if (report)
                    MsgMixedAssociations.PrintExpr(named ? element->GetChoice()
                                                         : static_cast<CSExpr *>(this));
                return 0;
            }
        }
    }
    // OTHERS needs bounds to fill, so an unconstrained array type refuses it.
    if (element->IsOthers()) {
        if (type->IsUnConstrained()) {
            if (report)
                MsgOthersUnconstrained.PrintExpr(this, NameOf(type));
            return 0;
        }
        // This message is printed only on commit, when OTHERS follows named associations in a type
        // that is not locally static. Matching still goes on to the value.
        if (report && size > 1 && GetAt(0)->GetChoice() && index != 0 && !type->IsLocallyStatic())
            MsgOthersNotStatic.PrintExpr(this, NameOf(type));
    } else if (CSExpr *choice = element->GetChoice()) {
        // The choice is matched against the index type of this dimension. A missing index type
        // also fails and is reported with a null name.
        const CSType *indexType = type->GetRangeType(depth);
        if (!indexType || !CSFunctionCall::MatchType(indexType, choice, report)) {
            if (report)
                MsgIndexMismatch.PrintExpr(choice, NameOf(indexType), NameOf(type));
            return 0;
        }
        // Matching may replace a choice (a folded range); the element keeps what it holds.
    }
    // An element without a value fails with no message of its own.
    CSExpr *value = element->GetExpr();
    if (!value)
        return 0;
    // At the last dimension the value must be of the element type. Above it, the value must be a
    // sub-aggregate for the next dimension.
    if (depth == type->GetNumDimensions() - 1) {
        if (!CSFunctionCall::MatchType(type->GetElementType(), value, report)) {
            if (report)
                MsgElementMismatch.PrintExpr(value, NameOf(type->GetElementType()));
            return 0;
        }
        return 1;
    }
    if (!value->IsAggregate()) {
        if (report)
            MsgDimensionality.PrintExpr(value, NameOf(type));
        return 0;
    }
    auto *row = static_cast<CSAggregateExpr *>(value);
    const int matched = row->MatchArrayType(type, depth + 1, report);
    // A row marked bad by its own commit marks the enclosing aggregate bad, so Match does not add
    // a second message.
    if (row->IsBad())
        MakeBad();
    return matched;
}

// ---------------------------------------------------------------------------------------
// Records

int CSAggregateExpr::MatchRecordType(const CSType *type, int report)
{
    // The record is found through the base type, so a record subtype matches by its base record's
    // fields.
    const auto *record = dynamic_cast<const CSRecordType *>(type->GetBaseType());
    if (!record)
        return 0;
    const int fields = record->GetSize();
    // OTHERS, when present, is counted out. It is taken to be the last element, as
    // MatchRecordOthers reads it. For a 3-field record, (a=>1, others=>0) gives a count of 1,
    // which is allowed.
    const int count = HasOthers() ? GetSize() - 1 : GetSize();
    if (HasOthers() && count > fields) {
        if (report)
            MsgTooManyRecordItems.PrintExpr(this, NameOf(type));
        return 0;
    }
    if (!HasOthers() && count != fields) {
        if (report)
            MsgRecordItemCount.PrintExpr(this, NameOf(type), fields, count);
        return 0;
    }
    if (!MatchRecordElements(record, report))
        return 0;
    // On commit the aggregate is typed and its elements are sorted into record order.
    if (report) {
        SetType(type);
        SortRecordAgg();
    }
    return 1;
}

// The assigned flags are indexed by field position. They catch duplicates and decide which fields
// OTHERS covers.
int CSAggregateExpr::MatchRecordElements(const CSRecordType *record, int report)
{
    const int fields = record->GetSize();
    const int count = HasOthers() ? GetSize() - 1 : GetSize();
    std::vector<bool> assigned(static_cast<size_t>(fields), false);
    // On commit every matched element is replaced by a named element for its field, so positional
    // items become named ones. The value is detached from the old element before that element is
    // deleted, and it moves into the new one.
    auto matchField = [&](int at, CSRecordField *field) {
        CSAggElement *element = GetAt(at);
        CSExpr *value = element->GetExpr();
        if (!value || !CSFunctionCall::MatchType(field->GetType(), value, report)) {
            if (report)
                MsgFieldMismatch.PrintExpr(value ? value : static_cast<CSExpr *>(this),
                                           NameOf(record), NameOf(field), NameOf(field->GetType()));
            return false;
        }
        assigned[static_cast<size_t>(field->GetPos())] = true;
        if (report) {
            element->SetExpr(nullptr);
            m_elements->SetAt(at, FieldElement(field, value, value));
            delete element;
        }
        return true;
    };
    int i = 0;
    // A leading run of positional items maps item i to field i.
    for (; i < count && !GetAt(i)->GetChoice(); ++i) {
        if (!matchField(i, record->GetField(i)))
            return 0;
    }
    for (; i < count; ++i) {
        const CSExpr *choice = GetAt(i)->GetChoice();
        // A positional item after a named one is illegal under every type, so it marks the
        // aggregate bad even in a trial.
        if (!choice) {
            // Reported even in a trial: no interpretation makes this aggregate legal.
            const CSExpr *value = GetAt(i)->GetExpr();
            MsgPositionalAfterNamed.PrintExpr(value ? value : static_cast<CSExpr *>(this));
            MakeBad();
            return 0;
        }
        const char *name = FieldNameOf(choice);
        if (!name) {
            if (report)
                MsgFieldChoiceForm.PrintExpr(choice);
            return 0;
        }
        CSRecordField *field = record->GetField(name);
        if (!field) {
            if (report)
                MsgInvalidField.PrintExpr(choice, name, NameOf(record));
            return 0;
        }
        // A field named twice, or named after it was given positionally, fails.
        if (assigned[static_cast<size_t>(field->GetPos())]) {
            if (report)
                MsgFieldTwice.PrintExpr(choice, name);
            return 0;
        }
        if (!matchField(i, field))
            return 0;
    }
    // With OTHERS, the fields still unassigned are handed to MatchRecordOthers instead of being
    // reported.
    if (HasOthers())
        return MatchRecordOthers(record, assigned, report);
    // Without OTHERS, every field must have received a value.
    for (int k = 0; k < fields; ++k) {
        if (!assigned[static_cast<size_t>(k)]) {
            if (report)
                MsgFieldUnassigned.PrintExpr(this, NameOf(record), NameOf(record->GetField(k)));
            return 0;
        }
    }
    return 1;
}

int CSAggregateExpr::MatchRecordOthers(const CSRecordType *record,
                                       const std::vector<bool> &assigned, int report)
{
    const int last = GetSize() - 1;
    CSExpr *value = GetAt(last)->GetExpr();
    std::vector<CSRecordField *> rest;
    const CSType *common = nullptr;
    // The unassigned fields are collected in record order, and they must share one base type. For
    // example, in (a: integer; b: integer; c: bit) with (c=>'1', others=>0), OTHERS covers a and b
    // as integers.
    for (int k = 0; k < record->GetSize(); ++k) {
        if (assigned[static_cast<size_t>(k)])
            continue;
        const CSType *base = record->GetFieldBaseType(k);
        if (common && base != common) {
            if (report)
                MsgOthersFieldTypes.PrintExpr(value ? value : static_cast<CSExpr *>(this));
            return 0;
        }
        common = base;
        rest.push_back(record->GetField(k));
    }
    // An OTHERS that covers no field fails.
    if (rest.empty()) {
        if (report)
            MsgOthersNoField.PrintExpr(this, NameOf(record));
        return 0;
    }
    // The value is tried against the common base type without printing, even on commit. A failure
    // is then reported with this function's own message.
    if (!value || !CSFunctionCall::MatchType(common, value, 0)) {
        if (report)
            MsgOthersValueType.PrintExpr(value ? value : static_cast<CSExpr *>(this),
                                         NameOf(common));
        return 0;
    }
    // A trial stops here, leaving the OTHERS element in place.
    if (!report)
        return 1;
    // LRM 93 7.3.2.1: OTHERS stands for one association per remaining field, each with
    // the value; every field gets its own copy, typed by the field's subtype.
    std::unique_ptr<CSAggElement> others(TakeAt(last));
    // The OTHERS element leaves the list, and its flag is cleared, before the per-field elements
    // are appended.
    SetHasOthers(0);
    others->SetExpr(nullptr);
    // The original value is owned here until the last field takes it. Earlier fields each get a
    // Dup, so three remaining fields receive two copies and then the original.
    std::unique_ptr<CSExpr> original(value);
    for (size_t k = 0; k < rest.size(); ++k) {
        CSExpr *copy = k + 1 == rest.size() ? original.release() : value->Dup();
        m_elements->Add(FieldElement(rest[k], copy, copy));
        // Each copy is committed against its field's own subtype, not the common base type. The
        // first copy that fails is reported and ends matching.
        if (!CSFunctionCall::MatchType(rest[k]->GetType(), copy, 1)) {
            MsgOthersValueType.PrintExpr(copy, NameOf(common));
            return 0;
        }
    }
    return 1;
}
