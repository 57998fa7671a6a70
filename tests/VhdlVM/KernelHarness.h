// A harness that builds a design by hand and runs it on the real kernel: signals with a
// tracing update helper, processes whose bodies are C++ functions run through the
// kernel's interpreter entry, and a monitor that writes the watched values. Everything
// it makes is owned by the run-time (processes, signals and through them drivers) and
// goes with CSRTKernel::Cleanup.
#pragma once

#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DeclKit.h"
#include "VhdlVM/CSCancelForceProcess.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTMonitor.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTSignal.h"

namespace kerneltest {

// Times at the harness's resolution of 1 ps.
constexpr int64_t ns(int64_t n)
{
    return n * 1000;
}

// The lines the design writes: "<time>+<delta> <who>: <what>".
std::ostringstream &Trace();
void Log(const std::string &who, const std::string &what);

// What the interpreter does at a statement marker while a pause is requested: reports the
// run paused and waits until the controlling thread lets it go on.
void PausePoint();

// The storage of a signal's current value, made before the signal reads it.
struct ValueCell {
    explicit ValueCell(int64_t value) : bits(value) {}
    int64_t bits;
};

// A scalar signal without resolution: its only driver's value becomes its driving value
// through the helper, and its effective value follows at once (or, with
// deferEffective, in the kernel's effective-value pass). Its drivers are its sources.
class Signal : private ValueCell, public CSRTSignal {
public:
    Signal(std::string name, CSRTDataType type, int64_t initial);
    ~Signal() override;

    const std::string &Name() const { return m_name; }
    int64_t Value() const;
    // A driver of the process (null: none) with the signal's current value. The first
    // driver is the signal's only one until a second comes.
    CSRTDriver *AddDriver(CSRTProcessBase *process);
    // Drivers call the helper when a transaction matures instead of scheduling the
    // kernel's driving-value pass.
    void SetCanAvoidDrvScheduling() { m_canAvoidDrvScheduling = m_callHelperAtOnce = 1; }
    // Around the net optimisation: the signal's drivers keep every transaction (activity
    // observed while it runs), then the signal gets back its tracing helper, its
    // scheduling choice and its activity mark.
    void HoldTransactions();
    void KeepTracing();
    void SetDeferEffective() { m_deferEffective = true; }
    // Every driving-value update is written to the trace, not only value changes.
    void TraceDriving() { m_traceDriving = true; }
    void ObserveActivity() { SetFlag(CSSig_NeedsActivity); }
    // Called after every event of the signal's effective value.
    void OnEvent(std::function<void()> action) { m_onEvent = std::move(action); }

    void TakeDrivingValue(const void *value);
    void TakeEffectiveValue();

private:
    std::string m_name;
    uint8_t m_callHelperAtOnce = 0;
    bool m_observed = false; // activity observed before the net optimisation
    bool m_deferEffective = false;
    bool m_traceDriving = false;
    std::function<void()> m_onEvent;
};

// A signal as elaboration makes it: a declared object, a subtype, and the run-time's own
// source list, finalisation and update helpers (Design::Start finishes it).
class VhdlSignal : private ValueCell, public CSRTSignal {
public:
    VhdlSignal(const CSName *declared, const TestType *type, CSRTDataType dataType,
               int64_t initial);

    std::string Name() const;
    int64_t Value() const;
    // The value as the monitor writes it: an enumeration literal, else the number.
    std::string Text() const;
    // A driver of the process (null: none) with the signal's current value.
    CSRTDriver *NewDriver(CSRTProcessBase *process);
};

// A driver of the process (null: none) for any scalar signal, holding value.
CSRTDriver *NewDriverOf(CSRTSignal *signal, CSRTProcessBase *process, int64_t value);

// Code that the interpreter entry runs as a C++ function when no process runs it (a port
// conversion function): one code word whose address the harness recognises.
class FunctionCode {
public:
    explicit FunctionCode(std::function<void()> body);
    ~FunctionCode();
    FunctionCode(const FunctionCode &) = delete;
    FunctionCode &operator=(const FunctionCode &) = delete;

    CSCodeWords *Code() { return &m_code; }
    int Calls() const { return m_calls; }
    // The function whose code starts at code, or null.
    static FunctionCode *At(const short *code);
    void Run();

private:
    CSCodeWords m_code;
    std::function<void()> m_body;
    int m_calls = 0;
};

// Frame words that hold composite values as the frames of elaboration do; the values still
// held there go with the frame.
class ValueFrame {
public:
    ValueFrame() : m_words(std::make_unique<DWORD[]>(kWords)) {}
    ~ValueFrame();
    ValueFrame(const ValueFrame &) = delete;
    ValueFrame &operator=(const ValueFrame &) = delete;

    DWORD *NewSlot();

private:
    static constexpr int kWords = 256;
    std::unique_ptr<DWORD[]> m_words; // zeroed
    int m_used = 0;
};

// A signal of an array or record type as elaboration makes it: the value of its type in a
// slot of frame, then the composite signal and its element signals.
CSRTSignal *MakeCompositeSignal(ValueFrame &frame, const CSName *declared, const TestType *type);

// CSRTKernel::PrepareRun with the harness's tracing signals kept as they are: their
// helper, their scheduling choice and every transaction of their drivers.
void PrepareRun();

class Process;

// The value of a null transaction in Stimulus steps.
constexpr int kNull = INT32_MIN;
// A process that applies (time in ns, value or kNull) steps to its driver of the signal,
// with zero delay.
Process *Stimulus(const std::string &name, VhdlSignal *signal,
                  std::vector<std::pair<int, int>> steps);

// What a process does when it runs: label 0 is the start, another label the place where
// it went on after a WAIT.
using Body = std::function<void(Process &, int label)>;

// A process with WAIT statements; its resume points are labels.
class Process : public CSRTDynProcess {
public:
    Process(std::string name, Body body);

    const std::string &Name() const { return m_name; }
    void Execute(const short *code);

    // Signal assignments through the process's driver of the signal.
    void AssignZero(CSRTSignal *signal, int value);
    void AssignTransport(CSRTSignal *signal, int value, int64_t delay);
    void AssignInertial(CSRTSignal *signal, int value, int64_t delay);
    void AssignRejecting(CSRTSignal *signal, int value, int64_t delay, int64_t reject);
    // signal <= null (a guarded signal's driver disconnects in the next delta).
    void AssignNull(CSRTSignal *signal);
    // vector <= values (zero delay) for a vector of 8-bit elements: straight into the
    // driving values of an accelerated vector, else through the elements' drivers.
    void AssignVector(CSRTSignal *vector, const std::vector<unsigned char> &values);
    // WAIT FOR delay, going on at label next.
    void WaitFor(int64_t delay, int next);
    // WAIT ON signals [FOR timeout]; waitLabel names the WAIT statement.
    void WaitOn(std::initializer_list<CSRTSignal *> signals, int next, const char *waitLabel,
                int64_t timeout = -1);
    // WAIT; (forever).
    void WaitForever();
    void Log(const std::string &what) const { kerneltest::Log(m_name, what); }

    static short *Label(int label);
    static int LabelOf(const short *code);

private:
    std::string m_name;
    Body m_body;
};

// A process with a sensitivity list: its body runs from the start on every event.
class SensitiveProcess : public CSRTProcess {
public:
    SensitiveProcess(std::string name, std::initializer_list<CSRTSignal *> sensitivity,
                     std::function<void(SensitiveProcess &)> body);

    const std::string &Name() const { return m_name; }
    void Execute() { m_body(*this); }
    void AssignZero(CSRTSignal *signal, int value);
    void Log(const std::string &what) const { kerneltest::Log(m_name, what); }

private:
    std::string m_name;
    std::function<void(SensitiveProcess &)> m_body;
};

// target <= source as a concurrent assignment: a process that only copies the value,
// which the kernel replaces by an alias of source after the initialisation cycle.
class WireProcess : public SensitiveProcess {
public:
    WireProcess(std::string name, CSRTSignal *source, CSRTSignal *target);
    int CollapseWire() override { return m_source->AbsorbWire(m_target, GetId()); }

private:
    CSRTSignal *m_source;
    CSRTSignal *m_target;
};

// Process 0: writes "monitor: a=.. b=.." whenever a watched signal had an event, to the
// trace and, when asked, to a list file that only the kernel's output flush or the end of
// the monitor writes out.
class Monitor : public CSRTMonitor {
public:
    ~Monitor() override;

    void Watch(Signal *signal);
    void Watch(VhdlSignal *signal);
    // A vector of enumeration elements, written as their literals' characters; the
    // monitor reads its elements.
    void Watch(CSRTSignal *vector, const std::string &name);
    // Rows go to the file too; the kernel's output flush writes them out.
    void WriteListFile(const std::string &path);
    void Run() override;

private:
    struct Watched {
        CSRTSignal *signal;
        std::function<std::string()> text;
    };
    static void Flush();

    std::vector<Watched> m_watched;
    std::ofstream *m_list = nullptr; // owned; written out only when flushed or closed
};

// Installs the harness's interpreter entry for its lifetime and, when asked, makes the
// monitor (id 0) and the cancel-force process (id 1), so that the design's processes start
// at id 2 as in an elaborated design.
class Design {
public:
    explicit Design(bool withMonitor = true);
    ~Design();
    Design(const Design &) = delete;
    Design &operator=(const Design &) = delete;

    Monitor *GetMonitor() const { return m_monitor; }
    // A composite signal whose value lives as long as the design.
    CSRTSignal *Composite(const CSName *declared, const TestType *type)
    {
        return MakeCompositeSignal(m_values, declared, type);
    }
    CSCancelForceProcess *GetCancelForces() const { return m_cancelForces; }
    // PrepareRun.
    void Prepare();
    // Prepare, then Run to the stop time (CSTimeHigh: no stop time).
    void Start(int64_t stopTime);
    // A further run to a later stop time.
    void Continue(int64_t stopTime);

private:
    Monitor *m_monitor = nullptr;
    CSCancelForceProcess *m_cancelForces = nullptr;
    CSRTCodeRunner m_previous;
    ValueFrame m_values; // released after the kernel's clean-up
};

} // namespace kerneltest
