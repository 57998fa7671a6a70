// Homograph sets: adding with the hiding of external subprograms, removing, copying.
#include "VhdlBase/CSOverloadedSymbol.h"

#include <algorithm>

#include "Platform/ClassCast.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"

namespace {

const CSSignature *SignatureOf(const CSSymbol *subprogram)
{
    const auto *declared = CLASS_CAST(CSProcedureName, subprogram);
    return declared ? declared->GetSignature() : nullptr;
}

bool SameSignature(const CSSignature *a, const CSSignature *b)
{
    return a == b || (a && a->Match(b));
}

} // namespace

int VhdlBaseSameProfile(const CSSymbol *a, const CSSymbol *b)
{
    return SameSignature(SignatureOf(a), SignatureOf(b)) ? 1 : 0;
}

CSOverloadedSymbol::CSOverloadedSymbol(CSSymbol *first) : CSSymbol(first->GetNameStr())
{
    // A look-up gathers a set one homograph at a time: room for the common sizes at once
    // instead of a block for each doubling.
    m_members.reserve(kMembersAtFirst);
    Add(first);
}

CSOverloadedSymbol::CSOverloadedSymbol(const CSOverloadedSymbol &other)
    : CSSymbol(other), m_members(other.m_members), m_hasEnum(other.m_hasEnum),
      m_subprogramCount(other.m_subprogramCount)
{
    // Within a duplication the copy holds the copies of the members.
    if (CSSymTable::SymbolMapAvailable) {
        for (CSSymbol *&member : m_members)
            member = CSSymTable::SymbolMap(member);
    }
}

CSOverloadedSymbol::~CSOverloadedSymbol() = default;

CSSymbol *CSOverloadedSymbol::Dup() const
{
    return new CSOverloadedSymbol(*this);
}

void CSOverloadedSymbol::Add(CSSymbol *symbol)
{
    if (std::find(m_members.begin(), m_members.end(), symbol) != m_members.end())
        return;
    if (symbol->IsSubprogram() && symbol->IsExternal() && HiddenByCurrentUnit(symbol))
        return;
    if (symbol->IsSubprogram()) {
        m_members.push_back(symbol);
        ++m_subprogramCount;
        MakeSubprogram();
    } else if (symbol->IsEnumLiteral() && !m_hasEnum) {
        m_members.push_back(symbol);
        m_hasEnum = 1;
        MakeEnum();
    }
}

bool CSOverloadedSymbol::HiddenByCurrentUnit(const CSSymbol *external) const
{
    // LRM 93 10.3: a declaration of the current unit hides a homograph of another unit;
    // the members before the first external one are the current unit's. The external
    // subprogram's profile is read once, when the set starts with such members: a merge of a
    // used package's set into the unit's own operators compares each member it adds with
    // each of them.
    if (m_members.empty() || m_members.front()->IsExternal())
        return false;
    const CSSignature *profile = SignatureOf(external);
    for (const CSSymbol *member : m_members) {
        if (member->IsExternal())
            break;
        if (member->IsSubprogram() && SameSignature(SignatureOf(member), profile))
            return true;
    }
    return false;
}

void CSOverloadedSymbol::RemoveAt(int i)
{
    NoteRemoved(GetAt(i));
    m_members.erase(m_members.begin() + i);
}

void CSOverloadedSymbol::NoteRemoved(const CSSymbol *member)
{
    if (member->IsEnumLiteral()) {
        m_hasEnum = 0;
    } else if (--m_subprogramCount == 0) {
        ClearSubprogram();
    }
}
