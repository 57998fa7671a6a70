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

} // namespace

int VhdlBaseSameProfile(const CSSymbol *a, const CSSymbol *b)
{
    const CSSignature *sa = SignatureOf(a);
    const CSSignature *sb = SignatureOf(b);
    return sa == sb || (sa && sa->Match(sb)) ? 1 : 0;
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
    if (symbol->IsSubprogram() && symbol->IsExternal()) {
        // LRM 93 10.3: a declaration of the current unit hides a homograph of another unit;
        // the members before the first external one are the current unit's.
        for (int i = 0; i < GetSize(); ++i) {
            const CSSymbol *member = GetAt(i);
            if (member->IsExternal())
                break;
            if (member->IsSubprogram() && VhdlBaseSameProfile(member, symbol))
                return;
        }
    }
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
