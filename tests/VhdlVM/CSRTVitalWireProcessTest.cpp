// VITAL wire processes with a stand-in VITAL wire object: the wire runs its object on
// input events, a duplicated instance's wire finds its own object and keeps the model's
// sensitivity, every wire is prepared before the run, and a wire the object absorbs no
// longer runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/CSGlobals.h"
#include "KernelTestKit.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTVitalWireProcess.h"
#include "VhdlVM/CSRunCode.h"
#include "VhdlVM/CSVitalDelays.h"

namespace {

using namespace kerneltest;

// A wire delay: the input's value on the output after the delay (transport), through the
// driver of the process it was bound to.
class WireObject : public CSVitalWireDelayBase {
public:
    WireObject(std::string name, VhdlSignal *input, VhdlSignal *output, int64_t delay, int absorbs)
        : m_name(std::move(name)), m_input(input), m_output(output), m_delay(delay),
          m_absorbs(absorbs)
    {
    }
    int Execute() override
    {
        Log(m_name, "execute for " + Who(CSCurrentProcess));
        m_output->GetDriver(m_processId)->AddWaveT(static_cast<int>(m_input->Value()), m_delay);
        return 1;
    }
    int GetSize() const override { return sizeof(*this); }
    CSVitalObject *Clone() const override
    {
        return new WireObject(m_name + " clone", m_input, m_output, m_delay, m_absorbs);
    }
    int AbsorbWire(int processId) override
    {
        Log(m_name, "absorb for " + std::to_string(processId));
        return m_absorbs;
    }
    void Bind(int processId) override
    {
        Log(m_name, "prepare for " + std::to_string(processId));
        m_processId = processId;
    }

protected:
    bool ConstantDelay(int64_t &delay) const override
    {
        delay = m_delay;
        return true;
    }
    int64_t TransitionDelay(int, int) const override { return m_delay; }

private:
    static std::string Who(const CSRTProcessBase *process)
    {
        return process ? std::to_string(process->GetId()) : "nobody";
    }

    std::string m_name;
    VhdlSignal *m_input;
    VhdlSignal *m_output;
    int64_t m_delay;
    int m_absorbs;
    int m_processId = -1;
};

class CSRTVitalWireProcessTest : public KernelTest {
protected:
    void TearDown() override
    {
        CSGlobalOptionNoWireOpt = 0;
        CSCurrentProcess = nullptr;
        KernelTest::TearDown();
    }

    // in toggles at 5 and 15 ns; a wire of 3 ns drives out.
    CSRTVitalWireProcess *Wire(Design &design, CSElabInfo &instance, int absorbs)
    {
        TestType *bit = m_kit.Type("bit");
        auto *in = new VhdlSignal(m_kit.Signal("in"), bit, CSRTData_Int, 0);
        auto *out = new VhdlSignal(m_kit.Signal("out"), bit, CSRTData_Int, 0);
        auto *stimulus = new Process("stimulus", [in](Process &p, int label) {
            if (label != 0)
                p.AssignZero(in, 1 - static_cast<int>(in->Value()));
            if (label < 2)
                p.WaitFor(ns(label == 0 ? 5 : 10), label + 1);
            else
                p.WaitForever();
        });
        in->NewDriver(stimulus);
        const int index =
            instance.GetVitalObjects().Add(new WireObject("wire", in, out, ns(3), absorbs));
        auto *wire = new CSRTVitalWireProcess(&instance, nullptr, index);
        wire->AddSensitivity(in);
        out->NewDriver(wire);
        design.GetMonitor()->Watch(out);
        return wire;
    }

    DeclKit m_kit;
};

// The wire is process 3, after the monitor, the cancel-force process and the stimulus.
TEST_F(CSRTVitalWireProcessTest, AWireRunsItsObjectOnEveryInputEvent)
{
    CSGlobalOptionNoWireOpt = 1;
    Design design;
    CSElabInfo instance(nullptr, 0, "cell", 0);
    CSRTVitalWireProcess *wire = Wire(design, instance, 1);
    ASSERT_EQ(wire->GetId(), 3);
    EXPECT_EQ(wire->IsVitalWire(), 1);
    design.Start(ns(30));
    EXPECT_EQ(Trace().str(), "0 ps+0 wire: prepare for 3\n"
                             "0 ps+0 monitor: out=0\n"
                             "0 ps+0 wire: execute for 3\n"
                             "5 ns+1 wire: execute for 3\n"
                             "8 ns+0 monitor: out=1\n"
                             "15 ns+1 wire: execute for 3\n"
                             "18 ns+0 monitor: out=0\n");
}

TEST_F(CSRTVitalWireProcessTest, AnAbsorbedWireNoLongerRuns)
{
    Design design;
    CSElabInfo instance(nullptr, 0, "cell", 0);
    ASSERT_EQ(Wire(design, instance, 1)->GetId(), 3);
    design.Start(ns(30));
    EXPECT_EQ(Trace().str(), "0 ps+0 wire: prepare for 3\n"
                             "0 ps+0 monitor: out=0\n"
                             "0 ps+0 wire: execute for 3\n"
                             "0 ps+1 wire: absorb for 3\n");
}

TEST_F(CSRTVitalWireProcessTest, ADuplicatedInstancesWireUsesItsOwnObject)
{
    CSGlobalOptionNoWireOpt = 1;
    Design design;
    CSElabInfo instance(nullptr, 0, "cell", 0);
    CSRTVitalWireProcess *wire = Wire(design, instance, 0);
    // The copy of the instance has objects of its own, at the same index.
    CSElabInfo copy(nullptr, 0, "cell_copy", 0);
    auto *input = static_cast<VhdlSignal *>(CSRTSignal::GetSignal(0));
    auto *copiedOut = new VhdlSignal(m_kit.Signal("out2"), m_kit.Type("bit"), CSRTData_Int, 0);
    copy.GetVitalObjects().Add(new WireObject("copied wire", input, copiedOut, ns(1), 0));
    auto *copied = static_cast<CSRTVitalWireProcess *>(wire->DupElab(&copy));
    EXPECT_EQ(copied->GetObject(), nullptr) << "found when first needed";
    // The copy reads the model's input (not duplicated here) without being told.
    copiedOut->NewDriver(copied);
    design.GetMonitor()->Watch(copiedOut);
    design.Start(ns(10));
    EXPECT_EQ(copied->GetObject(), copy.GetVitalObjects().GetAt(0));
    EXPECT_EQ(copied->GetObjectIndex(), wire->GetObjectIndex());
    EXPECT_TRUE(rttest::Contains(Trace().str(), "0 ps+0 copied wire: prepare for " +
                                                    std::to_string(copied->GetId()) + "\n"));
    EXPECT_TRUE(rttest::Contains(Trace().str(), "6 ns+0 monitor: out=0 out2=1\n"));
}

} // namespace
