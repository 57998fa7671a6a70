// CSOverloadedSymbol: the temporary set of visible homographs that a lookup of an
// overloadable name returns.
#pragma once

#include <vector>

#include "VhdlBase/CSSymbol.h"

// Holds (does not own) subprograms and at most one enumeration literal, inner ones first.
// Its flag word carries 0x4 while it holds a literal and 0x8 while it holds a subprogram,
// so the set itself passes NeedsOverloadedSymbol. It is never declared in a region.
class CSOverloadedSymbol : public CSSymbol {
public:
    // A set named like first, holding first.
    explicit CSOverloadedSymbol(CSSymbol *first);
    CSOverloadedSymbol(const CSOverloadedSymbol &other);
    ~CSOverloadedSymbol() override;

    CSSymbol *Dup() const override;
    int IsOverloadedSymbol() const override { return 1; }

    // Adds a homograph unless it is a member already, an external subprogram hidden by a
    // matching member of the current unit, or a second enumeration literal.
    void Add(CSSymbol *symbol);
    void RemoveAt(int i);
    // Removes the members that keep refuses, asking from the last member to the first, as
    // RemoveAt from the end would, in one pass over the set. keep must not read the set.
    template <class Keep> void KeepOnly(Keep keep);

    CSSymbol *GetAt(int i) const { return m_members.at(static_cast<std::size_t>(i)); }
    int GetSize() const { return static_cast<int>(m_members.size()); }
    int HasEnum() const { return m_hasEnum; }

private:
    static constexpr std::size_t kMembersAtFirst = 8;

    // Whether a leading member of the current unit has the profile of the external
    // subprogram, which it then hides.
    bool HiddenByCurrentUnit(const CSSymbol *external) const;
    // The counts and flags after the removal of member.
    void NoteRemoved(const CSSymbol *member);

    // Not owned. In the set itself, not in an array object of its own: a look-up copies the
    // set it returns, and the copy takes one block less (and one pointer less to follow).
    std::vector<CSSymbol *> m_members;
    short m_hasEnum = 0;
    short m_subprogramCount = 0;
};

template <class Keep> void CSOverloadedSymbol::KeepOnly(Keep keep)
{
    CSSymbol **members = m_members.data();
    int kept = GetSize(); // the members kept so far lie from here to the end, in their order
    for (int x = GetSize() - 1; x >= 0; --x) {
        CSSymbol *member = members[x];
        if (keep(member))
            members[--kept] = member;
        else
            NoteRemoved(member);
    }
    m_members.erase(m_members.begin(), m_members.begin() + kept);
}
