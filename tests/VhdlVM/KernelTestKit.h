// The fixture of the kernel tests: reports captured, a throwing exit, the run-time heap
// checked, a resolution of 1 ps, no progress display, and the kernel cleaned up after
// every test.
#pragma once

#include "KernelHarness.h"
#include "RuntimeTestKit.h"
#include "VhdlVM/CSTTable.h"

namespace kerneltest {

class KernelTest : public rttest::RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        CSSetResolution(1, 1);
        CSRTKernel::ClearDisplayTime();
        Trace().str("");
    }
    void TearDown() override
    {
        CSRTKernel::Cleanup(); // also after a test that failed half-way
        CSRTKernel::SetDisplayTime();
        CSRTKernel::SetMaxDeltas(500);
        CSSetResolution(0, 1);
        RuntimeTest::TearDown();
    }
    // Matures everything due at time.
    static void MatureAt(int64_t time)
    {
        CSRTKernel::CurrentTime = time;
        CSRTWaveBase::Update();
    }
};

} // namespace kerneltest
