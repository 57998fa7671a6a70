// Aggregate elements: walks, folding, staticness, copies, printing and the archive records.
#include "Expressions/CSAggElement.h"

#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlTypes/CSName.h"

// Both element schemas are versionable, so loading can accept an archived object whose schema
// number differs from 1 rather than rejecting it.
IMPLEMENT_SERIAL(CSAggElement, CSObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSAggElementOthers, CSAggElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSAggElementChoice, CSAggElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSAggElementArray, CObArray, 1)
IMPLEMENT_SERIAL(CSAggregateItem, CSExpr, VERSIONABLE_SCHEMA | 1)

int CSAggElement::SkipUknownChoiceInIter = 0;
// This switch is separate from CSAggElement's: each walk reads only its own class's flag, so
// setting one leaves the other class's walks unchanged.
int CSAggregateItem::SkipUknownChoiceInIter = 0;

namespace {

// An undeclared name that a walk passes over while the switch is set: the analyser walks
// aggregates whose record field choices it has not bound yet.
bool SkippedChoice(const CSExpr *choice, int skip)
{
    // True only when all four hold: the switch is nonzero, there is a choice, it is a name
    // expression, and that name is unknown. Any other choice is walked as usual.
    return skip && choice && choice->IsNameExpr() &&
           static_cast<const CSNameExpr *>(choice)->IsUnknown();
}

// Reads an owned expression into the slot, freeing nothing: the slot is null before.
void ReadOwnedExpr(CArchive &archive, CSExpr *&slot)
{
    // The read overwrites the slot. Callers delete the old expression and null the slot first, so
    // nothing is lost.
    archive >> slot;
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSAggElement

CSAggElement::~CSAggElement()
{
    // The element owns its value. SetExpr does not delete the value it replaces, so whoever swaps
    // a value in that way must free the old one.
    delete m_value;
}

void CSAggElement::Serialize(CArchive &archive)
{
    // The base record comes first on both paths, so loading reads the fields in the order storing
    // wrote them.
    CSObject::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_value);
        return;
    }
    // A reload over a live element frees the old value first; without this the previous expression
    // would leak.
    delete m_value;
    m_value = nullptr;
    ReadOwnedExpr(archive, m_value);
}

void CSAggElement::Iterate(CSExprIterHelper *helper)
{
    if (m_value)
        m_value->Iterate(helper);
}

void CSAggElement::EvalStatic()
{
    CSExpr::EVALStatic(m_value);
}

int CSAggElement::IsGloballyStatic() const
{
    // A null value is never static. So a positional element without a value makes its whole list
    // non-static.
    return m_value && m_value->IsGloballyStatic();
}

int CSAggElement::IsLocallyStatic() const
{
    return m_value && m_value->IsLocallyStatic();
}

CSExpr *CSAggElement::CopyValue(const CSExpr *where) const
{
    // Given where, the copy takes where's source line. Dup passes null, so the copy keeps the
    // lines it was duplicated with.
    CSExpr *copy = m_value ? m_value->Dup() : nullptr;
    if (copy && where)
        copy->SetSourceLine(where);
    return copy;
}

CSAggElement *CSAggElement::DupNoChoice(const CSExpr *where) const
{
    // In the base class this is a plain copy. CSAggElementOthers overrides it to keep OTHERS,
    // while CSAggElementChoice inherits it and so drops its choice.
    return new CSAggElement(CopyValue(where));
}

CSAggElement *CSAggElement::Dup() const
{
    return new CSAggElement(CopyValue(nullptr));
}

void CSAggElement::PrintVhdl(std::ostream &out, int indent) const
{
    if (m_value)
        m_value->PrintVhdl(out, indent);
}

int CSAggElement::IsARange(const CSExpr *choice)
{
    if (!choice)
        return 0;
    if (choice->IsRangeExpr())
        return 1;
    if (!choice->IsAttrExpr())
        return 0;
    const CSAttrEnum kind = static_cast<const CSAttrExpr *>(choice)->GetAttrType();
    // Examples: `1 TO 3` gives 1 and `A'RANGE` gives 1. A literal `3`, or any other attribute,
    // gives 0.
    return kind == CSAttrRange || kind == CSAttrReverseRange ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// CSAggElementOthers

CSAggElement *CSAggElementOthers::DupNoChoice(const CSExpr *where) const
{
    return new CSAggElementOthers(CopyValue(where));
}

CSAggElement *CSAggElementOthers::Dup() const
{
    return new CSAggElementOthers(CopyValue(nullptr));
}

void CSAggElementOthers::PrintVhdl(std::ostream &out, int indent) const
{
    out << "OTHERS => ";
    CSAggElement::PrintVhdl(out, indent);
}

// ---------------------------------------------------------------------------------------
// CSAggElementChoice

CSAggElementChoice::~CSAggElementChoice()
{
    delete m_choice;
}

void CSAggElementChoice::Serialize(CArchive &archive)
{
    // The element's record (schema and value) comes first, then the choice, and reading follows
    // the same order.
    CSAggElement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_choice);
        return;
    }
    delete m_choice;
    m_choice = nullptr;
    ReadOwnedExpr(archive, m_choice);
}

void CSAggElementChoice::SetChoice(CSExpr *choice)
{
    // Without this guard, passing the current choice would delete it and leave m_choice dangling.
    if (choice == m_choice)
        return;
    delete m_choice;
    m_choice = choice;
}

void CSAggElementChoice::Iterate(CSExprIterHelper *helper)
{
    // The skip switch applies only to the choice; the value is always walked afterwards. The flag
    // read here is the inherited CSAggElement one.
    if (m_choice && !SkippedChoice(m_choice, SkipUknownChoiceInIter))
        m_choice->Iterate(helper);
    CSAggElement::Iterate(helper);
}

void CSAggElementChoice::EvalStatic()
{
    CSExpr::EVALStatic(m_choice);
    CSAggElement::EvalStatic();
}

int CSAggElementChoice::IsFieldChoice() const
{
    if (!m_choice || !m_choice->IsNameExpr())
        return 0;
    // A name that is not bound, or is bound to something other than a record field, gives 0.
    const CSName *name = static_cast<const CSNameExpr *>(m_choice)->GetValue();
    return name && name->IsRecordField();
}

int CSAggElementChoice::IsGloballyStatic() const
{
    // For `F => 3`, where F is a record field, the choice check passes and the value 3 decides. A
    // null choice that is not a field returns 0.
    if (!IsFieldChoice() && (!m_choice || !m_choice->IsGloballyStatic()))
        return 0;
    return CSAggElement::IsGloballyStatic();
}

int CSAggElementChoice::IsLocallyStatic() const
{
    if (!IsFieldChoice() && (!m_choice || !m_choice->IsLocallyStatic()))
        return 0;
    return CSAggElement::IsLocallyStatic();
}

CSAggElement *CSAggElementChoice::Dup() const
{
    // With no choice, the copy is a plain positional CSAggElement, not a choice element.
    if (!m_choice)
        return CSAggElement::Dup();
    return new CSAggElementChoice(m_choice->Dup(), CopyValue(nullptr));
}

void CSAggElementChoice::PrintVhdl(std::ostream &out, int indent) const
{
    // A null choice still prints the arrow, giving " => value".
    if (m_choice)
        m_choice->PrintVhdl(out, indent);
    out << " => ";
    CSAggElement::PrintVhdl(out, indent);
}

// ---------------------------------------------------------------------------------------
// CSAggElementArray

CSAggElementArray::~CSAggElementArray()
{
    // The list owns every element it holds and deletes each one.
    for (int i = GetUpperBound(); i >= 0; --i)
        delete GetAt(i);
}

void CSAggElementArray::Serialize(CArchive &archive)
{
    SerializeElements(archive, RUNTIME_CLASS(CSAggElement), Elements::owned, false);
    if (archive.IsStoring()) {
        archive << static_cast<DWORD>(GetSize());
        for (int i = 0; i < GetSize(); ++i)
            archive.WriteObject(GetAt(i));
        return;
    }
    // The second pass repeats the elements as back references; anything else (another
    // count, a new object, another element) is damage.
    DWORD count;
    archive >> count;
    if (count != static_cast<DWORD>(GetSize()))
        ExpressionsRefuse();
    for (int i = 0; i < GetSize(); ++i) {
        if (archive.ReadObject(RUNTIME_CLASS(CSAggElement)) != GetAt(i))
            ExpressionsRefuse();
    }
}

void CSAggElementArray::InsertAt(int i, const CSAggElementArray *list)
{
    // Inserting from last to first at the same index keeps the original order. Inserting [a,b] at
    // 2 puts b at 2, then a at 2 pushes b to 3, giving a,b.
    for (int k = list->GetUpperBound(); k >= 0; --k)
        InsertAt(i, list->GetAt(k));
}

void CSAggElementArray::Iterate(CSExprIterHelper *helper)
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->Iterate(helper);
}

int CSAggElementArray::IsGloballyStatic() const
{
    // An empty list returns 1. The first non-static element found, scanning from the end, returns
    // 0.
    for (int i = GetUpperBound(); i >= 0; --i) {
        if (!GetAt(i)->IsGloballyStatic())
            return 0;
    }
    return 1;
}

int CSAggElementArray::IsLocallyStatic() const
{
    for (int i = GetUpperBound(); i >= 0; --i) {
        if (!GetAt(i)->IsLocallyStatic())
            return 0;
    }
    return 1;
}

CSAggElementArray *CSAggElementArray::Dup() const
{
    auto *copy = new CSAggElementArray;
    // Sizing first lets each slot be filled by index. The copy owns the new elements.
    copy->SetSize(GetSize());
    for (int i = 0; i < GetSize(); ++i)
        copy->SetAt(i, GetAt(i)->Dup());
    return copy;
}

void CSAggElementArray::PrintVhdl(std::ostream &out, int indent) const
{
    out << "(";
    // A separator goes before every element except the first, and an empty list prints "()".
    for (int i = 0; i < GetSize(); ++i) {
        if (i)
            out << ", ";
        GetAt(i)->PrintVhdl(out, indent);
    }
    out << ")";
}

// ---------------------------------------------------------------------------------------
// CSAggregateItem

CSAggregateItem::CSAggregateItem(const CSAggregateItem &other)
    : CSExpr(other), m_value(other.m_value ? other.m_value->Dup() : nullptr),
      m_choice(other.m_choice ? other.m_choice->Dup() : nullptr), m_others(other.m_others),
      m_slice(other.m_slice)
{
}

CSAggregateItem::~CSAggregateItem()
{
    // After Release both members are null, so these deletes free nothing.
    delete m_choice;
    delete m_value;
}

void CSAggregateItem::Serialize(CArchive &archive)
{
    CSExpr::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_value);
        archive.WriteObject(m_choice);
        // Example: OTHERS alone stores 1, a slice alone stores 2, and both store 3.
        archive << static_cast<BYTE>((m_others ? 1 : 0) | (m_slice ? 2 : 0));
        return;
    }
    delete m_value;
    delete m_choice;
    m_value = nullptr;
    m_choice = nullptr;
    ReadOwnedExpr(archive, m_value);
    ReadOwnedExpr(archive, m_choice);
    BYTE flags;
    archive >> flags;
    m_others = flags & 1;
    // Each flag becomes 0 or 1; bits above bit 1 are ignored.
    m_slice = (flags >> 1) & 1;
}

void CSAggregateItem::Iterate(CSExprIterHelper *helper)
{
    // This is CSAggregateItem's own switch, independent of CSAggElement's.
    if (m_choice && !SkippedChoice(m_choice, SkipUknownChoiceInIter))
        m_choice->Iterate(helper);
    if (m_value)
        m_value->Iterate(helper);
    // The item's own expression walk runs after its choice and value.
    CSExpr::Iterate(helper);
}

CSExpr *CSAggregateItem::EvalStatic()
{
    CSExpr::EVALStatic(m_choice);
    CSExpr::EVALStatic(m_value);
    // Folding never replaces the item itself; only its parts change.
    return this;
}

int CSAggregateItem::IsGloballyStatic() const
{
    // With no choice, the value alone decides; a null value gives 0.
    if (m_choice && !m_choice->IsGloballyStatic())
        return 0;
    return m_value && m_value->IsGloballyStatic();
}

int CSAggregateItem::IsLocallyStatic() const
{
    if (m_choice && !m_choice->IsLocallyStatic())
        return 0;
    return m_value && m_value->IsLocallyStatic();
}

void CSAggregateItem::PrintVhdl(std::ostream &out, int indent) const
{
    // A choice takes precedence over the OTHERS flag, so an item with both prints only the choice.
    if (m_choice) {
        m_choice->PrintVhdl(out, indent);
        out << " => ";
    } else if (m_others) {
        out << "OTHERS => ";
    }
    if (m_value)
        m_value->PrintVhdl(out, indent);
}

CSAggregateItem *CSAggregateItem::DupNoChoice(const CSExpr *where) const
{
    // With no where, the copy and its value are placed at this item's line.
    const CSExpr *place = where ? where : this;
    // The OTHERS flag survives and the choice is dropped. Slice and type are copied just below.
    auto *copy = new CSAggregateItem(m_others, m_value ? m_value->Dup() : nullptr);
    copy->m_slice = m_slice;
    copy->SetType(GetType());
    copy->SetSourceLine(place);
    if (copy->m_value)
        copy->m_value->SetSourceLine(place);
    return copy;
}
