// Code generation of the predefined attributes that neither the analyser nor static
// evaluation folded (LRM 93 14.1). Range attributes read a range triple: from the
// elaborated range data of a type or of a constrained object's subtype (the static form,
// often no instruction at all), or from a run-time array value by dimension (the run-time
// form). Value attributes of types carry the prefix type in the instruction; signal
// attributes read the signal object below the signal's value slot; 'PATH_NAME and
// 'INSTANCE_NAME carry the named item.
#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeComposite.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

const CSError MsgDrivingUnsupported(CSErr_Error, "CSVHE0122",
                                    "Attributes 'DRIVING and 'DRIVING_VALUE are not supported");

constexpr int kModeValue = 0;
constexpr int kModeSignalRef = 1;

// The kinds of range a range attribute reads: an index or integer range of three slots,
// or a real or physical range of six.
enum class RangeKind { Discrete, Real, Physical };

RangeKind RangeKindOf(const CSType *type)
{
    if (type && type->IsRealType())
        return RangeKind::Real;
    if (type && type->IsPhysicalType())
        return RangeKind::Physical;
    return RangeKind::Discrete;
}

struct RangeOpcodes {
    int runTime; // of an array dimension
    int stat[3]; // of a range triple: discrete, real, physical
};

// The opcodes of the range attributes; 'LEFT and 'RIGHT of a triple are copies of a bound.
const RangeOpcodes *RangeOpcodesOf(CSAttrEnum kind)
{
    static const RangeOpcodes kLeft{CSOp_ArrayLeft, {CSOp_Load, CSOp_Move2, CSOp_Move2}};
    static const RangeOpcodes kRight{CSOp_ArrayRight, {CSOp_Load, CSOp_Move2, CSOp_Move2}};
    static const RangeOpcodes kHigh{CSOp_ArrayHigh, {CSOp_HighInt, CSOp_HighReal, CSOp_HighPhys}};
    static const RangeOpcodes kLow{CSOp_ArrayLow, {CSOp_LowInt, CSOp_LowReal, CSOp_LowPhys}};
    static const RangeOpcodes kAscending{
        CSOp_ArrayAscending, {CSOp_AscendingInt, CSOp_AscendingReal, CSOp_AscendingPhys}};
    static const RangeOpcodes kRange{CSOp_ArrayRange,
                                     {CSOp_RangeInt, CSOp_RangeReal, CSOp_RangePhys}};
    static const RangeOpcodes kReverse{
        CSOp_ArrayReverseRange,
        {CSOp_ReverseRangeInt, CSOp_ReverseRangeReal, CSOp_ReverseRangePhys}};
    static const RangeOpcodes kLength{CSOp_ArrayLength,
                                      {CSOp_LengthInt, CSOp_LengthInt, CSOp_LengthInt}};
    switch (kind) {
    case CSAttrLeft:
        return &kLeft;
    case CSAttrRight:
        return &kRight;
    case CSAttrHigh:
        return &kHigh;
    case CSAttrLow:
        return &kLow;
    case CSAttrAscending:
        return &kAscending;
    case CSAttrRange:
        return &kRange;
    case CSAttrReverseRange:
        return &kReverse;
    case CSAttrLength:
        return &kLength;
    default:
        return nullptr;
    }
}

// The opcode of a value attribute of a type: the physical form where the value is one.
int ValueAttrOpcode(CSAttrEnum kind, const CSType *prefix, const CSType *result)
{
    const bool physical = prefix && prefix->IsPhysicalType();
    switch (kind) {
    case CSAttrImage:
        if (prefix && prefix->IsEnumType())
            return CSOp_ImageEnum;
        if (prefix && prefix->IsRealType())
            return CSOp_ImageReal;
        return physical ? CSOp_ImagePhys : CSOp_ImageInt;
    case CSAttrValue:
        if (result && result->IsRealType())
            return CSOp_ValueReal;
        return result && result->IsPhysicalType() ? CSOp_ValuePhys : CSOp_ValueDiscrete;
    case CSAttrVal:
        return result && result->IsPhysicalType() ? CSOp_ValPhys : CSOp_Val;
    case CSAttrSucc:
        return physical ? CSOp_SuccPhys : CSOp_Succ;
    case CSAttrPred:
        return physical ? CSOp_PredPhys : CSOp_Pred;
    case CSAttrLeftOf:
        return physical ? CSOp_LeftOfPhys : CSOp_LeftOf;
    case CSAttrRightOf:
        return physical ? CSOp_RightOfPhys : CSOp_RightOf;
    default:
        return -1;
    }
}

bool IsValueAttr(CSAttrEnum kind)
{
    return kind >= CSAttrImage && kind <= CSAttrRightOf;
}

CSEId PooledOne(CSElabInfo *info)
{
    const DWORD one = 1;
    return info->GetNextConstId(1, &one);
}

// The literal dimension of an attribute argument; default 1 without one, 0 for an argument
// that is no literal.
int LiteralDimension(const CSExpr *argument)
{
    if (!argument)
        return 1;
    int dimension = 0;
    if (!argument->IsLiteral() ||
        !static_cast<const CSLiteral *>(argument)->GetDiscretePos(dimension))
        return 0;
    return dimension;
}

// The id of the triple of a dimension in an array type's dimension table.
CSEId DimensionTriple(const CSType *type, int dimension)
{
    CSEId at = type->GetEId();
    CSElabInfo::IncrementId(at, 3 * dimension - 2);
    return at;
}

// Whether object is a parameter of the subprogram whose record is info.
bool IsOwnParameter(const CSElabInfo *info, const CSName *object)
{
    const CSProcedureName *subprogram = info->IsSubprogram() ? info->GetSubprogram() : nullptr;
    const CSFormalParams *formals = subprogram ? subprogram->GetFormals() : nullptr;
    for (int i = 0; formals && i < formals->GetSize(); ++i) {
        if (subprogram->GetFormal(i) == object)
            return true;
    }
    return false;
}

// A scalar range attribute of an array parameter of an unconstrained type, read in the
// parameter's own subprogram: the parameter has the actual's bounds, which it keeps
// while the subprogram runs (an assignment changes its elements, never its bounds). The
// value is computed once at the subprogram's entry into a slot of its frame that every
// read of it shares, so that a loop testing it does not read the array's range on every
// turn. Returns false for any other attribute, with nothing generated.
bool ParameterBoundAtEntry(CSElabInfo *info, CSAttrEnum kind, const CSName *prefix,
                           const CSExpr *argument, CSEId &slot)
{
    const bool scalarResult = kind == CSAttrLeft || kind == CSAttrRight || kind == CSAttrHigh ||
                              kind == CSAttrLow || kind == CSAttrLength || kind == CSAttrAscending;
    const CSType *type = prefix ? prefix->GetType() : nullptr;
    const int dimension = LiteralDimension(argument);
    if (!scalarResult || !type || !type->IsArrayType() || !type->IsUnConstrained() ||
        dimension <= 0 || prefix->IsSignal() || !IsOwnParameter(info, prefix))
        return false;
    CSCodeStream *stream = info->GetCodeStream();
    if (stream->FindEntryValue(prefix, kind, dimension, slot))
        return true;
    slot = info->GetNextVarId(1, nullptr);
    const DWORD word = static_cast<DWORD>(dimension);
    auto *code = new CSCodeBinaryOp(RangeOpcodesOf(kind)->runTime, slot, prefix->GetEId(),
                                    info->GetNextConstId(1, &word));
    stream->InsertEntryValue(code, prefix, kind, dimension, slot);
    return true;
}

} // namespace

CSEId CSAttrExpr::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    CSExpr *folded = EvalStatic();
    if (folded != this) {
        const CSEId result = folded->CodeGen(info, target, flags);
        delete folded;
        return result;
    }
    if (m_target && !m_target->IsElaborated() && m_target->GetEIdRef().IsNull())
        CSElabInfo::HandleForwardReference(m_target);

    if (CSAttr::IsSignalAttr(m_kind))
        return CodeGenSignalAttr(info, target, flags);
    if (CSAttr::IsPathAttr(m_kind))
        return CodeGenPathAttr(info, target);
    if (CSAttr::IsSimulationAttr(m_kind))
        return CodeGenSimAttr(info, target);
    if (m_kind == CSAttrForeign) {
        CSError::InternalError(this, __FILE__, __LINE__, "Not a runtime attr (foriegn)");
        return CSEId();
    }
    if (m_kind >= CSAttrOther || m_userAttr) {
        CSError::InternalError(this, __FILE__, __LINE__, "Not a runtime attr (user)");
        return CSEId();
    }
    if (m_kind == CSAttrBase) {
        CSError::InternalError(this, __FILE__, __LINE__, "Not a runtime attr (base)");
        return CSEId();
    }

    const auto *prefixType =
        m_target && m_target->IsType() ? static_cast<CSType *>(m_target) : nullptr;
    auto *prefixObject =
        m_target && !m_target->IsType() ? dynamic_cast<CSName *>(m_target) : nullptr;
    const CSType *resultType = GetType();
    const bool wideResult = resultType && resultType->IsDoubleWordType();

    CSEId entryValue;
    if (!m_prefix && ParameterBoundAtEntry(info, m_kind, prefixObject, m_argument, entryValue)) {
        if (!target)
            return entryValue;
        info->AddCode(new CSCodeUnaryOp(CSOp_Load, *target, entryValue));
        return *target;
    }

    // The argument: a dimension (1 when there is none) or the value of a value attribute.
    CSEId argument;
    bool hasArgument = true;
    if (m_argument)
        argument = m_argument->CodeGen(info, nullptr, kModeValue);
    else if (m_prefix || prefixObject || (prefixType && prefixType->IsArrayType()))
        argument = PooledOne(info);
    else
        hasArgument = false;

    if (IsValueAttr(m_kind)) {
        const CSType *valueType = m_argument ? m_argument->GetType() : nullptr;
        const CSType *typeOperand = prefixType ? prefixType : valueType;
        if (m_kind == CSAttrPos && valueType && valueType->IsDiscreteType()) {
            if (!target)
                return argument;
            info->AddCode(new CSCodeUnaryOp(CSOp_Load, *target, argument));
            argument.Done(info, 0, 0);
            return *target;
        }
        const int opcode =
            m_kind == CSAttrPos ? CSOp_PosPhys : ValueAttrOpcode(m_kind, typeOperand, resultType);
        if (opcode < 0 || !hasArgument) {
            CSError::InternalError(this, __FILE__, __LINE__, "unknown attribute");
            return CSEId();
        }
        const CSEId result = ExpressionsResultOf(info, target, wideResult ? 2 : 1);
        info->AddCode(new CSCodeTypeAttr(opcode, result, argument, typeOperand));
        argument.Done(info, m_argument, 0);
        return result;
    }

    const RangeOpcodes *opcodes = RangeOpcodesOf(m_kind);
    if (!opcodes) {
        CSError::InternalError(this, __FILE__, __LINE__, "unknown attribute");
        return CSEId();
    }

    // The source: a run-time array, or a triple of elaborated range data.
    CSEId source;
    bool runTime = false;
    RangeKind rangeKind = RangeKind::Discrete;
    if (m_prefix) {
        const CSEId value = m_prefix->CodeGen(info, nullptr, kModeValue);
        const CSType *type = m_prefix->GetType();
        if (type && type->IsArrayType()) {
            source = value;
        } else {
            source = info->GetNextStackId(1);
            info->AddCode(new CSCodeUnaryOp(CSOp_DerefComposite, source, value));
            value.Done(info, 0, 0);
        }
        runTime = true;
    } else if (prefixType) {
        source = prefixType->GetEId();
        if (prefixType->IsArrayType()) {
            const int dimension = LiteralDimension(m_argument);
            if (dimension <= 0) {
                CSError::InternalError(this, __FILE__, __LINE__, "attr. arg must be a constant");
                return CSEId();
            }
            source = DimensionTriple(prefixType, dimension);
        } else {
            rangeKind = RangeKindOf(prefixType);
        }
    } else if (prefixObject) {
        const CSType *type = prefixObject->GetType();
        const bool access = type && type->IsAccessType();
        if (access)
            type = static_cast<const CSAccessType *>(type)->GetAccessType();
        const int dimension = LiteralDimension(m_argument);
        if (!type || type->IsUnConstrained() || dimension <= 0) {
            runTime = true;
            source = prefixObject->GetEId();
            if (access) {
                source = info->GetNextStackId(1);
                info->AddCode(
                    new CSCodeUnaryOp(CSOp_DerefComposite, source, prefixObject->GetEId()));
            }
        } else {
            source = DimensionTriple(type, dimension);
        }
    } else {
        CSError::InternalError(this, __FILE__, __LINE__, "bad attr type");
        return CSEId();
    }

    const bool wideRange = rangeKind != RangeKind::Discrete;
    const bool rangeResult = m_kind == CSAttrRange || m_kind == CSAttrReverseRange;
    if (!target && !runTime) {
        // A static triple is its own 'LEFT and 'RANGE, and holds its 'RIGHT.
        if (m_kind == CSAttrLeft || m_kind == CSAttrRange)
            return source;
        if (m_kind == CSAttrRight && !source.IsStackId()) {
            CSElabInfo::IncrementId(source, wideRange ? 4 : 2);
            return source;
        }
    }
    int slots = wideResult ? 2 : 1;
    if (rangeResult)
        slots = wideRange ? 6 : 3;
    const CSEId result = ExpressionsResultOf(info, target, slots);
    if (runTime) {
        info->AddCode(new CSCodeBinaryOp(opcodes->runTime, result, source, argument));
    } else {
        CSEId from = source;
        if (m_kind == CSAttrRight)
            CSElabInfo::IncrementId(from, wideRange ? 4 : 2);
        info->AddCode(new CSCodeUnaryOp(opcodes->stat[static_cast<int>(rangeKind)], result, from));
    }
    source.Done(info, runTime ? 1 : 0, 0);
    if (hasArgument)
        argument.Done(info, 0, 0);
    return result;
}

CSEId CSAttrExpr::CodeGenSignalAttr(CSElabInfo *info, const CSEId *target, int flags)
{
    CSError::InternalError(this, __FILE__, __LINE__, "bad attr type");
    return CSEId();
}

CSEId CSAttrExpr::CodeGenPathAttr(CSElabInfo *info, const CSEId *target)
{
    if (!m_target) {
        CSError::InternalError(this, __FILE__, __LINE__,
                               "Attrs PATH_NAME/INSTANCE_NAME not allowed for expressions");
        return CSEId();
    }
    const CSEId result = ExpressionsResultOf(info, target, 1);
    const int opcode = m_kind == CSAttrInstanceName ? CSOp_InstanceName : CSOp_PathName;
    info->AddCode(new CSCodeNameAttr(opcode, result, m_target));
    return result;
}

CSEId CSAttrExpr::CodeGenSimAttr(CSElabInfo *info, const CSEId *target)
{
    int opcode = -1;
    switch (m_kind) {
    case CSAttrEvent:
        opcode = CSOp_EventScalar;
        break;
    case CSAttrActive:
        opcode = CSOp_ActiveScalar;
        CSGlobalActiveAttrUsed = 1;
        break;
    case CSAttrLastEvent:
        opcode = CSOp_LastEventScalar;
        break;
    case CSAttrLastActive:
        opcode = CSOp_LastActiveScalar;
        CSGlobalActiveAttrUsed = 1;
        break;
    case CSAttrLastValue:
        opcode = CSOp_LastValueScalar;
        break;
    default:
        // 'DRIVING and 'DRIVING_VALUE: the elaboration ends with the counted error, the
        // result place is left unset.
        MsgDrivingUnsupported.PrintExpr(this);
        return ExpressionsResultOf(info, target, ExpressionsSlotsOf(GetType()));
    }
    const auto *signal = m_target ? dynamic_cast<const CSName *>(m_target) : nullptr;
    const CSType *prefixType = signal     ? signal->GetType()
                               : m_prefix ? m_prefix->GetType()
                                          : nullptr;
    if (!signal && !m_prefix) {
        CSError::InternalError(this, __FILE__, __LINE__, "bad attr type");
        return CSEId();
    }
    // The composite forms follow their scalar forms.
    static_assert(CSOp_EventComposite == CSOp_EventScalar + 2 &&
                  CSOp_LastValueComposite == CSOp_LastValueScalar + 2);
    if (prefixType && prefixType->IsCompositeType())
        opcode += 2;
    const CSType *resultType = GetType();
    const CSEId result = ExpressionsResultOf(info, target, ExpressionsSlotsOf(resultType));
    if (signal) {
        info->AddCode(new CSCodeUnaryOp(opcode, result, signal->GetEId()));
        return result;
    }
    // The signal object goes one slot below the value, as a signal's own slots hold it.
    const CSEId item = info->GetNextStackId(prefixType && prefixType->IsDoubleWordType() ? 3 : 2);
    CSEId valuePart = item;
    CSElabInfo::IncrementId(valuePart, 1);
    m_prefix->CodeGen(info, &valuePart, kModeSignalRef);
    info->AddCode(new CSCodeUnaryOp(opcode, result, valuePart));
    // A composite prefix's value (a slice, an element of a composite signal) holds a
    // reference of its own, given back once the attribute is read.
    if (prefixType && prefixType->IsCompositeType())
        info->AddCode(new CSSingleCode(CSOp_ReleaseComposite, valuePart));
    item.Done(info, 0, 0);
    return result;
}
