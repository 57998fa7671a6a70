// Timed force cancellation: the order of pending cancellations, the process's place in
// the timeout ring, releases, the descriptions' references, and a cancellation carried out
// by the kernel at its time after the other postponed processes.
#include <gtest/gtest.h>

#include <string>

#include "KernelTestKit.h"
#include "VhdlVM/CSCancelForceProcess.h"

namespace {

using namespace kerneltest;

// A forcing driver that writes the removal of a force into the trace.
class ForcingDriver : public CSRTDriver4 {
public:
    ForcingDriver(Signal *signal, std::string name)
        : CSRTDriver4(signal, nullptr, 0), m_name(std::move(name))
    {
    }
    void RemoveForce(CSForceWaveDescr *descr) override
    {
        Log(m_name, "release force " + std::to_string(descr->GetCancelTime() / ns(1)) + " ns");
    }

private:
    std::string m_name;
};

class CSCancelForceProcessTest : public KernelTest {
protected:
    // "driver@time" of every pending cancellation, in order, and the armed timeout.
    static std::string Pending(const CSCancelForceProcess *process)
    {
        std::string text;
        for (int i = 0; i < process->GetNumCancels(); ++i) {
            const CSForceCancelSpec *entry = process->GetCancelAt(i);
            text += std::to_string(entry->GetDriver()->GetSignalId()) + "@" +
                    std::to_string(entry->GetTime() / ns(1)) + " ";
        }
        if (process->IsInQueue())
            text += "armed " + std::to_string(process->GetTimeout() / ns(1));
        return text + (CSRTDynProcess::AllDynProcesses == process ? " first" : "");
    }
};

TEST_F(CSCancelForceProcessTest, CancellationsWaitInTimeOrderAndArmTheProcess)
{
    Design design(false);
    auto *process = new CSCancelForceProcess;
    EXPECT_TRUE(CSRTProcessBase::IsPostponedProcess(process->GetId()));
    EXPECT_TRUE(CSRTProcessBase::IsDynamicProcess(process->GetId()));
    Signal *a = new Signal("a", CSRTData_Int, 0);
    Signal *b = new Signal("b", CSRTData_Int, 0);
    Signal *c = new Signal("c", CSRTData_Int, 0);
    ForcingDriver onA(a, "a"), onB(b, "b"), onC(c, "c");

    auto *later = new CSForceWaveDescr(-1, ns(40), 1);
    auto *sooner = new CSForceWaveDescr(-1, ns(20), 1);
    auto *never = new CSForceWaveDescr(-1, -1, 1);
    process->AddCancelForce(&onA, later);
    process->AddCancelForce(&onB, sooner);
    process->AddCancelForce(&onC, later); // before the entry of the same time
    process->AddCancelForce(&onC, never);
    EXPECT_EQ(Pending(process), "1@20 2@40 0@40 armed 20 first");
    EXPECT_EQ(later->GetRefCount(), 3);

    // A release re-arms the process at the next remaining time, or disarms it.
    process->CancelAllForceByDriver(&onB);
    EXPECT_EQ(Pending(process), "2@40 0@40 armed 40 first");
    process->CancelAllForceByDriver(&onA);
    process->CancelAllForceByDriver(&onA); // nothing of it left
    EXPECT_EQ(Pending(process), "2@40 armed 40 first");
    EXPECT_EQ(later->GetRefCount(), 2);
    process->CancelAllForceByDriver(&onC);
    EXPECT_EQ(Pending(process), "");
    for (CSForceWaveDescr *descr : {later, sooner, never})
        descr->Deref();
}

TEST_F(CSCancelForceProcessTest, ADescriptionOutlivesItsFirstCancellation)
{
    Design design(false);
    auto *process = new CSCancelForceProcess;
    Signal *a = new Signal("a", CSRTData_Int, 0);
    ForcingDriver first(a, "first"), second(a, "second");
    auto *shared = new CSForceWaveDescr(ns(5), ns(30), 2);
    shared->AddWave(CSForceWave(0));
    process->AddCancelForce(&first, shared);
    process->AddCancelForce(&second, shared);
    shared->Deref(); // only the cancellations hold it now

    CSRTKernel::CurrentTime = ns(30);
    process->Run();
    // Of two cancellations of one time, the one registered last goes first.
    EXPECT_EQ(Trace().str(), "30 ns+0 second: release force 30 ns\n"
                             "30 ns+0 first: release force 30 ns\n");
    EXPECT_EQ(Pending(process), "");
}

// A process registers a cancellation at 40 ns; at that time the cancel-force process runs
// after the design's postponed process, without a delta of its own.
TEST_F(CSCancelForceProcessTest, TheKernelCancelsAtTheCancelTimeAfterThePostponedProcesses)
{
    Design design;
    Signal *s = new Signal("s", CSRTData_Int, 0);
    ForcingDriver forcing(s, "force");
    auto *descr = new CSForceWaveDescr(-1, ns(40), 1);
    new Process("setup", [&](Process &process, int label) {
        if (label == 0)
            return process.WaitFor(ns(10), 1);
        design.GetCancelForces()->AddCancelForce(&forcing, descr);
        descr->Deref();
        process.WaitForever();
    });
    auto *late = new Process("late", [](Process &process, int label) {
        process.Log("postponed");
        if (label == 0)
            process.WaitFor(ns(40), 1);
        else
            process.WaitForever();
    });
    late->SetPostponed();
    design.Start(ns(100));
    EXPECT_EQ(Trace().str(), "0 ps+0 late: postponed\n"
                             "40 ns+0 late: postponed\n"
                             "40 ns+1 force: release force 40 ns\n");
    EXPECT_EQ(Output(), ""); // no postponed-rule error
    EXPECT_EQ(design.GetCancelForces()->GetNumCancels(), 0);
}

} // namespace
