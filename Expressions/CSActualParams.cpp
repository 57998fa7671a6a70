// Association elements: construction, copies, the names behind actuals, printing, and the
// full and compact archive forms of association lists.
#include "Expressions/CSActualParams.h"

#include "Common/CSError.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSTypeConversion.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"

// CSActualParam's schema 2 matches kBaseRecordVersion below; a CSActualParam record of schema 1 is
// read by the older branch in CSActualParam::Serialize.
IMPLEMENT_SERIAL(CSActualParamBase, CSObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSActualParam, CSActualParamBase, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CSActualIParam, CSActualParam, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CSActualParams, CObArray, VERSIONABLE_SCHEMA | 1)

namespace {

// The schema of CSActualParam from which the plain association's record comes first.
constexpr unsigned kBaseRecordVersion = 2;

// Name expressions, and with them the compact name form of mode 2, come with the names
// of expressions: until then no list is stored in that form, and none is read.
bool IsStoredAsCompactName(const CSExpr *actual)
{
    // An OPEN (null) actual and any expression that is not a name expression answer false, which
    // keeps the list out of mode 2.
    if (!actual || !actual->IsNameExpr())
        return false;
    // A name expression is reported as an internal error and then treated like any other actual.
    CSError::InternalError(actual, __FILE__, __LINE__, "not yet: name expressions");
    return false;
}

} // namespace

// Ends the reading of a damaged or unsupported record by throwing; members read before the throw
// stay as they were set.
void ExpressionsRefuse()
{
    throw CArchiveException(CArchiveException::genericException);
}

// ---------------------------------------------------------------------------------------
// CSActualParamBase

CSActualParamBase::CSActualParamBase(CSName *formal, CSExpr *actual)
    : m_formal(formal), m_actual(actual)
{
}

// The formal goes through CSMapWhileDuplicating instead of being shared, and the actual is
// deep-copied with Dup; an OPEN association stays OPEN.
CSActualParamBase::CSActualParamBase(const CSActualParamBase &other)
    : CSObject(other), m_formal(CSMapWhileDuplicating(other.m_formal)),
      m_actual(other.m_actual ? other.m_actual->Dup() : nullptr)
{
}

CSActualParamBase::~CSActualParamBase()
{
    // The actual is owned; a caller that wants to keep it must take it with ReleaseActual first.
    delete m_actual;
}

void CSActualParamBase::Iterate(CSExprIterHelper *helper)
{
    if (m_actual)
        m_actual->Iterate(helper);
}

// The new expression is neither taken nor deleted here, so the caller still owns it.
void CSActualParamBase::ReplaceFormal(CSExpr *formal)
{
    CSError::InternalError(m_actual, __FILE__, __LINE__, "Bad call");
}

void CSActualParamBase::ReplaceActual(CSExpr *actual)
{
    // The check lets a caller pass the current actual back without it being deleted and then held.
    if (actual != m_actual)
        delete m_actual;
    m_actual = actual;
}

CSExpr *CSActualParamBase::ReleaseActual()
{
    // Ownership moves to the caller; with the slot nulled, the destructor no longer deletes the
    // expression, which is what ConvertToBase relies on.
    CSExpr *actual = m_actual;
    m_actual = nullptr;
    return actual;
}

int CSActualParamBase::IsGloballyStatic() const
{
    // OPEN counts as static, so an omitted actual does not make the whole list non-static.
    return m_actual ? m_actual->IsGloballyStatic() : 1;
}

int CSActualParamBase::IsLocallyStatic() const
{
    return m_actual ? m_actual->IsLocallyStatic() : 1;
}

int CSActualParamBase::IsVitalStatic() const
{
    // Unlike the two checks above, a missing actual is an internal error here and answers 0.
    if (!m_actual) {
        CSINTERR("Actual missing?");
        return 0;
    }
    return m_actual->IsVitalStatic();
}

CSExpr *CSActualParamBase::GetActualNameWithin() const
{
    if (!m_actual)
        return nullptr;
    // LRM 93 4.3.2.2: the actual may be a conversion function applied to the object.
    if (m_actual->IsFunctionCall()) {
        // Only the first argument is taken: for the actual to_integer(s) the result is s; if that
        // first association is OPEN the result is null.
        auto *call = static_cast<const CSFunctionCall *>(m_actual);
        // A call without arguments has nothing inside it, so the call itself is the name.
        if (call->GetNumParams() == 0)
            return m_actual;
        return call->GetParam(0)->GetActual();
    }
    // The actual may also be a type conversion of the object.
    if (m_actual->IsTypeConversion())
        return static_cast<const CSTypeConversion *>(m_actual)->GetExpr();
    return m_actual;
}

CSName *CSActualParamBase::GetActualBaseNameWithin(CSExpr **out) const
{
    if (out)
        *out = nullptr;
    // Every path returns null and leaves out null: a name or prefixed expression is an internal
    // error, anything else has no name.
    CSExpr *named = GetActualNameWithin();
    if (!named || !(named->IsNameExpr() || named->IsPrefixedExpr()))
        return nullptr;
    CSError::InternalError(named, __FILE__, __LINE__, "not yet: names as expressions");
    return nullptr;
}

void CSActualParamBase::PrintVhdl(std::ostream &out, int indent) const
{
    const char *formalName = m_formal ? m_formal->GetNameStr() : nullptr;
    // A formal part wins over the formal name; with neither, the association prints positionally.
    // Formal part to_bit(f) with actual x prints "to_bit(f)=>x"; name a without an actual prints
    // "a=>OPEN".
    if (const CSExpr *formalPart = GetFormal()) {
        formalPart->PrintVhdl(out, indent);
        out << "=>";
    } else if (formalName && *formalName) {
        out << formalName << "=>";
    }
    if (m_actual)
        m_actual->PrintVhdl(out, indent);
    else
        out << "OPEN";
}

void CSActualParamBase::Serialize(CArchive &archive)
{
    CSObject::Serialize(archive);
    // SerializeBase is kept apart so that CSActualParam can write the base record behind its own
    // CSObject record without repeating it.
    SerializeBase(archive);
}

void CSActualParamBase::SerializeBase(CArchive &archive)
{
    if (archive.IsStoring()) {
        // The formal goes out as a symbol reference rather than as an object; reading must take
        // the same two items in the same order.
        CSWriteSymbolRef(archive, m_formal);
        archive.WriteObject(m_actual);
        return;
    }
    CSReadSymbolRef(archive, m_formal);
    archive >> m_actual;
}

// ---------------------------------------------------------------------------------------
// CSActualParam

CSActualParam::CSActualParam(CSName *formal, CSExpr *formalPart, CSExpr *actual)
    : CSActualParamBase(formal, actual), m_formalPart(formalPart)
{
}

CSActualParam::CSActualParam(const CSActualParam &other)
    : CSActualParamBase(other),
      m_formalPart(other.m_formalPart ? other.m_formalPart->Dup() : nullptr)
{
}

CSActualParam::~CSActualParam()
{
    // The base destructor runs afterwards and deletes the actual.
    delete m_formalPart;
}

void CSActualParam::Iterate(CSExprIterHelper *helper)
{
    // The formal part is walked before the actual, the order the header gives.
    if (m_formalPart)
        m_formalPart->Iterate(helper);
    CSActualParamBase::Iterate(helper);
}

void CSActualParam::ReplaceFormal(CSExpr *formal)
{
    if (formal != m_formalPart)
        delete m_formalPart;
    m_formalPart = formal;
}

CSActualParamBase *CSActualParam::ConvertToBase()
{
    // With a formal part the association cannot be plain and stays itself.
    if (m_formalPart)
        return this;
    // The actual is released first, so deleting this object below does not delete it; the caller
    // must replace every pointer to this object with the result, as CSActualParams::ConvertToBase
    // does.
    auto *plain = new CSActualParamBase(GetName(), ReleaseActual());
    delete this;
    return plain;
}

void CSActualParam::Serialize(CArchive &archive)
{
    CSObject::Serialize(archive);
    if (archive.IsStoring()) {
        SerializeBase(archive);
        archive.WriteObject(m_formalPart);
        return;
    }
    // The record's layout depends on the schema stored for CSActualParam: 2 or higher is the base
    // record followed by the formal part.
    const unsigned version = VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSActualParam));
    if (version >= kBaseRecordVersion) {
        SerializeBase(archive);
        archive >> m_formalPart;
        return;
    }
    // An unknown version comes from a damaged file.
    if (version != 1)
        ExpressionsRefuse();
    // The first form carried a type and a word that nothing reads any more, and the
    // formal part before the actual.
    const CSType *droppedType = nullptr;
    // The type is read only to keep the archive in step, then dropped.
    CSReadSymbolRef(archive, droppedType);
    LONG skipped;
    // The skipped word is likewise read and discarded.
    archive >> skipped;
    CSName *formal = nullptr;
    CSReadSymbolRef(archive, formal);
    SetName(formal);
    // In this form the formal part comes before the actual.
    archive >> m_formalPart;
    CSExpr *actual = nullptr;
    archive >> actual;
    // ReplaceActual takes the actual; a freshly created object has none to delete.
    ReplaceActual(actual);
}

// ---------------------------------------------------------------------------------------
// CSActualIParam

CSActualIParam::CSActualIParam(CSName *formal, CSExpr *aggregate, CSActualParams *sources)
    : CSActualParam(formal, nullptr, aggregate), m_sources(sources)
{
}

// The source list is duplicated with CSActualParams::Dup, one copy of each association.
CSActualIParam::CSActualIParam(const CSActualIParam &other)
    : CSActualParam(other), m_sources(other.m_sources ? other.m_sources->Dup() : nullptr)
{
}

CSActualIParam::~CSActualIParam()
{
    delete m_sources;
}

void CSActualIParam::Serialize(CArchive &archive)
{
    CSActualParam::Serialize(archive);
    if (archive.IsStoring())
        archive.WriteObject(m_sources);
    else
        archive >> m_sources;
}

// ---------------------------------------------------------------------------------------
// CSActualParams

CSActualParams::~CSActualParams()
{
    DeleteAssociations();
}

void CSActualParams::DeleteAssociations()
{
    // Deleting from the last keeps the order the class documents; RemoveAll then clears the
    // pointers that were just freed.
    for (int i = GetUpperBound(); i >= 0; --i)
        delete GetAt(i);
    RemoveAll();
}

void CSActualParams::InsertAt(int i, const CSActualParams *list)
{
    // Inserting from the list's last element at the same index keeps its order: [a, b] into [x, y]
    // at 1 gives x, b, y, then x, a, b, y. The associations are inserted as they are, not
    // duplicated.
    for (int k = list->GetUpperBound(); k >= 0; --k)
        InsertAt(i, list->GetAt(k));
}

void CSActualParams::Iterate(CSExprIterHelper *helper)
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->Iterate(helper);
}

int CSActualParams::IsGloballyStatic() const
{
    // The walk stops at the first association that answers 0; an empty list answers 1.
    for (int i = GetUpperBound(); i >= 0; --i) {
        if (!GetAt(i)->IsGloballyStatic())
            return 0;
    }
    return 1;
}

int CSActualParams::IsLocallyStatic() const
{
    for (int i = GetUpperBound(); i >= 0; --i) {
        if (!GetAt(i)->IsLocallyStatic())
            return 0;
    }
    return 1;
}

int CSActualParams::IsVitalStatic() const
{
    for (int i = GetUpperBound(); i >= 0; --i) {
        if (!GetAt(i)->IsVitalStatic())
            return 0;
    }
    return 1;
}

CSActualParams *CSActualParams::Dup() const
{
    // The copy shares the interface list, which is not owned, and gets a Dup of each association
    // in the same order.
    auto *copy = new CSActualParams(m_formals);
    copy->SetSize(GetSize());
    for (int i = 0; i < GetSize(); ++i)
        copy->SetAt(i, GetAt(i)->Dup());
    return copy;
}

CSActualParamBase *CSActualParams::GetAssoc(const CSName *formal) const
{
    // Searching from the last means that, for a formal named twice, the later association is
    // found; a null formal matches the first unbound association found from the end.
    for (int i = GetUpperBound(); i >= 0; --i) {
        if (GetAt(i)->GetName() == formal)
            return GetAt(i);
    }
    return nullptr;
}

void CSActualParams::ConvertToBase()
{
    // SetAt is needed because ConvertToBase may delete the old object and return a new one.
    for (int i = 0; i < GetSize(); ++i)
        SetAt(i, GetAt(i)->ConvertToBase());
}

void CSActualParams::PrintVhdl(std::ostream &out, int indent, int onePerLine) const
{
    if (GetSize() == 0)
        return;
    out << "(";
    for (int i = 0; i < GetSize(); ++i) {
        if (i)
            out << ", ";
        // With onePerLine, each association starts on a new indented line, so the comma ends the
        // previous line.
        if (onePerLine) {
            out << std::endl;
            CSSymbol::IndentVhdl(out, indent);
        }
        GetAt(i)->PrintVhdl(out, indent);
    }
    out << ")";
    out.flush();
}

void CSActualParams::Serialize(CArchive &archive)
{
    if (archive.IsStoring()) {
        // Storing changes the list in memory too: associations without a formal part become plain
        // objects before they are written.
        ConvertToBase();
        SerializeElements(archive, RUNTIME_CLASS(CSActualParamBase), Elements::owned, false);
        return;
    }
    DeleteAssociations();
    // Reading drops the old associations and the interface list, which is not part of the record.
    m_formals = nullptr;
    SerializeElements(archive, RUNTIME_CLASS(CSActualParamBase), Elements::owned, false);
    // Plain associations are stored as such; older writers left some in the derived
    // class, which reading turns into the plain form.
    ConvertToBase();
}

CSActualParams::CompactMode CSActualParams::ChooseCompactMode() const
{
    // The full form is used without an interface list or when the counts differ, e.g. three
    // formals but two associations.
    if (!m_formals || m_formals->GetSize() != GetSize())
        return kFullForm;
    bool names = true;
    for (int i = 0; i < GetSize(); ++i) {
        const CSActualParamBase *assoc = GetAt(i);
        if (!assoc->IsSimpleParam())
            return kFullForm;
        // A positional association (no name) passes; a name that is not the formal at that
        // position forces the full form.
        if (assoc->GetName() && assoc->GetName() != m_formals->GetName(i))
            return kFullForm;
        names = names && IsStoredAsCompactName(assoc->GetActual());
    }
    // As IsStoredAsCompactName answers false at present, a non-empty list that passes the checks
    // gets mode 1.
    return names ? kNamesInOrder : kActualsInOrder;
}

void CSActualParams::SerializeCompact(CArchive &archive)
{
    if (archive.IsStoring()) {
        const CompactMode mode = ChooseCompactMode();
        archive << static_cast<BYTE>(mode);
        if (mode == kFullForm) {
            Serialize(archive);
            return;
        }
        // The count is stored as a 16-bit WORD; the formal names are implied by position and not
        // written.
        archive << static_cast<WORD>(GetSize());
        for (int i = 0; i < GetSize(); ++i)
            archive.WriteObject(GetAt(i)->GetActual());
        return;
    }
    BYTE mode;
    archive >> mode;
    if (mode == kFullForm) {
        // The full form carries no interface list; the owner's binding stays.
        const CSFormalParams *bound = m_formals;
        Serialize(archive);
        m_formals = bound;
        return;
    }
    // Mode 2 and any unknown byte are refused by throwing.
    if (mode != kActualsInOrder)
        ExpressionsRefuse();
    ReadActualsInOrder(archive);
}

void CSActualParams::ReadActualsInOrder(CArchive &archive)
{
    WORD count;
    archive >> count;
    // The actuals fill the formals of the bound interface list one by one.
    if (!m_formals || count != m_formals->GetSize())
        ExpressionsRefuse();
    DeleteAssociations();
    for (int i = 0; i < count; ++i) {
        auto *assoc = new CSActualParamBase(m_formals->GetName(i), nullptr);
        Add(assoc);
        // Each actual is read straight into the slot of the new association, which gets the formal
        // name at that position.
        archive >> assoc->GetActualRef();
    }
}
