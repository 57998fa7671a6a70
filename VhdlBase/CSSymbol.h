// CSSymbol, the root of every declared item of the VHDL model, its entity tags, the
// symbol list CSSymbolArray and the archived symbol-reference format.
#pragma once

#include <ostream>
#include <type_traits>

#include "Common/CSObject.h"
#include "Platform/CArchive.h"
#include "Platform/CArray.h"
#include "VhdlVM/CSElabInfo.h"

class CSAttrName;
class CSAttrStore;
class CSSymTable;

// The VHDL entity class of a declaration (LRM 93 5.1), also the class named by an
// attribute specification.
enum CSEntityTag : int {
    CSTagNone = 0,
    CSTagEntity,
    CSTagArchitecture,
    CSTagConfiguration,
    CSTagPackage,
    CSTagType,
    CSTagSubtype,
    CSTagProcedure,
    CSTagFunction,
    CSTagConstant,
    CSTagSignal,
    CSTagVariable,
    CSTagComponent,
    CSTagLabel,
    CSTagFile,
    CSTagLiteral,
    CSTagUnits,
    CSTagGroup,
};

// Bits of a symbol's flag word.
enum CSSymbolFlagPos : DWORD {
    CSSymExternal = 0x1,  // belongs to another design unit or was read from a library
    CSSymInvisible = 0x2, // skipped when a lookup gathers homographs
    CSSymEnum = 0x4,      // enumeration literal
    CSSymSubprogram = 0x8,
    CSSymAlias = 0x10,
    CSSymUseItem = 0x20,
    CSSymAccelerated = 0x40, // the subprogram has a built-in implementation
    CSSymElaborated = 0x80,
    CSSymSubprogParam = 0x100,
    CSSymSpecialAlias = 0x200,
    CSSymSliceType = 0x400,
    CSSymDesignUnit = 0x800,
    CSSymType = 0x1000,
    CSSymName = 0x2000,
    CSSymSignal = 0x4000,
    // How an interface object of a subprogram was written: the form is recorded (libraries
    // written before it was kept lack the bit), with its mode and its class written or left
    // to their defaults.
    CSSymInterfaceForm = 0x8000,
    CSSymModeWritten = 0x10000,
    CSSymClassWritten = 0x20000,
    // A deferred constant of a package whose full declaration is in the package body.
    CSSymBodyCompleted = 0x40000,
};

class CSSymbol : public CSObject {
    DECLARE_SERIAL(CSSymbol)

public:
    ~CSSymbol() override = default;

    // A new plain symbol with that name (others, open, all, null of STANDARD).
    static CSSymbol *MakeSpecialSymbol(const char *name);

    void Serialize(CArchive &archive) override;

    // A copy of the symbol; null in the base.
    virtual CSSymbol *Dup() const;
    // Elaboration of the declaration; the base does nothing.
    virtual void Elaborate(CSElabInfo *info);
    virtual int IsOverloadedSymbol() const { return 0; }
    virtual int IsGloballyStatic() const { return 0; }
    virtual int IsLocallyStatic() const { return 0; }
    virtual CSEntityTag GetEntityTag() const { return CSTagNone; }
    // Prints the declaration as VHDL; the base prints nothing.
    virtual void PrintVhdl(std::ostream &out, int indent) const;

    const char *GetNameStr() const { return m_name; }
    // The symbol's name, or "" for none (a symbol read from an archive may have none).
    static const char *NameOf(const CSSymbol *symbol)
    {
        return symbol && symbol->m_name ? symbol->m_name : "";
    }
    void SetName(const char *name);
    DWORD GetId() const { return m_id; }
    void SetId(DWORD id) { m_id = id; }
    CSSymTable *GetSymOwner() const { return m_owner; }
    void SetSymOwner(CSSymTable *owner) { m_owner = owner; }
    CSEId GetEId() const { return m_eid; }
    const CSEId &GetEIdRef() const { return m_eid; }
    void SetEId(const CSEId &eid) { m_eid = eid; }
    int GetLineNo() const { return m_line; }
    void SetLineNo(int line) { m_line = line; }

    // The owner's source file and 16-bit source number; null and 0xFFFF without owner.
    const char *GetSourceFile() const;
    unsigned GetSourceFileNo() const;

    // The attribute specification of attr that applies to this symbol in its region.
    const CSAttrStore *GetAttr(const CSAttrName *attr) const;

    // Overloadable: a named enumeration literal or subprogram that is no character literal.
    int NeedsOverloadedSymbol() const;

    // Elaborates once: nothing when already elaborated (see _ElaborateSafe).
    void ElaborateSafe(CSElabInfo *info);
    const CSEId &GetEIdSafe(CSElabInfo *info);

    // level/2 tabs, then four blanks for an odd level.
    static void IndentVhdl(std::ostream &out, int level);
    // The VHDL word of an entity class; "**NONE**" outside 1 to 17.
    static const char *EntityTagString(CSEntityTag tag);

    void MakeExternal() { SetFlag(CSSymExternal); }
    void MakeInternal() { ClearFlag(CSSymExternal); }
    int IsExternal() const { return GetFlag(CSSymExternal); }
    void MakeInvisible() { SetFlag(CSSymInvisible); }
    int IsInvisible() const { return GetFlag(CSSymInvisible); }
    void MakeEnum() { SetFlag(CSSymEnum); }
    int IsEnumLiteral() const { return GetFlag(CSSymEnum); }
    void MakeSubprogram() { SetFlag(CSSymSubprogram); }
    void ClearSubprogram() { ClearFlag(CSSymSubprogram); }
    int IsSubprogram() const { return GetFlag(CSSymSubprogram); }
    void MakeAlias() { SetFlag(CSSymAlias); }
    int IsAlias() const { return GetFlag(CSSymAlias); }
    void MakeUseItem() { SetFlag(CSSymUseItem); }
    int IsUseItem() const { return GetFlag(CSSymUseItem); }
    void MakeAccelerated() { SetFlag(CSSymAccelerated); }
    int IsAccelerated() const { return GetFlag(CSSymAccelerated); }
    void MakeElaborated() { SetFlag(CSSymElaborated); }
    int IsElaborated() const { return GetFlag(CSSymElaborated); }
    void MakeSubprogParam() { SetFlag(CSSymSubprogParam); }
    int IsSubprogParam() const { return GetFlag(CSSymSubprogParam); }
    void MakeSpecialAlias() { SetFlag(CSSymSpecialAlias); }
    int IsSpecialAlias() const { return GetFlag(CSSymSpecialAlias); }
    void MakeSliceType() { SetFlag(CSSymSliceType); }
    void ClearSliceType() { ClearFlag(CSSymSliceType); }
    int IsSliceType() const { return GetFlag(CSSymSliceType); }
    void MakeDesignUnit() { SetFlag(CSSymDesignUnit); }
    int IsDesignUnit() const { return GetFlag(CSSymDesignUnit); }
    int IsType() const { return GetFlag(CSSymType); }
    int IsName() const { return GetFlag(CSSymName); }
    int IsSignal() const { return GetFlag(CSSymSignal); }
    // The written form of an interface object, which the conformance of a subprogram's
    // declaration and body compares (LRM 93 2.7).
    void MakeInterfaceForm(int modeWritten, int classWritten)
    {
        SetFlag(CSSymInterfaceForm);
        if (modeWritten)
            SetFlag(CSSymModeWritten);
        if (classWritten)
            SetFlag(CSSymClassWritten);
    }
    int HasInterfaceForm() const { return GetFlag(CSSymInterfaceForm); }
    void MarkBodyCompleted() { SetFlag(CSSymBodyCompleted); }
    int IsBodyCompleted() const { return GetFlag(CSSymBodyCompleted); }

    DWORD GetFlags() const { return m_flags; }

protected:
    // Interns the name; the line is the scanner's when the analyser runs.
    explicit CSSymbol(const char *name);
    // Copies all but the owner; during a table duplication the copy is recorded as the
    // copy of its id.
    CSSymbol(const CSSymbol &other);
    CSSymbol(); // dynamic creation
    CSSymbol &operator=(const CSSymbol &) = delete;

    void MakeType() { SetFlag(CSSymType); }
    void MakeName() { SetFlag(CSSymName); }
    void MakeSignal() { SetFlag(CSSymSignal); }

private:
    friend class CSSymbolArray;
    friend class CSDesignUnit; // copies the plain name symbols of a unit

    void SetFlag(CSSymbolFlagPos mask) { m_flags |= mask; }
    void ClearFlag(CSSymbolFlagPos mask) { m_flags &= ~static_cast<DWORD>(mask); }
    int GetFlag(CSSymbolFlagPos mask) const { return (m_flags & mask) ? 1 : 0; }

    // Elaborates unless an elaboration of this symbol is under way already.
    void _ElaborateSafe(CSElabInfo *info);

    const char *m_name = nullptr;  // interned; null for use-clause items
    CSSymTable *m_owner = nullptr; // the region that holds the symbol; not owned
    DWORD m_id = 0;                // unique in a unit's region tree once added; 0 before
    CSEId m_eid;                   // all ones: not elaborated
    DWORD m_flags = 0;             // CSSymbolFlagPos bits
    LONG m_line = 0;               // source line of the declaration
};

// A list of symbols; with the delete flag set it owns them and deletes them last first.
// Read from an archive it holds its members by reference (delete flag 0) whatever flag the
// file stores; a holder that owns the members takes them with AdoptMembers, and lists that
// always own theirs (CSSymHash, CSUseContext) read them as owned.
class CSSymbolArray : public CObArray {
    DECLARE_SERIAL(CSSymbolArray)

public:
    CSSymbolArray() = default;
    ~CSSymbolArray() override;
    CSSymbolArray(const CSSymbolArray &) = delete;
    CSSymbolArray &operator=(const CSSymbolArray &) = delete;

    void Serialize(CArchive &archive) override;

    void SetDeleteFlag(int flag) { m_deleteFlag = static_cast<short>(flag); }
    int GetDeleteFlag() const { return m_deleteFlag; }

    CSSymbol *GetAt(int i) const { return static_cast<CSSymbol *>(CObArray::GetAt(i)); }
    void SetAt(int i, CSSymbol *symbol) { CObArray::SetAt(i, symbol); }
    CSSymbol *&ElementAt(int i) { return reinterpret_cast<CSSymbol *&>(CObArray::ElementAt(i)); }
    void SetAtGrow(int i, CSSymbol *symbol) { CObArray::SetAtGrow(i, symbol); }
    int Add(CSSymbol *symbol) { return CObArray::Add(symbol); }
    int Append(const CSSymbolArray &other) { return CObArray::Append(other); }
    void Copy(const CSSymbolArray &other) { CObArray::Copy(other); }
    void InsertAt(int i, CSSymbol *symbol, int count = 1) { CObArray::InsertAt(i, symbol, count); }
    CSSymbol *operator[](int i) const { return GetAt(i); }
    CSSymbol **GetData() { return reinterpret_cast<CSSymbol **>(CObArray::GetData()); }

    // The symbol of that name searching down from position - 1 (from the last element when
    // position is null); the index found, or -1, goes through position.
    CSSymbol *Lookup(const char *name, int *position) const;
    // The index of the pointer searching from the end; -1 when absent.
    int Lookup(const CSSymbol *symbol) const;

    // A new list with the same delete flag; during a table duplication each member is
    // replaced by its copy.
    CSSymbolArray *Dup() const;
    // Every member but subprogram parameters.
    virtual void PrintVhdl(std::ostream &out, int indent) const;
    // _ElaborateSafe of every member not yet elaborated.
    void Elaborate(CSElabInfo *info);

    // The class every member read from an archive must have; typed lists narrow it.
    virtual const CRuntimeClass *GetMemberClass() const { return RUNTIME_CLASS(CSSymbol); }
    // Nonzero when a member read from an archive may be null.
    virtual int MembersMayBeNull() const { return 0; }

    // The holder of a list just read takes its members over: every member must be an
    // object read from this archive that nobody owns yet (CArchive::Claim), else
    // CArchiveException and nothing is taken. The delete flag is then set.
    void AdoptMembers(CArchive &archive);

protected:
    explicit CSSymbolArray(short deleteFlag) : m_deleteFlag(deleteFlag) {}

    // The archive form (count, one symbol reference per member, the 16-bit delete flag)
    // with members read as references or as owned symbols. The stored flag is read and
    // ignored: the reading class decides what the list owns.
    void SerializeSymbols(CArchive &archive, Elements members);

private:
    short m_deleteFlag = 0; // nonzero: the list owns its members
};

// Whether a symbol read from an archive may be null.
enum class CSRefRule { mayBeNull, required };

// Symbol references: byte 0 and the symbol as an object (null allowed), or, for an
// external symbol, byte 1, the 16-bit extern-unit index and the 32-bit id.
void CSWriteSymbolRef(CArchive &archive, const CSSymbol *symbol);
// Reads a reference to a symbol of the required class (or derived) that the reader does
// not own; slot is the destination. A reference into a unit still being read gives null
// for now and the design unit fills slot once that unit's table is complete, so slot must
// be the final place of the pointer (a member, or the slot of a list that keeps its size).
// With CSRefRule::required a null reference throws CArchiveException.
CSSymbol *CSReadSymbolRefAs(CArchive &archive, const CRuntimeClass *required, CSSymbol **slot,
                            CSRefRule rule = CSRefRule::mayBeNull);
// Reads a symbol that the reader owns from now on: the reference must carry the object
// (byte 0), which no other owner may have taken (CArchive::ReadOwnedObject). Store it at
// once where the owner's destructor deletes it.
CSSymbol *CSReadOwnedSymbolAs(CArchive &archive, const CRuntimeClass *required,
                              CSRefRule rule = CSRefRule::required);

// Reads a reference into a pointer of its declared class cls; each symbol class has an
// overload of CSReadSymbolRef that passes its own run-time class.
template <class T>
void CSReadSymbolRefOf(CArchive &archive, T *&symbol, const CRuntimeClass *cls,
                       CSRefRule rule = CSRefRule::mayBeNull)
{
    static_assert(std::is_base_of_v<CSSymbol, T>, "symbol references point to symbols");
    // Every symbol class derives from CSSymbol alone, so a T* and its CSSymbol* have
    // the same representation and the slot may be filled as a CSSymbol*.
    CSSymbol **slot = reinterpret_cast<CSSymbol **>(&symbol);
    *slot = CSReadSymbolRefAs(archive, cls, slot, rule);
}

// Reads an owned symbol into a member of its declared class cls.
template <class T>
void CSReadOwnedSymbolOf(CArchive &archive, T *&symbol, const CRuntimeClass *cls,
                         CSRefRule rule = CSRefRule::required)
{
    static_assert(std::is_base_of_v<CSSymbol, T>, "symbol references point to symbols");
    symbol = static_cast<T *>(CSReadOwnedSymbolAs(archive, cls, rule));
}

inline void CSReadSymbolRef(CArchive &archive, CSSymbol *&symbol)
{
    CSReadSymbolRefOf(archive, symbol, RUNTIME_CLASS(CSSymbol));
}
