// The kernel harness: tracing signals, C++ processes behind the interpreter entry, the
// monitor and the design's set-up.
#include "KernelHarness.h"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTAccelDriver.h"

namespace kerneltest {

namespace {

// Sixty-four resume points, 0 to 63; WaitForever parks a process at the last one, 63, so a body's
// own labels are the others.
constexpr int kLabels = 64;
// Only the addresses of these shorts are used, never their contents: Label hands out &g_labels[k],
// and LabelOf turns a pointer back into k by subtracting the array's start.
short g_labels[kLabels]; // resume points: label k is &g_labels[k]

// The harness's interpreter: runs the C++ body of the process, or of a resolution
// function when there is no process.
CSRTStack *RunHarnessCode(const short *code, CSElabInfo *, CSRTProcessBase *process,
                          CSRTStack *stack, const short *)
{
    // A null process means code called outside any process. The FunctionCode registry is searched
    // first, then DeclKit's resolution functions, and any other address throws, so a stray code
    // pointer fails the test instead of silently running nothing.
    if (!process) {
        if (FunctionCode *function = FunctionCode::At(code))
            function->Run();
        else if (ResolutionFunction *resolution = DeclKit::FunctionAt(code))
            resolution->Run();
        else
            throw std::logic_error("code the harness did not make");
    } else if (auto *dynamic = dynamic_cast<Process *>(process))
        dynamic->Execute(code);
    else if (auto *sensitive = dynamic_cast<SensitiveProcess *>(process))
        sensitive->Execute();
    else
        throw std::logic_error("a process the harness did not make");
    // The stack is handed back as it came; none of the C++ bodies is given it.
    return stack;
}

// The shared update helper of the harness's signals.
class TraceHelper : public CSRTUpdateValueHelper {
public:
    // A non-null value is the value handed straight to the helper; null means the kernel's
    // scheduled driving-value pass is asking, and the value is read from the signal's only driver.
    void UpdateDrivingValue(CSRTSignal *signal, void *value) override
    {
        auto *harnessSignal = static_cast<Signal *>(signal);
        if (!value) { // the kernel's pass: the only driver's value, unless disconnected
            CSRTDriver *driver = signal->GetOnlyDriver();
            // A missing driver or one that is null (disconnected) gives null, which
            // TakeDrivingValue logs as "disconnected" without touching the signal's values.
            value = driver && !driver->IsNull() ? driver->GetValueRef() : nullptr;
        }
        harnessSignal->TakeDrivingValue(value);
    }
    void UpdateEffectiveValue(CSRTSignal *signal) override
    {
        static_cast<Signal *>(signal)->TakeEffectiveValue();
    }
};

// One helper shared by every harness Signal; both the constructor and KeepTracing point m_helper
// back at it.
TraceHelper g_helper;

// A process assigning a signal it has no driver for is a fault of the test.
CSRTDriver *DriverFor(const CSRTSignal *signal, const CSRTProcessBase *process)
{
    // Drivers are looked up by the process's id on every assignment, so a process needs a driver
    // made beforehand (AddDriver, NewDriver or NewDriverOf).
    CSRTDriver *driver = signal->GetDriver(process->GetId());
    if (!driver) {
        CString name;
        signal->GetSignalName(name);
        throw std::logic_error(std::string("no driver of ") + name.c_str());
    }
    return driver;
}

// Set by WriteListFile and cleared by the destructor of the monitor that owns it; the static Flush
// reaches the file through it because the kernel's OutputFlush hook carries no object.
std::ofstream *g_listFile = nullptr; // the monitor's list file, for the output flush

std::string ValueText(int64_t value)
{
    return std::to_string(value);
}

} // namespace

// Types whose enumerator is at most CSRTData_Int get a 4-byte driver with the value narrowed to
// int; wider types, such as physical values, get an 8-byte driver holding all 64 bits.
CSRTDriver *NewDriverOf(CSRTSignal *signal, CSRTProcessBase *process, int64_t value)
{
    CSRTDriver *driver =
        signal->GetType() <= CSRTData_Int
            ? static_cast<CSRTDriver *>(new CSRTDriver4(signal, process, static_cast<int>(value)))
            : new CSRTDriver8(signal, process, value);
    // The driver is registered with the signal before it is returned, so the signal's driver
    // lookups find it at once.
    signal->AddDriver(driver);
    return driver;
}

std::ostringstream &Trace()
{
    // One trace for the whole test binary; Design's constructor and KernelTest::SetUp empty it
    // with str("").
    static std::ostringstream trace;
    return trace;
}

void Log(const std::string &who, const std::string &what)
{
    Trace() << CSRTKernel::GetFormattedTime(CSRTKernel::CurrentTime, 1).c_str() << ' ' << who
            << ": " << what << '\n';
}

// The flag is 0 while running, 1 when a pause is requested and 2 once acknowledged. The loop
// sleeps in 1 ms steps and returns only after the controller has put the flag back to 0.
void PausePoint()
{
    // A request that comes while paused is acknowledged too: the controller may let the
    // run go on and ask again before this thread has seen the first answer.
    for (int state; (state = CSRTKernel::UserBreakInitiated) != 0;) {
        // compare_exchange moves only 1 to 2, so a value the controller writes between the load
        // and the store is not overwritten.
        if (state == 1)
            CSRTKernel::UserBreakInitiated.compare_exchange_strong(state, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// ---- Signal

Signal::Signal(std::string name, CSRTDataType type, int64_t initial)
    : ValueCell(initial), CSRTSignal(type, &bits, nullptr, nullptr, nullptr, nullptr, -1),
      m_name(std::move(name))
{
    // The tracing helper replaces whatever the base constructor installed.
    m_helper = &g_helper;
    MakeTimeFieldsOwner();
}

Signal::~Signal() = default;

int64_t Signal::Value() const
{
    // The cell is read at the signal type's width: a Byte signal takes the low byte unsigned (bits
    // 0x1FF gives 255), an Int one the low 32 bits signed (0xFFFFFFFF gives -1), and other types
    // all 64 bits.
    switch (GetType()) {
    case CSRTData_Byte:
        return static_cast<unsigned char>(bits);
    case CSRTData_Int:
        return static_cast<int32_t>(bits);
    default:
        return bits;
    }
}

CSRTDriver *Signal::AddDriver(CSRTProcessBase *process)
{
    // The new driver starts out holding the signal's current value.
    return NewDriverOf(this, process, Value());
}

void Signal::HoldTransactions()
{
    // Whether activity was already needed is remembered, then the flag is forced on so the drivers
    // keep every transaction while CSRTKernel::PrepareRun runs.
    m_observed = DoesSigNeedActivityInfo();
    SetFlag(CSSig_NeedsActivity);
}

void Signal::KeepTracing()
{
    // PrepareRun may have changed the helper and the scheduling choice; both are put back, the
    // choice from m_callHelperAtOnce, which only SetCanAvoidDrvScheduling sets to 1.
    m_helper = &g_helper;
    m_canAvoidDrvScheduling = m_callHelperAtOnce;
    if (!m_observed)
        ClearFlag(CSSig_NeedsActivity);
}

void Signal::TakeDrivingValue(const void *value)
{
    // A disconnection changes neither the driving nor the effective value.
    if (!value) {
        kerneltest::Log(m_name, "disconnected");
        return;
    }
    int64_t driving = 0;
    // Byte and Int signals have 4-byte drivers, so both read a 32-bit word; wider types read 8
    // bytes.
    switch (GetType()) {
    case CSRTData_Byte:
    case CSRTData_Int: {
        int32_t word;
        std::memcpy(&word, value, sizeof word);
        driving = word;
        break;
    }
    default:
        std::memcpy(&driving, value, sizeof driving);
        break;
    }
    if (m_traceDriving)
        kerneltest::Log(m_name, "driving " + ValueText(driving));
    // Only the type's width is written to the driving value: 1 byte for Byte, 4 for Int and 8
    // otherwise.
    std::memcpy(GetDValueRef(), &driving,
                GetType() == CSRTData_Byte  ? 1
                : GetType() == CSRTData_Int ? 4
                                            : 8);
    // With deferEffective the kernel later calls UpdateEffectiveValue through the helper in its
    // effective-value pass; otherwise the effective value follows within this call.
    if (m_deferEffective)
        CSRTKernel::ScheduleEffectiveValue(GetId());
    else
        TakeEffectiveValue();
}

void Signal::TakeEffectiveValue()
{
    const void *driving = GetDValueRef();
    switch (GetType()) {
    case CSRTData_Byte:
        SetCharValue(*static_cast<const unsigned char *>(driving));
        break;
    case CSRTData_Int: {
        int32_t word;
        std::memcpy(&word, driving, sizeof word);
        SetIntValue(word);
        break;
    }
    default: {
        int64_t wide;
        std::memcpy(&wide, driving, sizeof wide);
        SetPhysicalValue(wide);
        break;
    }
    }
    // The event check follows the setter, so the callback sees the new effective value; an empty
    // m_onEvent is skipped.
    if (m_onEvent && IsSigEvent())
        m_onEvent();
}

// ---- VhdlSignal

VhdlSignal::VhdlSignal(const CSName *declared, const TestType *type, CSRTDataType dataType,
                       int64_t initial)
    : ValueCell(initial), CSRTSignal(dataType, &bits, nullptr, declared, type, nullptr, -1)
{
}

std::string VhdlSignal::Name() const
{
    CString name;
    GetSignalName(name);
    return name.c_str();
}

int64_t VhdlSignal::Value() const
{
    switch (GetType()) {
    case CSRTData_Byte:
        return GetCharValue();
    case CSRTData_Int:
        return GetIntValue();
    default:
        return GetPhysicalValue();
    }
}

std::string VhdlSignal::Text() const
{
    // An enumeration subtype writes its literal at the value's position; a value with no literal,
    // such as an integer 3, is written as "3".
    if (const char *literal =
            CSRTDeclInfo::Get().GetEnumLiteral(GetParseType(), static_cast<int>(Value())))
        return literal;
    return ValueText(Value());
}

CSRTDriver *VhdlSignal::NewDriver(CSRTProcessBase *process)
{
    return NewDriverOf(this, process, Value());
}

Process *Stimulus(const std::string &name, VhdlSignal *signal,
                  std::vector<std::pair<int, int>> steps)
{
    // Step k runs at label k: step 0 at the start, whatever its time. With steps
    // {{0,1},{5,0},{12,kNull}} the process assigns 1, waits ns(5), assigns 0 at label 1, waits
    // ns(7), assigns null at label 2 and then waits forever.
    auto *process = new Process(name, [signal, steps](Process &p, int label) {
        const auto [time, value] = steps[static_cast<size_t>(label)];
        if (value == kNull)
            p.AssignNull(signal);
        else
            p.AssignZero(signal, value);
        if (static_cast<size_t>(label) + 1 < steps.size())
            p.WaitFor(ns(steps[static_cast<size_t>(label) + 1].first - time), label + 1);
        else
            p.WaitForever();
    });
    // The driver is made before the run; the assignments find it through DriverFor by the
    // process's id.
    signal->NewDriver(process);
    return process;
}

// ---- functions without process

namespace {

// Every FunctionCode alive, searched by code address in At.
std::vector<FunctionCode *> &AllFunctionCode()
{
    static std::vector<FunctionCode *> functions;
    return functions;
}

} // namespace

FunctionCode::FunctionCode(std::function<void()> body) : m_body(std::move(body))
{
    // The single word gives the object a code address of its own for At to compare; the harness
    // never reads the word.
    m_code.Add(0);
    AllFunctionCode().push_back(this);
}

FunctionCode::~FunctionCode()
{
    // Removed on destruction, so At cannot return a destroyed object.
    std::erase(AllFunctionCode(), this);
}

FunctionCode *FunctionCode::At(const short *code)
{
    for (FunctionCode *function : AllFunctionCode()) {
        if (function->m_code.GetData() == code)
            return function;
    }
    return nullptr;
}

void FunctionCode::Run()
{
    ++m_calls;
    m_body();
}

// ---- composite signals

ValueFrame::~ValueFrame()
{
    // Only the slots handed out are checked, and each one still holding a composite object has it
    // dereferenced.
    for (int i = 0; i < m_used; ++i) {
        if (auto *value = CSFrameSlot::GetObject<CSRTComposite>(&m_words[i]))
            value->Deref();
    }
}

DWORD *ValueFrame::NewSlot()
{
    if (m_used == kWords)
        throw std::logic_error("the value frame is full");
    return &m_words[m_used++];
}

CSRTSignal *MakeCompositeSignal(ValueFrame &frame, const CSName *declared, const TestType *type)
{
    CSRTSignal *signal = nullptr;
    DWORD *slot = frame.NewSlot();
    // Record types are built through CSRTRecord, all others through CSRTArray; both put the value
    // into the slot and return the signal through the out parameter.
    if (type->record)
        CSRTRecord::MakeNewComposite(type, nullptr, declared, slot, &signal);
    else
        CSRTArray::MakeNewComposite(type, nullptr, declared, slot, &signal, nullptr);
    return signal;
}

void PrepareRun()
{
    // Only harness Signals are collected (VhdlSignals fail the cast); their state is held around
    // CSRTKernel::PrepareRun and restored after it.
    std::vector<Signal *> tracing;
    for (int id = 0; id < CSRTSignal::GetNumSignals(); ++id) {
        if (auto *signal = dynamic_cast<Signal *>(CSRTSignal::GetSignal(id)))
            tracing.push_back(signal);
    }
    for (Signal *signal : tracing)
        signal->HoldTransactions();
    CSRTKernel::PrepareRun();
    for (Signal *signal : tracing)
        signal->KeepTracing();
}

// ---- Process

Process::Process(std::string name, Body body)
    : CSRTDynProcess(nullptr, static_cast<CSStatement *>(nullptr)), m_name(std::move(name)),
      m_body(std::move(body))
{
}

short *Process::Label(int label)
{
    return &g_labels[label];
}

int Process::LabelOf(const short *code)
{
    // A null code pointer is a fresh start, label 0; otherwise &g_labels[3] gives 3.
    return code ? static_cast<int>(code - g_labels) : 0;
}

void Process::Execute(const short *code)
{
    // The interpreter resets the wait of a process that goes on after a WAIT.
    if (code)
        ResetWait();
    m_body(*this, LabelOf(code));
}

void Process::AssignZero(CSRTSignal *signal, int value)
{
    DriverFor(signal, this)->AddWaveZeroDelay(value);
}

void Process::AssignTransport(CSRTSignal *signal, int value, int64_t delay)
{
    DriverFor(signal, this)->AddWaveT(value, delay);
}

void Process::AssignInertial(CSRTSignal *signal, int value, int64_t delay)
{
    DriverFor(signal, this)->AddWaveI(value, delay);
}

void Process::AssignRejecting(CSRTSignal *signal, int value, int64_t delay, int64_t reject)
{
    DriverFor(signal, this)->AddWave(value, delay, reject);
}

void Process::AssignNull(CSRTSignal *signal)
{
    DriverFor(signal, this)->AddNull(0, 0);
}

void Process::AssignVector(CSRTSignal *vector, const std::vector<unsigned char> &values)
{
    CSRTArray *array = vector->GetArrayValue();
    // Lengths must match exactly; a different length throws before anything is scheduled.
    if (static_cast<int>(values.size()) != array->GetSize())
        throw std::logic_error("assigned vector of another length");
    // An accelerated vector has one driver for the whole value: the bytes go straight into its
    // composite driving value, and that driver schedules it.
    if (vector->IsSigHasAccelDrv()) {
        std::memcpy(static_cast<CSRTArray *>(vector->GetCompositeDValue())->GetData(),
                    values.data(), values.size());
        static_cast<CSRTAccelDriverComp *>(vector->GetOnlyDriver())->ScheduleCompValue(vector);
        return;
    }
    // The element drivers take a writable pointer, hence a copy of the const values.
    std::vector<unsigned char> copy(values);
    CSRTDriver::AddWaveZeroDelayByteVector(array->GetSignals(), copy.data(), array->GetSize(),
                                           GetId(), vector->DoesSigNeedActivityInfo());
}

void Process::WaitFor(int64_t delay, int next)
{
    SetWaitLabel("for");
    SetTimeout(delay, Label(next), nullptr);
}

void Process::WaitOn(std::initializer_list<CSRTSignal *> signals, int next, const char *waitLabel,
                     int64_t timeout)
{
    // Sensitivity is added only when the WAIT's label differs from the current one, so resuming at
    // the same WAIT does not add the signals again.
    if (GetWaitLabel() != waitLabel) {
        SetWaitLabel(waitLabel);
        for (CSRTSignal *signal : signals)
            AddSensitivity(signal);
    }
    // A negative timeout means a plain WAIT ON; otherwise the process resumes at next on an event
    // or when the timeout ends.
    if (timeout >= 0)
        SetTimeout(timeout, Label(next), nullptr);
    else
        Suspend(Label(next), nullptr);
}

void Process::WaitForever()
{
    SetWaitLabel("forever");
    Suspend(Label(kLabels - 1), nullptr);
}

// ---- SensitiveProcess

SensitiveProcess::SensitiveProcess(std::string name,
                                   std::initializer_list<CSRTSignal *> sensitivity,
                                   std::function<void(SensitiveProcess &)> body)
    : CSRTProcess(nullptr, static_cast<CSStatement *>(nullptr)), m_name(std::move(name)),
      m_body(std::move(body))
{
    // A sensitivity list is added once, at construction.
    for (CSRTSignal *signal : sensitivity)
        AddSensitivity(signal);
}

void SensitiveProcess::AssignZero(CSRTSignal *signal, int value)
{
    DriverFor(signal, this)->AddWaveZeroDelay(value);
}

// ---- WireProcess

WireProcess::WireProcess(std::string name, CSRTSignal *source, CSRTSignal *target)
    : SensitiveProcess(std::move(name), {source},
                       [source, target](SensitiveProcess &p) {
                           // A Byte source is copied by its char value, any other by its int
                           // value.
                           p.AssignZero(target, source->GetType() == CSRTData_Byte
                                                    ? source->GetCharValue()
                                                    : source->GetIntValue());
                       }),
      m_source(source), m_target(target)
{
    // The wire needs its own driver of target, which starts out holding target's current value.
    NewDriverOf(target, this,
                target->GetType() == CSRTData_Byte ? target->GetCharValue()
                                                   : target->GetIntValue());
}

// ---- Monitor

Monitor::~Monitor()
{
    // The global hook is detached only when this monitor owns the current list file; the delete
    // then closes it, writing out any rows still buffered.
    if (m_list == g_listFile) {
        g_listFile = nullptr;
        CSRTKernel::OutputFlush = nullptr;
    }
    delete m_list;
}

void Monitor::Watch(Signal *signal)
{
    // Each watch keeps the signal with a function that formats it, and makes the monitor sensitive
    // to it so events schedule Run.
    m_watched.push_back(
        {signal, [signal] { return signal->Name() + '=' + ValueText(signal->Value()); }});
    AddSensitivity(signal);
}

void Monitor::Watch(VhdlSignal *signal)
{
    m_watched.push_back({signal, [signal] { return signal->Name() + '=' + signal->Text(); }});
    AddSensitivity(signal);
}

void Monitor::Watch(CSRTSignal *vector, const std::string &name)
{
    CSRTArray *array = vector->GetArrayValue();
    // Each byte is written as the second character of its enumeration literal in the first
    // element's type, such as 1 for the literal '1'; a byte without a literal gives '?'. Events
    // happen on the elements, so each element signal is added to the sensitivity.
    m_watched.push_back({vector, [vector, name] {
                             std::string text = name + '=';
                             CSRTArray *value = vector->GetArrayValue();
                             CSRTSignal *first = value->GetSignalAtNative(0);
                             const auto *bytes =
                                 static_cast<const unsigned char *>(value->GetData());
                             for (int i = 0; i < value->GetSize(); ++i) {
                                 const char *literal = CSRTDeclInfo::Get().GetEnumLiteral(
                                     first->GetParseType(), bytes[i]);
                                 text += literal ? literal[1] : '?';
                             }
                             return text;
                         }});
    for (int i = 0; i < array->GetSize(); ++i)
        AddSensitivity(array->GetSignalAtNative(i));
}

void Monitor::WriteListFile(const std::string &path)
{
    m_list = new std::ofstream(path);
    g_listFile = m_list;
    CSRTKernel::OutputFlush = &Monitor::Flush;
}

void Monitor::Flush()
{
    if (g_listFile)
        g_listFile->flush();
}

void Monitor::Run()
{
    // The scheduled mark is cleared first, even when nothing is watched.
    ClearScheduled();
    if (m_watched.empty())
        return;
    // One row per run, the watched values joined by spaces in the order they were watched.
    std::string row;
    for (const Watched &watched : m_watched) {
        if (!row.empty())
            row += ' ';
        row += watched.text();
    }
    kerneltest::Log("monitor", row);
    if (m_list)
        *m_list << CSRTKernel::GetFormattedTime(CSRTKernel::CurrentTime, 1).c_str() << ' ' << row
                << '\n';
}

// ---- Design

Design::Design(bool withMonitor) : m_previous(CSRTProcess::CodeRunner)
{
    // The previous interpreter entry is restored by the destructor. Without a monitor, neither
    // process 0 nor process 1 is made.
    CSRTProcess::CodeRunner = &RunHarnessCode;
    Trace().str("");
    if (!withMonitor)
        return;
    m_monitor = new Monitor;
    CSRTKernel::Monitor = m_monitor;
    m_cancelForces = new CSCancelForceProcess;
}

Design::~Design()
{
    // Cleanup runs while the harness's entry is still installed; m_values goes only after this
    // body.
    CSRTKernel::Cleanup();
    CSRTProcess::CodeRunner = m_previous;
}

void Design::Prepare()
{
    PrepareRun();
}

void Design::Start(int64_t stopTime)
{
    Prepare();
    Continue(stopTime);
}

void Design::Continue(int64_t stopTime)
{
    // Each call sets a new stop time, then runs on from the current time.
    CSRTKernel::SetSimStopTime(stopTime);
    CSRTKernel::Run();
}

} // namespace kerneltest
