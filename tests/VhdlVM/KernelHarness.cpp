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

// The harness's interpreter: runs the C++ body of the process.
CSRTStack *RunHarnessCode(const short *code, CSElabInfo *, CSRTProcessBase *process,
                          CSRTStack *stack, const short *)
{
    if (auto *dynamic = dynamic_cast<Process *>(process))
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
CSRTDriver *DriverFor(const Signal *signal, const CSRTProcessBase *process)
{
    CSRTDriver *driver = signal->DriverOf(process);
    if (!driver)
        throw std::logic_error("no driver of " + signal->Name());
    return driver;
}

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

Signal::~Signal()
{
    for (CSRTDriver *driver : m_drivers)
        delete driver;
}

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
    CSRTDriver *driver =
        GetType() <= CSRTData_Int
            ? static_cast<CSRTDriver *>(new CSRTDriver4(this, process, static_cast<int>(Value())))
            : new CSRTDriver8(this, process, bits);
    m_drivers.push_back(driver);
    m_onlyDriver = m_drivers.size() == 1 ? driver : nullptr;
    return driver;
}

CSRTDriver *Signal::DriverOf(const CSRTProcessBase *process) const
{
    const int id = process ? process->GetId() : -1;
    for (CSRTDriver *driver : m_drivers) {
        if (driver->GetProcessId() == id)
            return driver;
    }
    return nullptr;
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

void Process::AssignZero(Signal *signal, int value)
{
    DriverFor(signal, this)->AddWaveZeroDelay(value);
}

void Process::AssignTransport(Signal *signal, int value, int64_t delay)
{
    DriverFor(signal, this)->AddWaveT(value, delay);
}

void Process::AssignInertial(Signal *signal, int value, int64_t delay)
{
    DriverFor(signal, this)->AddWaveI(value, delay);
}

void Process::AssignRejecting(Signal *signal, int value, int64_t delay, int64_t reject)
{
    DriverFor(signal, this)->AddWave(value, delay, reject);
}

void Process::WaitFor(int64_t delay, int next)
{
    SetWaitLabel("for");
    SetTimeout(delay, Label(next), nullptr);
}

void Process::WaitOn(std::initializer_list<Signal *> signals, int next, const char *waitLabel,
                     int64_t timeout)
{
    if (GetWaitLabel() != waitLabel) {
        SetWaitLabel(waitLabel);
        for (Signal *signal : signals)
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

SensitiveProcess::SensitiveProcess(std::string name, std::initializer_list<Signal *> sensitivity,
                                   std::function<void(SensitiveProcess &)> body)
    : CSRTProcess(nullptr, static_cast<CSStatement *>(nullptr)), m_name(std::move(name)),
      m_body(std::move(body))
{
    for (Signal *signal : sensitivity)
        AddSensitivity(signal);
}

void SensitiveProcess::AssignZero(Signal *signal, int value)
{
    DriverFor(signal, this)->AddWaveZeroDelay(value);
}

// ---- Monitor

void Monitor::Watch(Signal *signal)
{
    m_watched.push_back(signal);
    AddSensitivity(signal);
}

void Monitor::Run()
{
    ClearScheduled();
    if (m_watched.empty())
        return;
    std::string row;
    for (const Signal *signal : m_watched) {
        if (!row.empty())
            row += ' ';
        row += signal->Name() + '=' + ValueText(signal->Value());
    }
    kerneltest::Log("monitor", row);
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
    auto *cancelForces = new Process("cancel-force", [](Process &, int) {});
    cancelForces->SetPostponed();
}

Design::~Design()
{
    CSRTKernel::Cleanup();
    CSRTProcess::CodeRunner = m_previous;
}

void Design::Start(int64_t stopTime)
{
    CSRTKernel::PrepareRun();
    Continue(stopTime);
}

void Design::Continue(int64_t stopTime)
{
    CSRTKernel::SetSimStopTime(stopTime);
    CSRTKernel::Run();
}

} // namespace kerneltest
