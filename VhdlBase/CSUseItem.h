// Use-clause items (LIBRARY and USE clauses): matching names, covering, printing and
// archiving, and CSUseContext, the items of one region.
#pragma once

#include <ostream>
#include <vector>

#include "Platform/CString.h"
#include "VhdlBase/CSSymbol.h"

class CSDesignUnit;
class CSLibrary;
class CSUnitServices;

// A LIBRARY clause, and the base of the two USE kinds: USE lib.unit / USE lib.ALL, and
// USE lib.unit.item / USE lib.unit.ALL. An item has no name and carries the use-item
// flag; the region that holds it is its owner. Items are archived by library and unit
// name, so that a unit read later binds to the libraries and units of the reading process.
class CSUseItem : public CSSymbol {
    DECLARE_SERIAL(CSUseItem)

public:
    explicit CSUseItem(CSLibrary *library);
    CSUseItem(const CSUseItem &other) = default;

    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override;
    void PrintVhdl(std::ostream &out, int indent) const override;

    // Nonzero when this existing item makes the other redundant.
    virtual int IsCoverred(const CSUseItem *other) const;
    // 1 for a LIBRARY clause, 0 for the USE kinds.
    virtual int IsLibrary() const { return 1; }
    // Matches a simple name: 0 no; 1 yes, with object the symbol (isSymbol set) or the
    // library or design unit the name denotes; -1: object is a design unit whose root
    // region holds the declarations (USE lib.unit.ALL). set holds the homographs found so
    // far: a CSOverloadedSymbol, a single overloadable symbol, or null.
    virtual int MatchName(const char *name, CSObject *&object, int &isSymbol, CSSymbol *set);
    // Adds the names that MatchName takes for this item's library or design unit (a LIBRARY
    // clause lists "work" as well, whichever library is the work library): the library's or
    // unit's own name objects, which live as long as the item may; false when the item
    // answers to names it cannot list (USE lib.ALL: every unit of the library).
    virtual bool ListLibraryOrUnitNames(std::vector<const CString *> &names) const;

    // The design unit a USE clause names; null for LIBRARY clauses and USE lib.ALL.
    virtual CSUnitServices *GetUnitServices() const { return nullptr; }
    // The declaration USE lib.unit.item names; null for the other kinds.
    virtual CSSymbol *GetSymbol() const { return nullptr; }

    CSLibrary *GetLibrary() const { return m_pLibrary; }

protected:
    CSUseItem() { MakeUseItem(); } // dynamic creation

private:
    CSLibrary *m_pLibrary = nullptr; // not owned
};

// USE lib.unit, or USE lib.ALL with a null unit.
class CSUseLibUnit : public CSUseItem {
    DECLARE_SERIAL(CSUseLibUnit)

public:
    CSUseLibUnit(CSLibrary *library, CSDesignUnit *unit);
    CSUseLibUnit(const CSUseLibUnit &other) = default;

    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override;
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsCoverred(const CSUseItem *other) const override;
    int IsLibrary() const override { return 0; }
    int MatchName(const char *name, CSObject *&object, int &isSymbol, CSSymbol *set) override;
    bool ListLibraryOrUnitNames(std::vector<const CString *> &names) const override;
    CSUnitServices *GetUnitServices() const override;

    CSDesignUnit *GetUnit() const { return m_pUnit; }

protected:
    CSUseLibUnit() = default; // dynamic creation
    // "USE lib.unit" without the end of the line.
    void PrintUse(std::ostream &out, int indent) const;

private:
    CSDesignUnit *m_pUnit = nullptr; // not owned; null for USE lib.ALL
};

// USE lib.unit.item, or USE lib.unit.ALL with a null symbol; the unit is never null.
class CSUseLibUnitItem : public CSUseLibUnit {
    DECLARE_SERIAL(CSUseLibUnitItem)

public:
    CSUseLibUnitItem(CSDesignUnit *unit, CSSymbol *symbol);
    CSUseLibUnitItem(const CSUseLibUnitItem &other) = default;

    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override;
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsCoverred(const CSUseItem *other) const override;
    int MatchName(const char *name, CSObject *&object, int &isSymbol, CSSymbol *set) override;
    // None: the item names a declaration, or the declarations of its unit.
    bool ListLibraryOrUnitNames(std::vector<const CString *> &names) const override { return true; }
    CSSymbol *GetSymbol() const override { return m_pSymbol; }

protected:
    CSUseLibUnitItem() = default; // dynamic creation

private:
    CSSymbol *m_pSymbol = nullptr; // not owned; null for .ALL
};

// The items of one region in source order. Its delete flag is 0, yet it owns its items.
class CSUseContext : public CSSymbolArray {
    DECLARE_SERIAL(CSUseContext)

public:
    CSUseContext() = default;
    ~CSUseContext() override;

    // Items are read as owned, whatever delete flag the file stores: the context deletes
    // them itself.
    void Serialize(CArchive &archive) override;
    const CRuntimeClass *GetMemberClass() const override { return RUNTIME_CLASS(CSUseItem); }

    CSUseItem *GetAt(int i) const { return static_cast<CSUseItem *>(CSSymbolArray::GetAt(i)); }
    int Add(CSUseItem *item)
    {
        m_namesListed = false;
        return CSSymbolArray::Add(item);
    }

    // The newest item of exactly the class of item that covers it; null when none.
    CSUseItem *Lookup(const CSUseItem *item) const;
    // False when no item can take name for a library or a design unit (MatchName 1 without
    // a symbol), which a look-up of a name declared in the unit mostly finds: the items'
    // names are listed once instead of each item matched for each name.
    bool MayNameLibraryOrUnit(const char *name) const;
    void PrintVhdl(std::ostream &out, int indent) const override;

private:
    // Listed on the first question after an item came.
    mutable std::vector<const CString *> m_libraryOrUnitNames; // each once
    mutable bool m_anyName = false; // an item answers to names it cannot list
    mutable bool m_namesListed = false;
};
