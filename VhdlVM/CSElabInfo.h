// Elaboration records: the element id of a storage location, the unit table through which
// the intermediate code reaches frames, the record of one instance, package set or
// subprogram with its frame of 32-bit slots and its code sections, and the run-time
// objects made for an instance.
#pragma once

#include <cstring>
#include <memory>
#include <ostream>
#include <unordered_map>
#include <vector>

#include "Common/CSBitSet.h"
#include "Platform/BaseTypes.h"
#include "Platform/CArray.h"
#include "Platform/CList.h"
#include "Platform/CString.h"
#include "VhdlVM/CSCodeHeap.h"
#include "VhdlVM/CSRTComposite.h"

class CSArchitecture;
class CSCode;
class CSCodeStream;
class CSCompInst;
class CSElabInfo;
class CSEnumType;
class CSExpr;
class CSName;
class CSProcedureName;
class CSProcess;
class CSRTComponent;
class CSRTSearchFilter;
class CSRTProcessBase;
class CSRTSignal;
class CSRTSource;
class CSCharPtrToElabMap;
class CSSdfCell;
class CSSdfInstPath;
class CSSdfSpec;
class CSSdfSpecArray;
class CSStatement;
class CSSymbol;
class CSSymTable;
class CSType;
class CSVitalObject;
class CSVitalObjects;

// A 32-bit element id: a 16-bit unit number in the high half and a signed 16-bit slot in
// the low half; a negative slot is a stack item. All 32 bits set is the id of something
// not elaborated. The absence of a target is said by passing the object NullId itself.
class CSEId {
public:
    static constexpr DWORD kNone = 0xFFFFFFFFu;

    constexpr CSEId() = default;
    constexpr CSEId(int unit, int slot)
        : m_value((static_cast<DWORD>(unit & 0xFFFF) << 16) | static_cast<DWORD>(slot & 0xFFFF))
    {
    }
    static constexpr CSEId FromValue(DWORD value)
    {
        CSEId id;
        id.m_value = value;
        return id;
    }

    constexpr DWORD GetValue() const { return m_value; }
    constexpr int GetUnit() const { return static_cast<int>(m_value >> 16); }
    constexpr int GetSlot() const { return static_cast<int16_t>(m_value & 0xFFFF); }
    constexpr int GetId() const { return GetSlot(); }
    void SetUnit(int unit) { *this = CSEId(unit, GetSlot()); }
    void SetId(int slot) { *this = CSEId(GetUnit(), slot); }
    constexpr bool IsNull() const { return m_value == kNone; }
    constexpr bool IsElaborated() const { return m_value != kNone; }
    constexpr bool IsStackId() const { return GetSlot() < 0; }
    // By identity: only NullId itself, never an equal id built elsewhere.
    bool IsNullId() const { return this == &NullId; }
    static bool IsNullId(const CSEId &id) { return &id == &NullId; }
    static const CSEId &GetNullId() { return NullId; }

    friend constexpr bool operator==(const CSEId &a, const CSEId &b)
    {
        return a.m_value == b.m_value;
    }

    // The end of a temporary's life: nothing for a variable id; for a stack id, _Done.
    void Done(CSElabInfo *record, int freeComposite, int oneMore) const;
    // The composite is freed when the expression's type is an array or record type.
    void Done(CSElabInfo *record, const CSExpr *expr, int oneMore) const;
    // With freeComposite, adds the release of the composite in the id's slot to the
    // record's current section; then releases the stack item at the id's slot, or at the
    // slot before it with oneMore (items that start with a signal slot).
    void _Done(CSElabInfo *record, int freeComposite, int oneMore) const;

    static const CSEId NullId; // all bits set

private:
    DWORD m_value = kNone;
};

// One entry of the unit table: the 32,768 frame slots that a one-word slot operand
// reaches from the entry's slot 0. A record is the entry of its frame's first unit; each
// further unit of the frame has an entry of this class, owned by its record.
class CSElabInfoBase {
public:
    // Slots of one unit: a signed 16-bit slot word reaches 0 .. 32,767 from slot 0.
    static constexpr int kUnitSlots = 32768;
    static constexpr int kUnitShift = 15;
    // Unit numbers are 16-bit words of the code, and the table holds at most this many.
    static constexpr int kMaxUnits = 32768;

    // The entry of unit index unitIndex of owner's frame.
    CSElabInfoBase(CSElabInfo *owner, int unitIndex);
    CSElabInfoBase(const CSElabInfoBase &) = delete;
    CSElabInfoBase &operator=(const CSElabInfoBase &) = delete;

    // A record first releases the composites of its frame; then the object is deleted.
    void DeleteEInfo();
    // Deletes every record that deletes itself (auto-delete), the last made first,
    // releasing their composites; empties the unit table and the global connections.
    static void DeleteAllEInfos();

    // Address of slot 0 of this unit; negative slots below it form the stack area.
    DWORD *GetVarData() const { return m_pVarData; }
    // The block holding the frame (records only).
    DWORD *GetFrameStart() const { return m_pFrameBlock; }
    // The record this unit belongs to.
    CSElabInfo *GetParent();
    // The unit number of this entry.
    int GetUnitId() const;
    int GetUnitIndex() const { return m_nUnitIndex; }
    // Re-points the entry at unit index index of the frame whose slot 0 is frame.
    void ResetVarPtr(DWORD *frame, int index);
    bool IsMultiUnit() const { return m_bMultiUnit != 0; }

    // A subprogram's frame block is free for the next call: set when a call's result has
    // been copied and no other activation is saved, cleared by the call that takes it.
    bool IsFrameFree() const { return (m_nFlags & kFrameFree) != 0; }
    void SetFrameFree() { m_nFlags |= kFrameFree; }
    void ClearFrameFree() { m_nFlags &= ~kFrameFree; }
    bool IsAutoDelete() const { return (m_nFlags & kAutoDelete) != 0; }
    // The record's owner (an architecture) deletes it, not DeleteAllEInfos.
    void ClearAutoDelete() { m_nFlags &= ~kAutoDelete; }
    bool HasGlobalConns() const { return (m_nFlags & kHasGlobalConns) != 0; }
    void SetHasGlobalConns() { m_nFlags |= kHasGlobalConns; }
    bool IsOwnerOfData() const { return (m_nFlags & kOwnsData) != 0; }

    // The entry that owns unit number unit now, or null for a unit nobody owns.
    static CSElabInfoBase *GetElabInfo(int unit);
    // Size of the unit table: every unit number handed out so far is below it.
    static int GetNumElabs() { return m_pAllElabs.GetSize(); }
    // The table's element array. It moves only when a unit number is handed out, never
    // while code runs, so the interpreter reads it once at entry.
    static CSElabInfoBase *const *GetAllElabInfos() { return m_pAllElabs.GetData(); }
    // Address of a slot of a unit (negative slots included).
    static DWORD *GetData(int unit, int slot) { return GetElabInfo(unit)->m_pVarData + slot; }
    static DWORD *GetData(const CSEId &id) { return GetData(id.GetUnit(), id.GetSlot()); }

    virtual ~CSElabInfoBase();

protected:
    static constexpr DWORD kAutoDelete = 0x1;
    static constexpr DWORD kHasGlobalConns = 0x4;
    static constexpr DWORD kOwnsData = 0x8;
    static constexpr DWORD kFrameFree = 0x10;

    CSElabInfoBase() = default;

    // A fresh unit number for record, never handed out before in this process. More than
    // kMaxUnits is a counted abort (not supported) at the record's region; -1 is returned
    // when the exit function returns.
    static int GetNextUnit(const CSElabInfo &record);
    // Makes entry the owner of the unit (null: nobody). Inline: every process run installs
    // its record through it.
    static void SetElabInfo(int unit, CSElabInfoBase *entry)
    {
        if (unit >= 0 && unit < m_pAllElabs.GetSize())
            m_pAllElabs.GetData()[unit] = entry;
    }
    // Forgets every owner (the end of a run).
    static void ClearAllElabs() { m_pAllElabs.RemoveAll(); }

    DWORD *m_pVarData = nullptr;    // slot 0 of this unit, inside its record's frame block
    DWORD *m_pFrameBlock = nullptr; // the frame's block; records only
    CSElabInfo *m_pOwner = nullptr; // the record of a further unit; null in a record
    int16_t m_nUnitIndex = 0;       // index of this unit in its frame
    uint8_t m_bMultiUnit = 0;       // the frame spans several units
    DWORD m_nFlags = kAutoDelete | kOwnsData | kFrameFree;

private:
    static CArray<CSElabInfoBase *, CSElabInfoBase *> m_pAllElabs; // owner of each unit
    static int m_nNextUnit; // next unit number to hand out; never reset
};

// The elaboration pass over a region's declarations.
enum CSElabPhase : int { CSElabPhase_First = 0, CSElabPhase_Second = 1 };

// The code sections of a record.
enum CSCodeSection : int { CSSection_Prolog = 0, CSSection_Body = 1, CSSection_Epilog = 2 };

// What the records of one instance share: its region, name, frame bookkeeping, code
// sections and the unit or subprogram it was made for. Reference-counted.
class CSElabInfoData {
public:
    enum { kSections = 3 }; // 0 prolog, 1 body, 2 epilog

    CSElabInfoData(CSSymTable *symTable, const char *name);
    // The copy of an unshared duplicate: the frame bookkeeping, not the code.
    CSElabInfoData(const CSElabInfoData &other);
    CSElabInfoData &operator=(const CSElabInfoData &) = delete;
    ~CSElabInfoData();

    void Ref() { ++m_nRefCount; }
    // Deletes the data when the last sharer lets go.
    void Deref()
    {
        if (--m_nRefCount == 0)
            delete this;
    }
    CSSymTable *GetSymTable() const { return m_pSymTable; }
    void SetSymTable(CSSymTable *table) { m_pSymTable = table; }
    const char *GetSimpleName() const { return m_pSimpleName; }

    CSSymTable *m_pSymTable;                // the region elaborated into the record; not owned
    CString m_pSimpleName;                  // unit, subprogram or "*global*" name
    int m_nStackDepth = 0;                  // slots reserved below the frame pointer
    int m_nUsedSlots = 0;                   // next free absolute variable slot
    int m_nStackSize = 0;                   // stack words below the frame pointer in the block
    int m_nMaxStackDepth = 0;               // the peak depth: a re-entered subprogram's stack
    int m_nMaxStackDepth2 = 0;              // the peak depth again: the trimmed frame's stack
    int m_nVarCapacity = 0;                 // variable slots in the block
    int m_nFrameSize = 0;                   // words of the block
    CSBitSet m_ConstSlots;                  // slots of pooled constant words
    CSBitSet m_SignalSlots;                 // slots holding a signal (its value follows)
    CSBitSet m_CompositeSlots;              // slots holding a composite the frame owns
    CSBitSet m_FileSlots;                   // slots holding file objects
    CSBitSet m_AccessSlots;                 // slots holding access values
    std::vector<uint8_t> m_aStackItemSizes; // item size by stack position
    CSBitSet m_FreeStackItems;              // released positions below the top
    int m_nPhase = CSElabPhase_First;
    std::vector<int16_t> m_aUnits;          // unit numbers by unit index
    std::vector<int16_t> m_aScalarSigSlots; // slots mirroring a scalar signal's value
    void *m_pUnitOrSubprogram = nullptr;    // CSArchitecture or CSProcedureName; not owned
    int16_t m_nKind = 0;                    // 1 subprogram, 2 architecture, 0 neither
    int16_t m_bNoLineMarkers = 0;
    CSCodeWords m_aCode[kSections];                     // generated words per section
    std::unique_ptr<CSCodeStream> m_aStream[kSections]; // instructions not yet generated
    int m_nCurSection = CSSection_Prolog;
    const short *m_pCombinedCode = nullptr; // where a call of the subprogram enters
    CSProcess *m_pEnclosingProcess = nullptr;
    int m_nRefCount = 1;
    int16_t m_nOwnUnit = -1;      // unit number of unit index 0
    int16_t m_nLastUnitIndex = 0; // highest unit index of the frame
    // The pooled constant slots by the word they hold, each list ascending.
    std::unordered_map<DWORD, std::vector<int>> m_ConstSlotsByWord;
};

// The run-time objects made for an instance: its processes (owned by the kernel, listed
// here for duplication and the hierarchy), its component records and VITAL objects (both
// owned), and the map from instance labels to records that SDF annotation builds.
class CSArchElabData {
public:
    CSArchElabData() = default;
    CSArchElabData(const CSArchElabData &) = delete;
    CSArchElabData &operator=(const CSArchElabData &) = delete;
    virtual ~CSArchElabData();

    // The label map of the component instances, while SDF annotation runs
    // (Sdf/CSElabInfoSdf.cpp): made when there are components and none exists yet.
    void CreateCompMap();
    void DestroyCompMap();
    CSCharPtrToElabMap *GetCompMap() const { return m_pCompMap; }
    // The instance of an interned label: through the map, else by the component list.
    CSElabInfo *LookupComp(const char *label) const;

    std::vector<CSRTProcessBase *> m_aProcesses;
    std::vector<CSRTComponent *> m_aComponents;
    std::unique_ptr<CSVitalObjects> m_pVitalObjects;
    CSCharPtrToElabMap *m_pCompMap = nullptr; // owned; only while an annotation runs
};

// The elaboration record of one instance, the packages ("*global*") or one subprogram:
// its frame of 32-bit slots (a stack area below slot 0), the data shared with its
// duplicates, its place in the hierarchy and its run-time objects.
class CSElabInfo : public CSElabInfoBase {
public:
    // A record with fresh shared data, a unit number of its own (installed) and a frame
    // of slots variable slots (16 when 0 or less) and 4 stack slots.
    CSElabInfo(CSSymTable *symTable, int, const char *name, int slots);
    // A duplicate: with share set it shares the source's data, else it gets a copy of it.
    // It has a copy of the source's block under the same unit numbers and is installed.
    CSElabInfo(const CSElabInfo &source, int share);
    ~CSElabInfo() override;

    // Every live record in creation order.
    static const std::vector<CSElabInfo *> &GetAllElabs() { return AllElabs; }

    // -------------------------------------------------------------------------------
    // Shared data, hierarchy and state
    CSElabInfoData *GetData() const { return m_pData; }
    CSSymTable *GetSymTable() const { return m_pData->m_pSymTable; }
    CSSymTable *GetScope() const { return GetSymTable(); }
    const char *GetName() const { return m_pData->GetSimpleName(); }
    void SetHierParent(CSElabInfo *parent, const char *label);
    CSElabInfo *GetHierParent() const { return m_pHierParent; }
    const char *GetLabel() const { return m_pLabel.IsEmpty() ? nullptr : m_pLabel.c_str(); }
    // Puts the path form of the hierarchy down to this record in front of path, and a
    // colon when the text does not then start with one; returns the text. From the top
    // down, each level is its instance label, or for an unlabelled architecture level (the
    // top) its entity name, followed by a colon: ":tb:u1:blk:u2:". Unlabelled levels that
    // are not architectures (subprograms, the packages) add nothing. LRM 93 14.1
    const char *GetPathName(CString &path) const;
    // The same in the instance form: a labelled architecture level is the label, "@" and
    // the architecture's full name, the unlabelled top the full name: ":tb(behav):u1@dut(rtl):".
    const char *GetInstName(CString &path) const;
    void SetArch(CSArchitecture *arch);
    bool IsArch() const { return m_pData->m_nKind == 2 && m_pData->m_pUnitOrSubprogram; }
    CSArchitecture *GetArch() const;
    void SetSubprogram(CSProcedureName *subprogram);
    bool IsSubprogram() const { return m_pData->m_nKind == 1 && m_pData->m_pUnitOrSubprogram; }
    CSProcedureName *GetSubprogram() const;
    void SetEnclosingProcess(CSProcess *process) { m_pData->m_pEnclosingProcess = process; }
    CSProcess *GetEnclosingProcess() const { return m_pData->m_pEnclosingProcess; }
    int GetPhase() const { return m_pData->m_nPhase; }
    void ResetPhase() { m_pData->m_nPhase = CSElabPhase_First; }
    // 0 when in the second pass already; otherwise enters it and returns 1, so that a
    // loop "elaborate, then again while NextPhase()" runs exactly two passes.
    int NextPhase();
    void SuppressLineMarkers() { m_pData->m_bNoLineMarkers = 1; }
    void EnableLineMarkers() { m_pData->m_bNoLineMarkers = 0; }
    bool AreLineMarkersEnabled() const { return !m_pData->m_bNoLineMarkers; }
    // The unit number of the frame's slot 0: operands there are written in the short form.
    int GetCurrentUnit() const { return m_pData->m_nOwnUnit; }
    const std::vector<CSElabInfoBase *> &GetAllEInfos() const { return m_aAllEInfos; }

    // -------------------------------------------------------------------------------
    // The unit table
    //
    // Makes this record the owner of its unit numbers, so that code naming them reaches
    // this frame (a duplicate installs itself before its code runs). A record of one unit
    // does it from its own fields, without reading its unit and entry lists: every process
    // run installs its record.
    void InstallFrame()
    {
        if (!m_bMultiUnit && m_nFirstUnit >= 0)
            SetElabInfo(m_nFirstUnit, this);
        else
            InstallUnits();
    }
    // Installs a record for a scope; the previous owners of its unit numbers come back at
    // its end, an exception included.
    class InstalledScope {
    public:
        explicit InstalledScope(CSElabInfo &record)
            : m_record(record), m_previous(record.OwnersOfUnits())
        {
            record.InstallFrame();
        }
        ~InstalledScope() { m_record.ReinstallOwners(m_previous); }
        InstalledScope(const InstalledScope &) = delete;
        InstalledScope &operator=(const InstalledScope &) = delete;

    private:
        const CSElabInfo &m_record;
        const std::vector<CSElabInfoBase *> m_previous;
    };
    // The record owning the id's unit and the id's absolute slot in its frame.
    static CSElabInfo *GetElabInfo(const CSEId &id, int &absolute);
    int AbsIdToUnit(int absolute) const { return m_pData->m_aUnits[absolute >> kUnitShift]; }
    static int AbsIdToId(int absolute) { return absolute & (kUnitSlots - 1); }
    CSEId AbsToEId(int absolute) const { return CSEId(AbsIdToUnit(absolute), AbsIdToId(absolute)); }

    // -------------------------------------------------------------------------------
    // Ids and storage, all in this record's frame
    //
    // n slots of a variable or constant; a variable outside a subprogram gets one slot
    // more in front for its monitor object. The first slot taken is 0.
    CSEId GetNextVarId(int n, const CSName *name);
    // A signal object slot and n value slots; the id names the first value slot.
    CSEId GetNextSignalId(int n);
    // n pooled constant words: equal words already pooled share their slots.
    CSEId GetNextConstId(int n, const DWORD *words);
    // A stack item of n slots (fewer than 128), a released item of that size reused.
    CSEId GetNextStackId(int n);
    // Releases the stack item at slot; nothing for a variable slot.
    void PopId(int slot);
    // Advances an id by n slots, into the neighbouring unit of the same frame.
    static void IncrementId(CSEId &id, int n);
    // The current stack depth, negated.
    int GetMaxStackId() const { return -m_pData->m_nStackDepth; }
    int GetUsedSlots() const { return m_pData->m_nUsedSlots; }
    void MarkComposite(const CSEId &id);
    void MarkFileVar(const CSEId &id);
    void MarkAccessVar(const CSEId &id);
    static int IsConstant(const CSEId &id);
    static int IsSignal(const CSEId &id);
    int IsComposite(const CSEId &id) const;
    int IsFileVar(const CSEId &id) const;
    int IsAccessVar(const CSEId &id) const;
    // Records a slot that mirrors the value of the scalar signal in the slot before it.
    void AddScalarSigObject(int slot);
    DWORD *GetFrameData(int i) const { return m_pVarData + i; }
    DWORD *GetFrameVarData(int i) const { return m_pVarData + i; }
    DWORD *GetFrameStackData(int i) const { return m_pVarData + i; }
    // Variable slots of the frame.
    int GetFrameSize() const { return m_pData->m_nVarCapacity; }
    // Slots of the stack area below slot 0.
    int GetStackSize() const { return m_pData->m_nStackSize; }
    // Adds varSlots variable and stackSlots stack slots and room to grow; the frame may
    // move (only while code is generated, never while it runs).
    void GrowFrameData(int varSlots, int stackSlots);
    // Trims the block to the used slots and the peak stack depth.
    void FreeExtraSpace();

    // -------------------------------------------------------------------------------
    // Frames of re-entered subprograms. A subprogram's record serves every call; while
    // one activation is suspended (a process waits inside it) or recursing, each further
    // activation gets a block of its own and the others are saved.
    //
    // Before a call: uses the installed block when it is free, else _PushNewFrame.
    void PushNewFrame(int copyStack)
    {
        if (IsFrameFree())
            ClearFrameFree();
        else
            _PushNewFrame(copyStack);
    }
    // A fresh block initialised from the one in use (its variable slots, with copyStack
    // its stack area too), which is saved.
    void _PushNewFrame(int copyStack);
    // After a call: frees the activation's block frame and reinstalls the saved frame
    // savedFrame (null: the last saved); with nothing saved the block stays installed,
    // free for the next call.
    void DeleteFrame(DWORD *frame, DWORD *savedFrame)
    {
        if (!HasSavedFrames())
            SetFrameFree();
        else
            _DeleteFrame(frame, savedFrame);
    }
    // frame must be the current frame ("corrupted stack"); a saved frame that is not
    // there is the internal error "Could not find frame ptr".
    void _DeleteFrame(DWORD *frame, DWORD *savedFrame);
    // A subprogram calling itself: the callee's activation gets a block of its own and
    // becomes current; the caller's block is returned for the call's return record to keep.
    // Its frame stays out of the saved frames: the return record holds it, so a recursion
    // costs no bookkeeping here. The variable slots are the caller's (the record's constants
    // among them); the stack area holds only temporaries, which the code writes before it
    // reads them, and the arguments, which the call copies from the caller's frame: a block
    // from the list keeps its stack area as the last activation left it, a new one gets the
    // caller's. Both ends of a recursive call are inline: the interpreter runs them at every
    // level (forced: the compiler's own choice for the dispatch loop changes with the size of
    // the loop).
    [[gnu::always_inline]] DWORD *EnterRecursion()
    {
        const int depth = m_pData->m_nMaxStackDepth;
        const int used = m_pData->m_nUsedSlots;
        const int words = depth + used;
        DWORD *block = m_pRecursionBlocks;
        if (block && words == m_nRecursionWords) {
            m_pRecursionBlocks = NextRecursionBlock(block, words);
            --m_nRecursionBlocks;
            CopyFrameWords(block + depth, m_pVarData, used);
        } else {
            block = NewRecursionBlock(words);
            std::memcpy(block, m_pVarData - depth, sizeof(DWORD) * static_cast<size_t>(words));
        }
        DWORD *caller = m_pFrameBlock;
        m_pFrameBlock = block;
        m_pVarData = block + depth;
        if (m_bMultiUnit)
            ResetFramePointers();
        return caller;
    }
    // The caller's frame may have been written a word at a time just before the call: a copy
    // in wider loads that spans such pending stores cannot take their values from them and
    // waits until they are written. Word by word every load is forwarded; the volatile read
    // keeps the compiler from making the loop a call of memcpy or widening it.
    [[gnu::always_inline]] static void CopyFrameWords(DWORD *to, const DWORD *from, int words)
    {
        const volatile DWORD *source = from;
        for (int i = 0; i < words; ++i)
            to[i] = source[i];
    }
    // That call returns: the caller's block and frame are current again. The block of the
    // activation that returned (returnedFrame, which must be current: else the internal
    // error "corrupted stack") goes on the record's list of recursion blocks, where its
    // frame stays as it is until the next recursive call: the result copy reads it first.
    void LeaveRecursion(DWORD *callerBlock, DWORD *callerFrame, const DWORD *returnedFrame)
    {
        if (returnedFrame != m_pVarData) {
            RecursionStackCorrupted();
            return;
        }
        KeepRecursionBlock(m_pFrameBlock);
        m_pFrameBlock = callerBlock;
        m_pVarData = callerFrame;
        if (m_bMultiUnit)
            ResetFramePointers();
    }
    // Makes frame current again (an activation resumes), then reloads the slots that
    // mirror scalar signals from their signals.
    void RestoreFrame(DWORD *frame);
    // Reloads the slots of frame (a recursion's caller, held by its return record) that
    // mirror scalar signals from their signals.
    void ReloadScalarSignals(DWORD *frame);
    bool HasSavedFrames() const { return !m_aSavedFrames.empty(); }

    // -------------------------------------------------------------------------------
    // Composites and search
    //
    // Adds the release of every composite slot, in ascending order, to the current section.
    void FreeComposites();
    // Releases the composites of the frame now (not for a subprogram's record).
    void FreeCompositesNow();
    // Releases the composites that the composite slots of frame, an activation's frame of
    // this record, hold, clearing each slot: for a procedure's activation that will never
    // return (its process is deleted while it waits), as its return would have.
    void ReleaseFrameComposites(DWORD *frame);
    // The record elaborated for the table or an enclosing one; null when none.
    static CSElabInfo *FindElabInfo(const CSSymTable *table);
    static CSElabInfo *FindElabInfo(const CSSymbol *symbol);
    // Elaborates a symbol used before its declaration was elaborated; 1 when it is
    // elaborated afterwards, else the internal error "Failed to elaborate '%s'" and 0.
    static int HandleForwardReference(CSSymbol *symbol);

    // -------------------------------------------------------------------------------
    // Code sections (0 prolog, 1 body, 2 epilog)
    int GetCurCodeSection() const { return m_pData->m_nCurSection; }
    // Returns the previous section.
    int SetCurCodeSection(int section);
    // The current section's code words.
    CSCodeWords *GetCodeForCurSection()
    {
        return &m_pData->m_aCode[m_pData->m_nCurSection];
    }
    const CSCodeWords *GetCodeForCurSection() const
    {
        return &m_pData->m_aCode[m_pData->m_nCurSection];
    }
    // True when the section has no pending instruction.
    bool IsSectionEmpty(int section) const;
    // Appends one word to the current section's code; instruction objects emit through it.
    void AddCode(short word) { GetCodeForCurSection()->Add(word); }
    // Overwrites word index of the current section's code.
    void SetCode(int index, short word) { GetCodeForCurSection()->SetAt(index, word); }
    // The number of words of the current section's code so far.
    int GetCodePos() const { return GetCodeForCurSection()->GetSize(); }
    // Appends the two words of a 32-bit jump offset, zero until patched; returns the index
    // of the first.
    int ReserveForJump();
    // The current section's pending instructions, made empty when there are none.
    CSCodeStream *GetCodeStream();
    // Inserts the instruction after the insertion point of the current section's stream
    // (at its head when there is none) and makes it the insertion point; returns its
    // position. The stream owns it from now on.
    POSITION AddCode(CSCode *code);
    // Generates the current section into its emptied code array, registering statement
    // markers for the body section and for subprograms, and drops the stream.
    void GenCode();
    // Empties the current section's code and gives it an empty stream.
    CSCodeStream *RestartCodeStream();
    // Ends the current section with 975, generates it and hands its code array to the
    // caller; the section starts again empty.
    CSCodeWords *RestartCode();
    // Ends the current section's stream with 975 after its insertion point, generates it
    // and makes its code the entry of calls (a subprogram's body and declarations).
    void CombineCode();
    const short *GetCombinedCode() const { return m_pData->m_pCombinedCode; }
    // Generates and runs the prolog instructions gathered so far in this frame, then
    // empties the prolog section.
    void ConsumePrologCode();
    // Runs the current section's code in this frame, installed for the run; the previous
    // owner of the units is installed again afterwards, after an exception too.
    void ExecuteCode();
    // Runs the epilog code of every record, the last made first, each installed.
    static void ConsumeEpilogCode();

    // Markers: nothing while markers are suppressed or CSGlobalOptionNoMarkers is set.
    void AddMarker(const CSStatement *statement);
    void AddMarker(const CSSymbol *symbol);
    void ForceMarker(const CSStatement *statement);

    // After a variable assignment: the monitor instruction 946 for a variable whose
    // frame is not a subprogram's.
    static void DoVariableAssignMonitor(const CSExpr *target, CSElabInfo *record);
    // The declared object at the base of an assignment target: prefixes are followed to
    // their base name, an object alias to the expression it stands for; null when the
    // base is no name (a function call).
    static const CSName *TargetObject(const CSExpr *target);
    // Marks the declared signal that the name reads (through aliases) as read by code: a
    // wire may collapse only into a signal that nothing reads (CSRTSignal::AbsorbWire).
    static void NoteSignalRead(const CSExpr *name);

    // Elaboration-time values of expressions (port connection).
    //
    // The signal object in the slot before the id; none is the internal error "Could not
    // find signal for actual".
    static CSRTSignal *GetSignalScalar(const CSEId &id);
    // The signal of a name that denotes an object; otherwise the expression's code, made
    // with signal references after a marker of the statement (when given), runs at once
    // in the record's frame and leaves the signal in a temporary.
    static CSRTSignal *GetSignalScalar(CSElabInfo *record, CSExpr *expr, CSStatement *statement);
    // The composite in the id's slot; none is the internal error "Could not find composite".
    static CSRTComposite *GetCompositeValueById(const CSEId &id);
    // The value of a name that denotes an object, or of the expression computed at once as
    // above, with a reference for the caller. The record owns its unit numbers meanwhile,
    // so that the value is its own also where another record shares them.
    static CSRTComposite *GetCompositeValue(CSElabInfo *record, CSExpr *expr,
                                            CSStatement *statement);
    // The frame words of a scalar expression's value (two for a physical or real value),
    // computed and read as above from a folded copy of the expression.
    static void GetScalarValue(CSElabInfo *record, const CSExpr *expr, CSStatement *statement,
                               DWORD value[2]);

    // -------------------------------------------------------------------------------
    // Value printing
    static void PrintEnumValue(unsigned position, const CSEnumType *type, std::ostream &out);
    // The value in 32-bit words (two for reals and physical values).
    static void PrintScalarValue(const CSType *type, std::ostream &out, const DWORD *value);
    static void PrintCompositeValue(const CSType *type, std::ostream &out,
                                    const CSRTComposite *value);
    // One line per data object of the record's regions (and their child regions) whose
    // storage lies in this frame: the region's label, the name, " = " and the value;
    // access and file objects print "null" or their kind. A debugging aid.
    void PrintObjects(std::ostream &out) const;

    // -------------------------------------------------------------------------------
    // Run-time objects of the instance
    void AddProcess(CSRTProcessBase *process) { m_ArchData.m_aProcesses.push_back(process); }
    int GetNumProcesses() const { return static_cast<int>(m_ArchData.m_aProcesses.size()); }
    void AddComponent(CSRTComponent *component) { m_ArchData.m_aComponents.push_back(component); }
    int GetNumComponents() const { return static_cast<int>(m_ArchData.m_aComponents.size()); }
    CSRTComponent *GetComponentAt(int i) const { return m_ArchData.m_aComponents[i]; }
    CSRTComponent *FindComponent(const CSCompInst *instantiation) const;
    // The record of the i-th component.
    CSElabInfo *GetComponentInfo(int i) const;
    // The index of the component whose record is child; "bad child einfo" and -1 if none.
    int GetComponentIndex(const CSElabInfo *child) const;
    // The object's position in the instance's list.
    int AddVitalObject(CSVitalObject *object);
    // Null for a position without object.
    CSVitalObject *GetVitalObject(int i) const;
    // The VITAL objects of the instance, the list made on first use.
    CSVitalObjects &GetVitalObjects();
    // Writes the memory statistics of the records to standard output: the VITAL objects
    // of all records (their number, their bytes, and those with their list entries), the
    // records, their frames and the frame space they do not use, the code words of the
    // records that own their data and the code that processes own, all in bytes; returns
    // the bytes of the VITAL objects.
    static long StatVitalObjects();
    // The VITAL objects of all records.
    static int CountVitalObjects();
    // Registers a connection onto a package signal; the first registration of a source
    // stays.
    static void AddGlobalConn(CSRTSource *source, CSElabInfo *record);
    static CSElabInfo *GetGlobalConnElabInfo(const CSRTSource *source);
    // The packages' record ("*global*"): it lives as long as the code of every subprogram,
    // so the constant composites of subprograms are built in it. Null while there is none
    // (its deletion clears it); unit numbers are never reused, so its unit is not always 0.
    static CSElabInfo *GetPackagesRecord() { return PackagesRecord; }
    static void SetPackagesRecord(CSElabInfo *record) { PackagesRecord = record; }

    // -------------------------------------------------------------------------------
    // Hierarchy search by path name (CSElabInfoSearch.cpp)
    //
    // This level alone: the label (an unlabelled architecture level: its entity name; any
    // other unlabelled level leaves path unchanged), a colon in front for the top record,
    // and a colon after: ":tb:" for the top, "u1:" for an instance. Returns the text.
    const char *GetPathNameRelative(CString &path) const;
    // The path form of a declared object of this instance: the regions around it inside
    // the instance, this record's path in front, and the object's name unless it is a
    // subprogram or a design unit (which denote their region).
    CString GetInstPathName(const CSSymbol *symbol) const;
    // Resolves every name of the blank-separated text and hands each match to the
    // filter; a name that matches nothing is reported (CSVHE0024) at file and line. With
    // relative set each name is walked from this record's region; otherwise a leading
    // path of this record, or a library and package (":work:pkg:sig"), is recognised.
    void FindSignals(CSRTSearchFilter &filter, const char *names, const char *file, int line,
                     int relative);
    // One name of such a text.
    void FindSignal(CSRTSearchFilter &filter, const CString &name, const char *file, int line,
                    int relative);
    // One name cut into its levels; 1 when something was handed to the filter.
    int FindSignal(CSRTSearchFilter &filter, CStringArray &levels, int relative);
    // 1 when the levels name an object (object set) or a region (object null, region
    // set); record is the record the match lies in.
    int FindPath(CStringArray &levels, CSElabInfo *&record, CSSymbol *&object, CSSymTable *&region,
                 int relative);
    // Where a search that is not relative starts: this record or the packages' record,
    // region set to the region to search; the levels that named it are removed.
    CSElabInfo *FindTopEInfo(CStringArray &levels, CSSymTable *&region);

    // -------------------------------------------------------------------------------
    // Timing of the elaborated hierarchy (Sdf/CSElabInfoSdf.cpp, Sdf/CSElabInfoNcc.cpp)
    //
    // Annotates every SDF request onto the hierarchy below this record (the top); 1 when
    // every request succeeded.
    int SdfAnnotate(CSSdfSpecArray *specs);
    // The VITAL negative timing constraints of every instance below this record whose
    // entity declares them, each in its own frame.
    void CalcNegConstraints();
    // The instance a request's path names below this record: the path's words (separated
    // by '/', ':' or '.') are labels as written, a miss joined to the next word with ':'
    // (so "blk/u1" finds the instance labelled "blk:u1"); this record for an empty path.
    CSElabInfo *FindInstance(const char *path);
    // The instance of a cell's INSTANCE path, one label a component in any case; with a
    // cell type, the instance's entity must be of that name (else CSSDF0022 and null).
    CSElabInfo *FindInstance(const char *cellType, const CSSdfInstPath *path);
    // The component instances below this record whose component or entity name is the cell
    // type (in any case), not searched below a match.
    void FindAllInstances(const char *cellType, std::vector<CSRTComponent *> &found);
    CSArchElabData &GetArchData() { return m_ArchData; }

private:
    // SDF annotation of one request, of its file's cells below this record, of one cell on
    // this record (directly, or through the values of an instance of the same
    // specialisation annotated with it already: SdfAnnotateTarget, SdfCopyInfo).
    int SdfAnnotate(const CSSdfSpec *spec);
    void _findAllInstances(const char *lowerCellType, std::vector<CSRTComponent *> &found);
    int SdfAnnotateCells(const CSSdfSpec *spec);
    int SdfAnnotateTarget(CSSdfCell *cell, const CSSdfSpec *spec);
    int SdfAnnotateCell(const CSSdfCell *cell, const CSSdfSpec *spec);
    int SdfCopyInfo(const CSElabInfo *from);

    // A block set aside while another activation uses the record.
    struct CSFrInfo {
        DWORD *block;
        DWORD *varData; // slot 0 inside block
    };
    // A freed activation block and its size in words (a size that the frame has outgrown
    // since is never handed out).
    struct CSSpareBlock {
        DWORD *block;
        int words;
    };

    // Takes the record's own unit number and enters it in the unit table.
    void TakeFirstUnit();
    // InstallFrame of a record of several units: every entry of its unit list.
    void InstallUnits();
    // n absolute slots that do not straddle a unit boundary.
    int GetNextId(int n);
    // Adds the entry of unit index u.
    void AddUnit(int u);
    // The id of an absolute slot of this frame.
    CSEId ToEId(int absolute) const { return AbsToEId(absolute); }
    // The record's absolute slot of a variable id, or -1 for a stack id.
    static int AbsoluteOf(const CSEId &id, CSElabInfo *&owner);
    // A block of words: the used variable slots and the stack area as far as both
    // blocks hold it are copied; the frame's signals follow their value slots.
    void Reallocate(int oldStack, int words);
    // Points the further-unit entries at the current frame.
    void ResetFramePointers();
    // Points the value storage of the frame's signals at their value slots.
    void RepointSignals();
    std::vector<CSFrInfo>::iterator FindSavedFrame(DWORD *frame);
    // The words of an activation's block: the peak stack depth and the used slots.
    int FrameBlockSize() const;
    // A block for a further activation, from the spare ones when there is one; its
    // contents are the caller's to set.
    DWORD *TakeFrameBlock();
    // Keeps an activation's block for the next one, or frees it past the process-wide
    // limit of kept blocks.
    void GiveBackFrameBlock(DWORD *block);
    // Frees the kept blocks.
    void FreeSpareBlocks();
    // Returned recursion blocks kept by one record: a recursion deeper than this allocates
    // again below it.
    static constexpr int kMaxRecursionBlocks = 32;
    // The link of a listed recursion block of words words, in the two words past its frame.
    static DWORD *NextRecursionBlock(const DWORD *block, int words)
    {
        DWORD *next;
        std::memcpy(&next, block + words, sizeof next);
        return next;
    }
    static void LinkRecursionBlock(DWORD *block, int words, DWORD *next)
    {
        std::memcpy(block + words, &next, sizeof next);
    }
    // A block for a recursive call of words words when the list has none of that size.
    DWORD *NewRecursionBlock(int words);
    // Puts a returned recursion block on the list; past the limit the block listed first
    // (at an earlier return: its result was read) is freed.
    void KeepRecursionBlock(DWORD *block)
    {
        if (m_nRecursionBlocks >= kMaxRecursionBlocks)
            FreeFirstRecursionBlock();
        LinkRecursionBlock(block, m_nRecursionWords, m_pRecursionBlocks);
        m_pRecursionBlocks = block;
        ++m_nRecursionBlocks;
    }
    void FreeFirstRecursionBlock();
    void FreeRecursionBlocks();
    // The internal error "corrupted stack": a recursive call returned from another frame.
    static void RecursionStackCorrupted();
    void SelectFrame(DWORD *frame);
    // GetPathName (instanceForm false) and GetInstName (true).
    const char *PrependHierarchy(CString &path, bool instanceForm) const;
    // The entries owning the frame's unit numbers now, by unit index, and their return.
    std::vector<CSElabInfoBase *> OwnersOfUnits() const;
    void ReinstallOwners(const std::vector<CSElabInfoBase *> &owners) const;

    CSElabInfoData *m_pData; // shared with duplicates
    // In the record's first cache line with the base's fields: every process run reads it
    // (InstallFrame) beside the frame pointer and the unit mark.
    int m_nFirstUnit = -1;
    std::vector<CSElabInfoBase *> m_aAllEInfos; // [0] this, [i] the entry of unit index i
    CSElabInfo *m_pHierParent = nullptr;
    CString m_pLabel;
    CSArchElabData m_ArchData;
    std::vector<CSFrInfo> m_aSavedFrames; // blocks of suspended activations, oldest first
    std::vector<CSSpareBlock> m_aSpareBlocks; // freed activation blocks kept for the
                                              // next re-entry
    // Blocks of returned recursive calls, linked through the two words past their frame
    // (m_nRecursionWords words, the size of every recursion block of the record: frames
    // grow only while code is generated).
    DWORD *m_pRecursionBlocks = nullptr;
    int m_nRecursionWords = 0;
    int m_nRecursionBlocks = 0; // on the list, at most kMaxRecursionBlocks

    static std::vector<CSElabInfo *> AllElabs;
    static CSElabInfo *PackagesRecord;

public:
    // -------------------------------------------------------------------------------
    // Duplication of an elaborated instance (CSElabInfoDup.cpp). The duplicate shares the
    // code and the id allocation and owns a copy of the frame and of every run-time
    // object: signals, composites, files, processes with their drivers and sensitivity,
    // port connections and the records of the sub-instances. The objects already copied
    // are found through CSRTKernel::CSDupElabMap.
    //
    // The duplicate of this record (its frame copied and installed).
    CSElabInfo *DupElab() const;
    // A new record sharing this record's data, with a copy of its frame.
    CSElabInfo *DupArch() const;
    // Gives copy (a record made from this one) its own signals and composites; hashed
    // composites stay shared.
    void DupCompositesAndSignals(CSElabInfo *copy) const;
    // Some access slot of this record holds a value (an allocation made while it was
    // elaborated).
    int HasAccessValues() const;
};

inline CSElabInfo *CSElabInfoBase::GetParent()
{
    return m_pOwner ? m_pOwner : static_cast<CSElabInfo *>(this);
}

// Selects a code section of a record for a scope and restores the previous one at its end,
// an exception included.
class CSCodeSectionScope {
public:
    CSCodeSectionScope(CSElabInfo &record, int section)
        : m_record(record), m_previous(record.SetCurCodeSection(section))
    {
    }
    ~CSCodeSectionScope() { m_record.SetCurCodeSection(m_previous); }
    CSCodeSectionScope(const CSCodeSectionScope &) = delete;
    CSCodeSectionScope &operator=(const CSCodeSectionScope &) = delete;

private:
    CSElabInfo &m_record;
    int m_previous;
};

// The run-time data kind under which a value of the type is stored; byteEnum asks for
// the byte form of character enumerations. A type of no run-time kind is the internal
// error "Illegal type".
CSRTDataType CSTypeToRTDataType(const CSType *type, int byteEnum);
