// Code generation of literals, ranges, names, qualified expressions, type conversions,
// allocators and expression lists. A generator given no target answers where the value
// is: a name its object, a literal or static range a pooled constant, anything else a
// stack item that the caller releases. Each generator releases its operands' temporaries
// once the instruction that consumes them is added.
#include <algorithm>
#include <cstring>

#include "Common/CSError.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSAllocator.h"
#include "Expressions/CSExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSQualifiedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "Expressions/CSTypeConversion.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSVariable.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"

namespace {

// A one-word constant into target: the load of a small value, or a copy of the pooled word.
CSEId LoadWord(CSElabInfo *info, const CSEId *target, int value, int smallest)
{
    const DWORD word = static_cast<DWORD>(value);
    const CSEId constant = info->GetNextConstId(1, &word);
    if (!target)
        return constant;
    // LoadMinusOne .. LoadThree are consecutive pairs of opcodes.
    static_assert(CSOp_LoadZero == CSOp_LoadMinusOne + 2 &&
                  CSOp_LoadThree == CSOp_LoadMinusOne + 8);
    if (value >= smallest && value <= 3)
        info->AddCode(new CSSingleCode(CSOp_LoadMinusOne + 2 * (value + 1), *target));
    else
        info->AddCode(new CSCodeUnaryOp(CSOp_Load, *target, constant));
    return *target;
}

// A two-word constant into target.
CSEId LoadWords(CSElabInfo *info, const CSEId *target, const DWORD *words)
{
    const CSEId constant = info->GetNextConstId(2, words);
    if (!target)
        return constant;
    info->AddCode(new CSCodeUnaryOp(CSOp_Move2, *target, constant));
    return *target;
}

} // namespace

CSEId ExpressionsResultOf(CSElabInfo *info, const CSEId *target, int slots)
{
    return target ? *target : info->GetNextStackId(slots);
}

int ExpressionsSlotsOf(const CSType *type)
{
    return type && type->IsDoubleWordType() ? 2 : 1;
}

// ---------------------------------------------------------------------------------------
// Literals

CSEId CSIntegerLit::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    return LoadWord(info, target, GetValue(), -1);
}

CSEId CSEnumLit::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    return LoadWord(info, target, GetPos(), 0);
}

CSEId CSRealLit::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    DWORD words[2];
    CSFrameSlot::SetReal(words, GetValue());
    return LoadWords(info, target, words);
}

CSEId CSPhysicalLit::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    DWORD words[2];
    CSFrameSlot::SetBigInt(words, GetValue());
    return LoadWords(info, target, words);
}

CSEId CSStringLit::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    // The value of a string literal is the array of its characters (LRM 93 7.3.1), made
    // as the aggregate the analyser makes of one.
    CSAggregateExpr characters(this, 1);
    return characters.CodeGen(info, target, flags);
}

CSEId CSNullExpr::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    const DWORD null = 0;
    const CSEId constant = info->GetNextConstId(1, &null);
    if (!target)
        return constant;
    info->AddCode(new CSCodeUnaryOp(CSOp_Load, *target, constant));
    return *target;
}

// ---------------------------------------------------------------------------------------
// Ranges

namespace {

// The words of a range of two literal bounds; false when a bound is no such literal.
bool LiteralRangeWords(const CSExpr *left, const CSExpr *right, int direction, bool discrete,
                       DWORD *words)
{
    std::memset(words, 0, 6 * sizeof(DWORD));
    if (!left->IsLiteral() || !right->IsLiteral())
        return false;
    if (discrete) {
        int l = 0, r = 0;
        if (!static_cast<const CSLiteral *>(left)->GetDiscretePos(l) ||
            !static_cast<const CSLiteral *>(right)->GetDiscretePos(r))
            return false;
        CSFrameSlot::SetInt(words, l);
        CSFrameSlot::SetInt(words + 1, direction);
        CSFrameSlot::SetInt(words + 2, r);
        return true;
    }
    const auto *realLeft = dynamic_cast<const CSRealLit *>(left);
    const auto *realRight = dynamic_cast<const CSRealLit *>(right);
    const auto *physLeft = dynamic_cast<const CSPhysicalLit *>(left);
    const auto *physRight = dynamic_cast<const CSPhysicalLit *>(right);
    if (realLeft && realRight) {
        CSFrameSlot::SetReal(words, realLeft->GetValue());
        CSFrameSlot::SetReal(words + 4, realRight->GetValue());
    } else if (physLeft && physRight) {
        CSFrameSlot::SetBigInt(words, physLeft->GetValue());
        CSFrameSlot::SetBigInt(words + 4, physRight->GetValue());
    } else {
        return false;
    }
    CSFrameSlot::SetInt(words + 2, direction);
    return true;
}

} // namespace

CSEId CSRangeExpr::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    const CSType *type = GetType() ? GetType() : m_left->GetType();
    // Untyped bounds (as in STANDARD) are discrete unless they are real or physical.
    const bool discrete = type ? type->IsDiscreteType() != 0
                               : !m_left->IsRealLiteral() && !m_left->IsPhysicalLiteral();
    const int width = discrete ? 1 : 2;
    const int size = discrete ? 3 : 6;
    const int direction = m_direction == CSRangeDownTo ? -1 : 1;
    DWORD words[6];
    if (!target && LiteralRangeWords(m_left, m_right, direction, discrete, words))
        return info->GetNextConstId(size, words);

    const CSEId range = target ? *target : info->GetNextVarId(size, nullptr);
    m_left->CodeGen(info, &range, CSModeValue);
    const CSType *rightBase = m_right->GetBaseType();
    int zero = -1;
    if (direction == -1 && m_right->IsIntegerLiteral() && rightBase && rightBase->IsIntegerType() &&
        static_cast<const CSLiteral *>(m_right)->GetDiscretePos(zero) && zero == 0) {
        // LEFT DOWNTO 0 is completed by one instruction.
        info->AddCode(new CSSingleCode(CSOp_SetRangeDownToZero, range));
        return range;
    }
    CSEId at = range;
    CSElabInfo::IncrementId(at, width);
    if (target)
        info->AddCode(new CSSingleCode(direction == 1 ? CSOp_LoadOne : CSOp_LoadMinusOne, at));
    else
        CSFrameSlot::SetInt(CSElabInfoBase::GetData(at), direction);
    CSElabInfo::IncrementId(at, discrete ? 1 : 2);
    m_right->CodeGen(info, &at, CSModeValue);
    return range;
}

// ---------------------------------------------------------------------------------------
// Names

namespace {

// The copy, drive or null-transaction opcode of a name of the type in the mode.
int NameOpcode(const CSExpr *expr, const CSType *type, int mode, bool nullTransaction)
{
    struct Row {
        int value, signalRef, store, drive, driveNull;
    };
    static constexpr Row kScalar{CSOp_Load, CSOp_CopySignalPair, CSOp_Load, CSOp_DriveInt,
                                 CSOp_DriveNull};
    static constexpr Row kComposite{CSOp_CompositeMove, CSOp_CompositeMoveClear, CSOp_CopyComposite,
                                    CSOp_AssignComposite, CSOp_NullComposite};
    static constexpr Row kReal{CSOp_Move2, CSOp_CopySignalPair2, CSOp_Move2, CSOp_DriveReal,
                               CSOp_DriveNull2};
    static constexpr Row kPhysical{CSOp_Move2, CSOp_CopySignalPair2, CSOp_Move2, CSOp_DrivePhys,
                                   CSOp_DriveNull3};
    const Row *row = nullptr;
    if (!type) {
        row = nullptr;
    } else if (type->IsDiscreteType() || type->IsAccessType() || type->IsFileType()) {
        if ((type->IsAccessType() || type->IsFileType()) &&
            (mode == CSModeSignalRef || mode == CSModeDrive)) {
            CSError::InternalError(expr, __FILE__, __LINE__, "Signal with file/access type?");
            return -1;
        }
        row = &kScalar;
    } else if (type->IsCompositeType()) {
        row = &kComposite;
    } else if (type->IsRealType()) {
        row = &kReal;
    } else if (type->IsPhysicalType()) {
        row = &kPhysical;
    }
    if (!row) {
        CSError::InternalError(expr, __FILE__, __LINE__, "Bad type");
        return -1;
    }
    switch (mode) {
    case CSModeValue:
        return row->value;
    case CSModeSignalRef:
        return row->signalRef;
    case CSModeStore:
        return row->store;
    default:
        return nullTransaction ? row->driveNull : row->drive;
    }
}

} // namespace

CSEId CSNameExpr::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    CSName *name = m_name;
    if (name->IsAlias() && name->IsSpecialAlias()) {
        // An alias without storage stands for its target expression at every use.
        CSExpr *aliased = name->GetDefaultValue();
        if (!aliased) {
            CSError::InternalError(this, __FILE__, __LINE__, "Alias with no target?");
            return CSEId();
        }
        return aliased->CodeGen(info, target, flags);
    }
    if (!name->IsElaborated() && name->GetEId().IsNull()) {
        CSElabInfo::HandleForwardReference(name);
        if (name->GetEId().IsNull()) {
            CSError::InternalError(this, __FILE__, __LINE__, "name not elaborated?");
            return CSEId();
        }
    }
    const CSEId &id = name->GetEIdRef();
    // A reference without target is read, or (a composite target) driven: either way
    // counted as a read, which only keeps a wire from collapsing into the signal. A signal
    // reference is not: its reader (a sensitivity list, a signal parameter) carries the
    // analyser's mark, and a driver's own reference must not keep its wire.
    if (!target || flags == CSModeValue)
        CSElabInfo::NoteSignalRead(this);
    if (!target)
        return id;
    const bool nullTransaction = flags == CSModeDrive && CSEId::IsNullId(*target);
    const int opcode = NameOpcode(this, name->GetType(), flags, nullTransaction);
    if (opcode < 0)
        return CSEId();
    if (flags == CSModeValue || flags == CSModeSignalRef)
        info->AddCode(new CSCodeUnaryOp(opcode, *target, id));
    else
        info->AddCode(new CSCodeUnaryOp(opcode, id, nullTransaction ? id : *target));
    return *target;
}

// ---------------------------------------------------------------------------------------
// Qualified expressions, conversions and allocators

namespace {

// The value of operand as a view with the bounds of the constrained array subtype, into
// target or a new stack item; a run-time error when a dimension's length differs.
CSEId ArrayWithBoundsOf(const CSType *subtype, CSExpr *operand, CSElabInfo *info,
                        const CSEId *target)
{
    if (subtype->GetEId().IsNull()) {
        CSError::InternalError(operand, __FILE__, __LINE__, "Unelaborated array subtype");
        return CSEId();
    }
    const CSEId value = operand->CodeGen(info, nullptr, CSModeValue);
    const CSEId result = ExpressionsResultOf(info, target, 1);
    info->AddCode(new CSTripleCode(CSOp_MakeAlias, result, value, subtype->GetEId()));
    value.Done(info, 1, 0);
    return result;
}

// Whether every bound that a value of array type from can have at dimension d (from 1)
// belongs to the index subtype: from's own index subtype is it or one of its subtypes, or
// the range known for the dimension lies within the index subtype's.
bool BoundsBelongTo(const CSType *index, const CSUCArrayType *from, int d)
{
    const CSType *own = from->GetRangeType(d - 1);
    if (own && own->IsSubTypeOf(index))
        return true;
    int left, right, direction, indexLeft, indexRight, indexDirection;
    if (!from->GetConstRange(left, right, direction, d) ||
        !index->GetConstRange(indexLeft, indexRight, indexDirection, 1) || indexDirection == 0)
        return false;
    if (direction == 0)
        return true; // a null range needs no bounds of the index subtype (LRM 93 3.1)
    return std::min(left, right) >= std::min(indexLeft, indexRight) &&
           std::max(left, right) <= std::max(indexLeft, indexRight);
}

} // namespace

CSEId CSQualifiedExpr::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    const CSType *mark = GetType();
    if (flags != CSModeValue || !mark->IsArrayType() || mark->IsUnConstrained() ||
        ExpressionsSameStaticBounds(mark, m_operand->GetType()))
        return m_operand->CodeGen(info, target, flags);
    // LRM 93 7.3.4: the operand's value must belong to the mark's subtype; like the
    // implicit subtype conversion of an assignment, a value of the mark's length takes
    // the mark's bounds.
    return ArrayWithBoundsOf(mark, m_operand, info, target);
}

namespace {

// The conversion of a value of type from into a target of numeric type to: the opcode,
// or 0 when the value only needs to be moved.
int NumericConversion(const CSType *to, const CSType *from)
{
    if (to->IsIntegerType()) {
        if (from->IsIntegerType())
            return 0;
        if (from->IsRealType())
            return CSOp_RealToInt;
        return from->IsPhysicalType() ? CSOp_PhysToInt : -1;
    }
    if (to->IsRealType()) {
        if (from->IsRealType())
            return 0;
        if (from->IsIntegerType())
            return CSOp_IntToReal;
        return from->IsPhysicalType() ? CSOp_BigIntToReal : -1;
    }
    if (from->IsPhysicalType())
        return 0;
    if (from->IsIntegerType())
        return CSOp_IntToBigInt;
    return from->IsRealType() ? CSOp_RealToBigInt : -1;
}

} // namespace

CSEId CSTypeConversion::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    if (flags & 1) {
        CSError::InternalError(this, __FILE__, __LINE__, "can't handle type-conv. for a signal");
        return CSEId();
    }
    if (flags & 2) {
        CSError::InternalError(this, __FILE__, __LINE__, "can't handle type-conv on LHS");
        return CSEId();
    }
    const CSType *to = GetType();
    const CSType *from = m_operand->GetType();
    if (to->IsScalarType() && from && from->IsSubTypeOf(to))
        return m_operand->CodeGen(info, target, flags);
    if (to->IsArrayType())
        return ArrayCodeGen(info, target, flags);
    const bool numeric = to->IsIntegerType() || to->IsRealType() || to->IsPhysicalType();
    if (!numeric) {
        // An enumeration value converts to itself, checked against the target subtype.
        const CSEId result = m_operand->CodeGen(info, target, flags);
        if (to->IsEnumType() && to->NeedSubTypeCheck(m_operand))
            info->AddCode(new CSCodeUnaryOp(CSOp_CheckValue2, result, to->GetEId()));
        return result;
    }
    const int conversion = from ? NumericConversion(to, from) : -1;
    if (conversion < 0) {
        CSError::InternalError(this, __FILE__, __LINE__, "bad type conversion");
        return CSEId();
    }
    CSEId result;
    if (conversion == 0) {
        result = m_operand->CodeGen(info, target, flags);
    } else {
        const CSEId value = m_operand->CodeGen(info, nullptr, CSModeValue);
        result = ExpressionsResultOf(info, target, ExpressionsSlotsOf(to));
        info->AddCode(new CSDoubleCode(conversion, result, value));
        value.Done(info, m_operand, 0);
    }
    int check = CSOp_CheckValue;
    const CSType *unchecked = CSSymTable::IntegerType;
    if (to->IsRealType()) {
        check = CSOp_CheckValueReal;
        unchecked = CSSymTable::RealType;
    } else if (to->IsPhysicalType()) {
        check = CSOp_CheckValuePhys;
        unchecked = CSSymTable::TimeType;
    }
    // A conversion between values of one type is only checked below the predefined type
    // itself; one that changes the kind of value is always checked.
    if (conversion != 0 || to != unchecked)
        info->AddCode(new CSDoubleCode(check, result, to->GetEId()));
    return result;
}

// Closely related arrays share their elements; only the bounds are the conversion's.
CSEId CSTypeConversion::ArrayCodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    const CSType *to = GetType();
    if (to->IsUnConstrained()) {
        const CSEId result = m_operand->CodeGen(info, target, flags);
        CheckIndexBounds(info, result);
        return result;
    }
    if (ExpressionsSameStaticBounds(to, m_operand->GetType()))
        return m_operand->CodeGen(info, target, flags);
    return ArrayWithBoundsOf(to, m_operand, info, target);
}

void CSTypeConversion::CheckIndexBounds(CSElabInfo *info, const CSEId &value) const
{
    const auto *to = static_cast<const CSUCArrayType *>(GetType());
    const CSUCArrayType *from = dynamic_cast<const CSUCArrayType *>(m_operand->GetType());
    if (!from)
        return;
    for (int d = 1; d <= to->GetNumDimensions(); ++d) {
        CSType *index = to->GetRangeType(d - 1);
        if (!index || BoundsBelongTo(index, from, d))
            continue;
        if (!index->IsElaborated())
            index->ElaborateSafe(info);
        const DWORD dimension = static_cast<DWORD>(d);
        const CSEId range = info->GetNextStackId(3);
        info->AddCode(
            new CSCodeBinaryOp(CSOp_ArrayRange, range, value, info->GetNextConstId(1, &dimension)));
        // The report names the index subtype.
        const int check = index->IsEnumType() ? CSOp_CheckRangeItem : CSOp_CheckRangeItem2;
        info->AddCode(new CSTripleCode(check, range, index->GetEId(), index->GetEId()));
        range.Done(info, 0, 0);
    }
}

CSEId CSAllocator::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    CSType *subtype = m_designated;
    if (subtype->IsSliceType() && !subtype->IsElaborated()) {
        if (auto *slice = dynamic_cast<CSCArrayType *>(subtype))
            slice->DoElaborate(info);
        subtype->MakeElaborated();
    }
    const CSEId result = ExpressionsResultOf(info, target, 1);
    int opcode = -1;
    switch (CSTypeToRTDataType(subtype, 0)) {
    case CSRTData_Byte:
    case CSRTData_Int:
        opcode = CSOp_NewInt;
        break;
    case CSRTData_Float:
        opcode = CSOp_NewReal;
        break;
    case CSRTData_Physical:
        opcode = CSOp_NewPhys;
        break;
    case CSRTData_Array:
    case CSRTData_Record:
        opcode = CSOp_NewComposite;
        break;
    case CSRTData_File:
        opcode = CSOp_NewFile;
        break;
    case CSRTData_Access:
        opcode = CSOp_NewAccess;
        break;
    default:
        CSError::InternalError(this, __FILE__, __LINE__, "bad access type");
        return CSEId();
    }
    CSEId value;
    bool composite = opcode == CSOp_NewComposite;
    if (m_initialValue) {
        value = m_initialValue->CodeGen(info, nullptr, CSModeValue);
    } else {
        // The default value of the designated subtype (LRM 93 7.3.6), made as a temporary.
        CSVariable temporary("'allocator'", subtype);
        subtype->CreateFrameObject(info, &temporary);
        value = temporary.GetEId();
    }
    info->AddCode(new CSDoubleCode(opcode, result, value));
    value.Done(info, composite ? 1 : 0, 0);
    return result;
}

// ---------------------------------------------------------------------------------------
// Expression lists

std::vector<CSEId> CSExprArray::CodeGen(CSElabInfo *info)
{
    std::vector<CSEId> ids(static_cast<size_t>(GetSize()));
    for (int i = 0; i < GetSize(); ++i)
        ids[static_cast<size_t>(i)] = GetAt(i)->CodeGen(info, nullptr, CSModeValue);
    return ids;
}
