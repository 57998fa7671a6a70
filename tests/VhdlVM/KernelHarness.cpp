// The kernel harness: tracing signals, C++ processes behind the interpreter entry, the
// monitor and the design's set-up.
#include "KernelHarness.h"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace kerneltest {

namespace {

constexpr int kLabels = 64;
short g_labels[kLabels]; // resume points: label k is &g_labels[k]

// The harness's interpreter: runs the C++ body of the process, or of a resolution
// function when there is no process.
CSRTStack *RunHarnessCode(const short *code, CSElabInfo *, CSRTProcessBase *process,
                          CSRTStack *stack, const short *)
{
    if (!process) {
        ResolutionFunction *function = DeclKit::FunctionAt(code);
        if (!function)
            throw std::logic_error("code the harness did not make");
        function->Run();
    } else if (auto *dynamic = dynamic_cast<Process *>(process))
        dynamic->Execute(code);
    else if (auto *sensitive = dynamic_cast<SensitiveProcess *>(process))
        sensitive->Execute();
    else
        throw std::logic_error("a process the harness did not make");
    return stack;
}

// The shared update helper of the harness's signals.
class TraceHelper : public CSRTUpdateValueHelper {
public:
    void UpdateDrivingValue(CSRTSignal *signal, void *value) override
    {
        auto *harnessSignal = static_cast<Signal *>(signal);
        if (!value) { // the kernel's pass: the only driver's value, unless disconnected
            CSRTDriver *driver = signal->GetOnlyDriver();
            value = driver && !driver->IsNull() ? driver->GetValueRef() : nullptr;
        }
        harnessSignal->TakeDrivingValue(value);
    }
    void UpdateEffectiveValue(CSRTSignal *signal) override
    {
        static_cast<Signal *>(signal)->TakeEffectiveValue();
    }
};

TraceHelper g_helper;

// A process assigning a signal it has no driver for is a fault of the test.
CSRTDriver *DriverFor(const CSRTSignal *signal, const CSRTProcessBase *process)
{
    CSRTDriver *driver = signal->GetDriver(process->GetId());
    if (!driver) {
        CString name;
        signal->GetSignalName(name);
        throw std::logic_error(std::string("no driver of ") + name.c_str());
    }
    return driver;
}

CSRTDriver *NewDriverOf(CSRTSignal *signal, CSRTProcessBase *process, int64_t value)
{
    CSRTDriver *driver =
        signal->GetType() <= CSRTData_Int
            ? static_cast<CSRTDriver *>(new CSRTDriver4(signal, process, static_cast<int>(value)))
            : new CSRTDriver8(signal, process, value);
    signal->AddDriver(driver);
    return driver;
}

std::ofstream *g_listFile = nullptr; // the monitor's list file, for the output flush

std::string ValueText(int64_t value)
{
    return std::to_string(value);
}

} // namespace

std::ostringstream &Trace()
{
    static std::ostringstream trace;
    return trace;
}

void Log(const std::string &who, const std::string &what)
{
    Trace() << CSRTKernel::GetFormattedTime(CSRTKernel::CurrentTime, 1).c_str() << ' ' << who
            << ": " << what << '\n';
}

void PausePoint()
{
    // A request that comes while paused is acknowledged too: the controller may let the
    // run go on and ask again before this thread has seen the first answer.
    for (int state; (state = CSRTKernel::UserBreakInitiated) != 0;) {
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
    m_helper = &g_helper;
    MakeTimeFieldsOwner();
}

Signal::~Signal() = default;

int64_t Signal::Value() const
{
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
    return NewDriverOf(this, process, Value());
}

void Signal::TakeDrivingValue(const void *value)
{
    if (!value) {
        kerneltest::Log(m_name, "disconnected");
        return;
    }
    int64_t driving = 0;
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
    std::memcpy(GetDValueRef(), &driving,
                GetType() == CSRTData_Byte  ? 1
                : GetType() == CSRTData_Int ? 4
                                            : 8);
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
    if (m_onEvent && IsSigEvent())
        m_onEvent();
}

// ---- VhdlSignal

VhdlSignal::VhdlSignal(const DeclaredSignal *declared, const TestType *type, CSRTDataType dataType,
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
    signal->NewDriver(process);
    return process;
}

void FinishSignals()
{
    const int count = CSRTSignal::GetNumSignals();
    auto finished = [](CSRTSignal *signal) { return dynamic_cast<Signal *>(signal) == nullptr; };
    for (int id = 0; id < count; ++id) {
        CSRTSignal *signal = CSRTSignal::GetSignal(id);
        if (!finished(signal))
            continue;
        signal->Finalize();
        for (int i = 0; signal->IsScalar() && i < signal->GetNumSources(); ++i) {
            CSRTSource *source = signal->GetSource(i);
            if (source->IsDriver())
                CSRTSignal::CopyValueToDriver(signal, static_cast<CSRTDriver *>(source));
        }
    }
    for (int id = 0; id < count; ++id) {
        if (finished(CSRTSignal::GetSignal(id)))
            CSRTSignal::GetSignal(id)->ResetHelperFunc();
    }
    for (int id = 0; id < count; ++id) {
        if (finished(CSRTSignal::GetSignal(id)))
            CSRTSignal::GetSignal(id)->UpdateInitialValues();
    }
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

void Process::WaitFor(int64_t delay, int next)
{
    SetWaitLabel("for");
    SetTimeout(delay, Label(next), nullptr);
}

void Process::WaitOn(std::initializer_list<CSRTSignal *> signals, int next, const char *waitLabel,
                     int64_t timeout)
{
    if (GetWaitLabel() != waitLabel) {
        SetWaitLabel(waitLabel);
        for (CSRTSignal *signal : signals)
            AddSensitivity(signal);
    }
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
    for (CSRTSignal *signal : sensitivity)
        AddSensitivity(signal);
}

void SensitiveProcess::AssignZero(CSRTSignal *signal, int value)
{
    DriverFor(signal, this)->AddWaveZeroDelay(value);
}

// ---- Monitor

Monitor::~Monitor()
{
    if (m_list == g_listFile) {
        g_listFile = nullptr;
        CSRTKernel::OutputFlush = nullptr;
    }
    delete m_list;
}

void Monitor::Watch(Signal *signal)
{
    m_watched.push_back(
        {signal, [signal] { return signal->Name() + '=' + ValueText(signal->Value()); }});
    AddSensitivity(signal);
}

void Monitor::Watch(VhdlSignal *signal)
{
    m_watched.push_back({signal, [signal] { return signal->Name() + '=' + signal->Text(); }});
    AddSensitivity(signal);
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
    ClearScheduled();
    if (m_watched.empty())
        return;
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
    CSRTKernel::Cleanup();
    CSRTProcess::CodeRunner = m_previous;
}

void Design::Prepare()
{
    CSRTKernel::PrepareRun();
    FinishSignals();
}

void Design::Start(int64_t stopTime)
{
    Prepare();
    Continue(stopTime);
}

void Design::Continue(int64_t stopTime)
{
    CSRTKernel::SetSimStopTime(stopTime);
    CSRTKernel::Run();
}

} // namespace kerneltest
