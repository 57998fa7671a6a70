// Code generation of indexed names, record fields, .all and slices. Each chooses one
// instruction of the element, field or slice families by the element's data kind, the
// number of indices and the mode; a prefix of an access type is dereferenced first. A
// literal index into an array whose bounds are known during elaboration becomes a
// zero-based position, so that the instruction does no bounds arithmetic.
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeComposite.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTComposite.h"

namespace {

// One opcode per mode, and the null-transaction form of the drive.
struct ModeOpcodes {
    // Each field holds the opcode for one mode; drive and driveNull serve every mode other than
    // value, signal reference and store.
    int value, signalRef, store, drive, driveNull;

    // nullTransaction only matters in the default branch, so any mode other than the three named
    // cases, CSModeDrive included, gets drive or driveNull.
    int For(int mode, bool nullTransaction) const
    {
        switch (mode) {
        case CSModeValue:
            return value;
        case CSModeSignalRef:
            return signalRef;
        case CSModeStore:
            return store;
        default:
            return nullTransaction ? driveNull : drive;
        }
    }
};

// Rows by element kind: one-byte, word (integer, file, access), physical, real, composite.
enum class ElementRow { Byte, Word, Physical, Real, Composite };

// The row's integer value indexes kIndex1, kIndex2, kIndexN, kPositionRead and kField, so the
// enumerators must stay in the tables' row order. Any kind not listed here, such as integer, file
// or access, takes the Word row.
ElementRow RowOf(int kind)
{
    switch (kind) {
    case CSRTData_Byte:
        return ElementRow::Byte;
    case CSRTData_Physical:
        return ElementRow::Physical;
    case CSRTData_Float:
        return ElementRow::Real;
    case CSRTData_Array:
    case CSRTData_Record:
        return ElementRow::Composite;
    default:
        return ElementRow::Word;
    }
}

// One index. Physical and real rows share the Wide read, signal and write opcodes and differ only
// in their drive opcodes. The composite row's signal-reference column is a Clear opcode.
constexpr ModeOpcodes kIndex1[] = {
    {CSOp_IndexByte1, CSOp_IndexByteSig1, CSOp_IndexByteWrite1, CSOp_IndexDriveInt1,
     CSOp_IndexDriveNull1},
    {CSOp_IndexWord1, CSOp_IndexWordSig1, CSOp_IndexWordWrite1, CSOp_IndexWordDrive1,
     CSOp_IndexWordDriveNull1},
    {CSOp_IndexWide1, CSOp_IndexWideSig1, CSOp_IndexWideWrite1, CSOp_IndexDrivePhys1,
     CSOp_IndexPhysDriveNull1},
    {CSOp_IndexWide1, CSOp_IndexWideSig1, CSOp_IndexWideWrite1, CSOp_IndexDriveReal1,
     CSOp_IndexWideDriveNull1},
    {CSOp_IndexComposite1, CSOp_IndexCompositeClear1, CSOp_IndexCompositeWrite1,
     CSOp_IndexCompositeDrive1, CSOp_IndexCompositeDriveNull1},
};
// Two indices, with the same row and column layout as kIndex1.
constexpr ModeOpcodes kIndex2[] = {
    {CSOp_IndexByte2, CSOp_IndexByteSig2, CSOp_IndexByteWrite2, CSOp_IndexDriveInt2,
     CSOp_IndexDriveNull2},
    {CSOp_IndexWord2, CSOp_IndexWordSig2, CSOp_IndexWordWrite2, CSOp_IndexWordDrive2,
     CSOp_IndexWordDriveNull2},
    {CSOp_IndexWide2, CSOp_IndexWideSig2, CSOp_IndexWideWrite2, CSOp_IndexDrivePhys2,
     CSOp_IndexPhysDriveNull2},
    {CSOp_IndexWide2, CSOp_IndexWideSig2, CSOp_IndexWideWrite2, CSOp_IndexDriveReal2,
     CSOp_IndexWideDriveNull2},
    {CSOp_IndexComposite2, CSOp_IndexCompositeClear2, CSOp_IndexCompositeWrite2,
     CSOp_IndexCompositeDrive2, CSOp_IndexCompositeDriveNull2},
};
// Three or more indices, emitted through CSCodeIndexMDim with the whole index vector.
constexpr ModeOpcodes kIndexN[] = {
    {CSOp_IndexByteN, CSOp_IndexByteSigN, CSOp_IndexByteWriteN, CSOp_IndexDriveIntN,
     CSOp_IndexDriveNullN},
    {CSOp_IndexWordN, CSOp_IndexWordSigN, CSOp_IndexWordWriteN, CSOp_IndexWordDriveN,
     CSOp_IndexWordDriveNullN},
    {CSOp_IndexWideN, CSOp_IndexWideSigN, CSOp_IndexWideWriteN, CSOp_IndexDrivePhysN,
     CSOp_IndexPhysDriveNullN},
    {CSOp_IndexWideN, CSOp_IndexWideSigN, CSOp_IndexWideWriteN, CSOp_IndexDriveRealN,
     CSOp_IndexWideDriveNullN},
    {CSOp_IndexCompositeN, CSOp_IndexCompositeClearN, CSOp_IndexCompositeWriteN,
     CSOp_IndexCompositeDriveN, CSOp_IndexCompositeDriveNullN},
};
// Elements at a checked position: reads only, except one-byte elements, which have every
// mode.
constexpr ModeOpcodes kPositionByte{CSOp_PosByte, CSOp_PosByteSig, CSOp_PosByteWrite,
                                    CSOp_PosDriveInt, CSOp_PosDriveNull};
// This table is indexed by row and used only for a native index on a non-byte element. CodeGen
// computes such an index only in value mode, so a read opcode is enough.
constexpr int kPositionRead[] = {CSOp_PosByte, CSOp_PosWord, CSOp_PosWide, CSOp_PosWide,
                                 CSOp_PosComposite};
// Byte and Word rows are identical, so one-byte fields use the word instructions.
constexpr ModeOpcodes kField[] = {
    {CSOp_FieldWord, CSOp_FieldWordSig, CSOp_FieldWordWrite, CSOp_FieldDriveInt,
     CSOp_FieldDriveNull},
    {CSOp_FieldWord, CSOp_FieldWordSig, CSOp_FieldWordWrite, CSOp_FieldDriveInt,
     CSOp_FieldDriveNull},
    {CSOp_FieldWide, CSOp_FieldWideSig, CSOp_FieldWideWrite, CSOp_FieldDrivePhys,
     CSOp_FieldDriveNullPhys},
    {CSOp_FieldWide, CSOp_FieldWideSig, CSOp_FieldWideWrite, CSOp_FieldDriveReal,
     CSOp_FieldDriveNullReal},
    {CSOp_FieldComposite, CSOp_FieldCompositeClear, CSOp_FieldCompositeWrite,
     CSOp_FieldCompositeDrive, CSOp_FieldCompositeDriveNull},
};

// Physical and real values take two stack slots and every other kind takes one; for example, a
// real element's result reserves 2.
int Slots(int kind)
{
    return kind == CSRTData_Physical || kind == CSRTData_Float ? 2 : 1;
}

// The value designated by the access value in access, read into a new stack item; an
// access to an access is followed until the expected kind is reached.
CSEId CodeGenDeref(const CSExpr *where, CSElabInfo *info, const CSEId &access,
                   const CSType *designated, int expected)
{
    // pointer starts as the caller's access. Only the items made by this loop are released here,
    // never the caller's own item.
    CSEId pointer = access;
    bool intermediate = false;
    // Each pass reads one more level with DerefInt. For example, an access to an access to
    // integer, expected integer: one pass yields the inner access and designated becomes integer.
    // When expected is CSRTData_Access, the access value itself is wanted, so no level is
    // followed.
    while (designated && designated->IsAccessType() && expected != CSRTData_Access) {
        const CSEId inner = info->GetNextStackId(1);
        info->AddCode(new CSCodeUnaryOp(CSOp_DerefInt, inner, pointer));
        if (intermediate)
            pointer.Done(info, 0, 0);
        pointer = inner;
        intermediate = true;
        // Through the base type, so a subtype of an access type is followed too.
        designated = static_cast<const CSAccessType *>(designated->GetBaseType())->GetAccessType();
    }
    // After the chain, the designated kind must be the expected one; otherwise an internal error
    // is reported and an empty CSEId returned.
    if (!designated || CSTypeToRTDataType(designated, 0) != expected) {
        CSError::InternalError(where, __FILE__, __LINE__,
                               "type mismatch in access type dereference");
        return CSEId();
    }
    // Kinds without a case of their own (byte, word, access) are read by DerefInt.
    int opcode = CSOp_DerefInt;
    switch (expected) {
    case CSRTData_Physical:
        opcode = CSOp_DerefPhys;
        break;
    case CSRTData_Float:
        opcode = CSOp_DerefReal;
        break;
    case CSRTData_Array:
    case CSRTData_Record:
        opcode = CSOp_DerefComposite;
        break;
    case CSRTData_File:
        CSError::InternalError(where, __FILE__, __LINE__, "access to file type?");
        return CSEId();
    default:
        break;
    }
    // The result item is sized by Slots, so a physical or real value gets two slots.
    const CSEId value = info->GetNextStackId(Slots(expected));
    info->AddCode(new CSCodeUnaryOp(opcode, value, pointer));
    // The last intermediate is released only after the final read has used it.
    if (intermediate)
        pointer.Done(info, 0, 0);
    return value;
}

// The designated type of an access type (through its subtypes).
const CSType *DesignatedOf(const CSType *access)
{
    return static_cast<const CSAccessType *>(access->GetBaseType())->GetAccessType();
}

// The prefix's value without target in mode 0; an access value is dereferenced against
// the expected kind (and its temporary released).
CSEId CodeGenPrefix(CSElabInfo *info, CSExpr *prefix, int expected)
{
    // The prefix is generated in value mode with no target.
    const CSEId value = prefix->CodeGen(info, nullptr, CSModeValue);
    const CSType *type = prefix->GetType();
    // A prefix of a non-access type is returned as it is, and the caller releases it.
    if (!type || !type->IsAccessType())
        return value;
    // The access temporary is released once the dereference has read it; the caller owns the
    // returned item.
    const CSEId designated = CodeGenDeref(prefix, info, value, DesignatedOf(type), expected);
    value.Done(info, 0, 0);
    return designated;
}

// Where an element or field goes: the target, the array itself for a null transaction,
// else a new stack item.
CSEId ElementResult(CSElabInfo *info, const CSEId *target, int mode, const CSEId &composite,
                    int kind)
{
    // A null-transaction drive produces no new item: the array or record itself is the result.
    if (mode == CSModeDrive && target && CSEId::IsNullId(*target))
        return composite;
    return ExpressionsResultOf(info, target, Slots(kind));
}

// p.all := v: a scalar is written into the designated cell by one instruction; a
// composite designated object takes the value's elements in place.
CSEId StoreThroughAccess(CSElabInfo *info, CSExpr *prefix, const CSEId &value, int kind)
{
    // A composite designated object is reached by dereferencing the prefix, and CopyComposite
    // fills it in place. A scalar is written by StoreThroughAccess from the access value itself.
    // Both paths return value.
    if (CSRTIsCompositeKind(kind)) {
        const CSEId object = CodeGenPrefix(info, prefix, kind);
        info->AddCode(new CSCodeUnaryOp(CSOp_CopyComposite, object, value));
        object.Done(info, 1, 0);
        return value;
    }
    const CSEId access = prefix->CodeGen(info, nullptr, CSModeValue);
    info->AddCode(new CSCodeUnaryOp(CSOp_StoreThroughAccess, access, value));
    access.Done(info, 0, 0);
    return value;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Indexed names

int CSIndexedExpr::GetNativeIndex(CSElabInfo *info) const
{
    // The result is -1 unless the prefix is a constrained array type that is executed and
    // elaborated, is not a slice type, and has an EId whose frame holds its ranges.
    const CSType *type = GetPrefix()->GetType();
    const auto *array = dynamic_cast<const CSCArrayType *>(type);
    if (!array || !array->IsExecuted() || !array->IsElaborated() || array->IsSliceType() ||
        array->GetEId().IsNull())
        return -1;
    // Every index must be a literal with a discrete position (an integer, enumeration or physical
    // literal); one non-literal index gives -1.
    const int count = m_indices->GetSize();
    std::vector<int> positions(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const CSExpr *index = m_indices->GetAt(i);
        if (!index->IsLiteral() || !static_cast<const CSLiteral *>(index)->GetDiscretePos(
                                       positions[static_cast<size_t>(i)]))
            return -1;
    }
    // The ranges come from the array's frame data. Their dimension count must equal the number of
    // indices, or the offset stays -1.
    int dimensions = -1;
    CSRTRange *ranges =
        CSRTRange::MakeRTRangeFromFrame(CSElabInfoBase::GetData(array->GetEId()), dimensions);
    int offset = -1;
    if (ranges && dimensions == count)
        offset = CSRTRange::ZeroBasedIndex(ranges, positions.data(), count);
    // The ranges array is deleted whether or not an offset was computed.
    delete[] ranges;
    return offset;
}

// For example, m(i, j) with variable indices on an integer element in store mode takes
// kIndex2[Word].store, which is CSOp_IndexWordWrite2.
CSEId CSIndexedExpr::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    const int kind = CSTypeToRTDataType(GetType(), 1);
    const ElementRow row = RowOf(kind);
    // A drive whose target is the null id is a null transaction, so the drive opcodes switch to
    // their DriveNull forms.
    const bool nullTransaction = flags == CSModeDrive && target && CSEId::IsNullId(*target);
    int native = -1;
    // The native path is tried only where a position opcode exists for the mode: any mode for
    // one-byte elements, value mode for the others.
    if (flags == CSModeValue || row == ElementRow::Byte)
        native = GetNativeIndex(info);

    std::vector<CSEId> indices;
    // The zero-based offset becomes a one-word constant and replaces the code of every index.
    if (native >= 0) {
        const DWORD word = static_cast<DWORD>(native);
        indices.push_back(info->GetNextConstId(1, &word));
    } else {
        indices = m_indices->CodeGen(info);
    }
    // The indices are generated before the prefix; an access prefix is dereferenced to its array.
    const CSEId array = CodeGenPrefix(info, GetPrefix(), CSRTData_Array);
    const CSEId result = ElementResult(info, target, flags, array, kind);
    const int r = static_cast<int>(row);
    // The position opcodes take one offset whatever the number of dimensions, so this test comes
    // before the index-count tests.
    if (native >= 0) {
        const int opcode =
            row == ElementRow::Byte ? kPositionByte.For(flags, nullTransaction) : kPositionRead[r];
        info->AddCode(new CSTripleCode(opcode, result, array, indices[0]));
    } else if (indices.size() == 1) {
        info->AddCode(
            new CSTripleCode(kIndex1[r].For(flags, nullTransaction), result, array, indices[0]));
    } else if (indices.size() == 2) {
        info->AddCode(new CSQuadCode(kIndex2[r].For(flags, nullTransaction), result, array,
                                     indices[0], indices[1]));
    } else {
        info->AddCode(
            new CSCodeIndexMDim(kIndexN[r].For(flags, nullTransaction), result, array, indices));
    }
    // The indices are released last to first, then the array.
    for (auto index = indices.rbegin(); index != indices.rend(); ++index)
        index->Done(info, 0, 0);
    array.Done(info, 1, 0);
    return result;
}

// ---------------------------------------------------------------------------------------
// Selected names: record fields and .all

CSEId CSSelectedExpr::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    // Kind is taken with argument 1 here, while the dereference below uses argument 0.
    const int kind = CSTypeToRTDataType(GetType(), 1);
    if (IsAll()) {
        // A mode with bit 0 set is refused for .all.
        if (flags & 1) {
            CSError::InternalError(this, __FILE__, __LINE__, "cant have signal class access types");
            return CSEId();
        }
        // Store writes *target through the access value, so the store mode needs a target.
        if (flags == CSModeStore)
            return StoreThroughAccess(info, GetPrefix(), *target, kind);
        const CSEId value = CodeGenPrefix(info, GetPrefix(), CSTypeToRTDataType(GetType(), 0));
        // Without a target, the dereferenced item is itself the result.
        if (!target)
            return value;
        // The copy to the target follows the data size: Load for one slot, Move2 for two-slot
        // physical or real values, CompositeMove for arrays and records.
        int opcode = CSOp_Load;
        if (kind == CSRTData_Physical || kind == CSRTData_Float)
            opcode = CSOp_Move2;
        else if (CSRTIsCompositeKind(kind))
            opcode = CSOp_CompositeMove;
        info->AddCode(new CSCodeUnaryOp(opcode, *target, value));
        value.Done(info, 0, 0);
        return *target;
    }
    // The field symbol must be a CSRecordField; its position in the record selects the field at
    // run time.
    const auto *field = dynamic_cast<const CSRecordField *>(GetFieldSymbol());
    if (!field) {
        CSError::InternalError(this, __FILE__, __LINE__, "Unhandled expr");
        return CSEId();
    }
    // For example, a null-transaction drive of a real field takes kField[Real].driveNull,
    // CSOp_FieldDriveNullReal, and ElementResult returns the record itself as the result.
    const bool nullTransaction = flags == CSModeDrive && target && CSEId::IsNullId(*target);
    const CSEId record = CodeGenPrefix(info, GetPrefix(), CSRTData_Record);
    const CSEId result = ElementResult(info, target, flags, record, kind);
    const int opcode = kField[static_cast<int>(RowOf(kind))].For(flags, nullTransaction);
    info->AddCode(new CSCodeRecordField(opcode, field->GetPos(), result, record));
    record.Done(info, 1, 0);
    return result;
}

// ---------------------------------------------------------------------------------------
// Slices

CSEId CSSliceExpr::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    const CSEId array = CodeGenPrefix(info, GetPrefix(), CSRTData_Array);
    const CSEId range = m_range->CodeGen(info, nullptr, CSModeValue);
    // A slice with a signal slot starts one slot into its item: the slot before it is
    // cleared.
    const bool signalSlot = (flags & 1) != 0;
    CSEId slice;
    // The target becomes the slice unless bit 1 of flags is set; otherwise a new item is taken,
    // two slots wide with a signal slot and its id moved up by one.
    if (target && !(flags & 2)) {
        slice = *target;
    } else {
        slice = info->GetNextStackId(signalSlot ? 2 : 1);
        if (signalSlot)
            CSElabInfo::IncrementId(slice, 1);
    }
    info->AddCode(
        new CSTripleCode(signalSlot ? CSOp_MakeSliceClear : CSOp_MakeSlice, slice, array, range));
    // The array and range are released once the slice has been made from them.
    array.Done(info, 1, 0);
    range.Done(info, 0, 0);
    if (!target)
        return slice;
    // Store copies the target's value into the slice. Drive assigns it, or for a null target
    // applies NullComposite with the slice as both operands.
    if (flags == CSModeStore) {
        info->AddCode(new CSCodeUnaryOp(CSOp_CopyComposite, slice, *target));
    } else if (flags == CSModeDrive) {
        const bool nullTransaction = CSEId::IsNullId(*target);
        info->AddCode(new CSCodeUnaryOp(nullTransaction ? CSOp_NullComposite : CSOp_AssignComposite,
                                        slice, nullTransaction ? slice : *target));
    }
    // Only a slice made here is released, with 1 as the last argument when the id was moved up by
    // one for the signal slot.
    if (!(slice == *target))
        slice.Done(info, 1, signalSlot ? 1 : 0);
    return *target;
}
