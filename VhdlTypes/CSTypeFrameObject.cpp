// The frame objects of types: the slots of a declared object (or of a temporary the code
// generator makes up), its run-time signal, and the code that gives it its initial value,
// with the subtype check of a scalar value at once when value and range are constants and
// by a check instruction otherwise.
#include <memory>
#include <type_traits>

#include "Common/CSError.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSTypeElabInternal.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeComposite.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTSignal.h"

using namespace cstypeelab;

namespace {

const CSError MsgIntegerOutOfRange(CSErr_Error, "CSSIM0003",
                                   "Value %d is out of range (%d %s %d) for identifier '%s'");
const CSError MsgValueOutOfRange(CSErr_Error, "CSSIM0004",
                                 "Value %s is out of range (%s) for identifier '%s'");

// A parameter in the sense of storage: an OUT parameter that is no signal is an ordinary
// object (its value starts at the subtype's left bound).
bool CountsAsParameter(const CSName *object)
{
    return object->IsSubprogParam() && !(object->GetMode() == CSModeOut && !object->IsSignal());
}

// The predefined types whose objects are never checked.
bool IsUncheckedType(const CSType *type)
{
    return type == CSSymTable::IntegerType || type == CSSymTable::BooleanType ||
           type == CSSymTable::RealType || type == CSSymTable::BitType ||
           type == CSSymTable::TimeType;
}

// The value of a scalar literal as the words of its slots; false for no scalar literal.
bool LiteralWords(const CSExpr *value, DWORD *words)
{
    words[0] = words[1] = 0;
    if (value->IsRealLiteral()) {
        CSFrameSlot::SetReal(words, static_cast<const CSRealLit *>(value)->GetValue());
        return true;
    }
    if (value->IsPhysicalLiteral()) {
        CSFrameSlot::SetBigInt(words, static_cast<const CSPhysicalLit *>(value)->GetValue());
        return true;
    }
    int position = 0;
    if (!value->IsLiteral() || !static_cast<const CSLiteral *>(value)->GetDiscretePos(position))
        return false;
    CSFrameSlot::SetInt(words, position);
    return true;
}

// A signal's literal initial value straight into its value slot, which the signal was made on:
// a load generated into the prolog would be run for it alone (the torus bench: 2,300 such). The
// constant that load would read is still allocated, so that the record's slots are numbered
// as the load's code numbers them.
void StoreLiteralWords(CSElabInfo *info, const CSEId &id, const DWORD *words, int slots)
{
    info->GetNextConstId(slots, words);
    DWORD *slot = CSElabInfoBase::GetData(id);
    slot[0] = words[0];
    if (slots == 2)
        slot[1] = words[1];
}

// A literal value against the static range of type, reported at the value when outside.
void CheckLiteralValue(const CSType *type, const CSExpr *value, const DWORD *words,
                       const CSName *object)
{
    VisitRangeKind(type, [&](auto kind) {
        using Range = decltype(kind);
        const Range range = Range::Read(CSElabInfoBase::GetData(type->GetEId()));
        using Bound = decltype(Range::left);
        Bound v;
        if constexpr (std::is_same_v<Bound, double>)
            v = CSFrameSlot::GetReal(words);
        else if constexpr (std::is_same_v<Bound, int64_t>)
            v = CSFrameSlot::GetBigInt(words);
        else
            v = CSFrameSlot::GetInt(words);
        const bool inside = (range.direction == 1 && range.left <= v && v <= range.right) ||
                            (range.direction == -1 && range.right <= v && v <= range.left);
        if (inside)
            return;
        const char *direction = range.direction == -1 ? "downto" : "to";
        if (type->IsIntegerType()) {
            MsgIntegerOutOfRange.PrintExpr(value, static_cast<int>(v), static_cast<int>(range.left),
                                           direction, static_cast<int>(range.right),
                                           object->GetNameStr());
            return;
        }
        const std::string text = BoundText(type, v, true);
        const std::string rangeText = RangeText(type, range, " to ", " downto ", true);
        MsgValueOutOfRange.PrintExpr(value, text.c_str(), rangeText.c_str(), object->GetNameStr());
    });
}

// The symbol named by the object instructions: the object, or for a temporary its type.
const CSSymbol *NameOrType(const CSName *object, const CSType *type)
{
    return object->GetSymOwner() ? static_cast<const CSSymbol *>(object) : type;
}

// The value of a composite object: its initial value generated without target, or its own
// slot when it has none.
CSEId CompositeValue(CSElabInfo *info, CSName *object, const CSEId &id)
{
    info->AddMarker(object);
    CSExpr *value = object->GetDefaultValue();
    return value ? value->CodeGen(info, nullptr, 0) : id;
}

// The slot of a composite object: a signal or a variable the frame owns, or a stack item for
// a temporary; the id is stored in the object.
CSEId CreateCompositeSlot(CSElabInfo *info, CSName *object)
{
    CSEId id;
    if (!object->GetSymOwner()) {
        id = info->GetNextStackId(1);
    } else {
        id = object->IsSignal() ? info->GetNextSignalId(1) : info->GetNextVarId(1, object);
        info->MarkComposite(id);
    }
    object->SetEId(id);
    return id;
}

// The slot of an array object: its own when it is elaborated already (a view made again).
CSEId CreateArraySlot(CSElabInfo *info, CSName *object)
{
    return object->IsElaborated() ? object->GetEId() : CreateCompositeSlot(info, object);
}

// The instructions that make a composite object take over a temporary value's reference:
// only the stack item is given back.
void ReleaseValue(CSElabInfo *info, const CSEId &value)
{
    value.Done(info, 0, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Scalar objects

void CSType::CreateScalarObject(CSElabInfo *info, CSName *object) const
{
    const int slots = IsDoubleWordType() ? 2 : 1;
    const int copyOpcode = IsDoubleWordType() ? CSOp_Move2 : CSOp_Load;

    const bool parameter = CountsAsParameter(object);
    const bool literalConstant =
        !parameter && object->IsConstant() && !object->IsGeneric() && !object->IsLoopParam();
    CSExpr *value = parameter ? nullptr : object->GetDefaultValue();
    const bool checkWanted = value && !IsUncheckedType(this);
    const CSEId &typeId = GetEId();
    const bool staticRange =
        checkWanted && !typeId.IsNull() && !typeId.IsStackId() && CSElabInfo::IsConstant(typeId);

    bool markerPlaced = false;
    bool fromLeftBound = false;
    bool checked = false;
    if (!value && !parameter && !object->IsLoopParam()) {
        // LRM 93 4.3.1.2: the default value is the left bound of the subtype.
        const auto *range = dynamic_cast<const CSRangeExpr *>(GetRangeConstraint(0));
        CSExpr *left = range ? range->GetLeft() : nullptr;
        if (left && left->IsLiteral()) {
            value = left;
            if (literalConstant) {
                value = left->Dup();
                if (!value->GetType())
                    value->SetType(object->GetType());
                object->SetDefaultValue(value);
            }
        } else {
            fromLeftBound = true;
        }
        markerPlaced = true;
        checked = true;
    }

    DWORD words[2];
    const bool literal = value && LiteralWords(value, words);
    if (literal && staticRange && !checked) {
        CheckLiteralValue(this, value, words, object);
        checked = true;
        markerPlaced = true;
    }

    // A literal constant's value lies in its constant slot and is not generated; a range
    // known only at run time still checks it there. A generate parameter's value comes
    // from its range: it needs no check.
    const CSExpr *initial = object->IsGenerateParam() ? nullptr : value;
    CSEId id;
    if (!object->GetSymOwner()) {
        id = info->GetNextStackId(slots);
        markerPlaced = true;
    } else if (literalConstant && literal) {
        id = info->GetNextConstId(slots, words);
        value = nullptr;
    } else if (object->IsSignal()) {
        id = info->GetNextSignalId(slots);
        if (!parameter) {
            DWORD *valueSlot = CSElabInfoBase::GetData(id);
            auto *signal = new CSRTSignal(CSTypeToRTDataType(this, 0), valueSlot, nullptr, object,
                                          this, nullptr, -1);
            CSRTSetSignalInSlot(valueSlot - 1, signal);
        }
    } else {
        id = info->GetNextVarId(slots, object);
    }
    object->SetEId(id);

    if (value) {
        if (!markerPlaced)
            info->AddMarker(object);
        markerPlaced = true;
        if (literal && object->IsSignal() && !parameter)
            StoreLiteralWords(info, id, words, slots);
        else
            value->CodeGen(info, &object->GetEIdRef(), 0);
    } else if (fromLeftBound) {
        info->AddCode(new CSCodeUnaryOp(copyOpcode, id, typeId));
        return;
    }
    // The analyser gives the value of a constant or a generic the declared subtype, so its
    // type tells nothing of a value computed by a call or from other objects: that value
    // is checked (LRM 93 4.3.1.1, 12.3.1.4). The generics of an interface record are
    // checked by the instance that takes their values.
    const bool typedAsTarget = initial && object->IsConstant() && !initial->IsLiteral();
    if (object->IsGeneric() && DeferGenericChecks)
        checked = true;
    if (checkWanted && !checked && (typedAsTarget || NeedSubTypeCheck(initial))) {
        if (!markerPlaced)
            info->AddMarker(object);
        AddSubtypeCheck(info, id, initial);
    }
}

void CSIntegerType::CreateFrameObject(CSElabInfo *info, CSName *object) const
{
    CreateScalarObject(info, object);
}

void CSRealType::CreateFrameObject(CSElabInfo *info, CSName *object) const
{
    CreateScalarObject(info, object);
}

void CSEnumType::CreateFrameObject(CSElabInfo *info, CSName *object) const
{
    CreateScalarObject(info, object);
}

// ---------------------------------------------------------------------------------------
// Arrays and records

void CSUCArrayType::CreateFrameObject(CSElabInfo *info, CSName *object) const
{
    const CSEId id = CreateArraySlot(info, object);
    if (GetRuntimeClass() != RUNTIME_CLASS(CSUCArrayType) || CountsAsParameter(object) ||
        !object->GetDefaultValue())
        return;
    const CSEId value = CompositeValue(info, object, id);
    const int opcode =
        object->IsSignal() && ForceNonSignal ? CSOp_CreateUCPort : CSOp_CreateUCArray;
    info->AddCode(new CSCodeCreateCArray(opcode, id, value, object));
    ReleaseValue(info, value);
}

void CSCArrayType::CreateFrameObject(CSElabInfo *info, CSName *object) const
{
    const CSEId id = CreateArraySlot(info, object);
    if (CountsAsParameter(object)) {
        const CSType *base = GetBaseType();
        if (!base || !base->IsUnConstrained())
            return;
        // The parameter becomes a view of the actual with this subtype's bounds.
        const CSEId actual = info->GetNextStackId(1);
        info->AddMarker(object);
        info->AddCode(new CSCodeUnaryOp(CSOp_Load, actual, id));
        info->AddCode(new CSTripleCode(CSOp_MakeAlias, id, actual, GetEId()));
        actual._Done(info, 1, 0);
        return;
    }
    const CSType *element = GetElementType();
    CSExpr *initial = object->GetDefaultValue();
    CSExpr *same = initial && initial->IsAggregate()
                       ? static_cast<CSAggregateExpr *>(initial)->AllElementsScalarAndSame()
                       : nullptr;
    if (same) {
        // (OTHERS => v): one scalar value in every element, without an aggregate object.
        info->AddMarker(object);
        std::unique_ptr<CSExpr> copy(same->Dup());
        const CSEId value = copy->CodeGen(info, nullptr, 0);
        info->AddCode(
            new CSCodeCreateCArray(CSOp_CreateFilledArray, id, value, NameOrType(object, this)));
        value.Done(info, 0, 0);
        return;
    }
    if (!initial && element && element->IsScalarType()) {
        // LRM 93 4.3.1.2: every element starts at the element subtype's left bound.
        info->AddCode(new CSCodeCreateCArray(CSOp_CreateFilledArray, id, element->GetEId(),
                                             NameOrType(object, this)));
        return;
    }
    const CSEId value = CompositeValue(info, object, id);
    info->AddCode(new CSCodeCreateCArray(CSOp_CreateCArray, id, value, NameOrType(object, this)));
    ReleaseValue(info, value);
}

void CSRecordType::CreateFrameObject(CSElabInfo *info, CSName *object) const
{
    const CSEId id = CreateCompositeSlot(info, object);
    if (CountsAsParameter(object))
        return;
    const CSEId value = CompositeValue(info, object, id);
    info->AddCode(new CSCodeCreateCArray(CSOp_CreateRecord, id, value, NameOrType(object, this)));
    ReleaseValue(info, value);
}

// ---------------------------------------------------------------------------------------
// Access and file objects

namespace {

// One slot, a stack item for a temporary; the id is stored in the object.
CSEId CreateHandleSlot(CSElabInfo *info, CSName *object)
{
    const CSEId id =
        object->GetSymOwner() ? info->GetNextVarId(1, object) : info->GetNextStackId(1);
    object->SetEId(id);
    return id;
}

} // namespace

void CSAccessType::CreateFrameObject(CSElabInfo *info, CSName *object) const
{
    const CSEId id = CreateHandleSlot(info, object);
    if (CountsAsParameter(object))
        return;
    info->MarkAccessVar(id);
    *CSElabInfoBase::GetData(id) = 0;
    CSExpr *value = object->GetDefaultValue();
    if (value && !object->IsAlias())
        value->CodeGen(info, &object->GetEIdRef(), 0);
    else
        info->AddCode(new CSSingleCode(CSOp_LoadZero, id));
}

void CSFileType::CreateFrameObject(CSElabInfo *info, CSName *object) const
{
    const CSEId id = CreateHandleSlot(info, object);
    if (CountsAsParameter(object))
        return;
    info->MarkFileVar(id);
    *CSElabInfoBase::GetData(id) = 0;
    info->AddCode(new CSSingleCode(CSOp_LoadZero, id));
}
