// The elaboration interfaces that symbols, units and tree nodes carry: the elaboration id
// of a symbol or storage location, and the elaboration state of one instance.
#pragma once

#include <memory>

#include "Platform/BaseTypes.h"
#include "Platform/CString.h"

class CSName;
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

// The part of an elaboration state that elaboration's own classes share.
class CSElabInfoBase {
public:
    CSElabInfoBase() = default;
    CSElabInfoBase(const CSElabInfoBase &) = delete;
    CSElabInfoBase &operator=(const CSElabInfoBase &) = delete;

    // Releases the composite values of a state that owns its frame, then deletes it.
    // Elaboration supplies the body; until then it is an internal error.
    void DeleteEInfo();

protected:
    virtual ~CSElabInfoBase() = default;
};

// The elaboration state of one instance: scope, name and the data shared between the
// states of one instance, of which the symbol model uses the phase flag. Frames, code
// streams and the list of all states are elaboration's.
class CSElabInfo : public CSElabInfoBase {
public:
    // A state over the scope with fresh shared data (phase flag clear) and a frame of
    // the given number of slots.
    CSElabInfo(CSSymTable *scope, int, const char *name, int slots);
    ~CSElabInfo() override = default;

    // 0 when the phase flag is set already; otherwise sets it and returns 1, so that a
    // loop "elaborate, then again while NextPhase()" runs exactly two passes.
    int NextPhase();
    // 0 during the first pass over a region, 1 during the second.
    int GetPhase() const { return m_shared->phase; }
    // Clears the phase flag after the second pass of a region.
    void ClearPhase();

    // Runs the prolog code gathered so far; elaboration supplies the body.
    void ConsumePrologCode();
    // Allocates count consecutive frame slots; elaboration supplies the body.
    CSEId GetNextVarId(int count, const CSName *name);

    CSSymTable *GetScope() const { return m_scope; }
    const char *GetName() const { return m_name; }
    int GetFrameSize() const { return m_frameSlots; }

private:
    struct SharedData {
        int phase = 0; // 0 during the first pass over a region, 1 during the second
    };

    CSSymTable *m_scope; // not owned
    CString m_name;
    int m_frameSlots;                     // slots of the frame so far
    std::shared_ptr<SharedData> m_shared; // shared with the states of the same instance
};
