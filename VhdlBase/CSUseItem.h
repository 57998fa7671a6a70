// Use-clause items (LIBRARY and USE clauses) as the regions that hold them see them, and
// CSUseContext, the items of one region.
#pragma once

#include <ostream>

#include "VhdlBase/CSSymbol.h"

class CSUnitServices;

// The base of the three clause kinds: a LIBRARY clause, USE lib.unit / USE lib.ALL, and
// USE lib.unit.item / USE lib.unit.ALL. An item has no name and carries the use-item
// flag; the region that holds it is its owner.
class CSUseItem : public CSSymbol {
public:
    // Nonzero when this existing item makes the other redundant.
    virtual int IsCoverred(const CSUseItem *other) const = 0;
    // 1 for a LIBRARY clause, 0 for the USE kinds.
    virtual int IsLibrary() const = 0;
    // Matches a simple name: 0 no; 1 yes, with object the symbol (isSymbol set) or the
    // library or design unit the name denotes; -1: object is a design unit whose root
    // region holds the declarations (USE lib.unit.ALL). set holds the homographs found so
    // far: a CSOverloadedSymbol, a single overloadable symbol, or null.
    virtual int MatchName(const char *name, CSObject *&object, int &isSymbol, CSSymbol *set) = 0;

    // The design unit a USE clause names; null for LIBRARY clauses and USE lib.ALL.
    virtual CSUnitServices *GetUnitServices() const { return nullptr; }
    // The declaration USE lib.unit.item names; null for the other kinds.
    virtual CSSymbol *GetSymbol() const { return nullptr; }

protected:
    CSUseItem() { MakeUseItem(); }
    CSUseItem(const CSUseItem &other) = default;
};

// The items of one region in source order. Its delete flag is 0, yet it owns its items.
class CSUseContext : public CSSymbolArray {
    DECLARE_SERIAL(CSUseContext)

public:
    CSUseContext() = default;
    ~CSUseContext() override;

    CSUseItem *GetAt(int i) const { return static_cast<CSUseItem *>(CSSymbolArray::GetAt(i)); }
    int Add(CSUseItem *item) { return CSSymbolArray::Add(item); }

    // The newest item of exactly the class of item that covers it; null when none.
    CSUseItem *Lookup(const CSUseItem *item) const;
    void PrintVhdl(std::ostream &out, int indent) const override;
};
