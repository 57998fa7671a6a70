// The elaboration interfaces that symbols, units and tree nodes carry: the elaboration id
// of a symbol or storage location, the unit table of frames that the intermediate code
// addresses, and the elaboration state of one instance or subprogram.
#pragma once

#include <memory>
#include <vector>

#include "Platform/BaseTypes.h"
#include "Platform/CArray.h"
#include "Platform/CList.h"
#include "Platform/CString.h"
#include "VhdlVM/CSVitalObjects.h"

class CSCode;
class CSCodeStream;
class CSElabInfo;
class CSName;
class CSProcedureName;
class CSSymTable;

// A 32-bit elaboration id: a 16-bit unit (frame) id in the high half and a signed 16-bit
// slot index in the low half. All 32 bits set means no id.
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
    constexpr bool IsNull() const { return m_value == kNone; }

    friend constexpr bool operator==(const CSEId &a, const CSEId &b)
    {
        return a.m_value == b.m_value;
    }

    static const CSEId NullId; // all bits set

private:
    DWORD m_value = kNone;
};

// One entry of the unit table: the 32,768 frame slots that a one-word slot operand reaches
// from the entry's slot 0. Intermediate code names a slot of another frame by its unit
// number, an index into the process-wide table m_pAllElabs.
class CSElabInfoBase {
public:
    // Slots of one unit: a signed 16-bit slot word reaches 0 .. 32,767 from slot 0.
    static constexpr int kUnitSlots = 32768;
    // Unit numbers are 16-bit words of the code, and the table holds at most this many.
    static constexpr int kMaxUnits = 32768;

    CSElabInfoBase() = default;
    CSElabInfoBase(const CSElabInfoBase &) = delete;
    CSElabInfoBase &operator=(const CSElabInfoBase &) = delete;

    // Releases the composite values of a state that owns its frame, then deletes it.
    // Elaboration supplies the body; until then it is an internal error.
    void DeleteEInfo();

    // Address of slot 0 of this unit; negative slots below it form the stack area.
    DWORD *GetVarData() const { return m_pVarData; }
    // The record that owns this unit: the entry itself, as every entry is a record.
    CSElabInfo *GetParent();

    // A subprogram's frame block is free for the next call: set when a call's result has
    // been copied and no other activation is saved, cleared by the call that takes it.
    bool IsFrameFree() const { return (m_nFlags & kFrameFree) != 0; }
    void SetFrameFree() { m_nFlags |= kFrameFree; }
    void ClearFrameFree() { m_nFlags &= ~kFrameFree; }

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

protected:
    virtual ~CSElabInfoBase() = default;

    // A fresh unit number, never handed out before in this process. More than kMaxUnits
    // is the internal error "Overflow of design-units/subprograms storage area.".
    static int GetNextUnit();
    // Makes entry the owner of the unit (null: nobody).
    static void SetElabInfo(int unit, CSElabInfoBase *entry);

    static constexpr DWORD kFrameFree = 0x10;

    DWORD *m_pVarData = nullptr; // slot 0 of this unit, inside its record's frame block
    DWORD m_nFlags = kFrameFree; // kFrameFree

private:
    static CArray<CSElabInfoBase *, CSElabInfoBase *> m_pAllElabs; // owner of each unit
    static int m_nNextUnit; // next unit number to hand out; never reset
};

// What the states of one instance share: the elaboration pass, the unit number of the
// frame, the pending instructions and the generated code of each code section, and the
// subprogram it was made for.
class CSElabInfoData {
public:
    enum { kSections = 3 }; // 0 prolog, 1 body, 2 epilog

    explicit CSElabInfoData(int ownUnit);
    ~CSElabInfoData();
    CSElabInfoData(const CSElabInfoData &) = delete;
    CSElabInfoData &operator=(const CSElabInfoData &) = delete;

    int m_nPhase = 0;                 // 0 during the first pass over a region, 1 during the second
    CArray<short> m_aCode[kSections]; // code words generated for each section
    std::unique_ptr<CSCodeStream> m_aStream[kSections]; // instructions not yet generated
    int m_nCurSection = 0;                              // section that code is generated into
    const short *m_pCombinedCode = nullptr;             // where a call of the subprogram enters
    CSProcedureName *m_pSubprogram = nullptr;           // the subprogram of its record; not owned
    int16_t m_nOwnUnit;                                 // unit number of the frame's slot 0
};

// The elaboration state of one instance: scope, name, its frame of 32-bit slots (one unit,
// with a stack area below slot 0) and the data shared between the states of one instance.
class CSElabInfo : public CSElabInfoBase {
public:
    // A state over the scope with fresh shared data (phase flag clear, prolog section
    // current), a unit number of its own, installed as that unit's owner, and a frame of
    // the given number of zeroed slots.
    CSElabInfo(CSSymTable *scope, int, const char *name, int slots);
    // Leaves the unit table without an owner for its unit when it is still the owner.
    ~CSElabInfo() override;

    // 0 when the phase flag is set already; otherwise sets it and returns 1, so that a
    // loop "elaborate, then again while NextPhase()" runs exactly two passes.
    int NextPhase();
    // 0 during the first pass over a region, 1 during the second.
    int GetPhase() const { return m_pData->m_nPhase; }
    // Clears the phase flag after the second pass of a region.
    void ClearPhase();

    // Runs the prolog code gathered so far; elaboration supplies the body.
    void ConsumePrologCode();
    // Allocates count consecutive frame slots; elaboration supplies the body.
    CSEId GetNextVarId(int count, const CSName *name);

    CSSymTable *GetScope() const { return m_scope; }
    const char *GetName() const { return m_name; }
    // Variable slots of the frame.
    int GetFrameSize() const { return m_nVarCapacity; }
    // Slots of the stack area below slot 0.
    int GetStackSize() const { return m_nStackSize; }
    // Grows the frame to at least varSlots variable slots and stackSlots stack slots,
    // keeping the values of both parts; new slots are 0. The frame may move. More than
    // one unit of variable slots is the internal error "Bad unit index".
    void GrowFrameData(int varSlots, int stackSlots);
    // Makes this state the owner of its unit, so that code naming the unit reaches this
    // frame (a copy that shares the unit installs itself before its code runs).
    void InstallFrame();
    // The unit number of the frame's slot 0: operands there are written in the short form.
    int GetCurrentUnit() const { return m_pData->m_nOwnUnit; }

    // Code sections: 0 prolog, 1 body, 2 epilog. Returns the previous section.
    int GetCurCodeSection() const { return m_pData->m_nCurSection; }
    int SetCurCodeSection(int section);
    // The current section's code words.
    CArray<short> *GetCodeForCurSection() { return &m_pData->m_aCode[m_pData->m_nCurSection]; }
    const CArray<short> *GetCodeForCurSection() const
    {
        return &m_pData->m_aCode[m_pData->m_nCurSection];
    }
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
    // Ends the current section's stream with 975 after its insertion point, generates it
    // and makes its code the entry of calls (a subprogram's body and declarations).
    void CombineCode();
    const short *GetCombinedCode() const { return m_pData->m_pCombinedCode; }

    // The subprogram this record was made for; null for instances and packages.
    void SetSubprogram(CSProcedureName *subprogram) { m_pData->m_pSubprogram = subprogram; }
    bool IsSubprogram() const { return m_pData->m_pSubprogram != nullptr; }
    CSProcedureName *GetSubprogram() const { return m_pData->m_pSubprogram; }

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
    // Makes frame current again (an activation resumes): exchanged with the current one
    // when another activation installed its own block since.
    void RestoreFrame(DWORD *frame);
    bool HasSavedFrames() const { return !m_aSavedFrames.empty(); }
    // The VITAL objects of the instance.
    CSVitalObjects &GetVitalObjects() { return m_vitalObjects; }

private:
    // A block set aside while another activation uses the record.
    struct CSFrInfo {
        std::unique_ptr<DWORD[]> block;
        DWORD *varData; // slot 0 inside block
    };

    // The saved frame whose slot 0 is frame, searched from the last saved; the internal
    // error "Could not find frame ptr" when there is none.
    std::vector<CSFrInfo>::iterator FindSavedFrame(DWORD *frame);
    // Exchanges the current block with the saved one found for frame.
    void SelectFrame(DWORD *frame);

    CSSymTable *m_scope; // not owned
    CString m_name;
    std::shared_ptr<CSElabInfoData> m_pData; // shared with the states of the same instance
    std::unique_ptr<DWORD[]> m_pFrameBlock;  // stack area, then the variable slots
    int m_nStackSize = 0;                    // slots of the stack area
    int m_nVarCapacity = 0;                  // variable slots
    std::vector<CSFrInfo> m_aSavedFrames;    // blocks of suspended activations, oldest first
    CSVitalObjects m_vitalObjects;           // of the instance's accelerated VITAL calls
};

inline CSElabInfo *CSElabInfoBase::GetParent()
{
    return static_cast<CSElabInfo *>(this);
}
