// Code generation of aggregates (LRM 93 7.3.2). An aggregate whose every choice and value
// is a literal is built once, during elaboration, into a frame slot of its own: a
// one-dimensional array of scalars directly as a run-time array, the others by running
// their construction code at once; equal constant arrays are interned and share one value.
// Inside a subprogram such a constant lives in the record of unit 0, so that every call
// and every recursion depth sees the same object. Any other aggregate is built at run time
// by the aggregate instructions: an empty object of its index ranges, elements set by
// position, by choice or by OTHERS, then the completeness check.
#include <algorithm>
#include <cstring>

#include "Common/CSError.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeComposite.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTCompositeOps.h"
#include "VhdlVM/CSRTKernel.h"

namespace {

// The set, set-by-position and OTHERS opcodes of an aggregate level.
struct AggOpcodes {
    int set, setByPosition, others;
};

// By the element data type of the innermost level; outer levels set rows.
AggOpcodes OpcodesOf(CSRTDataType elementKind, bool innermost)
{
    if (!innermost)
        return {CSOp_AggSetRow, CSOp_AggSetRowPos, CSOp_AggOthersRow};
    switch (elementKind) {
    case CSRTData_Byte:
        return {CSOp_AggSetByte, CSOp_AggSetBytePos, CSOp_AggOthersByte};
    case CSRTData_Physical:
    case CSRTData_Float:
        return {CSOp_AggSetWide, CSOp_AggSetWidePos, CSOp_AggOthersWide};
    case CSRTData_Array:
    case CSRTData_Record:
        return {CSOp_AggSetComposite, CSOp_AggSetCompositePos, CSOp_AggOthersComposite};
    default:
        return {CSOp_AggSetWord, CSOp_AggSetWordPos, CSOp_AggOthersWord};
    }
}

CSEId PooledWord(CSElabInfo *info, int value)
{
    const DWORD word = static_cast<DWORD>(value);
    return info->GetNextConstId(1, &word);
}

// The position of a literal choice; false for any other choice.
bool ChoicePosition(const CSExpr *choice, int &position)
{
    return choice && choice->IsLiteral() &&
           static_cast<const CSLiteral *>(choice)->GetDiscretePos(position);
}

// Every element has a literal choice or none, and a literal value or a sub-aggregate that
// qualifies itself; a packed aggregate always qualifies.
bool IsConstantAggregate(const CSAggregateExpr *aggregate)
{
    if (aggregate->IsString())
        return true;
    for (int i = 0; i < aggregate->GetSize(); ++i) {
        const CSAggElement *element = aggregate->GetAt(i);
        const CSExpr *choice = element->GetChoice();
        if (element->IsARange() || (choice && !choice->IsLiteral()))
            return false;
        const CSExpr *value = element->GetExpr();
        if (!value)
            return false;
        if (value->IsAggregate()) {
            if (!IsConstantAggregate(static_cast<const CSAggregateExpr *>(value)))
                return false;
        } else if (!value->IsLiteral()) {
            return false;
        }
    }
    return true;
}

// The array type and the array types of its elements have all been declared (their
// dimension tables exist when the code runs).
bool AreArrayLevelsExecuted(const CSType *type)
{
    for (; type && type->IsArrayType();
         type = static_cast<const CSUCArrayType *>(type)->GetElementType()) {
        if (!type->IsExecuted())
            return false;
    }
    return true;
}

// The record that owns the unit of an id; null for an id without an owner.
CSElabInfo *OwnerOf(const CSEId &id)
{
    if (id.IsNull() || id.GetUnit() >= CSElabInfoBase::GetNumElabs())
        return nullptr;
    CSElabInfoBase *entry = CSElabInfoBase::GetElabInfo(id.GetUnit());
    return entry ? entry->GetParent() : nullptr;
}

// The record that builds constant aggregates for record: inside a subprogram the
// packages' record, which outlives the subprogram's code (the subprogram's own frame
// releases its composites at every return); null when there is none.
CSElabInfo *BuildingPlace(CSElabInfo *record)
{
    return record->IsSubprogram() ? CSElabInfo::GetPackagesRecord() : record;
}

// Whether a constant aggregate of type can be built now, in the building place of record.
bool CanPrebuildAggregate(CSElabInfo *record, const CSType *type, const CSAggregateExpr *aggregate)
{
    if (!aggregate->IsString() && aggregate->GetSize() == 1) {
        const CSAggElement *element = aggregate->GetAt(0);
        const CSExpr *choice = element->GetChoice();
        if (choice && (!choice->IsGloballyStatic() || element->IsARange()))
            return false;
    }
    if (!record->IsSubprogram())
        return type->IsLocallyStatic() != 0;
    // Inside a subprogram the value goes to the packages' record: the type's ranges must be
    // readable there now.
    CSElabInfo *place = BuildingPlace(record);
    if (!place)
        return false;
    const CSEId &typeId = type->GetEIdRef();
    if (type->IsArrayType() && AreArrayLevelsExecuted(type) &&
        (!typeId.IsNull() || static_cast<const CSUCArrayType *>(type)->GetNumDimensions() == 1))
        return true;
    CSElabInfo *owner = OwnerOf(typeId);
    if (!owner || owner->IsSubprogram())
        return false;
    return owner == place || owner->IsSectionEmpty(CSSection_Prolog);
}

// The words of a literal value as its array element of the kind stores it.
void StoreLiteral(CSRTArray *array, int offset, const CSExpr *value, CSRTDataType kind)
{
    void *element = array->GetElementAt(offset);
    switch (kind) {
    case CSRTData_Float:
        *static_cast<double *>(element) = static_cast<const CSRealLit *>(value)->GetValue();
        return;
    case CSRTData_Physical:
        *static_cast<int64_t *>(element) = static_cast<const CSPhysicalLit *>(value)->GetValue();
        return;
    default: {
        int position = 0;
        static_cast<const CSLiteral *>(value)->GetDiscretePos(position);
        if (kind == CSRTData_Byte)
            *static_cast<unsigned char *>(element) = static_cast<unsigned char>(position);
        else
            *static_cast<int32_t *>(element) = position;
        return;
    }
    }
}

// A literal of the right class for the element kind.
bool IsLiteralOfKind(const CSExpr *value, CSRTDataType kind)
{
    if (!value || !value->IsLiteral())
        return false;
    int position = 0;
    switch (kind) {
    case CSRTData_Float:
        return dynamic_cast<const CSRealLit *>(value) != nullptr;
    case CSRTData_Physical:
        return dynamic_cast<const CSPhysicalLit *>(value) != nullptr;
    default:
        return static_cast<const CSLiteral *>(value)->GetDiscretePos(position) != 0;
    }
}

// A new empty one-dimensional run-time array of the element kind over the range.
CSRTArray *NewScalarArray(CSRTDataType kind, int left, int direction, int right)
{
    auto *range = new CSRTRange[1];
    range->SetRange(left, direction, right);
    switch (kind) {
    case CSRTData_Byte:
        return new CSRTByteArray(1, range, 0, kind, nullptr, nullptr);
    case CSRTData_Physical:
        return new CSRTPhysicalArray(1, range, 0, kind, nullptr, nullptr);
    case CSRTData_Float:
        return new CSRTFloatArray(1, range, 0, kind, nullptr, nullptr);
    default:
        return new CSRTIntArray(1, range, 0, kind, nullptr, nullptr);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// The value

CSEId CSAggregateExpr::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    CSType *type = const_cast<CSType *>(GetType());
    if (type && type->IsSliceType() && !type->IsElaborated()) {
        if (auto *slice = dynamic_cast<CSCArrayType *>(type))
            slice->DoElaborate(info);
        type->MakeElaborated();
    }
    if (!type || (!type->IsElaborated() && type->GetEIdRef().IsNull())) {
        CSError::InternalError(this, __FILE__, __LINE__, "Unelaborated agg type");
        return CSEId();
    }
    if (flags & 2) {
        CSError::InternalError(this, __FILE__, __LINE__, "Not expecting agg. on lhs here");
        return CSEId();
    }
    if (flags & 1) {
        CSError::InternalError(this, __FILE__, __LINE__,
                               "cannot determine signal name from aggregate");
        return CSEId();
    }
    auto *array = type->IsArrayType() ? static_cast<CSUCArrayType *>(type) : nullptr;

    if (IsConstantAggregate(this) && CanPrebuildAggregate(info, type, this)) {
        CSElabInfo *place = BuildingPlace(info);
        const int section = place->SetCurCodeSection(CSSection_Prolog);
        const CSEId value = place->GetNextVarId(1, nullptr);
        place->MarkComposite(value);
        const bool wasEmpty = place->IsSectionEmpty(CSSection_Prolog);
        if (array && array->GetNumDimensions() == static_cast<int>(GetDimensionNumber())) {
            if (!CodeGenArray1Dim(place, &value))
                place->AddCode(new CSSingleCode(CSOp_InternArray, value));
        } else if (array) {
            CodeGenArray(place, &value, 0, 0);
            place->AddCode(new CSSingleCode(CSOp_InternArray, value));
        } else {
            CodeGenRecord(place, &value);
        }
        if (wasEmpty && !place->IsSectionEmpty(CSSection_Prolog))
            place->ConsumePrologCode();
        place->SetCurCodeSection(section);
        if (!target)
            return value;
        info->AddCode(new CSCodeUnaryOp(CSOp_CompositeMove, *target, value));
        return *target;
    }

    const CSEId result = ExpressionsResultOf(info, target, 1);
    if (array)
        CodeGenArray(info, &result, 0, 0);
    else
        CodeGenRecord(info, &result);
    return result;
}

// ---------------------------------------------------------------------------------------
// Arrays built during elaboration

int CSAggregateExpr::CodeGenArray1Dim(CSElabInfo *info, const CSEId *result)
{
    const auto *type = static_cast<const CSUCArrayType *>(GetType());
    const CSType *elementType = type->GetElementType();
    const int level = static_cast<int>(GetDimensionNumber());
    int typeLeft = 0, typeRight = 0, typeDirection = 0;
    if (!elementType || !elementType->IsScalarType() ||
        !type->GetConstRange(typeLeft, typeRight, typeDirection, level)) {
        CodeGenArray(info, result, 0, 0);
        return 0;
    }
    const CSRTDataType kind = CSTypeToRTDataType(elementType, 1);
    const bool packed = IsString() != 0;
    int count = GetSize();
    if (type->IsConstrained()) {
        const long long length =
            typeDirection == 0 ? 0
                               : static_cast<long long>(typeDirection) *
                                     (static_cast<long long>(typeRight) - typeLeft + typeDirection);
        const bool fits = HasOthers() ? count - 1 < length : count == length;
        if (!fits || length < 0) {
            CodeGenArray(info, result, 0, 0);
            return 0;
        }
        count = static_cast<int>(length);
    }
    // Values of another class than the elements' (never made by the analyser) are left to
    // the run-time instructions.
    for (int i = 0; !packed && i < GetSize(); ++i) {
        if (!IsLiteralOfKind(GetExprAt(i), kind)) {
            CodeGenArray(info, result, 0, 0);
            return 0;
        }
    }

    int left = typeLeft, right = 0, direction = typeDirection;
    int firstChoice = 0, lastChoice = 0;
    if (type->IsUnConstrained() && count > 0 && !packed &&
        ChoicePosition(GetChoiceAt(0), firstChoice) &&
        ChoicePosition(GetChoiceAt(GetSize() - 1), lastChoice)) {
        left = firstChoice;
        right = lastChoice;
        direction = right < left ? -1 : 1;
    } else if (count > 0) {
        // count - 1 first: an aggregate that ends at INTEGER'HIGH (or starts at INTEGER'LOW
        // going down) has a right bound, but left + count has none.
        right = direction >= 0 ? left + (count - 1) : left - (count - 1);
        direction = right < left ? -1 : 1;
    } else {
        right = left - 1;
        direction = 0;
    }
    CSRTArray *array = NewScalarArray(kind, left, direction, right);
    const int length = array->GetSize();

    if (packed) {
        // The packed values are the elements' own words when their widths agree.
        const int width = m_string->ValueWidth();
        const int copied = std::min(count, length);
        if (width == CSRTElementBytes(kind)) {
            if (copied > 0)
                std::memcpy(array->GetElementAt(0), m_string->Bytes(),
                            static_cast<size_t>(copied) * static_cast<size_t>(width));
        } else {
            for (int i = 0; i < copied; ++i)
                StoreLiteral(array, i, GetExprAt(i), kind);
        }
    } else {
        if (GetSize() > length) {
            array->Deref();
            CSError::InternalError(this, __FILE__, __LINE__, "Bad sized constant agg.");
            return 1;
        }
        const bool prefilled = HasOthers() != 0;
        if (prefilled) {
            for (int offset = 0; offset < length; ++offset)
                StoreLiteral(array, offset, GetExprAt(GetSize() - 1), kind);
        }
        // 64 bits: past the last element of an aggregate that ends at INTEGER'HIGH it steps on.
        int64_t running = left;
        for (int i = 0; i < GetSize(); ++i, running += direction) {
            const CSAggElement *element = GetAt(i);
            if (element->IsOthers()) {
                if (prefilled)
                    break;
                for (int offset = i; offset < length; ++offset)
                    StoreLiteral(array, offset, element->GetExpr(), kind);
                break;
            }
            int offset = i;
            int position = 0;
            if (ChoicePosition(element->GetChoice(), position)) {
                if (!prefilled && position != running) {
                    array->Deref();
                    CSError::InternalError(this, __FILE__, __LINE__, "Bug in aggregate generation");
                    return 1;
                }
                offset = direction < 0 ? left - position : position - left;
                if (offset < 0 || offset >= length) {
                    array->Deref();
                    CSError::InternalError(this, __FILE__, __LINE__,
                                           "Bug in aggregate index calculation");
                    return 1;
                }
            }
            StoreLiteral(array, offset, element->GetExpr(), kind);
        }
    }
    CSFrameSlot::SetObject(CSElabInfoBase::GetData(*result), CSRTKernel::AddToHash(array));
    return 1;
}

// ---------------------------------------------------------------------------------------
// Arrays built at run time

void CSAggregateExpr::CodeGenArray(CSElabInfo *info, const CSEId *result, int reuse, int createOnly)
{
    auto *type = static_cast<CSUCArrayType *>(const_cast<CSType *>(GetType()));
    const int level = static_cast<int>(GetDimensionNumber());
    const int dimensions = type->GetNumDimensions();
    const CSRTDataType kind = CSTypeToRTDataType(type->GetElementType(), 1);
    const AggOpcodes opcodes = OpcodesOf(kind, level == dimensions);
    const int shape = dimensions - level + 1;

    bool checkDue = false;
    bool madeRanges = false;
    // LRM 93 7.3.2.2: a single range choice gives the aggregate its bounds, also where the
    // context's subtype is constrained; the assignment or association that takes the value
    // then checks its length (filling the context's range hid a length that differs).
    const bool choiceBounds =
        dimensions == 1 && !IsString() && GetSize() == 1 && GetAt(0)->IsARange();
    if (!reuse || createOnly) {
        if (type->IsUnConstrained() || choiceBounds) {
            if (level == 1) {
                GenerateRanges(info, type);
                madeRanges = true;
            }
            info->AddCode(new CSCodeCreateArrayAgg(shape, kind, *result, m_eid));
        } else {
            CSEId ranges = type->GetEId();
            CSElabInfo::IncrementId(ranges, 3 * level - 2);
            info->AddCode(new CSCodeCreateArrayAgg(shape, kind, *result, ranges));
            checkDue = true;
        }
        if (createOnly) {
            if (madeRanges)
                m_eid.Done(info, 0, 0);
            return;
        }
    } else {
        info->AddCode(new CSSingleCode(CSOp_AggReset, *result));
        checkDue = type->IsConstrained() != 0;
    }

    const bool rangeChoice = !IsString() && GetSize() > 0 && GetAt(0)->IsARange();
    bool othersSeen = false;
    for (int i = 0; i < GetSize(); ++i) {
        CSExpr *valueExpr = GetExprAt(i);
        const CSEId value = valueExpr->CodeGen(info, nullptr, 0);
        const CSAggElement *element = IsString() ? nullptr : GetAt(i);
        if (!element) {
            info->AddCode(new CSCodeArrayAggSetNative(opcodes.setByPosition, i, *result, value));
        } else if (element->IsOthers() || rangeChoice) {
            info->AddCode(new CSTripleCode(opcodes.others, *result, value, PooledWord(info, 0)));
            othersSeen = true;
        } else if (CSExpr *choice = element->GetChoice()) {
            const CSEId index = choice->CodeGen(info, nullptr, 0);
            info->AddCode(new CSTripleCode(opcodes.set, *result, index, value));
            index.Done(info, 0, 0);
            checkDue = true;
        } else {
            info->AddCode(new CSCodeArrayAggSetNative(opcodes.setByPosition, i, *result, value));
        }
        value.Done(info, valueExpr, 0);
    }
    if ((!reuse || createOnly) && level == 1 && !othersSeen && checkDue)
        info->AddCode(new CSSingleCode(CSOp_AggCheckComplete, *result));
    if (madeRanges)
        m_eid.Done(info, 0, 0);
}

void CSAggregateExpr::GenerateRanges(CSElabInfo *info, CSUCArrayType *type)
{
    m_eid = info->GetNextStackId(3 * type->GetNumDimensions());
    CSEId position = m_eid;
    GenerateRanges(info, position, type);
}

void CSAggregateExpr::GenerateRanges(CSElabInfo *info, CSEId &position, CSUCArrayType *type)
{
    const int level = static_cast<int>(GetDimensionNumber());
    const CSEId triple = position;
    CSEId direction = triple, right = triple;
    CSElabInfo::IncrementId(direction, 1);
    CSElabInfo::IncrementId(right, 2);
    const int count = GetSize();
    const bool named = !IsString() && count > 0 && GetAt(0)->GetChoice();
    if (named && count == 1 && GetAt(0)->IsARange()) {
        // The range as written, direction included: one computed from its bounds would turn
        // a null range such as 1 TO 0 into the two elements 1 DOWNTO 0.
        GetAt(0)->GetChoice()->CodeGen(info, &triple, 0);
    } else if (named && count == 1 && !GetAt(0)->GetChoice()->IsLiteral()) {
        GetAt(0)->GetChoice()->CodeGen(info, &triple, 0);
        info->AddCode(new CSSingleCode(CSOp_SetRangeSingle, triple));
    } else if (named) {
        int first = 0, last = 0;
        if (!ChoicePosition(GetChoiceAt(0), first) ||
            !ChoicePosition(GetChoiceAt(count - 1), last)) {
            CSError::InternalError(this, __FILE__, __LINE__,
                                   "Multi-element agg. choice not a literal?");
            return;
        }
        info->AddCode(new CSCodeUnaryOp(CSOp_Load, triple, PooledWord(info, first)));
        info->AddCode(new CSSingleCode(last < first ? CSOp_LoadMinusOne : CSOp_LoadOne, direction));
        info->AddCode(new CSCodeUnaryOp(CSOp_Load, right, PooledWord(info, last)));
    } else if (count > 0) {
        // right = left + direction * (n - 1), over the index subtype's own range.
        const CSEId indexLeft = type->GetRangeType(level - 1)->GetEId();
        CSEId indexDirection = indexLeft;
        CSElabInfo::IncrementId(indexDirection, 1);
        info->AddCode(new CSCodeUnaryOp(CSOp_Load, triple, indexLeft));
        info->AddCode(new CSCodeUnaryOp(CSOp_Load, direction, indexDirection));
        info->AddCode(
            new CSCodeBinaryOp(CSOp_Mul, right, PooledWord(info, count - 1), indexDirection));
        info->AddCode(new CSCodeBinaryOp(CSOp_Add, right, right, indexLeft));
    } else {
        // A null range.
        info->AddCode(new CSCodeUnaryOp(CSOp_Load, direction, PooledWord(info, 0)));
    }
    CSElabInfo::IncrementId(position, 3);
    SetSubRangeIds(position);
    if (level == type->GetNumDimensions())
        return;
    CSExpr *first = count > 0 ? GetExprAt(0) : nullptr;
    if (!first || !first->IsAggregate() || first->GetType() != GetType()) {
        CSError::InternalError(this, __FILE__, __LINE__,
                               "Corrupted dimensionality or type information?");
        return;
    }
    static_cast<CSAggregateExpr *>(first)->GenerateRanges(info, position, type);
}

void CSAggregateExpr::SetSubRangeIds(const CSEId &levelTriple)
{
    for (int i = 0; !IsString() && i < GetSize(); ++i) {
        CSExpr *value = GetAt(i)->GetExpr();
        if (value && value->IsAggregate() && value->GetType() == GetType())
            static_cast<CSAggregateExpr *>(value)->SetEId(levelTriple);
    }
}

// ---------------------------------------------------------------------------------------
// Records

void CSAggregateExpr::CodeGenRecord(CSElabInfo *info, const CSEId *result)
{
    const auto *type = static_cast<const CSRecordType *>(GetType());
    if (HasOthers()) {
        CSError::InternalError(this, __FILE__, __LINE__, "Not expecting OTHERS for record agg.");
        return;
    }
    if (GetSize() != type->GetSize()) {
        CSError::InternalError(this, __FILE__, __LINE__,
                               "Do not have the proper number of fields for rec. agg.");
        return;
    }
    info->AddCode(new CSCodeCreateCArray(CSOp_CreateRecord, *result, *result, type));
    for (int i = 0; i < GetSize(); ++i) {
        CSExpr *valueExpr = GetExprAt(i);
        const CSEId value = valueExpr->CodeGen(info, nullptr, 0);
        const CSType *fieldType =
            valueExpr->GetType() ? valueExpr->GetType() : type->GetFieldType(i);
        int opcode = CSOp_FieldWordWrite;
        if (fieldType && fieldType->IsDoubleWordType())
            opcode = CSOp_FieldWideWrite;
        else if (fieldType && fieldType->IsCompositeType())
            opcode = CSOp_FieldCompositeWrite;
        info->AddCode(new CSCodeRecordField(opcode, i, value, *result));
        value.Done(info, valueExpr, 0);
    }
}
