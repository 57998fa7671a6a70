// Run-time signals: CSRTSignalLW, the light-weight base with id, value pointer, readers,
// per-cycle state and flags, and CSRTSignal with its time fields, update helper, mapping,
// driving and last values and only driver; the table of all signals and the list of
// signals touched in the current cycle.
#pragma once

#include <cstdint>

#include "Common/CSBigArray.h"
#include "Common/CSLWArray.h"
#include "Platform/CString.h"
#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSRTUpdateValueHelper.h"

class CSName;
class CSRTDriver;
class CSRTSignal;
class CSRTSignalTypeInfo;
class CSType;

// A signal's last event and last activity, in resolution units; kNever when none.
struct CSRTSignalTimeFields {
    static constexpr int64_t kNever = -INT64_MAX;

    int64_t lastEvent = kNever;
    int64_t lastActive = kNever;

    // The record that every signal shares until it gets its own.
    static CSRTSignalTimeFields *GetDefault();
};

// Flag bits of GetFlags (24 bits).
enum CSRTSignalFlags : uint32_t {
    CSSig_Unresolved = 0x1,
    CSSig_StdLogicTable = 0x2,
    CSSig_Register = 0x4,
    CSSig_Quick = 0x8,
    CSSig_StdLogicSingle = 0x10,
    CSSig_Mapped = 0x20,
    CSSig_TypeAdjusted = 0x40,
    CSSig_SubtypeCheck = 0x80,
    CSSig_TimeFieldsOwner = 0x100,
    CSSig_Forced = 0x200,
    CSSig_HasParent = 0x400,
    CSSig_Finalized = 0x800,
    CSSig_NeedsPrevValue = 0x1000,
    CSSig_NeedsActivity = 0x2000,
    CSSig_Accel = 0x4000,
    CSSig_HasAccelDriver = 0x8000,
    CSSig_AccelScheduled = 0x10000,
};

class CSRTSignalLW {
public:
    // How the signal's sources make its driving value; derived at finalisation.
    enum CSRTDriverType : uint8_t {
        Drv_Normal = 0,
        Drv_UserResolved = 1,
        Drv_StdLogicTable = 2,
        Drv_StdLogicSingle = 3,
        Drv_ResolvedNoSource = 4,
    };
    // Per-cycle state of the mapped signal.
    enum : uint8_t { State_Quiet = 0, State_Active = 1, State_Event = 3 };

    // Takes the next id and enters the signal into AllSignals. value is where the current
    // value lives (a frame slot, an element of the parent's value, or the word holding a
    // composite value); name is the declared object (none with a parent).
    CSRTSignalLW(CSRTDataType type, const CSName *name, void *value, const CSType *parseType,
                 CSRTSignal *parent);
    CSRTSignalLW(const CSRTSignalLW &) = delete;
    CSRTSignalLW &operator=(const CSRTSignalLW &) = delete;
    // Frees the reader list.
    virtual ~CSRTSignalLW();
    // The element suffix of the signal's name: nothing for a whole signal.
    virtual const char *GetSuffix() const { return ""; }

    int GetId() const { return m_id; }
    CSRTDataType GetType() const { return static_cast<CSRTDataType>(m_dataType); }
    int IsScalar() const { return m_dataType < CSRTData_Array; }
    int IsComposite() const
    {
        return m_dataType == CSRTData_Array || m_dataType == CSRTData_Record;
    }
    int GetDriverType() const { return m_driverType; }
    void SetDriverType(int type) { m_driverType = static_cast<uint8_t>(type); }
    int GetUpperType() const { return m_upperType; }
    int CanAvoidDrvScheduling() const { return m_canAvoidDrvScheduling; }
    uint32_t GetFlags() const { return m_flags & kFlagMask; }
    int HaveParent() const { return (m_flags & CSSig_HasParent) != 0; }
    int IsAnAccelSignal() const { return (m_flags & CSSig_Accel) != 0; }
    int IsAnAccelSignalWithParent() const
    {
        return (m_flags & (CSSig_Accel | CSSig_HasParent)) == (CSSig_Accel | CSSig_HasParent);
    }
    int IsTimeFieldsOwner() const { return (m_flags & CSSig_TimeFieldsOwner) != 0; }
    // The parent composite signal; null for a whole signal.
    CSRTSignal *GetParent() const { return HaveParent() ? m_parent : nullptr; }
    // The declared object of the root of the signal's parents.
    const CSName *GetParseName() const;
    // The declared name, then the element suffixes from the root down.
    void GetSignalName(CString &out) const;

    void *GetCurValuePtr() const { return m_value; }
    void ResetCurValuePtr(void *value) { m_value = value; }

    // This signal's own reader list (process ids).
    void AddProcessRaw(int processId);
    void RemoveProcessRaw(int processId);
    void RemoveProcessIfExistRaw(int processId) { RemoveProcessRaw(processId); }
    int GetNumFanout() const { return m_readers.GetSize(); }
    int GetFanout(int index) const { return m_readers[index]; }
    CSLWArray<int, 0> &GetFanoutRef() { return m_readers; }
    // Schedules every reader, last first: monitor processes always, others unless the
    // kernel has them scheduled already.
    void ScheduleProcesses() const;

    int GetState() const { return m_state; }
    // Every signal listed in CurrentlyActive becomes quiet; the list is emptied.
    static void ClearAllSigActivity();

    // Every signal, by id; ids are dense and follow creation.
    static CSBigArray<CSRTSignalLW *, CSRTSignalLW *, 14> AllSignals;
    // The signals whose per-cycle state was set in this cycle (a signal may be listed
    // twice: once active, once eventful).
    static CSLWArray<CSRTSignalLW *, 1> CurrentlyActive;

protected:
    static constexpr uint32_t kFlagMask = 0xFFFFFF;

    void SetFlag(uint32_t flag) { m_flags |= flag; }
    void ClearFlag(uint32_t flag) { m_flags &= ~flag; }
    // Appends the signal to CurrentlyActive with the state given.
    void MarkState(uint8_t state);
    static void ScheduleReader(int processId);

    union {
        const CSName *m_name; // the declared object; without the has-parent flag
        CSRTSignal *m_parent; // with it
    };
    CSRTSignalTypeInfo *m_typeInfo = nullptr; // interned type record; none yet
    int32_t m_id;
    void *m_value;               // the current (effective) value
    CSLWArray<int, 0> m_readers; // ids of the processes an event wakes
    uint8_t m_state = State_Quiet;
    uint8_t m_dataType;
    uint8_t m_driverType = Drv_Normal;
    uint8_t m_upperType = 0;
    uint8_t m_canAvoidDrvScheduling = 0; // drivers call the helper at once
    uint32_t m_flags = 0;                // 24 flag bits; the top byte is not a flag
};

class CSRTSignal : public CSRTSignalLW {
public:
    // Stores this into *out. A negative index makes a whole signal, whose driving and
    // last values of a scalar type come from the value stores, set to the current value.
    CSRTSignal(CSRTDataType type, void *value, CSRTSignal **out, const CSName *declared,
               const CSType *parseType, CSRTSignal *parent, int index);
    ~CSRTSignal() override = default;

    static CSRTSignal *GetSignal(int id) { return static_cast<CSRTSignal *>(AllSignals[id]); }
    static int GetNumSignals() { return AllSignals.GetSize(); }
    // Deletes every signal, highest id first, and empties the stores.
    static void DestroyAllSignals();
    CSRTUpdateValueHelper *GetHelper() const { return m_helper; }
    // The signal whose per-cycle state, time fields and readers count: this one, or the
    // one it was collapsed into.
    CSRTSignal *GetMapping() const { return m_mapping; }
    CSRTSignal *&GetMappingRef() { return m_mapping; }
    int IsMapped() const { return m_mapping != this; }
    // The signal's single driver; null with none or several.
    CSRTDriver *GetOnlyDriver() const { return m_onlyDriver; }

    // Reader lists of the mapped signal.
    void AddProcess(int processId) { m_mapping->AddProcessRaw(processId); }
    void RemoveProcess(int processId) { m_mapping->RemoveProcessRaw(processId); }
    void RemoveProcessIfExist(int processId) { m_mapping->RemoveProcessRaw(processId); }

    // Effective-value updates: a changed value records the last value, marks an event
    // on the mapped signal and its parents (readers scheduled); an unchanged one marks
    // activity only when activity is observed. LRM 93 12.6.2
    void SetCharValue(int value);
    void SetIntValue(int value);
    void SetFloatValue(double value);
    void SetPhysicalValue(int64_t value);
    // An 8-bit value from a direct-update driver, which has compared it already: always
    // an event, on this signal itself.
    void DirectUpdate(int value);

    void SetSigActivityNonInline();
    void SetSigEventsNonInline();
    // 'ACTIVE, 'EVENT, 'LAST_EVENT, 'LAST_ACTIVE of a scalar signal.
    int IsSigActive() const { return (m_mapping->m_state & State_Active) != 0; }
    int IsSigEvent() const { return m_mapping->m_state == State_Event; }
    int64_t GetLastEvent() const { return m_mapping->m_timeFields->lastEvent; }
    int64_t GetLastActive() const { return m_mapping->m_timeFields->lastActive; }
    void SetLastEvent(int64_t time) { m_timeFields->lastEvent = time; }
    void SetLastActive(int64_t time) { m_timeFields->lastActive = time; }
    void MakeQuiet() { m_state = State_Quiet; }
    // Gives the signal a time-fields record of its own (copied from the shared one).
    void MakeTimeFieldsOwner();

    // The driving value (scalars) and the value before the last event.
    void *GetDValueRef() const { return IsScalar() ? m_drivingValue : nullptr; }
    void *GetLastValueRef() const { return m_lastValue; }

    // Value stores of the driving and last values of whole scalar signals.
    static CSBigArray<unsigned char, unsigned char, 8> CharValues;
    static CSBigArray<int32_t, int32_t, 8> IntValues;
    static CSBigArray<int64_t, int64_t, 8> PhysicalValues;
    static CSBigArray<double, double, 8> FloatValues;
    static CSBigArray<CSRTSignalTimeFields, const CSRTSignalTimeFields &, 8> AllTimeFields;

protected:
    void SetSigActivity(int64_t now);
    void SetSigEvents(int64_t now);
    // The parent chain from this signal's parent (Self: from this signal) up, each
    // marked on its mapped signal until one shows the mark already.
    void SetSigActivityParents(int64_t now, bool self);
    void SetSigEventParents(int64_t now, bool self);
    template <class T> void SetValue(T value, bool changed);
    void InitOtherValues(int index);

    CSRTSignalTimeFields *m_timeFields;        // shared default until its own
    CSRTUpdateValueHelper *m_helper = nullptr; // shared instance; not owned
    CSRTSignal *m_mapping;                     // itself, or where it was collapsed
    void *m_lastValue = nullptr;               // 'LAST_VALUE
    void *m_drivingValue = nullptr;
    CSRTDriver *m_onlyDriver = nullptr;
};
