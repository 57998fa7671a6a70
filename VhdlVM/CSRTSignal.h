// Run-time signals: CSRTSignalLW, the light-weight base with id, value pointer, readers,
// per-cycle state and flags; CSRTSignal with its sources, mapping, time fields, update
// helper, driving and last values; CSRTSignalElement, a basic element of a composite
// signal; the interned type record CSRTSignalTypeInfo and the column stores that hold
// what signals keep outside their objects.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "Common/CSBigArray.h"
#include "Common/CSLWArray.h"
#include "Platform/BaseTypes.h"
#include "Platform/CString.h"
#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSRTScalarRange.h"
#include "VhdlVM/CSRTUpdateValueHelper.h"
#include "VhdlVM/CSStdLogicCodes.h"

class CSElabInfo;
class CSName;
class CSRTArray;
class CSRTCompConn;
class CSRTCompConnTypeConv;
class CSRTDriver;
class CSRTGuardProcess;
class CSRTImplicitSignalHandler;
class CSRTProcessBase;
class CSRTRecord;
class CSRTResFunc;
class CSRTSignal;
class CSRTSource;
class CSSymbol;
class CSType;

// A signal's last event and last activity, in resolution units; kNever when none.
struct CSRTSignalTimeFields {
    static constexpr int64_t kNever = -INT64_MAX;

    int64_t lastEvent = kNever;
    int64_t lastActive = kNever;
};

// The source list of a signal: two 32-bit words. With one source (count class 1) the
// first word is its compressed reference, with more (class 2) the compressed reference
// of a heap block holding the list of sources; the second word holds the count class in
// bits 30-31 and, in bits 0-29, the compressed reference of the upper connection divided
// by 4 (connections are 32-byte aligned).
struct CSRTSignalDrvInfo {
    DWORD sources;
    DWORD classAndUpper;
};
static_assert(sizeof(CSRTSignalDrvInfo) == 8, "a source-list record is two 32-bit words");

// The rarely used lists of a signal, made on demand.
struct CSRTSignalComplexFields {
    CSLWArray<CSRTCompConnTypeConv *, 0> tconvs;         // conversions reading this signal; owned
    CSLWArray<CSRTImplicitSignalHandler *, 0> implicits; // owned
    CSRTCompConnTypeConv *effConv = nullptr;             // computes this signal's effective value
};

// What signals of one subtype and resolution binding share; interned.
class CSRTSignalTypeInfo {
public:
    CSRTSignalTypeInfo(const CSType *parseType, CSRTResFunc *resFunc)
        : m_parseType(parseType), m_resFunc(resFunc)
    {
    }

    // The record for the pair, made when new. Records never move.
    static CSRTSignalTypeInfo *GetTypeInfo(const CSType *parseType, CSRTResFunc *resFunc);
    // Empties the store and the interning table together.
    static void RemoveAll();

    // The interning table's hash values: start, and the seed of the probe step.
    void GetHashValues(unsigned int &start, unsigned int &step) const;
    int IsEqual(const CSRTSignalTypeInfo *other) const
    {
        return m_parseType == other->m_parseType && m_resFunc == other->m_resFunc;
    }

    const CSType *m_parseType;
    CSRTResFunc *m_resFunc;         // the resolution binding; null when none is bound
    DWORD *m_subTypeData = nullptr; // the subtype's range record in the frames

    static CSBigArray<CSRTSignalTypeInfo, const CSRTSignalTypeInfo &, 8> AllTypeInfos;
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
    CSSig_ReadersUnordered = 0x20000, // some reader joined after a higher id
    CSSig_ReadersIdleAlike = 0x40000, // every reader has one idle wake (MarkReadersIdleAlike)
    CSSig_DependentsCached = 0x80000, // the dependents' value places follow m_effDeps
    CSSig_ReadersPlain = 0x100000,    // every reader is common, without idle wake (the same)
    CSSig_DependentsMarkParents = 0x200000, // a cached dependent has parents to mark
    CSSig_ReaderMarks = CSSig_ReadersIdleAlike | CSSig_ReadersPlain,
};

class alignas(64) CSRTSignalLW {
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
    // value lives (a frame slot, an element of the parent's value, or the slot holding a
    // composite value); name is the declared object (none with a parent).
    CSRTSignalLW(CSRTDataType type, const CSName *name, void *value, CSRTSignal *parent);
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
    int IsRegister() const { return (m_flags & CSSig_Register) != 0; }
    // None of unresolved, resolved by table, single std_logic source.
    int IsUserResolved() const
    {
        return (m_flags & (CSSig_Unresolved | CSSig_StdLogicTable | CSSig_StdLogicSingle)) == 0;
    }
    int NeedsSubtypeCheck() const { return (m_flags & CSSig_SubtypeCheck) != 0; }
    int IsForcedFlag() const { return (m_flags & CSSig_Forced) != 0; }
    int HaveParent() const { return (m_flags & CSSig_HasParent) != 0; }
    int DoesSigNeedPrevValue() const { return (m_flags & CSSig_NeedsPrevValue) != 0; }
    int DoesSigNeedActivityInfo() const { return (m_flags & CSSig_NeedsActivity) != 0; }
    int IsAnAccelSignal() const { return (m_flags & CSSig_Accel) != 0; }
    int IsAnAccelSignalWithParent() const
    {
        return (m_flags & (CSSig_Accel | CSSig_HasParent)) == (CSSig_Accel | CSSig_HasParent);
    }
    int IsSigHasAccelDrv() const { return (m_flags & CSSig_HasAccelDriver) != 0; }
    int IsSigIsAccelScheduled() const { return (m_flags & CSSig_AccelScheduled) != 0; }
    int IsTimeFieldsOwner() const { return (m_flags & CSSig_TimeFieldsOwner) != 0; }
    // The marks of the net optimisation and of the accelerated composite drivers.
    void SetSigNeedsActivity() { SetFlag(CSSig_NeedsActivity); }
    void SetAccelSignal() { SetFlag(CSSig_Accel); }
    void ClearAccelSignal() { ClearFlag(CSSig_Accel); }
    void SetSigHasAccelDrv() { SetFlag(CSSig_HasAccelDriver); }
    void SetSigIsAccelScheduled() { SetFlag(CSSig_AccelScheduled); }
    void ClearSigIsAccelScheduled() { ClearFlag(CSSig_AccelScheduled); }
    // The parent composite signal; null for a whole signal.
    CSRTSignal *GetParent() const { return HaveParent() ? m_parent : nullptr; }
    CSRTSignal *GetParentRaw() const { return m_parent; }
    // The top of the parent chain (this signal without parent).
    CSRTSignal *GetRootParent();
    // The declared object of the root of the signal's parents.
    const CSName *GetParseName() const;
    // The declared name, then the element suffixes from the root down.
    void GetSignalName(CString &out) const;

    void *GetCurValuePtr() const { return m_value; }
    void ResetCurValuePtr(void *value) { m_value = value; }
    int GetCharValue() const { return *static_cast<const unsigned char *>(m_value); }
    // Inline: a wire copies a value at every run.
    int GetIntValue() const
    {
        int32_t value;
        std::memcpy(&value, m_value, sizeof value);
        return value;
    }
    int64_t GetPhysicalValue() const;
    double GetFloatValue() const;
    // The current value of a composite signal.
    CSRTComposite *GetCompositeValue() const;
    CSRTArray *GetArrayValue() const;
    CSRTRecord *GetRecordValue() const;
    // Stores the composite as the current value, references untouched.
    void WriteValueUnsafe(CSRTComposite *value);

    // This signal's own reader list (process ids), each once in the order they joined.
    void AddProcessRaw(int processId);
    void RemoveProcessRaw(int processId);
    void RemoveProcessIfExistRaw(int processId) { RemoveProcessRaw(processId); }
    int GetNumFanout() const { return m_readers.GetSize(); }
    int GetFanout(int index) const { return m_readers[index]; }
    CSLWArray<int, 0> &GetFanoutRef() { return m_readers; }
    // Schedules every reader, last first: monitor processes always, others unless the
    // kernel has them scheduled already.
    void ScheduleProcesses() const;
    // Marks the signal whose readers are all common readers with one and the same idle
    // wake (the flip-flops of a clock), so that an event after which that wake is idle
    // looks at no reader, or all common readers without idle wake: an event then schedules
    // each reader without looking at its wake. A reader joining or leaving takes the
    // marks off.
    void MarkReadersIdleAlike();

    int GetState() const
    {
        return (m_stateWord & ~kStateBits) == ActivityStamp ? m_stateWord & kStateBits
                                                            : State_Quiet;
    }
    // GetState() == State_Event in one comparison.
    bool IsEventNow() const { return m_stateWord == (ActivityStamp | State_Event); }
    // Every signal becomes quiet: the stamp moves on, no signal is written (but every one
    // when the stamp wraps round, so that no old word matches it again).
    static void ClearAllSigActivity();

    // Every signal, by id; ids are dense and follow creation. One flat table: an
    // assignment finds its signal with one load.
    static std::vector<CSRTSignalLW *> AllSignals;
    // The stamp of the current cycle's states: a multiple of four, never zero; a state
    // word holds the state in its low bits.
    static uint32_t ActivityStamp;
    static constexpr uint32_t kStateBits = 3;

protected:
    static constexpr uint32_t kFlagMask = 0xFFFFFF;

    void SetFlag(uint32_t flag) { m_flags |= flag; }
    void ClearFlag(uint32_t flag) { m_flags &= ~flag; }
    void MarkState(uint8_t state) { m_stateWord = ActivityStamp | state; }
    static void ScheduleReader(int processId);

    // What an assignment, an update and a collapsed dependent's update read lead the
    // object, which starts a cache line (alignas): the current and last values, the flags
    // and the derived signal's only driver share the first line, so an assignment and a
    // dependent's new value touch one line of the signal, an update two.
    union {
        const CSName *m_name; // the declared object; without the has-parent flag
        CSRTSignal *m_parent; // with it
    };
    void *m_value;               // the current (effective) value
    void *m_lastValue = nullptr; // 'LAST_VALUE; a composite itself
    CSLWArray<int, 0> m_readers; // ids of the processes an event wakes
    uint32_t m_flags = 0;        // 24 flag bits; the top byte is not a flag
    int32_t m_id;
    uint32_t m_stateWord = 0; // the state in the low bits of the stamp of its cycle
    uint8_t m_dataType;
    uint8_t m_driverType = Drv_Normal;
    uint8_t m_upperType = 0;             // how a new value reaches the upper signal
    uint8_t m_canAvoidDrvScheduling = 0; // drivers call the helper at once
};

class CSRTSignal : public CSRTSignalLW {
public:
    // Stores this into *out. A negative index makes a whole signal, whose driving and
    // last values come from the value stores (scalars) or are copies of the current
    // value (composites).
    CSRTSignal(CSRTDataType type, void *value, CSRTSignal **out, const CSName *declared,
               const CSType *parseType, CSRTSignal *parent, int index);
    // Deletes its sources, conversions and implicit handlers and, without parent, its
    // composite driving and last values; frees its lists.
    ~CSRTSignal() override;
    // The signal of a duplicated instance, over value and at the same index; its parent is
    // the parent's duplicate.
    virtual CSRTSignal *DupElab(void *value, int index);

    static CSRTSignal *GetSignal(int id)
    {
        return static_cast<CSRTSignal *>(AllSignals[static_cast<size_t>(id)]);
    }
    // The signal of id when it is a full one; null for the light-weight wrapper of a probed
    // variable, which the table holds too (without sources, dependents or times).
    static CSRTSignal *FullSignal(int id)
    {
        return dynamic_cast<CSRTSignal *>(AllSignals[static_cast<size_t>(id)]);
    }
    static int GetNumSignals() { return static_cast<int>(AllSignals.size()); }
    // Deletes every signal, highest id first, and empties the stores.
    static void DestroyAllSignals();

    // The first signal upwards from this one that has an accelerated composite driver.
    CSRTSignal *GetAccelParent();
    // Marks the signal for the range check of its driving values; the subtype's range
    // record is found once for all signals of the subtype.
    void SetNeedsSubtypeCheck();
    // 'PATH_NAME of the declared object in the instance, then the element suffixes.
    void GetInstPathName(CString &out, CSElabInfo *instance) const;
    // The path name through the instance of the signal's first source when it is a
    // driver, else GetSignalName.
    CString GetFullNameFromDriver() const;

    const CSType *GetParseType() const { return m_typeInfo->m_parseType; }
    CSRTResFunc *GetResFunc() const { return m_typeInfo->m_resFunc; }
    // The subtype's range record read by the range checks; null until asked for.
    DWORD *GetSubTypeDataPtr() const { return m_typeInfo->m_subTypeData; }

    CSRTUpdateValueHelper *GetHelper() const { return m_helper; }
    // The signal whose per-cycle state, time fields and readers count: this one, or the
    // one it was collapsed into.
    CSRTSignal *GetMapping() const { return m_mapping; }
    CSRTSignal *&GetMappingRef() { return m_mapping; }
    int IsMapped() const { return m_mapping != this; }
    CSRTSignal *GetUpperSignal() const { return m_upperSignal; }
    // The signal's single driver; null with none or several.
    CSRTDriver *GetOnlyDriver() const { return m_onlyDriver; }
    // Signals collapsed into this one, whose values it writes with its own.
    CSLWArray<CSRTSignal *, 0> &GetEffDepArray() { return m_effDeps; }

    // ---- reader lists of the mapped signal
    void AddProcess(int processId) { m_mapping->AddProcessRaw(processId); }
    void RemoveProcess(int processId) { m_mapping->RemoveProcessRaw(processId); }
    void RemoveProcessIfExist(int processId) { m_mapping->RemoveProcessRaw(processId); }
    // A reader of this signal, of an ancestor, or of an ancestor of an effective
    // dependent could be woken.
    int SigCanTriggerProcess() const;

    // ---- effective values. A changed value records the last value, marks an event on
    // the mapped signal and its parents (readers scheduled) and writes the effective
    // dependents; an unchanged one marks activity only when activity is observed.
    // LRM 93 12.6.2
    void SetCharValue(int value);
    void SetIntValue(int value);
    void SetFloatValue(double value);
    void SetPhysicalValue(int64_t value);
    // The current value alone: no last value, no event.
    void _SetCharValueQuick(int value);
    void _SetIntValueQuick(int value);
    void _SetFloatValueQuick(double value);
    void _SetPhysicalValueQuick(int64_t value);
    // An 8-bit value from a direct-update driver, which has compared it already: always
    // an event, on this signal itself.
    void DirectUpdate(int value);

    void SetSigActivityNonInline();
    void SetSigEventsNonInline();
    // 'ACTIVE, 'EVENT, 'LAST_EVENT, 'LAST_ACTIVE of a scalar signal.
    int IsSigActive() const { return (m_mapping->GetState() & State_Active) != 0; }
    int IsSigEvent() const { return m_mapping->IsEventNow(); }
    int64_t GetLastEvent() const { return m_mapping->m_times.lastEvent; }
    int64_t GetLastActive() const { return m_mapping->m_times.lastActive; }
    void SetLastEvent(int64_t time) { m_times.lastEvent = time; }
    void SetLastActive(int64_t time) { m_times.lastActive = time; }
    void MakeQuiet() { m_stateWord = 0; }
    // The signal records its own times (an unmapped signal, from its finalisation).
    void MakeTimeFieldsOwner() { SetFlag(CSSig_TimeFieldsOwner); }

    // Before a port conversion function writes the current value: the last value
    // becomes the current one.
    void ForcePrevValueUpdateBefore();
    // After it: an event where the value changed, else activity, on the signal, its
    // parents and its effective dependents (every element of a composite signal).
    static void ForcePrevValueUpdateAfter(CSRTSignal *signal);

    // ---- driving and last values
    void *GetDValueRef() const { return IsScalar() ? m_drivingValue : nullptr; }
    void *GetLastValueRef() const { return m_lastValue; }
    int GetCharDValue() const { return *static_cast<const unsigned char *>(m_drivingValue); }
    int GetIntDValue() const;
    int64_t GetPhysicalDValue() const;
    double GetFloatDValue() const;
    // Inline: a driver's update stores every matured value through them.
    void SetCharDValue(int value)
    {
        *static_cast<unsigned char *>(m_drivingValue) = static_cast<unsigned char>(value);
    }
    void SetIntDValue(int value)
    {
        const auto word = static_cast<int32_t>(value);
        std::memcpy(m_drivingValue, &word, sizeof word);
    }
    void SetPhysicalDValue(int64_t value);
    void SetFloatDValue(double value);
    CSRTComposite *GetCompositeDValue() const
    {
        return IsComposite() ? static_cast<CSRTComposite *>(m_drivingValue) : nullptr;
    }
    CSRTComposite *GetCompositePValue() const
    {
        return IsComposite() ? static_cast<CSRTComposite *>(m_lastValue) : nullptr;
    }

    // ---- range checks of driving values, when flag 0x80 is set: a value outside the
    // signal's subtype reports CSSIM0044, flushes the list file and the wave stream and
    // ends the program through the installable exit function.
    static void CheckRange(int value, CSRTSignal *signal);
    // CheckRange's test alone, inline for every matured value of a checked signal: whether
    // the value passes (no range record, a range without direction, or inside it).
    bool PassesRangeCheck(int value) const
    {
        const DWORD *data = GetSubTypeDataPtr();
        if (!data)
            return true;
        const CSRTIntRange r = CSRTIntRange::Read(data);
        return r.direction == 0 || r.Holds(value);
    }
    static void CheckRangeFloat(double value, CSRTSignal *signal);
    static void CheckRangePhysical(int64_t value, CSRTSignal *signal);

    // ---- sources
    // The driver of a process. The first driver is the only driver until a second one
    // comes. Drivers go to the front of the list.
    void AddDriver(CSRTDriver *driver);
    // On the upper signal: the connection becomes its last source and the lower signal's
    // upper connection.
    void AddSource(CSRTSignal *lower, CSRTCompConn *connection);
    // A forcing driver goes to the end of the list; RemoveForceDriver takes the last
    // source off.
    void AddForceDriver(CSRTDriver *driver);
    void RemoveForceDriver();
    // Empties the source list without deleting the sources; the upper connection stays.
    void ClearSources();
    int GetNumSources() const;
    CSRTSource *GetSource(int index) const;
    CSRTCompConn *GetUpperConn() const;
    // Keeps the count class.
    void SetUpper(CSRTCompConn *connection);
    // The driver of the process among the sources; null when none.
    CSRTDriver *GetDriver(int processId) const;
    // The only driver when there is one, else the process's driver; null without sources.
    // Every assignment asks: the only driver is found without a call.
    CSRTDriver *GetDriverFast(int processId) const
    {
        return m_onlyDriver ? m_onlyDriver : SearchDriverFast(processId);
    }
    // The first source when it is a driver.
    CSRTDriver *GetAnyDriver() const;
    // The port-mode and number-of-sources check of AddDriver alone.
    void CheckNumSources();
    // One source, no upper connection, not collapsed, no implicit signals, no parent, no
    // effective dependents: a driver may write the signal directly.
    int IsDirectUpdateCompatible() const;

    // ---- inputs of the effective value
    // The dependent is collapsed into this signal: it takes this signal's values.
    void AddInputConnection(CSRTSignal *dependent);
    // A conversion that reads this signal and computes its lower signal's effective value.
    void AddInputConnectionComplex(CSRTCompConnTypeConv *conversion);
    int HaveTconv() const { return m_complex && m_complex->tconvs.GetSize() != 0; }
    CSLWArray<CSRTCompConnTypeConv *, 0> *GetTconv() const
    {
        return m_complex ? &m_complex->tconvs : nullptr;
    }
    int HasImplicits() const { return m_complex && m_complex->implicits.GetSize() != 0; }
    CSLWArray<CSRTImplicitSignalHandler *, 0> *GetImplicits() const
    {
        return m_complex ? &m_complex->implicits : nullptr;
    }
    // Schedules the effective-value update of every converted lower signal.
    void UpdateEffValueForTConv();
    // The conversion that computes this signal's effective value recomputes it.
    void SetEffValueFromTypeConv();
    // Every converted lower signal takes its initial value from this signal's: the updates
    // scheduled before the first cycle are dropped. LRM 93 12.6.4
    void ConvertInitialValues();

    // ---- implicit signals and guards (the callers test HasImplicits first)
    void AttachImplicitSignal(int kind, CSRTSignal *implicit, int64_t time);
    void AttachGuard(CSRTSignal *guard, CSRTGuardProcess *process);
    static void NotifyImplicitsActive(CSRTSignal *signal);
    static void NotifyImplicitsEffective(CSRTSignal *signal);
    static void NotifyImplicitsBoth(CSRTSignal *signal);

    // ---- finalisation, once the design is complete
    // Flattens the mapping, gives an unmapped signal its own time fields, moves a
    // collapsed signal's readers and lists to its mapping, derives the flags and the
    // driver type and binds a user-resolved signal to its resolution function.
    void Finalize();
    // The first driving and effective values from the last non-driver source; every port
    // that reads this signal through a conversion takes the converted value at once.
    void UpdateInitialValues();
    // The formal-side conversion calls among the sources run again in the first update that
    // asks for them.
    void ForgetInitialCalls();
    static void CopyValueToDriver(CSRTSignal *signal, CSRTDriver *driver);
    // Chooses the update helper again (a forced signal keeps its wrapper).
    void ResetHelperFunc();

    // ---- the net optimisation, once before the first cycle (CSRTSignalNet.cpp)
    // Marks the signals whose activity is observed, finalises every signal, chooses the
    // helpers, takes the initial values from the port sources, collapses port chains
    // driven by one process, gives composite signals driven element by element by one
    // process an accelerated driver, finalises again and lets the sources of signals
    // whose activity nobody observes drop repeated values.
    static void OptimizeSignals();
    // On the source signal of a wire process (processId) that only copies it into target:
    // target becomes an alias of this signal's final mapping and the wire process stops
    // reading it. 1 when absorbed; 0, with nothing changed, when target cannot be.
    int AbsorbWire(CSRTSignal *target, int processId);
    // 0 skips collapsing, acceleration and wire absorption: the net as elaborated, which
    // the optimised net must simulate identically.
    static int NetOptimization;
    // While the initial values pass through the ports, implicit signals are not told.
    static int IsTakingInitialValues() { return TakingInitialValues; }
    // With skip set, a new value no longer goes into the collapsed dependents whose value
    // nothing reads (IsValueUnread): only a run without anyone to look at signals from
    // outside the design (no front end, no list file) may set it. Every signal's dependents
    // are gathered again.
    static void SkipUnreadDependents(bool skip);
    // Set by a batch program that reads no signal value itself while the design runs and
    // afterwards: the kernel may then skip the unread dependents from the first run on,
    // unless a list file watches signals.
    static bool OnlyDesignReadsValues;

    // ---- forces (CSRTForceDriverHelper.cpp)
    // Routes the signal's updates through a force wrapper of the forcing driver; undoes the
    // acceleration of an accelerated element's composite first. Nothing on a forced signal.
    void SetForceHelper(CSRTDriver *forceDriver);
    // Removes the wrapper: flags restored, a -drive force driver taken off, the helper
    // chosen again and the value recomputed from the sources (or the force driver's own
    // value for a signal without other source). With keepValue the signal keeps the value
    // the force gave it until its sources change (the end of a deposit).
    void UnSetForceHelper(int keepValue = 0);
    // The source's value becomes the driving value; the effective-value pass follows.
    void UpdateDrivingValueForced(CSRTSource *source);
    void SetForcedFlag() { SetFlag(CSSig_Forced); }
    void ClearForcedFlag() { ClearFlag(CSSig_Forced); }

    // ---- composite signals, names and values (CSRTSigUtils.cpp)
    // 'ACTIVE, 'EVENT, 'LAST_EVENT and 'LAST_ACTIVE of the composite signal (or slice of
    // an array signal) whose value is given.
    static int IsSigActiveComp(CSRTComposite *value);
    static int IsSigEventComp(CSRTComposite *value);
    static int64_t GetLastEventComp(CSRTComposite *value);
    static int64_t GetLastActiveComp(CSRTComposite *value);
    // The signal or sub-element that text names: the declared name, then element suffixes
    // ("s.f(3)"); null when none does.
    CSRTSignal *MatchName(const char *text);
    // The current value as the list file shows it, by the base type of the declared type.
    void PrintValue(const CSType *type, std::ostream &out) const;

    // ---- updates
    // The helper's driving-value operation; value points at a source's new value or is
    // null.
    void UpdateDrivingValue(void *value) { m_helper->UpdateDrivingValue(this, value); }
    // By the effective-value conversion when there is one, else by the helper.
    void UpdateEffectiveValue();
    // After a port conversion wrote the effective value.
    void CompleteEffUpdate();
    // The generic updates of a forced signal, deciding at run time what the helpers
    // decide at selection.
    void UpdateDrivingValue2();
    void UpdateEffectiveValue2();
    void UpdateDrivingValueFromSource(CSRTSource *source, int setEffective);

    // ---- resolution
    // The driving value of a user-resolved signal from its resolution function; the
    // effective value too when it follows at once. LRM 93 2.4
    void Resolve();
    // The std_logic table folded over the connected sources: 1 with value, or 0 when a
    // register signal without connected source keeps its value.
    int GetAccelValue(int &value) const;
    // The value of a std_logic signal's only source: 1 with value ('Z' when the source
    // is disconnected), or 0 when a register signal keeps its value (also without
    // sources).
    int GetSingleSourceValue(int &value) const;

    // Value stores of the driving and last values of whole scalar signals, and the
    // record stores. Records never move and are freed only all together.
    static CSBigArray<unsigned char, unsigned char, 8> CharValues;
    static CSBigArray<int32_t, int32_t, 8> IntValues;
    static CSBigArray<int64_t, int64_t, 8> PhysicalValues;
    static CSBigArray<double, double, 8> FloatValues;
    static CSBigArray<CSRTSignalDrvInfo, const CSRTSignalDrvInfo &, 8> AllDrvInfos;
    static CSBigArray<CSRTSignalComplexFields, const CSRTSignalComplexFields &, 8> AllComplexFields;

protected:
    // GetDriverFast without an only driver.
    CSRTDriver *SearchDriverFast(int processId) const;
    void SetSigActivity(int64_t now);
    void SetSigEvents(int64_t now);
    // The parent chain from this signal's parent (self: from this signal) up, each
    // marked on its mapped signal until one shows the mark already.
    void SetSigActivityParents(int64_t now, bool self);
    void SetSigEventParents(int64_t now, bool self);
    // SetSigEventParents's marking from up, which shows no event yet.
    static void MarkEventsUpFrom(CSRTSignal *up, int64_t now);
    // The same for the parent chains of the effective dependents that have parents.
    void SetDependentsActivityParents(int64_t now);
    void SetDependentsEventParents(int64_t now);
    template <class T> void SetValue(T value, bool changed);
    // SetValue's rare ends, out of line so that its common one needs no saved registers: the
    // first new value after the dependents changed (they are gathered, then the value set);
    // an unchanged value whose activity is observed; an event with parents to mark on the
    // signal or on its dependents.
    template <class T> void SetValueGatheringDependents(T value);
    void MarkActivityOfValue();
    void MarkEventWithParents(int64_t now);
    // A conversion function wrote the current value: an event where it differs from the
    // last value, else activity.
    void MarkConvertedValue(int64_t now);
    // Stores the last value, then the current value.
    template <class T> void StoreNewValue(T value, T old);
    void InitOtherValues(int index);
    // An integer or enumeration subtype whose values fit a byte makes the signal 8-bit.
    void AdjustCurValueType(CSRTSignal *parent);
    // The final mapping, stored on the way.
    CSRTSignal *FinalizeMapping();
    void MoveToMapping();
    void ReportBufferSources();
    void BindResolution();
    void ShrinkLists();
    // The driving value becomes the current value, by data type.
    void SetEffectiveFromDriving();
    // A new driving value, range-checked when the signal asks for it.
    void StoreDrivingValue(int value);
    void StoreDrivingValue(int64_t value);
    void StoreDrivingValue(double value);
    CSRTSignalComplexFields &GetComplexFields();
    CSRTSignalDrvInfo &GetDrvInfo();
    void SetHelperFunc();
    // Releases every source (a connection loses a reference) and empties the list; the
    // upper connection stays.
    void ReleaseSources();
    // A single source that is the only driver, else null.
    CSRTDriver *GetSoleDriver() const;

    // ---- the net optimisation
    static int TakingInitialValues;
    static bool SkipUnread; // SkipUnreadDependents
    static void MarkActivityNeedingSignals();
    // This signal, its ancestors and the ancestors of its effective dependents record
    // their activity.
    void MarkActivityNeedingSignal();
    // Something observes this signal's activity: implicit signals, a resolution function
    // or the declaration's usage marks, of the signal or of an effective dependent.
    int ObservesActivity() const;
    // A collapsed dependent whose value no code reads and nothing observes: a whole scalar
    // signal without readers, conversions, implicit signals or force, whose declaration has
    // none of the read marks.
    int IsValueUnread() const;
    // Whether anything could see this signal take a value one delta early: a reader of it
    // or of its collapsed dependents, an observer of its activity, or code that reads its
    // declaration or a dependent's (a port below it).
    int IsObserved();
    // Collapses the chain of upper signals that only this signal drives into it.
    void CollapseUpperSignal();
    // While unread dependents are skipped nothing reads a signal's value but the design's
    // code, each at its own place: a collapsed net's signal whose declaration no code reads
    // may keep its current and last values in the places of one dependent that is written,
    // which then takes them without a copy. ShareDependentPlaces moves the values of every
    // such signal there (share) or back to its own places, copied (!share).
    static void ShareDependentPlaces(bool share);
    // The first dependent whose places this signal may take: a written whole scalar of its
    // data type; null when code may read the signal's own places or no dependent fits.
    CSRTSignal *DependentToShare() const;
    // Whether anything could see the event or activity of this signal's parents: a reader, a
    // conversion, implicit signal, resolution, force or activity record, a collapse, or a
    // declaration marked for the attributes, sensitivity or a signal parameter. While unread
    // dependents are skipped, a dependent's new value leaves unobserved parents unmarked.
    int ParentsObserved() const;
    static void IdentifyAccelSignalSignals();
    // 1 when the composite signal was given an accelerated driver of *process (found
    // on the way when null).
    static int IdentifyAccelSignalSignalsComp(CSRTSignal *composite, CSRTProcessBase **process);
    // The effective dependents of every element are the elements of whole composites:
    // those become the composite's dependents. 1 on success.
    int CollapseEffDeps();
    void CreateAccelCompositeDriver(CSRTProcessBase *process, int collapsed);
    // Clears the accelerated mark of the elements that no accelerated driver of their own
    // updates.
    void UnsetPartiallyAccelerated();

    // Where a new value of this scalar signal goes in its collapsed dependents, read in
    // one sweep instead of from each dependent's object (which a large net holds far
    // apart): made for the current dependents at the first value after every change of
    // them (DependentsChanged), which takes the cached mark off.
    struct DependentValues {
        void *value;
        void *lastValue;
        CSRTSignal *withParents; // the dependent when it has parents to mark, else null
    };
    // The last-value place of a dependent that keeps no last value: each new value is stored
    // there unread, so that the copy to every dependent stores both values without a test.
    static int64_t UnkeptLastValue;
    // The only driver ends the first cache line, beside the base's flags and values; what
    // an update reads and writes besides (the dependents' places even when there are none,
    // the times of its event) fills the second, so that a new value touches two lines of
    // the signal; the rest follows.
    CSRTDriver *m_onlyDriver = nullptr;
    CSRTSignal *m_mapping;                           // itself, or where it was collapsed
    CSLWArray<DependentValues, 0> m_dependentValues; // of the collapsed dependents written
    CSRTUpdateValueHelper *m_helper = nullptr;       // shared instance, or an owned force wrapper
    void *m_drivingValue = nullptr;                  // a composite itself for composites
    CSRTSignalTimeFields m_times;                    // written by the owner only
    CSRTSignalTypeInfo *m_typeInfo;                  // interned
    CSRTSignalDrvInfo *m_drvInfo = nullptr;          // null for a port of mode IN
    CSRTSignalComplexFields *m_complex = nullptr;    // made on demand
    CSRTSignal *m_upperSignal = nullptr;             // the top of the upper connection
    CSLWArray<CSRTSignal *, 0> m_effDeps;            // collapsed into this signal
    void DependentsChanged()
    {
        m_dependentValues.Free();
        ClearFlag(CSSig_DependentsCached | CSSig_DependentsMarkParents);
    }
    void CacheDependentValues();

public:
    // ---- duplication of an instance (CSElabInfoDup.cpp), called on the duplicate
    // The model's sources, input conversions, implicit-signal handlers and effective
    // dependents, each replaced by its duplicate.
    void DupConnections(CSRTSignal *model);
    // On a signal of the packages: the drivers and connections that the instance whose
    // record is model made onto it are made again for model's duplicate.
    void DupGlobalConnectionsScalar(CSElabInfo *model);
    // A source appended as it is: no check, no upper connection set.
    void AppendSource(CSRTSource *source);

protected:
    // A new duplicate of model: entered into the map, with the model's elaboration flags,
    // driver type and mapping (the mapping's duplicate, itself at the top of the
    // duplication, or in a nested one the model's own mapping).
    void CopyBasicInternalValues(const CSRTSignal *model);
};

// A basic element of a composite signal: an array element or a record field.
class CSRTSignalElement : public CSRTSignal {
public:
    CSRTSignalElement(CSRTDataType type, void *value, CSRTSignal **out, const CSName *declared,
                      const CSType *parseType, const char *suffix, CSRTSignal *parent, int index);

    // "(3)" for an array element, ".f" for a record field; interned.
    const char *GetSuffix() const override { return m_suffix; }
    CSRTSignal *DupElab(void *value, int index) override;

private:
    const char *m_suffix;
};
