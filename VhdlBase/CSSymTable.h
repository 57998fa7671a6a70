// CSSymTable, one VHDL declarative region, with its hashed symbol list, its child list,
// the scoped lookups and the process-wide name cache, and the duplication maps through
// which region trees are copied for elaboration.
#pragma once

#include <ostream>

#include "Common/CSObject.h"
#include "Platform/CArchive.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"
#include "VhdlBase/CSSymbol.h"

class CSAttrName;
class CSAttrStore;
class CSAttrValues;
class CSCompConf;
class CSCompConfArray;
class CSBitSet;
class CSDesignUnit;
class CSEnumLiteral;
class CSFunctionName;
class CSStatement;
class CSType;
class CSUseContext;
class CSUseItem;

// The symbols of one region in declaration order; from 32 symbols on also in buckets of
// the name's hash, so that a search compares few interned pointers.
class CSSymHash : public CSSymbolArray {
    DECLARE_SERIAL(CSSymHash)

public:
    CSSymHash() = default;
    ~CSSymHash() override;

    void Serialize(CArchive &archive) override;

    // Appends; hashes the list at 32 symbols and rehashes past 8 per bucket.
    void Add(CSSymbol *symbol);
    void Rehash();
    // The newest symbol of that name below position (clamped to the bucket); the index
    // found, or -1, goes back through position. The name is interned (compared, and hashed,
    // by its address).
    CSSymbol *Lookup(const char *name, int &position) const;
    // The index of the pointer in its bucket (or the flat list); -1 when absent.
    int Lookup(const CSSymbol *symbol) const;

    unsigned GetBucketCount() const { return m_bucketCount; }

protected:
    unsigned GetHash(const char *name) const;
    unsigned GetHash(const CSSymbol *symbol) const { return GetHash(symbol->GetNameStr()); }
    const CSSymbolArray *Lookup2(const char *name) const;

private:
    void DropBuckets();

    CSSymbolArray *m_buckets = nullptr; // m_bucketCount lists that do not own their members
    unsigned m_bucketCount = 0;         // 0: not hashed
};

class CSSymTable;

// The child regions of a region; owns them and deletes them last first.
class CSSymTableArray : public CObArray {
    DECLARE_SERIAL(CSSymTableArray)

public:
    CSSymTableArray() = default;
    ~CSSymTableArray() override;
    CSSymTableArray(const CSSymTableArray &) = delete;
    CSSymTableArray &operator=(const CSSymTableArray &) = delete;

    void Serialize(CArchive &archive) override;

    CSSymTable *GetAt(int i) const;
    void SetAt(int i, CSSymTable *table);
    int Add(CSSymTable *table);
    void InsertAt(int i, CSSymTable *table, int count = 1);
    CSSymTable *operator[](int i) const { return GetAt(i); }
};

// A visitor of the symbols of regions (IterateLookup, Iterate).
class CSSymIterLookup {
public:
    CSSymIterLookup() = default;
    CSSymIterLookup(const CSSymIterLookup &) = default;
    CSSymIterLookup &operator=(const CSSymIterLookup &) = default;
    virtual ~CSSymIterLookup() = default;

    // Nonzero stops the walk.
    virtual int ActOnSymbol(CSSymbol *symbol) = 0;
    // Nonzero lets Iterate descend into that child region.
    virtual int ActOnTable(const CSSymTable *table) { return 1; }

    int m_noUse = 0;       // skip the use clauses in IterateLookup
    int m_noEnclosing = 0; // skip the enclosing regions in IterateLookup

protected:
    CSSymIterLookup(int noEnclosing, int noUse) : m_noUse(noUse), m_noEnclosing(noEnclosing) {}
};

// The meaning of a name that Lookup returns. A set of homographs made for this lookup
// belongs to the handle and is deleted with it; a declared symbol is only referred to.
class CSLookupResult {
public:
    CSLookupResult() = default;
    CSLookupResult(CSSymbol *symbol, bool owned) : m_symbol(symbol), m_owned(owned) {}
    CSLookupResult(CSLookupResult &&other) noexcept;
    CSLookupResult &operator=(CSLookupResult &&other) noexcept;
    CSLookupResult(const CSLookupResult &) = delete;
    CSLookupResult &operator=(const CSLookupResult &) = delete;
    ~CSLookupResult();

    CSSymbol *Get() const { return m_symbol; }
    CSSymbol *operator->() const { return m_symbol; }
    explicit operator bool() const { return m_symbol != nullptr; }
    // Nonzero when the handle deletes the symbol (a set made for this lookup).
    bool IsOwned() const { return m_owned; }
    // Hands the symbol to the caller, who then deletes it when IsOwned was true.
    CSSymbol *Release();

private:
    CSSymbol *m_symbol = nullptr;
    bool m_owned = false;
};

class CSSymTable : public CSObject {
    DECLARE_SERIAL(CSSymTable)

public:
    // A region under parent (not entered into the parent's children); with a model, its
    // start line, line span, source number and label are copied.
    CSSymTable(CSSymTable *parent, const CSSymTable *model);
    ~CSSymTable() override;
    CSSymTable(const CSSymTable &) = delete;
    CSSymTable &operator=(const CSSymTable &) = delete;

    void Serialize(CArchive &archive) override;

    // Source position.
    void SetSource();
    void SetSourceInfo(const CSSymTable *other);
    int GetStartLineNo() const { return m_startLine; }
    int GetStartEndNo() const { return m_startLine + m_lineSpan; }
    unsigned GetSourceFileNo() const { return (m_flags >> kSourceShift) & kSourceMask; }
    const char *GetSourceFile() const;

    // Structure.
    void SetParent(CSSymTable *parent, int extend);
    CSSymTable *GetParent() const { return m_parent; }
    CSSymTable *GetChild(int i) const;
    int GetNumChildren() const;
    int IsChild(const CSSymTable *table) const;
    CSSymHash *GetLocalSymbols() const { return m_symbols; }
    int GetLocalSymbolCount() const;
    CSUseContext *GetContext() const { return m_context; }
    CSAttrValues *GetAttrs() const { return m_attrs; }
    CSCompConfArray *GetCompConfs() const { return m_compConfs; }
    const char *GetLabel() const { return m_label; }
    void SetLabel(const char *label);
    void MakeSubprog() { m_flags |= kSubprogFlag; }
    int IsSubprog() const { return (m_flags & kSubprogFlag) ? 1 : 0; }
    int IsExtended() const { return (m_flags & kExtendedFlag) ? 1 : 0; }
    DWORD GetNextId() const { return m_nextId; }

    void AddChild(CSSymTable *child);
    // Hangs a secondary unit's region first under its primary unit's region.
    void AddSpecialChild(CSSymTable *child);
    // Children that this region lists without owning them.
    void AddDummyChild(CSSymTable *child);
    void RemoveDummyChildren();
    // Deletes that direct child.
    void Remove(CSSymTable *child);
    // Closes the region being analysed; returns the parent.
    CSSymTable *PopChild();
    // No declarations, use clauses, component configurations or attribute specifications;
    // a root is never empty.
    int IsEmpty() const;
    // The table's label becomes the label symbol's name (a CSLabelName), or "" with blank.
    static void SetSymTableLabel(CSSymTable *table, const CSSymbol *label, int blank);
    // Puts the instance path (":top:u1:") in front of path and returns its text.
    const char *GetInstName(CString &path) const;
    const char *GetPathName(CString &path) const { return GetInstName(path); }

    // Sets or clears the external flag of every use-clause item and symbol of the subtree.
    void MakeExternal() { SetExternalFlags(true); }
    void MakeInternal() { SetExternalFlags(false); }

    // Append, making the list on first use.
    void AddCompConf(CSCompConf *conf);
    void AddAttr(CSAttrStore *store);
    // The specification of attr that applies to the symbol, or, for a design-unit name or
    // without a symbol, the class-wide one of entityClass (0: any unit class).
    const CSAttrStore *GetAttr(const CSAttrName *attr, const CSSymbol *symbol,
                               int entityClass) const;

    void PrintVhdl(std::ostream &out, int indent) const;
    // Elaborates the declarations, with twoPhases once more those still unelaborated.
    void Elaborate(CSElabInfo *info, int twoPhases);

    // Declaring and finding.
    CSSymbol *Add(CSSymbol *symbol);
    // The visible meaning of a simple name: a symbol or a set of homographs. full zero
    // neither uses the name cache nor the use clauses that name design units.
    CSLookupResult Lookup(const char *name, int full);
    // This region (and the region it extends) only, homographs gathered into set; a set
    // in the result belongs to the caller (it is set itself when set was one).
    CSSymbol *LookupHere(const char *name, CSSymbol *set = nullptr);
    // What the use clauses of this region only make directly visible; a set in the result
    // is the caller's.
    CSSymbol *LookupUse(const char *name);
    // Whether no declaration of that name is visible here and the use clauses in scope make
    // two declarations of it potentially visible that hide each other (not each a subprogram
    // or an enumeration literal), so that neither is directly visible; the clause items of
    // two of them go back.
    bool FindUseClauseConflict(const char *name, const CSUseItem *&first, const CSUseItem *&second);
    // Whether a library or use clause in scope lets name denote a library or a design unit
    // (what Lookup finds when no declaration of that name is visible).
    bool ClausesNameLibraryOrUnit(const char *name);
    CSSymbol *IsSymbolDefined(const char *name, int hash, int followExtended) const;
    int IterateLookup(CSSymIterLookup *visitor);
    int Iterate(CSSymIterLookup *visitor, int recurse);
    CSSymbol *FindSymbolById(DWORD id) const;
    CSSymbol *FindSymbolByEId(const CSEId &eid) const;
    // The newest symbol of this region with that name whose specification of the built-in
    // attribute has the integer value number (an acceleration number); null when none.
    CSSymbol *FindSymbolByBuiltin(const char *name, int number) const;
    CSSymbol *SymbolInTable(const CSSymbol *symbol, int intoChildren, int intoParents,
                            const CSSymTable **where) const;
    // The unit of that name in the library of a USE lib.ALL clause of this region or an
    // enclosing one, the newest clause first; null when none holds it.
    CSDesignUnit *LookForDesignUnit(const char *name) const;
    // Adds a use clause unless this or an enclosing region has one that covers it, in
    // which case the item is deleted.
    void AddUseClause(CSUseItem *item);

    // The override region, whose own symbols Lookup consults first.
    static void SetFakeScope(CSSymTable *table) { m_pTemporaryOverride = table; }
    static CSSymTable *GetFakeScope() { return m_pTemporaryOverride; }
    static void DisableCache();
    static void EnableCache();
    // Empties the name cache, as deleting any region does.
    static void ClearNameCache();
    // While one lives, regions deleted on its thread do not clear the name cache: they are a
    // detached unit's, which no look-up reaches and which cleared the cache when detached; the
    // cache is the analysing thread's, and they are freed on another.
    class NameCacheLeftAlone {
    public:
        NameCacheLeftAlone() { s_leaveNameCache = true; }
        ~NameCacheLeftAlone() { s_leaveNameCache = false; }
        NameCacheLeftAlone(const NameCacheLeftAlone &) = delete;
        NameCacheLeftAlone &operator=(const NameCacheLeftAlone &) = delete;
    };
    // Keeps the name cache true when the region closes.
    void ClearCacheForChild() const;

    // The 251-value name hash of the region signatures; a null name hashes to 0.
    static int SignatureHash(const char *name);

    // Duplication: copies this region and its subtree and opens a duplication, during
    // which copy constructors map what they refer to; DupDone closes it.
    CSSymTable *Dup(CSSymbol *unitSymbol, CSSymbol *secondarySymbol) const;
    static void DupDone();
    // Until the next DupDone, the copy refers to replacement wherever it refers to symbol, a
    // symbol outside the copied tree (the label of a generate in a copy of one iteration).
    static void RenameWhileDuplicating(const CSSymbol *symbol, CSSymbol *replacement);
    static CSSymbol *SymbolMap(CSSymbol *symbol);
    static CSType *TypeMap(CSType *type);
    static CSSymTable *SymbolTableMap(CSSymTable *table);
    static CSStatement *StatementMap(const CSStatement *statement);
    static void SetStatementMap(const CSStatement *old, CSStatement *copy);

    static int *CSLexerLineNum;              // the scanner's line while the analyser runs
    static const char *CSLexerFileName;      // the file being analysed
    static CSSymTable *m_pTemporaryOverride; // the override region, or null
    static int SymbolMapAvailable;           // 1 while a duplication is open
    // A NameCacheLeftAlone lives on this thread.
    static thread_local bool s_leaveNameCache;

    // The predefined types and symbols of package STANDARD, set while CSInitializeStdLibs
    // builds it and cleared when the std library goes.
    static CSType *IntegerType;
    static CSType *NaturalType;
    static CSType *PositiveType;
    static CSType *RealType;
    static CSType *BooleanType;
    static CSEnumLiteral *True;
    static CSEnumLiteral *False;
    static CSType *CharType;
    static CSType *StringType;
    static CSType *BitType;
    static CSType *Bit_vectorType;
    static CSType *TimeType;
    static CSType *DelayLengthType;
    static CSType *SeverityLevelType;
    static CSType *FileOpenKind;
    static CSType *FileOpenStatus;
    static CSSymbol *Others;
    static CSSymbol *Open;
    static CSSymbol *All;
    static CSSymbol *Null;
    static CSFunctionName *BitNot;  // the implicit "not" of BIT
    static CSFunctionName *BoolNot; // the implicit "not" of BOOLEAN
    static CSAttrName *Builtin;     // the attribute that marks built-in subprograms
    // The universal "*" and "/" of mixed operands (LRM 93 7.5): reached only through
    // these, never by a lookup.
    static CSFunctionName *UMultRealInt;
    static CSFunctionName *UMultIntReal;
    static CSFunctionName *UDivRealInt;

protected:
    CSSymTable(); // dynamic creation

private:
    friend class CSSymbol;

    static constexpr DWORD kSubprogFlag = 0x1;
    static constexpr DWORD kExtendedFlag = 0x2;
    static constexpr int kSourceShift = 2;
    static constexpr DWORD kSourceMask = 0xFFFF;

    void SetSourceFileNo(unsigned number);
    void SetExternalFlags(bool external);
    CSSymTable *GetRoot();
    void SetSignatureBit(int hash);
    void RebuildSignature();
    void ApplyAttributeSpecs(CSSymbol *symbol);
    void _GetPath(CString &text) const;
    int CoversUseClause(const CSUseItem *item) const;

    class UseCandidates;
    class ExportedSets;

    CSSymbol *_LookupHere(const char *name, int hash, CSSymbol *set);
    // What this region declares under name for a use clause that names its unit: a
    // declaration, or a set of homographs that the region keeps while its declarations and
    // their external marks stay as they are (owned false), or a set made for this lookup
    // (owned true).
    CSSymbol *_LookupExported(const char *name, int hash, bool &owned);
    void DropExportedSets();
    // The declarations of this region and the enclosing ones, inner first, up to the first
    // one that cannot be overloaded; set gathers the homographs.
    CSSymbol *_LookupDeclared(const char *name, int hash, CSSymbol *set);
    // Adds what the use clauses of this region that name packages or their items make
    // potentially visible, the newest clause first.
    void _LookupUse(const char *name, int hash, UseCandidates &found);
    CSSymbol *_LookupLibraryNames(const char *name);
    // The newest item of this region's clauses that names a library or a design unit called
    // name, among the items for which take holds; null when none.
    template <class Take> CSUseItem *ClauseNaming(const char *name, Take take);
    // The regions whose use clauses apply here, the outermost first.
    template <class Visit> void ForEachUseRegion(Visit visit);
    void GatherUseCandidates(const char *name, int hash, UseCandidates &found);
    CSSymbol *_Lookup(const char *name, int hash, int full);

    void SerializeSource(CArchive &archive);

    // Duplication.
    static void RecordSymbolCopy(const CSSymbol &original, CSSymbol *copy);
    CSSymTable *CreateSkeleton(const CSSymTable *newParent) const;
    void DuplicateSymbols(const CSSymTable *from, int renumber);
    // Widens [lowest, highest] to the ids of this region's and its subtree's symbols,
    // the unit's two name symbols aside.
    void GetOwnIdRange(DWORD &lowest, DWORD &highest) const;

    const char *m_label = nullptr;  // interned statement label; not owned
    CSSymHash *m_symbols = nullptr; // owns the symbols
    CSSymTableArray *m_children = nullptr;
    CSUseContext *m_context = nullptr;      // use-clause items, owned
    CSAttrValues *m_attrs = nullptr;        // attribute specifications, owned
    CSCompConfArray *m_compConfs = nullptr; // component configurations, owned
    CSSymTable *m_parent = nullptr;         // not owned; null for a root
    CSBitSet *m_signature = nullptr;        // bit h: a symbol whose name hashes to h is here
    ExportedSets *m_exported = nullptr;     // _LookupExported's sets, owned; null when none
    DWORD m_nextId = 2;                     // only the root's counter is used
    LONG m_startLine = 0;
    LONG m_lineSpan = 0;                         // last line minus start line
    DWORD m_flags = kSourceMask << kSourceShift; // subprogram, extended, source number
};

// What a copy constructor stores for a symbol it refers to but does not own: the copy in
// a running table duplication, otherwise the same symbol.
template <class T> T *CSMapWhileDuplicating(T *symbol)
{
    return CSSymTable::SymbolMapAvailable ? static_cast<T *>(CSSymTable::SymbolMap(symbol))
                                          : symbol;
}
