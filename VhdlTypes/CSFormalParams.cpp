// Interface lists: printing, lookups by name, copying and the archive records.
#include "VhdlTypes/CSFormalParams.h"

#include <strings.h>

#include "Common/CSStringHash.h"
#include "Expressions/CSExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSType.h"

// CSFormalParams uses plain schema 1, while CSFormalParam's schema is versionable.
IMPLEMENT_SERIAL(CSFormalParam, CSObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSFormalParams, CObArray, 1)

CSFormalParam::CSFormalParam(const CSFormalParam &other)
    : CSObject(other), m_name(CSMapWhileDuplicating(other.m_name))
{
}

const char *CSFormalParam::GetTypeName() const
{
    const CSType *type = m_name->GetType();
    // The result is "" both when there is no type and when the type has no name.
    return type && type->GetNameStr() ? type->GetNameStr() : "";
}

void CSFormalParam::PrintVhdl(std::ostream &out, int indent) const
{
    // The class keyword is tried in the order port, variable, file. Any other interface object
    // prints without a keyword.
    if (m_name->IsPort())
        out << "SIGNAL ";
    else if (m_name->IsVariable())
        out << "VARIABLE ";
    else if (m_name->IsFileName())
        out << "FILE ";
    const char *name = m_name->GetNameStr();
    // A null or empty name prints as anonymous.
    out << (name && *name ? name : "anonymous") << ":" << CSPortModeString(GetMode()) << " "
        << GetTypeName();
    // An alias never prints its default value.
    if (m_name->GetDefaultValue() && !m_name->IsAlias()) {
        out << " := ";
        m_name->GetDefaultValue()->PrintVhdl(out, indent);
    }
}

void CSFormalParam::Serialize(CArchive &archive)
{
    CSObject::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_name);
        return;
    }
    // The reference is read under CSRefRule::required and must be of class CSName.
    CSReadSymbolRefOf(archive, m_name, RUNTIME_CLASS(CSName), CSRefRule::required);
}

// ---------------------------------------------------------------------------------------
// CSFormalParams

CSFormalParams::~CSFormalParams()
{
    // The list owns its elements, so each one is deleted here.
    for (int i = GetUpperBound(); i >= 0; --i)
        delete GetAt(i);
}

void CSFormalParams::InsertAt(int i, const CSFormalParams *list)
{
    // Inserting from the last element to the first at the same index keeps their order. Inserting
    // (a, b) at i puts b at i, then a at i, giving a, b.
    for (int k = list->GetUpperBound(); k >= 0; --k)
        InsertAt(i, list->GetAt(k));
}

CSName *CSFormalParams::GetName(const CSSymbol *symbol) const
{
    int index;
    // Goes through Lookup, which interns the symbol's name again before comparing.
    return Lookup(symbol->GetNameStr(), index);
}

CSName *CSFormalParams::Lookup(const char *text, int &index) const
{
    const char *interned = CSStringHash::Get(text);
    // The text is interned so names compare by pointer. When nothing matches, the loop ends with
    // index at -1.
    for (index = GetUpperBound(); index >= 0; --index) {
        if (GetName(index)->GetNameStr() == interned)
            return GetName(index);
    }
    return nullptr;
}

CSName *CSFormalParams::LookupIgnoreCase(const char *text, int &index) const
{
    // LRM 93 13.3.2: an extended identifier is spelled exactly.
    if (text[0] == '\\')
        return Lookup(text, index);
    for (index = GetUpperBound(); index >= 0; --index) {
        const char *name = GetName(index)->GetNameStr();
        // Elements with a null name are skipped.
        if (name && strcasecmp(name, text) == 0)
            return GetName(index);
    }
    return nullptr;
}

CSName *CSFormalParams::GetNameIgnoreCase(const char *text) const
{
    int index;
    return LookupIgnoreCase(text, index);
}

CSFormalParams *CSFormalParams::Dup() const
{
    auto *copy = new CSFormalParams;
    copy->SetSize(GetSize());
    // Each slot gets a fresh element copy, so the copy's destructor deletes only its own elements.
    for (int i = 0; i < GetSize(); ++i)
        copy->SetAt(i, GetAt(i)->Dup());
    return copy;
}

void CSFormalParams::PrintVhdl(std::ostream &out, int indent, int onePerLine) const
{
    if (GetSize() == 0)
        return;
    if (onePerLine)
        CSSymbol::IndentVhdl(out, indent);
    else
        out << "(";
    for (int i = 0; i < GetSize(); ++i) {
        // A semicolon goes before every element except the first.
        if (i && onePerLine) {
            out << ";" << std::endl;
            CSSymbol::IndentVhdl(out, indent);
        } else if (i) {
            out << "; ";
        }
        GetAt(i)->PrintVhdl(out, indent);
    }
    // ")" closes both modes. PrintClause then adds ";", ending the clause with ");".
    out << ")";
}

void CSFormalParams::PrintClause(std::ostream &out, int indent, const char *keyword) const
{
    if (GetSize() == 0)
        return;
    CSSymbol::IndentVhdl(out, indent);
    out << keyword << " (" << std::endl;
    PrintVhdl(out, indent + 1, 1);
    out << ";" << std::endl;
}

void CSFormalParams::Serialize(CArchive &archive)
{
    // The elements are owned, so loading creates them and the list deletes them.
    SerializeElements(archive, RUNTIME_CLASS(CSFormalParam), Elements::owned, false);
}
