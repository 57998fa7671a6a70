// Port connections: CSRTCompConn joins a port's formal signal (the lower signal) and the
// actual signal outside the instance (the upper signal); CSRTCompConnTypeConv converts
// the value it passes by a type conversion, CSRTCompConnFuncCall by a conversion function
// that a CSRTPortFuncCall runs; CSRTComponent, the run-time record of an instance, owns
// the conversion-function calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/CSBitSet.h"
#include "Common/CSLWArray.h"
#include "Platform/CArray.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSRTDriver.h"

class CSArchitecture;
class CSCompInst;
class CSRTArray;
class CSRTRecord;
class CSRTSignal;

// An output connection is a source of the upper signal, whose driving value reads the
// lower signal's driving value through it; an input connection computes the lower
// signal's effective value from the upper one. Connections are shared by reference
// count and live on the run-time heap, 32-byte aligned: the source-list record of the
// lower signal keeps its compressed reference in 30 bits.
class CSRTCompConn : public CSRTSource {
    DECLARE_DYNAMIC(CSRTCompConn)

public:
    // input: the connection computes the lower signal's effective value. One reference.
    CSRTCompConn(CSRTSignal *lower, CSRTSignal *upper, int input);
    ~CSRTCompConn() override = default;

    void Ref() { m_word = (m_word & kInputBit) | ((m_word + 1) & kCountMask); }
    // Deletes the connection when the last reference goes.
    void Deref();
    int GetRefCount() const { return static_cast<int>(m_word & kCountMask); }
    int AffectsEffValue() const { return (m_word & kInputBit) != 0; }
    int AffectsDrvValue() const { return !AffectsEffValue(); }
    CSRTSignal *GetUpper() const { return m_upper; }
    CSRTSignal *GetLower() const { return m_lower; }
    void SetUpper(CSRTSignal *upper) { m_upper = upper; }
    void SetLower(CSRTSignal *lower) { m_lower = lower; }

    // The lower signal's driving value (an 8-bit value widened).
    int GetIntValue() const override;
    double GetFloatValue() const override;
    int64_t GetPhysicalValue() const override;
    int IsDriver() const override { return 0; }
    int IsSimpleConn() const override { return 1; }
    // The address of the lower signal's driving value; null for a composite signal.
    void *GetValueRef() override;
    // The same connection between the duplicates of its signals.
    CSRTSource *DupElab() const override;

    // The lower signal's driving value changed: the upper signal (or every scalar
    // sub-signal of a composite one) recomputes its driving value through its helper,
    // or in the kernel's driving-value pass when it has none.
    void ScheduleUpperSignals();
    // A scalar upper signal recomputes its driving value from value (its source's value)
    // through its helper, or in the kernel's pass when it has none.
    static void UpdateUpperSignal(CSRTSignal *upper, void *value);

    // The converting connections made so far, by direction; their ids.
    static int GetNumCompConns() { return NextCompConnIn + NextCompConnOut; }
    // Forgets the connections of a design: ids start at 0 again, the marks are empty.
    static void ResetCompConns();

    static int NextCompConnIn;
    static int NextCompConnOut;
    // A set bit: the converting connection of that id was evaluated in the current
    // update; the kernel clears both at the start of every update.
    static CSBitSet AllCompConnsIns;
    static CSBitSet AllCompConnsOuts;

    static void *operator new(size_t bytes);
    static void operator delete(void *object);

private:
    static constexpr uint32_t kInputBit = 0x80000000u;
    static constexpr uint32_t kCountMask = 0x7FFFFFFFu;

    CSRTSignal *m_lower; // the formal, inside the instance
    CSRTSignal *m_upper; // the actual
    uint32_t m_word;     // bit 31 input direction, bits 0-30 the reference count
};

// A connection through a type conversion of scalar values: in the formal part for an
// output connection (the value goes into the connection's cell, which the upper signal
// reads), in the actual for an input connection (the value goes straight into the lower
// signal). A conversion runs at most once per update however often it is read.
class CSRTCompConnTypeConv : public CSRTCompConn {
    DECLARE_DYNAMIC(CSRTCompConnTypeConv)

public:
    // Takes the next id of its direction. More than 32768 in a direction is a counted abort
    // (not supported) at the lower signal's declaration; an output connection to a composite upper
    // signal the internal error "Bad-type-conv".
    CSRTCompConnTypeConv(CSRTSignal *lower, CSRTSignal *upper, int input);
    ~CSRTCompConnTypeConv() override;

    int IsTypeConv() const override { return 1; }
    int IsSimpleConn() const override { return 0; }
    // The converted value, evaluated first unless done in this update. GetIntValue takes
    // 8-bit and integer cells only ("Bad type-conv").
    int GetIntValue() const override;
    double GetFloatValue() const override;
    int64_t GetPhysicalValue() const override;
    // The value cell; null for an input connection.
    void *GetValueRef() override { return m_cell; }
    CSRTSource *DupElab() const override;

    int GetConnId() const { return m_id; }
    CSRTDataType GetValueType() const { return static_cast<CSRTDataType>(m_valueType); }
    // Converts and marks the connection evaluated: into the lower signal (input), with its
    // effective update completed, or into the cell (output). Rounding to an integer is
    // half away from zero, to a physical value toward zero. LRM 93 7.3.5
    virtual void Eval();
    // The lower signal's effective value is due: evaluates unless done in this update.
    void UpdateEffValue();
    // Evaluates for the initial values, before the first cycle; a conversion function runs
    // again in the first update that asks for it. A formal-side call runs once for the
    // whole initialisation (it fills every element of its actual at once; run again for a
    // later element it would read a formal that an actual-side conversion has converted
    // since): CSRTSignal::ForgetInitialCalls clears it once every initial value is taken.
    void EvalInitialValue();

protected:
    int IsMarked() const;
    void Mark();
    // The cell, evaluated unless done in this update; the internal error "Bad type-conv"
    // when it cannot be read so.
    const void *EvaluatedCell(bool readable) const;

    uint16_t m_id;        // per direction
    int16_t m_valueType;  // the upper signal's CSRTDataType
    void *m_cell;         // the 4-byte cell, an 8-byte one of its own, or null (input)
    uint32_t m_smallCell; // the 4-byte cell of 8-bit and integer values
};

class CSRTPortFuncCall;

// A connection through a conversion function, evaluated by its call; an output one for
// each scalar sub-signal of the actual when the formal is composite.
class CSRTCompConnFuncCall : public CSRTCompConnTypeConv {
    DECLARE_DYNAMIC(CSRTCompConnFuncCall)

public:
    CSRTCompConnFuncCall(CSRTSignal *lower, CSRTSignal *upper, int input, CSRTPortFuncCall *call)
        : CSRTCompConnTypeConv(lower, upper, input), m_call(call)
    {
    }

    int IsTypeConvFunc() const override { return 1; }
    CSRTSource *DupElab() const override;
    CSRTPortFuncCall *GetCode() const { return m_call; }
    int IsFormalComposite() const;
    // Runs the call unless it ran in this delta, then hands its result on: into the lower
    // signal (input) or into the cell and the upper signal's driving update (output); a
    // composite result element by element into the sub-signals of the call's signal.
    void Eval() override;

    // Copies the elements of a composite result into the scalar sub-signals of signal,
    // element i into sub-signal i: effective values for an effective call, the cells of
    // the call's connections for a driving one. With release the result loses a
    // reference at the end.
    static void CopyArrayValues(CSRTArray *array, CSRTSignal *signal, CSRTPortFuncCall *call,
                                int release);
    static void CopyRecordValues(CSRTRecord *record, CSRTSignal *signal, CSRTPortFuncCall *call,
                                 int release);
    // The conversion-function connection of the call among the signal's sources.
    static CSRTCompConnFuncCall *FindConnection(CSRTSignal *signal, const CSRTPortFuncCall *call);

private:
    CSRTPortFuncCall *m_call; // owned by the instance's CSRTComponent
};

// The call of a port conversion function: code that leaves the function's result in a
// frame slot. An effective call computes the formal's effective value from the actual, a
// driving call the actual's driving contribution from the formal. LRM 93 1.1.1.2
class CSRTPortFuncCall {
public:
    // signal is the signal whose value the call produces; the code runs in info, with
    // second installed together with it; the result is left at result (a negative slot
    // is a temporary of the call stack). ownsCode: the call deletes the code.
    CSRTPortFuncCall(int effective, CSCodeWords *code, int ownsCode, CSElabInfo *info,
                     CSElabInfo *second, CSRTSignal *signal, CSEId result);
    CSRTPortFuncCall(const CSRTPortFuncCall &) = delete;
    CSRTPortFuncCall &operator=(const CSRTPortFuncCall &) = delete;
    ~CSRTPortFuncCall();

    int AffectsEffValue() const { return m_effective; }
    int AffectsDrvValue() const { return !m_effective; }
    void SetFormalComposite() { m_flags |= kFormalComposite; }
    int IsFormalComposite() const { return (m_flags & kFormalComposite) != 0; }
    // Evaluated at the current time and delta.
    int IsEvalDone() const;
    // The next Eval runs whatever the time: the evaluation for the initial values must not
    // stand for one of the first cycle.
    void ForgetEvaluation() { m_delta = -1; }
    CSRTSignal *GetSignal() const { return m_signal; }
    CSEId GetResultLoc() const { return m_result; }
    // Runs the code through the interpreter with both instances installed; an effective
    // call records the signal's last value before and its event or activity after.
    void Eval();

private:
    static constexpr uint8_t kFormalComposite = 0x1;
    static constexpr uint8_t kOwnsCode = 0x2;

    uint8_t m_effective;
    uint8_t m_flags;
    int m_delta = -1; // the stamp of the last evaluation: the whole delta count
    int64_t m_time = 0;
    CSCodeWords *m_code;
    CSElabInfo *m_info;   // not owned
    CSElabInfo *m_second; // not owned
    CSRTSignal *m_signal; // not owned
    CSEId m_result;

public:
    // The call for a duplicated instance: the same code (not owned), the records and the
    // signal replaced by their duplicates where they have one.
    CSRTPortFuncCall *DupElab() const;
};

// The run-time record of a component instance: the instantiation, the instance and the
// conversion-function calls of its ports, which it owns.
class CSRTComponent {
public:
    CSRTComponent(CSCompInst *instantiation, CSElabInfo *instance);
    CSRTComponent(const CSRTComponent &) = delete;
    CSRTComponent &operator=(const CSRTComponent &) = delete;
    // Deletes the calls; the list goes back to the run-time heap.
    ~CSRTComponent();

    void AddConverter(CSRTPortFuncCall *call) { m_converters.Add(call); }
    int GetNumConverters() const { return m_converters.GetSize(); }
    CSCompInst *GetCompInst() const { return m_instantiation; }
    CSElabInfo *GetElabInfo() const { return m_instance; }
    // The record of the region that holds the instance statement.
    CSElabInfo *GetUpperInfo() const;
    // The architecture the instance elaborates, or null.
    CSArchitecture *GetArch() const;

    // Instances made so far; a design's clean-up starts the count again.
    static int GetNumComponents() { return m_nCompCount; }
    static int m_nCompCount;

private:
    CSCompInst *m_instantiation; // not owned
    CSElabInfo *m_instance;      // not owned
    CSLWArray<CSRTPortFuncCall *, 0> m_converters;

public:
    // The record of the instance duplicated (nested) for the duplicate upper record upper,
    // with its conversion calls, added to upper's components.
    CSRTComponent *DupElab(CSElabInfo *upper) const;
};
