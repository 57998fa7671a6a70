// Elaboration of types: the range record of a scalar type, the dimension table of an array
// type, the run-time descriptor of a record type, and the checks of subtype ranges and
// index constraints against the ranges they must lie in, at once when both are constants
// and by range-check instructions otherwise.
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSTypeElabInternal.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTRecord.h"

using namespace cstypeelab;

// Starts at zero, so generic values are checked where their objects are made until elaboration
// sets it for an interface record.
int CSType::DeferGenericChecks = 0;

// The opcode is picked by identity first: NATURAL and POSITIVE get their own opcodes and are
// tested before IsIntegerType because both are integer subtypes. Any other integer subtype,
// including one declared from NATURAL, takes CSOp_CheckValue. Array, record, access and file types
// match no branch.
void CSType::AddSubtypeCheck(CSElabInfo *info, const CSEId &checked, const CSExpr *where) const
{
    int opcode = -1;
    if (this == CSSymTable::NaturalType)
        opcode = CSOp_CheckNatural;
    else if (this == CSSymTable::PositiveType)
        opcode = CSOp_CheckPositive;
    else if (IsIntegerType())
        opcode = CSOp_CheckValue;
    else if (IsEnumType())
        opcode = CSOp_CheckValue2;
    else if (IsPhysicalType())
        opcode = CSOp_CheckValuePhys;
    else if (IsRealType())
        opcode = CSOp_CheckValueReal;
    // No scalar kind: the internal error is reported at where and no check instruction is added.
    if (opcode < 0) {
        CSError::InternalError(where, __FILE__, __LINE__, "Bad target of range check");
        return;
    }
    // A static range kept in another unit (NATURAL's, in the first) is pooled among the
    // record's own constants when the checked value lies in the record's frame: the check then
    // takes the short form, as the argument checks of a recursive call do at every level.
    CSEId range = GetEId();
    // Six words hold the largest range record, the real or physical one; integer and enumeration
    // records use three.
    DWORD words[6];
    const int unit = info->GetCurrentUnit();
    // Pooling needs all four conditions. IsFinalized is tested first, so the words are built only
    // for a folded range; when ConstRangeWords fails, the check keeps the type's own record id.
    if (checked.GetUnit() == unit && range.GetUnit() != unit && IsFinalized() &&
        ConstRangeWords(this, 0, words))
        range = info->GetNextConstId(RangeSlots(this), words);
    info->AddCode(new CSDoubleCode(opcode, checked, range));
}

namespace {

// Arguments: subtype name, the bound found outside, parent name, and the parent range in
// parentheses.
const CSError MsgSubtypeRange(CSErr_Error, "CSVHE0004",
                              "Subtype range check failed for '%s'. %s is out of '%s' range of %s");
const CSError MsgNullBaseRange(CSErr_Error, "CSVHE0005",
                               "Subtype creation failed for '%s' because the base type '%s' is a "
                               "NULL range");
const CSError MsgNullIndexRange(CSErr_Error, "CSVHE0006",
                                "Cannot create dimension %d of array '%s' because the index "
                                "subtype is a NULL range");
const CSError MsgIndexRange(CSErr_Error, "CSVHE0007",
                            "Index %s for dimension %d does not belong to subtype '%s' with a "
                            "range of %s");

// Range checks of a scalar subtype against its parent, by kind.
constexpr int kRangeCheckInt = 490;
constexpr int kRangeCheckEnum = 492;
constexpr int kRangeCheckPhys = 494;
constexpr int kRangeCheckReal = 496;
// The static_assert ties these four numbers to the range-check opcodes, so renumbering the opcode
// enumeration stops the build.
static_assert(kRangeCheckInt == CSOp_CheckRangeInt && kRangeCheckEnum == CSOp_CheckRangeInt2 &&
              kRangeCheckPhys == CSOp_CheckRangePhys && kRangeCheckReal == CSOp_CheckRangeReal);

// Kinds are tested in this order: real, physical, enumeration, and integer for the rest.
// ElaborateScalar calls it for the scalar types it elaborates.
int RangeCheckOpcode(const CSType *type)
{
    if (type->IsRealType())
        return CSOp_CheckRangeReal;
    if (type->IsPhysicalType())
        return CSOp_CheckRangePhys;
    return type->IsEnumType() ? CSOp_CheckRangeInt2 : CSOp_CheckRangeInt;
}

// These are the raw words behind an element id, whether a pooled constant or a variable slot.
// Range records are read and written through them during elaboration.
DWORD *SlotsOf(const CSEId &id)
{
    return CSElabInfoBase::GetData(id);
}

// The predefined types whose subtypes need no check: the parent spans every value.
bool IsUncheckedParent(const CSType *parent)
{
    // NATURAL and POSITIVE are not listed, so a subtype declared from either is still compared
    // with its parent. A subtype of INTEGER such as 0 TO 7 gets no check at all.
    return parent == CSSymTable::IntegerType || parent == CSSymTable::RealType ||
           parent == CSSymTable::TimeType;
}

void ElaborateIfNeeded(CSType *type, CSElabInfo *info)
{
    if (type && !type->IsElaborated())
        type->ElaborateSafe(info);
}

// The range text of the messages: "(1 TO 10)".
template <class T>
std::string ParenthesisedRange(const CSType *type, const CSRTScalarRange<T> &range, bool names)
{
    // An ascending record with left 1 and right 10 gives (1 TO 10); a descending one with left 7
    // and right 0 gives (7 DOWNTO 0).
    return "(" + RangeText(type, range, " TO ", " DOWNTO ", names) + ")";
}

// Both static: the subtype's bounds against the parent's, reported at the subtype.
template <class T> void CompareScalarRanges(const CSType *subtype, const CSType *parent)
{
    const auto own = CSRTScalarRange<T>::Read(SlotsOf(subtype->GetEId()));
    const auto outer = CSRTScalarRange<T>::Read(SlotsOf(parent->GetEId()));
    // A null parent range is reported, and the comparison still goes on below.
    if (outer.direction == 0)
        MsgNullBaseRange.PrintSymbol(subtype, subtype->GetNameStr(), parent->GetNameStr());
    if (own.left == outer.left && own.right == outer.right)
        return;
    // Only the first bound found outside is reported: the left if it fails, otherwise the right.
    // With parent 0 TO 10 and subtype 5 TO 12, 5 is held but 12 is not, so the message names 12
    // and (0 TO 10).
    const bool leftOut = !outer.Holds(own.left);
    if (!leftOut && outer.Holds(own.right))
        return;
    // names is false here, so an enumeration bound prints as its position number.
    const std::string bound = BoundText(subtype, leftOut ? own.left : own.right, false);
    MsgSubtypeRange.PrintSymbol(subtype, subtype->GetNameStr(), bound.c_str(), parent->GetNameStr(),
                                ParenthesisedRange(parent, outer, false).c_str());
}

} // namespace

// ---------------------------------------------------------------------------------------
// Scalar types

void CSType::ElaborateScalar(CSElabInfo *info, CSExpr *&range)
{
    DWORD words[6];
    // EVALStatic folds the range expression in place through the reference. The type becomes
    // finalized only when the folded range also yields constant words.
    if (!IsFinalized() && range && CSExpr::EVALStatic(range) && ConstRangeWords(this, 0, words))
        SetFinalized();
    const int slots = RangeSlots(this);
    // This is recomputed rather than taken from the test above, so a type finalized earlier, such
    // as a scalar of STANDARD, also gets its words.
    const bool isStatic = IsFinalized() && ConstRangeWords(this, 0, words);
    if (isStatic) {
        SetEId(info->GetNextConstId(slots, words));
    } else if (!range) {
        // The return comes before the parent check and before the resolution flag is set.
        CSError::InternalError(this, __FILE__, __LINE__, "scalar type without range");
        return;
    } else {
        // Otherwise the record is a variable that the generated range code fills when the prolog
        // runs; the marker is added before that code.
        info->AddMarker(this);
        const CSEId id = info->GetNextVarId(slots, nullptr);
        SetEId(id);
        CSExpr::ExprCodeGen(range, info, &id, 0);
    }

    CSType *parent = GetImmediateBaseType();
    if (parent && !IsUncheckedParent(parent)) {
        // The parent must have its range record before its element id is read below.
        ElaborateIfNeeded(parent, info);
        // Only a static record can be inspected now; the short-circuit keeps a run-time record
        // from being read.
        const bool nullRange = isStatic && VisitRangeKind(this, [&](auto kind) {
                                   using Range = decltype(kind);
                                   return Range::Read(SlotsOf(GetEId())).direction == 0;
                               });
        if (nullRange) {
            // LRM 93 3.1: a null range lies in any range.
        } else if (isStatic && !parent->GetEId().IsNull() &&
                   CSElabInfo::IsConstant(parent->GetEId())) {
            VisitRangeKind(this, [&](auto kind) {
                using Range = decltype(kind);
                CompareScalarRanges<decltype(Range::left)>(this, parent);
            });
        } else {
            // Otherwise the subtype's record is checked against the parent's when the code runs.
            info->AddCode(new CSDoubleCode(RangeCheckOpcode(this), GetEId(), parent->GetEId()));
        }
    }
    SetTypeHaveUserResFunc();
}

void CSIntegerType::Elaborate(CSElabInfo *info)
{
    ElaborateScalar(info, m_range);
}

void CSRealType::Elaborate(CSElabInfo *info)
{
    ElaborateScalar(info, m_range);
}

void CSEnumType::Elaborate(CSElabInfo *info)
{
    ElaborateScalar(info, m_range);
}

// ---------------------------------------------------------------------------------------
// Array types

void CSUCArrayType::ElaborateParts(CSElabInfo *info)
{
    // The parent, the index types and the element type get their records first, because the
    // dimension table and later checks read their element ids.
    ElaborateIfNeeded(GetImmediateBaseType(), info);
    for (int i = 0; i < GetNumDimensions(); ++i)
        ElaborateIfNeeded(GetRangeType(i), info);
    ElaborateIfNeeded(m_element, info);
}

void CSUCArrayType::Elaborate(CSElabInfo *info)
{
    ElaborateParts(info);
    // Only an object whose exact class is CSUCArrayType builds the table here; a derived class's
    // object only elaborates its parts.
    if (GetRuntimeClass() == RUNTIME_CLASS(CSUCArrayType)) {
        info->AddMarker(this);
        ElabFromRangeTypes(info);
    }
    SetTypeHaveUserResFunc();
}

void CSUCArrayType::ElabFromRangeTypes(CSElabInfo *info)
{
    const int dimensions = GetNumDimensions();
    // In the dimension table, slot 0 holds the count, followed by three words (left, right,
    // direction) per dimension. Two dimensions take 7 slots: 2, l1 r1 d1, l2 r2 d2.
    const CSEId id = info->GetNextVarId(3 * dimensions + 1, nullptr);
    SetEId(id);
    *SlotsOf(id) = static_cast<DWORD>(dimensions);
    CSEId dimension = id;
    for (int i = 0; i < dimensions; ++i) {
        // The first step moves past the count to slot 1 and later ones by a whole record, so
        // dimension i starts at slot 1 + 3i.
        CSElabInfo::IncrementId(dimension, i == 0 ? 1 : 3);
        const CSType *index = GetRangeType(i);
        DWORD words[6];
        // A static index range is written into the slots now; otherwise CSOp_RangeInt copies the
        // index type's record at run time. Index types are discrete, so the integer record form
        // serves every dimension.
        if (index->IsFinalized() && ConstRangeWords(index, 0, words))
            CSRTIntRange::Read(words).Write(SlotsOf(dimension));
        else
            info->AddCode(new CSCodeUnaryOp(CSOp_RangeInt, dimension, index->GetEId()));
    }
}

void CSCArrayType::Elaborate(CSElabInfo *info)
{
    if (!IsSliceType())
        DoElaborate(info);
}

namespace {

// A range of two literal bounds: its record written at once, the direction from the bounds
// (0 for a null range).
bool WriteLiteralRange(const CSExpr *expr, DWORD *slots)
{
    // Only an explicit range with two literal bounds qualifies. A type mark or any other
    // expression returns false, and the caller generates code for it.
    const auto *range = dynamic_cast<const CSRangeExpr *>(expr);
    if (!range || !range->GetLeft() || !range->GetRight() || !range->GetLeft()->IsLiteral() ||
        !range->GetRight()->IsLiteral())
        return false;
    int left = 0, right = 0;
    if (!static_cast<const CSLiteral *>(range->GetLeft())->GetDiscretePos(left) ||
        !static_cast<const CSLiteral *>(range->GetRight())->GetDiscretePos(right))
        return false;
    // The direction comes from the written direction and is then cleared for a null range: 7 TO 0
    // gives left 7, right 0, direction 0.
    CSRTIntRange record{left, right, range->IsAscending() ? 1 : -1};
    if (record.IsNull())
        record.direction = 0;
    record.Write(slots);
    return true;
}

} // namespace

void CSCArrayType::DoElaborate(CSElabInfo *info)
{
    const int dimensions = GetNumDimensions();
    // EVALStatic folds the range list in place. The type is finalized only if every dimension then
    // yields constant words; the loop stops at the first that does not.
    if (!IsFinalized() && CSExpr::EVALStatic(m_ranges)) {
        bool allConstant = true;
        DWORD words[6];
        for (int d = 1; d <= dimensions && allConstant; ++d)
            allConstant = ConstRangeWords(this, d, words);
        if (allConstant)
            SetFinalized();
    }
    // Parts are elaborated after folding and before the table, whose checks read the index types'
    // element ids.
    ElaborateParts(info);
    SetTypeHaveUserResFunc();

    std::vector<DWORD> table(static_cast<size_t>(3 * dimensions + 1), 0);
    table[0] = static_cast<DWORD>(dimensions);
    bool isStatic = IsFinalized();
    // Only the three integer words of each dimension are copied. A dimension that is not static
    // ends the loop, and the table is then discarded.
    for (int d = 1; d <= dimensions && isStatic; ++d) {
        DWORD words[6];
        isStatic = ConstRangeWords(this, d, words);
        std::copy(words, words + 3, table.begin() + 1 + 3 * (d - 1));
    }
    if (isStatic) {
        // A fully static table is pooled as a constant and the method ends here, with no marker
        // and no index checks.
        SetEId(info->GetNextConstId(static_cast<int>(table.size()), table.data()));
        return;
    }

    const CSEId id = info->GetNextVarId(3 * dimensions + 1, nullptr);
    SetEId(id);
    if (!IsSliceType())
        info->AddMarker(this);
    *SlotsOf(id) = static_cast<DWORD>(dimensions);
    // Dimensions filled by generated code are marked here, because ArraySubtypeChecks cannot see
    // their bounds now and must check them at run time.
    std::vector<bool> generated(static_cast<size_t>(dimensions), false);
    CSEId dimension = id;
    for (int i = 0; i < dimensions; ++i) {
        CSElabInfo::IncrementId(dimension, i == 0 ? 1 : 3);
        CSExpr *&range = m_ranges->ElementAt(i);
        // Literal bounds are written into the slots at once and need no code.
        if (WriteLiteralRange(range, SlotsOf(dimension)))
            continue;
        const CSEId target = dimension;
        CSExpr::ExprCodeGen(range, info, &target, 0);
        generated[static_cast<size_t>(i)] = true;
    }
    if (!IsSliceType())
        ArraySubtypeChecks(info, generated);
    // In an architecture, the type-finalized instruction comes after the range code and the
    // checks.
    if (info->IsArch())
        info->AddCode(new CSCodeTypeFinalized(this));
}

void CSCArrayType::ArraySubtypeChecks(CSElabInfo *info, const std::vector<bool> &generated)
{
    // This walks the same offsets as DoElaborate, slot 1 and then every third word, to reach each
    // dimension's record.
    CSEId dimension = GetEId();
    for (int i = 0; i < GetNumDimensions(); ++i) {
        CSElabInfo::IncrementId(dimension, i == 0 ? 1 : 3);
        CSType *index = GetRangeType(i);
        if (index == CSSymTable::IntegerType)
            continue;
        ElaborateIfNeeded(index, info);
        // The instruction names the dimension record, the index subtype's record and the array
        // type.
        const int opcode = index->IsEnumType() ? CSOp_CheckRangeItem : CSOp_CheckRangeItem2;
        auto addCheck = [&] {
            info->AddCode(new CSTripleCode(opcode, dimension, index->GetEId(), GetEId()));
        };
        // A generated bound is unknown now, so its check waits for run time.
        if (generated[static_cast<size_t>(i)]) {
            addCheck();
            continue;
        }
        const CSRTIntRange own = CSRTIntRange::Read(SlotsOf(dimension));
        // A null literal range lies in any index range, so it is not checked.
        if (own.direction == 0)
            continue;
        // An index subtype whose record is computed at run time is checked at run time too.
        if (index->GetEId().IsNull() || !CSElabInfo::IsConstant(index->GetEId())) {
            addCheck();
            continue;
        }
        const CSRTIntRange outer = CSRTIntRange::Read(SlotsOf(index->GetEId()));
        // A null index subtype is reported, and no bound is compared.
        if (outer.direction == 0) {
            MsgNullIndexRange.PrintSymbol(this, i, GetNameStr());
            continue;
        }
        // As for scalar subtypes, the left bound is reported first. With index 0 TO 7 and
        // dimension 0 TO 8, the message names 8.
        const bool leftOut = !outer.Holds(own.left);
        if (!leftOut && outer.Holds(own.right))
            continue;
        // An enumeration index names its literals, for the bound and the range alike.
        const std::string bound = BoundText(index, leftOut ? own.left : own.right, true);
        MsgIndexRange.PrintSymbol(this, bound.c_str(), i, index->GetNameStr(),
                                  ParenthesisedRange(index, outer, true).c_str());
    }
}

// ---------------------------------------------------------------------------------------
// Records, access and file types

void CSRecordType::Elaborate(CSElabInfo *info)
{
    const int count = GetSize();
    // The vector has at least one entry, so data() has storage to pass even for a record without
    // fields.
    std::vector<char> kinds(static_cast<size_t>(count > 0 ? count : 1), 0);
    for (int i = 0; i < count; ++i) {
        CSRecordField *field = GetField(i);
        // Each field is elaborated before its type's run-time data kind is read.
        if (!field->IsElaborated())
            field->ElaborateSafe(info);
        kinds[static_cast<size_t>(i)] = static_cast<char>(CSTypeToRTDataType(field->GetType(), 0));
    }
    m_rtDesc = new CSRTRecDesc(static_cast<short>(count), kinds.data(), this, 1);
    SetTypeHaveUserResFunc();
}

void CSAccessType::Elaborate(CSElabInfo *info)
{
    // A designated type that refers back to this access type (a list cell).
    if (IsAccessTypeElaborating())
        return;
    // The guard is set while the designated type is elaborated and cleared afterwards. A record
    // field that names this access type again therefore returns at the test above instead of
    // recursing.
    SetAccessTypeElaborating(this);
    ElaborateIfNeeded(m_designated, info);
    SetAccessTypeElaborating(nullptr);
    // The access type takes the designated type's element id; with no designated type, its id is
    // left as it was.
    if (m_designated)
        SetEId(m_designated->GetEId());
}

void CSFileType::Elaborate(CSElabInfo *info)
{
    // The id is shared with the designated type as for access types, but without a recursion
    // guard.
    ElaborateIfNeeded(m_designated, info);
    if (m_designated)
        SetEId(m_designated->GetEId());
}
