// Indexed, slice and selected names: type resolution over the interpretations of the prefix
// with pruning across the levels of a chain, the reports of unfit suffixes, resolution by
// context, static-ness, sensitivity, folding, walking, copies, printing and archives; and
// index constraints.
#include "Expressions/CSPrefixedExpr.h"

#include <string>

#include "Common/CSError.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"

// Registers each class for dynamic creation and archiving under its base class, with schema 1 and
// the versionable flag; the protected default constructors serve this.
IMPLEMENT_SERIAL(CSPrefixedExpr, CSExpr, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSIndexedExpr, CSPrefixedExpr, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSSliceExpr, CSPrefixedExpr, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSSelectedExpr, CSPrefixedExpr, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSIndexConstraint, CSExpr, VERSIONABLE_SCHEMA | 1)

CSSliceTypeCreator *CSSliceExpr::SliceTypeCreator = nullptr;

namespace {

// Reported by ResolveOverCall when no candidate function returns a type this suffix fits; the
// second %s is the suffix's ExpectingType text.
const CSError MsgCallPrefix(CSErr_Error, "CSVHEX0001",
                            "Function '%s' does not return %s of an appropriate type");
// Reported by ResolveOverPrefixed when none of the inner name's possible types fits this level.
const CSError MsgPrefixedPrefix(CSErr_Error, "CSVHEX0002",
                                "Prefix of expression does not return %s");
// Reported by ResolveType for a name or single-typed prefix whose type this suffix rejects, unless
// the suffix already reported and made the expression bad.
const CSError MsgNamePrefix(CSErr_Error, "CSVHEX0003",
                            "Prefixed name '%s' is not %s or a function or contains a bad suffix "
                            "(index/slice/selected-name)");
// The %d%s pair takes a one-based dimension number and its OrdinalSuffix, e.g. 2 prints as "2nd".
const CSError MsgIndexType(CSErr_Error, "CSVHEX0012",
                           "Index type mismatch at the %d%s dimension. Expecting type '%s'");
// Reported by a slice whose range does not match the prefix's index subtype once the prefix is
// typed.
const CSError MsgRangeType(CSErr_Error, "CSVHEX0013", "Range type mismatch. Expecting type '%s'");
// Reported only with a typed record prefix; while the prefix is ambiguous the interpretation is
// dropped quietly.
const CSError MsgRecordField(CSErr_Error, "CSVHEX0015", "Invalid record field '%s' for type '%s'");
const CSError MsgSliceDirection(CSErr_Error, "CSVHEX0077",
                                "Slice range direction differs from the direction of the "
                                "prefix's index range");

// Gives the name text for messages and printing. It is an empty string when the symbol or its name
// is null, so format calls never receive null.
const char *TextOf(const CSSymbol *symbol)
{
    return symbol && symbol->GetNameStr() ? symbol->GetNameStr() : "";
}

// Both types must exist and share a base type, so subtypes of one type count as equal here. Null
// on either side is no match.
bool SameBase(const CSType *a, const CSType *b)
{
    return a && b && a->GetBaseType() == b->GetBaseType();
}

// The function behind a candidate of a call (through an alias), or null.
CSFunctionName *CandidateFunction(CSSymbol *candidate)
{
    // A procedure candidate yields null because only a function returns a value that a suffix can
    // apply to.
    CSProcedureName *subprogram = ExpressionsSubprogramOf(candidate);
    return subprogram && subprogram->IsFunctionName() ? static_cast<CSFunctionName *>(subprogram)
                                                      : nullptr;
}

// A call whose callee is one procedure: bound, with nothing to choose.
bool IsBoundToProcedure(const CSFunctionCall *call)
{
    // Callers then take the call's own type instead of walking its candidates.
    const CSProcedureName *subprogram = call->GetSubprogramName();
    return subprogram && !subprogram->IsFunctionName();
}

const CSUCArrayType *AsArray(const CSType *type)
{
    // The dynamic_cast also guards against an array type that is not a CSUCArrayType; that case
    // gives null.
    return type && type->IsArrayType() ? dynamic_cast<const CSUCArrayType *>(type) : nullptr;
}

// The designated type of an access type (or subtype), or null.
const CSType *DesignatedType(const CSType *type)
{
    if (!type || !type->IsAccessType())
        return nullptr;
    // An access subtype need not be a CSAccessType itself, so its base type is tried next.
    auto *access = dynamic_cast<const CSAccessType *>(type);
    if (!access)
        access = dynamic_cast<const CSAccessType *>(type->GetBaseType());
    return access ? access->GetAccessType() : nullptr;
}

// LRM 93 6.5: a slice's range has the direction of the prefix's index range. Only
// directions written in both places are compared; others are known at run time.
bool DirectionsDiffer(const CSUCArrayType *array, const CSExpr *range)
{
    // A range that is not a written CSRangeExpr, such as an attribute, on either side gives no
    // difference.
    const auto *sliceRange = dynamic_cast<const CSRangeExpr *>(range);
    // Only the first dimension's constraint is read; the slice caller passes one-dimensional
    // arrays only.
    const auto *indexRange = dynamic_cast<const CSRangeExpr *>(array->GetRangeConstraint(1));
    return sliceRange && indexRange && sliceRange->GetDirection() != indexRange->GetDirection();
}

// English ordinal suffixes of the index report; the message has always said "11th" and
// "21th", and stays so.
const char *OrdinalSuffix(int n)
{
    switch (n) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSPrefixedExpr

CSPrefixedExpr::CSPrefixedExpr(CSExpr *prefix) : m_prefix(prefix) {}

// Makes a deep copy: the prefix and the possible-type list are duplicated, so the copy never
// shares ownership with other.
CSPrefixedExpr::CSPrefixedExpr(const CSPrefixedExpr &other)
    : CSExpr(other), m_prefix(other.m_prefix ? other.m_prefix->Dup() : nullptr),
      m_possibleTypes(other.m_possibleTypes ? other.m_possibleTypes->Dup() : nullptr)
{
}

CSPrefixedExpr::~CSPrefixedExpr()
{
    delete m_possibleTypes;
    delete m_prefix;
}

// The list is created lazily, so an empty set of interpretations stays null and
// GetNumPossibleTypes reports 0.
void CSPrefixedExpr::AddPossibleType(const CSType *type)
{
    if (!m_possibleTypes)
        m_possibleTypes = new CSTypeArray();
    m_possibleTypes->AddConst(type);
}

// An out-of-range i gives null instead of indexing. This includes any i when no list exists.
const CSType *CSPrefixedExpr::GetPossibleType(int i) const
{
    return i >= 0 && i < GetNumPossibleTypes() ? m_possibleTypes->GetAt(i) : nullptr;
}

int CSPrefixedExpr::GetNumPossibleTypes() const
{
    return m_possibleTypes ? m_possibleTypes->GetSize() : 0;
}

void CSPrefixedExpr::DeletePossibleTypes()
{
    delete m_possibleTypes;
    m_possibleTypes = nullptr;
}

// Indices stay aligned across levels. Entry i at each level and candidate i of the base call come
// from one interpretation, because the resolve methods add or remove entries in step. So the same
// i is removed all the way down. E.g. with candidates f1, f2, f3 and i=1, f2 goes along with every
// level's second entry.
void CSPrefixedExpr::RemovePossibleType(int i)
{
    CSPrefixedExpr *level = this;
    while (level) {
        if (i >= 0 && i < level->GetNumPossibleTypes())
            level->m_possibleTypes->RemoveAt(i);
        CSExpr *below = level->m_prefix;
        // A call ends the walk: its candidate i is removed and nothing further is visited.
        if (below && below->IsFunctionCall()) {
            static_cast<CSFunctionCall *>(below)->RemoveFunctionName(i, 0);
            return;
        }
        // Any other base, such as a name reference, also ends the walk.
        level = below && below->IsPrefixedExpr() ? static_cast<CSPrefixedExpr *>(below) : nullptr;
    }
}

// Walks down through nested prefixed names, e.g. from a(1).f(2 to 3) to a. A call or attribute at
// the base gives null.
CSName *CSPrefixedExpr::GetPrefixName() const
{
    const CSExpr *base = m_prefix;
    while (base && base->IsPrefixedExpr())
        base = static_cast<const CSPrefixedExpr *>(base)->m_prefix;
    return base && base->IsNameExpr() ? static_cast<const CSNameExpr *>(base)->GetValue() : nullptr;
}

// Walks to the base like GetPrefixName. A base that is not a name reference is an internal error,
// and null is returned with nothing changed.
CSName *CSPrefixedExpr::ReplaceBasePrefix(CSName *name)
{
    CSExpr *base = m_prefix;
    while (base && base->IsPrefixedExpr())
        base = static_cast<CSPrefixedExpr *>(base)->m_prefix;
    if (!base || !base->IsNameExpr()) {
        CSError::InternalError(this, __FILE__, __LINE__, "bad prefixed expr");
        return nullptr;
    }
    auto *reference = static_cast<CSNameExpr *>(base);
    CSName *previous = reference->GetValue();
    reference->ReplaceValue(name);
    return previous;
}

// Builds this level's possible types from a call prefix. A procedure-bound or finalized call
// contributes its single type. Otherwise each candidate function is kept when this suffix fits its
// return type and removed from the call when not, which keeps the list and the candidates
// index-aligned. E.g. candidates returning bit_vector and integer under an indexed name keep only
// the first.
bool CSPrefixedExpr::ResolveOverCall()
{
    auto *call = static_cast<CSFunctionCall *>(m_prefix);
    DeletePossibleTypes();
    if (IsBoundToProcedure(call) || call->IsFinalized()) {
        if (const CSType *type = IsTypeCompatible(call->GetType()))
            AddPossibleType(type);
    } else {
        // i advances only for a kept candidate, because a removal shifts the next candidate into
        // slot i.
        for (int i = 0; i < call->GetSize();) {
            CSFunctionName *function = CandidateFunction(call->GetOverloadedSymbol(i));
            const CSType *type = function ? IsTypeCompatible(function->GetReturnType()) : nullptr;
            if (type) {
                AddPossibleType(type);
                ++i;
            } else {
                call->RemoveFunctionName(i, 0);
            }
        }
    }
    if (GetNumPossibleTypes() > 0)
        return true;
    // With no interpretation left, both the call and this name become bad, so later passes skip
    // them.
    MsgCallPrefix.PrintExpr(call, call->GetName(), ExpectingType().c_str());
    call->MakeBad();
    MakeBad();
    return false;
}

// Applies the same scheme one level up. If the inner name is typed, only its type is tried.
// Otherwise each possible type is filtered, and a rejected one is removed from the inner name and
// every level below through RemovePossibleType.
bool CSPrefixedExpr::ResolveOverPrefixed()
{
    auto *prefix = static_cast<CSPrefixedExpr *>(m_prefix);
    DeletePossibleTypes();
    if (prefix->GetType()) {
        if (const CSType *type = IsTypeCompatible(prefix->GetType()))
            AddPossibleType(type);
    } else {
        for (int i = 0; i < prefix->GetNumPossibleTypes();) {
            if (const CSType *type = IsTypeCompatible(prefix->GetPossibleType(i))) {
                AddPossibleType(type);
                ++i;
            } else {
                prefix->RemovePossibleType(i);
            }
        }
    }
    if (GetNumPossibleTypes() > 0)
        return true;
    MsgPrefixedPrefix.PrintExpr(prefix, ExpectingType().c_str());
    prefix->MakeBad();
    MakeBad();
    return false;
}

// Checks run in this order: bad parts first, then an already set type returns early, then a name
// prefix, then a single-typed prefix, and last an ambiguous call or prefixed name whose
// interpretations are filtered.
void CSPrefixedExpr::ResolveType()
{
    if (!m_prefix || m_prefix->IsBad() || IsBad()) {
        MakeBad();
        return;
    }
    if (GetType())
        return;
    if (m_prefix->IsNameExpr()) {
        const CSName *name = static_cast<CSNameExpr *>(m_prefix)->GetValue();
        // An unknown name has no type to try, so it falls into the report path.
        const CSType *type =
            name && !name->IsUnknown() ? IsTypeCompatible(name->GetType()) : nullptr;
        // With a typed prefix, IsTypeCompatible reports its own suffix mismatch and makes this
        // bad, so only the other failures are reported here.
        if (!type) {
            if (IsBad())
                return; // the suffix was reported
            MsgNamePrefix.PrintExpr(m_prefix, TextOf(name), ExpectingType().c_str());
            m_prefix->MakeBad();
            MakeBad();
            return;
        }
        SetType(type);
        return;
    }
    // An attribute's value, or another value of one type (a qualified expression standing
    // for a user-defined attribute's value).
    if (m_prefix->IsAttrExpr() ||
        (m_prefix->GetType() && !m_prefix->IsFunctionCall() && !m_prefix->IsPrefixedExpr())) {
        const CSType *type = m_prefix->GetType() ? IsTypeCompatible(m_prefix->GetType()) : nullptr;
        if (!type) {
            if (IsBad())
                return;
            // AsAString returns an array allocated with new[], freed right after the report.
            char *text = m_prefix->AsAString();
            MsgNamePrefix.PrintExpr(m_prefix, text, ExpectingType().c_str());
            delete[] text;
            m_prefix->MakeBad();
            MakeBad();
            return;
        }
        SetType(type);
        return;
    }
    bool resolved = false;
    if (m_prefix->IsFunctionCall())
        resolved = ResolveOverCall();
    else if (m_prefix->IsPrefixedExpr())
        resolved = ResolveOverPrefixed();
    // Two or more interpretations stay pending until FinalizeType supplies a context. A failed
    // resolution has already been reported.
    if (!resolved || GetNumPossibleTypes() != 1)
        return;
    // Exactly one interpretation is left, so the type is set and the levels below are settled to
    // match.
    const CSType *only = GetPossibleType(0);
    DeletePossibleTypes();
    SetType(only);
    SettleChain();
}

// One interpretation left: every level below that still waits takes its one type, and an
// unbound call at the base is bound to its one candidate, so that the chain is complete
// when it is generated.
void CSPrefixedExpr::SettleChain()
{
    // The walk stops at the first level that is already typed or that still holds several types,
    // leaving it untouched.
    CSExpr *below = m_prefix;
    while (below && below->IsPrefixedExpr() && !below->GetType()) {
        auto *level = static_cast<CSPrefixedExpr *>(below);
        if (level->GetNumPossibleTypes() != 1)
            return;
        level->SetType(level->GetPossibleType(0));
        level->DeletePossibleTypes();
        below = level->m_prefix;
    }
    if (!below || !below->IsFunctionCall())
        return;
    auto *call = static_cast<CSFunctionCall *>(below);
    // A finalized call, or one still holding several candidates, is left alone. E.g. a call with
    // only candidate f is finalized to f's return type.
    if (call->IsFinalized() || call->GetSize() != 1)
        return;
    if (CSFunctionName *function = CandidateFunction(call->GetOverloadedSymbol(0)))
        call->FinalizeType(function->GetReturnType());
}

// Chooses among an unbound call's candidates by context. Candidates whose fitted type has t's base
// type are kept; the rest are removed at every level. A second fit is reported as an ambiguous
// call. The result is 1 only when one candidate remains and the call then has a type.
int CSPrefixedExpr::FinaliseOverCall(const CSType *t)
{
    auto *call = static_cast<CSFunctionCall *>(m_prefix);
    // A procedure-bound call has no candidates to narrow.
    if (IsBoundToProcedure(call))
        return 0;
    const CSType *kept = nullptr;
    CSFunctionName *keptFunction = nullptr;
    for (int i = 0; i < call->GetSize();) {
        CSFunctionName *function = CandidateFunction(call->GetOverloadedSymbol(i));
        const CSType *type = function ? IsTypeCompatible(function->GetReturnType()) : nullptr;
        if (type && SameBase(type, t)) {
            if (kept) {
                // Still ambiguous in this context: the call says which functions remain.
                call->ReportAmbiguousCall();
                MakeBad();
                return 0;
            }
            kept = type;
            keptFunction = function;
            ++i;
        } else {
            RemovePossibleType(i); // the call's candidate and this name's entry together
        }
    }
    if (!kept)
        return 0;
    call->FinalizeType(keptFunction->GetReturnType());
    // FinalizeType may leave the call untyped; this name then stays untyped as well.
    if (!call->GetType())
        return 0;
    SetType(kept);
    DeletePossibleTypes();
    return 1;
}

// Returns 1 when some interpretation has t's base type. Without finalise it only tests; with
// finalise the first matching interpretation is chosen. E.g. with possible types {bit, integer}
// and an integer t, i=1 matches, entry 0 is removed at every level, and integer is set.
int CSPrefixedExpr::Match(const CSType *t, int finalise)
{
    if (!m_prefix || m_prefix->IsBad() || IsBad())
        return 0;
    if (GetType())
        return SameBase(GetType(), t) ? 1 : 0;
    // An untyped call prefix is handed to FinaliseOverCall, so the call's candidates are narrowed
    // together with this list.
    if (finalise && !m_prefix->GetType() && m_prefix->IsFunctionCall())
        return FinaliseOverCall(t);
    for (int i = 0; i < GetNumPossibleTypes(); ++i) {
        const CSType *type = GetPossibleType(i);
        if (!SameBase(type, t))
            continue;
        if (finalise) {
            // The other interpretations go at every level, the chosen one is settled.
            for (int j = GetNumPossibleTypes() - 1; j >= 0; --j) {
                if (j != i)
                    RemovePossibleType(j);
            }
            SetType(type);
            DeletePossibleTypes();
            SettleChain();
        }
        return 1;
    }
    return 0;
}

// Signals read by the suffix are appended in every case. A globally static name based on a signal
// then adds a copy of itself as a whole; otherwise the prefix adds what it reads.
void CSPrefixedExpr::ExtractSensitivity(CSExprArray *out) const
{
    ExtractSensitivitySuffix(out);
    const CSName *base = GetPrefixName();
    if (base && base->IsSignal() && IsGloballyStaticName()) {
        out->Add(Dup());
        return;
    }
    if (m_prefix)
        m_prefix->ExtractSensitivity(out);
}

// On load, any possible types and the old prefix are discarded before reading, and a missing
// prefix is passed to ExpressionsRefuse.
void CSPrefixedExpr::Serialize(CArchive &archive)
{
    CSExpr::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_prefix);
        return;
    }
    DeletePossibleTypes();
    delete m_prefix;
    m_prefix = nullptr;
    archive >> m_prefix;
    if (!m_prefix)
        ExpressionsRefuse();
}

// ---------------------------------------------------------------------------------------
// CSIndexedExpr

CSIndexedExpr::CSIndexedExpr(CSExpr *prefix, CSExprArray *indices)
    : CSPrefixedExpr(prefix), m_indices(indices)
{
}

// Copies the base part, then duplicates the owned index list.
CSIndexedExpr::CSIndexedExpr(const CSIndexedExpr &other)
    : CSPrefixedExpr(other), m_indices(other.m_indices ? other.m_indices->Dup() : nullptr)
{
}

CSIndexedExpr::~CSIndexedExpr()
{
    delete m_indices;
}

// The index list follows the prefix in the archive and is required on load.
void CSIndexedExpr::Serialize(CArchive &archive)
{
    CSPrefixedExpr::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_indices);
        return;
    }
    delete m_indices;
    m_indices = nullptr;
    archive >> m_indices;
    if (!m_indices)
        ExpressionsRefuse();
}

// Only the indices are folded. This node is returned unchanged, and the prefix is not visited
// here.
CSExpr *CSIndexedExpr::EvalStatic()
{
    EVALStatic(m_indices);
    return this;
}

// Visits in post-order: indices, then the prefix, before the helper acts on this name.
void CSIndexedExpr::Iterate(CSExprIterHelper *helper)
{
    if (m_indices)
        m_indices->Iterate(helper);
    if (GetPrefix())
        GetPrefix()->Iterate(helper);
    helper->ActOn(this);
}

// The name is globally static only when both the prefix name and the index list are. The list is
// not null-checked, so it must exist.
int CSIndexedExpr::IsGloballyStaticName() const
{
    return GetPrefix()->IsGloballyStaticName() && m_indices->IsGloballyStatic() ? 1 : 0;
}

int CSIndexedExpr::IsLocallyStaticName() const
{
    return GetPrefix()->IsLocallyStaticName() && m_indices->IsLocallyStatic() ? 1 : 0;
}

int CSIndexedExpr::IsGloballyStatic() const
{
    return GetPrefix()->IsGloballyStatic() && m_indices->IsGloballyStatic() ? 1 : 0;
}

int CSIndexedExpr::IsVitalStatic() const
{
    return GetPrefix()->IsVitalStatic() && m_indices->IsVitalStatic() ? 1 : 0;
}

// Only the index list decides; the prefix is not consulted.
int CSIndexedExpr::IsLocallyStaticSuffix() const
{
    return m_indices->IsLocallyStatic();
}

// Indices are walked from last to first, so their signals are appended in reverse order.
void CSIndexedExpr::ExtractSensitivitySuffix(CSExprArray *out) const
{
    for (int i = m_indices->GetUpperBound(); i >= 0; --i)
        m_indices->GetAt(i)->ExtractSensitivity(out);
}

void CSIndexedExpr::PrintVhdl(std::ostream &out, int indent) const
{
    GetPrefix()->PrintVhdl(out, indent);
    m_indices->PrintVhdl(out, indent);
}

// E.g. two indices give "a 2 dimensional array"; a missing list counts as 0.
std::string CSIndexedExpr::ExpectingType() const
{
    return "a " + std::to_string(m_indices ? m_indices->GetSize() : 0) + " dimensional array";
}

// The prefix fits when it is an array, directly or through an access value, with as many
// dimensions as indices, and each index matches its dimension's index subtype. With a typed
// prefix, MatchType is asked to finalise and a failing index is reported. With an ambiguous prefix
// the interpretation is simply dropped.
const CSType *CSIndexedExpr::IsTypeCompatible(const CSType *prefixType)
{
    if (!prefixType)
        return nullptr;
    if (const CSType *designated = DesignatedType(prefixType))
        return IsTypeCompatible(designated); // LRM 93 6.1: implicit dereference
    const CSUCArrayType *array = AsArray(prefixType);
    if (!array || array->GetNumDimensions() != m_indices->GetSize())
        return nullptr;
    const bool typed = PrefixTyped();
    for (int i = 0; i < m_indices->GetSize(); ++i) {
        const CSType *indexType = array->GetRangeType(i);
        CSExpr *&index = m_indices->ElementAt(i);
        if (CSFunctionCall::MatchType(indexType, index, typed ? 1 : 0))
            continue;
        if (typed) {
            // Dimensions are reported one-based; a mismatch in the second index reads "2nd".
            MsgIndexType.PrintExpr(index, i + 1, OrdinalSuffix(i + 1), TextOf(indexType));
            MakeBad();
        }
        return nullptr;
    }
    return array->GetElementType();
}

// ---------------------------------------------------------------------------------------
// CSSliceExpr

CSSliceExpr::CSSliceExpr(CSExpr *prefix, CSExpr *range) : CSPrefixedExpr(prefix), m_range(range) {}

// Copies the base part, then duplicates the owned range.
CSSliceExpr::CSSliceExpr(const CSSliceExpr &other)
    : CSPrefixedExpr(other), m_range(other.m_range ? other.m_range->Dup() : nullptr)
{
}

CSSliceExpr::~CSSliceExpr()
{
    delete m_range;
}

// The range becomes owned by the slice. Passing null only frees the old range, as Serialize does
// before loading.
void CSSliceExpr::SetRange(CSExpr *range)
{
    delete m_range;
    m_range = range;
}

void CSSliceExpr::Serialize(CArchive &archive)
{
    CSPrefixedExpr::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_range);
        return;
    }
    SetRange(nullptr);
    archive >> m_range;
    if (!m_range)
        ExpressionsRefuse();
}

CSExpr *CSSliceExpr::EvalStatic()
{
    EVALStatic(m_range);
    return this;
}

void CSSliceExpr::Iterate(CSExprIterHelper *helper)
{
    if (m_range)
        m_range->Iterate(helper);
    if (GetPrefix())
        GetPrefix()->Iterate(helper);
    helper->ActOn(this);
}

// The slice name is static only when both the prefix and the range are. The range is assumed
// present.
int CSSliceExpr::IsGloballyStaticName() const
{
    return GetPrefix()->IsGloballyStaticName() && m_range->IsGloballyStatic() ? 1 : 0;
}

int CSSliceExpr::IsLocallyStaticName() const
{
    return GetPrefix()->IsLocallyStaticName() && m_range->IsLocallyStatic() ? 1 : 0;
}

int CSSliceExpr::IsGloballyStatic() const
{
    return GetPrefix()->IsGloballyStatic() && m_range->IsGloballyStatic() ? 1 : 0;
}

int CSSliceExpr::IsVitalStatic() const
{
    return GetPrefix()->IsVitalStatic() && m_range->IsVitalStatic() ? 1 : 0;
}

int CSSliceExpr::IsLocallyStaticSuffix() const
{
    return m_range->IsLocallyStatic();
}

// Only the range's signals are added here; the prefix is handled by ExtractSensitivity.
void CSSliceExpr::ExtractSensitivitySuffix(CSExprArray *out) const
{
    m_range->ExtractSensitivity(out);
}

void CSSliceExpr::PrintVhdl(std::ostream &out, int indent) const
{
    GetPrefix()->PrintVhdl(out, indent);
    out << "(";
    m_range->PrintVhdl(out, indent);
    out << ")";
}

// The analyser's hook builds the constrained subtype from a copy of the range, which it then owns.
// Without a hook, an internal error is raised and null returned.
const CSType *CSSliceExpr::MakeNewSliceType(const CSUCArrayType *array) const
{
    if (!SliceTypeCreator) {
        CSError::InternalError(this, __FILE__, __LINE__, "Slice type creator is NULL?");
        return nullptr;
    }
    return SliceTypeCreator->MakeSliceType(array, m_range->Dup());
}

// A 'RANGE attribute matches when its type has the index subtype's base type.
bool CSSliceExpr::RangeMatches(const CSType *indexType, int finalise)
{
    // An attribute range is compared by base type only; finalise does not apply to it.
    if (m_range->IsAttrExpr())
        return SameBase(m_range->GetType(), indexType);
    // This is an exact class test, so only a plain CSRangeExpr goes on to MatchType.
    if (m_range->GetRuntimeClass() != RUNTIME_CLASS(CSRangeExpr))
        return false;
    return static_cast<CSRangeExpr *>(m_range)->MatchType(indexType, finalise) != 0;
}

// A slice needs a one-dimensional array, possibly behind an access value. While the prefix is
// ambiguous, a fitting array yields its base type, which is enough to tell interpretations apart.
// Once the prefix is typed, the directions are checked and a new slice subtype is built.
const CSType *CSSliceExpr::IsTypeCompatible(const CSType *prefixType)
{
    if (!prefixType)
        return nullptr;
    // A bad range spoils every interpretation, so the name is made bad at once.
    if (m_range->IsBad()) {
        MakeBad();
        return nullptr;
    }
    if (const CSType *designated = DesignatedType(prefixType))
        return IsTypeCompatible(designated);
    const CSUCArrayType *array = AsArray(prefixType);
    if (!array || array->GetNumDimensions() != 1)
        return nullptr;
    const bool typed = PrefixTyped();
    const CSType *indexType = array->GetRangeType(0);
    if (RangeMatches(indexType, typed ? 1 : 0)) {
        if (typed && DirectionsDiffer(array, m_range)) {
            MsgSliceDirection.PrintExpr(m_range);
            MakeBad();
            return nullptr;
        }
        return typed ? MakeNewSliceType(array) : array->GetBaseType();
    }
    if (typed) {
        MsgRangeType.PrintExpr(m_range, TextOf(indexType));
        MakeBad();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// CSSelectedExpr

CSSelectedExpr::CSSelectedExpr(CSExpr *prefix, CSSymbol *suffix)
    : CSPrefixedExpr(prefix), m_suffix(suffix)
{
}

// The suffix is not owned; it is passed through CSMapWhileDuplicating rather than duplicated.
CSSelectedExpr::CSSelectedExpr(const CSSelectedExpr &other)
    : CSPrefixedExpr(other), m_suffix(CSMapWhileDuplicating(other.m_suffix))
{
}

// The all suffix is recognised by identity with the table's shared symbol.
bool CSSelectedExpr::IsAll() const
{
    return m_suffix && m_suffix == CSSymTable::All;
}

// The suffix is archived as a symbol reference, not as an object, and is required on load.
void CSSelectedExpr::Serialize(CArchive &archive)
{
    CSPrefixedExpr::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_suffix);
        return;
    }
    CSReadSymbolRefOf(archive, m_suffix, RUNTIME_CLASS(CSSymbol), CSRefRule::required);
}

// The suffix is a symbol, not an expression, so only the prefix is visited.
void CSSelectedExpr::Iterate(CSExprIterHelper *helper)
{
    if (GetPrefix())
        GetPrefix()->Iterate(helper);
    helper->ActOn(this);
}

void CSSelectedExpr::PrintVhdl(std::ostream &out, int indent) const
{
    GetPrefix()->PrintVhdl(out, indent);
    out << "." << TextOf(m_suffix);
}

std::string CSSelectedExpr::ExpectingType() const
{
    if (IsAll())
        return "an access variable";
    return std::string("a record with a field named '") + TextOf(m_suffix) + "'";
}

// For a record prefix, the field named by the suffix gives the type, and m_suffix is re-pointed at
// that field, so later calls look it up by the field's own name. For an access prefix, all yields
// the designated type, and any other suffix is tried on the designated type. Any other prefix
// gives null.
const CSType *CSSelectedExpr::IsTypeCompatible(const CSType *prefixType)
{
    if (!prefixType)
        return nullptr;
    if (prefixType->IsRecordType() && !IsAll()) {
        auto *record = dynamic_cast<const CSRecordType *>(prefixType->GetBaseType());
        CSRecordField *field = record ? record->GetField(TextOf(m_suffix)) : nullptr;
        if (field) {
            m_suffix = field;
            return field->GetType();
        }
        // Only a typed prefix reports; during filtering the interpretation is just dropped.
        if (PrefixTyped()) {
            MsgRecordField.PrintExpr(this, TextOf(m_suffix), TextOf(prefixType));
            MakeBad();
        }
        return nullptr;
    }
    if (const CSType *designated = DesignatedType(prefixType))
        return IsAll() ? designated : IsTypeCompatible(designated);
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// CSIndexConstraint

CSIndexConstraint::~CSIndexConstraint()
{
    delete m_indices;
}

// Ownership moves to the caller. The constraint keeps null, so its destructor deletes nothing and
// a later ResolveType makes it bad.
CSExprArray *CSIndexConstraint::ConsumeIndices()
{
    CSExprArray *indices = m_indices;
    m_indices = nullptr;
    return indices;
}

// Only presence and badness are checked; no type is set.
void CSIndexConstraint::ResolveType()
{
    if (!m_indices || m_indices->IsBad())
        MakeBad();
}

// Visits in post-order: the ranges first, then this node.
void CSIndexConstraint::Iterate(CSExprIterHelper *helper)
{
    if (m_indices)
        m_indices->Iterate(helper);
    helper->ActOn(this);
}

void CSIndexConstraint::PrintVhdl(std::ostream &out, int indent) const
{
    if (m_indices)
        m_indices->PrintVhdl(out, indent);
}
